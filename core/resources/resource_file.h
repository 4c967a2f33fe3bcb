#pragma once
// One loaded file of the stock and the resources read from it. A file
// registers itself in the stock when it is constructed or renamed and leaves
// it when it is destroyed; its destructor deletes its resources. Everything
// here runs under the stock mutex (resGetStockMutex).

#include "core/containers/dynamic_container.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/types.h"

// Bits of CResourceFile::rf_ulFlags.
#define RFF_REPLACEMENT 0x1  // made empty because the real file failed to load; never saved
#define RFF_NOTLOADED 0x2    // a missing resource was replaced by a default object; never saved
#define RFF_REVERT 0x4       // some references were bound through proxies

class CResourceFile : public CObject {
public:
  CString rf_strFileName;   // virtual path; "<..." for files that exist only in memory
  ULONG rf_ulFlags = 0;     // RFF_*
  INDEX rf_iDefaultID = 1;  // the resource obtained without a name
  INDEX rf_iNextFreeID = 1;
  INDEX rf_iNextExposeID = -1;                 // counts down; -1 is skipped, it means "not exposed"
  SQUAD rf_sqFileTime = 0;                     // time on disk when saved (or loaded in editor mode); 0: unknown
  CDynamicContainer<CResource> rf_crsShared;   // owned, in order of addition
  CDynamicContainer<CResource> rf_crsExposed;  // sub-objects of other origin, by expose ID
  INDEX rf_iStockSlot = -1;                    // the stock index's slot; -1 while not registered
  // Raised by every edit written into one of its resources (on the GUI
  // thread, without the stock mutex); editors compare it to see changes.
  SLONG rf_slChangeCounter = 0;

  // Registers the file in the stock under the empty name.
  CResourceFile(void);
  // Deletes the shared and exposed resources and leaves the stock.
  ~CResourceFile() override;
  CResourceFile(const CResourceFile &) = delete;
  CResourceFile &operator=(const CResourceFile &) = delete;

  CDataType *mdGetDataType(void) const override;

  // Re-registers under the new name; the file time survives only a change of
  // letter case.
  void SetFileName(const char *strFileName);
  const CString &GetFileName(void) const { return rf_strFileName; }
  // The name, or the empty text for a null file.
  static const char *GetFileNameText(const CResourceFile *prf);
  BOOL IsInternal(void) const;

  // Adds with a desired ID (-1: the next free one); a used ID gives the next
  // free one and a warning.
  void AddResource(CResource *pres, INDEX iDesiredID);
  // Adds with a given ID and name, as the metadata reader restores them.
  void AddNamedResource(INDEX iID, const char *strName, CResource *pres);
  Ptr<CResource> FindResourceByName(const char *strName);
  // Shared resources by rs_iID first, then exposed ones by rs_iExposeID.
  Ptr<CResource> FindResourceByID(INDEX iID);
  Ptr<CResource> GetDefaultResource(void);

  void ExposeResource(CResource *pres);
  void UnexposeResource(CResource *pres);
  void UnexposeAll(void);

  // Writes the file through its saving handler and refreshes the file time.
  void Save(void);
  BOOL HasChangedOnDisk(void);
  // TRUE when a resource of the file's own graph has changes.
  BOOL IsModified(void);
  BOOL CanBeReferenced(void);
  void ListResources(CDynamicContainer<CResource> &crsOut);
};

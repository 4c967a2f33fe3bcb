#pragma once
// Objects that are loaded from files and shared by reference. A resource lives
// in a CResourceFile (the file's shared list owns it) or stands alone; a
// resource that no file holds may be exposed by a file under a negative ID so
// that other files can address it.
//
// The fields rs_prf, rs_iID, rs_iExposeID, rs_idName and rs_prfOwner are
// guarded by the stock mutex (resGetStockMutex).

#include "core/ident/ident.h"
#include "core/objects/smart_object.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CResourceFile;

// Bit of CSmartObject::so_ulFlags: the object must be resolved before use
// (a proxy always, a resource while main-thread work for it is queued).
#define RSF_RESOLVE 0x1

// Bit of CResource::rs_ulCreationMarker: made by a creation callback for its
// type name.
#define RCM_CREATEDBYNAME 0x1

// Data attached to a resource and owned by it.
class CResourceCustomData {
public:
  CResourceCustomData(void) = default;
  virtual CDataType *mdGetDataType(void) const = 0;
  virtual ~CResourceCustomData();

  // On the engine heap, charged to its type, as CObject.
  static void *operator new(size_t size, CDataType *pdt);
  static void operator delete(void *pv);
  static void operator delete(void *pv, CDataType *pdt);
};

// What a resource reports for a row of the stock's CSV dump.
class CResourceUsageInfo {
public:
  CString rui_strValues;   // comma-separated values of one row
  CString rui_strHeader;   // the header of those columns
  CString rui_strCSVFile;  // the CSV file the row goes to
};

// A resource within a file, by ID and name.
class CResourceName {
public:
  INDEX rn_iID = -1;
  CString rn_strName;
};

class CResource : public CSmartObject {
public:
  CResourceFile *rs_prf = nullptr;                   // the file that holds the resource
  INDEX rs_iID = -1;                                 // ID within rs_prf; -1 while in no file
  INDEX rs_iExposeID = -1;                           // negative ID in the exposing file; -1: not exposed
  IDENT rs_idName;                                   // unique within the file; may be empty
  SQUAD rs_sqChangeCount = 0;                        // modifications since loading
  CResourceCustomData *rs_prcdCustomData = nullptr;  // owned
  CResourceFile *rs_prfOwner = nullptr;              // exposing file, the file read from, or the cached search result
  ULONG rs_ulCreationMarker = 0;                     // RCM_* bits
  SQUAD rs_sqLoadedBytes = 0;                        // what loading brought in for it, as its parts report

  CResource(void) = default;
  // Drops queued main-thread work when flagged, deletes the custom data.
  ~CResource() override;
  CResource(const CResource &) = delete;
  CResource &operator=(const CResource &) = delete;

  CDataType *mdGetDataType(void) const override = 0;
  // A resource held by a file stays; otherwise it leaves its exposing file and
  // deletes itself.
  void OnUnreferenced(void) override;
  // Itself; on the main thread first clears RSF_RESOLVE and runs the queued
  // main-thread work.
  CSmartObject *Resolve(void) override;
  void RequestLoad(void) override;
  BOOL IsLoaded(void) override;

  // A one-line description for browsers.
  virtual CString GetInfoText(void);
  // The values of the stock's CSV dump; by default the memory use in KB.
  virtual void GetUsageInfo(CResourceUsageInfo &rui);
  // The holding file's name into strFileName when in a file.
  virtual void GetSourceFileName(CString &strFileName);
  // The file-name list: the holding file's name, and files that go with it
  // appended to strExtraFiles, each in double quotes. By default just the
  // one-string form, so every resource answers the list.
  virtual void GetSourceFileName(CString &strFileName, CString &strExtraFiles);
  // Warms the resource after a load task found it.
  virtual void Precache(void);
  // Called at the end of CResourceFile::AddResource.
  virtual void OnAddedToFile(void);
  // Prepares the resource of a copy written for a target platform.
  virtual void Finalize(INDEX iPlatform, const CString &strFileName);
  // FALSE for resources that other files must not refer to.
  virtual BOOL CanBeReferenced(void);
  virtual CString GetThumbnailName(void);

  // rs_prf when in a file, else null.
  CResourceFile *GetFile(void) const;
  BOOL IsInFile(void) const;
  BOOL IsExposed(void) const;
  CString GetName(void) const;
  // The holding file's name under the stock mutex; "" when in no file.
  CString GetFileName(void) const;
  // The holding file, else the owner file, else the result of an exhaustive
  // search of the stock (remembered).
  CResourceFile *GetOwnerFile(void);
  CString GetOwnerFileName(void);
  // Refuses (with an error line) a name that another resource of the same
  // file already has.
  void SetName(const char *strName);
  void AddChangeCount(INDEX iDelta);
  SQUAD GetChangeCount(void) const { return rs_sqChangeCount; }
  BOOL HasChanges(void) const { return rs_sqChangeCount != 0; }
  // TRUE when this is the default resource of its file.
  BOOL IsCurrentInFile(void);
  // TRUE when the resource has an ID in its file and is the file's default
  // resource: what the file's name alone stands for.
  BOOL IsMainResource(void);
};

// The resource that the metadata system makes when asked for a CResource.
class CDummyResource : public CResource {
public:
  CDataType *mdGetDataType(void) const override;
};

// A deep copy of the source's object graph when the copy is a resource, else
// null.
CResource *resCloneResource(CObject *pobjSource);

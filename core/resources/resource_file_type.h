#pragma once
// Handlers of kinds of resource files. Each handler, while it exists, is in
// the load list and the save list, both sorted by the handler's priority,
// highest first. The lists change only at start-up and shut-down, on the main
// thread, and have no lock.

#include "core/containers/dynamic_container.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/types.h"

class CResourceFile;
class CStream;

class CResourceFileType : public CResource {
public:
  // Registers the handler in both lists.
  CResourceFileType(void);
  // Unregisters it.
  ~CResourceFileType() override;

  // A handler has no data type of its own.
  CDataType *mdGetDataType(void) const override { return nullptr; }

  virtual INDEX GetLoadPriority(void) = 0;
  virtual INDEX GetSavePriority(void) = 0;
  // TRUE when this handler saves the file.
  virtual BOOL CanSave(CResourceFile *prf) = 0;
  virtual void Save(CResourceFile *prf) = 0;
  virtual BOOL MatchesName(const CString &strFileName) = 0;
  // Looks at the stream from its start without consuming it.
  virtual BOOL Recognise(CStream &strm) = 0;
  // A new file with the stream's resources; the caller names it.
  virtual CResourceFile *Load(CStream &strm) = 0;
  // Writes a copy of the file prepared for the platform under the target name.
  virtual void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) = 0;

  // Adds the handler to both lists; the constructor calls it.
  void Register(void);
};

// The lists, highest priority first.
const CDynamicContainer<CResourceFileType> &resGetLoadFileTypes(void);
const CDynamicContainer<CResourceFileType> &resGetSaveFileTypes(void);

// The first handler in load order that accepts the stream's name and
// content; null when none does.
CResourceFileType *resFindLoadFileType(CStream &strm);
// The first handler in save order that saves the file; null when none does.
CResourceFileType *resFindSaveFileType(CResourceFile *prf);

// Finalisation of handlers that cannot finalise: copies the file as it is.
void resCopyFileForFinalization(const CString &strSource, const CString &strTarget);

#pragma once
// The resource stock: every CResourceFile of the process under its file name,
// in order of registration, with a case-insensitive index. The stock mutex
// guards the stock, every file's name, flags, lists and ID counters and the
// resources' file fields; it is recursive (its place among the locks:
// docs/lock-order.md).

#include "core/containers/dynamic_container.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CMetaPointer;
class CMutex;
class CResource;
class CResourceFile;
class CStream;

CMutex &resGetStockMutex(void);

// Set only by tools: stored file times come from the files as they load.
extern BOOL res_bEditorMode;

// Called by CResourceFile as it is constructed, renamed and destroyed.
void resRegisterFileInStock(CResourceFile *prf);
void resRemoveFileFromStock(CResourceFile *prf);

// The stocked file of a name after the replacement list; strReplaced receives
// the name that a file loaded for it is registered under.
CResourceFile *resFindFileInStock(const char *strFileName, CString &strReplaced);

// The file, loaded on the calling thread when it is not in the stock. A
// thread asking for a file that another thread is loading waits for that
// load, unless waiting could deadlock (it holds the stock mutex already, owns
// a load of its own, or is the loader); then the copy that registers first
// is kept and the other deleted.
CResourceFile *resObtainResourceFile(const char *strFileName);
// The named (non-empty name) or default resource of the file, resolved when
// flagged, when it derives from the type; null otherwise. The file keeps it.
CResource *resFindResourceInFile(CDataType *pdt, CResourceFile *prf, const char *strName);
CResource *resFindResourceByIDInFile(CDataType *pdt, CResourceFile *prf, INDEX iID);
// Takes the named or default resource from the file directly; throws when it
// is missing or of another type.
Ptr<CResource> resObtainResourceNow(CDataType *pdt, const char *strFileName, const char *strName);

// The resource of the type from the file, loading the file when needed.
// Throws the load's error, or "Error in loading" when nothing came back.
Ptr<CResource> resObtainResource(CDataType *pdt, const char *strFileName, const char *strName);
Ptr<CResource> resObtainAnyResource(const char *strFileName, const char *strName);
// The same with the options of a proxy request (RLM_* modes): the stocked
// resource when its file is there and holds it; else with RLM_WAIT the
// resolved resource (null when the load failed), with the other modes the
// proxy itself. Never throws for a missing resource.
void resObtainResourceEx(Ptr<CSmartObject> &pso, CDataType *pdt, INDEX iLoadMode, BOOL bReplace, BOOL bReport,
                         const char *strFileName, const char *strName);
void resObtainResourceByID(Ptr<CSmartObject> &pso, CDataType *pdt, INDEX iLoadMode, BOOL bReplace, BOOL bReport,
                           const char *strFileName, INDEX iID);
// The file of the file's default resource.
CResourceFile *resObtainLoadedFile(const char *strFileName);

void resListStockFiles(CDynamicContainer<CResourceFile> &cprfOut);
void resListStockDataTypes(CDynamicContainer<CDataType> &cdtOut);
void resListStockResourcesOfType(CDataType *pdt, CDynamicContainer<CResource> &crsOut);
// Walks every stocked file for the object; slow, and says so in the log.
CResourceFile *resFindFileOwningObject(const CMetaPointer &mpObject);

// "file|name", or "file" for a resource without name.
CString resMakeResourceReference(const char *strFileName, const char *strName);
CString resGetResourceReference(CResource *pres);

// Checked forms that report null arguments through the code guard.
void resAddResourceToFile(CResourceFile *prf, CResource *pres);
void resExposeResourceInFile(CResourceFile *prf, CResource *pres);
void resUnexposeResource(CResource *pres);
// Exposes every resource that the file's graph reaches and no file holds.
void resExposeFileResources(CResourceFile *prf);

// An empty file flagged as a replacement, registered under the name after
// the replacement list, in place of one that cannot be loaded (the stocked
// one when there already is one); strError is logged when given.
CResourceFile *resCreateReplacementFile(const char *strFileName, const char *strError);
// The referenced file, or an empty replacement file when it cannot be
// loaded; null when the metadata reader aborted.
CResourceFile *resObtainResourceFileOrReplacement(const char *strFileName);

// Deletes the file's shared, then exposed, resources; the file's destructor
// calls it under the stock mutex.
void resDeleteFileObjects(CResourceFile *prf);

// Calls Finalize on the file's default resource, then on every other
// resource its graph reaches (those that earlier calls deleted drop out).
void resFinalizeFileResources(CResourceFile *prf, INDEX iPlatform, const CString &strFileName);

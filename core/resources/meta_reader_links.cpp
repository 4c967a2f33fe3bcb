// Links the metadata reader and the resource stock: the reader asks the stock
// for the files a file depends on and the resources its external objects
// name; the stock asks the reader where it is and whether it was stopped.

#include "core/errors/exception.h"
#include "core/meta/meta_loader_file.h"
#include "core/meta/meta_loader_resources.h"
#include "core/resources/meta_read_position.h"
#include "core/resources/resource.h"
#include "core/resources/stock.h"

namespace {

CResourceFile *ObtainDependencyFile(const CString &strFileName) {
  CResourceFile *prf = resObtainResourceFileOrReplacement(strFileName.Text());
  // Only an aborted read gets no file: its dependant stops with it.
  if (prf == nullptr) throw QuorvelEngine::CSimpleException("Loading aborted.");
  return prf;
}

CMetaPointer ObtainResourceByID(CDataType *pdt, INDEX iLoadMode, const CString &strFileName, INDEX iID) {
  Ptr<CSmartObject> pso;
  resObtainResourceByID(pso, pdt, iLoadMode, TRUE, TRUE, strFileName.Text(), iID);
  CSmartObject *pobj = pso.Get();
  if (pobj == nullptr) return CMetaPointer();
  // The file keeps the resource, and the proxy list the proxy, when this
  // reference goes.
  return CMetaPointer(pobj->mdGetDataType(), pobj);
}

BOOL IsMetaReadAborted(void) { return mdAreMetaFileReadsAborted(); }

struct CMetaReaderLinks {
  CMetaReaderLinks(void) {
    md_pfObtainDependencyFile = &ObtainDependencyFile;
    md_pfObtainResourceByID = &ObtainResourceByID;
    md_pfGetCurrentReadStream = &mdGetCurrentReadStream;
    res_pfIsMetaReadAborted = &IsMetaReadAborted;
  }
} res_mrlLinks;

}  // namespace

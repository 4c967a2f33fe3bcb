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
  Ptr<CResource> pres;
  resObtainResourceByID(pres, pdt, iLoadMode, TRUE, TRUE, strFileName.Text(), iID);
  CResource *pr = pres.Get();
  if (pr == nullptr) return CMetaPointer();
  // The file keeps the resource when this reference goes.
  return CMetaPointer(pr->mdGetDataType(), pr);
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

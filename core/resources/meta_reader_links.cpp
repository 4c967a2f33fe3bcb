// What the metadata reader asks the resource stock: the files a file depends
// on and the resources its external objects name.

#include "core/errors/exception.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/meta_loader_resources.h"
#include "core/resources/meta_read_position.h"
#include "core/resources/resource.h"
#include "core/resources/stock.h"

CResourceFile *mdObtainDependencyFile(const CString &strFileName) {
  CResourceFile *prf = resObtainResourceFileOrReplacement(strFileName.Text());
  // Only an aborted read gets no file: its dependant stops with it.
  if (prf == nullptr) throw QuorvelEngine::CSimpleException("Loading aborted.");
  return prf;
}

CMetaPointer mdObtainResourceByID(CDataType *pdt, INDEX iLoadMode, const CString &strFileName, INDEX iID) {
  Ptr<CSmartObject> pso;
  resObtainResourceByID(pso, pdt, iLoadMode, TRUE, TRUE, strFileName.Text(), iID);
  CSmartObject *pobj = pso.Get();
  if (pobj == nullptr) return CMetaPointer();
  // The file keeps the resource, and the proxy list the proxy, when this
  // reference goes.
  return CMetaPointer(pobj->mdGetDataType(), pobj);
}

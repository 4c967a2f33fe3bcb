/*
 * Answers the writer's questions by testing an object's data type and casting its untyped address
 * only when the type matches. Anything else, including a null object, gets the neutral answer:
 * FALSE, null or no change.
 */
#include "core/meta/files/meta_binary_writer_resources.h"

#include "core/meta/types/data_type.h"
#include "core/meta/walk/walker_resources.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"

namespace {
// Objects of registered classes start with their CObject part.
template <class T> T *ObjectAs(void *pv) { return static_cast<T *>(static_cast<CObject *>(pv)); }
}  // namespace

// The outputs are reset before any test, so a FALSE return leaves an empty name, a null file and
// -1 rather than the caller's old values.
BOOL mdGetExternalObjectSource(const CMetaPointer &mp, CString &strFileName, CResourceFile *&prf, INDEX &iResID) {
  strFileName.Clear();
  prf = nullptr;
  iResID = -1;
  if (mp.mp_pvObject == nullptr) return FALSE;
  if (mdIsResourceType(mp.mp_pdtType)) {
    CResource *pres = ObjectAs<CResource>(mp.mp_pvObject);
    prf = pres->GetOwnerFile();
    strFileName = prf != nullptr ? prf->GetFileName() : CString();
    // The ID follows IsInFile, not whether an owner file was found.
    iResID = pres->IsInFile() ? pres->rs_iID : pres->rs_iExposeID;
    return TRUE;
  }
  if (mdIsResourceProxyType(mp.mp_pdtType)) {
    CResourceProxy *prp = ObjectAs<CResourceProxy>(mp.mp_pvObject);
    strFileName = prp->rp_strFileName;
    // Without RPF_BYID the proxy's stored ID is ignored and -1 goes out.
    iResID = (prp->rp_ulFlags & RPF_BYID) ? prp->rp_iResourceID : -1;
    return TRUE;
  }
  return FALSE;
}

CResourceFile *mdGetRootResourceFile(const CMetaPointer &mp) {
  if (mp.mp_pvObject == nullptr || !mdIsResourceFileType(mp.mp_pdtType)) return nullptr;
  return ObjectAs<CResourceFile>(mp.mp_pvObject);
}

BOOL mdIsInMemoryResourceFile(CResourceFile *prf) { return prf != nullptr && prf->IsInternal(); }
// Null passes as referable, which covers files known only through a proxy.
BOOL mdCanResourceFileBeReferenced(CResourceFile *prf) { return prf == nullptr || prf->CanBeReferenced(); }
CString mdGetResourceFileName(CResourceFile *prf) { return prf != nullptr ? prf->GetFileName() : CString(); }

void mdClearResourceChanges(const CMetaPointer &mp) {
  if (mp.mp_pvObject == nullptr || !mdIsResourceType(mp.mp_pdtType)) return;
  ObjectAs<CResource>(mp.mp_pvObject)->rs_sqChangeCount = 0;
}

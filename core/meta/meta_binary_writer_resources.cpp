/*
 * Works out how a metadata file should refer to an object it does not store itself. Each function
 * takes an untyped object with its data type, tests the type by registered class name, and casts
 * only after the test has passed. Without the resource proxy header at compile time, a second set
 * of the same functions takes over and treats no object as a resource, so callers need no
 * conditions of their own.
 */
#include "core/meta/meta_binary_writer_resources.h"

#include "core/meta/data_type.h"
#include "core/meta/type_registry.h"

#if __has_include("core/resources/resource_proxy.h")
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"
#define MDW_HAS_RESOURCES 1
#else
#define MDW_HAS_RESOURCES 0
#endif

#if MDW_HAS_RESOURCES
namespace {
BOOL IsOfNamedType(CDataType *pdt, const char *strBase) {
  if (pdt == nullptr) return FALSE;
  return CDataType::IsDerivedFrom(pdt, mdFindDataTypeByName(strBase));
}

// Objects of registered classes start with their CObject part.
template <class T>
T *ObjectAs(void *pv) {
  // The step through CObject is needed because the untyped address is that of the CObject part;
  // casting straight to T would skip the pointer adjustment when that part does not lie at the
  // start of T.
  return static_cast<T *>(static_cast<CObject *>(pv));
}
}  // namespace

BOOL mdGetExternalObjectSource(const CMetaPointer &mp, CString &strFileName, CResourceFile *&prf, INDEX &iResID) {
  // The outputs are reset before any test, so a FALSE result leaves an empty name, a null file and
  // ID -1 rather than the caller's old values.
  strFileName.Clear();
  prf = nullptr;
  iResID = -1;
  if (mp.mp_pvObject == nullptr) return FALSE;
  if (IsOfNamedType(mp.mp_pdtType, "CResource")) {
    CResource *pres = ObjectAs<CResource>(mp.mp_pvObject);
    prf = pres->GetOwnerFile();
    strFileName = prf != nullptr ? prf->GetFileName() : CString();
    // A resource outside a file's own list is named by its expose ID instead.
    iResID = pres->IsInFile() ? pres->rs_iID : pres->rs_iExposeID;
    return TRUE;
  }
  // A proxy yields only a name and perhaps an ID: prf stays null although the result is TRUE, so
  // callers must not take a null file for failure.
  if (IsOfNamedType(mp.mp_pdtType, "CResourceProxy")) {
    CResourceProxy *prp = ObjectAs<CResourceProxy>(mp.mp_pvObject);
    strFileName = prp->rp_strFileName;
    iResID = (prp->rp_ulFlags & RPF_BYID) ? prp->rp_iResourceID : -1;
    return TRUE;
  }
  return FALSE;
}

CResourceFile *mdGetRootResourceFile(const CMetaPointer &mp) {
  if (mp.mp_pvObject == nullptr || !IsOfNamedType(mp.mp_pdtType, "CResourceFile")) return nullptr;
  return ObjectAs<CResourceFile>(mp.mp_pvObject);
}

BOOL mdIsInMemoryResourceFile(CResourceFile *prf) { return prf != nullptr && prf->IsInternal(); }
// No file counts as referenceable, so a null from the functions above does not block the
// reference.
BOOL mdCanResourceFileBeReferenced(CResourceFile *prf) { return prf == nullptr || prf->CanBeReferenced(); }
CString mdGetResourceFileName(CResourceFile *prf) { return prf != nullptr ? prf->GetFileName() : CString(); }

void mdClearResourceChanges(const CMetaPointer &mp) {
  if (mp.mp_pvObject == nullptr || !IsOfNamedType(mp.mp_pdtType, "CResource")) return;
  ObjectAs<CResource>(mp.mp_pvObject)->rs_sqChangeCount = 0;
}
#else
BOOL mdGetExternalObjectSource(const CMetaPointer &, CString &strFileName, CResourceFile *&prf, INDEX &iResID) {
  strFileName.Clear();
  prf = nullptr;
  iResID = -1;
  return FALSE;
}
CResourceFile *mdGetRootResourceFile(const CMetaPointer &) { return nullptr; }
BOOL mdIsInMemoryResourceFile(CResourceFile *) { return FALSE; }
BOOL mdCanResourceFileBeReferenced(CResourceFile *) { return TRUE; }
CString mdGetResourceFileName(CResourceFile *) { return CString(); }
void mdClearResourceChanges(const CMetaPointer &) {}
#endif

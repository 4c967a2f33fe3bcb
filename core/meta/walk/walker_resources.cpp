/*
 * Answers type questions through one cached name lookup and resource questions by reading the
 * object's file and ID fields. The untyped addresses are cast to CObject first, so they must point
 * at the CObject part; null is answered without being read.
 */
#include "core/meta/walk/walker_resources.h"

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/walker.h"

#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"

namespace {
// A base looked up by name once per change of the registry and thread: the
// walks ask for every object they collect.
struct NamedBase {
  const char *nb_strName;
  ULONG nb_ulGeneration;
  CDataType *nb_pdt;
};

BOOL IsDerivedFromNamed(CDataType *pdt, NamedBase &nb) {
  if (pdt == nullptr) return FALSE;
  const ULONG ulGeneration = mdGetTypeRegistryGeneration();
  // A base still null is looked up again on each call, so it is found once registered. This also
  // forces the first lookup, whatever the generation.
  if (nb.nb_ulGeneration != ulGeneration || nb.nb_pdt == nullptr) {
    nb.nb_pdt = mdFindDataTypeByName(nb.nb_strName);
    nb.nb_ulGeneration = ulGeneration;
  }
  return CDataType::IsDerivedFrom(pdt, nb.nb_pdt);
}

thread_local NamedBase _nbResource{"CResource", 0, nullptr};
thread_local NamedBase _nbResourceProxy{"CResourceProxy", 0, nullptr};
thread_local NamedBase _nbResourceFile{"CResourceFile", 0, nullptr};
}  // namespace

BOOL mdIsResourceType(CDataType *pdt) { return IsDerivedFromNamed(pdt, _nbResource); }
BOOL mdIsResourceProxyType(CDataType *pdt) { return IsDerivedFromNamed(pdt, _nbResourceProxy); }
BOOL mdIsResourceFileType(CDataType *pdt) { return IsDerivedFromNamed(pdt, _nbResourceFile); }

CResourceFile *mdGetResourceHolder(void *pvResource) {
  if (pvResource == nullptr) return nullptr;
  CResource *pres = static_cast<CResource *>(static_cast<CObject *>(pvResource));
  // Both fields must be set: with a file but an ID of -1 the resource is not held, and the expose
  // test decides.
  if (pres->rs_prf != nullptr && pres->rs_iID != -1) return pres->rs_prf;
  if (md_bWalkExposeMode && pres->rs_iExposeID != -1) return pres->rs_prfOwner;
  return nullptr;
}

BOOL mdIsHeldOrExposedResource(void *pvResource) {
  if (pvResource == nullptr) return FALSE;
  CResource *pres = static_cast<CResource *>(static_cast<CObject *>(pvResource));
  return (pres->rs_prf != nullptr && pres->rs_iID != -1) || pres->rs_iExposeID != -1;
}

void *mdGetProxyResource(void *pvProxy, CDataType *&pdtResource) {
  pdtResource = nullptr;
  if (pvProxy == nullptr) return nullptr;
  CResourceProxy *prp = static_cast<CResourceProxy *>(static_cast<CObject *>(pvProxy));
  CResource *pres = prp->GetResource();
  // Without a resource the type can still be set, from the proxy's own record, so test the
  // returned pointer and not the type.
  pdtResource = pres != nullptr ? pres->mdGetDataType() : prp->rp_pdtType;
  return pres;
}

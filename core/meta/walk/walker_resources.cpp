#include "core/meta/walk/walker_resources.h"

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/walker.h"

#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"

namespace {
BOOL IsDerivedFromNamed(CDataType *pdt, const char *strBase) {
  if (pdt == nullptr) return FALSE;
  return CDataType::IsDerivedFrom(pdt, mdFindDataTypeByName(strBase));
}
}  // namespace

BOOL mdIsResourceType(CDataType *pdt) { return IsDerivedFromNamed(pdt, "CResource"); }
BOOL mdIsResourceProxyType(CDataType *pdt) { return IsDerivedFromNamed(pdt, "CResourceProxy"); }
BOOL mdIsResourceFileType(CDataType *pdt) { return IsDerivedFromNamed(pdt, "CResourceFile"); }

CResourceFile *mdGetResourceHolder(void *pvResource) {
  if (pvResource == nullptr) return nullptr;
  CResource *pres = static_cast<CResource *>(static_cast<CObject *>(pvResource));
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
  pdtResource = pres != nullptr ? pres->mdGetDataType() : prp->rp_pdtType;
  return pres;
}

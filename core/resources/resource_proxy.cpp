#include "core/resources/resource_proxy.h"

#include "core/meta/type_variable.h"

CResourceProxy::CResourceProxy(void) {
  so_ulFlags |= RSF_RESOLVE;
  rp_weLoaded.Create(WEF_MANUALRESET);
}

CResourceProxy::~CResourceProxy() {}

CDataType *CResourceProxy::mdGetDataType(void) const { return md_pdtTypeOf<CResourceProxy>; }

void CResourceProxy::OnUnreferenced(void) {}

// Loading through the loader thread is not built yet: a proxy resolves to
// whatever was completed into it.
CSmartObject *CResourceProxy::Resolve(void) { return rp_presResource.Get(); }
void CResourceProxy::RequestLoad(void) {}
BOOL CResourceProxy::IsLoaded(void) { return rp_weLoaded.IsSignalled(); }

void CResourceProxy::Complete(CResource *pres) {
  rp_mxResult.Lock();
  rp_pltTask = nullptr;
  rp_presResource = pres;
  rp_weLoaded.Set();
  rp_mxResult.Unlock();
}

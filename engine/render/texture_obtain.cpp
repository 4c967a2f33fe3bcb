/*
 * Obtains the resource by type, file and name, then wraps what it resolves to; no resource gives a
 * null pointer.
 */
#include "engine/render/texture_obtain.h"

#include "core/meta/types/type_variable.h"
#include "core/resources/stock.h"

Ptr<CTexture> texObtainTexture(const char *strFileName, const char *strResourceName) {
  Ptr<CResource> pres = resObtainResource(mdGetType<CTexture>(), strFileName, strResourceName);
  CSmartObject *pso = pres.Get() != nullptr ? pres->Resolve() : nullptr;
  return Ptr<CTexture>(static_cast<CTexture *>(static_cast<CResource *>(pso)));
}

// The parts of binding external objects that the resource classes answer
// themselves.
#include "core/meta/files/meta_loader_resources.h"

#include "core/resources/resource.h"
#include "core/resources/resource_file.h"

// The result is a plain pointer that holds no reference, so a caller that keeps it must take its
// own, as mdSetLoaderObject does for resources.
CMetaPointer mdFindResourceByID(CResourceFile *prf, INDEX iID) {
  const Ptr<CResource> pres = prf->FindResourceByID(iID);
  CResource *pr = pres.Get();
  if (pr == nullptr) return CMetaPointer();
  return CMetaPointer(pr->mdGetDataType(), pr);
}

// The cast from void is unchecked, so the pointer must be the address of a CResource.
BOOL mdIsResourceInFile(void *pvResource) { return static_cast<CResource *>(pvResource)->IsInFile(); }

void mdAddResourceToFile(CResourceFile *prf, void *pvResource) {
  prf->AddResource(static_cast<CResource *>(pvResource), -1);
}

void mdSetResourceOwnerFile(void *pvResource, CResourceFile *prfOwner) {
  static_cast<CResource *>(pvResource)->rs_prfOwner = prfOwner;
}

void mdMarkProxiedDependencies(CResourceFile *prfRoot) { prfRoot->rf_ulFlags |= RFF_REVERT; }

// The parts of binding external objects that the resource classes answer
// themselves; the stock's own look-ups stay with the resources code.
#include "core/meta/meta_loader_resources.h"

#include "core/resources/resource.h"
#include "core/resources/resource_file.h"

// These null values are constant initialisation, which comes before the installer's constructor
// runs, so they cannot wipe out the functions it sets.
CMetaPointer (*md_pfFindResourceByID)(CResourceFile *prf, INDEX iID) = nullptr;
BOOL (*md_pfIsResourceInFile)(void *pvResource) = nullptr;
void (*md_pfAddResourceToFile)(CResourceFile *prf, void *pvResource) = nullptr;
void (*md_pfSetResourceOwnerFile)(void *pvResource, CResourceFile *prfOwner) = nullptr;
void (*md_pfMarkProxiedDependencies)(CResourceFile *prfRoot) = nullptr;

namespace {
// The returned pair does not own the resource, and the local Ptr ends here, so something else must
// keep the resource alive while the pair is in use.
CMetaPointer FindResourceByID(CResourceFile *prf, INDEX iID) {
  const Ptr<CResource> pres = prf->FindResourceByID(iID);
  CResource *pr = pres.Get();
  if (pr == nullptr) return CMetaPointer();
  return CMetaPointer(pr->mdGetDataType(), pr);
}

// The untyped pointer must have been made from a CResource pointer, here and in the two functions
// below, since the cast back cannot check or adjust it.
BOOL IsResourceInFile(void *pvResource) { return static_cast<CResource *>(pvResource)->IsInFile(); }

void AddResourceToFile(CResourceFile *prf, void *pvResource) {
  prf->AddResource(static_cast<CResource *>(pvResource), -1);
}

// Sets the owner field alone; the file's list of resources is not touched.
void SetResourceOwnerFile(void *pvResource, CResourceFile *prfOwner) {
  static_cast<CResource *>(pvResource)->rs_prfOwner = prfOwner;
}

void MarkProxiedDependencies(CResourceFile *prfRoot) { prfRoot->rf_ulFlags |= RFF_REVERT; }

// The one static object below fills the hooks during static initialisation, so code running
// earlier than that still finds them null.
struct CResourceHooksInstaller {
  CResourceHooksInstaller(void) {
    md_pfFindResourceByID = &FindResourceByID;
    md_pfIsResourceInFile = &IsResourceInFile;
    md_pfAddResourceToFile = &AddResourceToFile;
    md_pfSetResourceOwnerFile = &SetResourceOwnerFile;
    md_pfMarkProxiedDependencies = &MarkProxiedDependencies;
  }
} _rhiInstaller;
}  // namespace

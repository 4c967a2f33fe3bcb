#pragma once
// What the meta tree's "Copy link" puts on the engine clipboard: the linked
// resource and the main resource of the file that held the copied row, so
// that a paste can tell whether it lands in the same file.

#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"

class CMetaTreeClipboardLink : public CObject {
public:
  MD_DECLARE_TYPE()
  // Declared in this order so that the resource is released before the file's.
  Ptr<CResource> mtcl_prsOwnerFile;
  Ptr<CResource> mtcl_prsResource;  // may be null
};

#pragma once
// The base of the editors' view settings, kept with a document's backup.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

// Neutral until document backups exist: an empty registered base.
class CBaseEditorViewSettings : public CObject {
public:
  MD_DECLARE_TYPE()
};

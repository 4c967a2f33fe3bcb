#pragma once
// The base of the editors' view settings: how an editor's scene view draws.
// Each kind of editor derives its own settings with the members it needs.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CBaseEditorViewSettings : public CObject {
public:
  MD_DECLARE_TYPE()
  // Takes over the setting members of another object of the same class; an
  // object of another class changes nothing.
  virtual void CopyFrom(const CBaseEditorViewSettings &bevs);
};

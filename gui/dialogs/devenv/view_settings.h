#pragma once
// The view settings of plain scene views, and the settings kind "View
// settings" that the tools register at start-up.

#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CViewSettings : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT vs_idBackColor = IDENT::FromText("View.BackColor");

  // Takes over the setting members of another object of the same class.
  virtual void CopyFrom(const CViewSettings &vs);
};

class CFontViewSettings : public CViewSettings {
public:
  MD_DECLARE_TYPE()
};

// The settings kind's factory: a new CViewSettings.
void *guiNewViewSettings(void);
// Registers the kind "View settings" (the tools' service start).
void guiRegisterViewSettings(void);

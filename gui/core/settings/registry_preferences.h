#pragma once
// Preference classes that no section of this system registers. They are
// known so that a preferences file holding such a section reads like any
// other; the section goes when its module is next saved.

#include "gui/core/settings/preferences.h"

class CGuiControlLinkPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
};

class CGuiContextMenus : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
};

class CGuiToolbars : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
};

class CGuiCommandBars : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
};

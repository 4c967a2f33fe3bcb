#pragma once
// The colour scheme: every colour the GUI paints with has a name, a group
// (for the preferences dialog), a registered default and a current value
// that the user may change. The scheme is the preference object of the
// section "Skins/Custom/Colors", so changed values are kept per profile.
// GUI thread only.

#include "core/color/color.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "gui/core/settings/preferences.h"

class CGuiColor {
public:
  BOOL gc_bActive = FALSE;  // registered in this run; never stored
  IDENT gc_idName = IDENT::FromText("Color.Unnamed");
  COLOR gc_colColor = 0xFF0000FF;
  COLOR gc_colDefault = 0xFF0000FF;

  // The name, marked when no module registers the colour.
  CString mdGetName(void) const;
};

template <> struct ContainerElementType<CGuiColor> {
  static CDataType *Get(void) { return md_pdtTypeOf<CGuiColor>; }
};

class CGuiColorGroup {
public:
  IDENT gcg_idName = IDENT::FromText("ColorGroup.Unnamed");
  CStaticStackArray<CGuiColor> gcg_agcColors;

  CGuiColorGroup(void) { gcg_agcColors.SetGrowStep(16); }
  // The name with the number of colours.
  CString mdGetName(void) const;
};

template <> struct ContainerElementType<CGuiColorGroup> {
  static CDataType *Get(void) { return md_pdtTypeOf<CGuiColorGroup>; }
};

class CGuiColorHolder {
public:
  CStaticStackArray<CGuiColorGroup> gch_agcgGroups;

  CGuiColorHolder(void) { gch_agcgGroups.SetGrowStep(16); }
};

class CGuiColorPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  CGuiColorHolder gcp_gchHolder;

  CGuiColorPreferences(void) { SetDefaults(); }
  // Every colour back to its default.
  void SetDefaults(void) override;
  // After an edit: tells the whole node tree that the scheme changed.
  BOOL mdPostChange(const CMetaPointer &mpMember, const CMetaPointer &mpObject);
};

// Registers a colour, or refreshes it: a colour known already keeps its
// current value and takes the new default; one that moves group keeps its
// value too. An empty group is "ColorGroup.Undefined".
void guiRegisterColor(IDENT idName, IDENT idGroup, COLOR colDefault);
// The current value; opaque red for a colour nobody registered.
COLOR guiGetColor(IDENT idName);
// The scheme in use, or null before its section was set up.
CGuiColorPreferences *guiGetColorScheme(void);

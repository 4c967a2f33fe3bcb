/*
 * Gives four preference classes their metadata, each based on CBasePreferences and with no stored
 * members of its own.
 */
#include "gui/core/settings/registry_preferences.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGuiControlLinkPreferences, CBasePreferences, 1)
  MD_END_CLASS()
  MD_CLASS(CGuiContextMenus, CBasePreferences, 1)
  MD_END_CLASS()
  MD_CLASS(CGuiToolbars, CBasePreferences, 1)
  MD_END_CLASS()
  MD_CLASS(CGuiCommandBars, CBasePreferences, 1)
  MD_END_CLASS()
}

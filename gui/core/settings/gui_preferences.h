#pragma once
// The GUI's own preferences (section "Gui"): switches of the metadata-driven
// controls, the document backup count and the saved state of each resource
// browser. GUI thread only.

#include "core/containers/static_stack_array.h"
#include "gui/core/settings/preferences.h"
#include "gui/core/settings/user_profiles.h"

class CGuiPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL gp_bForceMDCodeNames = FALSE;
  BOOL gp_bUseMetaTreeModifiers = TRUE;
  BOOL gp_bUseDataPathRouters = TRUE;
  BOOL gp_bHighlightFocusedControl = FALSE;
  BOOL gp_bHighlightHoveredControl = FALSE;
  BOOL gp_bShowUnhandledCommands = FALSE;
  INDEX gp_ctMaxBackupFiles = 10;
  CStaticStackArray<CResourceBrowserInstanceData> gp_arbidBrowserInstanceData;

  CGuiPreferences(void) { gp_arbidBrowserInstanceData.SetGrowStep(16); }
};

// Registers the section; its set-up makes the object the current
// preferences (GUI start-up).
void guiRegisterGuiPreferences(void);
// The current preferences, or null before the section was set up.
CGuiPreferences *guiGetGuiPreferences(void);
// Forgets the current preferences, which their section owns (GUI shut-down).
void guiForgetGuiPreferences(void);

// Readers for the controls; without preferences, the constructor's values.
BOOL guiForceMDCodeNames(void);
BOOL guiUseMetaTreeModifiers(void);
BOOL guiUseDataPathRouters(void);
INDEX guiGetMaxBackupFiles(void);
BOOL guiShowUnhandledCommands(void);

// Replaces the record with the same browser identifier, or appends it.
void guiSetBrowserInstanceData(const CResourceBrowserInstanceData &rbid);
// The record of the browser, or null.
CResourceBrowserInstanceData *guiFindBrowserInstanceData(IDENT idBrowser);

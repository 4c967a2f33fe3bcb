#pragma once
// The splash page: a full-size background image with freely placed text
// buttons, each running an action section when clicked and locked while
// that action's condition does not hold. It sets no result of its own: it
// ends through Escape, a close request or an action that ends the run.

#include "installer/dialogs/installer_dialog.h"

class CInsDlgSplash : public CInstallerDialog {
public:
  MD_DECLARE_TYPE()
  BOOL BuildContents(void) override;
};

// The commands of the splash buttons; the context is the page.
ULONG insExecuteSplashButton(void *pvContext);
BOOL insIsSplashButtonEnabled(void *pvContext);

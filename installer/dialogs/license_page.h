#pragma once
// The licence page: a header page showing the licence text (the current
// locale's variant of LicenseFile) in a bordered, scrolling area, with a
// choice to accept or decline below it. Next stays blocked until the user
// accepts; the choice is written into Accepted at once.

#include "core/handles/typed_handle.h"
#include "installer/dialogs/wizard_page.h"

class IRadioControl;

class CInsDlgLicense : public CInsDlgCommon {
public:
  MD_DECLARE_TYPE()
  Handle<CBaseControl> dlg_plblLicense;  // the licence text
  Handle<CBaseControl> dlg_prcAccept;    // the radio control: accept 1, decline 0

  BOOL BuildContents(void) override;
  // Shows the locale variant of the file's whole text; throws a
  // CException when it is missing, unreadable or too large.
  void LoadLicense(const CHAR *strFileName);
  ULONG OnSelectionChanged(CGuiObject *pgo);
  // The radio control's handle, null once it is gone.
  IRadioControl *GetAccept(void);
};

// Licence files larger than this are refused before they are read.
constexpr SQUAD INS_MAX_LICENSE_SIZE = 1024 * 1024;

#pragma once
// Pages of choices that later actions test: the check-box page (a header
// page with a text and up to ten check boxes) and the logo page (a large
// logo down the left, a title, an explanation and the same check boxes on
// a coloured area). Every change is written into the page's Value<i>
// setting at once.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "installer/dialogs/wizard_page.h"

class CBaseControl;

class CInsDlgCheckBoxes : public CInsDlgCommon {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<Handle<CBaseControl>> dlg_acbCheckBoxes;  // by choice number

  BOOL BuildContents(void) override;
  ULONG OnCheckBoxChanged(CGuiObject *pgo);
};

class CInsDlgLogo : public CInsDlgWizard {
public:
  MD_DECLARE_TYPE()
  Handle<CBaseControl> dlg_plblTitle;
  Handle<CBaseControl> dlg_plblExplanation;
  Handle<CBaseControl> dlg_pctContent;  // the area right of the logo
  CStaticStackArray<Handle<CBaseControl>> dlg_acbCheckBoxes;

  BOOL BuildContents(void) override;
  ULONG OnCheckBoxChanged(CGuiObject *pgo);
};

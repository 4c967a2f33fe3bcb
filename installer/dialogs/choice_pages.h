#pragma once
// Pages of choices that later actions test: the check-box page (a header
// page with a text and up to ten check boxes), the logo page (a large logo
// down the left, a title, an explanation and the same check boxes on a
// coloured area) and the radio-choice page (a logo page with a group of up
// to ten radio items at the bottom). Every change is written into the
// page's settings at once: a box into its Value<i>, the group into
// SelectedChoice.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "installer/dialogs/wizard_page.h"

class CBaseControl;
class CGuiNode;
class IRadioControl;

// The radio control's keys (Home, End, the arrows) act on it from anywhere
// on the page while the page is active: Next keeps the focus, so that Enter
// goes on with the choice the keys made.
void insRouteRadioKeys(CGuiNode *pgnHost, CBaseControl *pbcRadio);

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

class CInsDlgRadioChoice : public CInsDlgLogo {
public:
  MD_DECLARE_TYPE()
  Handle<CBaseControl> dlg_prcChoices;  // the radio control, in the content area

  BOOL BuildContents(void) override;
  ULONG OnSelectionChanged(CGuiObject *pgo);
  // The radio control's handle, null once it is gone.
  IRadioControl *GetChoices(void);
};

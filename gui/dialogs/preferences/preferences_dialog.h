#pragma once
// The preferences dialog: every preference section the running program
// registered, arranged by path, each edited in place on its page. Closing
// it, by OK or by Escape, saves every preference module of the current
// profile; modules whose file failed to load are saved only when the user
// agrees to overwrite them. Modal; GUI thread only.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "gui/dialogs/common/dialog.h"

class CBaseControl;
class CPreferencePathNode;
class CPreferenceSection;
class CTreeGridNode;

class CPreferencesDlg : public CDialog {
public:
  // Each shown section's page, in the order the rows were added.
  struct SectionPage {
    CPreferenceSection *sp_ppsSection = nullptr;
    Handle<CGuiNode> sp_hgnPage;
  };
  CStaticStackArray<SectionPage> pd_aspPages;
  CGuiNode *pd_pgnSplitter = nullptr;
  CPreferencePathNode *pd_pppnTree = nullptr;  // owned while open

  ~CPreferencesDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnTerminate(void) override;
  // Asked before the host closes: FALSE keeps the dialog open.
  BOOL OnAllowClose(void) override;

  void AddSectionRows(CBaseControl *pbcTree, CPreferencePathNode *pppn, CTreeGridNode *ptgnParent);
  ULONG OnSectionFocused(CGuiObject *pgo);
  // FALSE (and nothing done) without a focused section.
  BOOL ResetFocusedSection(void);
  CGuiNode *PageOf(const CPreferenceSection *pps);
};

// The section whose page is shown, or null.
CPreferenceSection *guiGetFocusedPreferenceSection(void);
// The command callback: builds the dialog and runs it modally; answers TRUE
// once it closed.
ULONG guiOpenPreferences(void *pvContext);

#pragma once
// The replace dialog: a modeless dialog with the text to find, its
// replacement and the search direction, working on one text control through
// that control's weak handle. One lives at a time, hosted under the
// identifier "Replace dialog"; it closes itself once its control is gone.

#include "core/handles/typed_handle.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/dialogs/common/dialog_values.h"

class CTextControl;

class CReplaceDialog : public CDialog {
public:
  MD_DECLARE_TYPE()
  Handle<CTextControl> rd_htcTarget;  // 0 until bound
  CStringDialogValue rd_sdvFindText;
  CStringDialogValue rd_sdvReplaceText;
  CBoolDialogValue rd_bdvSearchForward;

  CReplaceDialog(void);
  CReplaceDialog(const CString &strFind, BOOL bWatch);
  ~CReplaceDialog(void) override;

  BOOL BuildContents(void) override;
  // Closes the dialog once its target control no longer exists.
  BOOL OnIdle(void) override;

  void SetTarget(CTextControl *ptc);
  // The target, or a report and null when it is gone.
  CTextControl *GetTarget(void);
  BOOL FindNext(BOOL bReport);
  BOOL Replace(void);
  BOOL ReplaceAll(void);

  ULONG OnFindNextButton(CGuiObject *pgo);
  ULONG OnReplaceButton(CGuiObject *pgo);
  ULONG OnReplaceAllButton(CGuiObject *pgo);
  ULONG OnCloseButton(CGuiObject *pgo);
};

// The open replace dialog, or null.
CReplaceDialog *guiFindReplaceDialog(void);

#pragma once
// What the edit box suites share: boxes made by control type under the
// root (which a test may put in a window of its own for dialogs), typing through the window layer's record of the last key press, and
// a record of described members to bind boxes to.

#include <cstring>

#include "core/meta/types/meta_pointer.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/input/gui_focus.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window_state.h"
#include "tests/gui/controls/dialog_fixture.h"

class CEditTestRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  CString etr_strText;
  FLOAT etr_fValue = 0.0f;
  UBYTE etr_ubValue = 0;
  SBYTE etr_sbValue = 0;
  DOUBLE etr_dValue = 0.0;  // a type without a converter: always an error
};

class EditBoxFixture : public DialogFixture {
protected:
  void TearDown(void) override {
    WindowLayerState &wls = wndState();
    wls.wls_bHasKeyDown = FALSE;
    memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
    DialogFixture::TearDown();
  }
  CEditControl *NewBox(const char *strType, const Box2l &box = {0, 0, 200, 60}) {
    CEditControl *pec = guiAsEditControl(guiCreateControl(af_pgnRoot, Id(strType), box, IDENT()));
    EXPECT_NE(pec, nullptr) << strType;
    return pec;
  }
  static void Focus(CEditControl *pec) {
    guiSetFocusedControl(pec);
    Idle();
  }
  // A key press that typed the text, as the window layer records it.
  static BOOL Type(CEditControl *pec, SLONG slKey, const char *strTyped) {
    WindowLayerState &wls = wndState();
    wls.wls_bHasKeyDown = TRUE;
    memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
    strncpy(wls.wls_achTypedText, strTyped, sizeof(wls.wls_achTypedText) - 1);
    return pec->OnKeyboard(KET_KEY_PRESS, slKey, 0);
  }
  // A path from the root to the member of the records.
  static CDataPath MemberPath(CDataPathRoot *pdpr, const char *strMember) {
    CDataPath dpRoot;
    dpRoot.InitWithRoot(pdpr);
    CDataPath dp;
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember)) << strMember;
    return dp;
  }
  static std::string Text(CEditControl *pec) { return pec->GetText().Text(); }
};

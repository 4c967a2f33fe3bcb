#pragma once
// What the text control suites share: a control made by its control type
// under the root (in a window of its own, so that message boxes meet the
// keys queued for them), showing a document of the given text, with the
// built-in 5 x 9 font also as "Font.Default_Fixed"; typing and keys as the
// window layer and the shortcut dispatch deliver them.

#include <cstring>
#include <string>

#include "core/objects/ptr.h"
#include "core/resources/text.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/text_control.h"
#include "gui/controls/text/text_editing.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/drawing/gui_fonts.h"
#include "platform/gfx/font.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window_state.h"
#include "tests/gui/controls/dialog_fixture.h"

class TextControlFixture : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    guiRegisterFont(Id("Font.Default_Fixed"), Ptr<CFont>(fntCreateDefaultFont()));
    tcf_tcpSaved.tcp_iTabSpaces = guiGetTextControlPreferences().tcp_iTabSpaces;
    tcf_tcpSaved.tcp_iWheelLines = guiGetTextControlPreferences().tcp_iWheelLines;
    tcf_tcpSaved.tcp_strFind = guiGetTextControlPreferences().tcp_strFind;
  }
  void TearDown(void) override {
    CTextControlPreferences &tcp = guiGetTextControlPreferences();
    tcp.tcp_iTabSpaces = tcf_tcpSaved.tcp_iTabSpaces;
    tcp.tcp_iWheelLines = tcf_tcpSaved.tcp_iWheelLines;
    tcp.tcp_strFind = tcf_tcpSaved.tcp_strFind;
    WindowLayerState &wls = wndState();
    wls.wls_bHasKeyDown = FALSE;
    memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
    DialogFixture::TearDown();
    tcf_ptxt.Reset();
  }
  // A control showing a new document of the text.
  CTextControl *NewTextControl(const char *strText, const Box2l &box = {0, 0, 200, 92}) {
    tcf_ptxt = new (mdGetType<CText>()) CText;
    tcf_ptxt->SetText(strText);
    CTextControl *ptc = guiAsTextControl(guiCreateControl(af_pgnRoot, Id("Control.Text"), box, IDENT()));
    EXPECT_NE(ptc, nullptr);
    if (ptc == nullptr) return nullptr;
    ptc->SetText(tcf_ptxt);
    Idle();
    return ptc;
  }
  static void Focus(CTextControl *ptc) {
    guiSetFocusedControl(ptc);
    Idle();
  }
  // Anchor and cursor at the positions.
  static void Select(CTextControl *ptc, INDEX iAnchorLine, INDEX iAnchorChar, INDEX iCursorLine, INDEX iCursorChar) {
    ptc->tc_ptmAnchor->tm_iHardLine = iAnchorLine;
    ptc->tc_ptmAnchor->tm_iCharacter = iAnchorChar;
    ptc->tc_ptmCursor->tm_iHardLine = iCursorLine;
    ptc->tc_ptmCursor->tm_iCharacter = iCursorChar;
  }
  static void Place(CTextControl *ptc, INDEX iLine, INDEX iChar) { Select(ptc, iLine, iChar, iLine, iChar); }
  // "line,character" of a marker.
  static std::string Pos(const CTextMarker *ptm) {
    return std::to_string(ptm->tm_iHardLine) + "," + std::to_string(ptm->tm_iCharacter);
  }
  std::string Whole(void) const {
    std::string str;
    for (INDEX i = 0; i < tcf_ptxt->txt_chlHardLines.Count(); i++) str += tcf_ptxt->txt_chlHardLines[i]->hl_strLine.Text();
    return str;
  }
  // A key press that typed the text, as the window layer records it.
  static BOOL Type(CTextControl *ptc, SLONG slKey, const char *strTyped) {
    WindowLayerState &wls = wndState();
    wls.wls_bHasKeyDown = TRUE;
    memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
    strncpy(wls.wls_achTypedText, strTyped, sizeof(wls.wls_achTypedText) - 1);
    return ptc->OnKeyboard(KET_KEY_PRESS, slKey, 0);
  }
  // A key pressed and released through the shortcuts of the focused control.
  static void Press(SLONG slKey, ULONG ulModifiers = 0) {
    HoldModifiers(ulModifiers);
    guiDispatchShortcut(KET_KEY_PRESS, slKey, 0);
    guiDispatchShortcut(KET_KEY_RELEASE, slKey, 0);
    HoldModifiers(ulModifiers, FALSE);
  }

  Ptr<CText> tcf_ptxt;
  CTextControlPreferences tcf_tcpSaved;
};

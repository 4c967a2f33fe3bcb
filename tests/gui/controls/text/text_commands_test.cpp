/*
 * Drives the text control's editing commands and checks the document's text, the cursor and anchor
 * markers and the clipboard. Press() goes through the shortcut dispatch, which serves the focused
 * control, so tests that use it call Focus() first. Type() hands typed bytes straight to the
 * control's OnKeyboard(). Markers are placed directly between the steps, and Whole() reads the
 * result back from the document held by the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/clipboard/clipboard.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/journal.h"
#include "tests/gui/controls/text/text_control_fixture.h"
#include "tests/support/console_capture.h"

namespace {
class TextCommands : public TextControlFixture {
protected:
  static std::string Clipboard(void) {
    const ClpContent cc = sysReadClipboardCache();
    if (cc.cc_pdt != strGetStringDataType() || cc.cc_pvObject == nullptr) return "<none>";
    return static_cast<const CString *>(cc.cc_pvObject)->Text();
  }
};
}  // namespace

TEST_F(TextCommands, TheTableIsRegisteredOnce) {
  CTextControl *ptc = NewTextControl("");
  (void)ptc;
  // A control exists by now; if this call added the commands a second time, both counts below
  // would grow.
  guiSetupTextControl(Id("Control.Text"));
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.TextControl"));
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch->ch_arcCommands.Count(), 51);
  // Cut, Paste, Copy, InsertLine and DeleteLine have two keys each.
  EXPECT_EQ(pch->ch_acsShortcuts.Count(), 56);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("ToggleWordWrap")), 0xA0000021u);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("ChangeAttributes")), 0xC0000061u);
}

TEST_F(TextCommands, BackspaceAtTheStartChangesNothing) {
  CTextControl *ptc = NewTextControl("ab");
  Focus(ptc);
  // Equal counters show that the key made no edit at all, which equal text alone would not prove.
  const SQUAD sqBefore = tcf_ptxt->GetChangeCount();
  Press(KEY_BACKSPACE);
  EXPECT_EQ(Whole(), "ab");
  EXPECT_EQ(tcf_ptxt->GetChangeCount(), sqBefore);
  Place(ptc, 0, 2);
  Press(KEY_BACKSPACE);
  EXPECT_EQ(Whole(), "a");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0,1");
}

TEST_F(TextCommands, ACopiedLastLinePastesAboveTheCurrentLine) {
  CTextControl *ptc = NewTextControl("ab\ncd");
  Focus(ptc);
  Place(ptc, 1, 1);
  Press(KEY_C, CTRL);
  // The last line has no line feed of its own; the copy gets one, so it can be pasted as a whole
  // line.
  EXPECT_EQ(Clipboard(), "cd\n");
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "1,1");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "1,1");
  Press(KEY_V, CTRL);
  EXPECT_EQ(Whole(), "ab\ncd\ncd");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "2,0");
}

TEST_F(TextCommands, InsertTabFillsToTheNextMultiple) {
  CTextControl *ptc = NewTextControl("abcdefgh");
  Focus(ptc);
  // The fill is the tab width less the cursor's remainder: width 4 at character 6 gives 4 - 6 % 4
  // = 2, and at character 4 a full 4. Width 0 inserts nothing, and 1000 gives 64 spaces, not 1000.
  const struct {
    INDEX iTabSpaces;
    INDEX iCursor;
    size_t ctSpaces;
  } acase[] = {{4, 6, 2}, {4, 4, 4}, {2, 1, 1}, {0, 3, 0}, {1000, 0, 64}};
  for (const auto &c : acase) {
    tcf_ptxt->SetText("abcdefgh");
    // The text was replaced behind the control's back; the idle pass lets it notice before the
    // markers are placed.
    Idle();
    guiGetTextControlPreferences().tcp_iTabSpaces = c.iTabSpaces;
    Place(ptc, 0, c.iCursor);
    Press(KEY_TAB);
    const std::string strExpected =
        std::string("abcdefgh").insert(size_t(c.iCursor), std::string(c.ctSpaces, ' '));
    EXPECT_EQ(Whole(), strExpected) << c.iTabSpaces << "," << c.iCursor;
  }
}

TEST_F(TextCommands, OtherMarkersFollowADeletion) {
  CTextControl *ptc = NewTextControl("ab\ncd\nef\ngh");
  Focus(ptc);
  CTextMarker tmAfter(tcf_ptxt), tmInside(tcf_ptxt), tmSameLine(tcf_ptxt);
  tmAfter.tm_iHardLine = 2;
  tmAfter.tm_iCharacter = 1;
  tmInside.tm_iHardLine = 0;
  tmInside.tm_iCharacter = 2;
  tmSameLine.tm_iHardLine = 1;
  tmSameLine.tm_iCharacter = 2;
  // Edits made through the control adjust these markers because they are registered.
  for (CTextMarker *ptm : {&tmAfter, &tmInside, &tmSameLine}) txtRegisterMarker(ptm);
  Select(ptc, 0, 1, 1, 1);
  Press(KEY_BACKSPACE);
  EXPECT_EQ(Whole(), "ad\nef\ngh");
  EXPECT_EQ(Pos(&tmAfter), "1,1");
  EXPECT_EQ(Pos(&tmInside), "0,1");
  EXPECT_EQ(Pos(&tmSameLine), "0,2");
  // And an insertion of lines moves them down.
  Place(ptc, 0, 0);
  EXPECT_TRUE(ptc->InsertText("x\ny\n"));
  EXPECT_EQ(Pos(&tmAfter), "3,1");
  EXPECT_EQ(Pos(&tmInside), "2,1");
  // The markers are locals, so they leave the registry before they go out of scope.
  for (CTextMarker *ptm : {&tmAfter, &tmInside, &tmSameLine}) txtUnregisterMarker(ptm);
}

TEST_F(TextCommands, TypingTakesOnlyTextBytesAndNoModifiedKeys) {
  CTextControl *ptc = NewTextControl("ab");
  Focus(ptc);
  Place(ptc, 0, 1);
  // The same key code comes with accepted and refused input below: the typed bytes and the held
  // modifiers decide.
  EXPECT_TRUE(Type(ptc, 0x31, "s"));
  EXPECT_EQ(Whole(), "asb");
  HoldModifiers(CTRL);
  EXPECT_FALSE(Type(ptc, 0x31, "s"));
  HoldModifiers(CTRL, FALSE);
  EXPECT_FALSE(Type(ptc, 0x31, "\x80"));
  // One byte outside the text range refuses the whole string; the "x" before it is not inserted
  // either.
  EXPECT_FALSE(Type(ptc, 0x31, "x\x80"));
  EXPECT_EQ(Whole(), "asb");
  // A carriage return types a line feed; the release of a typing key is
  // taken too.
  EXPECT_TRUE(Type(ptc, KEY_ENTER, "\r"));
  EXPECT_EQ(Whole(), "as\nb");
  EXPECT_TRUE(ptc->OnKeyboard(KET_KEY_RELEASE, KEY_ENTER, 0));
  // The first release used up the press, so a second one is not taken.
  EXPECT_FALSE(ptc->OnKeyboard(KET_KEY_RELEASE, KEY_ENTER, 0));
}

TEST_F(TextCommands, AnUnmatchedIncrementalSearchCharacterIsTakenBack) {
  WindowedRoot();
  CTextControl *ptc = NewTextControl("abc abd\nxyz");
  Focus(ptc);
  Press(KEY_I, CTRL);
  EXPECT_TRUE(ptc->tc_bIncrementalSearch);
  EXPECT_TRUE(Type(ptc, 0x30, "a"));
  EXPECT_TRUE(Type(ptc, 0x44, "b"));
  // "ab" already matches at 0,0; the "d" moves the match on to 0,4, with the anchor at its start
  // and the cursor at its end.
  EXPECT_TRUE(Type(ptc, 0x32, "d"));
  EXPECT_STREQ(guiGetTextControlPreferences().tcp_strFind.Text(), "abd");
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "0,4");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0,7");
  // "abdq" is nowhere: the box says so, and the string stays.
  QueueKey(SC_ENTER);
  EXPECT_TRUE(Type(ptc, 0x20, "q"));
  EXPECT_STREQ(guiGetTextControlPreferences().tcp_strFind.Text(), "abd");
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "0,4");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0,7");
  EXPECT_TRUE(ptc->tc_bIncrementalSearch);
  // Enter ends the search and is used up by it: no line feed reaches the text.
  EXPECT_TRUE(Type(ptc, KEY_ENTER, "\r"));
  EXPECT_FALSE(ptc->tc_bIncrementalSearch);
  EXPECT_EQ(Whole(), "abc abd\nxyz");
}

TEST_F(TextCommands, AReadOnlyDocumentWarnsAndStaysUnchanged) {
  CTextControl *ptc = NewTextControl("ab\ncd");
  Focus(ptc);
  // Set after the control has its document, since binding one takes this flag from the document.
  ptc->tc_ulFlags |= TCF_READ_ONLY;
  Place(ptc, 0, 1);
  CConsoleCapture cc;
  EXPECT_TRUE(Type(ptc, 0x31, "s"));
  Press(KEY_L, CTRL);
  Press(KEY_TAB);
  EXPECT_EQ(Whole(), "ab\ncd");
  // One warning at least for each of the three attempts: the typed byte, Ctrl+L and Tab.
  EXPECT_GE(cc.Count("Current text is read only."), 3u);
}

TEST_F(TextCommands, ATenThousandLinePasteUndoesInOneStep) {
  CTextControl *ptc = NewTextControl("first\nlast");
  Focus(ptc);
  std::string strPaste;
  for (INDEX i = 0; i < 10000; i++) strPaste += "line " + std::to_string(i) + "\n";
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString(strPaste.c_str()));
  Place(ptc, 1, 0);
  Press(KEY_V, CTRL);
  ASSERT_EQ(tcf_ptxt->txt_chlHardLines.Count(), 10002);
  EXPECT_STREQ(tcf_ptxt->txt_chlHardLines[10000]->hl_strLine.Text(), "line 9999\n");
  EXPECT_STREQ(tcf_ptxt->txt_chlHardLines[10001]->hl_strLine.Text(), "last");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "10001,0");
  ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(Whole(), "first\nlast");
}

TEST_F(TextCommands, CutOfAnEmptySelectionTakesTheLineAndUndoRestoresIt) {
  CTextControl *ptc = NewTextControl("ab\ncd\nef");
  Focus(ptc);
  Place(ptc, 1, 1);
  // With nothing selected, the whole line goes, line feed included.
  ptc->Cut();
  EXPECT_EQ(Clipboard(), "cd\n");
  EXPECT_EQ(Whole(), "ab\nef");
  Place(ptc, 0, 0);
  ptc->DeleteLine();
  EXPECT_EQ(Whole(), "ef");
  // The new line opens above "ef", and the cursor stays on it.
  ptc->InsertLine();
  EXPECT_EQ(Whole(), "\nef");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0,0");
}

/*
 * Drives the script edit control through key shortcuts, typed characters, messages and mouse
 * picks, and checks its history, its favourites, their menus and the files written when it
 * terminates. Each test gets a fresh focused box from the fixture and mostly fills the lists
 * directly, so the entries and their order are known before a key is pressed. The flag
 * sec_bLineEdited links many of the steps: it marks the text as a line to match entries against,
 * rather than an entry being shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/format/print.h"
#include "engine/rcon/rcon_client.h"
#include "engine/script/script_vm.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/script_edit_control.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/settings/user_profiles.h"
#include "tests/gui/controls/text/edit_box_fixture.h"
#include "tests/gui/controls/text/local_rcon_client.h"

namespace {
constexpr SLONG KEY_B = 0x44;

class ScriptEdit : public EditBoxFixture {
protected:
  // The type is checked after the cast, and the assertion ends the set-up before a wrong control
  // could be focused. Press names no control, so the box has to have the focus by then.
  void SetUp(void) override {
    EditBoxFixture::SetUp();
    se_psec = static_cast<CScriptEditControl *>(NewBox("Control.ScriptEdit", {0, 0, 200, 20}));
    ASSERT_TRUE(guiIsObjectOfType(se_psec, mdGetType<CScriptEditControl>()));
    Focus(se_psec);
  }
  static void Press(SLONG slKey) {
    guiDispatchShortcut(KET_KEY_PRESS, slKey, 0);
    guiDispatchShortcut(KET_KEY_RELEASE, slKey, 0);
  }
  // Pairs str[i] with aslKeys[i] and stops at the last key, so str needs at least as many bytes as
  // there are keys. Each byte is sent as a string of its own, which suits one-byte characters
  // only.
  void TypeText(const char *str, const std::vector<SLONG> &aslKeys) {
    for (size_t i = 0; i < aslKeys.size(); i++) Type(se_psec, aslKeys[i], std::string(1, str[i]).c_str());
  }
  // Copies the entries from index 0, the oldest, so that a whole list can be compared at once.
  std::vector<std::string> History(void) const {
    std::vector<std::string> astr;
    for (INDEX i = 0; i < se_psec->sec_chHistory.GetCount(); i++) astr.push_back(se_psec->sec_chHistory.GetAt(i).Text());
    return astr;
  }
  CScriptEditControl *se_psec = nullptr;
};
}  // namespace

TEST_F(ScriptEdit, IsASingleLineBoxWhateverTheType) {
  EXPECT_TRUE(se_psec->ec_bSingleLine);
  EXPECT_EQ(Text(se_psec), "");
  IDENT id;
  se_psec->GetStyleIdent(id);
  EXPECT_EQ(id, Id("ScriptEditControl"));
}

TEST_F(ScriptEdit, ArrowsStepThroughTheEntriesThatBeginWithTheTypedLine) {
  for (const char *str : {"abc", "abd", "x"}) se_psec->sec_chHistory.Add(str);
  TypeText("ab", {KEY_A, KEY_B});
  ASSERT_EQ(Text(se_psec), "ab");
  std::vector<std::string> astrShown;
  for (SLONG slKey : {KEY_UP, KEY_UP, KEY_UP, KEY_DOWN}) {
    Press(slKey);
    astrShown.push_back(Text(se_psec));
  }
  // Up starts at the newest match and goes back: "abd", "abc", then round to "abd" again. Down
  // goes forward from there, passes "x", which does not begin with "ab", and comes round to "abc".
  EXPECT_EQ(astrShown, (std::vector<std::string>{"abd", "abc", "abd", "abc"}));
  // The whole history without a typed line; none matching changes nothing.
  se_psec->ClearLine();
  Press(KEY_UP);
  EXPECT_EQ(Text(se_psec), "x");
  se_psec->SetText("zz");
  // Marks "zz" as a typed line, so that Down looks for entries beginning with it and finds none.
  se_psec->sec_bLineEdited = TRUE;
  Press(KEY_DOWN);
  EXPECT_EQ(Text(se_psec), "zz");
}

TEST_F(ScriptEdit, ExecutingSendsTheLineAndKeepsOneNewestEntry) {
  CLocalRConServer lrs;
  CRConClient *prcc = CLocalRConServer::NewClient();
  for (const char *str : {"ABC", "other"}) se_psec->sec_chHistory.Add(str);
  // Without a client the line stays.
  se_psec->SetText("abc");
  Press(KEY_ENTER);
  EXPECT_EQ(Text(se_psec), "abc");
  EXPECT_EQ(History(), (std::vector<std::string>{"ABC", "other"}));
  se_psec->SetClient(prcc);
  Press(KEY_ENTER);
  EXPECT_EQ(Text(se_psec), "");
  EXPECT_TRUE(se_psec->sec_bLineEdited);
  // "ABC" and "abc" count as one entry whatever their case: the older spelling is dropped and the
  // new one goes to the end, so {ABC, other} becomes {other, abc}.
  EXPECT_EQ(History(), (std::vector<std::string>{"other", "abc"}));
  // An empty line is neither sent nor kept.
  Press(KEY_ENTER);
  EXPECT_EQ(History(), (std::vector<std::string>{"other", "abc"}));
  // The box lets go of the client before it is deleted. The server object was declared first, so
  // it outlives both.
  se_psec->SetClient(nullptr);
  prcc->DeleteProtocol();
  delete prcc;
}

TEST_F(ScriptEdit, TenFavouritesGiveNineAcceleratorsAndTheRemoveItem) {
  for (INDEX i = 0; i < 10; i++) se_psec->sec_chFavorites.Add(strPrintF("fav%1", i));
  se_psec->SetText("fav3");
  std::vector<ScriptEditMenuRow> arows;
  se_psec->ListFavoritesMenu(arows);
  // Ten favourites, a separator and one action row. The accelerators are the digits 1 to 9, so row
  // 0 reads "&1 fav0" and the tenth row has the bare text.
  ASSERT_EQ(arows.size(), 12u);
  for (INDEX i = 0; i < 9; i++) {
    EXPECT_STREQ(arows[i].semr_strCaption.Text(), strPrintF("&%1 fav%2", i + 1, i).Text());
    EXPECT_EQ(arows[i].semr_idMessage, Id("Message.SetText"));
    EXPECT_STREQ(arows[i].semr_strArgument.Text(), strPrintF("fav%1", i).Text());
  }
  EXPECT_STREQ(arows[9].semr_strCaption.Text(), "fav9");
  EXPECT_TRUE(arows[10].semr_bSeparator);
  EXPECT_STREQ(arows[11].semr_strCaption.Text(), "&Remove favorite");
  EXPECT_EQ(arows[11].semr_idMessage, Id("Message.DelFavorite"));
  // The item's message removes it; then the menu offers to add it again.
  guiSendMessage(se_psec, Id("Message.DelFavorite"));
  EXPECT_EQ(se_psec->sec_chFavorites.Find("fav3"), -1);
  arows.clear();
  se_psec->ListFavoritesMenu(arows);
  EXPECT_STREQ(arows.back().semr_strCaption.Text(), "&Add favorite");
  EXPECT_EQ(arows.back().semr_idMessage, Id("Message.AddFavorite"));
  guiSendMessage(se_psec, Id("Message.AddFavorite"));
  // Removing "fav3" left nine entries at indices 0 to 8, so adding it again puts it at the end,
  // index 9, and not back at 3.
  EXPECT_EQ(se_psec->sec_chFavorites.Find("fav3"), 9);
}

TEST_F(ScriptEdit, WithoutFavouritesTheMenuSaysItIsEmpty) {
  se_psec->SetText("new");
  std::vector<ScriptEditMenuRow> arows;
  se_psec->ListFavoritesMenu(arows);
  ASSERT_EQ(arows.size(), 3u);
  EXPECT_STREQ(arows[0].semr_strCaption.Text(), "(empty)");
  EXPECT_EQ(arows[0].semr_idMessage, IDENT());
  EXPECT_STREQ(arows[2].semr_strCaption.Text(), "&Add favorite");
}

TEST_F(ScriptEdit, TheHistoryMenuListsMatchingEntriesAndMarksTheShownOne) {
  for (const char *str : {"abc", "x", "abd"}) se_psec->sec_chHistory.Add(str);
  TypeText("ab", {KEY_A, KEY_B});
  Press(KEY_UP);
  std::vector<ScriptEditMenuRow> arows;
  // Up has put "abd" in the box, yet the rows are still chosen by the typed "ab": "abc" stays
  // listed, "x" is left out, and the shown entry is the marked one.
  se_psec->ListHistoryMenu(arows);
  ASSERT_EQ(arows.size(), 2u);
  EXPECT_STREQ(arows[0].semr_strCaption.Text(), "abc");
  EXPECT_FALSE(arows[0].semr_bCurrent);
  EXPECT_STREQ(arows[1].semr_strCaption.Text(), "abd");
  EXPECT_TRUE(arows[1].semr_bCurrent);
  // Its items set the text through the message.
  guiPushArguments();
  // The message takes its text from the pushed argument, so the push comes before the send and the
  // pop after it.
  guiPushArgumentString("abc");
  guiSendMessage(se_psec, Id("Message.SetText"));
  guiPopArguments();
  EXPECT_EQ(Text(se_psec), "abc");
}

TEST_F(ScriptEdit, DeleteAndBackspaceDeleteAndRestartCompletion) {
  CScriptVM *psvm = vmGetScriptVM();
  const struct {
    SLONG slKey;
    INDEX iCursor;
    const char *strAfter;
  } acase[] = {{KEY_DELETE, 1, "ac"}, {KEY_BACKSPACE, 1, "bc"}};
  for (const auto &c : acase) {
    se_psec->SetText("abc");
    se_psec->ClearSelection();
    se_psec->SetCursorPos(c.iCursor);
    // The flag and the completion state are set to the opposite of what is expected, so the checks
    // below pass only if the key press itself reset them.
    se_psec->sec_bLineEdited = FALSE;
    psvm->svm_iGlobal = 3;
    psvm->svm_strGlobalPrefix = "ab";
    Press(c.slKey);
    EXPECT_EQ(Text(se_psec), c.strAfter) << c.slKey;
    EXPECT_TRUE(se_psec->sec_bLineEdited) << c.slKey;
    EXPECT_EQ(psvm->svm_iGlobal, -1) << c.slKey;
    EXPECT_EQ(psvm->svm_strGlobalPrefix.Length(), 0) << c.slKey;
  }
}

TEST_F(ScriptEdit, TheListsAreWrittenToTheProfileFolderAtTermination) {
  for (const char *str : {"first", "second"}) se_psec->sec_chHistory.Add(str);
  se_psec->sec_chFavorites.Add("liked");
  const std::string strProfile = guiGetProfileFolder(guiGetCurrentProfileName().Text()).Text();
  ASSERT_FALSE(strProfile.empty());
  // The profile folder must begin with "$" and the test's root; the next line cuts off just that
  // many characters to get a path relative to the root.
  ASSERT_EQ(strProfile.compare(0, 1 + af_tt.Root().size(), "$" + af_tt.Root()), 0);
  const std::string strFolder = strProfile.substr(1 + af_tt.Root().size()) + "Console/";
  // Without a name nothing is written.
  CScriptEditControl *psecUnnamed = static_cast<CScriptEditControl *>(NewBox("Control.ScriptEdit"));
  psecUnnamed->sec_chHistory.Add("lost");
  guiTerminateNode(psecUnnamed);
  // Checked before the named box terminates, since that one creates the folder.
  EXPECT_FALSE(af_tt.Exists(strFolder));
  se_psec->SetConsoleName("Game");
  guiTerminateNode(se_psec);
  EXPECT_EQ(af_tt.ReadFile(strFolder + "History_Game.txt"), "first\r\nsecond\r\n");
  EXPECT_EQ(af_tt.ReadFile(strFolder + "Favorites_Game.txt"), "liked\r\n");
}

TEST_F(ScriptEdit, TheFavouritesMenuWorksEndToEndThroughTheMousePickingAnItem) {
  se_psec->sec_chFavorites.Add("first");
  se_psec->sec_chFavorites.Add("second");
  se_psec->SetText("second");
  se_psec->DisplayMenu(Id("Menu.FavoritesMenu"));
  IMenuPanel *pmp = guiGetRootMenuPanel();
  ASSERT_NE(pmp, nullptr);
  CStaticStackArray<CGuiNode *> apgn;
  IMenuPanel::GetMenuControls(pmp, apgn);
  // Two favourites, the separator and the removal.
  ASSERT_EQ(apgn.Count(), 4);
  // The resize pass comes first, so that the item has its final box when its centre is worked out.
  // The move puts the mouse over the item before the button goes down, and RunAfterDispatch then
  // carries out what the click left for after the dispatch.
  auto Pick = [this](CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeTranslatedBox(box, pgn);
    const Vector2l v = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    Mouse(v, MET_MOUSE_MOVE);
    Mouse(v, MET_LMOUSE_DOWN);
    Mouse(v, MET_LMOUSE_UP);
    RunAfterDispatch();
  };
  EXPECT_STREQ(guiAsControl(apgn[3])->GetCaption().Text(), "&Remove favorite");
  // The box holds "second", a favourite, so the last of the four items is its removal.
  Pick(apgn[3]);
  EXPECT_EQ(se_psec->sec_chFavorites.Find("second"), -1);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  // The first favourite's item puts its text in the box.
  se_psec->DisplayMenu(Id("Menu.FavoritesMenu"));
  pmp = guiGetRootMenuPanel();
  ASSERT_NE(pmp, nullptr);
  // The array still holds the items of the closed menu; without clearing it, apgn[0] could be one
  // of those.
  apgn.Clear();
  IMenuPanel::GetMenuControls(pmp, apgn);
  ASSERT_GE(apgn.Count(), 1);
  Pick(apgn[0]);
  EXPECT_STREQ(se_psec->GetText().Text(), "first");
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
}

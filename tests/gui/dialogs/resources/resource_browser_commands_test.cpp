/*
 * Drives the resource browser's commands as a user would: shortcuts, context menus and the modal
 * dialogs behind deleting, finding, creating and renaming. A modal dialog does not return until it
 * is answered, so the answer is arranged beforehand, either as queued key and text events or
 * through an idle callback that runs inside the dialog's loop. The fixture points the root
 * directory at a temporary tree and resets custom trees, preferences and the thumbnail cache
 * around a test, since these are shared by the whole program. Later tests rebuild the rows in the
 * middle of a command to check that paths are kept and stale row pointers are not used.
 */
#include "gui/dialogs/resources/resource_browser_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource.h"
#include "core/meta/variants/variant.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/input/action_targets.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/meta_functions.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "gui/dialogs/resources/thumbnail_cache.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/window.h"
#include "platform/textures/texture.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// Key codes in the form HandleShortcut takes. The modifier is a separate bit that is ORed in, so
// Shift+Delete is 0x20000000 | 0x85 = 0x20000085.
constexpr ULONG KEY_DELETE = 0x85;
constexpr ULONG KEY_SHIFT = 0x20000000u;
constexpr ULONG KEY_F8 = 0x58;

// The texts of the message boxes shown while it is installed, each answered
// with No (Escape).
struct QuestionLog {
  std::vector<std::string> ql_astrTexts;
};

// Depth-first search that begins with the node itself. It stops at the first node with a dialog
// augment of whatever kind, so the caller still has to check that the dialog is a message box.
// Null means that no dialog is open below the node.
CGuiNode *FindMessageBoxHost(CGuiNode *pgn) {
  IDialogAugment *pida = guiGetDialogAugment(pgn);
  if (pida != nullptr) return pgn;
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CGuiNode *pgnHost = FindMessageBoxHost(apgn[i]);
    if (pgnHost != nullptr) return pgnHost;
  }
  return nullptr;
}

void AnswerQuestion(void *pvLog) {
  // Waits until the queued events are used up, so that the box is not answered ahead of input
  // meant for it.
  if (osEventPending()) return;
  CGuiNode *pgnHost = FindMessageBoxHost(guiGetRootNode());
  if (pgnHost == nullptr) return;
  CDialogAugment *pda = guiGetTypedImpl<CDialogAugment>(guiGetDialogAugment(pgnHost));
  CMessageBoxDlg *pmbd = pda != nullptr ? dynamic_cast<CMessageBoxDlg *>(pda->da_pdlgDialog.Get()) : nullptr;
  if (pmbd == nullptr) return;
  // The text is taken before Reject, which ends the dialog.
  static_cast<QuestionLog *>(pvLog)->ql_astrTexts.push_back(pmbd->mbd_strText.Text());
  pmbd->Reject();
}

// Typed text for the root's window, a typing key per character.
void QueueText(const char *strText) {
  // A character becomes three events in the order key down, text, key up, so "New" queues nine.
  // The scan code is the same for them all; the character itself travels in the text event.
  for (const char *pch = strText; *pch != 0; pch++) {
    for (BOOL bDown : {TRUE, FALSE}) {
      OsEvent oe;
      oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
      oe.oe_slScanCode = 0x1E;
      oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
      ASSERT_TRUE(osEventPush(oe));
      // The text belongs to the press, so the release queues nothing more.
      if (!bDown) continue;
      OsEvent oeText;
      oeText.oe_eType = OSE_TEXT;
      oeText.oe_ulWindowID = oe.oe_ulWindowID;
      // One byte and its terminator, so the text has to be single-byte characters.
      oeText.oe_achText[0] = *pch;
      oeText.oe_achText[1] = 0;
      ASSERT_TRUE(osEventPush(oeText));
    }
  }
}

class BrowserCommand : public MenuFixture {
protected:
  // The old root is saved before it is replaced. Trees and preferences left by earlier tests are
  // dropped before the window is set up and a browser is made.
  void SetUp(void) override {
    MenuFixture::SetUp();
    bc_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    guiReleaseCustomTrees();
    ResetPreferences();
    WindowedRoot();
  }
  void TearDown(void) override {
    // The callback holds a pointer to a member of this fixture and must not outlive it. Press
    // normally removes it, but its early return on a missing command handler leaves it installed.
    guiRemoveIdleCallback(&AnswerQuestion, &bc_ql);
    guiReleaseCustomTrees();
    ResetPreferences();
    // What the browsers put in the thumbnail cache, which the program keeps.
    guiFreeThumbnailCache();
    filSetRootDirectory(bc_strOldRoot.c_str());
    MenuFixture::TearDown();
  }
  static void ResetPreferences(void) {
    // There may be no preferences object yet, in which case there is nothing to reset.
    CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
    if (prbp != nullptr) prbp->SetDefaults();
  }
  CResourceBrowserControl *NewBrowser(const char *strPath) {
    // The control is created by its class name, then given a path and filled, so the rows come
    // from the browser's own listing. A failed creation is reported here and returns null.
    CResourceBrowserControl *prbc = dynamic_cast<CResourceBrowserControl *>(
        guiCreateControl(af_pgnRoot, IDENT::FromText("Control.ResourceBrowseList"), {0, 0, 400, 300}, IDENT()));
    EXPECT_NE(prbc, nullptr);
    if (prbc == nullptr) return nullptr;
    prbc->SetPath(strPath);
    prbc->Refill();
    return prbc;
  }
  static void Focus(CResourceBrowserControl *prbc, const std::string &strPath) {
    // Refilled first, so that things created since the last listing have a row to be found. Paths
    // must match exactly, with directories ending in "/"; when none matches, the focus stays as it
    // was.
    prbc->Refill();
    for (INDEX i = 0; i < prbc->lc_aplciItems.Count(); i++) {
      if (static_cast<CResourceBrowseItem *>(prbc->lc_aplciItems[i])->rbi_strPath == strPath.c_str()) {
        prbc->FocusItem(prbc->lc_aplciItems[i]);
        prbc->lc_iFocused = i;
      }
    }
  }
  static std::vector<std::string> Rows(CResourceBrowserControl *prbc) {
    // The refill makes the result show the present state rather than the last listing. The paths
    // come in the list's order and include the parent row's, so callers that don't care about
    // order sort them.
    prbc->Refill();
    CStaticStackArray<CString> astr;
    prbc->GetAllPaths(astr);
    std::vector<std::string> astrOut;
    for (INDEX i = 0; i < astr.Count(); i++) astrOut.push_back(astr[i].Text());
    return astrOut;
  }
  // Presses the key on the browser through its handler's shortcuts, the
  // questions answered No.
  void Press(CResourceBrowserControl *prbc, ULONG ulKey) {
    // Removed before it is added, so a callback left from an earlier call is not registered twice
    // and a box is not logged twice.
    guiRemoveIdleCallback(&AnswerQuestion, &bc_ql);
    guiAddIdleCallback(&AnswerQuestion, &bc_ql);
    CCommandHandler *pch = guiFindCommandHandler(IDENT::FromText("CommandHandler.ResourceBrowserControl"));
    ASSERT_NE(pch, nullptr);
    // A declined question leaves the key unanswered.
    pch->HandleShortcut(prbc, ulKey, CAE_KEYPRESS);
    guiRemoveIdleCallback(&AnswerQuestion, &bc_ql);
  }
  // The captions of the menu the browser fills; "-" for a separator.
  std::vector<std::string> ContextMenu(CResourceBrowserControl *prbc, BOOL bSourceControl = FALSE) {
    // A fresh menu node for each call, so captions from an earlier menu don't mix in.
    CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
    IMenuNode *pmn = static_cast<IMenuNode *>(guiGetObjectInterface(ptmn));
    if (bSourceControl) {
      prbc->FillSourceControlMenu(pmn);
    } else {
      prbc->FillContextMenu(pmn);
    }
    std::vector<std::string> astr;
    for (CGuiNode *pgn : ptmn->tmn_apgnControls) {
      CBaseControl *pbc = guiAsControl(pgn);
      astr.push_back(pbc != nullptr && !pbc->GetCaption().IsEmpty() ? pbc->GetCaption().Text() : "-");
    }
    return astr;
  }
  static bool Has(const std::vector<std::string> &astr, const std::string &str) {
    return std::find(astr.begin(), astr.end(), str) != astr.end();
  }

  std::string bc_strOldRoot;
  QuestionLog bc_ql;
};

class BrowserContextMenu : public BrowserCommand {};
}  // namespace

TEST_F(BrowserCommand, DeleteKeysAskOneQuestionUnlessAskingIsOff) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  const CString strTree = pct->GetPath();
  CString strA;
  ASSERT_TRUE(guiCreateResourceDirectory(strTree.Text(), "A", strA));
  CResourceBrowserControl *prbc = NewBrowser(strTree.Text());
  // The answer is No each time, so the directory survives and the same row can serve the next key.
  for (ULONG ulKey : {KEY_DELETE, KEY_SHIFT | KEY_DELETE, KEY_F8}) {
    SCOPED_TRACE(ulKey);
    // Cleared for each key: the comparison below then proves that exactly one question was asked,
    // not one more than before.
    bc_ql = QuestionLog();
    Focus(prbc, strA.Text());
    Press(prbc, ulKey);
    EXPECT_EQ(bc_ql.ql_astrTexts, std::vector<std::string>({"Delete selected item(s) from Props/?"}));
    EXPECT_TRUE(Has(Rows(prbc), strA.Text()));
  }
  // With asking off the same key deletes at once: no box appears and the row is gone.
  guiGetResourceBrowserPreferences()->rbp_bAskForDelete = FALSE;
  bc_ql = QuestionLog();
  Focus(prbc, strA.Text());
  Press(prbc, KEY_DELETE);
  EXPECT_TRUE(bc_ql.ql_astrTexts.empty());
  EXPECT_FALSE(Has(Rows(prbc), strA.Text()));
}

TEST_F(BrowserCommand, TheParentRowAloneIsNeverDeleted) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CString strA;
  ASSERT_TRUE(guiCreateResourceDirectory(pct->GetPath().Text(), "A", strA));
  CResourceBrowserControl *prbc = NewBrowser(strA.Text());
  ASSERT_EQ(Rows(prbc).size(), 1u);  // ".." only
  // The browser stands inside the empty directory A, so the focused row 0 is its parent row.
  // Deleting must fail without a question and leave A in its tree.
  prbc->lc_iFocused = 0;
  EXPECT_FALSE(prbc->DeleteSelected());
  EXPECT_TRUE(bc_ql.ql_astrTexts.empty());
  EXPECT_NE(guiFindCustomTree(strA.Text()), nullptr);
}

TEST_F(BrowserCommand, ALongLocationIsShownByItsLastFortyCharacters) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  // "Props/" + name + "/": 41 and 40 characters.
  const std::string strLong(34, 'x');
  const std::string strFits(33, 'y');
  // "Props/" has 6 characters. With 34 more and the slash that makes 41, so the first letter is
  // cut and "..." put in front, giving "...rops/". With 33 it makes 40, which still fits and is
  // shown whole.
  const struct {
    std::string strName;
    std::string strShown;
  } acase[] = {
      {strLong, "..." + ("rops/" + strLong + "/")},
      {strFits, "Props/" + strFits + "/"},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    CString strDir, strInner;
    ASSERT_TRUE(guiCreateResourceDirectory(pct->GetPath().Text(), c.strName.c_str(), strDir));
    ASSERT_TRUE(guiCreateResourceDirectory(strDir.Text(), "Inner", strInner));
    CResourceBrowserControl *prbc = NewBrowser(strDir.Text());
    bc_ql = QuestionLog();
    // The question names the directory being browsed, not the row to be deleted, so a row inside
    // the long-named directory is what gets focused.
    Focus(prbc, strInner.Text());
    Press(prbc, KEY_DELETE);
    EXPECT_EQ(bc_ql.ql_astrTexts, std::vector<std::string>({"Delete selected item(s) from " + c.strShown + "?"}));
  }
}

TEST_F(BrowserCommand, FindAtTheTopSearchesEveryTreeAndReplacesTheEarlierResults) {
  af_tt.WriteFile("Data/Wall.tex", "w");
  af_tt.WriteFile("Data/Floor.tex", "f");
  af_tt.WriteFile("Data/Notes.txt", "n");
  CCustomTree *pctProps = guiCreateCustomTree("Props");
  CCustomTree *pctSets = guiCreateCustomTree("Sets");
  ASSERT_TRUE(pctProps != nullptr && pctSets != nullptr);
  ASSERT_TRUE(guiAddFileToCustomDirectory(pctProps->GetPath().Text(), "Data/Wall.tex"));
  ASSERT_TRUE(guiAddFileToCustomDirectory(pctSets->GetPath().Text(), "Data/Floor.tex"));
  ASSERT_TRUE(guiAddFileToCustomDirectory(pctSets->GetPath().Text(), "Data/Notes.txt"));
  CResourceBrowserControl *prbc = NewBrowser("@");
  guiGetResourceBrowserPreferences()->rbp_strLastSearchFileMask = "*.tex";
  // The second run finds the results tree of the first already there. The same three rows must
  // come out, with nothing doubled or left over.
  for (INDEX iRun = 0; iRun < 2; iRun++) {
    SCOPED_TRACE(iRun);
    // Find leaves the browser inside the results, so the search is started from the top again.
    prbc->SetPath("@");
    QueueKey(SC_ENTER);  // the find dialog, with the remembered mask
    EXPECT_TRUE(prbc->Find());
    EXPECT_STREQ(prbc->rbc_strPath.Text(), "<Content/QuorvelEditor2/CustomTrees/SearchResults.ctr>/[*.tex]/");
    std::vector<std::string> astrRows = Rows(prbc);
    std::sort(astrRows.begin(), astrRows.end());
    // After sorting, "<" comes before the letters, so the results tree itself, the parent row
    // here, stands first. Notes.txt does not match the mask and is missing.
    EXPECT_EQ(astrRows, std::vector<std::string>({"<Content/QuorvelEditor2/CustomTrees/SearchResults.ctr>/",
                                                  "Data/Floor.tex", "Data/Wall.tex"}));
  }
}

TEST_F(BrowserCommand, ANewDirectoryAtTheTopIsANewTreeAndTakesTheFocus) {
  CResourceBrowserControl *prbc = NewBrowser("@");
  // Typed before the command starts, because NewDirectory waits in its dialog for the name.
  QueueText("Fresh");
  QueueKey(SC_ENTER);
  EXPECT_TRUE(prbc->NewDirectory());
  // The focus path must lead to a tree, which shows that the top level got a tree and not a folder
  // on disk.
  CCustomTree *pct = guiFindCustomTree(prbc->rbc_strFocusPath.Text());
  ASSERT_NE(pct, nullptr);
  EXPECT_STREQ(pct->ct_strName.Text(), "Fresh");
  EXPECT_TRUE(Has(Rows(prbc), prbc->rbc_strFocusPath.Text()));
}

TEST_F(BrowserContextMenu, ATextureWithMetaFunctionsShowsThemInstead) {
  resStartBrowseInfo();
  resRegisterFileType("CTexture", "Textures", "*.tex", "CTexture", "Texture");
  af_tt.WriteFile("Data/Wall.tex", "w");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  Focus(prbc, "Data/Wall.tex");
  const std::vector<std::string> astrMenu = ContextMenu(prbc);
  // Unregistered before the first assertion that could leave the test, so the type does not stay
  // registered for later ones. The captions have already been copied as strings.
  resUnregisterFileType("CTexture", "Textures", "*.tex", "CTexture", "Texture");
  CStaticStackArray<CRegisteredMetaFunction *> aprmf;
  guiGetRegisteredMetaFunctions(aprmf, mdGetType<CTexture>());
  // Without this check an empty list would let the loop below pass without testing anything.
  ASSERT_GT(aprmf.Count(), 0);
  for (INDEX i = 0; i < aprmf.Count(); i++) EXPECT_TRUE(Has(astrMenu, aprmf[i]->rmf_strCaption.Text()));
  EXPECT_FALSE(Has(astrMenu, "Copy path"));
  EXPECT_FALSE(Has(astrMenu, "Perforce"));
  EXPECT_TRUE(Has(astrMenu, "Show used resources"));
}

TEST_F(BrowserContextMenu, AtTheTopTreesCanBeAddedButNotEdited) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CResourceBrowserControl *prbc = NewBrowser("@");
  // The focused row is a tree, and still the commands that rename, fill or delete it are absent at
  // this level.
  Focus(prbc, pct->GetPath().Text());
  const std::vector<std::string> astrMenu = ContextMenu(prbc);
  EXPECT_TRUE(Has(astrMenu, "Add directory"));
  EXPECT_FALSE(Has(astrMenu, "Rename directory"));
  EXPECT_FALSE(Has(astrMenu, "Insert files"));
  EXPECT_FALSE(Has(astrMenu, "Delete selected"));
  EXPECT_TRUE(Has(astrMenu, "Perforce"));
}

TEST_F(BrowserContextMenu, TheSourceControlMenuOfDirectories) {
  af_tt.MakeFolder("Data/A");
  af_tt.MakeFolder("Data/B");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  Focus(prbc, "Data/A/");
  EXPECT_EQ(ContextMenu(prbc, TRUE), std::vector<std::string>({"Sync to head revision", "Open for edit"}));
  prbc->SetMultiSelection(TRUE);
  for (INDEX i = 0; i < prbc->lc_aplciItems.Count(); i++) {
    const CString &strPath = static_cast<CResourceBrowseItem *>(prbc->lc_aplciItems[i])->rbi_strPath;
    // The parent row is passed over, so exactly the two directories are selected. The menu offers
    // two commands for a single directory and nothing for several.
    if (strPath == "Data/A/" || strPath == "Data/B/") prbc->SelectItem(i);
  }
  EXPECT_TRUE(ContextMenu(prbc, TRUE).empty());
}

namespace {
class BrowserFolderCreate : public BrowserCommand {};
}  // namespace

// A file of the folder's name leaves no folder: the command fails and
// nothing is focused as if it were there.
TEST_F(BrowserFolderCreate, AFileOfThatNameIsNoFolder) {
  // A plain file takes the name that the folder would need. The command must warn once, return
  // failure and leave the file's content as it was.
  af_tt.WriteFile("Data/New", "mine");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  CConsoleCapture cc;
  QueueText("New");
  QueueKey(SC_ENTER);
  EXPECT_FALSE(prbc->NewDirectory());
  EXPECT_EQ(cc.Count(CMT_WARNING, "Can't create directory Data/New/."), 1u) << cc.Text();
  EXPECT_STRNE(prbc->rbc_strFocusPath.Text(), "Data/New/");
  EXPECT_EQ(af_tt.ReadFile("Data/New"), "mine");
}

namespace {
// Shared by a test and its idle callback through a pointer, so it has to stay alive for as long as
// the callback is installed.
struct RefillWhileAsking {
  CResourceBrowserControl *rwa_prbc;
  const char *rwa_strTyped;
  BOOL rwa_bDone;
};

class BrowserRowsAcrossRefill : public BrowserCommand {
protected:
  // Rebuilds the browser's rows the first time the GUI idles inside the
  // modal dialog, as any refill asked for meanwhile would, then answers it.
  static void RefillThenAnswer(void *pv) {
    RefillWhileAsking &rwa = *static_cast<RefillWhileAsking *>(pv);
    // Does its work once. The flag is set before the refill, so that being called again from
    // within finds it done.
    if (rwa.rwa_bDone || osEventPending()) return;
    rwa.rwa_bDone = TRUE;
    rwa.rwa_prbc->RequestRefill();
    // The rows are rebuilt before the answer is queued, so by the time the command goes on after
    // its dialog, row pointers it took earlier are stale.
    rwa.rwa_prbc->Refill();
    QueueText(rwa.rwa_strTyped);
    QueueKey(SC_ENTER);
  }
  void TearDown(void) override {
    // The callback points at a member of this fixture, so it goes first even when a test ended
    // early.
    guiRemoveIdleCallback(&RefillThenAnswer, &brr_rwa);
    BrowserCommand::TearDown();
  }
  RefillWhileAsking brr_rwa = {nullptr, "", FALSE};
};

// The arguments that a menu item's command runs with; null when none.
const CCmdArgList *ArgumentsOf(CGuiNode *pgn) {
  // The list returned still belongs to the item's command target; a caller that needs it beyond
  // the menu has to copy it.
  CCommandAugment *pca = guiGetTypedImpl<CCommandAugment>(guiGetCommandAugment(pgn));
  CCommandTarget *pct = pca != nullptr ? dynamic_cast<CCommandTarget *>(pca->ca_patAction) : nullptr;
  return pct != nullptr ? pct->ca_pcalArgList : nullptr;
}
}  // namespace

// The row being renamed is rebuilt while its new name is asked for: only
// its path is kept, and the renamed row takes the focus.
TEST_F(BrowserRowsAcrossRefill, RenameKeepsThePathNotTheRow) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CString strA;
  ASSERT_TRUE(guiCreateResourceDirectory(pct->GetPath().Text(), "A", strA));
  CResourceBrowserControl *prbc = NewBrowser(pct->GetPath().Text());
  Focus(prbc, strA.Text());
  // Filled in before the callback is added, since the first idle moment inside the dialog already
  // reads it.
  brr_rwa = {prbc, "B", FALSE};
  guiAddIdleCallback(&RefillThenAnswer, &brr_rwa);
  const BOOL bRenamed = prbc->ChangeDirectoryName();
  guiRemoveIdleCallback(&RefillThenAnswer, &brr_rwa);
  // Makes sure the refill really happened during the dialog; otherwise the rest would prove
  // nothing about stale rows.
  ASSERT_TRUE(brr_rwa.rwa_bDone);
  EXPECT_TRUE(bRenamed);
  const CDynamicContainer<CCustomTreeDirectory> &cctd = pct->ct_ctdRootDirectory.ctd_cctdCustomTreeDirectories;
  ASSERT_EQ(cctd.Count(), 1);
  // The new path is put together from the name stored in the tree, then compared with the old path
  // to see that a rename took place.
  const std::string strNew = std::string(pct->GetPath().Text()) + cctd[0]->ctd_strName.Text() + "/";
  EXPECT_NE(strNew, strA.Text());
  EXPECT_EQ(prbc->rbc_strFocusPath.Text(), strNew);
  std::vector<std::string> astrRows = Rows(prbc);
  std::sort(astrRows.begin(), astrRows.end());
  // The second entry is the parent row, which leads from the tree to the top, "@". The old path
  // must not be listed any more.
  EXPECT_EQ(astrRows, std::vector<std::string>({strNew, "@"}));
}

// A meta-function item names its row by path, which outlives the row: the
// rows may be rebuilt before the item is chosen.
TEST_F(BrowserRowsAcrossRefill, AMetaFunctionItemNamesItsRowByPath) {
  resStartBrowseInfo();
  resRegisterFileType("CTexture", "Textures", "*.tex", "CTexture", "Texture");
  af_tt.WriteFile("Data/Wall.tex", "w");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  Focus(prbc, "Data/Wall.tex");
  CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
  prbc->FillContextMenu(static_cast<IMenuNode *>(guiGetObjectInterface(ptmn)));
  resUnregisterFileType("CTexture", "Textures", "*.tex", "CTexture", "Texture");
  CCmdArgList *pcal = nullptr;
  for (CGuiNode *pgn : ptmn->tmn_apgnControls) {
    const CCmdArgList *pcalItem = ArgumentsOf(pgn);
    CBaseControl *pbc = guiAsControl(pgn);
    // Items without arguments and those with another caption are passed over, which leaves the
    // "View" item as the one whose arguments are taken.
    if (pcalItem == nullptr || pbc == nullptr || !(pbc->GetCaption() == "View")) continue;
    // A copy, so that the arguments no longer depend on the menu they came from.
    pcal = guiCopyArgumentList(pcalItem);
  }
  ASSERT_NE(pcal, nullptr);
  // Rebuilds the rows between filling the menu and running the command, the moment at which a kept
  // row pointer would go stale.
  prbc->RequestRefill();
  prbc->Refill();
  // The argument stack gets its own copy, so the list can be deleted straight away.
  guiPushArgumentsCopy(pcal);
  guiDeleteArgumentList(pcal);
  // Argument 0 is the resource and argument 1 the row, the same order in which the last test of
  // the file pushes them.
  const CVariant vntRow = guiGetArgument(1);
  EXPECT_TRUE(vntRow.IsString());
  EXPECT_STREQ(vntRow.GetString().Text(), "Data/Wall.tex");
  CCommandHandler *pch = guiFindCommandHandler(IDENT::FromText("CommandHandler.ResourceBrowserControl"));
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch->ExecuteCommand(prbc, IDENT::FromText("ResourceBrowser.LoadResourceForMetaFunction")), 1u);
  // The command reads its arguments from the stack, so they are popped after it has run.
  guiPopArguments();
}

namespace {
class BrowserSmallFaultsCommands : public BrowserCommand {};
}  // namespace

// The mask names the results' directory inside a browser path, where a "|"
// would cut its name: refused, as "/" and "\" are.
TEST_F(BrowserSmallFaultsCommands, AMaskWithABarIsRefused) {
  CResourceBrowserControl *prbc = NewBrowser("@");
  guiGetResourceBrowserPreferences()->rbp_strLastSearchFileMask = "a|b";
  // The refused mask is still the one the dialog offers the second time, and it is refused again
  // with one warning. The capture is made anew in each run, so the counts don't add up.
  for (INDEX iRun = 0; iRun < 2; iRun++) {
    SCOPED_TRACE(iRun);
    CConsoleCapture cc;
    QueueKey(SC_ENTER);
    EXPECT_FALSE(prbc->Find());
    EXPECT_EQ(cc.Count(CMT_WARNING, "a|b is not valid string for searching."), 1u) << cc.Text();
  }
}

// A caller other than the menu may hand in a row pointer: it is taken only
// while it names a row of the list, never a row from before a refill.
TEST_F(BrowserSmallFaultsCommands, AMetaFunctionRowPointerMustNameARowOfTheList) {
  af_tt.WriteFile("Data/Wall.tex", "w");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  CResourceBrowseItem *prbiRow = nullptr;
  for (INDEX i = 0; i < prbc->lc_aplciItems.Count(); i++) {
    CResourceBrowseItem *prbi = static_cast<CResourceBrowseItem *>(prbc->lc_aplciItems[i]);
    if (prbi->rbi_strPath == "Data/Wall.tex") prbiRow = prbi;
  }
  ASSERT_NE(prbiRow, nullptr);
  // Has the same path as the listed row but is not in the list, so comparing paths would wrongly
  // accept it: the pointer itself has to be found among the rows.
  CResourceBrowseItem rbiElsewhere;
  rbiElsewhere.SetPath("Data/Wall.tex");
  CCommandHandler *pch = guiFindCommandHandler(IDENT::FromText("CommandHandler.ResourceBrowserControl"));
  ASSERT_NE(pch, nullptr);
  const struct {
    CResourceBrowseItem *prbi;
    bool bTaken;
  } acase[] = {{&rbiElsewhere, false}, {prbiRow, true}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.bTaken);
    // A resource the command would replace with the one it loads.
    CDummyResource *pdr = new (mdGetType<CDummyResource>()) CDummyResource;
    c.prbi->rbi_spResource = pdr;
    guiPushArguments();
    guiPushArgumentPointer(CMetaPointer(mdGetType<CDummyResource>(), pdr));
    guiPushArgumentPointer(CMetaPointer(mdGetType<CResourceBrowseItem>(), c.prbi));
    // The command reports 1 whether or not it takes the row, so the result alone does not tell the
    // cases apart; the row's resource does.
    EXPECT_EQ(pch->ExecuteCommand(prbc, IDENT::FromText("ResourceBrowser.LoadResourceForMetaFunction")), 1u);
    guiPopArguments();
    EXPECT_EQ(c.prbi->rbi_spResource.Get() != pdr, c.bTaken);
    // Lets go of the resource before the next case and before the row on the stack is destroyed.
    c.prbi->rbi_spResource = nullptr;
  }
}

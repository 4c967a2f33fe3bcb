/*
 * Puts a CMetaResourceControl on the mtr_presResource member of one to three records and checks
 * its captions, messages, menu rows, drag and drop and info tip against the state of those
 * records. SetUp swaps the file browser for a scripted function and registers a test file type,
 * and Edit then builds the control, so a test calls Edit before it touches pmrc. Tests change the
 * records directly and let the control read them again, or send it a message and look at what the
 * records refer to afterwards. The browser script and the list of tip objects are static and
 * outlive a single test, so they are reset before use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/handles/handles.h"
#include "core/meta/types/create_by_type.h"
#include "core/resources/stock.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource_file.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/meta_resource_control.h"
#include "gui/core/input/action_targets.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/gui_args.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/info_tips.h"
#include "gui/core/input/input_event_types.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/resources/resource_file_browser.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/gui/controls/meta/meta_test_types.h"

namespace {
// What the control last asked of the file browser, and what it answers.
struct BrowserScript {
  // In call order, including requests that end up cancelled.
  std::vector<ResourceBrowseRequest> bs_arbrRequests;
  std::vector<std::string> bs_astrAnswer;  // empty: cancelled
};
// The script sits in a function because the browser callback is a plain function pointer and
// cannot reach the fixture. SetUp assigns a fresh BrowserScript, so no answer carries over from
// the test before.
BrowserScript &Script(void) {
  static BrowserScript bs;
  return bs;
}
// The request is recorded before the answer is looked at, so a test can inspect what was asked
// even when the browser "cancels". With no scripted names nothing is pushed and the result is
// FALSE.
BOOL ScriptedBrowser(const ResourceBrowseRequest &rbr, CStaticStackArray<CString> &astrChosen) {
  Script().bs_arbrRequests.push_back(rbr);
  for (const std::string &str : Script().bs_astrAnswer) astrChosen.Push() = str.c_str();
  return !Script().bs_astrAnswer.empty();
}

// Registering and unregistering pass the same five strings, so both must keep reading from this
// array. The tests depend on its text: "Test things" appears in the browser titles and "*.mtr" is
// the first filter.
const char *const astrFileType[5] = {"CMetaTestResource", "Test things", "*.mtr", "CMetaTestResource", "Test thing"};

class MetaResource : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    // Has to be set before Edit, which looks up the member path through this root.
    mr_root.dpol_pdtElement = mdGetType<CMetaTestRecord>();
    // The preference is shared by the whole program and some tests switch it on, so the old value
    // is kept for TearDown.
    mr_bForce = guiGetGuiPreferences()->gp_bForceMDCodeNames;
    Script() = BrowserScript();
    guiSetResourceBrowseRunner(&ScriptedBrowser);
    // The engine's start-up runs the registry; the GUI alone does not.
    resStartBrowseInfo();
    resRegisterFileType(astrFileType[0], astrFileType[1], astrFileType[2], astrFileType[3], astrFileType[4]);
  }
  void TearDown(void) override {
    // The order matters: the menus close first, the control lets go of the records, the records
    // drop their references, and only then are the files deleted. Otherwise something would still
    // point at an object that is gone.
    MetaTestCloseMenus();
    // Still null when a test stopped before Edit had made the control.
    if (pmrc != nullptr) guiClearControlDataPath(pmrc);
    for (CMetaTestRecord &mtr : mr_amtr) mtr.mtr_presResource = nullptr;
    for (CResourceFile *prf : mr_aprf) delete prf;
    guiSetResourceBrowseRunner(nullptr);
    resUnregisterFileType(astrFileType[0], astrFileType[1], astrFileType[2], astrFileType[3], astrFileType[4]);
    guiGetGuiPreferences()->gp_bForceMDCodeNames = mr_bForce;
    DialogFixture::TearDown();
  }
  // A resource control on the records' resource member; the records lie in
  // the file "<Own>".
  void Edit(INDEX ctRecords) {
    // ctRecords may be 3 at most, the size of mr_amtr. The file is created even if a test never
    // shares anything into it.
    mr_prfOwn = NewFile("<Own>");
    for (INDEX i = 0; i < ctRecords; i++) {
      mr_root.AddObject(&mr_amtr[i]);
      // One entry per record, so the file list stays parallel to the object list although each
      // entry is the same file.
      mr_root.mtfr_aprfFiles.Push() = mr_prfOwn;
    }
    // The menu tests click at (50, 20), which must stay inside this rectangle.
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.MetaResource"), {10, 10, 160, 30}, IDENT());
    // A failed ASSERT here leaves only Edit, not the calling test, and pmrc is then still null.
    // The check also guards the cast below.
    ASSERT_TRUE(guiIsObjectOfType(pbc, mdGetType<CMetaResourceControl>()));
    pmrc = static_cast<CMetaResourceControl *>(pbc);
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&mr_root);
    ASSERT_TRUE(dpRoot.FindChild(dp, "mtr_presResource"));
    guiSetControlDataPath(pmrc, dp, "mtr_presResource");
  }
  // Makes a file in memory only: it gets a name, but nothing is read from or written to disk. The
  // fixture owns it through mr_aprf and deletes it in TearDown.
  CResourceFile *NewFile(const char *strName) {
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strName);
    mr_aprf.push_back(prf);
    return prf;
  }
  // A resource in the file, its default when it is the first.
  template <class T> T *InFile(CResourceFile *prf, const char *strName = "") {
    T *pres = MetaTestNew<T>();
    prf->AddResource(pres, -1);
    // An unnamed resource is left without a name on purpose, because the caption then falls back
    // to the file name.
    if (strName[0] != 0) pres->SetName(strName);
    return pres;
  }
  // Reads the value first, since the tests change the records behind the control's back and the
  // caption would otherwise show the earlier state.
  std::string Caption(void) {
    pmrc->ReadValue();
    return ICaptionAugment::GetText(guiGetCaptionAugment(pmrc)).Text();
  }
  // The optional argument must be pushed between guiPushArguments and guiPopArguments and before
  // the message goes out, so the receiver finds it in the current argument frame.
  void Send(const char *strMessage, const char *strArgument = nullptr) {
    guiPushArguments();
    if (strArgument != nullptr) guiPushArgumentString(strArgument);
    guiSendMessage(pmrc, Id(strMessage));
    guiPopArguments();
  }

  CMetaTestFileRoot mr_root;
  CMetaTestRecord mr_amtr[3];
  // Owns the files, mr_prfOwn among them, so that one is not deleted separately.
  std::vector<CResourceFile *> mr_aprf;
  CResourceFile *mr_prfOwn = nullptr;
  CMetaResourceControl *pmrc = nullptr;
  BOOL mr_bForce = FALSE;
};
}  // namespace

TEST_F(MetaResource, TheCaptionTellsWhereTheResourceLives) {
  Edit(2);
  // One resource in both records and in no file gives "(local)". Sharing makes it the first
  // resource of the own file, hence "+default".
  CMetaTestResource *presA = MetaTestNew<CMetaTestResource>();
  mr_amtr[0].mtr_presResource = mr_amtr[1].mtr_presResource = presA;
  EXPECT_EQ(Caption(), "(local)");
  Send("Message.MRC_Share");
  EXPECT_EQ(presA->rs_prf, mr_prfOwn);
  EXPECT_EQ(Caption(), "(shared+default)");
  mr_amtr[1].mtr_presResource = MetaTestNew<CMetaTestResource>();
  EXPECT_EQ(Caption(), "(mixed)");
  // presA is in the own file already, so this adds the second record's resource. Being second
  // there, it is not the default, and the caption loses "+default" once both records refer to it.
  Send("Message.MRC_Share");
  mr_amtr[0].mtr_presResource = mr_amtr[1].mtr_presResource.Get();
  EXPECT_EQ(Caption(), "(shared)");
  // Another file's resource: its name, else its file's name without folders.
  CResourceFile *prfOther = NewFile("Data/Things/Other.mtr");
  mr_amtr[0].mtr_presResource = mr_amtr[1].mtr_presResource = InFile<CMetaTestResource>(prfOther);
  EXPECT_EQ(Caption(), "Other.mtr");
  mr_amtr[0].mtr_presResource = mr_amtr[1].mtr_presResource = InFile<CMetaTestResource>(prfOther, "Second");
  EXPECT_EQ(Caption(), "Second");
}

TEST_F(MetaResource, SaveWithoutAFileMakesTheSaveAsRequest) {
  Edit(1);
  mr_amtr[0].mtr_presResource = MetaTestNew<CMetaTestResource>();
  // The resource has no file, so saving has to ask for a name. The script holds no answer, so the
  // request is cancelled after being recorded.
  Send("Message.MRC_Save");
  ASSERT_EQ(Script().bs_arbrRequests.size(), 1u);
  const ResourceBrowseRequest &rbr = Script().bs_arbrRequests[0];
  EXPECT_STREQ(rbr.rbr_strTitle.Text(), "Save Test things as...");
  EXPECT_EQ(rbr.rbr_iMode, FBM_SAVE);
  ASSERT_GE(rbr.rbr_rfFilters.Count(), 1);
  EXPECT_STREQ(rbr.rbr_rfFilters[0].rm_strMasks.Text(), "*.mtr");
}

TEST_F(MetaResource, SaveAsOverALoadedFileOfAnotherTypeStopsAndChangesNothing) {
  WindowedRoot();
  Edit(1);
  CMetaTestResource *pres = MetaTestNew<CMetaTestResource>();
  mr_amtr[0].mtr_presResource = pres;
  CResourceFile *prfOther = NewFile("Data/Loaded.mtr");
  CMetaTestOtherResource *presOther = InFile<CMetaTestOtherResource>(prfOther);
  Script().bs_astrAnswer = {"Data/Loaded.mtr"};
  // Queued ahead of the send, because the stop message comes up while the send is still running
  // and needs a key to close it.
  QueueKey(SC_ENTER);  // the stop message
  Send("Message.MRC_SaveAs");
  EXPECT_EQ(Script().bs_arbrRequests.size(), 1u);
  EXPECT_EQ(mr_amtr[0].mtr_presResource.Get(), pres);
  EXPECT_EQ(prfOther->GetDefaultResource().Get(), presOther);
  // Still just presOther: the refused save neither replaced it nor added a second resource.
  EXPECT_EQ(prfOther->rf_crsShared.Count(), 1);
}

TEST_F(MetaResource, BrowseOffersTheOneFileOnlyAndAssignsTheConfirmedOne) {
  Edit(2);
  CResourceFile *prfA = NewFile("Data/A.mtr");
  CResourceFile *prfB = NewFile("Data/B.mtr");
  CMetaTestResource *presA = InFile<CMetaTestResource>(prfA);
  CMetaTestResource *presB = InFile<CMetaTestResource>(prfB);
  mr_amtr[0].mtr_presResource = presA;
  mr_amtr[1].mtr_presResource = presB;
  // The two records refer to different files here, so there is no single file to start from. Once
  // both refer to presA, the request starts at "Data/A.mtr".
  const ResourceBrowseRequest rbrTwo = pmrc->MakeBrowseRequest(FALSE);
  EXPECT_STREQ(rbrTwo.rbr_strTitle.Text(), "Obtain some Test things");
  EXPECT_STREQ(rbrTwo.rbr_strInitialFile.Text(), "");
  mr_amtr[1].mtr_presResource = presA;
  EXPECT_STREQ(pmrc->MakeBrowseRequest(TRUE).rbr_strInitialFile.Text(), "Data/A.mtr");
  EXPECT_TRUE(pmrc->MakeBrowseRequest(TRUE).rbr_bLocate);
  // A file that exists only in memory is no initial file.
  mr_amtr[0].mtr_presResource = mr_amtr[1].mtr_presResource = InFile<CMetaTestResource>(mr_prfOwn);
  EXPECT_STREQ(pmrc->MakeBrowseRequest(FALSE).rbr_strInitialFile.Text(), "");
  // The confirmed answer reaches every edited object; a cancel changes nothing.
  Send("Message.MRC_Browse");
  EXPECT_EQ(mr_amtr[0].mtr_presResource->rs_prf, mr_prfOwn);
  // The answer names a file, not a resource, and the file's default, presB, is what gets assigned.
  Script().bs_astrAnswer = {"Data/B.mtr"};
  Send("Message.MRC_Browse");
  EXPECT_EQ(mr_amtr[0].mtr_presResource.Get(), presB);
  EXPECT_EQ(mr_amtr[1].mtr_presResource.Get(), presB);
}

TEST_F(MetaResource, AForbiddenOrMissingFileKeepsTheReferences) {
  Edit(1);
  CMetaTestResource *pres = MetaTestNew<CMetaTestResource>();
  mr_amtr[0].mtr_presResource = pres;
  // The resource inside has the right type, so what sets this file apart from the accepted
  // "Data/Thing.mtr" is its name, which does not match "*.mtr".
  CResourceFile *prfPicture = NewFile("Data/Picture.tga");
  InFile<CMetaTestResource>(prfPicture);
  for (const char *strPath : {"Data/Picture.tga", "Data/Missing.mtr", "Data/Missing.mtr|Name"}) {
    SCOPED_TRACE(strPath);
    Send("Message.MRC_AssignRecent", strPath);
    EXPECT_EQ(mr_amtr[0].mtr_presResource.Get(), pres);
  }
  // A drag of the forbidden file is refused while it hovers and on the drop.
  CMetaContainer *pmc = new (mdGetType<CMetaContainer>()) CMetaContainer;
  CString *pstr = new CString("Data/Picture.tga");
  // The container holds the pointer, not a copy, so writing a new path into *pstr further down
  // changes what is being dragged.
  pmc->Add(CMetaPointer(mdGetType<CString>(), pstr));
  guiSetDragData(mdGetType<CMetaContainer>(), pmc);
  EXPECT_FALSE(pmrc->OnMouse(MET_DATA_DRAG_OVER, {5, 5}));
  // Called although hovering was refused, to show that the drop makes its own check.
  pmrc->OnDropData();
  EXPECT_EQ(mr_amtr[0].mtr_presResource.Get(), pres);
  // An allowed file is accepted and assigned.
  CResourceFile *prfThing = NewFile("Data/Thing.mtr");
  CMetaTestResource *presThing = InFile<CMetaTestResource>(prfThing);
  *pstr = "Data/Thing.mtr";
  EXPECT_TRUE(pmrc->OnMouse(MET_DATA_DRAG_OVER, {5, 5}));
  EXPECT_TRUE(pmrc->OnDropData());
  EXPECT_EQ(mr_amtr[0].mtr_presResource.Get(), presThing);
  // The drag data is reset before its container goes. The container is emptied before it is
  // deleted, as the test deletes the string itself.
  guiSetDragData(nullptr, nullptr);
  pmc->mc_ampObjects.Clear();
  mdDeleteObject(mdGetType<CMetaContainer>(), pmc);
  delete pstr;
}

namespace {
class MetaResourceMenus : public MetaResource {
protected:
  // The open standard menu: its captions, a '-' in front of inert rows.
  std::vector<std::string> OpenMenu(void) {
    // A press and a release inside the control open the menu. Each test using this calls
    // WindowedRoot and Edit first.
    Mouse({50, 20}, MET_LMOUSE_DOWN);
    Mouse({50, 20}, MET_LMOUSE_UP);
    std::vector<std::string> astr;
    for (const std::string &str : MetaTestMenuCaptions()) {
      // Looked up by caption, which gives the first match, so rows can only be told apart while
      // their captions differ.
      CGuiNode *pgn = MetaTestMenuControl(str.c_str());
      const BOOL bSpawner = guiIsObjectOfType(pgn, mdGetType<CMenuSpawner>());
      CCommandAugment *pca = guiAugmentOf<CCommandAugment>(guiGetCommandAugment(pgn));
      // A row counts as live if it opens a submenu or its command sends a message. A row with no
      // command augment or another kind of action gets the '-'.
      const BOOL bMessage = pca != nullptr && guiIsObjectOfType(pca->ca_patAction, mdGetType<CMessageTarget>());
      astr.push_back((bSpawner || bMessage ? "" : "-") + str);
    }
    // Closed before returning so the next call opens a newly built menu. The captions are copies
    // and outlive it.
    MetaTestCloseMenus();
    return astr;
  }
};
}  // namespace

TEST_F(MetaResourceMenus, ShareAndUnshareFollowTheCounts) {
  WindowedRoot();
  Edit(3);
  for (CMetaTestRecord &mtr : mr_amtr) mtr.mtr_presResource = MetaTestNew<CMetaTestResource>();
  // Starts with one of three resources in the file, which gives "&Share (2/3)" and "&Unshare
  // (1/3)" in the first case.
  mr_prfOwn->AddResource(mr_amtr[0].mtr_presResource.Get(), -1);
  const struct {
    INDEX ctShared;
    BOOL bForce;
    std::vector<std::string> astrMenu;
  } acase[] = {
      // The source-control actions registered on every resource open
      // "Additional".
      {1,
       FALSE,
       {"-&New", "-&Browse...", "-&Locate...", "&Share (2/3)", "&Unshare (1/3)", "-N&one", "-&Save", "-Save &As...",
        "A&dditional", "-&Recent files"}},
      {3,
       FALSE,
       {"-&New", "-&Browse...", "-&Locate...", "&Unshare", "-N&one", "-&Save", "-Save &As...", "A&dditional",
        "-&Recent files"}},
      {3,
       TRUE,
       {"&New", "&Browse...", "&Locate...", "&Share (0/3)", "&Unshare", "N&one", "-&Save", "-Save &As...",
        "A&dditional", "&Recent files"}},
  };
  // The cases build on each other. Nothing is taken out of the file again, so ctShared must not
  // fall from one case to the next.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.ctShared);
    for (INDEX i = 1; i < c.ctShared; i++) {
      // The third case runs with all three resources already in the file, and the check keeps them
      // from being added twice.
      if (!mr_amtr[i].mtr_presResource->IsInFile()) mr_prfOwn->AddResource(mr_amtr[i].mtr_presResource.Get(), -1);
    }
    guiGetGuiPreferences()->gp_bForceMDCodeNames = c.bForce;
    EXPECT_EQ(OpenMenu(), c.astrMenu);
  }
}

TEST_F(MetaResourceMenus, NothingReferencedLeavesOneInertShare) {
  WindowedRoot();
  Edit(1);
  EXPECT_EQ(OpenMenu(), (std::vector<std::string>{"-&New", "-&Browse...", "-&Locate...", "-&Share", "-N&one", "-&Save",
                                                  "-Save &As...", "-A&dditional", "-&Recent files"}));
  // Forced code names open every row but the three with their own conditions.
  guiGetGuiPreferences()->gp_bForceMDCodeNames = TRUE;
  EXPECT_EQ(OpenMenu(), (std::vector<std::string>{"&New", "&Browse...", "&Locate...", "&Share", "&Unshare", "N&one",
                                                  "-&Save", "-Save &As...", "-A&dditional", "&Recent files"}));
}

TEST_F(MetaResourceMenus, AReplacementCannotBeSaved) {
  WindowedRoot();
  Edit(1);
  CMetaTestResource *pres = MetaTestNew<CMetaTestResource>();
  mr_amtr[0].mtr_presResource = pres;
  std::vector<std::string> astr = OpenMenu();
  // With one local resource the rows are New, Browse, Locate, Share, None, Save, Save As, so the
  // two save rows are at 5 and 6.
  EXPECT_EQ(std::vector<std::string>(astr.begin() + 5, astr.begin() + 7),
            (std::vector<std::string>{"&Save", "Save &As..."}));
  // Sets the mark by hand and leaves the other bits alone, so the resource passes for a
  // replacement without any failed load.
  pres->rs_ulCreationMarker |= RCM_CREATEDBYNAME;
  astr = OpenMenu();
  EXPECT_EQ(std::vector<std::string>(astr.begin() + 5, astr.begin() + 7),
            (std::vector<std::string>{"-&Save", "-Save &As..."}));
}

TEST_F(MetaResource, SaveAsOverALoadedFileOfTheSameTypeFillsItInPlace) {
  Edit(1);
  CMetaTestResource *pres = MetaTestNew<CMetaTestResource>();
  pres->mtr_iValue = 7;
  mr_amtr[0].mtr_presResource = pres;
  CResourceFile *prfLoaded = NewFile("Data/Same.mtr");
  CMetaTestResource *presMain = InFile<CMetaTestResource>(prfLoaded);
  // Calls the answer handler directly, without going through the scripted browser. The value 7
  // should land in presMain, and the record should then refer to presMain instead of pres.
  EXPECT_TRUE(pmrc->OnSaveAsAnswer(0, pres, "Data/Same.mtr"));
  EXPECT_EQ(presMain->mtr_iValue, 7);
  EXPECT_EQ(presMain->rs_prf, prfLoaded);
  EXPECT_EQ(mr_amtr[0].mtr_presResource.Get(), presMain);
  // The stock still has one file of that name: the loaded one.
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  std::vector<CResourceFile *> aprfSame;
  for (INDEX i = 0; i < cprf.Count(); i++) {
    if (cprf[i]->GetFileName() == CString("Data/Same.mtr")) aprfSame.push_back(cprf[i]);
  }
  // Comparing whole lists checks both that there is one such file and that it is the same object
  // as before.
  EXPECT_EQ(aprfSame, std::vector<CResourceFile *>{prfLoaded});
}

namespace {
std::vector<CObject *> &TipObjects(void) {
  static std::vector<CObject *> apobj;
  return apobj;
}
void RecordTipObject(const InfoTipArguments &ita, CInfoTipData *) {
  // The argument carries a handle, not a pointer, so it has to be resolved before it can be
  // compared with the test's objects.
  TipObjects().push_back(static_cast<CObject *>(hdlHandleToPointer(ita.ita_ulArg0)));
}
}  // namespace

TEST_F(MetaResourceMenus, TheInfoTipListsEveryReferencedResource) {
  Edit(3);
  // No record refers to anything yet, so there is nothing to show a tip for.
  EXPECT_FALSE(pmrc->OnMouse(MET_REQUEST_INFOTIP, {5, 5}));
  guiRegisterTypeInfoTip(mdGetType<CMetaTestResource>(), &RecordTipObject);
  TipObjects().clear();
  CMetaTestResource *presA = MetaTestNew<CMetaTestResource>();
  CMetaTestResource *presB = MetaTestNew<CMetaTestResource>();
  mr_amtr[0].mtr_presResource = mr_amtr[2].mtr_presResource = presA;
  mr_amtr[1].mtr_presResource = presB;
  EXPECT_TRUE(pmrc->OnMouse(MET_REQUEST_INFOTIP, {5, 5}));
  pmrc->OnCreateInfoTip();
  // Three references to two resources give two tips: presA is listed once, at its first place,
  // though records 0 and 2 both use it.
  EXPECT_EQ(TipObjects(), (std::vector<CObject *>{presA, presB}));
}

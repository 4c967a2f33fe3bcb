/*
 * Drives the graph director, the dialog that hosts it and the invoker and holder editors that open
 * it, with clicks, menus and data paths on a live node tree. A record with two graph pointers and
 * a holder sits behind a data path root. An editor bound to one of its members shows a box, label
 * or button to suit the graph, and its button opens the dialog, whose director lists and draws the
 * graphs it was given. Paths depend on their root, which may belong to the fixture, a dialog or a
 * director, so some tests end a root's life and check that the views let go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "engine/render/graph.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/controls/graphs/graph_control.h"
#include "gui/controls/graphs/graph_dialog.h"
#include "gui/controls/graphs/graph_director_control.h"
#include "gui/controls/lists/list_control.h"
#include "gui/controls/meta/meta_tree_control.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/meta/meta_test_types.h"

namespace {
// Settings that may animate: two graph pointers and a holder.
class CGraphDirectorRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  CGraph *gdr_pgrFirst = nullptr;
  // Owned like the first: a test that replaces a graph deletes the old one beforehand, and the
  // destructor deletes what is left.
  CGraph *gdr_pgrSecond = nullptr;
  CGraphHolder gdr_ghHolder;
  // Also runs for pointers that were left null, and for pointers a test has already passed to
  // grDeleteGraph, so it relies on that call clearing the pointer.
  ~CGraphDirectorRecord(void) override {
    grDeleteGraph(gdr_pgrFirst);
    grDeleteGraph(gdr_pgrSecond);
  }
};

// A modeless editor over a record of its own: a metadata tree over the
// record, offered by a root that goes with the dialog.
class CGraphRecordDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  CGraphDirectorRecord grd_rec;
  // Declared after the record and so destroyed before it: the root does not outlive the object it
  // points to.
  CDataPathObjectList grd_root;

  // Fills the root before making a path from it. The path has no step beyond the root, so the tree
  // offers the whole record and not a single member. If the tree cannot be created, nothing is
  // bound and the answer is FALSE.
  BOOL BuildContents(void) override {
    grd_root.dpol_pdtElement = mdGetType<CGraphDirectorRecord>();
    grd_root.AddObject(&grd_rec);
    CBaseControl *pbcTree = CreateNode(IDENT::FromText("Control.MetaTree"), {4, 4, 299996, 299996}, IDENT());
    if (pbcTree == nullptr) return FALSE;
    CDataPath dp;
    dp.InitWithRoot(&grd_root);
    guiSetControlDataPath(pbcTree, dp, "");
    // Read at once, because the test looks for the invoker's button inside the tree without an
    // idle in between.
    pbcTree->ReadValue();
    return TRUE;
  }
};

// A linear graph with no name of its own.
class CUnnamedTestGraph : public CLinearGraph {
public:
  MD_DECLARE_TYPE()
  CString GetTypeName(void) override { return ""; }
};

// Makes a graph with exactly the given points, in the given order; clearing first drops whatever
// points the constructor may have put in. Just the positions are set, the other fields of a point
// keep their defaults. T must have lg_acpControlPoints, and the caller owns the result, usually by
// storing it in the record.
template <class T> T *NewGraph(std::initializer_list<Vector2f> avPoints) {
  T *pgr = new (mdGetType<T>()) T;
  pgr->lg_acpControlPoints.Clear();
  for (const Vector2f &v : avPoints) pgr->lg_acpControlPoints.Push().cp_vPos = v;
  return pgr;
}
// Three points, with the peak at index 1. Having more than one point, it makes the editors show a
// label and the graph button instead of a text box.
CLinearGraph *NewPeakGraph(void) { return NewGraph<CLinearGraph>({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}); }

// Names of the editors' child nodes. Child turns them into identifiers for its search, so the
// wording has to match the controls letter for letter, odd grammar included.
const char *const INVOKER_TEXT = "Text box control in graph invoker";
const char *const INVOKER_LABEL = "Label control in graph invoker";
const char *const INVOKER_SINGLE = "Icon for graph which can editing first control point in meta tree";
const char *const INVOKER_GRAPH = "Icon for standard graph in graph invoker";
// The holder has its own names for the box, the label and the graph button, but its button for a
// single value goes by INVOKER_SINGLE.
const char *const HOLDER_TEXT = "Text box control in graph Holder";
const char *const HOLDER_LABEL = "Label control in graph Holder";
const char *const HOLDER_GRAPH = "Icon for standard graph in graph Holder";

// Keeps one record behind one root and offers shortcuts to bind editors to its members, click them
// and read back what they show. Child controls that a test has looked up may go when ReadValue
// changes an editor's mode, so they are looked up again after such a read.
class GraphDirector : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    gd_root.dpol_pdtElement = mdGetType<CGraphDirectorRecord>();
    gd_root.AddObject(&gd_rec);
  }
  // Releases the modifiers and the left button, so that none stays held for the next test.
  // Controls still bound to gd_root are then unbound, since the root dies with the fixture. The
  // loop takes entry 0 until the list is empty, because clearing a path removes its control from
  // that list and an advancing index would skip entries.
  void TearDown(void) override {
    HoldModifiers(WND_MOD_CONTROL | WND_MOD_SHIFT | WND_MOD_LBUTTON, FALSE);
    MetaTestCloseMenus();
    guiSetFocusedControl(nullptr);
    while (gd_root.dpr_cbcBound.Count() > 0) guiClearControlDataPath(gd_root.dpr_cbcBound[0]);
    ControlFixture::TearDown();
  }
  // Takes one step from the root to the member with this code name, such as "gdr_pgrFirst". An
  // unknown name is a recorded failure and still returns the path; a fatal assertion cannot be
  // used in a function that returns a value.
  CDataPath PathOf(const char *strMember) {
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&gd_root);
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember)) << strMember;
    return dp;
  }
  // An editor of the style bound to the member, read once.
  CBaseControl *NewEditor(const char *strStyle, const char *strMember, const Box2l &box) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id(strStyle), box, IDENT());
    EXPECT_NE(pbc, nullptr);
    // Binding includes the first read: the invoker test finds its text box right after this call,
    // and its next ReadValue answers FALSE.
    if (pbc != nullptr) guiSetControlDataPath(pbc, PathOf(strMember), strMember);
    return pbc;
  }
  // Searches at every depth and among hidden nodes too, which the folding test needs to find the
  // list and trees while they are folded away. Gives null when there is no such child; many checks
  // rely on that.
  static CBaseControl *Child(CGuiNode *pgn, const char *strChild) {
    return guiAsControl(guiFindChild(pgn, Id(strChild), GFC_INCLUDE_HIDDEN | GFC_RECURSIVE));
  }
  // The code name of the last step of the control's path; "" when unbound.
  static std::string BoundMember(CBaseControl *pbc) {
    const CDataPath *pdp = pbc->GetDataPath();
    const INDEX ct = pdp->dp_adpeElements.Count();
    // The count is tested before the index is formed, as a path that is a bare root has no last
    // element. For the invoker's text box the path runs through gdr_pgrFirst to gr_fSingleValue,
    // and the answer is "gr_fSingleValue".
    return pdp->HasRoot() && ct > 0 ? pdp->dp_adpeElements[ct - 1].dpe_strCodeName.Text() : "";
  }
  // The middle of the node's client area in root coordinates.
  static Vector2l Centre(CGuiNode *pgn) {
    const Box2l box = guiGetClientBox(pgn);
    // Half the size is a point in the client's own coordinates, whose origin is the client's
    // corner. A client area 200 wide and 20 high gives {100, 10}, which is then moved to root
    // coordinates.
    return guiClientToRoot(pgn, {(box.x1 - box.x0) / 2, (box.y1 - box.y0) / 2});
  }
  // A left click at the middle of the control through the mouse controller,
  // with the modifiers held.
  static void Click(CGuiNode *pgn, ULONG ulMods) {
    // The layout has to be settled before the middle is computed, or the click could land where
    // the control used to be.
    guiRunResizePass();
    const Vector2l v = Centre(pgn);
    // The button's bit goes down before the press and up before the release, while the modifiers
    // stay held through both events, so a handler that acts on the release still sees Shift or
    // Ctrl. The node is not touched after the press, as handling it may remove the node.
    HoldModifiers(ulMods | WND_MOD_LBUTTON);
    Mouse(v, MET_LMOUSE_DOWN);
    HoldModifiers(WND_MOD_LBUTTON, FALSE);
    Mouse(v, MET_LMOUSE_UP);
    HoldModifiers(ulMods, FALSE);
  }
  // The open graph dialogs.
  INDEX DialogCount(void) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(af_pgnRoot, apgn);
    INDEX ct = 0;
    // Adds 1 for a match and 0 otherwise. Just the root's direct children are looked at, which is
    // where the dialogs' host nodes sit.
    for (INDEX i = 0; i < apgn.Count(); i++) ct += guiGetNodeIdentifier(apgn[i]) == Id("Graph dialog identifier");
    return ct;
  }
  // Null when no such dialog is open. With two open it gives one of them, so a test that needs a
  // particular one goes through the root's children instead.
  static CGraphDirectorDlg *FoundDialog(void) {
    return dynamic_cast<CGraphDirectorDlg *>(guiFindDialog(Id("Graph dialog identifier"), 0));
  }
  // The dialog must not be null; tests check FoundDialog first where that is in doubt.
  static CGraphDirectorControl *DirectorOf(CGraphDirectorDlg *pgdd) {
    return guiAsGraphDirector(pgdd->FindControl(Id("Graph director control identifier"), GFC_RECURSIVE));
  }
  // The texts of the director's list.
  static std::vector<std::string> ListTexts(CGraphDirectorControl *pgdc) {
    CListControl *plc = guiAsListControl(Child(pgdc, "List control in graph director control"));
    std::vector<std::string> astr;
    if (plc == nullptr) return astr;
    for (INDEX i = 0; i < plc->lc_aplciItems.Count(); i++) {
      CListControlItem &lci = *plc->lc_aplciItems[i];
      // A row of this list has one sub item, and the cast below takes it to be a string.
      EXPECT_EQ(lci.lci_aplcsiSubItems.Count(), 1);
      astr.push_back(static_cast<CStringSubItem *>(lci.lci_aplcsiSubItems[0])->ssi_strText.Text());
    }
    return astr;
  }
  CGraphDirectorControl *NewDirector(const Box2l &box) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.GraphDirector"), box, IDENT());
    EXPECT_NE(guiAsGraphDirector(pbc), nullptr);
    return guiAsGraphDirector(pbc);
  }

  // Declared before the root, so it is destroyed after it and the root's pointer to it stays good
  // to the end.
  CGraphDirectorRecord gd_rec;
  CDataPathObjectList gd_root;
};
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  // The member names here are the ones PathOf looks up, and the descriptions are what the
  // director's list shows: the path to gdr_pgrFirst is listed as "First".
  MD_CLASS(CGraphDirectorRecord, CObject, 1)
    MD_MEMBER(CGraph *, gdr_pgrFirst, 1, SMF_NEW | SMF_OWNED, "First")
    MD_MEMBER(CGraph *, gdr_pgrSecond, 2, SMF_NEW | SMF_OWNED, "Second")
    MD_MEMBER(CGraphHolder, gdr_ghHolder, 3, 0, "Holder")
  MD_END_CLASS()
  MD_CLASS(CUnnamedTestGraph, CLinearGraph, 1)
  MD_END_CLASS()
  MD_CLASS(CGraphRecordDlg, CDialog, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(GraphDirector, WithoutGraphsPaintsWithoutFault) {
  CGraphDirectorControl *pgdc = NewDirector({0, 0, 300, 200});
  ASSERT_NE(pgdc, nullptr);
  CGraphControl *pgc = pgdc->GetGraphControl();
  ASSERT_NE(pgc, nullptr);
  EXPECT_EQ(pgc->GetGraphCount(), 0);
  guiRunResizePass();
  OpenCanvas(300, 200);
  pgdc->Paint(cf_pdp);
  // The graph's part, inside its border, is its background alone.
  const Box2l boxGraph = guiGetAbsoluteBox(pgc);
  // Four pixels are taken off at each side, making the box 8 narrower and 8 lower than the
  // control. The count must then equal the full area, so a single pixel of another colour fails
  // the check.
  const Box2l boxInside = {boxGraph.x0 + 4, boxGraph.y0 + 4, boxGraph.x1 - 4, boxGraph.y1 - 4};
  EXPECT_EQ(CountColor(0x80FFFFFFu, &boxInside), (boxInside.x1 - boxInside.x0) * (boxInside.y1 - boxInside.y0));
}

// The invoker picks its children by the graph's points: one point gives a text box and the
// single-value button, several give a label and the graph button, and a null pointer gives none of
// the four.
TEST_F(GraphDirector, SingleValueInvokerTurnsIntoTheGraphsLabelWhenItGainsPoints) {
  gd_rec.gdr_pgrFirst = new (mdGetType<CValueGraph>()) CValueGraph(2.5f);
  // The box shows the point's value, whatever the field held.
  gd_rec.gdr_pgrFirst->gr_fSingleValue = 0.0f;
  CBaseControl *pbc = NewEditor("Control.GraphInvoker", "gdr_pgrFirst", {10, 10, 210, 30});
  ASSERT_NE(pbc, nullptr);
  EXPECT_TRUE(guiIsStateBlocked(pbc, Id("NodeState.ForbidenCaption")));
  CBaseControl *pbcText = Child(pbc, INVOKER_TEXT);
  ASSERT_NE(pbcText, nullptr);
  EXPECT_EQ(BoundMember(pbcText), "gr_fSingleValue");
  // The field was set to 0 before binding, so 2.5 can have come just from the graph's point during
  // the first read.
  EXPECT_FLOAT_EQ(gd_rec.gdr_pgrFirst->gr_fSingleValue, 2.5f);
  EXPECT_NE(Child(pbc, INVOKER_SINGLE), nullptr);
  EXPECT_EQ(Child(pbc, INVOKER_LABEL), nullptr);
  EXPECT_FALSE(pbc->ReadValue());  // the same count changes nothing
  // Focus passes on to the box.
  guiSetFocusedControl(pbc);
  EXPECT_EQ(guiGetFocusedControl(), pbcText);

  grDeleteGraph(gd_rec.gdr_pgrFirst);
  gd_rec.gdr_pgrFirst = NewPeakGraph();
  // The graph was swapped behind the editor's back, and this read is what notices it and exchanges
  // the children. pbcText is no longer part of the editor afterwards and must not be used.
  EXPECT_TRUE(pbc->ReadValue());
  EXPECT_EQ(Child(pbc, INVOKER_TEXT), nullptr);
  EXPECT_EQ(Child(pbc, INVOKER_SINGLE), nullptr);
  EXPECT_NE(Child(pbc, INVOKER_GRAPH), nullptr);
  CBaseControl *pbcLabel = Child(pbc, INVOKER_LABEL);
  ASSERT_NE(pbcLabel, nullptr);
  EXPECT_EQ(std::string(pbcLabel->GetCaption().Text()), "Linear");

  // A cleared pointer leaves nothing of the old graph behind.
  grDeleteGraph(gd_rec.gdr_pgrFirst);
  pbc->ReadValue();
  for (const char *strChild : {INVOKER_TEXT, INVOKER_LABEL, INVOKER_SINGLE, INVOKER_GRAPH}) {
    EXPECT_EQ(Child(pbc, strChild), nullptr) << strChild;
  }
}

TEST_F(GraphDirector, AGraphWithoutDescriptionIsNamedByItsPointCount) {
  // Three points in each graph, so the labels of both editors have to spell the number 3.
  gd_rec.gdr_pgrFirst = NewGraph<CUnnamedTestGraph>({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
  gd_rec.gdr_ghHolder.gh_pgrGraph = NewGraph<CUnnamedTestGraph>({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
  struct Case {
    const char *strStyle;
    const char *strMember;
    const char *strLabel;
  };
  for (const Case &c : {Case{"Control.GraphInvoker", "gdr_pgrFirst", INVOKER_LABEL},
                        Case{"Control.GraphHolder", "gdr_ghHolder", HOLDER_LABEL}}) {
    SCOPED_TRACE(c.strStyle);
    CBaseControl *pbc = NewEditor(c.strStyle, c.strMember, {10, 10, 210, 30});
    ASSERT_NE(pbc, nullptr);
    pbc->ReadValue();
    CBaseControl *pbcLabel = Child(pbc, c.strLabel);
    ASSERT_NE(pbcLabel, nullptr);
    EXPECT_EQ(std::string(pbcLabel->GetCaption().Text()), "3 control points");
  }
}

// The holder has three modes. Without a graph the box edits the holder's own gh_fValue, with a
// one-point graph it edits that graph's gr_fSingleValue beside a button, and with more points a
// label and the graph button take its place. The last case repeats the first to prove that the way
// back works.
TEST_F(GraphDirector, HolderFollowsItsModes) {
  CBaseControl *pbc = NewEditor("Control.GraphHolder", "gdr_ghHolder", {10, 10, 210, 30});
  ASSERT_NE(pbc, nullptr);
  EXPECT_TRUE(guiIsStateBlocked(pbc, Id("NodeState.ForbidenCaption")));
  struct Case {
    CGraph *pgr;
    const char *strBound;  // the text box's member; null: no text box
    const char *strButton;
    const char *strLabel;  // null: no label
  };
  const Case acase[] = {
      {nullptr, "gh_fValue", nullptr, nullptr},
      {new (mdGetType<CValueGraph>()) CValueGraph(4.0f), "gr_fSingleValue", INVOKER_SINGLE, nullptr},
      {NewPeakGraph(), nullptr, HOLDER_GRAPH, "Linear"},
      {nullptr, "gh_fValue", nullptr, nullptr},
  };
  for (const Case &c : acase) {
    // The trace needs a text that is not null: the "Linear" case has no bound member and is named
    // by its label.
    SCOPED_TRACE(c.strBound != nullptr ? c.strBound : c.strLabel);
    // The held graph is deleted before the next one goes in, since the assignment alone would lose
    // it. The graphs in the table were all created before the loop and are handed over one by one.
    grDeleteGraph(gd_rec.gdr_ghHolder.gh_pgrGraph);
    gd_rec.gdr_ghHolder.gh_pgrGraph = c.pgr;
    // TRUE is asked of the first case as well, although that one merely sets a null pointer.
    EXPECT_TRUE(pbc->ReadValue());
    CBaseControl *pbcText = Child(pbc, HOLDER_TEXT);
    ASSERT_EQ(pbcText != nullptr, c.strBound != nullptr);
    if (pbcText != nullptr) {
      EXPECT_EQ(BoundMember(pbcText), c.strBound);
      // The holder's activation gives the focus to the box.
      guiSendMessage(pbc, Id("Event.Activate"));
      EXPECT_EQ(guiGetFocusedControl(), pbcText);
      // Focus is taken away again, so that the next case has to earn it and the box about to be
      // exchanged does not keep it.
      guiSetFocusedControl(nullptr);
    }
    for (const char *strButton : {INVOKER_SINGLE, HOLDER_GRAPH}) {
      // This compares pointers, not texts. It works because the table and this loop use the same
      // named constants; a literal with the same wording in the table could fail. A null strButton
      // matches neither, so both buttons must be absent.
      EXPECT_EQ(Child(pbc, strButton) != nullptr, c.strButton == strButton) << strButton;
    }
    CBaseControl *pbcLabel = Child(pbc, HOLDER_LABEL);
    ASSERT_EQ(pbcLabel != nullptr, c.strLabel != nullptr);
    if (pbcLabel != nullptr) {
      EXPECT_EQ(std::string(pbcLabel->GetCaption().Text()), c.strLabel);
    }
  }
}

// The click goes through the mouse controller to whatever lies on top at that point, so the dialog
// opens only if the button is above the text box. Calling the button directly would not test that.
TEST_F(GraphDirector, HolderButtonsLieOverTheBoxAndOpenTheHeldGraph) {
  CBaseControl *pbc = NewEditor("Control.GraphHolder", "gdr_ghHolder", {10, 10, 210, 30});
  ASSERT_NE(pbc, nullptr);
  struct Case {
    CGraph *pgr;
    const char *strButton;
  };
  // From the plain value: the box is there before the button comes.
  for (const Case &c :
       {Case{new (mdGetType<CValueGraph>()) CValueGraph(4.0f), INVOKER_SINGLE}, Case{NewPeakGraph(), HOLDER_GRAPH}}) {
    SCOPED_TRACE(c.strButton);
    grDeleteGraph(gd_rec.gdr_ghHolder.gh_pgrGraph);
    gd_rec.gdr_ghHolder.gh_pgrGraph = c.pgr;
    pbc->ReadValue();
    CBaseControl *pbcButton = Child(pbc, c.strButton);
    ASSERT_NE(pbcButton, nullptr);
    Click(pbcButton, 0);
    // Still 1 in the second pass: the dialog from the first is open, and a click without modifiers
    // reuses it.
    ASSERT_EQ(DialogCount(), 1);
    CGraphDirectorControl *pgdc = DirectorOf(FoundDialog());
    ASSERT_NE(pgdc, nullptr);
    // The row reads "Graph" and not "Holder", the description the record gives to the member the
    // editor is bound to.
    EXPECT_EQ(ListTexts(pgdc), (std::vector<std::string>{"Graph"}));
    EXPECT_EQ(pgdc->GetGraphControl()->GetGraph(0), c.pgr);
  }
}

TEST_F(GraphDirector, MetaTreeEditsGraphMembersWithInvokerAndHolder) {
  CBaseControl *pbcTree = guiCreateControl(af_pgnRoot, Id("Control.MetaTree"), {0, 0, 400, 300}, IDENT());
  ASSERT_TRUE(guiIsObjectOfType(pbcTree, mdGetType<CMetaTreeControl>()));
  CDataPath dp;
  dp.InitWithRoot(&gd_root);
  guiSetControlDataPath(pbcTree, dp, "");
  pbcTree->ReadValue();
  std::vector<std::string> astrStyles;
  CStaticStackArray<CGuiNode *> apgn;
  // A lambda cannot call itself by name, so it gets itself as the first argument. Nodes that are
  // not controls add no style, but their children are still visited.
  const auto Collect = [&](auto &&Self, CGuiNode *pgn) -> void {
    CStaticStackArray<CGuiNode *> apgnChildren;
    guiGetChildren(pgn, apgnChildren);
    for (INDEX i = 0; i < apgnChildren.Count(); i++) {
      CBaseControl *pbc = guiAsControl(apgnChildren[i]);
      if (pbc != nullptr) astrStyles.push_back(guiGetControlStyle(pbc).GetText());
      Self(Self, apgnChildren[i]);
    }
  };
  Collect(Collect, pbcTree);
  const auto Count = [&](const char *str) { return std::count(astrStyles.begin(), astrStyles.end(), str); };
  // Two pointers and one holder in the record give 2 and 1. Both pointers are null here, so the
  // choice of editor rests on the members' types, not on graphs being there.
  EXPECT_EQ(Count("Control.GraphInvoker"), 2);
  EXPECT_EQ(Count("Control.GraphHolder"), 1);
}

// The modifiers decide what a button does when a dialog is open: none replaces its graphs, Shift
// adds to them, and Ctrl opens another dialog. The steps build on each other, so their order
// matters.
TEST_F(GraphDirector, ButtonsOpenOneDialogThatShiftExtendsAndCtrlDoubles) {
  gd_rec.gdr_pgrFirst = NewPeakGraph();
  gd_rec.gdr_pgrSecond = NewPeakGraph();
  CBaseControl *pbcFirst = NewEditor("Control.GraphInvoker", "gdr_pgrFirst", {10, 10, 210, 30});
  CBaseControl *pbcSecond = NewEditor("Control.GraphInvoker", "gdr_pgrSecond", {10, 40, 210, 60});
  ASSERT_NE(pbcFirst, nullptr);
  ASSERT_NE(pbcSecond, nullptr);
  CBaseControl *pbcButtonFirst = Child(pbcFirst, INVOKER_GRAPH);
  CBaseControl *pbcButtonSecond = Child(pbcSecond, INVOKER_GRAPH);
  ASSERT_NE(pbcButtonFirst, nullptr);
  ASSERT_NE(pbcButtonSecond, nullptr);

  Click(pbcButtonFirst, 0);
  ASSERT_EQ(DialogCount(), 1);
  CGraphDirectorDlg *pgdd = FoundDialog();
  ASSERT_NE(pgdd, nullptr);
  const Box2l boxHost = guiGetAbsoluteBox(pgdd->GetHostNode());
  EXPECT_EQ(boxHost.x1 - boxHost.x0, 550);
  EXPECT_EQ(boxHost.y1 - boxHost.y0, 400);
  CGraphDirectorControl *pgdc = DirectorOf(pgdd);
  ASSERT_NE(pgdc, nullptr);
  EXPECT_EQ(ListTexts(pgdc), (std::vector<std::string>{"First"}));

  Click(pbcButtonSecond, WND_MOD_SHIFT);
  ASSERT_EQ(DialogCount(), 1);
  EXPECT_EQ(ListTexts(pgdc), (std::vector<std::string>{"First", "Second"}));
  ASSERT_EQ(pgdc->GetGraphControl()->GetGraphCount(), 2);
  // Graphs keep the order in which they were added, so the one added with Shift has index 1.
  EXPECT_EQ(pgdc->GetGraphControl()->GetGraph(1), gd_rec.gdr_pgrSecond);
  // A graph shown already is not listed twice.
  EXPECT_FALSE(pgdd->AddGraph(PathOf("gdr_pgrFirst")));
  EXPECT_EQ(ListTexts(pgdc).size(), 2u);

  Click(pbcButtonSecond, 0);
  EXPECT_EQ(ListTexts(pgdc), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(pgdc->GetGraphControl()->GetGraphCount(), 1);

  Click(pbcButtonFirst, WND_MOD_CONTROL);
  EXPECT_EQ(DialogCount(), 2);
  // The dialog that was open before keeps its list; the graph opened with Ctrl went to the new
  // one.
  EXPECT_EQ(ListTexts(pgdc), (std::vector<std::string>{"Second"}));

  // Closed, a dialog takes its director along; the other one stays.
  ASSERT_TRUE(FoundDialog()->RequestClose());
  Idle();
  EXPECT_EQ(DialogCount(), 1);
  // Either dialog may be the one left, and pgdc may have gone with the other, so it is not used
  // from here on. A plain click puts "Second" alone into whichever remains, which makes the last
  // check hold in both cases.
  Click(pbcButtonSecond, 0);
  EXPECT_EQ(DialogCount(), 1);
  ASSERT_NE(FoundDialog(), nullptr);
  EXPECT_EQ(ListTexts(DirectorOf(FoundDialog())), (std::vector<std::string>{"Second"}));
}

// The two trees are bound to roots inside the director: gdc_sgrGraph offers the current graph and
// gdc_sprPoints the selected points. The roots stay the same while the objects they offer change.
TEST_F(GraphDirector, TreesFollowTheCurrentGraphAndTheSelection) {
  gd_rec.gdr_pgrFirst = NewPeakGraph();
  CGraphDirectorControl *pgdc = NewDirector({0, 0, 600, 450});
  ASSERT_NE(pgdc, nullptr);
  ASSERT_TRUE(pgdc->AddGraph(PathOf("gdr_pgrFirst")));
  CBaseControl *pbcGraphTree = Child(pgdc, "Meta tree control for selected graphs");
  CBaseControl *pbcPointsTree = Child(pgdc, "Meta tree control for selected control points");
  ASSERT_NE(pbcGraphTree, nullptr);
  ASSERT_NE(pbcPointsTree, nullptr);
  EXPECT_EQ(pbcGraphTree->GetDataPath()->dp_pdprRoot, &pgdc->gdc_sgrGraph);
  const CMetaPointer mpGraph = pgdc->gdc_sgrGraph.GetObject(0);
  EXPECT_EQ(mpGraph.mp_pvObject, gd_rec.gdr_pgrFirst);
  // The type is that of the object itself, although the record declares the member as a CGraph
  // pointer, so the tree can offer what a linear graph adds.
  EXPECT_EQ(mpGraph.mp_pdtType, mdGetType<CLinearGraph>());
  EXPECT_EQ(pgdc->gdc_sprPoints.GetObjectCount(), 0);

  pgdc->GetGraphControl()->Select(1);
  EXPECT_EQ(pbcPointsTree->GetDataPath()->dp_pdprRoot, &pgdc->gdc_sprPoints);
  ASSERT_EQ(pgdc->gdc_sprPoints.GetObjectCount(), 1);
  const CMetaPointer mpPoint = pgdc->gdc_sprPoints.GetObject(0);
  EXPECT_EQ(mpPoint.mp_pdtType, md_pdtTypeOf<CControlPoint>);
  // The root hands out the address of the point inside the graph's own array, not of a copy, so an
  // edit in the tree reaches the graph. An index past the selection gives an invalid pointer, as
  // the next line checks.
  EXPECT_EQ(mpPoint.mp_pvObject, &static_cast<CLinearGraph *>(gd_rec.gdr_pgrFirst)->lg_acpControlPoints[1]);
  EXPECT_FALSE(pgdc->gdc_sprPoints.GetObject(1).IsValid());
}

TEST_F(GraphDirector, AdvancedOptionsFoldTheTreesAwayAndBack) {
  CGraphDirectorControl *pgdc = NewDirector({0, 0, 600, 450});
  ASSERT_NE(pgdc, nullptr);
  CGraphControl *pgc = pgdc->GetGraphControl();
  ASSERT_NE(pgc, nullptr);
  guiSetFocusedControl(pgc);
  const Box2l boxDirector = guiGetClientBox(pgdc);
  const PIX pixH = boxDirector.y1 - boxDirector.y0;
  // The values must alternate and start with TRUE, because a pass ends by clicking the menu's
  // check, which flips the state for the next one.
  for (BOOL bShown : {TRUE, FALSE, TRUE}) {
    SCOPED_TRACE(bShown);
    // Layout runs again first, so that the boxes measured below reflect the toggle at the end of
    // the pass before.
    guiRunResizePass();
    const Box2l boxGraph = guiGetAbsoluteBox(pgc);
    // With the trees shown the graph gets 67 percent of the director's height, otherwise all of
    // it. A client height of 450 gives 301.5, and the tolerance of 1 leaves room for rounding to
    // whole pixels.
    EXPECT_NEAR(boxGraph.y1 - boxGraph.y0, bShown ? 0.67 * pixH : pixH, 1.0);
    EXPECT_EQ(pgdc->gdc_bTreesShown, bShown);
    for (const char *strChild : {"List control in graph director control", "Meta tree control for selected graphs",
                                 "Meta tree control for selected control points"}) {
      CBaseControl *pbc = Child(pgdc, strChild);
      ASSERT_NE(pbc, nullptr);
      EXPECT_EQ(guiIsNodeHidden(pbc), !bShown) << strChild;
    }
    // The menu's check tells the state.
    const Vector2l vCentre = Centre(pgc);
    HoldModifiers(WND_MOD_RBUTTON);
    Mouse(vCentre, MET_RMOUSE_DOWN);
    HoldModifiers(WND_MOD_RBUTTON, FALSE);
    Mouse(vCentre, MET_RMOUSE_UP);
    CGuiNode *pgnCheck = MetaTestMenuControl("&Advanced options");
    ASSERT_NE(pgnCheck, nullptr);
    EXPECT_EQ(IMenuCheck::IsChecked(static_cast<IMenuCheck *>(guiGetNodeInterface(pgnCheck))), bShown);
    // Its click toggles.
    Click(pgnCheck, 0);
    // Carries out what the click put off until after the dispatch, before the menus are closed and
    // the next pass measures.
    RunAfterDispatch();
    MetaTestCloseMenus();
  }
}

// The record and its root live inside the editor dialog, so closing it destroys both the graph on
// show and the start of the path to it.
TEST_F(GraphDirector, AGraphLeavesTheDialogWhenTheEditorOfItsObjectCloses) {
  CGraphRecordDlg *pgrd = nullptr;
  {
    // The host holds the editor from here on, as it holds the graph dialog.
    Ptr<CGraphRecordDlg> p(new (mdGetType<CGraphRecordDlg>()) CGraphRecordDlg);
    // The graph has to be in the record before the dialog's contents are built, since the tree is
    // read there and the button depends on the graph's points.
    p->grd_rec.gdr_pgrFirst = NewPeakGraph();
    ASSERT_NE(p->CreateHost({10, 10, 410, 310}, "Record", IDENT(), 0, Id("Panel.Base"), nullptr), nullptr);
    // Taken while p still holds the dialog. After the block this plain pointer is good for as long
    // as the host keeps the dialog, that is until the close further down.
    pgrd = p.Get();
  }
  guiRunResizePass();
  CBaseControl *pbcButton = Child(pgrd->GetHostNode(), INVOKER_GRAPH);
  ASSERT_NE(pbcButton, nullptr);
  Click(pbcButton, 0);
  CGraphDirectorDlg *pgdd = FoundDialog();
  ASSERT_NE(pgdd, nullptr);
  CGraphDirectorControl *pgdc = DirectorOf(pgdd);
  ASSERT_NE(pgdc, nullptr);
  ASSERT_EQ(pgdc->GetGraphControl()->GetGraph(0), pgrd->grd_rec.gdr_pgrFirst);
  // The trees fill with the graph and a selected point.
  pgdc->GetGraphControl()->Select(1);
  Idle();

  // Closed, the editor takes its record and root along; the graph dialog
  // stays open and goes on idling and painting.
  ASSERT_TRUE(pgrd->RequestClose());
  Idle();
  ASSERT_EQ(FoundDialog(), pgdd);
  Idle();
  guiRunResizePass();
  OpenCanvas(800, 600);
  // Painting, like the idles before it, would reach into the destroyed record if the director or
  // its trees still held the graph, a point or the root.
  pgdd->GetHostNode()->Paint(cf_pdp);
  EXPECT_EQ(pgdc->GetGraphControl()->GetGraphCount(), 0);
  EXPECT_TRUE(ListTexts(pgdc).empty());
}

// The second dialog's path starts at the first director's gdc_sgrGraph and not at gd_root. Closing
// the first dialog therefore takes the path away, although the graph itself lives on in the
// record.
TEST_F(GraphDirector, APartOpenedFromAnotherDialogsTreeLeavesWhenThatDialogCloses) {
  CCombineGraph *pcg = new (mdGetType<CCombineGraph>()) CCombineGraph;
  // Whatever first part the constructor made is deleted before the pointer is overwritten, as it
  // would be lost otherwise.
  grDeleteGraph(pcg->cg_pgrFirst);
  pcg->cg_pgrFirst = NewPeakGraph();
  gd_rec.gdr_pgrFirst = pcg;
  guiOpenGraphDialog(PathOf("gdr_pgrFirst"));
  CGraphDirectorDlg *pgddFirst = FoundDialog();
  ASSERT_NE(pgddFirst, nullptr);
  // The part, as the first dialog's graph tree offers it, in a dialog of its own.
  CDataPath dpGraph, dpPart;
  dpGraph.InitWithRoot(&DirectorOf(pgddFirst)->gdc_sgrGraph);
  ASSERT_TRUE(dpGraph.FindChild(dpPart, "cg_pgrFirst"));
  // The function has no parameter for modifiers, so Ctrl is held around the call to ask for a
  // second dialog.
  HoldModifiers(WND_MOD_CONTROL);
  guiOpenGraphDialog(dpPart);
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(af_pgnRoot, apgn);
  CGuiNode *pgnSecond = nullptr;
  for (INDEX i = 0; i < apgn.Count(); i++) {
    // Now that two dialogs carry the same identifier, the new one is told apart by its host node
    // not being the first dialog's.
    if (guiGetNodeIdentifier(apgn[i]) == Id("Graph dialog identifier") && apgn[i] != pgddFirst->GetHostNode()) {
      pgnSecond = apgn[i];
    }
  }
  ASSERT_NE(pgnSecond, nullptr);
  CGraphDirectorControl *pgdc = guiAsGraphDirector(Child(pgnSecond, "Graph director control identifier"));
  ASSERT_NE(pgdc, nullptr);
  ASSERT_EQ(pgdc->GetGraphControl()->GetGraph(0), pcg->cg_pgrFirst);

  // The first dialog's director takes its roots along.
  ASSERT_TRUE(pgddFirst->RequestClose());
  Idle();
  ASSERT_EQ(DialogCount(), 1);
  Idle();
  OpenCanvas(800, 600);
  pgnSecond->Paint(cf_pdp);
  // The count drops to 0 because the path's root has gone; pcg and its part are still owned by
  // gd_rec.
  EXPECT_EQ(pgdc->GetGraphControl()->GetGraphCount(), 0);
  EXPECT_TRUE(ListTexts(pgdc).empty());
}

// The clicked row's path starts at the director's own root, which offers the current graph. Once
// the part is current, the same path would start from the part itself, so the graph has to be kept
// by a path that does not lean on that root.
TEST_F(GraphDirector, APartOpenedFromTheDialogsOwnTreeOpensAsAGraphOfItsOwn) {
  OpenCanvas(800, 600);
  for (ULONG ulMods : {ULONG(0), ULONG(WND_MOD_SHIFT)}) {
    SCOPED_TRACE(ulMods);
    CCombineGraph *pcg = new (mdGetType<CCombineGraph>()) CCombineGraph;
    grDeleteGraph(pcg->cg_pgrFirst);
    pcg->cg_pgrFirst = NewPeakGraph();
    // In the second pass this deletes the combine graph of the first, whose dialog was closed at
    // the end of that pass.
    grDeleteGraph(gd_rec.gdr_pgrFirst);
    gd_rec.gdr_pgrFirst = pcg;
    guiOpenGraphDialog(PathOf("gdr_pgrFirst"));
    CGraphDirectorDlg *pgdd = FoundDialog();
    ASSERT_NE(pgdd, nullptr);
    CGraphDirectorControl *pgdc = DirectorOf(pgdd);
    ASSERT_NE(pgdc, nullptr);
    Idle();
    // The "First graph" row of the dialog's own graph tree.
    CBaseControl *pbcRow = nullptr;
    const auto Find = [&](auto &&Self, CGuiNode *pgn) -> void {
      CStaticStackArray<CGuiNode *> apgn;
      guiGetChildren(pgn, apgn);
      for (INDEX i = 0; i < apgn.Count(); i++) {
        CBaseControl *pbc = guiAsControl(apgn[i]);
        // Style and member are both compared, as the tree may hold invokers for other members and
        // other editors.
        if (pbc != nullptr && guiGetControlStyle(pbc) == Id("Control.GraphInvoker") &&
            BoundMember(pbc) == "cg_pgrFirst") {
          pbcRow = pbc;
        }
        Self(Self, apgn[i]);
      }
    };
    Find(Find, Child(pgdc, "Meta tree control for selected graphs"));
    ASSERT_NE(pbcRow, nullptr);
    // Makes sure the row really leads through the dialog's own root, which is the case under test.
    ASSERT_EQ(pbcRow->GetDataPath()->dp_pdprRoot, &pgdc->gdc_sgrGraph);
    CBaseControl *pbcButton = Child(pbcRow, INVOKER_GRAPH);
    ASSERT_NE(pbcButton, nullptr);

    Click(pbcButton, ulMods);
    ASSERT_EQ(DialogCount(), 1);
    CGraphControl *pgc = pgdc->GetGraphControl();
    // Without modifiers the part replaces the whole graph, leaving 1. With Shift it joins it,
    // giving 2 with the whole graph at index 0. The part is the current graph both times.
    const INDEX ctGraphs = ulMods & WND_MOD_SHIFT ? 2 : 1;
    ASSERT_EQ(pgc->GetGraphCount(), ctGraphs);
    EXPECT_EQ(pgc->GetGraph(pgc->gc_iCurrentGraph), pcg->cg_pgrFirst);
    EXPECT_EQ(pgc->GetGraph(0), ctGraphs == 2 ? pcg : pcg->cg_pgrFirst);
    EXPECT_EQ(pgdc->gdc_sgrGraph.GetObject(0).mp_pvObject, pcg->cg_pgrFirst);
    EXPECT_EQ(ListTexts(pgdc).back(), "First graph");
    // It stays there through idling and painting.
    Idle();
    guiRunResizePass();
    pgdd->GetHostNode()->Paint(cf_pdp);
    EXPECT_EQ(pgc->GetGraph(pgc->gc_iCurrentGraph), pcg->cg_pgrFirst);
    // Closed before the next pass deletes the graph that the dialog shows.
    ASSERT_TRUE(pgdd->RequestClose());
    Idle();
  }
}

// Paths are chained over two views here: the record's graph is in the outer view, its first part
// in the inner one, and the part of that part goes back to the outer view.
TEST_F(GraphDirector, APartOfAPartShownElsewhereOpensAsAGraphOfItsOwn) {
  // A combine graph whose first part combines again.
  CCombineGraph *pcgInner = new (mdGetType<CCombineGraph>()) CCombineGraph;
  grDeleteGraph(pcgInner->cg_pgrFirst);
  pcgInner->cg_pgrFirst = NewPeakGraph();
  CCombineGraph *pcg = new (mdGetType<CCombineGraph>()) CCombineGraph;
  grDeleteGraph(pcg->cg_pgrFirst);
  pcg->cg_pgrFirst = pcgInner;
  gd_rec.gdr_pgrFirst = pcg;
  CGraphDirectorControl *pgdcOuter = NewDirector({0, 0, 400, 300});
  CGraphDirectorControl *pgdcInner = NewDirector({400, 0, 800, 300});
  ASSERT_NE(pgdcOuter, nullptr);
  ASSERT_NE(pgdcInner, nullptr);
  ASSERT_TRUE(pgdcOuter->AddGraph(PathOf("gdr_pgrFirst")));
  // The "First graph" row of a tree over the view's current graph.
  const auto FirstPart = [](CGraphDirectorControl *pgdc) {
    CDataPath dpGraph;
    dpGraph.InitWithRoot(&pgdc->gdc_sgrGraph);
    CDataPathList dpl;
    dpGraph.GetChildren(dpl, FALSE);
    for (INDEX i = 0; i < dpl.Count(); i++) {
      // Paths from this root have the graph's member as their first step, hence element 0. The
      // result is a copy, since the list ends with the lambda.
      if (dpl[i].dp_adpeElements[0].dpe_strCodeName == "cg_pgrFirst") return CDataPath(dpl[i]);
    }
    ADD_FAILURE() << "no first part";
    return CDataPath();
  };
  // The inner view shows the outer one's part; that part's own part, taken
  // back into the outer view, leads through the outer view itself.
  ASSERT_TRUE(pgdcInner->AddGraph(FirstPart(pgdcOuter)));
  ASSERT_EQ(pgdcInner->GetGraphControl()->GetGraph(0), pcgInner);
  const CDataPath dpPartOfPart = FirstPart(pgdcInner);
  // Followed back, the path goes from the inner view's root to the outer view's root and from
  // there to the record. Spelled out from gd_root it has the steps gdr_pgrFirst, cg_pgrFirst and
  // cg_pgrFirst, so the new entry does not depend on the outer view's current graph.
  ASSERT_TRUE(pgdcOuter->AddGraph(dpPartOfPart));
  CGraphControl *pgc = pgdcOuter->GetGraphControl();
  EXPECT_EQ(pgc->GetGraph(1), pcgInner->cg_pgrFirst);
  EXPECT_EQ(pgc->gc_apdpGraphs[1]->dp_pdprRoot, &gd_root);
  // With nothing shown to spell it from, it is refused.
  pgdcOuter->ClearGraphs();
  // The path still leads through the outer view, which has no current graph after the clearing, so
  // there is no way back to gd_root and the list stays empty.
  EXPECT_FALSE(pgdcOuter->AddGraph(dpPartOfPart));
  EXPECT_EQ(pgc->GetGraphCount(), 0);
}

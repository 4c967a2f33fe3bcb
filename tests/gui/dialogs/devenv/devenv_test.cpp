/*
 * Drives a development environment that shows, hides and remembers tool windows by group, through
 * its interface and through the commands it registers. A test adds panels with Managed(), which
 * sets the flags of their records, runs a command, and then compares the node's real visibility
 * with the record. The two are checked apart because they can differ, as for nodes that are
 * undesired or not accessible. The derived fixtures add carrier panels and edits of the shared
 * preferences, whose defaults have to be put back.
 */
#include "gui/dialogs/devenv/devenv.h"

#include <string>
#include <vector>

#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/core/input/action_targets.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/settings/preferences.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_item.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"

namespace {
const char *const OUTPUT = "ManagedGroup.Output";

class DevEnv : public MenuFixture {
protected:
  void SetUp(void) override {
    MenuFixture::SetUp();
    de_pde = guiCreateDevEnv();
    ASSERT_NE(de_pde, nullptr);
    // Calls go through the interface pointer, while the records and groups are read from the
    // implementation.
    de_pdeImpl = guiGetTypedImpl<CDevEnv>(de_pde);
  }
  void TearDown(void) override {
    // The pointer is null if SetUp() stopped early, and an environment that is already terminated
    // must not be terminated again.
    if (de_pdeImpl != nullptr && !guiIsObjectTerminated(de_pdeImpl)) guiTerminateObject(de_pdeImpl);
    MenuFixture::TearDown();
  }
  // A managed tool window, shown or hidden, with the flags given.
  CTestPanel *Managed(const char *strName, const char *strGroup, BOOL bAccessible, BOOL bShown, BOOL bUndesired) {
    CTestPanel *ptp = NewPanel({0, 0, 50, 50});
    IDevEnv::AddManagedNode(de_pde, Id(strName), Id(strGroup), strName, ptp, bAccessible);
    // The flags are written after AddManagedNode(), because that call restores stored flags for a
    // name it knows and would otherwise overwrite the arguments.
    CDevEnvNode &den = Record(ptp);
    den.den_bUndesired = bUndesired;
    den.den_bVisible = bShown;
    if (!bShown) guiHideNode(ptp);
    return ptp;
  }
  // The node must be managed by de_pde, since the result of FindNode() is used as an index
  // unchecked. The reference points into the array, so fetch it anew after adding nodes.
  CDevEnvNode &Record(CGuiNode *pgn) { return de_pdeImpl->de_adenNodes[de_pdeImpl->FindNode(pgn)]; }
  // Returns 0 without a handler, so a test that expects 1 fails there. The group is passed twice:
  // within the brackets of the command's name and as its argument.
  static ULONG Run(const std::string &strCommand, const char *strGroup) {
    CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.DevEnvironment"));
    if (pch == nullptr) return 0;
    CCmdArgHolder cah = CCmdArgHolder::FromString(strGroup);
    return pch->ExecuteCommand(nullptr, Id(strCommand.c_str()), nullptr, cah.cah_pcalList);
  }
  // Runs a fill function on an empty menu and turns each item into its caption, a blank and its
  // command, as in "Node.Out Command.ToggleManagedNode[Node.Out]". Controls that are not menu
  // items are left out.
  std::vector<std::string> Fill(SLONG (*pfFill)(void *, IMenuNode *), std::vector<IDENT> *paidIcons = nullptr) {
    CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
    pfFill(nullptr, static_cast<IMenuNode *>(guiGetObjectInterface(ptmn)));
    std::vector<std::string> astr;
    for (CGuiNode *pgn : ptmn->tmn_apgnControls) {
      CMenuItem *pmi = dynamic_cast<CMenuItem *>(pgn);
      if (pmi == nullptr) continue;
      CCommandAugment *pca = guiGetTypedImpl<CCommandAugment>(guiGetCommandAugment(pmi));
      // Null if the item has no command augment or its action is no command target. The text then
      // ends after the blank, and the expectation below reports the item.
      CCommandTarget *pct = pca != nullptr ? dynamic_cast<CCommandTarget *>(pca->ca_patAction) : nullptr;
      astr.push_back(std::string(pmi->GetCaption().Text()) + " " + (pct != nullptr ? pct->ca_idCommand.GetText() : ""));
      // The argument is the name again.
      EXPECT_TRUE(pct != nullptr && pct->ca_pcalArgList != nullptr &&
                  pct->ca_pcalArgList->cal_avarVariants.Count() == 1);
      // Pushed in step with the texts, so icon i belongs to text i.
      if (paidIcons != nullptr) paidIcons->push_back(pmi->mi_idIcon);
    }
    return astr;
  }
  static BOOL Hidden(CGuiNode *pgn) { return guiIsNodeHiddenSelf(pgn); }

  IDevEnv *de_pde = nullptr;
  CDevEnv *de_pdeImpl = nullptr;
};

// Puts the group toggle style for the test; the defaults come back with
// the next start.
void SetToggleStyle(GroupToggleStyle gts) {
  CDevEnvPrefs *pdep = guiGetDevEnvPrefs();
  // A failed ASSERT leaves only this helper; the calling test goes on with the style it had.
  ASSERT_NE(pdep, nullptr);
  pdep->m_gtsToggleStyle = gts;
}
}  // namespace

TEST_F(DevEnv, ANewEnvironmentHasTheFiveDefaultGroupsWithTheirKeys) {
  EXPECT_EQ(guiGetCurrentDevEnv(), de_pde);
  // The order of the rows counts: row i is compared with group i of the environment.
  const struct {
    const char *strGroup;
    const char *strInfo;
    ULONG ulKey;
    GNodeSide gns;
  } agroup[] = {
      {"ManagedGroup.Property", "Property group", 0x40000061, GNS_LEFT},
      {"ManagedGroup.Output", "Output group", 0x40000012, GNS_BOTTOM},
      {"ManagedGroup.CommandBar", "Command bar group", 0x40000015, GNS_RIGHT},
      {"ManagedGroup.MainAppToolbar", "App toolbar group", 0x60000019, GNS_TOP},
      {"ManagedGroup.MainAppStatusbar", "App status bar group", 0x6000001a, GNS_BOTTOM},
  };
  ASSERT_EQ(de_pdeImpl->de_adegGroups.Count(), 5);
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.DevEnvironment"));
  ASSERT_NE(pch, nullptr);
  for (INDEX i = 0; i < 5; i++) {
    const auto &g = agroup[i];
    SCOPED_TRACE(g.strGroup);
    const CDevEnvGroup &deg = de_pdeImpl->de_adegGroups[i];
    EXPECT_EQ(deg.deg_idGroup, Id(g.strGroup));
    EXPECT_STREQ(deg.deg_strInfo.Text(), g.strInfo);
    EXPECT_EQ(deg.deg_gnsDock, g.gns);
    EXPECT_EQ(deg.deg_gnoOrder, GNO_EXACT);
    EXPECT_EQ(deg.deg_idDockToGroup, IDENT());
    const std::string strGroup = g.strGroup;
    // The command's name holds the group in brackets, so each group has commands of its own:
    // Command.ToggleManagedGroup[ManagedGroup.Output] answers with 0x40000012.
    EXPECT_EQ(pch->FindShortcutCode(nullptr, Id(("Command.ToggleManagedGroup[" + strGroup + "]").c_str())), g.ulKey);
    CString strTooltip;
    EXPECT_TRUE(pch->GetTooltip(nullptr, Id(("Command.ShowManagedGroup[" + strGroup + "]").c_str()), strTooltip));
    EXPECT_EQ(std::string(strTooltip.Text()), "Show all nodes in " + strGroup + " group");
  }
}

TEST_F(DevEnv, AGroupRegisteredAgainKeepsItsCaptionAndCommands) {
  // Offers another caption and the key 0x40000013 for a group that exists. The group count stays
  // 5, and the old caption and 0x40000012 remain.
  IDevEnv::AddManagedGroup(de_pde, Id(OUTPUT), "Other caption", 0x40000013, GNS_TOP, GNO_NEXT, IDENT());
  ASSERT_EQ(de_pdeImpl->de_adegGroups.Count(), 5);
  EXPECT_STREQ(de_pdeImpl->FindGroup(Id(OUTPUT))->deg_strInfo.Text(), "Output group");
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.DevEnvironment"));
  // A lookup by name could not tell one registration from two, so the entries themselves are
  // counted.
  INDEX ctToggle = 0;
  for (INDEX i = 0; i < pch->ch_arcCommands.Count(); i++) {
    if (pch->ch_arcCommands[i].rc_idCommand == Id("Command.ToggleManagedGroup[ManagedGroup.Output]")) ctToggle++;
  }
  EXPECT_EQ(ctToggle, 1);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("Command.ToggleManagedGroup[ManagedGroup.Output]")), 0x40000012u);
}

TEST_F(DevEnv, AToggleHidesAGroupThatShowsANodeAndShowsOneThatShowsNone) {
  // Visible, undesired (shown by the user), hidden, not accessible.
  CTestPanel *ptpShown = Managed("Node.Shown", OUTPUT, TRUE, TRUE, FALSE);
  CTestPanel *ptpUndesired = Managed("Node.Undesired", OUTPUT, TRUE, TRUE, TRUE);
  CTestPanel *ptpHidden = Managed("Node.Hidden", OUTPUT, TRUE, FALSE, FALSE);
  CTestPanel *ptpOther = Managed("Node.Other", OUTPUT, FALSE, FALSE, FALSE);
  // One accessible node is visible and not undesired, so the group counts as shown and the toggle
  // hides it. The undesired node stays on screen, yet its record becomes not visible like the
  // other three.
  EXPECT_EQ(Run("Command.ToggleManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  EXPECT_TRUE(Hidden(ptpShown));
  EXPECT_FALSE(Hidden(ptpUndesired));
  EXPECT_TRUE(Record(ptpUndesired).den_bUndesired);
  for (CGuiNode *pgn : {ptpShown, ptpUndesired, ptpHidden, ptpOther}) EXPECT_FALSE(Record(pgn).den_bVisible);
  // Now its accessible nodes are all hidden or undesired.
  EXPECT_EQ(Run("Command.ToggleManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  EXPECT_FALSE(Hidden(ptpShown));
  EXPECT_FALSE(Hidden(ptpHidden));
  // Node and record part here: the node that is not accessible stays hidden although its
  // den_bVisible turns TRUE with the rest.
  EXPECT_TRUE(Hidden(ptpOther));
  for (CGuiNode *pgn : {ptpShown, ptpUndesired, ptpHidden, ptpOther}) EXPECT_TRUE(Record(pgn).den_bVisible);
  // Every change is stored at once.
  CDevEnvPData *pdepd = guiGetDevEnvPData(guiGetPreservedData(), Id("PersistantData.DevEnv"), FALSE);
  ASSERT_NE(pdepd, nullptr);
  // Two toggles over four nodes leave 4 entries, so a node's entry is rewritten and not appended.
  EXPECT_EQ(pdepd->depd_amnpdNodes.Count(), 4);
}

// A record the holder refuses (an empty identifier is never a key) is not
// handed out: nobody would keep it, and what was written to it would be
// lost.
TEST_F(DevEnv, ARecordThePreservedDataRefusesIsNotHandedOut) {
  CCustomDataHolder *pcdh = guiCreateCustomDataHolder();
  // Asks for creation with TRUE, where the other tests only look with FALSE. The null result and
  // the count of 0 belong together: no record is returned and none is left in the holder.
  EXPECT_EQ(guiGetDevEnvPData(pcdh, IDENT(), TRUE), nullptr);
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas.Count(), 0);
  guiDeleteCustomDataHolder(pcdh);
}

TEST_F(DevEnv, TheToggleStyleDecidesWhatShowsWhenNothingWould) {
  // Both nodes start hidden and undesired, so a plain toggle would find nothing to show and the
  // style decides. GTS_ENABLE_LAST shows the second node if it was active before and neither if
  // none was; GTS_ENABLE_ALL shows both, GTS_NOTHING none.
  const struct {
    GroupToggleStyle gts;
    BOOL bActivateSecond;
    BOOL bFirstShown;
    BOOL bSecondShown;
  } acase[] = {
      {GTS_NOTHING, TRUE, FALSE, FALSE},
      {GTS_ENABLE_LAST, FALSE, FALSE, FALSE},
      {GTS_ENABLE_LAST, TRUE, FALSE, TRUE},
      {GTS_ENABLE_ALL, FALSE, TRUE, TRUE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(testing::Message() << c.gts << " " << c.bActivateSecond);
    SetToggleStyle(c.gts);
    // The pointer difference is the index of the case, which gives the groups ManagedGroup.Style0
    // to ManagedGroup.Style3. Nodes of earlier cases stay managed but cannot affect the group
    // being toggled.
    const std::string strGroup = "ManagedGroup.Style" + std::to_string(&c - acase);
    IDevEnv::AddManagedGroup(de_pde, Id(strGroup.c_str()), "Style group", 0, GNS_LEFT, GNO_EXACT, IDENT());
    CTestPanel *ptpFirst = Managed((strGroup + ".First").c_str(), strGroup.c_str(), TRUE, FALSE, TRUE);
    CTestPanel *ptpSecond = Managed((strGroup + ".Second").c_str(), strGroup.c_str(), TRUE, FALSE, TRUE);
    if (c.bActivateSecond) {
      IActivationAugment *paa = guiAddActivationAugment(ptpSecond);
      IActivationAugment::AddGroup(paa, Id("ActivationGroup.TestTool"), TRUE);
      // Shown for the activation and hidden again afterwards, so that both nodes are hidden when
      // the toggle runs and only the entry in de_aiLastActive sets the second apart.
      guiShowNode(ptpSecond);
      IActivationAugment::RequestActivation(paa, IDENT());
      guiHideNode(ptpSecond);
      ASSERT_EQ(de_pdeImpl->de_aiLastActive.Count(), 1);
    } else {
      // The first case leaves its node in the list, so a case without activation has to empty it.
      de_pdeImpl->de_aiLastActive.Clear();
    }
    IDevEnv::ToggleManagedGroup(de_pde, Id(strGroup.c_str()));
    EXPECT_EQ(!Hidden(ptpFirst), c.bFirstShown);
    EXPECT_EQ(!Hidden(ptpSecond), c.bSecondShown);
    // A node the toggle shows loses its undesired flag, and one it leaves hidden keeps it.
    EXPECT_EQ(Record(ptpFirst).den_bUndesired, !c.bFirstShown);
    EXPECT_EQ(Record(ptpSecond).den_bUndesired, !c.bSecondShown);
  }
}

// The property group has only a node that is not accessible, so neither of them is listed. The
// other three nodes appear in the order they were added, whether shown or hidden.
TEST_F(DevEnv, TheViewMenuListsGroupsWithAccessibleNodesAndEveryAccessibleNode) {
  Managed("Node.Out", OUTPUT, TRUE, TRUE, FALSE);
  Managed("Node.Prop", "ManagedGroup.Property", FALSE, TRUE, FALSE);
  Managed("Node.Bar", "ManagedGroup.CommandBar", TRUE, FALSE, TRUE);
  Managed("Node.Off", "ManagedGroup.CommandBar", TRUE, FALSE, FALSE);
  EXPECT_EQ(Fill(&guiFillManagedGroupsMenu),
            (std::vector<std::string>{"Output group Command.ToggleManagedGroup[ManagedGroup.Output]",
                                      "Command bar group Command.ToggleManagedGroup[ManagedGroup.CommandBar]"}));
  std::vector<IDENT> aidIcons;
  EXPECT_EQ(Fill(&guiFillManagedNodesMenu, &aidIcons),
            (std::vector<std::string>{"Node.Out Command.ToggleManagedNode[Node.Out]",
                                      "Node.Bar Command.ToggleManagedNode[Node.Bar]",
                                      "Node.Off Command.ToggleManagedNode[Node.Off]"}));
  // The icon follows the flags: a check for the visible node, the delete icon for the undesired
  // one, and an empty identifier for the one that is just hidden.
  EXPECT_EQ(aidIcons, (std::vector<IDENT>{Id("Icon.Check_Enabled"), Id("Icon.Delete_Enabled"), IDENT()}));
}

TEST_F(DevEnv, StoredStateIsOneEntryPerNodeAndComesBackWithTheNode) {
  CTestPanel *ptp = Managed("Node.Stored", OUTPUT, TRUE, TRUE, FALSE);
  de_pdeImpl->StoreNodeState(ptp);
  // Changed between two stores of the same node: the single entry found below must hold the later
  // value.
  Record(ptp).den_bUndesired = TRUE;
  de_pdeImpl->StoreNodeState(ptp);
  CDevEnvPData *pdepd = guiGetDevEnvPData(guiGetPreservedData(), Id("PersistantData.DevEnv"), FALSE);
  ASSERT_NE(pdepd, nullptr);
  ASSERT_EQ(pdepd->depd_amnpdNodes.Count(), 1);
  EXPECT_TRUE(pdepd->depd_amnpdNodes[0].pmnd_bVisible);
  EXPECT_TRUE(pdepd->depd_amnpdNodes[0].pmnd_bUndesired);
  // Another environment managing a node of that name restores its flags.
  IDevEnv *pdeSecond = guiCreateDevEnv();
  ASSERT_EQ(guiGetCurrentDevEnv(), pdeSecond);
  CTestPanel *ptpAgain = NewPanel({0, 0, 10, 10});
  IDevEnv::AddManagedNode(pdeSecond, Id("Node.Stored"), Id(OUTPUT), "Again", ptpAgain, TRUE);
  // AddManagedNode() was given neither flag, so both TRUE values can only come from the entry
  // stored under "Node.Stored". Index 0 is the one node this environment manages.
  const CDevEnvNode &den = guiGetTypedImpl<CDevEnv>(pdeSecond)->de_adenNodes[0];
  EXPECT_TRUE(den.den_bVisible);
  EXPECT_TRUE(den.den_bUndesired);
  // TearDown() knows only the first environment, so the second is terminated here.
  guiTerminateObject(guiGetObjectImpl(pdeSecond));
  // The first one is not current again: it was replaced, not restored.
  EXPECT_EQ(guiGetCurrentDevEnv(), nullptr);
}

TEST_F(DevEnv, ShowAndHideCommandsShowAndHideTheGroup) {
  CTestPanel *ptpA = Managed("Node.A", OUTPUT, TRUE, TRUE, FALSE);
  CTestPanel *ptpB = Managed("Node.B", OUTPUT, TRUE, FALSE, FALSE);
  EXPECT_EQ(Run("Command.ShowManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  EXPECT_FALSE(Hidden(ptpA));
  EXPECT_FALSE(Hidden(ptpB));
  // Showing again keeps them shown where a toggle would hide them.
  EXPECT_EQ(Run("Command.ShowManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  EXPECT_FALSE(Hidden(ptpA));
  EXPECT_EQ(Run("Command.HideManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  EXPECT_TRUE(Hidden(ptpA));
  EXPECT_TRUE(Hidden(ptpB));
  // Hiding a group that is already hidden still reports 1 and leaves it hidden, where a toggle
  // would show it.
  EXPECT_EQ(Run("Command.HideManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  EXPECT_TRUE(Hidden(ptpA));
  EXPECT_FALSE(Record(ptpA).den_bVisible);
}

TEST_F(DevEnv, CloseOnlyTheActiveTabBlocksTheStateOnEveryManagedNode) {
  CTestPanel *ptpA = Managed("Node.A", OUTPUT, TRUE, TRUE, FALSE);
  // In another group, hidden and not accessible, to show that the block depends on none of these.
  CTestPanel *ptpB = Managed("Node.B", "ManagedGroup.Property", FALSE, FALSE, FALSE);
  CDevEnvPrefs *pdep = guiGetDevEnvPrefs();
  ASSERT_NE(pdep, nullptr);
  const IDENT idState = Id("NodeState.CloseOnlyIfActive");
  pdep->m_bCloseActiveTabOnly = TRUE;
  // Carries the changed member to the nodes that are managed already.
  pdep->Apply();
  EXPECT_TRUE(guiIsStateBlocked(ptpA, idState));
  EXPECT_TRUE(guiIsStateBlocked(ptpB, idState));
  // Lifts the block without an Apply() after it, and also puts the shared preference back for
  // later tests.
  pdep->SetDefaults();
  EXPECT_FALSE(pdep->m_bCloseActiveTabOnly);
  EXPECT_FALSE(guiIsStateBlocked(ptpA, idState));
  EXPECT_FALSE(guiIsStateBlocked(ptpB, idState));
}

namespace {
class DevEnvCarrierActivation : public DevEnv {
protected:
  // The node carried alone in a new carrier panel; the panel's node.
  static CGuiNode *CarryAlone(CGuiNode *pgn) {
    ICarrierAugment *pca = guiAddCarrierAugment(pgn);
    EXPECT_NE(ICarrierAugment::Carry(pca, nullptr, nullptr, 2, nullptr, 1, TRUE), nullptr);
    // Lets deferred work finish before the carrier is asked for its panel.
    RunAfterDispatch();
    return guiGetNode(ICarrierAugment::GetCarrier(pca));
  }
  static BOOL IsActive(CGuiNode *pgn) {
    IActivationAugment *paa = guiGetActivationAugment(pgn);
    // A node without an activation augment counts as not active. The empty group is the same one
    // the test passes to RequestActivation().
    return paa != nullptr && IActivationAugment::IsActiveInGroup(paa, IDENT());
  }
};

class DevEnvPreferences : public DevEnv {
protected:
  void SetUp(void) override {
    DevEnv::SetUp();
    dep_pdep = guiGetDevEnvPrefs();
    ASSERT_NE(dep_pdep, nullptr);
  }
  void TearDown(void) override {
    // The preferences are fetched from a global getter and do not end with the environment. They
    // are reset first, while the environment is still there to follow the change.
    if (dep_pdep != nullptr) dep_pdep->SetDefaults();
    DevEnv::TearDown();
  }
  // Writes the preference as the preferences dialog's controls do: through
  // the section's root.
  static void EditCloseActiveTabOnly(BOOL bValue) {
    CPreferenceHolder *pph = guiGetPreferenceModules();
    ASSERT_NE(pph, nullptr);
    CPreferenceSection *ppsFound = nullptr;
    // Sections lie within modules, so both levels are searched. If no section has the name,
    // ppsFound stays null and the helper stops before it builds a path.
    for (INDEX i = 0; i < pph->ph_cmpModules.Count(); i++) {
      CModulePreferences *pmp = pph->ph_cmpModules[i];
      for (INDEX j = 0; j < pmp->mp_cpsSections.Count(); j++) {
        if (pmp->mp_cpsSections[j]->ps_idPreferenceName == Id("Gui/DevEnv")) ppsFound = pmp->mp_cpsSections[j];
      }
    }
    ASSERT_NE(ppsFound, nullptr);
    CDataPath dpRoot, dpMember;
    // The path starts at the section's root and steps down to the member; resolving it gives the
    // address of the BOOL itself.
    dpRoot.InitWithRoot(&ppsFound->ps_dprRoot);
    ASSERT_TRUE(dpRoot.FindChild(dpMember, "m_bCloseActiveTabOnly"));
    const CMetaPointer mp = dpMember.ResolveFrom(0, 0);
    ASSERT_NE(mp.mp_pvObject, nullptr);
    // The value changes between the two calls, notify before and write after. The assignment goes
    // straight to memory, so without these calls the data path would learn nothing of it.
    guiDataPathNotify(dpMember, 0);
    *static_cast<BOOL *>(mp.mp_pvObject) = bValue;
    guiDataPathWrite(dpMember, 0);
  }
  CDevEnvPrefs *dep_pdep = nullptr;
};
}  // namespace

TEST_F(DevEnvCarrierActivation, ShowingAGroupActivatesTheCarrierPanelOfItsCarriedNode) {
  CTestPanel *ptpCarried = Managed("Node.Carried", OUTPUT, TRUE, TRUE, FALSE);
  // The carried node and its panel are two different nodes: the command acts on the first, but the
  // activation is expected on the second.
  CGuiNode *pgnPanel = CarryAlone(ptpCarried);
  ASSERT_NE(pgnPanel, nullptr);
  ASSERT_NE(guiGetNodeParent(ptpCarried), pgnPanel) << "a carried node sits in a page of the panel";
  // Another panel holds the activation.
  CGuiNode *pgnOther = CarryAlone(NewPanel({200, 200, 300, 300}));
  // Takes the activation away from the first panel. If that panel were still active from being
  // created, the last check would prove nothing.
  guiGetActivationAugment(pgnOther)->RequestActivation(IDENT());
  RunAfterDispatch();
  ASSERT_TRUE(IsActive(pgnOther));
  ASSERT_FALSE(IsActive(pgnPanel));
  // With the list of last active nodes empty, the command cannot find the panel there and has to
  // reach it from the carried node.
  de_pdeImpl->de_aiLastActive.Clear();
  EXPECT_EQ(Run("Command.ShowManagedGroup[ManagedGroup.Output]", OUTPUT), 1u);
  // The activation may land only after the dispatch, so the deferred work runs before the check.
  RunAfterDispatch();
  EXPECT_TRUE(IsActive(pgnPanel));
}

TEST_F(DevEnvPreferences, TheLoadedOrEditedPreferenceReachesEveryManagedNode) {
  const IDENT idState = Id("NodeState.CloseOnlyIfActive");
  // As read from the profile: set before any node is managed.
  dep_pdep->m_bCloseActiveTabOnly = TRUE;
  // Added after the member was set and without an Apply(), so adding a node must itself look at
  // the preference.
  CTestPanel *ptpA = Managed("Node.A", OUTPUT, TRUE, TRUE, FALSE);
  EXPECT_TRUE(guiIsStateBlocked(ptpA, idState)) << "a node managed later follows the preference";
  // Edited in the preferences dialog.
  EditCloseActiveTabOnly(FALSE);
  EXPECT_FALSE(guiIsStateBlocked(ptpA, idState));
  // Added after the edit to FALSE, so the new node must not start from the earlier TRUE.
  CTestPanel *ptpB = Managed("Node.B", "ManagedGroup.Property", FALSE, FALSE, FALSE);
  EXPECT_FALSE(guiIsStateBlocked(ptpB, idState));
  // Both nodes are managed by now, so this edit alone has to reach them, although they are in
  // different groups and the second is hidden and not accessible.
  EditCloseActiveTabOnly(TRUE);
  EXPECT_TRUE(guiIsStateBlocked(ptpA, idState));
  EXPECT_TRUE(guiIsStateBlocked(ptpB, idState));
}

/*
 * Checks how augments are attached to GUI objects and nodes, looked up from handles and detached
 * when either side terminates, and also covers resource filters and the creation hooks of object
 * types. Host and augment refer to each other, through the host's gop_cgopAugments list and the
 * augment's goa_pgoObject, so the tests look at both ends. Terminated objects are queued rather
 * than deleted at once, which is why their fields are still read after guiTerminateObject. A guard
 * counter set up before a misuse counts the reports it causes.
 */
#include "gui/core/nodes/gui_augment.h"

#include <string>
#include <vector>

#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/settings/resource_filter.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/gui/core/run_name.h"

namespace {
class GuiAugment : public GuiCoreTest {};
class GuiObjectCreationHooks : public GuiCoreTest {};
}  // namespace

// A refused attach must leave no trace: both of the augment's pointers stay null, its attach count
// stays 0 and the object does not list it. That is what lets the same augment go to a node
// afterwards.
TEST_F(GuiAugment, NodeAugmentOnAPlainObjectIsRefused) {
  CTestObject *pto = NewTestObject();
  CTestNodeAugment *ptna = NewTestNodeAugment();
  CGuardCounter gc;
  EXPECT_FALSE(guiAttachAugment(pto, ptna));
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(ptna->gna_pgnNode, nullptr);
  EXPECT_EQ(ptna->goa_pgoObject, nullptr);
  EXPECT_EQ(ptna->tna_ctAttached, 0);
  EXPECT_EQ(guiFindAugment(pto, ptna->goa_idIdentifier), nullptr);
  // Refused, it can be attached elsewhere.
  CTestNode *ptn = NewTestNode();
  EXPECT_TRUE(guiAttachAugment(ptn, ptna));
  guiTerminateObject(pto);
  guiTerminateObject(ptn);
}

TEST_F(GuiAugment, NodeAugmentFollowsItsNodeAndLeavesAtTermination) {
  CTestNode *ptn = NewTestNode();
  CTestNodeAugment *ptna = NewTestNodeAugment();
  EXPECT_TRUE(guiAttachAugment(ptn, ptna));
  EXPECT_EQ(ptna->gna_pgnNode, ptn);
  EXPECT_EQ(ptna->GetNode(), ptn);
  EXPECT_EQ(ptna->tna_ctAttached, 1);
  guiTerminateObject(ptn);
  // Detached before it was queued, by its own pre-termination.
  EXPECT_EQ(ptna->gna_pgnNode, nullptr);
  EXPECT_EQ(ptna->goa_pgoObject, nullptr);
  EXPECT_EQ(ptna->tna_ctDetached, 1);
  EXPECT_TRUE(guiIsObjectTerminated(ptna));
  CGuardCounter gc;
  // Asking a detached augment for its node answers null and is reported once.
  EXPECT_EQ(ptna->GetNode(), nullptr);
  EXPECT_EQ(gc.Count(), 1);
}

// Terminating an augment takes it out of its host's list and leaves its sibling in place.
// Terminating the host then takes the sibling along.
TEST_F(GuiAugment, AugmentTerminatedAloneLeavesItsHost) {
  CTestObject *pto = NewTestObject();
  CTestAugment *ptaA = NewTestAugment("Augment.A");
  CTestAugment *ptaB = NewTestAugment("Augment.B");
  guiAttachAugment(pto, ptaA);
  guiAttachAugment(pto, ptaB);
  guiTerminateObject(ptaA);
  EXPECT_EQ(ptaA->goa_pgoObject, nullptr);
  ASSERT_EQ(pto->go_pgop->gop_cgopAugments.Count(), 1);
  EXPECT_EQ(pto->go_pgop->gop_cgopAugments[0], ptaB);
  guiTerminateObject(pto);
  EXPECT_TRUE(guiIsObjectTerminated(ptaB));
}

TEST_F(GuiAugment, AugmentThatStaysAttachedIsDetachedByItsHostsTermination) {
  CTestObject *pto = NewTestObject();
  CStubbornAugment *psa = NewTestPair<CStubbornAugment, ITestAugment>("Augment.Stubborn");
  // Set by hand, since attaching refuses an augment whose identifier is empty.
  psa->goa_idIdentifier = IDENT::FromText("Augment.Stubborn");
  guiAttachAugment(pto, psa);
  CGuardCounter gc;
  guiTerminateObject(pto);
  // The one report is for the augment that was still attached; the host's termination carries on
  // and empties its list all the same.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(psa->goa_pgoObject, nullptr);
  EXPECT_EQ(pto->go_pgop->gop_cgopAugments.Count(), 0);
  EXPECT_TRUE(guiIsObjectTerminated(psa));
  // The host and its augment, each queued once.
  EXPECT_EQ(guiGetDeferredDestructionCount(), 2);
}

TEST_F(GuiAugment, LookupsFromHandles) {
  CTestNode *ptn = NewTestNode();
  CTestAugment *pta = NewTestAugment("Augment.A");
  IGuiObject *pgoiNode = guiGetObjectInterface(ptn);
  IGuiObject *pgoiAugment = guiGetObjectInterface(pta);
  // A node's handle and a null handle both answer null, so this lookup also tells whether a handle
  // belongs to an augment.
  EXPECT_EQ(guiGetObjectAugmentImpl(pgoiNode), nullptr);
  EXPECT_EQ(guiGetObjectAugmentImpl(nullptr), nullptr);
  EXPECT_EQ(guiGetObjectAugmentImpl(pgoiAugment), pta);
  EXPECT_EQ(guiGetAugmentInterface(pta), pgoiAugment);
  EXPECT_EQ(guiGetAugmentInterface(ptn), nullptr);
  EXPECT_STREQ(guiGetAugmentIdentifier(pgoiAugment).GetText(), "Augment.A");
  CGuardCounter gc;
  // Reading the identifier is stricter than the lookups above: a handle that is no augment's gives
  // an empty identifier and a report.
  EXPECT_STREQ(guiGetAugmentIdentifier(pgoiNode).GetText(), "");
  EXPECT_EQ(gc.Count(), 1);
  guiTerminateObject(ptn);
  guiTerminateObject(pta);
}

TEST(ResourceFilter, BuiltFromThreeTextsHoldsOneMask) {
  GuiRegisterTestMetadata();
  ResourceFilter rf("Textures", "*.tex;*.tga", "tex;tga");
  ASSERT_EQ(rf.Count(), 1);
  EXPECT_STREQ(rf[0].rm_strDescription.Text(), "Textures");
  EXPECT_STREQ(rf[0].rm_strMasks.Text(), "*.tex;*.tga");
  EXPECT_STREQ(rf[0].rm_strExtensions.Text(), "tex;tga");
  EXPECT_STREQ(rf[0].rm_strExtra.Text(), "");
}

// The filter grows from Fonts to Fonts, Textures, then All known types goes in front. With the
// copy of Textures before that, four entries are left, the first and last alike.
TEST(ResourceFilter, InsertFrontAndResizeKeepOrder) {
  GuiRegisterTestMetadata();
  ResourceFilter rf(ResourceMask("Fonts", "*.fnt", "fnt"));
  rf.Add("Textures", "*.tex", "tex");
  rf.InsertFront(ResourceMask("All known types", "*.fnt;*.tex", "fnt;tex", "<...>"));
  // A mask of the filter itself goes in front too.
  rf.InsertFront(rf[2]);
  ASSERT_EQ(rf.Count(), 4);
  const char *astrExpected[] = {"Textures", "All known types", "Fonts", "Textures"};
  for (INDEX i = 0; i < 4; i++) EXPECT_STREQ(rf[i].rm_strDescription.Text(), astrExpected[i]) << i;
  EXPECT_STREQ(rf[1].rm_strExtra.Text(), "<...>");
  // Shrinking cuts from the end, so Fonts and the last Textures go.
  rf.Resize(2);
  EXPECT_EQ(rf.Count(), 2);
  EXPECT_STREQ(rf[1].rm_strDescription.Text(), "All known types");
  // Growing again adds an empty mask; the Fonts entry that stood at index 2 does not come back.
  rf.Resize(3);
  EXPECT_STREQ(rf[2].rm_strDescription.Text(), "");
  const VirtualResource vr("Models/Box.mdl", "Box");
  EXPECT_STREQ(vr.vr_strSecond.Text(), "Box");
}

namespace {
// Both hooks write to one log, so their order relative to each other can be read from it.
struct HookLog {
  std::vector<std::string> hl_astr;
};
void HookFirst(void *pvLog, IGuiObject *pgoi) {
  static_cast<HookLog *>(pvLog)->hl_astr.push_back(std::string("first:") + pgoi->goi_id.GetText());
}
void HookSecond(void *pvLog, IGuiObject *pgoi) {
  static_cast<HookLog *>(pvLog)->hl_astr.push_back(std::string("second:") + pgoi->goi_id.GetText());
}
}  // namespace

TEST_F(GuiObjectCreationHooks, RunInRegistrationOrderForTheirTypeOnly) {
  // Hooks stay registered for the rest of the program: each run hooks types
  // of its own, so that a repeated run meets none of an earlier run's hooks.
  static HookLog hl;
  // The log is static because the registered hooks keep its address after this test ends, so a
  // repeated run has to empty it by hand.
  hl.hl_astr.clear();
  // The other type's name starts with the hooked one's.
  const std::string strA = RunName("Test.HookedA"), strAB = strA + "B";
  // HookSecond is registered before HookFirst, so the expected order follows registration and not
  // the names.
  guiRegisterCreationHook(IDENT::FromText(strA.c_str()), &hl, &HookSecond);
  guiRegisterCreationHook(IDENT::FromText(RunName("Test.HookedB").c_str()), &hl, &HookFirst);
  guiRegisterCreationHook(IDENT::FromText(strA.c_str()), &hl, &HookFirst);
  CTestObject *ptoA = NewTestPair<CTestObject, ITestObject>(strA.c_str());
  CTestObject *ptoOther = NewTestPair<CTestObject, ITestObject>(strAB.c_str());
  // The hooks are run by hand. If creating the pair ran them as well, each would be in the log
  // twice.
  guiRunCreationHooks(guiGetObjectInterface(ptoA));
  guiRunCreationHooks(guiGetObjectInterface(ptoOther));
  EXPECT_EQ(hl.hl_astr, (std::vector<std::string>{"second:" + strA, "first:" + strA}));
  CGuardCounter gc;
  guiRunCreationHooks(nullptr);
  // An empty identifier names no type; this and the null handle above are each reported once.
  guiRegisterCreationHook(IDENT(), &hl, &HookFirst);
  EXPECT_EQ(gc.Count(), 2);
  guiTerminateObject(ptoA);
  guiTerminateObject(ptoOther);
}

/*
 * Checks how object and control types are registered by name and then created from that name. The
 * registered callbacks write into one shared log, or raise a shared counter, and the tests compare
 * the text with the expected order of calls. Registrations last as long as the process, so tests
 * that depend on a first registration use a fresh process or names of their own. Objects made
 * through a handle are terminated through the object behind it.
 */
#include "gui/core/type_registry.h"

#include <cstdio>
#include <string>

#include "core/log/console.h"
#include "core/log/fatal.h"
#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/node_functions.h"
#include "os/os_message_box.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/gui/core/run_name.h"
#include "tests/support/fresh_process.h"

namespace {
class TypeRegistry : public GuiNodeTest {};

// Shared by the tests of the process, so a test clears it right before the calls whose order it
// checks.
std::string &RegistryLog(void) {
  static std::string str;
  return str;
}

INDEX &SetUpCount(void) {
  static INDEX ct = 0;
  return ct;
}

void SharedSetUp(void) { SetUpCount()++; }
void BracketSetUp(void) {}
CGuiObject *NewObject(void) { return new (mdGetType<CTestObject>()) CTestObject; }
// The mark in to_strLog is how a test tells which of two factories made the object.
CGuiObject *NewMarkedObject(void) {
  CTestObject *pto = new (mdGetType<CTestObject>()) CTestObject;
  pto->to_strLog = "second factory";
  return pto;
}
IGuiObject *NewHandle(void) { return new (mdGetType<ITestObject>()) ITestObject; }
void Begin(IDENT idType, IGuiObject *) { RegistryLog() += std::string("begin:") + idType.GetText() + " "; }
void End(IDENT idType, IGuiObject *) { RegistryLog() += std::string("end:") + idType.GetText() + " "; }
void Hook(void *, IGuiObject *pgoi) { RegistryLog() += std::string("hook:") + pgoi->goi_id.GetText() + " "; }

CGuiNode *NewControl(void) { return new (mdGetType<CTestNode>()) CTestNode; }
void NoSetUp(IDENT) {}
// Besides logging, it adds the type to the node's own name, which proves that the callbacks of a
// whole chain received the same node. The cast holds because NewControl makes a CTestNode.
void PostCreate(IDENT idType, CGuiNode *pgn) {
  RegistryLog() += std::string("post:") + idType.GetText() + " ";
  static_cast<CTestNode *>(pgn)->tn_strName += std::string(idType.GetText()) + ";";
}

// Terminates the object a created handle stands for.
void TerminateHandle(IGuiObject *pgoi) {
  // Termination takes the object, not the handle. A null handle is passed over, so a failed
  // creation does not crash the clean-up.
  if (pgoi != nullptr) guiTerminateObject(pgoi->goi_pgo);
}
}  // namespace

TEST_F(TypeRegistry, SharedSetUpRunsOnceAndReRegistrationReplacesTheFactory) {
  // The set-up runs for the first type of the program that names it, and
  // types stay registered until the program ends: checked in a process where
  // no earlier test or run registered these types or named the set-up.
  ExpectInFreshProcess([] {
    const IDENT idA = IDENT::FromText("Control.RegA");
    const IDENT idB = IDENT::FromText("Control.RegB");
    guiRegisterObjectType(idA, IDENT::FromText("Control.Base"), &NewObject, &NewHandle, &Begin, nullptr, &SharedSetUp);
    guiRegisterObjectType(idB, IDENT(), &NewObject, &NewHandle, &Begin, nullptr, &SharedSetUp);
    // Two types name the same set-up function, and it ran for the first of them only.
    EXPECT_EQ(SetUpCount(), 1);
    // Registering a known type again swaps its factory without repeating the set-up. The empty
    // base given here does not erase the earlier "Control.Base", as the check below shows.
    guiRegisterObjectType(idA, IDENT(), &NewMarkedObject, &NewHandle, &Begin, &End, &SharedSetUp);
    EXPECT_EQ(SetUpCount(), 1);
    EXPECT_STREQ(guiGetObjectBaseType(idA).GetText(), "Control.Base");
    IGuiObject *pgoi = guiCreateObject(idA);
    ASSERT_NE(pgoi, nullptr);
    EXPECT_EQ(pgoi->goi_id, idA);
    EXPECT_EQ(static_cast<CTestObject *>(pgoi->goi_pgo)->to_strLog, "second factory");
    EXPECT_EQ(guiGetObjectInterface(pgoi->goi_pgo), pgoi);
    TerminateHandle(pgoi);
  });
}

TEST_F(TypeRegistry, UnregisteredTypeGivesNullAndOneReport) {
  CGuardCounter gc;
  // Three failed creations of one type must give a single report, so the loop would show a
  // repeated one.
  for (INDEX i = 0; i < 3; i++) EXPECT_EQ(guiCreateObject(IDENT::FromText("Control.Unregistered")), nullptr);
  EXPECT_EQ(gc.Count(), 1);
}

TEST_F(TypeRegistry, CreationBracketRunsTheEndAndTheHooks) {
  // Types and hooks stay registered until the program ends: the run's own
  // types have none of an earlier run's hooks.
  const IDENT idWithEnd = RunId("Control.WithEnd");
  const IDENT idWithoutEnd = RunId("Control.WithoutEnd");
  guiRegisterObjectType(idWithEnd, IDENT(), &NewObject, &NewHandle, &Begin, &End, &BracketSetUp);
  guiRegisterObjectType(idWithoutEnd, IDENT(), &NewObject, &NewHandle, &Begin, nullptr, &BracketSetUp);
  // The hook belongs to the type that has no end callback, so the log shows both ways a creation
  // can finish.
  guiRegisterCreationHook(idWithoutEnd, nullptr, &Hook);
  RegistryLog().clear();
  for (IDENT id : {idWithEnd, idWithoutEnd}) {
    IGuiObject *pgoi = guiCreateObject(id);
    // Begins the creation; the scoped object on the next line finishes it. Its braces close before
    // the handle is terminated, so the end callback and the hook still find a live object.
    guiBeginObjectCreation(pgoi);
    { const CGuiObjectCreation goc(pgoi); }
    TerminateHandle(pgoi);
  }
  const std::string strWithEnd = idWithEnd.GetText(), strWithoutEnd = idWithoutEnd.GetText();
  EXPECT_EQ(RegistryLog(),
            "begin:" + strWithEnd + " end:" + strWithEnd + " begin:" + strWithoutEnd + " hook:" + strWithoutEnd + " ");
}

TEST_F(TypeRegistry, ControlTypesRunTheirAncestorsPostCreateFirst) {
  // Builds the chain Grand, Parent, Own, and an Orphan whose base is not registered.
  guiRegisterControlType(IDENT::FromText("Control.Grand"), IDENT(), &NewControl, &NoSetUp, &PostCreate);
  guiRegisterControlType(IDENT::FromText("Control.Parent"), IDENT::FromText("Control.Grand"), &NewControl, &NoSetUp,
                         &PostCreate);
  guiRegisterControlType(IDENT::FromText("Control.Own"), IDENT::FromText("Control.Parent"), &NewControl, &NoSetUp,
                         &PostCreate);
  guiRegisterControlType(IDENT::FromText("Control.Orphan"), IDENT::FromText("Control.Missing"), &NewControl, &NoSetUp,
                         &PostCreate);
  RegistryLog().clear();
  CGuiNode *pgn =
      guiCreateControlAt(gnt_ptnRoot, IDENT::FromText("Control.Own"), {1, 2, 30, 40}, IDENT::FromText("Ident.Own"));
  ASSERT_NE(pgn, nullptr);
  // One creation runs three callbacks, from the oldest ancestor down to the type itself.
  EXPECT_EQ(RegistryLog(), "post:Control.Grand post:Control.Parent post:Control.Own ");
  EXPECT_EQ(static_cast<CTestNode *>(pgn)->tn_strName, "Control.Grand;Control.Parent;Control.Own;");
  EXPECT_EQ(guiGetNodeParent(pgn), gnt_ptnRoot);
  EXPECT_TRUE(guiIsNodeInitialized(pgn));
  EXPECT_STREQ(guiGetNodeIdentifier(pgn).GetText(), "Ident.Own");
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  EXPECT_EQ(box, (Box2l{1, 2, 30, 40}));
  RegistryLog().clear();
  CGuiNode *pgnOrphan = guiNewControlOfType(IDENT::FromText("Control.Orphan"));
  // An unknown base ends the chain quietly: the type's own callback still runs.
  EXPECT_EQ(RegistryLog(), "post:Control.Orphan ");
  // This control was made without a parent, so the test terminates it itself.
  guiTerminateObject(pgnOrphan);
}

TEST_F(TypeRegistry, UnregisteredControlTypeIsFatal) {
  // The statement runs in a child process, so neither the exit nor the replaced message box hook
  // affects other tests. The empty hook keeps a dialog from waiting for a click.
  EXPECT_EXIT(
      {
        os_pfMessageBoxHook = [](const char *, const char *) {};
        guiNewControlOfType(IDENT::FromText("Control.Nowhere"));
      },
      testing::ExitedWithCode(1), "");
}

TEST(GuiNodeAlign, DefaultsToLeftAndCenter) {
  const CGNodeAlign gna;
  EXPECT_EQ(gna.gna_gnah, GNAH_LEFT);
  EXPECT_EQ(gna.gna_gnav, GNAV_CENTER);
  // The two differ only in the vertical part, so the comparison has to look at that field too.
  EXPECT_FALSE(gna == (CGNodeAlign{GNAH_LEFT, GNAV_TOP}));
}

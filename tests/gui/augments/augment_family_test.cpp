/*
 * Checks what the augment kinds have in common: registration, creation on a node, the answers to
 * null or foreign handles, detaching when the node ends, and closing a creation that an exception
 * cuts short. Recording classes registered under test-only names show which factory made an object
 * and in which order the detach hooks run. Their log and the set-up counter are static and outlive
 * a test, so tests clear the log or compare counts before and after.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/meta/types/declare.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/augments/state/identifier_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/layout/logical_tracker_augment.h"
#include "gui/core/nodes/creation_hooks.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
// A kind that records its hooks: "<name>:detach<+ when its node was still
// set>".
class IRecordingAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};
class CRecordingAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  static std::string ra_strLog;
  // The name comes from the identifier NewRecording stored, so two kinds sharing this class can be
  // told apart. An entry reads "Augment.TestRecordingA:detach+ ", and its trailing space separates
  // it from the next.
  void OnDetachedFromNode(CGuiNode *pgn) override {
    ra_strLog += goa_idIdentifier.GetText();
    ra_strLog += gna_pgnNode == pgn ? ":detach+ " : ":detach- ";
  }
};
std::string CRecordingAugment::ra_strLog;
// Adds no behaviour; its separate type is what tells a test that a replaced factory was used.
class COtherRecordingAugment : public CRecordingAugment {
public:
  MD_DECLARE_TYPE()
};

// The kind's identifier is the augment's from construction on, as the
// family's classes set it.
template <class C, const char *KIND> CGuiObject *NewRecording(void) {
  C *pra = new (mdGetType<C>()) C;
  pra->goa_idIdentifier = IDENT::FromText(KIND);
  return pra;
}
// The names are arrays because a string literal cannot be a template argument. Each one gives
// NewRecording its own plain function, which fits a factory pointer that has no room for a name.
constexpr char FIRST[] = "Augment.TestRegisteredFirst";
constexpr char SECOND[] = "Augment.TestRegisteredSecond";
constexpr char KIND_A[] = "Augment.TestRecordingA";
constexpr char KIND_B[] = "Augment.TestRecordingB";
constexpr char THROWING[] = "Augment.TestThrowing";
IGuiObject *NewRecordingHandle(void) { return new (mdGetType<IRecordingAugment>()) IRecordingAugment; }

INDEX g_ctSetUps = 0;
void CountSetUp(void) { g_ctSetUps++; }

IRecordingAugment *AddRecording(CGuiNode *pgn, const char *strKind) {
  return guiCreateAttachedAugment<IRecordingAugment>(pgn, IDENT::FromText(strKind));
}

// Every kind registered here passes the same CountSetUp, which makes it a shared set-up, and the
// same handle factory. Only the name and the implementation factory differ.
void RegisterRecording(const char *strKind, GuiCreateImplementation pfImpl) {
  guiRegisterObjectType(IDENT::FromText(strKind), guiAugmentBaseType(), pfImpl, &NewRecordingHandle,
                        &guiNoCreationBracket, nullptr, &CountSetUp);
}

class AugmentFamily : public AugmentFixture {};
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  // The block names the module whose declarations AugmentRegisterTestMetadata processes, so these
  // types become known together with the fixture's own panel types.
  MD_CLASS(IRecordingAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CRecordingAugment, CGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(COtherRecordingAugment, CRecordingAugment, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(AugmentFamily, TheKindsAreRegisteredAtStartUp) {
  for (const char *strKind :
       {"Augment.Locker", "Augment.Blocker", "Augment.Holder", "Augment.LogicalTracker", "Augment.Identifier"}) {
    SCOPED_TRACE(strKind);
    EXPECT_EQ(guiGetObjectBaseType(IDENT::FromText(strKind)), IDENT::FromText("Augment.Base"));
  }
}

TEST_F(AugmentFamily, AddingAKindTwiceGivesNullAndKeepsTheFirst) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  EXPECT_EQ(guiGetHolderAugment(ptp), nullptr);
  IHolderAugment *pha = guiAddHolderAugment(ptp);
  ASSERT_NE(pha, nullptr);
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiAddHolderAugment(ptp), nullptr);
  // The bound is at most one, not exactly one, because a place that has already reported adds
  // nothing to the count.
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(guiGetHolderAugment(ptp), pha);
  // Each add function refuses a null node.
  EXPECT_EQ(guiAddLockerAugment(nullptr), nullptr);
  EXPECT_EQ(guiAddBlockerAugment(nullptr), nullptr);
  EXPECT_EQ(guiAddLogicalTrackerAugment(nullptr), nullptr);
}

// Every operation checks its handle; a place reports once however often it
// is reached.
TEST_F(AugmentFamily, NullHandlesGiveTheNeutralValueAndReportOncePerPlace) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  // A handle of another kind is foreign too.
  ILockerAugment *plaForeign = reinterpret_cast<ILockerAugment *>(guiAddHolderAugment(ptp));
  const IDENT idGroup = IDENT::FromText("LockGroup.DisableState");
  // The null handle and the holder passed off as a locker take the same path. The cast changes
  // only the static type, so IsLocked has to find out at run time that the object is not a locker.
  // Each handle gets a fresh counter.
  for (ILockerAugment *pla : {static_cast<ILockerAugment *>(nullptr), plaForeign}) {
    CCodeGuardCounter cgc;
    for (INDEX i = 0; i < 3; i++) EXPECT_FALSE(ILockerAugment::IsLocked(pla));
    EXPECT_LE(cgc.Count(), 1);
  }
  // The calls are stored as plain function pointers, which only lambdas without captures convert
  // to. That is why each one builds its identifier again instead of using idGroup.
  const struct {
    const char *strName;
    void (*pfCall)(void);
  } acase[] = {
      {"Lock", [] { ILockerAugment::Lock(nullptr, IDENT::FromText("LockGroup.DisableState")); }},
      {"Unlock", [] { ILockerAugment::Unlock(nullptr, IDENT::FromText("LockGroup.DisableState")); }},
      {"IsLockedInGroup",
       [] { EXPECT_FALSE(ILockerAugment::IsLockedInGroup(nullptr, IDENT::FromText("LockGroup.DisableState"))); }},
      {"BlockState", [] { IBlockerAugment::BlockState(nullptr, IDENT::FromText("NodeState.Movable")); }},
      {"UnblockState", [] { IBlockerAugment::UnblockState(nullptr, IDENT::FromText("NodeState.Movable")); }},
      {"IsStateBlocked",
       [] { EXPECT_FALSE(IBlockerAugment::IsStateBlocked(nullptr, IDENT::FromText("NodeState.Movable"))); }},
      {"GetIdentifier", [] { EXPECT_EQ(IIdentifierAugment::GetIdentifier(nullptr), IDENT()); }},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    CCodeGuardCounter cgc;
    // Three calls in a row show that repetition adds no reports: a guard reporting on each call
    // would bring the count to 3.
    for (INDEX i = 0; i < 3; i++) c.pfCall();
    EXPECT_LE(cgc.Count(), 1);
  }
  // The panel has a holder but no locker, so this is the answer for a node without the augment,
  // not for a bad handle.
  EXPECT_FALSE(guiIsNodeLockedInGroup(ptp, idGroup));
}

TEST_F(AugmentFamily, ASharedSetUpRunsOnceAndReRegisteringReplacesTheFactories) {
  // The counter is never reset and other tests register with the same set-up, so only the
  // difference counts: 1 if this is the first registration in the process, otherwise 0.
  const INDEX ctBefore = g_ctSetUps;
  RegisterRecording(FIRST, &NewRecording<CRecordingAugment, FIRST>);
  RegisterRecording(SECOND, &NewRecording<CRecordingAugment, SECOND>);
  // Once per process: a second fixture run of this test finds it done.
  EXPECT_LE(g_ctSetUps - ctBefore, 1);
  EXPECT_GE(g_ctSetUps, 1);
  const INDEX ctAfter = g_ctSetUps;
  RegisterRecording(FIRST, &NewRecording<COtherRecordingAugment, FIRST>);
  EXPECT_EQ(g_ctSetUps, ctAfter);
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText("Augment.TestRegisteredFirst"));
  ASSERT_NE(pgoi, nullptr);
  // COtherRecordingAugment derives from CRecordingAugment, so the check has to name the derived
  // class; an object from the old factory would pass a check for the base.
  EXPECT_TRUE(guiIsObjectOfType(guiGetObjectImpl(pgoi), mdGetType<COtherRecordingAugment>()));
  // This object was created without a node, so no node's termination would end it.
  guiTerminateObject(guiGetObjectImpl(pgoi));
}

TEST_F(AugmentFamily, TerminatingANodeDetachesItsAugmentsLastToFirst) {
  RegisterRecording(KIND_A, &NewRecording<CRecordingAugment, KIND_A>);
  RegisterRecording(KIND_B, &NewRecording<CRecordingAugment, KIND_B>);
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  ASSERT_NE(AddRecording(ptp, "Augment.TestRecordingA"), nullptr);
  ASSERT_NE(AddRecording(ptp, "Augment.TestRecordingB"), nullptr);
  // Cleared after both additions, so the log holds only what the termination causes.
  CRecordingAugment::ra_strLog.clear();
  guiTerminateNode(ptp);
  // A was added first and B second, so B comes first here. Both plus signs show that the node
  // pointer was still set when the hook ran.
  EXPECT_EQ(CRecordingAugment::ra_strLog, "Augment.TestRecordingB:detach+ Augment.TestRecordingA:detach+ ");
}

TEST_F(AugmentFamily, AnExceptionWhileAddingStillClosesTheCreation) {
  // Static because the hook below captures nothing and can only reach static storage. It is zeroed
  // on each run because the hook stays registered from an earlier one.
  static INDEX s_ctClosed = 0;
  s_ctClosed = 0;
  const IDENT idKind = IDENT::FromText("Augment.TestThrowing");
  RegisterRecording(THROWING, &NewRecording<CRecordingAugment, THROWING>);
  // Registers the hook once per process; a second registration could count one closing twice.
  static BOOL s_bHooked = FALSE;
  if (!s_bHooked) {
    guiRegisterCreationHook(idKind, nullptr, [](void *, IGuiObject *) { s_ctClosed++; });
    s_bHooked = TRUE;
  }
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  // The callback runs while the creation is still open, so its throw leaves
  // guiCreateAttachedAugment halfway through. The closing hook must run exactly once on that path,
  // and the exception must still reach the caller.
  EXPECT_THROW(guiCreateAttachedAugment<IRecordingAugment>(
                   ptp, idKind, [](IRecordingAugment *) { throw std::runtime_error("while adding"); }),
               std::runtime_error);
  EXPECT_EQ(s_ctClosed, 1);
  // The augment was attached before the throw and stays with its node.
  EXPECT_NE(guiGetNodeAugmentOfKind<IRecordingAugment>(ptp, idKind), nullptr);
}

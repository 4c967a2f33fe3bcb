/*
 * Tests the life of a GUI object: its pairing with a handle, messages, augments, the steps of
 * termination and the deferred destruction that finally deletes it. guiTerminateObject runs the
 * events and queues the object, while memory and handle stay valid until
 * guiRunDeferredDestruction, so the tests go on reading logs and flags of terminated objects.
 * Order is checked through text logs, one kept by the object for its own steps and others filled
 * by subscribers. Guard counters count the reports of misuse.
 */
#include "gui/core/nodes/gui_object.h"

#include <string>
#include <vector>

#include "core/meta/types/data_type.h"
#include "gui/core/input/gui_events.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/ident_text.h"

namespace {
class GuiObject : public GuiCoreTest {};

struct SubscriberLog {
  std::string sl_str;
};

// Notes that a call came, not which event it was, so the tests count the marks.
ULONG ObjectLogEvent(void *pvLog, CGuiObject *) {
  static_cast<SubscriberLog *>(pvLog)->sl_str += "E ";
  return 0;
}

// The 2 can be told apart from the handler's 1 when the answers are combined.
ULONG ReturnTwo(void *, CGuiObject *) { return 2; }

// The live objects and bytes charged to a data type.
std::pair<SLONG, SLONG> Tally(CDataType *pdt) { return {pdt->dt_mcMemory.dtm_ctLive, pdt->dt_mcMemory.dtm_slBytes}; }

// Terminates the object again from its pre-termination message.
ULONG TerminateAgain(void *, CGuiObject *pgo) {
  // This call has to be turned away. If it ran the steps again, it would send the same message and
  // end up here without end.
  guiTerminateObject(pgo);
  return 0;
}
}  // namespace

TEST_F(GuiObject, PairLinksBothWays) {
  CTestObject *pto = NewTestObject();
  IGuiObject *pgoi = guiGetObjectInterface(pto);
  ASSERT_NE(pgoi, nullptr);
  EXPECT_EQ(guiGetObjectImpl(pgoi), pto);
  EXPECT_EQ(guiGetObjectImplNoCheck(pgoi), pto);
  EXPECT_STREQ(pgoi->goi_id.GetText(), "Test.Object");
  EXPECT_NE(guiGetObjectEventHolder(pto), nullptr);
  const CMetaPointer mp = guiGetObjectMetaPointer(pgoi);
  // The pointer carries the concrete type of the object, although it was made from a general
  // handle.
  EXPECT_EQ(mp.mp_pdtType, mdGetType<CTestObject>());
  EXPECT_EQ(mp.mp_pvObject, pto);
  EXPECT_FALSE(guiIsObjectTerminated(pto));
  // Null counts as terminated, so callers can test a pointer without checking it for null first.
  EXPECT_TRUE(guiIsObjectTerminated(nullptr));
  Destroy(pto);
}

// The handler's 1 and the subscribers' 0 and 2 combine to 3. With the handler at 0, the result is
// 2. A nonzero answer stops nobody: the logging subscriber runs both times. A message without
// subscribers still reaches the handler.
TEST_F(GuiObject, SendMessageRunsHandlerAndEverySubscriber) {
  CTestObject *pto = NewTestObject();
  SubscriberLog sl;
  guiSubscribeEvent(pto, Id("Message.Probe"), &sl, &ObjectLogEvent);
  guiSubscribeEvent(pto, Id("Message.Probe"), nullptr, &ReturnTwo);
  pto->to_bHandleResult = 1;
  EXPECT_EQ(guiSendMessageImpl(pto, Id("Message.Probe")), 3);
  pto->to_bHandleResult = 0;
  EXPECT_EQ(guiGetObjectInterface(pto)->SendMessage(Id("Message.Probe")), 2);
  EXPECT_EQ(guiSendMessageImpl(pto, Id("Message.Other")), 0);
  EXPECT_EQ(pto->to_strLog, "H:Message.Probe H:Message.Probe H:Message.Other ");
  EXPECT_EQ(sl.sl_str, "E E ");
  Destroy(pto);
}

// Each of the first three messages is followed by the object's own step, logged as one letter. The
// subscriber sees four events, the object's handler three.
TEST_F(GuiObject, TerminationRunsItsStepsInOrder) {
  CTestObject *pto = NewTestObject();
  SubscriberLog sl;
  for (const char *str : {"Event.PreTerminate", "Event.Terminate", "Event.PostTerminate", "Event.Destroyed"}) {
    guiSubscribeEvent(pto, Id(str), &sl, &ObjectLogEvent);
  }
  guiTerminateObject(pto);
  // Destroyed reaches the subscriptions only, not the message handler.
  EXPECT_EQ(pto->to_strLog, "H:Event.PreTerminate P H:Event.Terminate T H:Event.PostTerminate D ");
  EXPECT_EQ(sl.sl_str, "E E E E ");
  // Compared for equality, so no flag from the steps along the way may be left set.
  EXPECT_EQ(pto->go_pgop->gop_ulFlags, ULONG(GOF_DESTROYED));
  EXPECT_TRUE(guiIsObjectTerminated(pto));
  // Until deferred destruction the handle still resolves.
  EXPECT_EQ(guiGetObjectImpl(guiGetObjectInterface(pto)), pto);
  EXPECT_EQ(guiGetDeferredDestructionCount(), 1);
}

TEST_F(GuiObject, TerminatingTwiceReportsOnceAndQueuesOnce) {
  CTestObject *pto = NewTestObject();
  guiTerminateObject(pto);
  CGuardCounter gc;
  guiTerminateObject(pto);
  guiTerminateObject(pto);
  // The two extra calls make one report between them, and neither runs a step nor queues the
  // object again.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(guiGetDeferredDestructionCount(), 1);
  EXPECT_EQ(pto->to_strLog, "H:Event.PreTerminate P H:Event.Terminate T H:Event.PostTerminate D ");
}

// The nested call is reported and does nothing else. The outer one goes on from where it was, so
// each step is logged once and the object is queued once.
TEST_F(GuiObject, TerminationFromPreTerminateIsReportedAndTheOuterFinishes) {
  CTestObject *pto = NewTestObject();
  guiSubscribeEvent(pto, Id("Event.PreTerminate"), nullptr, &TerminateAgain);
  CGuardCounter gc;
  guiTerminateObject(pto);
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(pto->to_strLog, "H:Event.PreTerminate P H:Event.Terminate T H:Event.PostTerminate D ");
  EXPECT_EQ(pto->go_pgop->gop_ulFlags, ULONG(GOF_DESTROYED));
  EXPECT_EQ(guiGetDeferredDestructionCount(), 1);
}

TEST_F(GuiObject, AugmentsAreTerminatedLastAttachedFirstBeforeTheHostIsQueued) {
  CTestObject *pto = NewTestObject();
  std::string strLog;
  for (const char *str : {"Augment.A", "Augment.B", "Augment.C"}) {
    CTestAugment *pta = NewTestAugment(str);
    // The augments write to the same string as the host's subscribers below, which makes their
    // order relative to each other visible.
    pta->ta_pstrLog = &strLog;
    EXPECT_TRUE(guiAttachAugment(pto, pta));
  }
  // The host's own steps first, then its augments, then the host's queueing.
  pto->to_strLog.clear();
  struct Probe {
    static ULONG OnPostTerminate(void *pvLog, CGuiObject *) {
      *static_cast<std::string *>(pvLog) += "host:PostTerminate ";
      return 0;
    }
    static ULONG OnDestroyed(void *pvLog, CGuiObject *) {
      *static_cast<std::string *>(pvLog) += "host:Destroyed ";
      return 0;
    }
  };
  guiSubscribeEvent(pto, Id("Event.PostTerminate"), &strLog, &Probe::OnPostTerminate);
  guiSubscribeEvent(pto, Id("Event.Destroyed"), &strLog, &Probe::OnDestroyed);
  guiTerminateObject(pto);
  // Augments go in the reverse of their attach order, after the host's PostTerminate and before
  // its Destroyed.
  EXPECT_EQ(strLog, "host:PostTerminate Augment.C:T Augment.B:T Augment.A:T host:Destroyed ");
  EXPECT_EQ(pto->go_pgop->gop_cgopAugments.Count(), 0);
  // Three augments and the host.
  EXPECT_EQ(guiGetDeferredDestructionCount(), 4);
}

TEST_F(GuiObject, DeferredDestructionDeletesInQueueOrderAndTalliesReturn) {
  CDataType *apdt[] = {mdGetType<CTestObject>(), mdGetType<ITestObject>(),  mdGetType<CGuiObjectPrivate>(),
                       mdGetType<CICEHolder>(),  mdGetType<CTestAugment>(), mdGetType<ITestAugment>()};
  std::vector<std::pair<SLONG, SLONG>> aTallies;
  for (CDataType *pdt : apdt) {
    ASSERT_NE(pdt, nullptr);
    // Taken before the first object is made, so after the destruction both live count and bytes
    // must be back at exactly these values.
    aTallies.push_back(Tally(pdt));
  }
  std::vector<const void *> apvDeleted;
  // A static of the class, because the objects are gone by the time their deletion is checked. It
  // points at a local vector and is therefore reset after the run.
  CTestObject::to_papvDeleted = &apvDeleted;
  CTestObject *ptoFirst = NewTestObject();
  CTestObject *ptoSecond = NewTestObject();
  CTestObject *ptoThird = NewTestObject();
  // The augment and the subscription give the tallies more to cover than plain objects.
  guiAttachAugment(ptoSecond, NewTestAugment("Augment.A"));
  guiSubscribeEvent(ptoThird, Id("Event.Any"), nullptr, &ReturnTwo);
  // Terminated in another order than created, so the list of deletions shows that the queue
  // decides.
  guiTerminateObject(ptoThird);
  guiTerminateObject(ptoFirst);
  guiTerminateObject(ptoSecond);
  IGuiObject *pgoiFirst = guiGetObjectInterface(ptoFirst);
  EXPECT_EQ(pgoiFirst->goi_pgo, ptoFirst);
  guiRunDeferredDestruction();
  CTestObject::to_papvDeleted = nullptr;
  // The objects no longer exist here; their addresses are compared, not followed.
  EXPECT_EQ(apvDeleted, (std::vector<const void *>{ptoThird, ptoFirst, ptoSecond}));
  EXPECT_EQ(guiGetDeferredDestructionCount(), 0);
  for (size_t i = 0; i < std::size(apdt); i++) {
    EXPECT_EQ(Tally(apdt[i]), aTallies[i]) << apdt[i]->GetName().GetText();
  }
}

// An augment without an identifier is refused, and so is one that already has a host. Detaching
// has to name the actual host.
TEST_F(GuiObject, AttachAndDetachGuards) {
  CTestObject *pto = NewTestObject();
  CTestObject *ptoOther = NewTestObject();
  CTestAugment *pta = NewTestAugment("Augment.A");
  CTestAugment *ptaNameless = NewTestAugment("Augment.B");
  ptaNameless->goa_idIdentifier = IDENT();
  CGuardCounter gc;
  EXPECT_FALSE(guiAttachAugment(pto, ptaNameless));
  EXPECT_TRUE(guiAttachAugment(pto, pta));
  EXPECT_FALSE(guiAttachAugment(ptoOther, pta));  // already attached
  // The three attach calls above make one report in all; the detach from the wrong host adds the
  // second.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(guiFindAugment(pto, Id("Augment.A")), pta);
  EXPECT_EQ(guiFindAugment(pto, Id("Augment.B")), nullptr);
  guiDetachAugment(ptoOther, pta);  // not its host
  EXPECT_EQ(gc.Count(), 2);
  guiDetachAugment(pto, pta);
  EXPECT_EQ(pta->goa_pgoObject, nullptr);
  EXPECT_EQ(guiFindAugment(pto, Id("Augment.A")), nullptr);
  // The list type is spelled out because pointers to different classes would not deduce a common
  // one. All four are terminated, attached or not.
  for (CGuiObject *pgo : std::initializer_list<CGuiObject *>{pto, ptoOther, pta, ptaNameless}) guiTerminateObject(pgo);
}

// Collecting goes from the first attached to the last, the reverse of the order in which
// termination takes them.
TEST_F(GuiObject, CollectAugmentsInAttachOrder) {
  CTestObject *pto = NewTestObject();
  CTestAugment *ptaA = NewTestAugment("Augment.A");
  CTestAugment *ptaB = NewTestAugment("Augment.B");
  guiAttachAugment(pto, ptaA);
  guiAttachAugment(pto, ptaB);
  CStaticStackArray<CGuiObjectAugment *> apgoa;
  guiCollectAugments(pto, apgoa);
  ASSERT_EQ(apgoa.Count(), 2);
  EXPECT_EQ(apgoa[0], ptaA);
  EXPECT_EQ(apgoa[1], ptaB);
  guiTerminateObject(pto);
}

// Each of the seven calls gets null where an object or handle is due, answers null, zero or an
// invalid pointer, and together they make seven reports. Terminating null queues nothing.
TEST_F(GuiObject, NullArgumentsGiveNeutralResults) {
  CGuardCounter gc;
  EXPECT_EQ(guiGetObjectImpl(nullptr), nullptr);
  EXPECT_EQ(guiGetObjectInterface(nullptr), nullptr);
  EXPECT_EQ(guiGetObjectEventHolder(nullptr), nullptr);
  EXPECT_FALSE(guiSendMessageImpl(nullptr, Id("Message.Probe")));
  EXPECT_EQ(guiFindAugment(nullptr, Id("Augment.A")), nullptr);
  guiTerminateObject(nullptr);
  EXPECT_FALSE(guiGetObjectMetaPointer(nullptr).IsValid());
  EXPECT_EQ(gc.Count(), 7);
  EXPECT_EQ(guiGetDeferredDestructionCount(), 0);
}

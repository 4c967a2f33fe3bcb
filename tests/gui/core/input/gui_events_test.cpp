/*
 * Checks subscribing to, firing and unsubscribing from events on GUI objects, above all when the
 * subscriber list changes while it is being walked. Subscribers log their names and may run an
 * action in the middle of a firing, so the log shows who was called and the entry count shows what
 * is still stored. Unsubscribing only marks an entry; marked entries are removed when the
 * outermost firing ends, whichever object it was fired on, and several tests look at the list
 * between those two moments.
 */
#include "gui/core/input/gui_events.h"

#include <cstdint>
#include <functional>
#include <string>

#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/ident_text.h"

namespace {
// A subscriber that records its calls and may act on the object while it runs.
struct Subscriber {
  std::string s_strName;
  std::string *s_pstrLog = nullptr;
  // Returned from the callback; distinct bits let a test see which subscribers contributed to the
  // result of a firing.
  ULONG s_ulResult = 0;
  // Optional; runs after the name is logged, so the log keeps the order in which nested calls
  // began.
  std::function<void(CGuiObject *)> s_fAction;
};

ULONG Call(void *pvSubscriber, CGuiObject *pgo) {
  Subscriber &s = *static_cast<Subscriber *>(pvSubscriber);
  *s.s_pstrLog += s.s_strName + " ";
  // Calling an empty std::function throws, hence the test.
  if (s.s_fAction) s.s_fAction(pgo);
  return s.s_ulResult;
}

// Behaves like Call but has another address, so that entries differing only in their callback can
// be told apart.
ULONG OtherCall(void *pvSubscriber, CGuiObject *pgo) { return Call(pvSubscriber, pgo); }

class GuiEvent : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    ge_pto = NewTestObject();
  }
  void TearDown(void) override {
    guiTerminateObject(ge_pto);
    GuiCoreTest::TearDown();
  }
  // Returns the slot so that a test can set its action after subscribing; the action is looked up
  // only when the event fires.
  Subscriber &Add(const char *strName, ULONG ulResult = 0, const char *strEvent = "Event.Probe") {
    Subscriber &s = ge_as[ge_ct++];
    s.s_strName = strName;
    s.s_pstrLog = &ge_strLog;
    s.s_ulResult = ulResult;
    guiSubscribeEvent(ge_pto, Id(strEvent), &s, &Call);
    return s;
  }
  ULONG Fire(const char *strEvent = "Event.Probe") { return guiFireEvent(ge_pto, Id(strEvent)); }
  // Counts every entry of the object's simple list, for all events and including those marked as
  // deleted.
  INDEX SimpleCount(void) { return guiGetObjectEventHolder(ge_pto)->iceh_csice.Count(); }

  CTestObject *ge_pto = nullptr;
  // A fixed array, because the events keep the address of each slot and a growing container would
  // move them. It holds eight, so Add may be called at most eight times in a test.
  Subscriber ge_as[8];
  INDEX ge_ct = 0;
  std::string ge_strLog;
};
}  // namespace

TEST_F(GuiEvent, FiringOrsTheResults) {
  EXPECT_EQ(Fire(), 0u);
  Add("a", 1);
  Add("b", 2);
  Add("other", 4, "Event.Other");
  // 1 | 2 gives 3; the 4 of "other" belongs to a different event and stays out.
  EXPECT_EQ(Fire(), 3u);
  EXPECT_EQ(ge_strLog, "a b ");
  // An object nobody subscribed to fires 0 without a report.
  CTestObject *pto = NewTestObject();
  CGuardCounter gc;
  EXPECT_EQ(guiFireEvent(pto, Id("Event.Probe")), 0u);
  EXPECT_EQ(gc.Count(), 0);
  guiTerminateObject(pto);
}

TEST_F(GuiEvent, EntryAddedDuringFiringRunsInIt) {
  // Takes the last slot directly, out of the way of Add, which fills them from the front.
  Subscriber &sLate = ge_as[7];
  sLate.s_strName = "late";
  sLate.s_pstrLog = &ge_strLog;
  Add("first").s_fAction = [&](CGuiObject *pgo) {
    // Enough entries to make the list grow while it is walked.
    if (SimpleCount() < 40) {
      // One entry plus 20 unrelated ones plus the late one makes 22, so the late one sits at the
      // very end of the grown list.
      for (INDEX i = 0; i < 20; i++) guiSubscribeEvent(pgo, Id("Event.Unrelated"), &sLate, &Call);
      guiSubscribeEvent(pgo, Id("Event.Probe"), &sLate, &Call);
    }
  };
  Fire();
  EXPECT_EQ(ge_strLog, "first late ");
}

TEST_F(GuiEvent, LaterEntryUnsubscribedDuringFiringIsSkippedAndPurgedAfter) {
  Add("first").s_fAction = [&](CGuiObject *pgo) {
    // Slot 1 is filled by the Add below, before the firing runs this action.
    guiUnsubscribeEvent(pgo, Id("Event.Probe"), &ge_as[1], &Call);
    // Marked, still in the list while the firing runs.
    EXPECT_EQ(SimpleCount(), 2);
    EXPECT_TRUE(guiGetObjectEventHolder(pgo)->iceh_csice[1].bice_bDeleted);
  };
  Add("second");
  Fire();
  EXPECT_EQ(ge_strLog, "first ");
  EXPECT_EQ(SimpleCount(), 1);
}

TEST_F(GuiEvent, NestedUnsubscriptionIsPurgedWhenTheOutermostFiringEnds) {
  Add("outer").s_fAction = [&](CGuiObject *pgo) { guiFireEvent(pgo, Id("Event.Inner")); };
  Add("inner", 0, "Event.Inner").s_fAction = [&](CGuiObject *pgo) {
    // The inner subscriber removes itself while its own event is being fired at depth 2.
    guiUnsubscribeEvent(pgo, Id("Event.Inner"), &ge_as[1], &Call);
  };
  ge_as[0].s_fAction = [&](CGuiObject *pgo) {
    guiFireEvent(pgo, Id("Event.Inner"));
    // The inner firing ended at depth 1: nothing was removed yet.
    EXPECT_EQ(SimpleCount(), 2);
    EXPECT_EQ(guiGetEventDispatchDepth(), 1);
  };
  Fire();
  EXPECT_EQ(ge_strLog, "outer inner ");
  // Back at depth 0 the purge has run: only "outer" is left and no purge is pending.
  EXPECT_EQ(SimpleCount(), 1);
  EXPECT_EQ(guiGetEventPurgeCount(), 0);
}

TEST_F(GuiEvent, UnsubscribingADuplicateTripleMarksOnlyTheFirst) {
  Subscriber &s = Add("twice");
  guiSubscribeEvent(ge_pto, Id("Event.Probe"), &s, &Call);
  // Three entries now share the subscriber: Call, Call and OtherCall.
  guiSubscribeEvent(ge_pto, Id("Event.Probe"), &s, &OtherCall);
  EXPECT_EQ(Fire(), 0u);
  EXPECT_EQ(ge_strLog, "twice twice twice ");
  // Both Call entries match, but only the one at index 0 gets marked.
  guiUnsubscribeEvent(ge_pto, Id("Event.Probe"), &s, &Call);
  // No firing runs: marked until the next firing anywhere.
  const CStaticStackArray<CSimpleICE> &asice = guiGetObjectEventHolder(ge_pto)->iceh_csice;
  EXPECT_TRUE(asice[0].bice_bDeleted);
  EXPECT_FALSE(asice[1].bice_bDeleted);
  CTestObject *pto = NewTestObject();
  // Firing on another object, with no subscriber of its own, is enough to purge this one.
  guiFireEvent(pto, Id("Event.Anything"));
  ASSERT_EQ(SimpleCount(), 2);
  // The second Call entry has moved to index 0 and OtherCall to 1, so the purge keeps the order.
  EXPECT_EQ(asice[0].sice_pfCallback, &Call);
  EXPECT_EQ(asice[1].sice_pfCallback, &OtherCall);
  ge_strLog.clear();
  Fire();
  EXPECT_EQ(ge_strLog, "twice twice ");
  // No match is no error.
  guiUnsubscribeEvent(ge_pto, Id("Event.Probe"), nullptr, &Call);
  guiTerminateObject(pto);
}

TEST_F(GuiEvent, EmptyIdentifierOrNullCallbackIsRefusedOnce) {
  CGuardCounter gc;
  guiSubscribeEvent(ge_pto, IDENT(), nullptr, &Call);
  guiSubscribeEvent(ge_pto, Id("Event.Probe"), nullptr, nullptr);
  // Two refused subscriptions give a single report, and neither leaves an entry.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(SimpleCount(), 0);
}

TEST_F(GuiEvent, PaintMouseAndKeyboardListsCarryTheirArguments) {
  struct Seen {
    std::string s_str;
  } seen;
  struct Callbacks {
    static ULONG Paint(void *pv, CGuiObject *, CDrawPort *pdp) {
      // The pointer is only printed as a number and never followed, so the test can pass a made-up
      // 16.
      static_cast<Seen *>(pv)->s_str += "paint:" + std::to_string(reinterpret_cast<uintptr_t>(pdp)) + " ";
      return 1;
    }
    static ULONG Mouse(void *pv, CGuiObject *, MouseEventType met, Vector2l *pv2) {
      static_cast<Seen *>(pv)->s_str +=
          "mouse:" + std::to_string(met) + "@" + std::to_string(pv2->x) + "," + std::to_string(pv2->y) + " ";
      return 4;
    }
  };
  guiSubscribePaintEvent(ge_pto, Id("Event.Paint"), &seen, &Callbacks::Paint, "Desc.Paint");
  guiSubscribeMouseEvent(ge_pto, Id("Event.Mouse"), &seen, &Callbacks::Mouse);
  EXPECT_EQ(guiFirePaintEvent(ge_pto, Id("Event.Paint"), reinterpret_cast<CDrawPort *>(16)), 1u);
  Vector2l v{3, 4};
  EXPECT_EQ(guiFireMouseEvent(ge_pto, Id("Event.Mouse"), MET_LMOUSE_DOWN, &v), 4u);
  guiUnsubscribeMouseEvent(ge_pto, Id("Event.Mouse"), &seen, &Callbacks::Mouse);
  // The unsubscribed mouse entry is skipped, and the end of this firing purges it.
  EXPECT_EQ(guiFireMouseEvent(ge_pto, Id("Event.Mouse"), MET_LMOUSE_DOWN, &v), 0u);
  // Nothing subscribes to the keyboard list; it is only fired.
  EXPECT_EQ(guiFireKeyboardEvent(ge_pto, Id("Event.Keyboard"), KET_KEY_PRESS, 30, 0), 0u);
  EXPECT_EQ(seen.s_str, "paint:16 mouse:4@3,4 ");

  const CICEHolder *piceh = guiGetObjectEventHolder(ge_pto);
  CStaticStackArray<IDENT> aid;
  // Both listings append to the same array, so a count of 1 means the mouse list added nothing.
  guiListSubscribedEvents(piceh, GEL_PAINT, aid);
  guiListSubscribedEvents(piceh, GEL_MOUSE, aid);  // purged already
  ASSERT_EQ(aid.Count(), 1);
  EXPECT_STREQ(aid[0].GetText(), "Event.Paint");
  EXPECT_STREQ(guiGetEventDescription(piceh, GEL_PAINT, 0).Text(), "Desc.Paint");
  CGuardCounter gc;
  // The keyboard list is empty, so index 0 is out of range: the result is an empty text and one
  // report.
  EXPECT_STREQ(guiGetEventDescription(piceh, GEL_KEYBOARD, 0).Text(), "");
  EXPECT_EQ(gc.Count(), 1);
}

TEST_F(GuiEvent, PurgeSkipsHoldersOfDeletedObjects) {
  CTestObject *pto = NewTestObject();
  // The object is only scheduled for destruction here, so it can still take the subscription
  // below.
  guiTerminateObject(pto);
  Subscriber s;
  s.s_pstrLog = &ge_strLog;
  guiSubscribeEvent(pto, Id("Event.Probe"), &s, &Call);
  guiUnsubscribeEvent(pto, Id("Event.Probe"), &s, &Call);
  // No firing has run since the unsubscription, so the object's holder is still waiting to be
  // purged.
  EXPECT_EQ(guiGetEventPurgeCount(), 1);
  // Destroys the object together with its holder, while the pending purge still refers to it.
  guiRunDeferredDestruction();
  // The purge after this firing meets the dead holder's handle.
  Fire();
  // The dead holder was dropped from the pending purges and not kept for a later try.
  EXPECT_EQ(guiGetEventPurgeCount(), 0);
}

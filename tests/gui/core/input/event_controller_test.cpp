/*
 * Checks how event controllers keep their regulators: by priority, in a stack of scopes, with
 * activation calls as regulators come into and out of play. Most tests work on the keyboard
 * controller and use regulators that log their activation, then compare that log and the list of
 * regulators the controller would consult. The controllers are those made by GUI start-up, so a
 * test that adds regulators or scopes must leave the scope stack as it found it.
 */
#include "gui/core/input/event_controller.h"

#include <string>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/command_controller.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"

// Logs "<name>+" when activated and "<name>-" when deactivated.
class CTestRegulator : public CEventRegulator {
public:
  // Gives the class the type record that mdGetType returns, needed both to allocate it and to
  // filter regulators by type; the declarations below complete it.
  MD_DECLARE_TYPE()
  std::string tr_strName;
  // Must be set before the regulator is added, because adding it can call OnActivate at once,
  // which writes through this pointer.
  std::string *tr_pstrLog = nullptr;
  void OnActivate(void) override { *tr_pstrLog += tr_strName + "+ "; }
  void OnDeactivate(void) override { *tr_pstrLog += tr_strName + "- "; }
};

// A key regulator that deletes another regulator when it is asked, and
// counts how often it was asked.
class CDeletingKeyRegulator : public CKeyboardRegulator {
public:
  MD_DECLARE_TYPE()
  CDeletingKeyRegulator *dkr_pdkrVictim = nullptr;
  INDEX dkr_ctKeys = 0;
  SLONG Key(KeyboardEventType, SLONG, SLONG) override {
    dkr_ctKeys++;
    if (dkr_pdkrVictim != nullptr) {
      // Removed from the controller first, then deleted, then nulled so that a second key does not
      // delete it again.
      IEventController::RemoveRegulator(guiGetKeyboardController(), dkr_pdkrVictim);
      memDeleteObject(dkr_pdkrVictim);
      dkr_pdkrVictim = nullptr;
    }
    // Returning 0 leaves the key unhandled, so the walk would go on to the next regulator.
    return 0;
  }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestRegulator, CEventRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CDeletingKeyRegulator, CKeyboardRegulator, 1)
  MD_END_CLASS()
}

namespace {
class EventController : public GuiFixture {
protected:
  void TearDown(void) override {
    // Deletes what the test left over, before the base fixture is torn down.
    for (CTestRegulator *ptr : ec_aptr) memDeleteObject(ptr);
    GuiFixture::TearDown();
  }
  CTestRegulator *Regulator(const char *strName) {
    CTestRegulator *ptr = new (mdGetType<CTestRegulator>()) CTestRegulator;
    ptr->tr_strName = strName;
    ptr->tr_pstrLog = &ec_strLog;
    ec_aptr.push_back(ptr);
    return ptr;
  }
  static IEventController *Keyboard(void) { return guiGetKeyboardController(); }
  // The names of the top scope's live regulators, in consulting order.
  static std::string Consulted(void) {
    // The controller hands out handles instead of pointers, so a regulator that has died can be
    // recognised.
    CStaticStackArray<ULONG> aher;
    // The type argument keeps other kinds of regulator out of the list, which makes the cast in
    // the loop valid.
    static_cast<CEventController *>(Keyboard()->goi_pgo)->GetActiveRegulators(aher, mdGetType<CTestRegulator>());
    std::string str;
    for (INDEX i = 0; i < aher.Count(); i++) {
      str += static_cast<CTestRegulator *>(guiRegulatorFromHandle(aher[i]))->tr_strName + " ";
    }
    return str;
  }

  std::string ec_strLog;
  // Owns the regulators; a test that deletes one itself must take it out of here first, or
  // TearDown deletes it twice.
  std::vector<CTestRegulator *> ec_aptr;
};
}  // namespace

TEST_F(EventController, StartUpMakesTheThreeControllersWithAScopeEach) {
  // The getters return different interface types, so each is cast to the common base to share one
  // list.
  for (IEventController *piec : {static_cast<IEventController *>(guiGetMouseController()),
                                 static_cast<IEventController *>(guiGetKeyboardController()),
                                 static_cast<IEventController *>(guiGetCommandController())}) {
    ASSERT_NE(piec, nullptr);
    EXPECT_EQ(static_cast<CEventController *>(piec->goi_pgo)->ec_crsRegulatorStack.Count(), 1);
  }
  EXPECT_TRUE(guiIsObjectOfType(guiGetMouseController(), mdGetType<IMouseController>()));
  EXPECT_TRUE(guiIsObjectOfType(guiGetCommandController()->goi_pgo, mdGetType<CCommandController>()));
}

TEST_F(EventController, ModalScopesSilenceAllButGlobalRegulators) {
  CTestRegulator *ptrFocus = Regulator("focus");
  CTestRegulator *ptrLocal = Regulator("local");
  // The last argument says whether the regulator is global: FALSE ties it to the scope it is added
  // in.
  IEventController::AddRegulator(Keyboard(), ptrLocal, 100, FALSE);
  EXPECT_EQ(ec_strLog, "local+ ");
  ec_strLog.clear();
  IEventController::PushScope(Keyboard());
  IEventController::AddRegulator(Keyboard(), ptrFocus, 1000, TRUE);
  EXPECT_EQ(Consulted(), "focus ");
  IEventController::PopScope(Keyboard());
  // Pushing the scope gave "local-", adding focus "focus+", and popping "local+". The global focus
  // stays active across the pop, so it is not activated again.
  EXPECT_EQ(ec_strLog, "local- focus+ local+ ");
  EXPECT_EQ(Consulted(), "focus local ");
  // A regulator of a lower scope cannot be removed from above.
  IEventController::PushScope(Keyboard());
  // Cleared after the push, which logs "local-" itself, so that the check below sees only the
  // refused removal.
  ec_strLog.clear();
  {
    CCodeGuardCounter cgc;
    IEventController::RemoveRegulator(Keyboard(), ptrLocal);
    EXPECT_EQ(cgc.Count(), 1);
  }
  EXPECT_EQ(ec_strLog, "");
  IEventController::PopScope(Keyboard());
  // With the upper scope gone, both can be removed normally.
  IEventController::RemoveRegulator(Keyboard(), ptrFocus);
  IEventController::RemoveRegulator(Keyboard(), ptrLocal);
  EXPECT_EQ(Consulted(), "");
}

TEST_F(EventController, HigherPrioritiesAreConsultedFirstAndDeadOnesSkipped) {
  CTestRegulator *ptrLow = Regulator("low");
  CTestRegulator *ptrHigh = Regulator("high");
  CTestRegulator *ptrDying = Regulator("dying");
  IEventController::AddRegulator(Keyboard(), ptrLow, 0, FALSE);
  IEventController::AddRegulator(Keyboard(), ptrDying, 500, FALSE);
  IEventController::AddRegulator(Keyboard(), ptrHigh, 100000, FALSE);
  // Added as 0, 500, 100000 but consulted from the highest down, so the order of adding does not
  // decide.
  EXPECT_EQ(Consulted(), "high dying low ");
  // Index 2 is the dying regulator, the third one created.
  ec_aptr.erase(ec_aptr.begin() + 2);
  // Deleted without being removed, so its entry stays behind and the controller has to skip it.
  memDeleteObject(ptrDying);
  EXPECT_EQ(Consulted(), "high low ");
  IEventController::RemoveRegulator(Keyboard(), ptrHigh);
  IEventController::RemoveRegulator(Keyboard(), ptrLow);
}

TEST_F(EventController, MisuseIsReportedAndChangesNothing) {
  CTestRegulator *ptr = Regulator("r");
  CCodeGuardCounter cgc;
  IEventController::AddRegulator(nullptr, ptr, 0, FALSE);
  IEventController::AddRegulator(Keyboard(), nullptr, 0, FALSE);
  IEventController::PushScope(static_cast<IEventController *>(static_cast<IGuiObject *>(nullptr)));
  EXPECT_EQ(cgc.Count(), 3);
  EXPECT_EQ(ec_strLog, "");
  // This takes away the scope from start-up without a report; only the second pop is reported,
  // taking the count from 3 to 4.
  IEventController::PopScope(Keyboard());
  IEventController::PopScope(Keyboard());  // nothing left to pop
  EXPECT_EQ(cgc.Count(), 4);
  IEventController::PushScope(Keyboard());  // as start-up left it
}

namespace {
// Adds nothing to the fixture; it only gives the test below a suite name of its own.
class NodeTreeWalksRegulators : public EventController {};
}  // namespace

// A regulator deleted by one asked before it is not asked any more.
TEST_F(NodeTreeWalksRegulators, ARegulatorDeletedDuringTheWalkIsSkipped) {
  // Made without Regulator(), so the test has to delete both itself; the first deletes the second
  // during the walk.
  CDeletingKeyRegulator *pdkrFirst = new (mdGetType<CDeletingKeyRegulator>()) CDeletingKeyRegulator;
  CDeletingKeyRegulator *pdkrSecond = new (mdGetType<CDeletingKeyRegulator>()) CDeletingKeyRegulator;
  // Priority 200 against 100 makes sure the deleting regulator is asked before its victim.
  IEventController::AddRegulator(Keyboard(), pdkrFirst, 200, FALSE);
  IEventController::AddRegulator(Keyboard(), pdkrSecond, 100, FALSE);
  pdkrFirst->dkr_pdkrVictim = pdkrSecond;
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, 0x41, 0);
  EXPECT_EQ(pdkrFirst->dkr_ctKeys, 1);
  // A null victim proves that the deletion took place during the event.
  EXPECT_EQ(pdkrFirst->dkr_pdkrVictim, nullptr);
  IEventController::RemoveRegulator(Keyboard(), pdkrFirst);
  memDeleteObject(pdkrFirst);
}

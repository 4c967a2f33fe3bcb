#pragma once
// The augment fixture with what the activation suites share: nodes that log
// the activation messages they receive into one ordered log, activation
// groups in one call, the cursor and mouse and key input through the
// controllers, and, for runs that must consume input from their own pump, a
// window over the root that takes system events queued beforehand.

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "gui/augments/augment_family.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/controls/basic/base_control.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/ident_text.h"

// A control for the focus and hover queries that answer controls only;
// it counts the keys that reach it.
class CTestControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  INDEX tc_ctKeyboard = 0;
  BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
};

// The most steps a test's modal run takes.
constexpr INDEX MODAL_STEP_LIMIT = 32;

constexpr const char *FOCUS_GROUP = "ActivationGroup.FocusedControl";
constexpr const char *PANEL_GROUP = "ActivationGroup.ActivePanel";

class ActivationFixture : public AugmentFixture {
protected:
  void TearDown(void) override;
  static CActivationAugment *Impl(IActivationAugment *paa) { return guiAugmentOf<CActivationAugment>(paa); }

  // A test node under the parent (the root when null) whose activation and
  // hover messages go into the log under its name.
  CTestPanel *Node(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr);
  // A test control under the parent (the root when null).
  CTestControl *Control(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr);
  // The node's activation augment with the groups, the first one default.
  IActivationAugment *Groups(CGuiNode *pgn, std::initializer_list<const char *> astrGroups);
  // Logs "<name>:<message>(<argument 0>,<name of the node in argument 1>)"
  // for each of the messages reaching the node.
  void Watch(CGuiNode *pgn, const char *strName, std::initializer_list<const char *> astrMessages);
  // The log's entries that start with the text, in order.
  std::vector<std::string> Logged(const std::string &strStart) const;

  // The focus regulators in the keyboard controller's top scope, and the
  // priority of the last one found.
  static INDEX FocusRegulators(INDEX *piPriority = nullptr);

  // Input through the controllers, with the cursor at the root point.
  static void Press(const Vector2l &v, MouseEventType met = MET_LMOUSE_DOWN);
  static void MoveTo(const Vector2l &v);
  static void Key(SLONG slKey);

  // Runs the node's modal augment (made when missing); at every
  // "Message.UpdateModalData" the run asks fDone with the step's number
  // (from 0) and ends when it answers TRUE, or after MODAL_STEP_LIMIT steps
  // so that a test that waits for input in vain fails instead of hanging.
  static INDEX RunModalUntil(CGuiNode *pgnHost, const std::function<BOOL(INDEX)> &fDone);

  // A window over the root, taking the system events pushed below.
  void WindowedRoot(void);
  // Queues a system event for the root's window.
  static void PushMouse(SLONG eType, SLONG slX, SLONG slY);
  static void PushKey(SLONG slScanCode, BOOL bDown);

  struct Watched {
    ActivationFixture *w_paf;
    std::string w_strName;
    std::string w_strMessage;
  };
  std::deque<Watched> af_aw;  // addresses stay put as it grows
  std::map<const CGuiObject *, std::string> af_mapNames;
  std::vector<std::string> af_astrLog;
  BOOL af_bWindowed = FALSE;

private:
  static ULONG OnWatched(void *pvWatched, CGuiObject *pgo);
};

#pragma once
// The started GUI that the augment suites run in: the offscreen video
// driver, a temporary content folder, guiStartup with the root laid over
// 800 x 600, and test nodes that record the messages reaching them. TearDown
// shuts the GUI down, consumes the exit request of the root's termination and
// frees what was terminated, so every test starts from a fresh GUI.
//
// Code-guard sites report once per process: tests assert "at most one
// report", never a count carried over from another test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/box.h"
#include "gui/core/nodes/gui_node.h"
#include "tests/support/temp_tree.h"

class ITestPanel : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

// A node that records "<message>" or "<message>(<argument 0 as text>)" for
// every message named in tp_astrWatched that reaches it, and refuses or
// takes input as the test says.
class CTestPanel : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  std::vector<std::string> tp_astrWatched;
  std::vector<std::string> tp_astrHeard;
  std::vector<std::string> tp_astrTaken;  // messages answered TRUE
  INDEX tp_ctMouse = 0;                   // OnMouse calls
  INDEX tp_ctKeyboard = 0;                // OnKeyboard calls

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  // How often the message was heard.
  INDEX Heard(const std::string &strMessage) const;
};

// While it lives, every new object of the GUI kind is refused, as a failed
// creation would be (each creator reports it); then the kind's service
// registers the kind again, as a start of the GUI does.
class CRefusedGuiKind {
public:
  CRefusedGuiKind(const char *strKind, const char *strService);
  ~CRefusedGuiKind(void);
  CRefusedGuiKind(const CRefusedGuiKind &) = delete;
  CRefusedGuiKind &operator=(const CRefusedGuiKind &) = delete;

private:
  IDENT rgk_idService;
};

// Registers the metadata of the core, the engine, the GUI module and these
// tests once, as the engine start-up registers its modules.
void AugmentRegisterTestMetadata(void);

class AugmentFixture : public ::testing::Test {
protected:
  void SetUp(void) override;
  void TearDown(void) override;

  // A test node under the parent (the root when null) placed at the box, and
  // watching the messages named.
  CTestPanel *NewPanel(const Box2l &box, CGuiNode *pgnParent = nullptr,
                       std::initializer_list<const char *> astrWatched = {});
  // A test node without parent, terminated in TearDown.
  CTestPanel *NewLoosePanel(std::initializer_list<const char *> astrWatched = {});
  // Holds or lets go the modifiers named by their bits (Ctrl, Alt, Shift,
  // Space and the mouse buttons), as the pump records them.
  static void HoldModifiers(ULONG ulModifiers, BOOL bDown = TRUE);
  // One GUI update step: the pending layout and repaint, timers, idle.
  static void Idle(void);
  // Runs the actions scheduled to follow the current dispatch.
  static void RunAfterDispatch(void);

  CGuiNode *af_pgnRoot = nullptr;
  std::vector<ULONG> af_ahgnLoose;  // weak handles: a test may free them
  CTempTree af_tt;
  BOOL af_bStarted = FALSE;
};

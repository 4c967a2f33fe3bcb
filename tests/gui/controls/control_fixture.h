#pragma once
// The started GUI of the augment suites plus what the control suites share:
// a software canvas to paint controls into and read back, and a test
// control that records which of its operations ran.

#include <string>
#include <vector>

#include "gui/controls/basic/base_control.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/ident_text.h"

class CCanvas;
class COSWindow;
class CDrawPort;

class ITestControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CTestControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  std::vector<std::string> tc_astrCalls;  // operations in the order they ran
  BOOL tc_bAnswer = FALSE;                // what the recording operations answer
  BOOL tc_bFocused = FALSE;

  BOOL ReadValue(void) override;
  void OnDataPathSet(const CDataPath &dp) override;
  void OnDataChanged(void) override;
  BOOL OnExecute(void) override;
  BOOL OnActivate(void) override;
  BOOL OnMenuSpawned(IDENT idMenu) override;
  BOOL OnMenuTerminated(IDENT idMenu) override;
  BOOL OnFillMenuPanel(CGuiNode *pgnMenu, IDENT idMenu) override;
  BOOL OnTimer(IDENT idTimer) override;
  BOOL OnDropData(void) override;
  INDEX Calls(const std::string &strCall) const;
};

class ControlFixture : public AugmentFixture {
protected:
  void SetUp(void) override;
  void TearDown(void) override;

  // A test control under the parent (the root when null), initialised.
  CTestControl *NewTestControl(const Box2l &box, CGuiNode *pgnParent = nullptr);
  // The mouse at a point of the root, the event handled by the mouse
  // controller as the window would hand it over.
  static void Mouse(const Vector2l &v, MouseEventType met);
  // A canvas of the size, cleared to 0; its port is cf_pdp.
  void OpenCanvas(PIX pixWidth, PIX pixHeight);
  void CloseCanvas(void);
  void ClearCanvas(void);
  ULONG At(PIX x, PIX y) const;
  // Pixels of the box (all of the canvas without one) having the colour.
  INDEX CountColor(ULONG ulColor, const Box2l *pbox = nullptr) const;
  // The bounding box of what is not 0.
  Box2l DrawnBox(void) const;
  // Gives a registered colour another current value, as a scheme would.
  static void SetColor(const char *strColor, ULONG ulColor);
  // Registers a square icon of one colour under the identifier.
  void RegisterIcon(const char *strIcon, PIX pixWidth, PIX pixHeight, ULONG ulColor);

  COSWindow *cf_pwnd = nullptr;
  CCanvas *cf_pcv = nullptr;
  CDrawPort *cf_pdp = nullptr;
  PIX cf_pixWidth = 0;
  PIX cf_pixHeight = 0;
};

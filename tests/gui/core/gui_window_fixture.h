#pragma once
// A started GUI whose nodes get windows through the window augment, as the
// application's panels do: nodes under the root, the first windowed one the
// main window, the software back end started on demand. Everything the
// fixture made goes in TearDown, graphics first.

#include <string>

#include "core/color/color.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"
#include "tests/gui/core/gui_fixture.h"

class GuiWindowFixture : public GuiFixture {
protected:
  void SetUp(void) override;
  void TearDown(void) override;
  // A logging node under the parent (the root when null), placed at the box
  // of the parent's client space, initialised and laid out.
  CTestNode *Node(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr);
  // A windowed node: its augment, its window (handler installed), its
  // background and its canvas request. The first made at the root becomes the main window.
  CTestNode *Windowed(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr,
                      ULONG ulFlags = WCF_POPUP | WCF_VISIBLE);
  static IWindowAugment *Augment(CGuiNode *pgn) { return guiGetWindowAugment(pgn); }
  static COSWindow *Window(CGuiNode *pgn) { return IWindowAugment::GetWindow(guiGetWindowAugment(pgn)); }
  static CWindowAugment *Impl(CGuiNode *pgn);
  // The software back end on the main window.
  void StartGraphics(void);
  // Runs the GUI's message processing and idle step once, without waiting.
  static void Pump(void);
  // A pixel of the main window's composed client area.
  ULONG Composed(SLONG x, SLONG y) const;

  std::string gwf_strLog;
  BOOL gwf_bGraphics = FALSE;
};

// The background of the windows the fixture makes ("Color.Test_Back").
constexpr COLOR GWF_BACK = 0xFF203040;

#pragma once
// The dialog fixture with what the menu suites share: a test menu node that
// lays out nothing (vertical or horizontal), fillers built from a list of
// steps, and the look-ups of a menu's controls and its boxes.

#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "tests/gui/controls/dialog_fixture.h"

class ITestMenuNode : public IMenuNode {
public:
  MD_DECLARE_TYPE()
};

// A menu node that only keeps the list and the highlight.
class CTestMenuNode : public CMenuNode {
public:
  MD_DECLARE_TYPE()
  BOOL tmn_bHorizontal = FALSE;
  std::vector<CGuiNode *> tmn_apgnControls;
  CGuiNode *tmn_pgnSelected = nullptr;

  BOOL IsHorizontal(void) override { return tmn_bHorizontal; }
  BOOL AddMenuControl(CGuiNode *pgnControl) override;
  void SelectItem(CGuiNode *pgnControl) override { tmn_pgnSelected = pgnControl; }
  INDEX GetItemCount(void) override { return INDEX(tmn_apgnControls.size()); }
};

// Fills a node by calling each step with it.
typedef std::vector<std::function<void(IMenuNode *)>> MenuSteps;

class MenuFixture : public DialogFixture {
protected:
  void SetUp(void) override;
  void TearDown(void) override;

  // A test menu node under the root at the box.
  CTestMenuNode *NewMenuNode(const Box2l &box, BOOL bHorizontal);
  // A custom filler running the steps; it lives as long as the test.
  CCustomMenuFiller *Filler(MenuSteps asteps);
  // A stand-alone menu under the root beside the anchor.
  IMenuPanel *Spawn(MenuSteps asteps, const Box2l &boxAnchor, GNodeSide gns = GNS_RIGHT, CGuiNode *pgnMaster = nullptr,
                    BOOL bSelectFirst = FALSE);
  static CMenuPanel *Impl(IMenuPanel *pmp) { return guiGetTypedImpl<CMenuPanel>(pmp); }
  // The panel's enrolled control at the index.
  static CGuiNode *ControlOf(IMenuPanel *pmp, INDEX i);
  // The centre of a node, in root coordinates.
  static Vector2l CentreOf(CGuiNode *pgn);
  // The panel's box in root coordinates.
  static Box2l BoxOf(IMenuPanel *pmp);
  // Registers a command in the handler (made when missing) that counts its
  // runs, with a shortcut code when one is given; the count starts at 0.
  INDEX *CountingCommand(const char *strHandler, const char *strCommand, ULONG ulShortcut = 0);
  // A test node under the root whose router for the handler hangs under
  // the global router, connected.
  CTestPanel *RoutedPanel(const Box2l &box, const char *strHandler);
  // The number of active menu regulators of the three controllers.
  static INDEX RegulatorCount(void);

  std::vector<MenuSteps> mf_asteps;
  std::vector<CCustomMenuFiller *> mf_apcmf;
  INDEX mf_ctCounters = 0;
};

// Steps of the usual fills.
std::function<void(IMenuNode *)> AddItemStep(const char *strCaption, IDENT idCommand = IDENT());
std::function<void(IMenuNode *)> AddMessageItemStep(const char *strCaption, const char *strMessage,
                                                    CGuiObject *pgoTarget);
std::function<void(IMenuNode *)> AddCheckStep(const char *strCaption);
std::function<void(IMenuNode *)> AddSectionStep(const char *strCaption);
std::function<void(IMenuNode *)> AddSeparatorStep(void);
std::function<void(IMenuNode *)> AddSpawnerStep(const char *strCaption, const CMenuFiller *pmf);

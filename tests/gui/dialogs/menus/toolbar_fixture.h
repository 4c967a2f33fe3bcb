#pragma once
// What the toolbar suites share: a toolbar under the root, items of a fixed
// size description, and fillers that make them.

#include <functional>
#include <vector>

#include "gui/augments/layout/size_desc_augment.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/toolbar_control.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"

// Forces the node's size description: desired width 64 and minimum 40 by
// default, 17 high.
inline void ForceItemSize(CGuiNode *pgn, SLONG slDesired = 64, SLONG slMin = 40) {
  CSizeDescAugment *psda = guiGetTypedImpl<CSizeDescAugment>(guiAddSizeDescAugment(pgn));
  if (psda == nullptr) return;
  psda->sda_bDesiredIsMin = FALSE;
  psda->sda_bForceMinSize = TRUE;
  psda->sda_vMinSize = {slMin, 17};
  psda->sda_bForceDesiredSize = TRUE;
  psda->sda_vDesiredSize = {slDesired, 17};
}

// An item of desired width 64 and minimum 40 with the caption.
inline std::function<void(IMenuNode *)> SizedItemStep(const char *strCaption) {
  return [strCaption](IMenuNode *pmn) {
    IMenuItem *pmi = IMenuNode::AddItem(pmn, strCaption, IDENT(), nullptr, IDENT());
    ForceItemSize(guiGetTypedImpl<CGuiNode>(pmi));
  };
}

inline IToolbarControl *NewToolbar(CGuiNode *pgnParent, SLONG slWidth, SLONG slHeight = 20) {
  IToolbarControl *ptc = guiCreateToolbarControl(pgnParent, CGNodeRect::FromFixed(0, 0, slWidth, slHeight), IDENT());
  guiRunResizePass();
  return ptc;
}

// The toolbar's items' laid-out lengths.
inline std::vector<SLONG> ItemSizes(CToolbarControl2 *ptc) {
  std::vector<SLONG> asl;
  for (INDEX i = 0; i < ptc->tc_atiItems.Count(); i++) asl.push_back(ptc->tc_atiItems[i].ti_slSize);
  return asl;
}

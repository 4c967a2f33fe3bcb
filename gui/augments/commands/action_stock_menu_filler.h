#pragma once
// The action stock menu filler: one menu item per stock action of a target
// node, a command item or a message item aimed at the target.

#include "core/handles/typed_handle.h"
#include "gui/dialogs/menus/menu_filler.h"

class CGuiNode;

class CActionStockMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  Handle<CGuiNode> asmf_hgnTarget;

  CActionStockMenuFiller(void) = default;
  explicit CActionStockMenuFiller(CGuiNode *pgnTarget);
  SLONG CopyFrom(const CMenuFiller &mfOther) override;
  CMenuFiller *Clone(void) const override;
  // A target that is gone or has no stock is a report and adds nothing.
  SLONG Fill(IMenuNode *pmn) override;
};

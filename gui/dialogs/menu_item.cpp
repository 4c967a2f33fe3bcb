#include "gui/dialogs/menu_item.h"

#include "core/meta/types/declare.h"

// Neutral until the menu checks exist.
void IMenuCheck::Check(IMenuCheck *) {}

// Neutral until the menu checks exist.
void IMenuCheck::Uncheck(IMenuCheck *) {}

// Neutral until the menu checks exist.
BOOL IMenuCheck::IsChecked(IMenuCheck *) { return FALSE; }

// Neutral until the menu checks exist.
void IMenuCheck::SetMessage(IMenuCheck *, IDENT, const CCmdArgList *, CGuiObject *) {}

// Neutral until the menu checks exist.
IMenuCheck *guiFindMenuCheck(CGuiNode *, IDENT) { return nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMenuItem, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(IMenuCheck, IBaseControl, 1)
  MD_END_CLASS()
}

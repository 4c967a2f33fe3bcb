#include "gui/dialogs/menu_node.h"

#include "core/meta/types/declare.h"
#include "gui/dialogs/menu_filler.h"

// Neutral until the menu nodes exist.
IMenuItem *IMenuNode::AddItem(IMenuNode *, const char *, IDENT, const CCmdArgList *, IDENT) { return nullptr; }

// Neutral until the menu nodes exist.
IMenuItem *IMenuNode::AddMessageItem(IMenuNode *, const char *, IDENT, const CCmdArgList *, CGuiObject *, IDENT) {
  return nullptr;
}

// Neutral until the menu nodes exist.
IMenuCheck *IMenuNode::AddCheck(IMenuNode *, const char *) { return nullptr; }

// Neutral until the menu nodes exist.
IMenuSpawner *IMenuNode::AddSpawner(IMenuNode *, const char *, const CMenuFiller *) { return nullptr; }

// Neutral until the menu nodes exist.
IMenuSeparator *IMenuNode::AddSeparator(IMenuNode *) { return nullptr; }

// Neutral until the menu nodes exist.
void IMenuNode::SelectItem(IMenuNode *, IGuiNode *) {}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMenuFiller, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(IMenuNode, IGuiNode, 1)
  MD_END_CLASS()
}

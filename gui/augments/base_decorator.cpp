/*
 * Places a decorator by the client box its host offers. AdjustParentClientBox stores that box
 * unchanged and ComputeBox resolves the decorator's own rectangle against it, so the offer has to
 * come first. The free functions pass a decorator's change on to its host's layout and child
 * order.
 */
#include "gui/augments/base_decorator.h"

#include "core/meta/types/declare.h"
#include "gui/core/node_layout.h"

IBaseDecorator::~IBaseDecorator(void) {}
CBaseDecorator::~CBaseDecorator(void) {}

BOOL CBaseDecorator::HasPhysicalBox(void) const { return !(bd_boxPhysical == GUI_INVALID_BOX); }

void CBaseDecorator::AdjustParentClientBox(Box2l &boxClient) { bd_boxPhysical = boxClient; }

void CBaseDecorator::ComputeBox(Box2l &boxOut) {
  // Before the host offered a box there is neither a size nor a corner to
  // place by: the decorator sits at the origin with no extent.
  const BOOL bOffered = gn_pgnp->gnp_pgnParent != nullptr && HasPhysicalBox();
  const Vector2l vSize = bOffered ? Vector2l{bd_boxPhysical.x1 - bd_boxPhysical.x0, bd_boxPhysical.y1 - bd_boxPhysical.y0}
                                  : Vector2l{0, 0};
  // The rectangle is resolved against the size alone and then moved to the offered corner: an
  // offer of 10, 20 to 110, 70 gives the size 100 by 50, and a result of 0, 0 to 100, 10 becomes
  // 10, 20 to 110, 30.
  Box2l box = gn_pgnp->gnp_rcRelative.Resolve(this, GUI_INVALID_BOX, GUI_INVALID_BOX, vSize);
  if (bOffered && !(box == GUI_INVALID_BOX)) {
    box.x0 += bd_boxPhysical.x0;
    box.x1 += bd_boxPhysical.x0;
    box.y0 += bd_boxPhysical.y0;
    box.y1 += bd_boxPhysical.y0;
  }
  boxOut = box;
}

void guiInvalidateDecoratorLayout(CGuiNode *pgnDecorator) {
  if (CODEGUARD_FAILS(pgnDecorator != nullptr)) return;
  guiInvalidateNodeLayout(pgnDecorator);
  CGuiNode *pgnHost = guiGetNodeParent(pgnDecorator);
  if (pgnHost != nullptr) guiInvalidateNodeLayout(pgnHost);
}

void guiSortDecoratorHost(CGuiNode *pgnDecorator) {
  if (CODEGUARD_FAILS(pgnDecorator != nullptr)) return;
  CGuiNode *pgnHost = guiGetNodeParent(pgnDecorator);
  if (pgnHost == nullptr) return;
  guiSortChildren(pgnHost);
  guiInvalidateNodeLayout(pgnHost);
}

SLONG CBaseDecorator::GetPriority(void) { return GUI_DECORATOR_PRIORITY; }
BOOL CBaseDecorator::IsNonClient(void) { return TRUE; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IBaseDecorator, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CBaseDecorator, CGuiNode, 1)
    MD_MEMBER(Box2l, bd_boxPhysical, 1, 0)
  MD_END_CLASS()
}

/*
 * Keeps an ordered list of members, gives each a tab item as a child node, and chains the items'
 * placements so that they follow one another along the bar. Activation is a round trip:
 * SetActiveMember sends a request to the item, and OnItemRequest, subscribed to the item's request
 * event, passes it to OnActivationRequest, which changes tbc_idActiveMember and fires the change
 * event. The static ITabBarControl methods resolve a handle to the implementation and work on
 * that. Adding, removing, hiding or recaptioning a member ends in Layout, because lengths and
 * neighbours may have changed.
 */
#include "gui/controls/lists/tab_bar_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
struct TabBarIdents {
  IDENT tbi_idType = IDENT::FromText("Control.TabBar");
  IDENT tbi_idBorder = IDENT::FromText("Border.TabBar");
  IDENT tbi_idBackColor = IDENT::FromText("TabItem.BackColor");
  IDENT tbi_idRequest = IDENT::FromText("Event.RequestTabItemActivation");
  IDENT tbi_idActivate = IDENT::FromText("Event.ActivateTabItem");
  IDENT tbi_idDeactivate = IDENT::FromText("Event.DeactivateTabItem");
  IDENT tbi_idChanged = IDENT::FromText("Event.ActiveTabItemChanged");
  IDENT tbi_idFont = IDENT::FromText("Font.Default_Normal");
};
// Built on the first call, so callers get finished identifiers whatever the order in which static
// objects are initialised.
const TabBarIdents &Idents(void) {
  static const TabBarIdents tbi;
  return tbi;
}

constexpr PIX CAPTION_PADDING = 10;

// Registered as the creation bracket of the type, so a new bar gets its border here and not in the
// constructor.
void BeginTabBarCreation(IDENT, IGuiObject *pgoi) {
  CTabBarControl *ptbc = guiGetTypedImpl<CTabBarControl>(pgoi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  guiCreateBorderDecorator(ptbc, Idents().tbi_idBorder, FALSE, IDENT());
}

// Also run at every start of the GUI after the first: a new colour scheme
// knows none of the bar's colours.
void SetUpTabBarClass(void) {
  guiRegisterColor(Idents().tbi_idBackColor, IDENT::FromText("ColorGroup.TabBarControl"), 0xFFF7F3E9);
  // A repeated run stops here once the border exists, so the two edge lines are added only by the
  // run that registers it. The colour above has to come before this return.
  if (guiFindBorder(Idents().tbi_idBorder) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(Idents().tbi_idBorder);
  guiAddBorderEdgeLine(pgb, 1, 0xFFD4D0C8);
  guiAddBorderEdgeLine(pgb, 1, 0xFFD4D0C8);
}

void StartTabBarControl(void) {
  guiRegisterObjectType(Idents().tbi_idType, IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CTabBarControl>, &guiNewControlHandle<ITabBarControl>,
                        &BeginTabBarCreation, nullptr, &SetUpTabBarClass);
  guiRepeatClassSetUpOnRestart<&SetUpTabBarClass>();
}

// pv is the bar that AddMember gave when it subscribed. The sender's type is checked before the
// downcast; a wrong sender is reported and answered with FALSE.
ULONG OnItemRequest(void *pv, CGuiObject *pgo) {
  CTabBarControl *ptbc = static_cast<CTabBarControl *>(pv);
  if (CODEGUARD_FAILS(ptbc != nullptr && guiIsObjectOfType(pgo, mdGetType<CGuiNode>()))) return FALSE;
  return ptbc->OnActivationRequest(static_cast<CGuiNode *>(pgo));
}

CGuiNode *ItemNode(const TabBarMember &tbm) { return guiGetNode(tbm.tbi_pticiItem); }

CTabBarControl *BarOf(ITabBarControl *ptbi) { return guiGetTypedImpl<CTabBarControl>(ptbi); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTabBarControl, "TabBarControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartTabBarControl, nullptr)

CTabBarControl::CTabBarControl(void) : tbc_idBackColor(Idents().tbi_idBackColor) { tbc_atbmMembers.SetGrowStep(16); }

// A linear search from the front: of two members with the same identifier, the one nearer the
// start is found.
INDEX CTabBarControl::FindMember(IDENT idMember) {
  for (INDEX i = 0; i < tbc_atbmMembers.Count(); i++) {
    if (tbc_atbmMembers[i].tbm_idMember == idMember) return i;
  }
  return -1;
}

// Compares nodes, not handles. A null item matches nothing, not even a member whose own node is
// null.
INDEX CTabBarControl::FindMemberOfItem(CGuiNode *pgnItem) {
  for (INDEX i = 0; i < tbc_atbmMembers.Count(); i++) {
    if (pgnItem != nullptr && ItemNode(tbc_atbmMembers[i]) == pgnItem) return i;
  }
  return -1;
}

void CTabBarControl::AddMember(IDENT idMember, const char *strCaption, SLONG slSize, IDENT idRelative,
                               INDEX iInsertMode) {
  INDEX iAt = tbc_atbmMembers.Count();
  const INDEX iRelative = idRelative != IDENT() ? FindMember(idRelative) : -1;
  // With the relative member at index 1, insert mode 1 gives index 2 and any other mode gives 1,
  // which pushes the relative member back. An empty or unknown relative keeps the count, so the
  // member is appended.
  if (iRelative >= 0) iAt = iInsertMode == 1 ? iRelative + 1 : iRelative;
  // The item is created before the list is touched, so a failed creation leaves the members as
  // they were. The full area is a provisional placement that Layout replaces.
  ITabItemControl *ptici = guiCreateTabItemControl(this, grcFullArea, idMember);
  CGuiNode *pgnItem = guiGetNode(ptici);
  if (CODEGUARD_FAILS(pgnItem != nullptr)) return;
  TabBarMember &tbm = tbc_atbmMembers.InsertAt(iAt);
  tbm.tbm_idMember = idMember;
  tbm.tbm_slSize = slSize;
  tbm.tbi_pticiItem = ptici;
  IBaseControl::SetCaption(ptici, strCaption != nullptr ? strCaption : "");
  ITabItemControl::SetBeRotated(ptici, tbc_bRotated);
  // This subscription is what brings the item's request back to the bar; without it the item could
  // not become the active member.
  guiSubscribeEvent(pgnItem, Idents().tbi_idRequest, this, &OnItemRequest, "Desc.TabBarControl");
  // Comes after the caption is set, because a size of -1 is measured from the caption.
  Layout();
}

void CTabBarControl::RemoveMember(IDENT idMember) {
  const INDEX iMember = FindMember(idMember);
  if (CODEGUARD_FAILS(iMember >= 0)) return;
  CGuiNode *pgnItem = ItemNode(tbc_atbmMembers[iMember]);
  // An item that is already terminated is just dropped from the list. The Layout below ties the
  // next shown item to the removed one's predecessor, as it was placed against the node that has
  // gone.
  if (pgnItem != nullptr && !guiIsNodeTerminated(pgnItem)) guiTerminateNode(pgnItem);
  tbc_atbmMembers.RemoveAt(iMember);
  Layout();
}

// The active identifier is not touched, so a caller that hides the active member deactivates it
// first, as ITabControl::HideTab does.
void CTabBarControl::SetMemberHidden(IDENT idMember, BOOL bHidden) {
  const INDEX iMember = FindMember(idMember);
  if (CODEGUARD_FAILS(iMember >= 0)) return;
  TabBarMember &tbm = tbc_atbmMembers[iMember];
  if (CODEGUARD_FAILS(tbm.tbm_bHidden != bHidden)) return;
  tbm.tbm_bHidden = bHidden;
  CGuiNode *pgnItem = ItemNode(tbm);
  if (pgnItem != nullptr) (bHidden ? guiHideNode : guiShowNode)(pgnItem);
  Layout();
}

void CTabBarControl::SetActiveMember(IDENT idMember) {
  // Deactivation is done here directly, since there is no item to send a request to. With nothing
  // active it returns without firing the event.
  if (idMember == IDENT()) {
    if (tbc_idActiveMember == IDENT()) return;
    const INDEX iActive = FindMember(tbc_idActiveMember);
    // The identifier may name a member that RemoveMember has taken away. That is reported and no
    // item gets a message, but the identifier is still cleared and the event still fired.
    if (!CODEGUARD_FAILS(iActive >= 0)) guiSendMessage(ItemNode(tbc_atbmMembers[iActive]), Idents().tbi_idDeactivate);
    tbc_idActiveMember = IDENT();
    guiFireEvent(this, Idents().tbi_idChanged);
    return;
  }
  const INDEX iMember = FindMember(idMember);
  if (CODEGUARD_FAILS(iMember >= 0)) return;
  // The active identifier is not set here; it changes when the item's request reaches
  // OnActivationRequest.
  guiSendMessage(ItemNode(tbc_atbmMembers[iMember]), Idents().tbi_idRequest);
}

// Switches in two steps. With A active and B requested, listeners first find the active member
// empty, then find B. Requesting the member that is already active runs both steps too, so it is
// deactivated and activated again.
BOOL CTabBarControl::OnActivationRequest(CGuiNode *pgnItem) {
  const INDEX iActive = tbc_idActiveMember != IDENT() ? FindMember(tbc_idActiveMember) : -1;
  if (iActive >= 0) {
    guiSendMessage(ItemNode(tbc_atbmMembers[iActive]), Idents().tbi_idDeactivate);
    // Cleared before the event, so that a handler asking for the active member gets the empty
    // identifier.
    tbc_idActiveMember = IDENT();
    guiFireEvent(this, Idents().tbi_idChanged);
  }
  // The event's handlers may have changed the members.
  const INDEX iMember = FindMemberOfItem(pgnItem);
  // If a handler removed the requested member, the bar stays without an active one.
  if (iMember < 0) return FALSE;
  guiSendMessage(pgnItem, Idents().tbi_idActivate);
  tbc_idActiveMember = tbc_atbmMembers[iMember].tbm_idMember;
  guiFireEvent(this, Idents().tbi_idChanged);
  return TRUE;
}

// Each shown item starts where the previous shown one ends. Lengths 50 and 70 on an unrotated bar
// put the first at 0 to 50 and the second at 50 to 120; the item after it starts at 120.
void CTabBarControl::Layout(void) {
  CGuiNode *pgnPrevious = nullptr;
  for (INDEX i = 0; i < tbc_atbmMembers.Count(); i++) {
    const TabBarMember &tbm = tbc_atbmMembers[i];
    CGuiNode *pgnItem = ItemNode(tbm);
    // A skipped item does not become pgnPrevious, so the next shown item closes the gap.
    if (tbm.tbm_bHidden || pgnItem == nullptr) continue;
    SLONG slLength = tbm.tbm_slSize;
    // Measured anew at each layout, so a changed caption changes the length: text 42 wide gives 42
    // + 10 = 52. The stored size stays -1.
    if (slLength == -1) {
      slLength = guiGetTextWidth(IBaseControl::GetCaption(tbm.tbi_pticiItem).Text(), Idents().tbi_idFont) +
                 CAPTION_PADDING;
    }
    if (!tbc_bRotated) {
      const CGNCTarget gncRight(nullptr, GNS_LEFT, slLength);
      if (pgnPrevious == nullptr) {
        guiApplyNodePlacement(pgnItem, CGNodeRect(CGNCFixed(0), CGNCFixed(0), gncRight, CGNCGlued(0)));
      } else {
        guiApplyNodePlacement(pgnItem, CGNodeRect(CGNCTarget(pgnPrevious, GNS_RIGHT, 0), CGNCFixed(0), gncRight,
                                                  CGNCGlued(0)));
      }
    } else {
      // Rotated, the length runs downwards and the items fill the bar's width. An automatic length
      // is still taken from the caption's text width.
      const CGNCTarget gncBottom(nullptr, GNS_TOP, slLength);
      if (pgnPrevious == nullptr) {
        guiApplyNodePlacement(pgnItem, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), gncBottom));
      } else {
        guiApplyNodePlacement(pgnItem, CGNodeRect(CGNCFixed(0), CGNCTarget(pgnPrevious, GNS_BOTTOM, 0), CGNCGlued(0),
                                                  gncBottom));
      }
    }
    pgnPrevious = pgnItem;
  }
}

// Going from the end, the removed item is one that no later item is placed against. The base's
// termination follows once the list is empty.
BOOL CTabBarControl::OnPreTerminate(void) {
  while (tbc_atbmMembers.Count() > 0) RemoveMember(tbc_atbmMembers[tbc_atbmMembers.Count() - 1].tbm_idMember);
  CBaseControl::OnPreTerminate();
  return TRUE;
}

BOOL CTabBarControl::PaintContent(CDrawPort *pdp) {
  if (tbc_idBackColor != IDENT()) guiFillBox(pdp, tbc_idBackColor, nullptr);
  // Drawn after the fill, which would otherwise cover this line along the top edge.
  guiDrawLine(pdp, 0, 0, pdp->GetWidth(), 0, IDENT::FromText("Color.Black"));
  return TRUE;
}

void ITabBarControl::AddMember(ITabBarControl *ptbi, IDENT idMember, const char *strCaption, SLONG slSize,
                               IDENT idRelative, INDEX iInsertMode) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  ptbc->AddMember(idMember, strCaption, slSize, idRelative, iInsertMode);
}

void ITabBarControl::RemoveMember(ITabBarControl *ptbi, IDENT idMember) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  ptbc->RemoveMember(idMember);
}

void ITabBarControl::ShowMember(ITabBarControl *ptbi, IDENT idMember) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  ptbc->SetMemberHidden(idMember, FALSE);
}

void ITabBarControl::HideMember(ITabBarControl *ptbi, IDENT idMember) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  ptbc->SetMemberHidden(idMember, TRUE);
}

void ITabBarControl::SetActiveMember(ITabBarControl *ptbi, IDENT idMember) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  ptbc->SetActiveMember(idMember);
}

void ITabBarControl::EnsureActiveMember(ITabBarControl *ptbi) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  // An identifier left behind by a removed member also counts as active here, so the active member
  // is deactivated before it is removed, as CTabControl::RemoveTab does.
  if (ptbc->tbc_idActiveMember != IDENT()) return;
  for (INDEX i = 0; i < ptbc->tbc_atbmMembers.Count(); i++) {
    if (ptbc->tbc_atbmMembers[i].tbm_bHidden) continue;
    ptbc->SetActiveMember(ptbc->tbc_atbmMembers[i].tbm_idMember);
    // Ends the loop at the first shown member; the activation's handlers may have changed the list
    // being walked. With every member hidden, nothing is activated.
    return;
  }
}

IDENT ITabBarControl::GetActiveMember(ITabBarControl *ptbi) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return IDENT();
  return ptbc->tbc_idActiveMember;
}

void ITabBarControl::SetMemberCaption(ITabBarControl *ptbi, IDENT idMember, const char *strCaption) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  const INDEX iMember = ptbc->FindMember(idMember);
  if (CODEGUARD_FAILS(iMember >= 0)) return;
  IBaseControl::SetCaption(ptbc->tbc_atbmMembers[iMember].tbi_pticiItem, strCaption != nullptr ? strCaption : "");
  // The new caption may change the length of a member sized by its caption, and with it the
  // position of those after it.
  ptbc->Layout();
}

ITabItemControl *ITabBarControl::GetMemberTabItem(ITabBarControl *ptbi, IDENT idMember) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return nullptr;
  const INDEX iMember = ptbc->FindMember(idMember);
  // Unlike SetMemberCaption, an unknown identifier is not reported here.
  return iMember >= 0 ? ptbc->tbc_atbmMembers[iMember].tbi_pticiItem : nullptr;
}

IDENT ITabBarControl::GetMemberOfTabItem(ITabBarControl *ptbi, ITabItemControl *ptici) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return IDENT();
  const INDEX iMember = ptbc->FindMemberOfItem(guiGetNode(ptici));
  return iMember >= 0 ? ptbc->tbc_atbmMembers[iMember].tbm_idMember : IDENT();
}

void ITabBarControl::SetRotated(ITabBarControl *ptbi, BOOL bRotated) {
  CTabBarControl *ptbc = BarOf(ptbi);
  if (CODEGUARD_FAILS(ptbc != nullptr)) return;
  // Items already in the bar are neither told nor placed again, so the direction belongs before
  // the first member, as CTabControl::OnInitialize has it.
  ptbc->tbc_bRotated = bRotated;
}

ITabBarControl *guiCreateTabBarControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<ITabBarControl>(Idents().tbi_idType, pgnParent, rcPlacement, idIdentifier);
}

ITabBarControl *guiFindTabBar(CGuiNode *pgn, IDENT idIdentifier) {
  // Hidden children are searched too, so a hidden bar can still be found. The type is checked
  // before the cast to the tab bar's handle.
  CGuiNode *pgnChild = guiFindChild(pgn, idIdentifier, GFC_INCLUDE_HIDDEN);
  if (!guiIsObjectOfType(pgnChild, mdGetType<CTabBarControl>())) return nullptr;
  return static_cast<ITabBarControl *>(guiGetNodeInterface(pgnChild));
}

MD_DECLARATIONS(DovuvaDuz) {
  // The two control pointers are marked SMF_DONTSAVE, unlike the identifier, size and hidden flag:
  // they refer to live nodes.
  MD_STRUCT(TabBarMember, 1)
    MD_MEMBER(BOOL, tbm_bHidden, 1, 0)
    MD_MEMBER(IDENT, tbm_idMember, 2, 0)
    MD_MEMBER(SLONG, tbm_slSize, 3, 0)
    MD_MEMBER(IBaseControl *, tbm_pbcMember, 4, SMF_DONTSAVE)
    MD_MEMBER(ITabItemControl *, tbi_pticiItem, 5, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(ITabBarControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTabBarControl, CBaseControl, 1)
    MD_MEMBER(BOOL, tbc_bRotated, 1, 0)
    MD_MEMBER(IDENT, tbc_idBackColor, 2, 0)
    MD_MEMBER(IDENT, tbc_idActiveMember, 3, 0)
    MD_MEMBER(CStaticStackArray<TabBarMember>, tbc_atbmMembers, 4, 0)
  MD_END_CLASS()
}

/*
 * Pairs pages, which are child nodes filling the control, with the members of a tab bar that sits
 * in a holder decorator. One identifier joins the three parts of a tab: its CTabItem, its page
 * node and its bar member. The bar decides which tab is active: the control asks it for a change
 * and, on the bar's event, OnActiveMemberChanged hides and shows pages and sets tc_ptiActive.
 * OnInitialize must have created the bar before tabs are added, and tc_ctmMembers is kept in the
 * same order as the bar's list.
 */
#include "gui/controls/lists/tab_control.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/text/compare.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tab_bar_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"

namespace {
struct TabControlIdents {
  IDENT tci_idType = IDENT::FromText("Control.Tab");
  IDENT tci_idHolder = IDENT::FromText("Ident.TabControlTabBarHolder");
  IDENT tci_idBar = IDENT::FromText("Ident.TabControlTabBar");
  IDENT tci_idBarChanged = IDENT::FromText("Event.ActiveTabItemChanged");
  IDENT tci_idChanged = IDENT::FromText("Event.ActiveTabChanged");
};
const TabControlIdents &Idents(void) {
  static const TabControlIdents tci;
  return tci;
}

// Handed to the holder decorator as its size, whether the bar is rotated or not.
constexpr SLONG BAR_THICKNESS = 20;

// Needs no creation bracket: the bar depends on tc_bRotated, so it is made in OnInitialize, after
// the creator has set that flag.
void StartTabControl(void) {
  guiRegisterObjectType(Idents().tci_idType, IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CTabControl>, &guiNewControlHandle<ITabControl>,
                        &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}

// pv is the control that subscribed in OnInitialize; the sender must be a tab bar, otherwise the
// event is reported and answered with FALSE.
ULONG OnBarChanged(void *pv, CGuiObject *pgo) {
  CTabControl *ptc = static_cast<CTabControl *>(pv);
  if (CODEGUARD_FAILS(ptc != nullptr && guiIsObjectOfType(pgo, mdGetType<CTabBarControl>()))) return FALSE;
  return ptc->OnActiveMemberChanged();
}

CGuiNode *PageNode(const CTabItem *pti) { return guiGetNode(pti->ti_pgniPage); }

CTabControl *TabControlOf(ITabControl *ptci) { return guiGetTypedImpl<CTabControl>(ptci); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTabControl, "TabControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartTabControl, nullptr)

CTabControl::CTabControl(void) { tc_ctmMembers.SetGrowStep(16); }

// The control owns its tab items. OnPreTerminate normally empties the list, so this frees what is
// left when that has not run.
CTabControl::~CTabControl(void) {
  for (INDEX i = 0; i < tc_ctmMembers.Count(); i++) memDeleteObject(tc_ctmMembers[i]);
}

void CTabControl::OnInitialize(void) {
  CBaseControl::OnInitialize();
  const GNodeSide gns = tc_bRotated ? GNS_RIGHT : GNS_BOTTOM;
  CGuiNode *pgnHolder = guiGetNode(guiCreateHolderDecorator(this, gns, BAR_THICKNESS, Idents().tci_idHolder));
  if (CODEGUARD_FAILS(pgnHolder != nullptr)) return;
  ITabBarControl *ptbi = guiCreateTabBarControl(pgnHolder, grcFullArea, Idents().tci_idBar);
  if (CODEGUARD_FAILS(ptbi != nullptr)) return;
  // Set while the bar is still empty, because the bar hands its direction to an item at the moment
  // the item is added.
  ITabBarControl::SetRotated(ptbi, tc_bRotated);
  // The link from the bar to the pages: without it the active tab item would change and the page
  // would not.
  guiSubscribeEvent(guiGetNode(ptbi), Idents().tci_idBarChanged, this, &OnBarChanged, "Desc.TabControl");
}

// Tabs go before the base's termination, while the bar can still be told. RemoveTab takes the tab
// off the list even when no bar is found, so the loop ends.
BOOL CTabControl::OnPreTerminate(void) {
  while (tc_ctmMembers.Count() > 0) RemoveTab(tc_ctmMembers[tc_ctmMembers.Count() - 1]);
  CBaseControl::OnPreTerminate();
  return TRUE;
}

// Looks the bar up by identifier on each call and keeps no pointer to it. Hidden nodes are
// included because HideTabBar hides the holder, and tabs must go on working after that. A missing
// bar is reported here, so callers just return.
ITabBarControl *CTabControl::FindBar(void) {
  IHolderDecorator *phd = guiFindHolderDecorator(this, Idents().tci_idHolder, GFC_INCLUDE_HIDDEN);
  ITabBarControl *ptbi = phd != nullptr ? guiFindTabBar(guiGetNode(phd), Idents().tci_idBar) : nullptr;
  if (CODEGUARD_FAILS(ptbi != nullptr)) return nullptr;
  return ptbi;
}

CTabItem *CTabControl::FindTab(IDENT idTab) {
  for (INDEX i = 0; i < tc_ctmMembers.Count(); i++) {
    if (tc_ctmMembers[i]->ti_idTab == idTab) return tc_ctmMembers[i];
  }
  return nullptr;
}

// For pages named by a caller: a null page or one that is no tab of this control is reported,
// whereas FindTab returns null silently.
CTabItem *CTabControl::FindTabOfPage(IGuiNode *pgniPage) {
  for (INDEX i = 0; i < tc_ctmMembers.Count(); i++) {
    if (pgniPage != nullptr && tc_ctmMembers[i]->ti_pgniPage == pgniPage) return tc_ctmMembers[i];
  }
  CODEGUARD_FAILS(FALSE);
  return nullptr;
}

// Takes the lowest free number, ignoring case: with GNR_TabID_0 and GNR_TabID_2 in use it returns
// GNR_TabID_1. The number of a removed tab is therefore used again.
IDENT CTabControl::MakeTabIdentifier(void) {
  for (INDEX n = 0;; n++) {
    const CString strIdent = strPrintF("GNR_TabID_%1", n);
    BOOL bTaken = FALSE;
    for (INDEX i = 0; i < tc_ctmMembers.Count() && !bTaken; i++) {
      bTaken = strCompareNoCase(strIdent.Text(), tc_ctmMembers[i]->ti_idTab.GetText()) == 0;
    }
    if (!bTaken) return IDENT::FromText(strIdent.Text());
  }
}

IGuiNode *CTabControl::AddTab(const char *strCaption, IDENT idPageType, IDENT idTab, BOOL bEnsureActive,
                              IGuiNode *pgniRelative, INDEX iInsertMode) {
  // Looked up before anything is created, so a missing bar leaves no page without a tab.
  ITabBarControl *ptbi = FindBar();
  if (ptbi == nullptr) return nullptr;
  if (idTab == IDENT()) idTab = MakeTabIdentifier();
  IGuiNode *pgniPage = guiCreateNodeOfKind<IGuiNode>(this, idPageType, [&](IGuiNode *, CGuiNode *pgnPage) {
    guiSetNodeIdentifier(pgnPage, idTab);
    guiApplyNodePlacement(pgnPage, grcFullArea);
  });
  if (pgniPage == nullptr) return nullptr;
  // Pages share the full area, so a new one stays hidden until OnActiveMemberChanged shows it.
  guiHideNode(guiGetNode(pgniPage));
  CTabItem *pti = new (mdGetType<CTabItem>()) CTabItem;
  pti->ti_idTab = idTab;
  pti->ti_pgniPage = pgniPage;
  // A null relative, or one that is no page of this control, stays at -1, and the tab is appended
  // without a report.
  INDEX iRelative = -1;
  for (INDEX i = 0; i < tc_ctmMembers.Count() && pgniRelative != nullptr; i++) {
    if (tc_ctmMembers[i]->ti_pgniPage == pgniRelative) {
      iRelative = i;
      break;
    }
  }
  // Stays empty when there is no relative tab, which makes the bar append as well. Both lists use
  // the same insert mode: relative index 0 gives 1 with mode 1 and 0 with any other, so their
  // orders agree.
  IDENT idRelative;
  if (iRelative >= 0) {
    idRelative = tc_ctmMembers[iRelative]->ti_idTab;
    const INDEX iAt = iInsertMode == 1 ? iRelative + 1 : iRelative;
    tc_ctmMembers.InsertAt(iAt) = pti;
  } else {
    tc_ctmMembers.Add(pti);
  }
  // The size of -1 lets the bar derive the length from the caption.
  ITabBarControl::AddMember(ptbi, idTab, strCaption, -1, idRelative, iInsertMode);
  // Activates the first shown tab if none is active, which need not be the new one. It comes last
  // because the resulting event looks up the tab and shows its page.
  if (bEnsureActive) ITabControl::EnsureActiveTab(static_cast<ITabControl *>(guiGetObjectInterface(this)));
  return pgniPage;
}

void CTabControl::RemoveTab(CTabItem *pti) {
  ITabBarControl *ptbi = FindBar();
  if (ptbi != nullptr) {
    // Must precede RemoveMember, which leaves the bar's active identifier as it is. The bar's
    // event comes back through OnActiveMemberChanged, which hides the page and clears tc_ptiActive
    // while the tab still exists.
    if (pti == tc_ptiActive) ITabBarControl::SetActiveMember(ptbi, IDENT());
    ITabBarControl::RemoveMember(ptbi, pti->ti_idTab);
  }
  CGuiNode *pgnPage = PageNode(pti);
  if (pgnPage != nullptr && !guiIsNodeTerminated(pgnPage)) guiTerminateNode(pgnPage);
  // Covers the case where no bar was found and so no event cleared the pointer; it would otherwise
  // point to the deleted tab.
  if (tc_ptiActive == pti) tc_ptiActive = nullptr;
  // An ordered removal keeps the remaining tabs in step with the bar. The delete comes last, since
  // the steps above read the tab's identifier and page.
  tc_ctmMembers.RemoveOrdered(pti);
  memDeleteObject(pti);
}

// Runs twice when the bar switches from A to B. The first time the bar has no active member: A's
// page is hidden and the event fired. The second time B's page is shown and the event fired again.
BOOL CTabControl::OnActiveMemberChanged(void) {
  ITabBarControl *ptbi = FindBar();
  if (ptbi == nullptr) return FALSE;
  const IDENT idActive = ITabBarControl::GetActiveMember(ptbi);
  if (tc_ptiActive != nullptr) {
    guiHideNode(PageNode(tc_ptiActive));
    // Cleared before the event, so that handlers asking for the active page get null and not the
    // page just hidden.
    tc_ptiActive = nullptr;
    guiFireEvent(this, Idents().tci_idChanged);
  }
  if (idActive == IDENT()) return TRUE;
  // Searched after the event above, whose handlers may have removed the tab. Without a match no
  // page is shown and tc_ptiActive stays null.
  CTabItem *pti = FindTab(idActive);
  if (pti != nullptr) {
    guiShowNode(PageNode(pti));
    tc_ptiActive = pti;
    guiFireEvent(this, Idents().tci_idChanged);
  }
  return TRUE;
}

void ITabControl::SetRotated(ITabControl *ptci, BOOL bRotated) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  ptc->tc_bRotated = bRotated;
}

IGuiNode *ITabControl::AddTab(ITabControl *ptci, const char *strCaption, IDENT idPageType, IDENT idTab,
                              BOOL bEnsureActive, IGuiNode *pgniRelative, INDEX iInsertMode) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return nullptr;
  return ptc->AddTab(strCaption, idPageType, idTab, bEnsureActive, pgniRelative, iInsertMode);
}

void ITabControl::ActivateTab(ITabControl *ptci, IGuiNode *pgniPage) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  CTabItem *pti = ptc->FindTabOfPage(pgniPage);
  // The bar would deactivate and reactivate a tab that is already active, firing events and hiding
  // its page in between, so that request is dropped here.
  if (pti == nullptr || pti == ptc->tc_ptiActive) return;
  ITabBarControl *ptbi = ptc->FindBar();
  if (ptbi != nullptr) ITabBarControl::SetActiveMember(ptbi, pti->ti_idTab);
}

void ITabControl::EnsureActiveTab(ITabControl *ptci) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  ITabBarControl *ptbi = ptc->FindBar();
  if (ptbi != nullptr) ITabBarControl::EnsureActiveMember(ptbi);
}

void ITabControl::ShowTab(ITabControl *ptci, IGuiNode *pgniPage, BOOL bEnsureActive) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  CTabItem *pti = ptc->FindTabOfPage(pgniPage);
  ITabBarControl *ptbi = ptc->FindBar();
  if (pti == nullptr || ptbi == nullptr) return;
  // Brings back the tab item alone; the page appears when the tab becomes active.
  ITabBarControl::ShowMember(ptbi, pti->ti_idTab);
  if (bEnsureActive) EnsureActiveTab(ptci);
}

void ITabControl::HideTab(ITabControl *ptci, IGuiNode *pgniPage, BOOL bEnsureActive) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  CTabItem *pti = ptc->FindTabOfPage(pgniPage);
  ITabBarControl *ptbi = ptc->FindBar();
  if (pti == nullptr || ptbi == nullptr) return;
  // The bar does not deactivate a member it hides, so this is done first; otherwise the page would
  // stay visible without its tab item.
  if (pti == ptc->tc_ptiActive) ITabBarControl::SetActiveMember(ptbi, IDENT());
  ITabBarControl::HideMember(ptbi, pti->ti_idTab);
  // Comes after the hiding, so the search for the first shown tab passes over this one. Without
  // the flag, hiding the active tab leaves no page shown.
  if (bEnsureActive) EnsureActiveTab(ptci);
}

void ITabControl::RemoveTab(ITabControl *ptci, IGuiNode *pgniPage, BOOL bEnsureActive) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  CTabItem *pti = ptc->FindTabOfPage(pgniPage);
  if (pti == nullptr) return;
  // Terminates the page and deletes the tab, so pgniPage must not be used after this.
  ptc->RemoveTab(pti);
  if (bEnsureActive) EnsureActiveTab(ptci);
}

void ITabControl::SetTabCaption(ITabControl *ptci, const char *strCaption, IGuiNode *pgniPage) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  CTabItem *pti = ptc->FindTabOfPage(pgniPage);
  ITabBarControl *ptbi = ptc->FindBar();
  if (pti == nullptr || ptbi == nullptr) return;
  ITabBarControl::SetMemberCaption(ptbi, pti->ti_idTab, strCaption);
}

IGuiNode *ITabControl::GetActivePage(ITabControl *ptci) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return nullptr;
  // Null between the two steps of a switch as well, which is what handlers of the first event see.
  return ptc->tc_ptiActive != nullptr ? ptc->tc_ptiActive->ti_pgniPage : nullptr;
}

IDENT ITabControl::GetActiveTabIdent(ITabControl *ptci) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return IDENT();
  return ptc->tc_ptiActive != nullptr ? ptc->tc_ptiActive->ti_idTab : IDENT();
}

ITabItemControl *ITabControl::GetTabItem(ITabControl *ptci, IGuiNode *pgniPage) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return nullptr;
  CTabItem *pti = ptc->FindTabOfPage(pgniPage);
  ITabBarControl *ptbi = ptc->FindBar();
  if (pti == nullptr || ptbi == nullptr) return nullptr;
  return ITabBarControl::GetMemberTabItem(ptbi, pti->ti_idTab);
}

IGuiNode *ITabControl::GetPageOfTabItem(ITabControl *ptci, ITabItemControl *ptici) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return nullptr;
  ITabBarControl *ptbi = ptc->FindBar();
  if (ptbi == nullptr) return nullptr;
  const IDENT idTab = ITabBarControl::GetMemberOfTabItem(ptbi, ptici);
  // A tab item of another bar gives the empty identifier, which is not searched for, and the
  // answer is null.
  CTabItem *pti = idTab != IDENT() ? ptc->FindTab(idTab) : nullptr;
  return pti != nullptr ? pti->ti_pgniPage : nullptr;
}

void ITabControl::HideTabBar(ITabControl *ptci) {
  CTabControl *ptc = TabControlOf(ptci);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  IHolderDecorator *phd = guiFindHolderDecorator(ptc, Idents().tci_idHolder, GFC_INCLUDE_HIDDEN);
  if (CODEGUARD_FAILS(phd != nullptr)) return;
  // Hides the holder with the bar inside it. The bar keeps its members and its active one, so tabs
  // can still be switched through the methods above.
  guiHideNode(guiGetNode(phd));
}

ITabControl *guiCreateTabControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier,
                                 BOOL bRotated) {
  // The settings are made in the creation callback, since a direction set after initialisation
  // would no longer reach the holder or the bar.
  return guiCreateNodeOfKind<ITabControl>(pgnParent, Idents().tci_idType, [&](ITabControl *ptci, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    guiApplyNodePlacement(pgn, rcPlacement);
    // The bar's side is chosen when the node is initialised.
    ITabControl::SetRotated(ptci, bRotated);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CTabItem, CObject, 1)
    MD_MEMBER(IDENT, ti_idTab, 1, 0)
  MD_END_CLASS()
  MD_CLASS(ITabControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTabControl, CBaseControl, 1)
    MD_MEMBER(BOOL, tc_bRotated, 1, 0)
  MD_END_CLASS()
}

#pragma once
// The tab control ("Control.Tab"): a set of pages, one per tab, showing the
// page of the active tab. Its tabs are the members of a tab bar that it
// keeps in a strip along its bottom side, or along its right side when it
// is rotated; every page fills the rest and all but the active one are
// hidden. It fires "Event.ActiveTabChanged" after the active page was
// hidden and after a new page was shown.

#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"

class ITabItemControl;

// A tab: its identifier (also the bar member's and the page node's) and
// its page.
class CTabItem : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT ti_idTab;
  IGuiNode *ti_pgniPage = nullptr;
};

class ITabControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not a tab control is a report and
  // the neutral answer, and so is a control without its tab bar or a page
  // that no tab has.
  // Only before the control is initialised.
  static void SetRotated(ITabControl *ptci, BOOL bRotated);
  // A new page of the node type under a new tab, inserted at the relative
  // page's tab (one after it with insert mode 1) or appended; an empty
  // identifier gets one made up. Null when no page was made.
  static IGuiNode *AddTab(ITabControl *ptci, const char *strCaption, IDENT idPageType, IDENT idTab,
                          BOOL bEnsureActive, IGuiNode *pgniRelative, INDEX iInsertMode);
  static void ActivateTab(ITabControl *ptci, IGuiNode *pgniPage);
  // With no tab active, activates the first shown one.
  static void EnsureActiveTab(ITabControl *ptci);
  static void ShowTab(ITabControl *ptci, IGuiNode *pgniPage, BOOL bEnsureActive);
  // Hiding the active tab deactivates it first.
  static void HideTab(ITabControl *ptci, IGuiNode *pgniPage, BOOL bEnsureActive);
  static void RemoveTab(ITabControl *ptci, IGuiNode *pgniPage, BOOL bEnsureActive);
  static void SetTabCaption(ITabControl *ptci, const char *strCaption, IGuiNode *pgniPage);
  static IGuiNode *GetActivePage(ITabControl *ptci);
  static IDENT GetActiveTabIdent(ITabControl *ptci);
  static ITabItemControl *GetTabItem(ITabControl *ptci, IGuiNode *pgniPage);
  static IGuiNode *GetPageOfTabItem(ITabControl *ptci, ITabItemControl *ptici);
  // The pages then take the whole area; they still switch.
  static void HideTabBar(ITabControl *ptci);
};

class ITabBarControl;

class CTabControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  BOOL tc_bRotated = FALSE;
  CTabItem *tc_ptiActive = nullptr;         // the tab whose page is shown
  CDynamicContainer<CTabItem> tc_ctmMembers;  // in tab order; owned

  CTabControl(void);
  ~CTabControl(void) override;
  // Removes every tab from the last to the first.
  BOOL OnPreTerminate(void) override;
  // Builds the tab bar on its side.
  void OnInitialize(void) override;

  // Null after a report when the bar is missing.
  ITabBarControl *FindBar(void);
  CTabItem *FindTab(IDENT idTab);
  // Null after a report when no tab has the page.
  CTabItem *FindTabOfPage(IGuiNode *pgniPage);
  IDENT MakeTabIdentifier(void);
  IGuiNode *AddTab(const char *strCaption, IDENT idPageType, IDENT idTab, BOOL bEnsureActive,
                   IGuiNode *pgniRelative, INDEX iInsertMode);
  void RemoveTab(CTabItem *pti);
  // The handler of the bar's "Event.ActiveTabItemChanged".
  BOOL OnActiveMemberChanged(void);
};

// Creates a "Control.Tab" under the parent, rotated as asked; null after a
// report when the object made is not a tab control.
ITabControl *guiCreateTabControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier,
                                 BOOL bRotated);

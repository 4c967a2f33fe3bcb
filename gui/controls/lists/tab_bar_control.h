#pragma once
// The tab bar ("Control.TabBar"): a strip of tab items, one per member,
// laid out one after another from left to right or, rotated, from top to
// bottom. At most one member is active. A tab item's request, or
// ITabBarControl::SetActiveMember, deactivates the active member and
// activates the requested one; each step fires "Event.ActiveTabItemChanged"
// on the bar.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"

class ITabItemControl;

class TabBarMember {
public:
  BOOL tbm_bHidden = FALSE;  // its tab item is hidden and takes no room
  IDENT tbm_idMember;        // also the node identifier of its tab item
  SLONG tbm_slSize = -1;     // length along the bar; -1: caption width + 10
  IBaseControl *tbm_pbcMember = nullptr;     // kept for the member's owner; the bar leaves it
  ITabItemControl *tbi_pticiItem = nullptr;  // a child control of the bar
};

template <> struct ContainerElementType<TabBarMember> {
  static CDataType *Get(void) { return md_pdtTypeOf<TabBarMember>; }
};

class ITabBarControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not a tab bar is a report and the
  // neutral answer. A missing member is a report.
  // Inserts at the relative member, or one after it with insert mode 1;
  // without a relative member found, appends.
  static void AddMember(ITabBarControl *ptbi, IDENT idMember, const char *strCaption, SLONG slSize,
                        IDENT idRelative, INDEX iInsertMode);
  // Leaves the active member's identifier as it is.
  static void RemoveMember(ITabBarControl *ptbi, IDENT idMember);
  // Showing a shown member or hiding a hidden one is a report.
  static void ShowMember(ITabBarControl *ptbi, IDENT idMember);
  static void HideMember(ITabBarControl *ptbi, IDENT idMember);
  // The empty identifier deactivates the active member.
  static void SetActiveMember(ITabBarControl *ptbi, IDENT idMember);
  // With no member active, activates the first shown one.
  static void EnsureActiveMember(ITabBarControl *ptbi);
  static IDENT GetActiveMember(ITabBarControl *ptbi);
  static void SetMemberCaption(ITabBarControl *ptbi, IDENT idMember, const char *strCaption);
  // Null without the member.
  static ITabItemControl *GetMemberTabItem(ITabBarControl *ptbi, IDENT idMember);
  // Empty when the tab item belongs to no member.
  static IDENT GetMemberOfTabItem(ITabBarControl *ptbi, ITabItemControl *ptici);
  // For the next layout and the members added later.
  static void SetRotated(ITabBarControl *ptbi, BOOL bRotated);
};

class CTabBarControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  BOOL tbc_bRotated = FALSE;
  IDENT tbc_idBackColor;     // empty: no fill
  IDENT tbc_idActiveMember;  // empty: none active
  CStaticStackArray<TabBarMember> tbc_atbmMembers;

  CTabBarControl(void);
  // Removes the members from the last to the first.
  BOOL OnPreTerminate(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;

  void AddMember(IDENT idMember, const char *strCaption, SLONG slSize, IDENT idRelative, INDEX iInsertMode);
  void RemoveMember(IDENT idMember);
  void SetMemberHidden(IDENT idMember, BOOL bHidden);
  void SetActiveMember(IDENT idMember);
  // The handler of a tab item's request; FALSE when no member has it.
  BOOL OnActivationRequest(CGuiNode *pgnItem);
  // Places the shown tab items one after another.
  void Layout(void);
  // The member's index, or -1.
  INDEX FindMember(IDENT idMember);
  INDEX FindMemberOfItem(CGuiNode *pgnItem);
};

ITabBarControl *guiCreateTabBarControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
// The child of the node with the identifier when it is a tab bar, else null.
ITabBarControl *guiFindTabBar(CGuiNode *pgn, IDENT idIdentifier);

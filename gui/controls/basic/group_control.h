#pragma once
// The group control edits one enumeration value: one push button per
// enumerator, side by side in equal widths, at most one of them pushed, and
// the pushed member's value written through the data path. It builds its
// members from the enumeration its path resolves to, or a caller adds them.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "gui/controls/basic/base_control.h"

class GroupMember {
public:
  INDEX gm_iValue = 0;                    // the enumeration value it stands for
  INDEX gm_iPriority = 0;                 // stored with the member
  IDENT gm_idMember;                      // also the node identifier of its button
  CBaseControl *gm_pbcControl = nullptr;  // its push button, a child of the group
};

template <> struct ContainerElementType<GroupMember> {
  static CDataType *Get(void) { return md_pdtTypeOf<GroupMember>; }
};

class CGroupControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT gc_idActiveNormalHolderColor;  // filled in before the members paint when set
  IDENT gm_idPushedMember;             // empty when none is pushed
  CStaticStackArray<GroupMember> gc_agmMembers;

  CGroupControl(void);
  // Clears the members, their buttons with them.
  BOOL OnPreTerminate(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  void GetStyleIdent(IDENT &idOut) override;
  // A member per enumerator of the bound enumeration.
  void OnDataPathSet(const CDataPath &dp) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;

  void AddMember(const char *strCaption, INDEX iValue, IDENT idMember, IDENT idIcon, INDEX iPriority);
  void ClearMembers(void);
  // Pushes the member and releases the previous one; an unknown identifier
  // leaves none pushed, fires nothing and writes nothing.
  void SetPushedMember(IDENT idMember, BOOL bNotify);
  // The first member of the value or of the identifier; null for none.
  GroupMember *FindMemberByValue(INDEX iValue);
  GroupMember *FindMember(IDENT idMember);

private:
  void LayOutMembers(void);
};

// A new CGroupControl (control type "Control.Group").
CGuiNode *guiNewGroupControl(void);

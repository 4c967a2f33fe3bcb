#pragma once
// The control base: every standard control is a node of this class. It adds
// a data path binding the control to a member of described objects (read on
// idle, written on change), the operations every control answers (style,
// caption, icon, font, colour, command and the enabled, focused, hovered and
// selected states), and the translation of the GUI's messages into them.

#include "core/strings/string.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/type_registry.h"

class CBaseControl;
class CCmdArgList;
class CDataPath;

enum ControlFlags : ULONG {
  // Re-read the bound value on idle even while the control has the focus.
  BCF_SYNC_ALLWAYS = 0x100,
};

class IBaseControl : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not a control, or a control without
  // the augment needed, is a report and the neutral answer.
  static void SetCaption(IBaseControl *pbci, const char *strText);
  static CString GetCaption(IBaseControl *pbci);
  static void SetFont(IBaseControl *pbci, IDENT idFont);
  static void SetBackgroundColor(IBaseControl *pbci, IDENT idColor);
  static void SetBackgroundImage(IBaseControl *pbci, IDENT idImage);
  static void SelectInGroup(IBaseControl *pbci, IDENT idGroup);
  static void DeselectInGroup(IBaseControl *pbci, IDENT idGroup);
  // The implementation, or null without a report.
  static CBaseControl *GetImplementation(IBaseControl *pbci);
};

class CBaseControl : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  CDataPath *bc_pdpDataPath;    // owned; never null while the control lives
  ULONG bc_ulControlFlags = 0;  // ControlFlags

  CBaseControl(void);
  // Leaves the root it is bound to.
  ~CBaseControl(void) override;

  BOOL HandleMessage(IDENT idMessage) override;
  // Gives the control its hover tracking.
  void OnInitialize(void) override;
  void GetDesiredSize(Vector2l &vOut) override;
  // Re-reads the bound value, unless the user is editing it in this control.
  BOOL OnIdle(void) override;

  virtual void GetStyleIdent(IDENT &idOut);
  // Called once after creation by control type, with that type.
  virtual void BuildStyle(IDENT idControlType);
  // Binds to the path's root (the member text is for the controls that use
  // it) and tells the control.
  virtual void SetDataPath(const CDataPath &dp, const char *strMember);
  // Unbinds and leaves the control with an empty path.
  virtual void ClearDataPath(void);
  virtual void OnDataPathSet(const CDataPath &dp);
  virtual void OnDataPathCleared(void);
  virtual void OnDataChanged(void);
  virtual void WriteValue(void);
  // TRUE when the shown value changed.
  virtual BOOL ReadValue(void);
  virtual void RefreshDataPath(void);
  virtual CDataPath *GetDataPath(void);
  // Through the caption augment; a control without one is a report.
  virtual void SetCaption(const char *strText);
  virtual void SetIcon(IDENT idIcon, IDENT idIntent);
  virtual void SetFont(IDENT idFontKind, IDENT idFont);
  virtual void SetColor(const char *strColorType, IDENT idColor);
  virtual CString GetCaption(void);
  virtual void SetCommand(IDENT idCommand, const CCmdArgList *pcalArguments);
  virtual CBaseControl *GetParentControl(void);
  virtual void Invalidate(void);
  // -1: no preference.
  virtual PIX GetDesiredWidth(void);
  virtual PIX GetDesiredHeight(void);
  // FALSE while the control or an ancestor holds a lock of any group.
  virtual BOOL IsEnabled(void);
  virtual BOOL IsFocused(void);
  virtual BOOL IsHovered(void);
  // The selection augment's state; a control without one is a report.
  virtual BOOL IsSelected(void);
  virtual BOOL OnActivate(void);
  virtual BOOL OnDeactivate(void);
  virtual BOOL OnHoverGained(void);
  virtual BOOL OnHoverLost(void);
  virtual BOOL OnSelected(void);
  virtual BOOL OnDeselected(void);
  virtual BOOL OnExecute(void);
  virtual BOOL OnAccelerate(void);
  virtual BOOL OnBeginDataDrag(void);
  virtual BOOL OnEndDataDrag(void);
  virtual BOOL OnDropData(void);
  virtual BOOL OnCreateInfoTip(void);
  virtual BOOL OnUpdateInfoTip(void);
  virtual BOOL OnDestroyInfoTip(void);
  virtual BOOL OnFillMenuPanel(CGuiNode *pgnMenu, IDENT idMenu);
  virtual BOOL OnMenuSpawned(IDENT idMenu);
  virtual BOOL OnMenuTerminated(IDENT idMenu);
  virtual BOOL OnTimer(IDENT idTimer);
  // A notification of two values for what lies at a point of the control.
  virtual void NotifyAtPoint(SLONG slA, SLONG slB, const Vector2l &vPoint);

  // When enabled: OnExecute, then "Execute event" to the subscribers; the OR
  // of both. A disabled control does neither and answers FALSE.
  BOOL Execute(void);
};

// The control's implementation when the node is a control, else null.
CBaseControl *guiAsControl(CGuiNode *pgn);

// A new pair of the classes, linked, as the factories of object types and
// control types make it.
template <class C, class I> C *guiNewControlPair(IDENT idObjectType) {
  C *pc = new (mdGetType<C>()) C;
  I *pi = new (mdGetType<I>()) I;
  pi->goi_id = idObjectType;
  guiLinkObject(pc, pi);
  return pc;
}

// The object-type factories of a control class.
template <class C> CGuiObject *guiNewControlImplementation(void) { return new (mdGetType<C>()) C; }
template <class I> IGuiObject *guiNewControlHandle(void) { return new (mdGetType<I>()) I; }

// A new control base (control type "Control.Base").
CGuiNode *guiNewBaseControl(void);

#pragma once
// The action stock augment ("Augment.ActionStock"): a node's list of named
// stock actions ("StockAction.CloseNodeRequest") that bars, menus and title
// bars show and run without knowing what they do. Each action runs a
// command through the command routers or, without one, sends a message to
// the node, with its own arguments. The age changes with every change, so
// users know when to rebuild.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "gui/core/nodes/gui_augment.h"

class CCmdArgList;

class CStockAction : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT sa_idIcon;
  IDENT sa_idAction;   // the key within the stock
  IDENT sa_idCommand;  // wins over the message when set
  IDENT sa_idMessage;  // sent to the node
  CString sa_strCaption;
  CCmdArgList *sa_pcalArgList = nullptr;  // owned

  ~CStockAction(void) override;
};

template <> struct ContainerElementType<CStockAction> {
  static CDataType *Get(void) { return md_pdtTypeOf<CStockAction>; }
};

class IActionStockAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle, or an action that the
  // stock lacks, is a report and the neutral answer.
  // A new action, or the fields of the one present under that identifier.
  static void AddAction(IActionStockAugment *pasa, const char *strCaption, IDENT idMessage, const CCmdArgList *pcalArgs,
                        IDENT idIcon, IDENT idAction);
  static void SetCaption(IActionStockAugment *pasa, IDENT idAction, const char *strCaption);
  // Makes it a message action (the command is cleared).
  static void SetMessage(IActionStockAugment *pasa, IDENT idAction, IDENT idMessage);
  // Stores a copy; null for none.
  static void SetArgList(IActionStockAugment *pasa, IDENT idAction, const CCmdArgList *pcalArgs);
  static void SetIcon(IActionStockAugment *pasa, IDENT idAction, IDENT idIcon);
  static CString GetCaption(IActionStockAugment *pasa, IDENT idAction);
  static IDENT GetCommand(IActionStockAugment *pasa, IDENT idAction);
  static IDENT GetMessage(IActionStockAugment *pasa, IDENT idAction);
  static IDENT GetIcon(IActionStockAugment *pasa, IDENT idAction);
  // Still the action's.
  static CCmdArgList *GetArgList(IActionStockAugment *pasa, IDENT idAction);
  // The command's status 1, or the message's answer; FALSE for neither.
  static BOOL Execute(IActionStockAugment *pasa, IDENT idAction);
  static void SetDefaultAction(IActionStockAugment *pasa, IDENT idAction);
  static IDENT GetDefaultAction(IActionStockAugment *pasa);
  static ULONG GetAge(IActionStockAugment *pasa);
  // Appends the actions' identifiers in list order.
  static void ListActions(IActionStockAugment *pasa, CStaticStackArray<IDENT> &aidActions);
};

class CActionStockAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  ULONG asa_ulAge = 0;
  IDENT asa_idDefaultAction;
  CDynamicContainer<CStockAction> asa_csaActionList;  // owned, in insertion order

  CActionStockAugment(void);
  ~CActionStockAugment(void) override;
  // The first action of the identifier, or null.
  CStockAction *FindAction(IDENT idAction);
};

IActionStockAugment *guiGetActionStockAugment(CGuiNode *pgn);
// The node's stock, made when it has none; a null node is a report.
IActionStockAugment *guiAddActionStockAugment(CGuiNode *pgn);

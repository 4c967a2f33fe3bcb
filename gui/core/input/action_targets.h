#pragma once
// Action targets: a stored action (execute a command, send a message to an
// object, call a function) with a stored argument list. Buttons, menu items
// and command augments keep one to run when activated; scheduled actions
// keep one to run later, outside the current dispatch.
//
// GUI thread only.

#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CCmdArgList;
class CGuiObject;

class CActionTarget : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CActionTarget(void) override = 0;
  // Now: runs the action with its arguments as the current list and answers
  // its result. Later: schedules it (after the next pass's dispatch) and
  // answers 1.
  virtual SLONG Execute(BOOL bNow) = 0;
};

class CCommandTarget : public CActionTarget {
public:
  MD_DECLARE_TYPE()
  IDENT ca_idCommand;
  CCmdArgList *ca_pcalArgList = nullptr;  // owned

  ~CCommandTarget(void) override;
  // Replaces the argument list by a copy of the given one.
  void Set(IDENT idCommand, const CCmdArgList *pcalArgs);
  // 1 when the super router handled the command.
  SLONG Execute(BOOL bNow) override;
};

class CMessageTarget : public CActionTarget {
public:
  MD_DECLARE_TYPE()
  IDENT ma_idMessage;
  ULONG ma_hgoTarget = 0;                 // weak handle of the receiving object
  CCmdArgList *ma_pcalArgList = nullptr;  // owned

  ~CMessageTarget(void) override;
  void Set(IDENT idMessage, CGuiObject *pgoTarget, const CCmdArgList *pcalArgs);
  // The OR of the object's handler and its subscribers.
  SLONG Execute(BOOL bNow) override;
};

typedef ULONG (*GuiTargetCallback)(void *pvContext);

class CCallbackTarget : public CActionTarget {
public:
  MD_DECLARE_TYPE()
  void *ct_pvContext = nullptr;
  GuiTargetCallback ct_pfCallback = nullptr;
  CCmdArgList *ct_pcalArgList = nullptr;  // owned

  ~CCallbackTarget(void) override;
  void Set(GuiTargetCallback pfCallback, void *pvContext, const CCmdArgList *pcalArgs);
  // The callback's result.
  SLONG Execute(BOOL bNow) override;
};

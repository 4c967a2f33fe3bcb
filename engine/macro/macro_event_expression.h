#pragma once
// The condition that waits for events: "event Object.Event", "event any
// (A.E1, B.E2)", "event all (A.E1, B.E2)". While active it registers its
// waits in the world's macro domain; a delivery of one of them fulfils it.

#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_interpreter.h"

enum EEventExpressionType : INDEX {
  EET_PLAIN = 0,
  EET_ANY = 1,
  EET_ALL = 2,
};

// One awaited event: an object (or group) and the event's name.
class CEventBoolExpressionInstance;

class CSingleEvent : public CObject {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *se_poeObject = nullptr;  // owned
  IDENT se_idEvent;                           // empty while "?"
  ~CSingleEvent() override;
};

class CEventBoolExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  // The single pair of older programs; moved into the list after loading.
  CObjectExpression *ebe_poeObject = nullptr;  // owned
  IDENT ebe_idEvent;
  BOOL ebe_bWaitForAll = FALSE;  // older form of EET_ALL
  EEventExpressionType ebe_eetType = EET_PLAIN;
  CDynamicContainer<CSingleEvent> ebe_aseEvents;  // owned

  CEventBoolExpression(void);
  ~CEventBoolExpression() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  BOOL IsFulfilled(void) override;
  void Reset(void) override;
  // Registers the thread's waits for the objects as they are now.
  void Activate(void) override;
  void Deactivate(void) override;
  // Registers the waits for the objects as they are now in the record.
  void RegisterWaits(CEventBoolExpressionInstance &ebei);
  void Print(CMacroSource &msrc) override;
  // The event list after "event" and its "all" or "any".
  void Parse(void) override;
  CString GetTemplate(void) override { return "event ^?.?"; }
  void UpgradeAfterLoad(void);
  static CString GetDisplayName(void) { return "Event"; }
};

// One registered wait of a thread's event expression.
class CEBEArrayMemberFulfillment {
public:
  IDENT amf_idEvent;
  Handle<CObject> amf_hobObject;
  BOOL amf_bFulfilled = FALSE;
  ULONG amf_ulEventID = 0;
};

class CEventBoolExpressionInstance : public CMacroExpressionInstance {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CEBEArrayMemberFulfillment> ebei_cArrrayMemberFulfillment;
  BOOL ebei_bWasFulfilled = FALSE;
  CEventBoolExpressionInstance(void);
  // Unregisters every wait of the executing thread.
  ~CEventBoolExpressionInstance() override;
  // Unregisters every wait of the executing thread and forgets them.
  void WithdrawWaits(void);
  BOOL Renew(void) override;
};

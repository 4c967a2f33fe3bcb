/*
 * Turns a list of object and event pairs into waits of the executing thread and tells when they
 * are met. Parse or UpgradeAfterLoad fills the list; Activate evaluates the objects and registers
 * waits both in the world's macro domain and in a record kept per thread. IsFulfilled compares
 * that record with the event and sender being delivered. It reports a success once, and Reset has
 * to withdraw the waits and register new ones before the next.
 */
#include "engine/macro/macro_event_expression.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/variants/variant_imp.h"
#include "engine/macro/macro_domain.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_object_expressions.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_tokens.h"

CSingleEvent::~CSingleEvent() { macDeleteNode(se_poeObject); }

CEventBoolExpression::CEventBoolExpression(void) {
  me_iPrecedence = 5000;
  ebe_aseEvents.SetGrowStep(16);
}

// UpgradeAfterLoad clears ebe_poeObject when it moves the object into a pair, so no expression is
// freed from both places.
CEventBoolExpression::~CEventBoolExpression() {
  macDeleteNode(ebe_poeObject);
  for (INDEX i = 0; i < ebe_aseEvents.Count(); i++) memDeleteObject(ebe_aseEvents[i]);
}

void CEventBoolExpression::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (ebe_poeObject != nullptr) ebe_poeObject->GatherVariables(aidVariables);
  for (INDEX i = 0; i < ebe_aseEvents.Count(); i++) {
    if (ebe_aseEvents[i]->se_poeObject != nullptr) ebe_aseEvents[i]->se_poeObject->GatherVariables(aidVariables);
  }
}

// Plain and any succeed at the first matching wait; all marks the matching waits and succeeds when
// none is left unmarked. For event all (A.E1, B.E2), A.E1 marks the first wait and returns FALSE,
// and a later B.E2 marks the second and returns TRUE.
BOOL CEventBoolExpression::IsFulfilled(void) {
  BOOL bCreated = FALSE;
  CEventBoolExpressionInstance *pi =
      static_cast<CEventBoolExpressionInstance *>(macGetExpressionInstance(this, bCreated));
  if (CODEGUARD_FAILS(pi != nullptr)) return FALSE;
  // One success per registration: until Renew clears the flag, a repeated event returns FALSE
  // here.
  if (pi->ebei_bWasFulfilled) return FALSE;
  CStaticStackArray<CEBEArrayMemberFulfillment> &aamf = pi->ebei_cArrrayMemberFulfillment;
  for (INDEX i = 0; i < aamf.Count(); i++) {
    CEBEArrayMemberFulfillment &amf = aamf[i];
    // The sender is tested for null first; otherwise a handle that resolves to null would match a
    // missing sender.
    if (amf.amf_idEvent != mac_idCurrentEvent || mac_pobCurrentEventSender == nullptr ||
        amf.amf_hobObject.Get() != mac_pobCurrentEventSender) {
      continue;
    }
    if (ebe_eetType != EET_ALL) {
      pi->ebei_bWasFulfilled = TRUE;
      return TRUE;
    }
    amf.amf_bFulfilled = TRUE;
  }
  // Without this, an event all that registered nothing would find no unmarked wait in the loop
  // below and succeed at once.
  if (aamf.Count() == 0) return FALSE;
  for (INDEX i = 0; i < aamf.Count(); i++) {
    if (!aamf[i].amf_bFulfilled) return FALSE;
  }
  pi->ebei_bWasFulfilled = TRUE;
  return TRUE;
}

void CEventBoolExpression::Reset(void) {
  // As leaving and entering again, with the thread's record of the state
  // kept: it takes the place at the end of the thread's records that a new
  // one would, its waits are withdrawn in order and registered anew, and
  // nothing is freed or made.
  CEventBoolExpressionInstance *pi = static_cast<CEventBoolExpressionInstance *>(macRenewExpressionInstance(this));
  if (pi == nullptr) {
    Activate();
    return;
  }
  // The old waits have to go before the new ones come: Renew empties the whole array, and in the
  // other order it would withdraw those just registered.
  pi->Renew();
  RegisterWaits(*pi);
}

namespace {
BOOL IsObjectType(CDataType *pdt) { return pdt != nullptr && CDataType::IsDerivedFrom(pdt, mdGetType<CObject>()); }

// Adds one wait to the record and to the domain. A handle of another type, or one that does not
// resolve, adds neither, so event all does not ask for it: of a group of three with one such
// handle, the other two are enough.
void Register(CEventBoolExpressionInstance &ebei, const CMetaHandle &mh, IDENT idEvent) {
  if (!IsObjectType(mh.mh_pdtType)) return;
  // A handle that resolves is the object's own: it is kept as it is.
  if (hdlHandleToPointer(mh.mh_ulHandle) == nullptr) return;
  Handle<CObject> hob;
  hob.h_ulHandle = mh.mh_ulHandle;
  CEBEArrayMemberFulfillment &amf = ebei.ebei_cArrrayMemberFulfillment.Push();
  amf.amf_idEvent = idEvent;
  amf.amf_hobObject = hob;
  amf.amf_bFulfilled = FALSE;
  // The ID is kept because WithdrawWaits names the wait by it; thread and event alone could fit
  // several.
  amf.amf_ulEventID = macRegisterEventWait(hob, mac_pmtCurrentThread->GetOwnHandle(), idEvent);
}
}  // namespace

void CEventBoolExpression::Activate(void) {
  BOOL bCreated = FALSE;
  CEventBoolExpressionInstance *pi =
      static_cast<CEventBoolExpressionInstance *>(macGetExpressionInstance(this, bCreated));
  if (CODEGUARD_FAILS(pi != nullptr)) return;
  RegisterWaits(*pi);
}

// Appends to the record and clears nothing; on a Reset, Renew has emptied it before. The objects
// are evaluated once, here, so a variable assigned later leaves the waits on the old object until
// the next registration.
void CEventBoolExpression::RegisterWaits(CEventBoolExpressionInstance &ebei) {
  for (INDEX i = 0; i < ebe_aseEvents.Count(); i++) {
    CSingleEvent &se = *ebe_aseEvents[i];
    if (se.se_idEvent == IDENT()) continue;
    const CMacroValue mv(se.se_poeObject);
    const CVariant &vnt = mv.Get();
    // The kind tests are exact, so the handles are read where they lie,
    // without a copy or a cast that searches the class tree.
    if (vnt.IsHandle()) {
      Register(ebei, static_cast<const CVariantImpHANDLE *>(vnt.vnt_pviVariantImp)->vi_mh, se.se_idEvent);
    } else if (vnt.IsHandleArray()) {
      const CStaticStackArray<CMetaHandle> &amh =
          static_cast<const CVariantImpMetaHandleArray *>(vnt.vnt_pviVariantImp)->vi_amh;
      for (INDEX iElement = 0; iElement < amh.Count(); iElement++) Register(ebei, amh[iElement], se.se_idEvent);
    }
  }
}

void CEventBoolExpression::Deactivate(void) { macRemoveExpressionInstance(this); }

// Writes a form that Parse reads back: two pairs under EET_ANY give event any(A.E1, B.E2). A
// missing object or event is written as "?", which Parse turns into a null object or an empty name
// again.
void CEventBoolExpression::Print(CMacroSource &msrc) {
  const char *strKeyword = ebe_eetType == EET_ALL ? "event all" : ebe_eetType == EET_ANY ? "event any" : "event";
  macWriteMarked<CBoolExpressionSourceMarker>(msrc, strKeyword);
  msrc.Write("(");
  for (INDEX i = 0; i < ebe_aseEvents.Count(); i++) {
    CSingleEvent &se = *ebe_aseEvents[i];
    if (i > 0) msrc.Write(", ");
    if (se.se_poeObject != nullptr) {
      se.se_poeObject->Print(msrc);
    } else {
      macWriteMarked<CObjectExpressionSourceMarker>(msrc, "?");
    }
    msrc.Write(".");
    CEventSourceMarker *pesm = macNewMarker<CEventSourceMarker>();
    pesm->esm_pdtClass = se.se_poeObject != nullptr ? se.se_poeObject->GetValueType() : nullptr;
    macWriteMarked(msrc, pesm, se.se_idEvent != IDENT() ? se.se_idEvent.GetText() : "?");
  }
  msrc.Write(")");
}

void CEventBoolExpression::Parse(void) {
  if (!macExpectToken(TID_MOP_BR_ROUND_OPEN)) {
    macThrowParseError("'(' expected et the begining of event list.", macCurrentLine());
  }
  for (;;) {
    CSingleEvent *pse = new (mdGetType<CSingleEvent>()) CSingleEvent;
    // Pushed before it is filled: a parse error below then leaves the pair with the node, whose
    // destructor frees it.
    ebe_aseEvents.Push(pse);
    // FALSE keeps the object parser from taking the dot for the start of a function call.
    pse->se_poeObject = macParseObjectExpression(FALSE);
    if (!macExpectToken(TID_MOP_DOT)) macThrowParseError("'.' expected after object name.", macCurrentLine());
    CLexToken *plt = macNextToken();
    if (plt->lt_slID == TID_IDENTIFIER) {
      pse->se_idEvent = IDENT::FromText(plt->lt_strText);
      CEventSourceMarker *pesm = macNewMarker<CEventSourceMarker>();
      pesm->esm_pdtClass = pse->se_poeObject != nullptr ? pse->se_poeObject->GetValueType() : nullptr;
      macMarkerAt(pesm, plt);
      macAddSourceMarker(pesm);
    }
    const SLONG slNext = macNextToken()->lt_slID;
    if (slNext == TID_MOP_BR_ROUND_CLOSED) break;
    if (slNext != TID_MOP_COMMA) macThrowParseError("comma or ')' expected in event list.", macCurrentLine());
  }
  // Goes one token past the bracket, because macParsePrimary steps back by one after Parse.
  macNextToken();
}

// Brings the older form to the list form; a second run changes nothing. With ebe_bWaitForAll set,
// object A and event E1, it leaves EET_ALL and a list of the one pair A.E1.
void CEventBoolExpression::UpgradeAfterLoad(void) {
  if (ebe_bWaitForAll) {
    ebe_eetType = EET_ALL;
    ebe_bWaitForAll = FALSE;
  }
  if (ebe_aseEvents.Count() == 0 && (ebe_poeObject != nullptr || ebe_idEvent != IDENT())) {
    CSingleEvent *pse = new (mdGetType<CSingleEvent>()) CSingleEvent;
    pse->se_poeObject = ebe_poeObject;
    pse->se_idEvent = ebe_idEvent;
    // Ownership has passed to the pair; left set, the pointer would be freed by the deletion
    // below.
    ebe_poeObject = nullptr;
    ebe_aseEvents.Push(pse);
  }
  macDeleteNode(ebe_poeObject);
  ebe_poeObject = nullptr;
  ebe_idEvent = IDENT();
}

CEventBoolExpressionInstance::CEventBoolExpressionInstance(void) { ebei_cArrrayMemberFulfillment.SetGrowStep(16); }

CEventBoolExpressionInstance::~CEventBoolExpressionInstance() { WithdrawWaits(); }

// Unregisters for mac_pmtCurrentThread, so the thread that registered the waits has to be the
// current one, on destruction as well.
void CEventBoolExpressionInstance::WithdrawWaits(void) {
  for (INDEX i = 0; i < ebei_cArrrayMemberFulfillment.Count(); i++) {
    const CEBEArrayMemberFulfillment &amf = ebei_cArrrayMemberFulfillment[i];
    macUnregisterEventWait(mac_pmtCurrentThread, amf.amf_idEvent, amf.amf_ulEventID);
  }
  // The storage stays for the waits registered next.
  ebei_cArrrayMemberFulfillment.ssa_ctUsed = 0;
}

BOOL CEventBoolExpressionInstance::Renew(void) {
  WithdrawWaits();
  ebei_bWasFulfilled = FALSE;
  return TRUE;
}

namespace {
void PostReadEvent(CDataType *, void *pv) { static_cast<CEventBoolExpression *>(pv)->UpgradeAfterLoad(); }
}  // namespace

// The first three members of CEventBoolExpression stay declared so that older programs load;
// UpgradeAfterLoad, run after reading, empties them.
MD_DECLARATIONS(Engine) {
  MD_ENUM(EEventExpressionType, 0)
    MD_VALUE(EET_PLAIN, "None")
    MD_VALUE(EET_ANY, "Any")
    MD_VALUE(EET_ALL, "All")
  MD_END_ENUM()
  MD_CLASS(CSingleEvent, CObject, 1)
    MD_MEMBER(CObjectExpression *, se_poeObject, 1, SMF_OWNED, "Object")
    MD_MEMBER(IDENT, se_idEvent, 2, 0, "Event")
  MD_END_CLASS()
  MD_CLASS(CEventBoolExpression, CBoolMacroExpression, 3)
    MD_CAPTION("event Object.Event")
    MD_MEMBER(CObjectExpression *, ebe_poeObject, 1, SMF_OWNED)
    MD_MEMBER(IDENT, ebe_idEvent, 2, 0)
    MD_MEMBER(BOOL, ebe_bWaitForAll, 3, 0)
    MD_MEMBER(EEventExpressionType, ebe_eetType, 4, 0, "Type")
    MD_MEMBER(CDynamicContainer<CSingleEvent>, ebe_aseEvents, 5, SMF_OWNED, "Events")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CEventBoolExpression>)
    MD_OPERATION(MDF_AFTERREAD, &PostReadEvent)
  MD_END_CLASS()
  MD_STRUCT(CEBEArrayMemberFulfillment, 1)
    MD_MEMBER(IDENT, amf_idEvent, 1, 0)
    MD_MEMBER(Handle<CObject>, amf_hobObject, 2, 0)
    MD_MEMBER(BOOL, amf_bFulfilled, 3, 0)
    MD_MEMBER(ULONG, amf_ulEventID, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CEventBoolExpressionInstance, CMacroExpressionInstance, 1)
    MD_MEMBER(CStaticStackArray<CEBEArrayMemberFulfillment>, ebei_cArrrayMemberFulfillment, 1, 0)
    MD_MEMBER(BOOL, ebei_bWasFulfilled, 2, 0)
  MD_END_CLASS()
}

/*
 * Keeps one list of registered entries, each tying an object type to a caption, an action and an
 * optional enabled test. Tools collect the entries that fit a type and pass one back as argument 0
 * of the generic command. Both command callbacks decode the arguments through ReadCustomCall, then
 * call the entry once per listed object. Registration fills the list, and stopping the service
 * empties it.
 */
#include "gui/core/meta_functions.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/variants/variant_list.h"
#include "core/modules/service.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "gui/core/gui_args.h"

namespace {
constexpr INDEX RMF_GROW_STEP = 16;

// Built on first use, with the grow step set inside the initialiser, so it is in place before the
// first Push.
CStaticStackArray<CRegisteredMetaFunction> &MetaFunctions(void) {
  static CStaticStackArray<CRegisteredMetaFunction> armf = [] {
    CStaticStackArray<CRegisteredMetaFunction> armfNew;
    armfNew.SetGrowStep(RMF_GROW_STEP);
    return armfNew;
  }();
  return armf;
}

// An entry registered without an object type matches nothing, and neither does a null type.
BOOL Applies(const CRegisteredMetaFunction &rmf, CDataType *pdt) {
  return pdt != nullptr && rmf.rmf_pdtObjectType != nullptr && CDataType::IsDerivedFrom(pdt, rmf.rmf_pdtObjectType);
}

void StopMetaFunctions(void) { MetaFunctions().Clear(); }

// The three arguments of the command; FALSE when the call is malformed.
struct CustomCall {
  CRegisteredMetaFunction *cc_prmf = nullptr;
  CVariant cc_vntObjects;
  CMetaPointer cc_mpUser;
};

// All three arguments are fetched before the single guiArgumentsOk check. An empty object list
// also counts as malformed, so callers that get TRUE have at least one object and a non-null
// entry.
BOOL ReadCustomCall(CustomCall &cc) {
  const CMetaPointer mpEntry = guiGetArgumentPointer(0);
  cc.cc_vntObjects = guiGetArgument(1);
  cc.cc_mpUser = guiGetArgumentPointer(2);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  const CVariantList *pvl = cc.cc_vntObjects.GetVariantList();
  if (pvl == nullptr || pvl->Count() == 0) return FALSE;
  // The pointer arrives untyped, so the exact type comparison is what makes the cast below valid.
  if (mpEntry.mp_pvObject == nullptr || mpEntry.mp_pdtType != mdGetType<CRegisteredMetaFunction>()) return FALSE;
  cc.cc_prmf = static_cast<CRegisteredMetaFunction *>(mpEntry.mp_pvObject);
  return TRUE;
}

// One object of the list, a proxy replaced by what it stands for.
CMetaPointer ObjectOf(const CVariant &vnt) {
  const Ptr<CResource> prs = vnt.GetResource();
  CSmartObject *pso = prs.Get();
  // Only a resource flagged RSF_RESOLVE is replaced. When there is no resource, or it resolves to
  // null, the callback still runs and receives an empty pointer, so callbacks must accept one.
  if (pso != nullptr && (pso->so_ulFlags & RSF_RESOLVE)) pso = pso->Resolve();
  if (pso == nullptr) return CMetaPointer();
  return CMetaPointer(pso->mdGetDataType(), pso);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMetaFunctions, "MetaFunctions", "DovuvaDUZ", 0, 10, SST_AUTOMATIC, nullptr,
            &StopMetaFunctions)

void guiRegisterMetaFunction(CDataType *pdtObjectType, const char *strCaption, GuiMetaFunctionAction pfAction,
                             GuiMetaFunctionEnabled pfEnabled) {
  CRegisteredMetaFunction &rmf = MetaFunctions().Push();
  rmf.rmf_pdtObjectType = pdtObjectType;
  rmf.rmf_strCaption = strCaption != nullptr ? strCaption : "";
  rmf.rmf_pfAction = pfAction;
  rmf.rmf_pfEnabled = pfEnabled;
}

INDEX guiCountRegisteredMetaFunctions(CDataType *pdt) {
  INDEX ct = 0;
  for (INDEX i = 0; i < MetaFunctions().Count(); i++) ct += Applies(MetaFunctions()[i], pdt) ? 1 : 0;
  return ct;
}

// Appends to the caller's array without clearing it. The pointers lead into the shared list and
// are not copies, so they must not be used after the service stops.
void guiGetRegisteredMetaFunctions(CStaticStackArray<CRegisteredMetaFunction *> &aprmf, CDataType *pdt) {
  for (INDEX i = 0; i < MetaFunctions().Count(); i++) {
    if (Applies(MetaFunctions()[i], pdt)) aprmf.Push(&MetaFunctions()[i]);
  }
}

ULONG guiExecuteCustomMetaFunction(void *) {
  // A call with other than three arguments is malformed: it executes
  // nothing and does not report success.
  if (CODEGUARD_FAILS(guiGetArgumentCount() == 3)) return 0;
  CustomCall cc;
  if (!ReadCustomCall(cc)) return 0;
  const CVariantList &vl = *cc.cc_vntObjects.GetVariantList();
  for (INDEX i = 0; i < vl.Count(); i++) {
    // The action's result is ignored: a failing object does not stop the ones after it, and an
    // entry without an action still ends in success.
    if (cc.cc_prmf->rmf_pfAction != nullptr) cc.cc_prmf->rmf_pfAction(ObjectOf(*vl.GetAt(i)), cc.cc_mpUser);
  }
  return 1;
}

BOOL guiIsCustomMetaFunctionEnabled(void *) {
  if (guiGetArgumentCount() != 3) return FALSE;
  CustomCall cc;
  if (!ReadCustomCall(cc)) return FALSE;
  if (cc.cc_prmf->rmf_pfEnabled == nullptr) return TRUE;
  const CVariantList &vl = *cc.cc_vntObjects.GetVariantList();
  for (INDEX i = 0; i < vl.Count(); i++) {
    // One refusal disables the command for the whole selection: with three objects and the second
    // refused, the third is never asked.
    if (!cc.cc_prmf->rmf_pfEnabled(ObjectOf(*vl.GetAt(i)), cc.cc_mpUser)) return FALSE;
  }
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CRegisteredMetaFunction, 1)
    MD_MEMBER(CString, rmf_strCaption, 1, 0)
  MD_END_CLASS()
}

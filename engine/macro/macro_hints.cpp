// The lists of things an editor may put at a marker.

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_derivation.h"
#include "core/text/compare.h"
#include "engine/macro/macro_code_segment.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_program.h"

namespace {
// Member functions flagged for the macro language; latent ones take time.
constexpr ULONG MACRO_FUNCTION_FLAG = 0x4000;
constexpr ULONG MACRO_LATENT_FLAG = 0x8000;

void AddHint(CMacroHintList &amh, const char *strText, const char *strDisplay, IDENT idIcon = IDENT()) {
  CMacroHint &mh = amh.Push();
  mh.mh_strText = strText;
  mh.mh_strDisplay = strDisplay;
  mh.mh_idIcon = idIcon;
}

BOOL HasHintText(const CMacroHintList &amh, const char *strText) {
  for (INDEX i = 0; i < amh.Count(); i++) {
    if (strCompareNoCase(amh[i].mh_strText.Text(), strText) == 0) return TRUE;
  }
  return FALSE;
}

// Accepts null, so the loops that climb with mdGetBaseClass end by this test alone.
BOOL IsClass(CDataType *pdt) { return pdt != nullptr && pdt->dt_slKind == DTT_STRUCT; }

// "Name(Type name, Type name)", arguments in declaration order.
CString ActionDisplay(const CDataType_Function &dtfn) {
  CString str = dtfn.dt_idName.GetText();
  str += "(";
  const INDEX ctArgs = dtfn.dtfn_aargArguments.Count();
  // The arguments are stored last first, so the walk runs backwards. With two of them, i = 1
  // writes the first declared one and a comma, and i = 0 writes the second without a comma.
  for (INDEX i = ctArgs - 1; i >= 0; i--) {
    const CDataType_FunctionArgument &arg = dtfn.dtfn_aargArguments[i];
    str += mdGetDataTypeRefName(arg.arg_dtrType);
    str += " ";
    str += arg.arg_strName;
    if (i > 0) str += ", ";
  }
  str += ")";
  return str;
}
}  // namespace

// Offers each concrete class that can be created for the type and has a caption. The caption is
// what the list shows; the inserted text may differ from it.
void macListTemplates(CDataType *pdtInsertType, CMacroHintList &amh) {
  if (pdtInsertType == nullptr) return;
  CDynamicContainer<CDataType> cdt;
  mdGetCreatableDerivedTypes(cdt, pdtInsertType);
  for (INDEX i = 0; i < cdt.Count(); i++) {
    CDataType *pdt = cdt[i];
    if (!IsClass(pdt) || pdt->IsAbstract()) continue;
    const char *strDescription = static_cast<CDataType_Struct *>(pdt)->dts_idCaption.GetText();
    if (strDescription[0] == 0) continue;
    CString strInsert = strDescription;
    // GetTemplate is virtual and needs an object, so one is made just to be asked and is deleted
    // again below.
    const CMetaPointer mp = mdNewObject(CDataTypeRef(pdt));
    if (mp.mp_pvObject == nullptr) continue;
    if (CDataType::IsDerivedFrom(pdt, mdGetType<CMacroCodeSegment>())) {
      const CString strTemplate =
          static_cast<CMacroCodeSegment *>(static_cast<CObject *>(mp.mp_pvObject))->GetTemplate();
      // A segment with an empty template inserts its caption, as do classes that are not code
      // segments.
      if (!strTemplate.IsEmpty()) strInsert = strTemplate;
    }
    // Both texts outlive the object: strInsert is a string of its own and strDescription comes
    // from the type.
    mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
    AddHint(amh, strInsert, strDescription);
  }
}

// Climbs from the class to its bases, so a function declared again in a derived class is met first
// and its signature is the one shown.
void macListActions(CDataType *pdtClass, CMacroHintList &amh) {
  for (CDataType *pdt = pdtClass; IsClass(pdt); pdt = mdGetBaseClass(pdt)) {
    const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
      CDataType *pdtFunction = dts.dts_adtrMemberFunctions[i].Resolve();
      // The cast to CDataType_Function below relies on this test of the kind.
      if (pdtFunction == nullptr || pdtFunction->dt_slKind != DTT_FUNCTION) continue;
      const ULONG ulFlags = pdtFunction->dt_ulFlags;
      if (!(ulFlags & (MACRO_FUNCTION_FLAG | MACRO_LATENT_FLAG))) continue;
      const char *strName = pdtFunction->dt_idName.GetText();
      // Compares without regard to case, and also against hints that were in the list before the
      // call.
      if (HasHintText(amh, strName)) continue;
      // A function with both flags counts as latent and gets the clock.
      const IDENT idIcon = (ulFlags & MACRO_LATENT_FLAG) ? IDENT::FromStaticText("Icon.Clock") : IDENT();
      AddHint(amh, strName, ActionDisplay(*static_cast<CDataType_Function *>(pdtFunction)), idIcon);
    }
  }
}

void macListMacroNames(const CMacroSource *pmsrc, CMacroHintList &amh) {
  CMacroProgram *pmp = pmsrc != nullptr ? pmsrc->GetOwnerProgram() : nullptr;
  if (pmp == nullptr) return;
  for (INDEX i = 0; i < pmp->mp_cmfFunctions.Count(); i++) {
    CMacroFunction *pmf = pmp->mp_cmfFunctions[i];
    // Error, comment and blank lines share the container with the functions but have no name to
    // offer.
    if (!pmf->IsFunction()) continue;
    const char *strName = pmf->GetName().GetText();
    AddHint(amh, strName, strName);
  }
}

void macListEvents(CDataType *pdtClass, CMacroHintList &amh) {
  // Only the class asked for must be concrete: the events of its abstract bases are still listed
  // by the loop.
  if (!IsClass(pdtClass) || pdtClass->IsAbstract()) return;
  for (CDataType *pdt = pdtClass; IsClass(pdt); pdt = mdGetBaseClass(pdt)) {
    const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_ahntHints.Count(); i++) {
      const CDataType_Hint &hnt = dts.dts_ahntHints[i];
      if (hnt.hnt_strKey == "Event") AddHint(amh, hnt.hnt_strValue, hnt.hnt_strValue);
    }
  }
}

// "This" and "NULL" are offered even without a source; the variables hinted in the source follow
// in their stored order.
void macListVariables(const CMacroSource *pmsrc, CMacroHintList &amh) {
  AddHint(amh, "This", "This");
  AddHint(amh, "NULL", "NULL");
  if (pmsrc == nullptr) return;
  for (INDEX i = 0; i < pmsrc->msrc_ahvHintedVars.Count(); i++) {
    const CString &strName = pmsrc->msrc_ahvHintedVars[i].mshv_strSource;
    AddHint(amh, strName, strName);
  }
}

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "core/threads/mutex.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/script_module.h"

#include <cstring>

namespace {
// A constant under a name: the name is declared and then takes the constant
// symbol's place, so it reads the value from this module's constants.
void DeclareNamedConstant(CSymbolTable &st, const CHAR *strName, SLONG slValue) {
  const INDEX iDeclared = st.DeclareName(IDENT::FromText(strName), SYK_NAME, sccGetBasicType(BTY_SLONG));
  const INDEX iConstant = st.AddConstant(CNK_SLONG, &slValue);
  if (iDeclared < 0 || iConstant < 0) return;
  *st.GetSymbol(iDeclared) = *st.GetSymbol(iConstant);
}

// The names are interned already: they are declared without hashing their
// texts again.
void DeclareGlobal(CSymbolTable &st, IDENT idName, CDataType *pdt, INDEX iInstance) {
  const INDEX iSymbol = st.DeclareName(idName, SYK_GLOBAL, pdt);
  if (iSymbol >= 0) st.GetSymbol(iSymbol)->sym_slValue = iInstance;
}
}  // namespace

void sccDeclarePredefinedNames(void) {
  CScriptCompiler *psc = sccGetCompiler();
  CScriptModule *pscm = _vm_pscmCurrent;
  if (CODEGUARD_FAILS(psc != nullptr && pscm != nullptr)) return;
  if (pscm->scm_apmgDataInstances.Count() > 0 || pscm->scm_apdtExternalTypes.Count() > 0) return;
  CSymbolTable &st = psc->sc_stSymbols;

  // The first global of a name wins; its one-word description is a second
  // name for it.
  CDynamicContainer<CMetaGlobal> &apmg = mdGetMetaGlobals();
  for (INDEX i = 0; i < apmg.Count(); i++) {
    CMetaGlobal *pmg = apmg[i];
    const INDEX iInstance = pscm->scm_apmgDataInstances.Count();
    pscm->scm_apmgDataInstances.Push(pmg);
    st.RegisterName(pmg->mg_idName);
    const INDEX iBound = st.FindNameSymbol(pmg->mg_idName);
    if (iBound >= 0 && st.GetSymbol(iBound)->sym_iKind == SYK_GLOBAL) continue;
    CDataType *pdt = pmg->mg_dtrType.Resolve();
    DeclareGlobal(st, pmg->mg_idName, pdt, iInstance);
    const CHAR *strAlias = pmg->mg_idAlias.GetText();
    if (strAlias[0] != 0 && strchr(strAlias, ' ') == nullptr) DeclareGlobal(st, pmg->mg_idAlias, pdt, iInstance);
  }

  {
    CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
    CDynamicContainer<CDataType> &apdt = mdGetDataTypeList();
    for (INDEX i = 0; i < apdt.Count(); i++) {
      CDataType *pdt = apdt[i];
      pscm->scm_apdtExternalTypes.Push(pdt);
      if (pdt->dt_slKind != DTT_VALUEFIELD) continue;
      const CDataType_ValueField &dtvf = *static_cast<const CDataType_ValueField *>(pdt);
      for (INDEX iEntry = 0; iEntry < dtvf.dtvf_avfeEntries.Count(); iEntry++) {
        const CDataType_ValueFieldEntry &vfe = dtvf.dtvf_avfeEntries[iEntry];
        DeclareNamedConstant(st, vfe.vfe_strName.Text(), vfe.vfe_slValue);
      }
    }
  }

  DeclareNamedConstant(st, "TRUE", 1);
  DeclareNamedConstant(st, "FALSE", 0);
  DeclareNamedConstant(st, "NULL", 0);
}

/*
 * Holds the single compilation state and the parts of it that outlive one step: the type tables
 * and the once-only lists. The tables are filled by name from the type registry, at a refresh or
 * when a wanted entry is still null. The lists grow through the record functions and are emptied
 * together when a module starts.
 */
#include "engine/script/compiler/compiler_state.h"

#include "core/meta/types/type_registry.h"
#include "engine/script/script_lookup.h"

#include <cstring>

#include <new>

CCompilationState &sccMakeState(void) {
  // Made in place once and never destroyed.
  alignas(CCompilationState) static unsigned char _aubStorage[sizeof(CCompilationState)];
  static CCompilationState *_pcs = new (_aubStorage) CCompilationState;
  // Lets the inline sccGetState skip this call from now on.
  _scc_pcsState = _pcs;
  return *_pcs;
}

void sccRefreshBasicTypes(void) {
  // Each name stands at the position of its enumerator. The two tables are ordered differently:
  // SLONG is entry 5 here but entry 3 in the basic one, so their indices can't be exchanged.
  static const char *const _astrEngine[ETY_COUNT] = {"UBYTE", "SBYTE",  "UWORD",   "SWORD", "ULONG", "SLONG",
                                                     "FLOAT", "DOUBLE", "CString", "IDENT", "COLOR", "void*"};
  static const char *const _astrBasic[BTY_COUNT] = {"DOUBLE", "FLOAT", "ULONG", "SLONG",   "UWORD",
                                                    "SWORD",  "UBYTE", "SBYTE", "CString", "IDENT"};
  CCompilationState &cs = sccGetState();
  for (INDEX i = 0; i < ETY_COUNT; i++) cs.cs_apdtEngineTypes[i] = mdFindDataTypeByName(_astrEngine[i]);
  for (INDEX i = 0; i < BTY_COUNT; i++) cs.cs_apdtBasicTypes[i] = mdFindDataTypeByName(_astrBasic[i]);
}

CDataType *sccGetEngineType(EEngineType eType) {
  CCompilationState &cs = sccGetState();
  // The result is still null if the registry has no type of that name.
  if (cs.cs_apdtEngineTypes[eType] == nullptr) sccRefreshBasicTypes();
  return cs.cs_apdtEngineTypes[eType];
}

void sccResetModuleLists(void) {
  CCompilationState &cs = sccGetState();
  cs.cs_apdtNativeValueFields.Clear();
  cs.cs_apdtOrderedStructs.Clear();
  cs.cs_apmgFlaggedInstances.Clear();
  cs.cs_atpParserPairs.Clear();
  sccForgetModulePositions();
}

namespace {
// Compares pointers one by one and leaves an entry where it was first put, which keeps the order
// of the ordered structs.
template <class T> void PushOnce(CStaticStackArray<T *> &apt, T *pt) {
  for (INDEX i = 0; i < apt.Count(); i++) {
    if (apt[i] == pt) return;
  }
  apt.Push(pt);
}
}  // namespace

void sccRecordNativeValueField(CDataType *pdt) { PushOnce(sccGetState().cs_apdtNativeValueFields, pdt); }
void sccRecordOrderedStruct(CDataType *pdt) { PushOnce(sccGetState().cs_apdtOrderedStructs, pdt); }
void sccRecordFlaggedInstance(CMetaGlobal *pmg) { PushOnce(sccGetState().cs_apmgFlaggedInstances, pmg); }

void sccRecordParserPair(const CString &strFirst, const CString &strSecond) {
  CStaticStackArray<CTextPair> &atp = sccGetState().cs_atpParserPairs;
  for (INDEX i = 0; i < atp.Count(); i++) {
    if (strcmp(atp[i].tp_strFirst.Text(), strFirst.Text()) == 0 &&
        strcmp(atp[i].tp_strSecond.Text(), strSecond.Text()) == 0) {
      return;
    }
  }
  CTextPair &tp = atp.Push();
  tp.tp_strFirst = strFirst;
  tp.tp_strSecond = strSecond;
}

#pragma once
// Builds script classes for tests as the compiler leaves them: the adapter
// region (class type, then the state word one pointer later), the virtual
// tables of functions, states and latent functions, each state with its label
// table and its function table, each latent function with its parts. The
// builder owns every type and record it makes.

#include <initializer_list>
#include <memory>
#include <vector>

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"

class CModule;

class CScriptClassBuilder {
public:
  // A root class keeps its adapter region at the offset; a derived one
  // inherits the region and the base's tables as they are now. The records
  // name the module as theirs.
  CScriptClassBuilder(const char *strName, SLONG slSize, SLONG slAdapterOffset, CModule *pmod,
                      CScriptClassBuilder *pscbBase = nullptr);
  ~CScriptClassBuilder();
  CScriptClassBuilder(const CScriptClassBuilder &) = delete;
  CScriptClassBuilder &operator=(const CScriptClassBuilder &) = delete;

  CDataType_Struct *Class(void) const { return scb_pdts; }

  // A script function starting at the code position, or a host function:
  // it takes the slot of an inherited function of that name, else the next
  // one. Its slot.
  INDEX Function(const char *strName, SLONG slCodePos);
  INDEX HostFunction(const char *strName, void (*pfEntry)(void));
  // A state whose labels resume at the code positions (the first is where
  // the state starts). Its index in the state table.
  INDEX State(const char *strName, std::initializer_list<SLONG> aslLabels);
  // A function of the state at the code position, in the class's slot of
  // that name (a new slot after them when the class has none).
  void StateFunction(INDEX iState, const char *strName, SLONG slCodePos);
  // A latent function whose parts start at the positions (-1: no such part).
  // Its index in the latent table.
  INDEX Latent(const char *strName, SLONG slBegin, SLONG slRun, SLONG slAbort);

  CMetaGlobal *FunctionRecord(INDEX iSlot) const { return scb_pdts->dts_apmgFunctionTable[iSlot]; }
  CDataType_ScriptState *StateType(INDEX iState) const;

private:
  template <class T> T *Keep(T *p) {
    scb_apdtKept.push_back(p);
    return p;
  }
  CMetaGlobal *Record(const char *strName, void *pvAddress, SLONG slCodePos, CDataType *pdtType, ULONG ulFlags);
  CDataType_Function *Signature(const char *strName, CDataType *pdtOwner);
  INDEX Place(const char *strName, CMetaGlobal *pmg);

  CDataType_Struct *scb_pdts = nullptr;
  CModule *scb_pmod = nullptr;
  std::vector<CDataType *> scb_apdtKept;
  std::vector<std::unique_ptr<CMetaGlobal>> scb_apmgKept;
};

#pragma once
// The process-wide state of one compilation, read by every stage of the
// compiler. Two pieces of it are the script machine's own registers: the
// frame offset counter is the machine's stack top (_vm_slSP) and the code
// position its instruction pointer (_vm_slIP); the current module is the
// machine's current module (_vm_pscmCurrent), and command mode is the
// runtime's _scc_bCompilingCommand. The compiler runs on one thread at a time
// and is not reentrant.

#include "core/containers/static_stack_array.h"
#include "core/meta/script/script_stack.h"
#include "core/strings/string.h"

class CDataType;
class CMetaGlobal;
class CParseNode;
class CScriptCompiler;
class CScriptModule;

// Below a body's frame base lie three machine slots of call linkage, the
// lowest holding the object ("this", and "super" typed as the base class);
// the result and the arguments lie below them.
constexpr SLONG SCC_CALL_LINKAGE = 3 * VM_SLOT_SIZE;
constexpr SLONG SCC_THIS_OFFSET = -SCC_CALL_LINKAGE;

// Kinds of pending bodies.
enum EBodyKind : INDEX {
  BDK_FUNCTION = 0,
  BDK_CONSTRUCTOR = 1,
  BDK_DESTRUCTOR = 2,
  BDK_STATE = 3,
  BDK_LATENT = 4,
};

// A body declared in pass 1 and compiled in pass 2.
struct CPendingFunctionBody {
  CMetaGlobal *pfb_pmgFunction = nullptr;
  CParseNode *pfb_ppnBody = nullptr;
  INDEX pfb_iKind = BDK_FUNCTION;
  INDEX pfb_iSourceIndex = -1;
};

// A break or continue whose target is not known yet.
struct CPendingJump {
  INDEX pj_iKind = 0;
  SLONG pj_slCodePos = -1;
  CParseNode *pj_ppnNode = nullptr;
};

struct CTextPair {
  CString tp_strFirst;
  CString tp_strSecond;
};

// The engine's types the compiler knows by position.
enum EEngineType : INDEX {
  ETY_UBYTE,
  ETY_SBYTE,
  ETY_UWORD,
  ETY_SWORD,
  ETY_ULONG,
  ETY_SLONG,
  ETY_FLOAT,
  ETY_DOUBLE,
  ETY_CSTRING,
  ETY_IDENT,
  ETY_COLOR,
  ETY_VOIDPTR,
  ETY_COUNT,
};
// The basic script types, in the order of every per-type table.
enum EBasicType : INDEX {
  BTY_DOUBLE,
  BTY_FLOAT,
  BTY_ULONG,
  BTY_SLONG,
  BTY_UWORD,
  BTY_SWORD,
  BTY_UBYTE,
  BTY_SBYTE,
  BTY_CSTRING,
  BTY_IDENT,
  BTY_COUNT,
};

class CCompilationState {
public:
  CScriptCompiler *cs_pscCompiler = nullptr;  // the "Compiler" service's object
  BOOL cs_bSucceeded = TRUE;
  INDEX cs_iSourceIndex = -1;  // in the current module's source list
  INDEX cs_iLine = -1;
  CStaticStackArray<CPendingFunctionBody> cs_apfbPendingBodies;
  CStaticStackArray<CPendingJump> cs_apjPendingJumps;
  CStaticStackArray<SLONG> cs_aslEnclosingStatements;  // scope levels of breakable statements
  CStaticStackArray<INDEX> cs_aiArgumentValues;        // of the calls being compiled, innermost last

  // The body being compiled.
  CDataType *cs_pdtCurrentClass = nullptr;
  CDataType *cs_pdtCurrentState = nullptr;
  CDataType *cs_pdtLatentOwner = nullptr;
  INDEX cs_iPrimaryScopeDepth = -1;
  INDEX cs_iReturnValueSymbol = -1;
  BOOL cs_bHasReturn = FALSE;
  BOOL cs_bNative = FALSE;
  INDEX cs_ctEarlyOut = 0;
  CString cs_strCurrentFunction;  // empty outside function bodies
  // right operands of "&&" and "||" being compiled

  CDataType *cs_apdtEngineTypes[ETY_COUNT] = {};
  CDataType *cs_apdtBasicTypes[BTY_COUNT] = {};

  // Bookkeeping of one module's compilation, each entry once.
  CStaticStackArray<CDataType *> cs_apdtNativeValueFields;   // used by temporaries of native functions
  CStaticStackArray<CDataType *> cs_apdtOrderedStructs;      // each after its base and member types
  CStaticStackArray<CMetaGlobal *> cs_apmgFlaggedInstances;  // script data instances flagged 8
  CStaticStackArray<CTextPair> cs_atpParserPairs;

  static constexpr const char *cs_strReturnValue = "#ReturnValue";
  static constexpr const char *cs_strLabelStateStart = "#LabelStateStart";
};

// The one compilation state; made on first use and kept to the end. Inline:
// nearly every step of every pass asks for it.
inline CCompilationState *_scc_pcsState = nullptr;
CCompilationState &sccMakeState(void);
inline CCompilationState &sccGetState(void) { return _scc_pcsState != nullptr ? *_scc_pcsState : sccMakeState(); }

// Copies the registered types into the two type tables; the registry may
// have gained types since the last compilation.
void sccRefreshBasicTypes(void);
// A basic script type, refreshing the tables when they were never filled.
inline CDataType *sccGetBasicType(EBasicType eType) {
  CCompilationState &cs = sccGetState();
  if (cs.cs_apdtBasicTypes[eType] == nullptr) sccRefreshBasicTypes();
  return cs.cs_apdtBasicTypes[eType];
}
// An engine type the compiler knows by position, the same way.
CDataType *sccGetEngineType(EEngineType eType);

// Empties the four bookkeeping lists and forgets the function positions.
void sccResetModuleLists(void);
// Each adds the entry unless the list holds it.
void sccRecordNativeValueField(CDataType *pdt);
void sccRecordOrderedStruct(CDataType *pdt);
void sccRecordFlaggedInstance(CMetaGlobal *pmg);
void sccRecordParserPair(const CString &strFirst, const CString &strSecond);

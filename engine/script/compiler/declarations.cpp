/*
 * Turns declaration nodes of the parse tree into data types, global records and bound names.
 * Functions, states and latents follow one pattern: a type is made and handed to the current
 * module, a record is registered under a full name joined with "::", and the body is queued with
 * that record instead of being compiled here. Variables, by contrast, emit their construction and
 * initialization at once. The current function's name in the compilation state guards against
 * nesting: it is set while a function or latent is declared and emptied by EndDeclaration. A
 * state's function table finds functions by full name, so it is built after they are declared.
 */
#include "engine/script/compiler/declarations.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/ident/ident_table.h"
#include "core/lexer/lex_token.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/class_declarations.h"
#include "engine/script/compiler/class_scopes.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/expression_types.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/compiler/statements.h"
#include "engine/script/compiler/tree_prefetch.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

namespace {
// A missing node or token gives an empty string, not null, so callers can format, compare or test
// the first character without a check.
const CHAR *TextOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_strText.Text() : "";
}

// Enters the node's name into the compiler's name list.
void RegisterNodeName(CParseNode *ppn) {
  // Without a compiler object the name goes in by its text; otherwise the name kept with the node
  // is used.
  CScriptCompiler *psc = sccGetCompiler();
  if (psc == nullptr) return sccRegisterName(TextOf(ppn));
  psc->sc_stSymbols.RegisterName(sccNodeName(ppn));
}

// A function, state, latent or latent part's record: added to the module
// (which owns it) and registered.
CMetaGlobal *NewDataInstance(const CHAR *strName, CDataType *pdtType) {
  CMetaGlobal *pmg = new CMetaGlobal(strName, nullptr, -1, CDataTypeRef(pdtType), _vm_pscmCurrent, MGF_SCRIPT, nullptr);
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddFunction(pmg);
  mdRegisterMetaGlobal(pmg);
  return pmg;
}

// Does nothing when no module is being compiled, so callers hand over their types without testing
// for one.
void AddToModule(CDataType *pdt) {
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddUsedDataType(pdt);
}

// The source index is copied into the entry now, because the state's own index describes the
// current source and not the one this body came from. The body may be null for a function declared
// without one; the entry is queued all the same.
void QueueBody(CMetaGlobal *pmg, CParseNode *ppnBody, INDEX iKind) {
  CCompilationState &cs = sccGetState();
  CPendingFunctionBody &pfb = cs.cs_apfbPendingBodies.PushGrowing();
  pfb.pfb_pmgFunction = pmg;
  pfb.pfb_ppnBody = ppnBody;
  pfb.pfb_iKind = iKind;
  pfb.pfb_iSourceIndex = cs.cs_iSourceIndex;
}

// An empty current function name is what lets the next function, state function or latent be
// declared. It therefore has to be called before an error is raised on purpose, since sccError
// does not return.
void EndDeclaration(void) {
  CCompilationState &cs = sccGetState();
  cs.cs_strCurrentFunction.Clear();
  cs.cs_iReturnValueSymbol = -1;
  cs.cs_bNative = FALSE;
}

// The function's type, owned by the owner type (when any) and kept by the
// module.
CDataType_Function *NewFunctionType(CParseNode *ppnFunction, const CDataTypeRef &dtrOwner, CParseNode *&ppnBody) {
  // The children are read by position: optional modifiers, the return type, the argument list, the
  // body. Missing trailing children are tolerated, and ppnBody is then null.
  CParseNode *ppnChild = ppnFunction->FirstChild();
  ULONG ulFlags = DTF_SCRIPTDEFINED;
  if (ppnChild != nullptr && ppnChild->pn_eKind == PNK_MODIFIERS) {
    // The qualifiers replace the initial flags entirely, which is why the script flag is added
    // again when the type is constructed.
    ulFlags = sccReadFunctionQualifiers(ppnChild);
    ppnChild = ppnChild->NextSibling();
  }
  INDEX iKind = SYK_LOCAL;
  const CDataTypeRef dtrReturn = sccReadTypeExpression(ppnChild, iKind);
  CParseNode *ppnArguments = ppnChild != nullptr ? ppnChild->NextSibling() : nullptr;
  ppnBody = ppnArguments != nullptr ? ppnArguments->NextSibling() : nullptr;
  CDataType_Function *pdtf = new (mdGetType<CDataType_Function>())
      CDataType_Function(TextOf(ppnFunction), 1, nullptr, ulFlags | DTF_SCRIPTDEFINED, dtrOwner, dtrReturn);
  // The module gets the type before the arguments are read, so the type is already held if reading
  // an argument raises an error.
  AddToModule(pdtf);
  sccDeclareArguments(ppnArguments, pdtf->dtfn_aargArguments);
  return pdtf;
}

// Declares a function of a class, a state or the module under its full name;
// a module function (bound by name) is named by its token's text.
void DeclareFunctionNamed(CParseNode *ppnFunction, const CHAR *strFull, const CDataTypeRef &dtrOwner,
                          CDataTypeRef *pdtrType, BOOL bBindName) {
  // Steps in order: refuse nesting, build the type, look for an earlier function of that name,
  // register the record, bind the name when asked, queue the body. The record is made only after
  // the lookup, which would otherwise find the new function itself.
  CCompilationState &cs = sccGetState();
  if (cs.cs_strCurrentFunction.Text()[0] != 0) sccError("local function definitions are not allowed.");
  cs.cs_strCurrentFunction = strFull;
  CParseNode *ppnBody = nullptr;
  CDataType_Function *pdtf = NewFunctionType(ppnFunction, dtrOwner, ppnBody);
  // The caller's reference is filled in before the redefinition check, so it already names the new
  // type even when that check raises an error.
  if (pdtrType != nullptr) {
    pdtrType->dtr_idName = pdtf->GetName();
    pdtrType->dtr_pdtType = pdtf;
  }
  // A module function's full name is its token's text, which its type has
  // interned already: it is looked up and bound without hashing the text.
  const IDENT idModuleFunction = bBindName ? pdtf->GetName() : IDENT();
  CMetaGlobal *pmgKnown = nullptr;
  if (!bBindName) {
    pmgKnown = mdFindMetaGlobal(strFull);
  } else if (strFull[0] != 0) {
    // An empty name is never looked up, so a function without a name token is not reported as a
    // redefinition.
    pmgKnown = mdFindMetaGlobal(idModuleFunction);
  }
  if (pmgKnown != nullptr) {
    // The state is reset first because the error leaves this function at once; a name left behind
    // would make the next declaration fail as a local function.
    EndDeclaration();
    sccError("redefinition of function %1.", strFull);
  }
  CMetaGlobal *pmg = NewDataInstance(strFull, pdtf);
  // Module functions are known by name to the code that calls them.
  if (bBindName) {
    // The identifier is stored in the node only if it has none yet, and the symbol is then
    // declared under the node's identifier.
    if (ppnFunction->pn_idName == IDENT()) ppnFunction->pn_idName = idModuleFunction;
    const INDEX iSymbol = sccDeclareName(ppnFunction->pn_idName, SYK_CODE, pdtf);
    if (CSymbol *psym = sccGetSymbol(iSymbol)) psym->sym_slValue = -1;
  }
  QueueBody(pmg, ppnBody, BDK_FUNCTION);
  EndDeclaration();
}

// An initializer's assignment; the target's symbol when the caller knows
// it, else -1 and the target is evaluated.
void CompileInitializer(CParseNode *ppnAssign, INDEX iKnownTarget) {
  if (ppnAssign == nullptr || ppnAssign->pn_popOperator == nullptr || ppnAssign->pn_popOperator->eo_slIndex != 11) {
    sccError("'=' expected to mark identifier initialization");
  }
  // The target is evaluated before the value, so any code the target needs is emitted first. A
  // known target emits nothing here.
  INDEX iLeft = iKnownTarget >= 0 ? iKnownTarget : sccEvaluateExpression(ppnAssign->Child(0));
  INDEX iRight = sccEvaluateExpression(ppnAssign->Child(1));
  if (iLeft < 0 || iRight < 0) sccError("error in expression");
  // The last argument marks an initialization: with it a reference variable is bound to the object
  // on the right, without it the assignment would go to the object the reference already names.
  sccCompileAssignmentOperation(ppnAssign, iLeft, iRight, TRUE);
}

// Counts the labels of a state's blocks, or names them in source order from
// the index on.
INDEX CountLabels(CParseNode *ppn, CDataType_ScriptState *pdtst, INDEX iNext) {
  // One walk serves both purposes, so the count and the naming visit the labels in the same order
  // and the array sized by the first pass fits the second. Starting at 1, a body with two labels
  // returns 3 and fills the indexes 1 and 2. Nested blocks are entered, but functions are not, so
  // their labels stay out of the state's list.
  for (CParseNode *ppnChild = ppn->FirstChild(); ppnChild != nullptr; ppnChild = ppnChild->NextSibling()) {
    if (ppnChild->pn_eKind == PNK_LABEL) {
      if (pdtst != nullptr) pdtst->dtst_alblLabels[iNext].lbl_strName = TextOf(ppnChild);
      iNext++;
    } else if (ppnChild->pn_eKind != PNK_FUNCTION) {
      iNext = CountLabels(ppnChild, pdtst, iNext);
    }
  }
  return iNext;
}
}  // namespace

void sccDeclareArguments(CParseNode *ppnArguments, CStaticArray<CDataType_FunctionArgument> &aargArguments) {
  const INDEX ctArguments = ppnArguments != nullptr ? ppnArguments->ChildCount() : 0;
  // Records from an earlier use are dropped first, so a missing or empty list leaves an empty
  // array.
  aargArguments.Clear();
  if (ctArguments == 0) return;
  aargArguments.New(ctArguments);
  INDEX i = 0;
  // The records follow the order of the child nodes. An argument's first child is its type; a
  // second child is optional and must be a context, whose value is narrowed to a byte.
  for (CParseNode *ppn = ppnArguments->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling(), i++) {
    CDataType_FunctionArgument &arg = aargArguments[i];
    INDEX iKind = SYK_ARGUMENT;
    arg.arg_dtrType = sccReadTypeExpression(ppn->FirstChild(), iKind);
    arg.arg_strName = TextOf(ppn);
    CParseNode *ppnContext = ppn->Child(1);
    if (ppnContext != nullptr) {
      if (ppnContext->pn_eKind != PNK_CONTEXT) sccError("'context' expected at the end of argument declaration.");
      arg.arg_ubFlag = UBYTE(sccReadMetaContext(ppnContext));
    }
    // The node keeps the name for the body's declarations; the compiler's
    // short list of recent names has the usual argument names at hand.
    RegisterNodeName(ppn);
  }
}

// Only warms the cache and changes no result. The walk repeats the child layout that
// NewFunctionType reads (modifiers, return type, arguments), so a change to that layout has to be
// made in both places.
void sccPrefetchDeclarationTexts(CParseNode *ppnItem) {
  if (ppnItem == nullptr) return;
  sccPrefetchTokenText(ppnItem->pn_ptokToken);
  if (ppnItem->pn_eKind != PNK_FUNCTION) return;
  CParseNode *ppnChild = ppnItem->FirstChild();
  if (ppnChild != nullptr && ppnChild->pn_eKind == PNK_MODIFIERS) ppnChild = ppnChild->NextSibling();
  CParseNode *ppnArguments = ppnChild != nullptr ? ppnChild->NextSibling() : nullptr;
  if (ppnArguments == nullptr) return;
  for (CParseNode *ppn = ppnArguments->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    sccPrefetchTokenText(ppn->pn_ptokToken);
  }
}

// A null or empty owner means module level, where the function is also bound by name. With an
// owner, "Run" of "CActor" is registered as "CActor::Run" and no symbol is declared for it here.
void sccDeclareFunction(CParseNode *ppnFunction, const CHAR *strOwner, CDataTypeRef *pdtrType) {
  if (ppnFunction == nullptr) return;
  // A module function's full name is its token's text, used as it is.
  if (strOwner == nullptr || strOwner[0] == 0) {
    DeclareFunctionNamed(ppnFunction, TextOf(ppnFunction), CDataTypeRef(), pdtrType, TRUE);
    // The next function's name is interned first thing when it is declared,
    // and its hash bucket is far out of the cache: it is asked for now. The
    // name's text was asked for before this function was declared.
    CParseNode *ppnNext = ppnFunction->NextSibling();
    if (ppnNext != nullptr && ppnNext->pn_eKind == PNK_FUNCTION) identPrefetchText(TextOf(ppnNext));
    return;
  }
  const CString strFull = strPrintF("%1::%2", strOwner, TextOf(ppnFunction));
  DeclareFunctionNamed(ppnFunction, strFull.Text(), CDataTypeRef(strOwner), pdtrType, FALSE);
}

// Resolves the type, finds or declares the symbol, constructs an object and then compiles the
// initializer. That order matters: the initializer assigns to a variable that must already be
// bound and constructed.
void sccDeclareVariables(CParseNode *ppnVariable) {
  if (ppnVariable == nullptr) return;
  CCompilationState &cs = sccGetState();
  CParseNode *ppnType = ppnVariable->FirstChild();
  CParseNode *ppnDeclarator = ppnType != nullptr ? ppnType->NextSibling() : nullptr;
  if (ppnDeclarator == nullptr) return;
  // The name's token is read only to report it: the node holds the name's
  // identifier, and the token lies far off in the token store.
  if (sccIsNodeDeclaredInCurrentScope(ppnDeclarator) && sccGetScopeDepth() >= 0) {
    sccError("multiple defition of %1. Already defined in this scope.", TextOf(ppnDeclarator));
  }
  INDEX iKind = SYK_LOCAL;
  CDataTypeRef dtr = sccReadTypeExpression(ppnType, iKind);
  // Tells whether anything was added to the plain type name; it affects only which of the two
  // error messages is given.
  BOOL bModified = ppnType->FirstChild() != nullptr;
  CParseNode *ppnInitializer = nullptr;
  for (CParseNode *ppn = ppnDeclarator->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_ARRAY_DIMENSION) bModified = TRUE;
    if (ppn->pn_eKind == PNK_OPERATOR) ppnInitializer = ppn;
  }
  dtr = sccApplyDeclaratorSuffixes(ppnDeclarator, dtr, iKind);
  CDataType *pdt = dtr.Resolve();
  if (pdt == nullptr) {
    // Neither error returns, so the type is not null from here on.
    if (bModified) sccError("unknown data type in variable declaration: %1.", dtr.GetName().GetText());
    sccError("Unknown data type in declaration: %1.", dtr.GetName().GetText());
  }
  // True for a variable of the state's own body, as opposed to one inside a function. Such a
  // variable gets no new symbol.
  const BOOL bStateBody = cs.cs_pdtCurrentState != nullptr && cs.cs_iPrimaryScopeDepth == -1;
  INDEX iSymbol;
  if (bStateBody) {
    // The class holds the state's variables; their short names are bound.
    iSymbol = sccFindNodeSymbol(ppnDeclarator);
  } else {
    iSymbol = sccDeclareNodeName(ppnDeclarator, iKind, pdt);
    // A type that does not come from a script is numbered by the module when a variable uses it.
    if ((pdt->dt_ulFlags & DTF_SCRIPTDEFINED) == 0 && _vm_pscmCurrent != nullptr) _vm_pscmCurrent->NumberDataType(pdt);
  }
  // A reference names an object that exists already, so nothing is constructed for it.
  if (iSymbol >= 0 && iKind != SYK_REFERENCE && scrIsObjectType(pdt)) {
    // A state's variable lives in the class, so its storage already holds an object; that one is
    // destructed before a fresh one is constructed in the same place.
    if (bStateBody) sccEmitConstructDestruct(pdt, iSymbol, CSM_DESTRUCT);
    sccEmitConstructDestruct(pdt, iSymbol, CSM_CONSTRUCT);
  }
  if (ppnInitializer == nullptr) return;
  // The initializer's target names the variable just bound: its symbol is
  // known without looking the name up again. The target is a name node made
  // from a copy of the declarator's token, which the parser accepted only as
  // an identifier, so its node alone tells it; the copy lies apart from the
  // tree and is not read.
  CParseNode *ppnTarget = ppnInitializer->FirstChild();
  // If one of these tests fails the target is evaluated in the ordinary way. A state's variable
  // always takes that route.
  const BOOL bKnownTarget = !bStateBody && iSymbol >= 0 && ppnTarget != nullptr &&
                            ppnTarget->pn_eKind == PNK_IDENTIFIER && ppnTarget->pn_idName != IDENT() &&
                            ppnTarget->pn_idName == ppnDeclarator->pn_idName;
  CompileInitializer(ppnInitializer, bKnownTarget ? iSymbol : -1);
}

// For initializers whose target symbol the caller does not have; the left side is evaluated to
// find it.
void sccCompileInitializer(CParseNode *ppnAssign) { CompileInitializer(ppnAssign, -1); }

// Checks for an empty or repeated enumeration before making the type, so neither of them leaves a
// half-declared type in the module.
void sccDeclareEnum(CParseNode *ppnEnum) {
  if (ppnEnum == nullptr) return;
  const CHAR *strName = TextOf(ppnEnum);
  INDEX ctEntries = 0;
  for (CParseNode *ppn = ppnEnum->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    // A bitfield marker is a child too but not an entry, so an enumeration holding nothing else
    // counts as empty.
    ctEntries += ppn->pn_eKind != PNK_BITFIELD;
  }
  if (ctEntries == 0) sccError("empty enum declarations are not allowed.");
  if (scrFindDataTypeByName(strName) != nullptr) sccError("redeclaration of type %1.", strName);
  CDataType_ValueField *pdtvf =
      new (mdGetType<CDataType_ValueField>()) CDataType_ValueField(strName, 1, nullptr, DTF_SCRIPTDEFINED, 4, 0);
  AddToModule(pdtvf);
  mdRegisterDataType(pdtvf);
  // One below the first value, because the counter is raised before an entry's options are read.
  // The entries A, B = 5, C get 0, 5 and 6: an explicit value also moves the counting on from
  // there.
  SLONG slValue = -1;
  for (CParseNode *ppn = ppnEnum->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_BITFIELD) continue;
    if (ppn->pn_ptokToken == nullptr || ppn->pn_ptokToken->lt_slID != TID_IDENTIFIER) {
      sccError("enum entry must be an identifier.");
    }
    slValue++;
    CString strEditorName;
    // The options may come in either order, and a later one of the same sort replaces the earlier.
    for (CParseNode *ppnOption = ppn->FirstChild(); ppnOption != nullptr; ppnOption = ppnOption->NextSibling()) {
      const SLONG slToken = ppnOption->pn_ptokToken != nullptr ? ppnOption->pn_ptokToken->lt_slID : -1;
      if (slToken == TID_CONST_INT) {
        slValue = SLONG(ppnOption->pn_ptokToken->lt_ulValue);
      } else if (slToken == TID_CONST_STRING || ppnOption->pn_eKind == PNK_EDITOR_NAME) {
        strEditorName = TextOf(ppnOption);
      } else {
        sccError("only editor name and constant value specification are allowed for enum entries.");
      }
    }
    pdtvf->AddEntry(slValue, TextOf(ppn), strEditorName.Text());
    // The name reads its value from the module's constants, typed as the
    // enumeration (a named integer would be taken for a component).
    sccRegisterName(TextOf(ppn));
    const INDEX iDeclared = sccDeclareSymbol(TextOf(ppn), SYK_NAME, pdtvf);
    const INDEX iConstant = sccIntConstant(slValue);
    // The symbol is fetched after the constant is made, so its pointer is not held across a call
    // that can add a symbol.
    CSymbol *psym = sccGetSymbol(iDeclared);
    if (psym != nullptr && iConstant >= 0) {
      *psym = *sccGetSymbol(iConstant);
      // The copy above took the constant's type along with its value, so the enumeration's type is
      // put back.
      psym->sym_pdtType = pdtvf;
    }
  }
  sccRegisterName(strName);
  sccDeclareSymbol(strName, SYK_NAME, pdtvf);
}

// The three children are read by position: a number and two texts. A missing one is recorded as 0
// or an empty text. The record lives in the module, hence nothing happens without one.
void sccDeclareEntityClass(CParseNode *ppnEntityClass) {
  if (ppnEntityClass == nullptr || _vm_pscmCurrent == nullptr) return;
  CScriptCompilerRecord &scr = _vm_pscmCurrent->scm_ascrCompilerRecords.Push();
  CParseNode *ppnID = ppnEntityClass->Child(0);
  scr.scr_slValue = ppnID != nullptr && ppnID->pn_ptokToken != nullptr ? SLONG(ppnID->pn_ptokToken->lt_ulValue) : 0;
  scr.scr_strFirst = TextOf(ppnEntityClass->Child(1));
  scr.scr_strSecond = TextOf(ppnEntityClass->Child(2));
}

// Scans the children first to size the label and function arrays, then declares the functions, and
// binds the state's own name only after all of them have succeeded.
void sccDeclareState(CParseNode *ppnState, CDataTypeRef *pdtrType, const CHAR *strClass) {
  if (ppnState == nullptr) return;
  CCompilationState &cs = sccGetState();
  CDataType *pdtClass = scrFindDataTypeByName(strClass);
  const CHAR *strState = TextOf(ppnState);
  CDataType_ScriptState *pdtst = new (mdGetType<CDataType_ScriptState>()) CDataType_ScriptState();
  pdtst->dt_idName = IDENT::FromText(strState);
  pdtst->dt_slVersion = 1;
  pdtst->dt_ulFlags = DTF_SCRIPTDEFINED;
  pdtst->dtst_dtrOwner = CDataTypeRef(pdtClass);
  // Scan: the base state, the local functions, the labels.
  CParseNode *ppnBody = nullptr;
  INDEX ctFunctions = 0;
  for (CParseNode *ppn = ppnState->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_FUNCTION) ctFunctions++;
    if (ppn->pn_eKind == PNK_BLOCK) ppnBody = ppn;
    if (ppn->pn_eKind == PNK_BASE) {
      CDataType *pdtBase = scrFindDataTypeByName(TextOf(ppn));
      if (sccTypeKind(pdtBase) == DTT_SCRIPTSTATE) {
        pdtst->dtst_dtrBase = CDataTypeRef(pdtBase);
      } else {
        // The error is raised and caught on the spot, so an unknown base does not stop the
        // declaration; the state goes on with no base.
        try {
          sccError("unknown base state.");
        } catch (QuorvelEngine::CException &) {}
      }
    }
  }
  // Label 0 is where the state starts; the body's labels follow.
  const INDEX ctLabels = ppnBody != nullptr ? CountLabels(ppnBody, nullptr, 1) : 1;
  pdtst->dtst_alblLabels.New(ctLabels);
  pdtst->dtst_alblLabels[0].lbl_strName = CCompilationState::cs_strLabelStateStart;
  if (ppnBody != nullptr) CountLabels(ppnBody, pdtst, 1);
  // The scope covers only the state's functions and is popped on both paths out of the loop below.
  sccPushScope();
  if (ctFunctions > 0) pdtst->dtst_adtrFunctions.New(ctFunctions);
  INDEX iFunction = 0;
  try {
    for (CParseNode *ppn = ppnState->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
      if (ppn->pn_eKind != PNK_FUNCTION) continue;
      if (cs.cs_strCurrentFunction.Text()[0] != 0) sccError("local function definitions are not allowed.");
      _vm_slSP = 0;
      // sccBuildStateFunctionTable builds this same class, state and function name to find the
      // record again; the two formats must stay alike.
      const CString strFull = strPrintF("%1::%2::%3", strClass, strState, TextOf(ppn));
      // Fills the next slot of the function list, so the slots follow source order. The state
      // itself is the owner, and the name is not bound as a module function's would be.
      DeclareFunctionNamed(ppn, strFull.Text(), CDataTypeRef(pdtst), &pdtst->dtst_adtrFunctions[iFunction++], FALSE);
    }
  } catch (...) {
    sccPopScope();
    // The module still takes the type on failure, because functions declared before the error
    // already refer to it as their owner.
    AddToModule(pdtst);
    throw;
  }
  sccPopScope();
  AddToModule(pdtst);
  if (pdtrType != nullptr) *pdtrType = CDataTypeRef(pdtst);
  sccRegisterName(strState);
  sccDeclareSymbol(strState, SYK_NAME, pdtst);
  CMetaGlobal *pmg = NewDataInstance(strPrintF("%1::%2", strClass, strState).Text(), pdtst);
  // An empty body has nothing to compile and is not queued, though the state keeps its record and
  // its start label.
  if (ppnBody != nullptr && ppnBody->ChildCount() > 0) QueueBody(pmg, ppnBody, BDK_STATE);
}

// The first child holds the arguments and the remaining children are the parts. The arguments
// belong to the latent's type; each part becomes a function without arguments that returns void
// and has the latent as its owner.
void sccDeclareLatent(CParseNode *ppnLatent, CDataTypeRef *pdtrType, const CHAR *strClass) {
  if (ppnLatent == nullptr) return;
  CCompilationState &cs = sccGetState();
  if (cs.cs_strCurrentFunction.Text()[0] != 0) sccError("local latent definitions are not allowed.");
  const CString strFull = strPrintF("%1::%2", strClass, TextOf(ppnLatent));
  cs.cs_strCurrentFunction = strFull;
  CDataType_ScriptLatent *pdtsl = new (mdGetType<CDataType_ScriptLatent>()) CDataType_ScriptLatent();
  pdtsl->dt_idName = IDENT::FromText(TextOf(ppnLatent));
  pdtsl->dt_slVersion = 1;
  pdtsl->dt_ulFlags = DTF_SCRIPTDEFINED;
  pdtsl->dtsl_dtrOwner = CDataTypeRef(strClass);
  AddToModule(pdtsl);
  sccDeclareArguments(ppnLatent->FirstChild(), pdtsl->dtsl_aargArguments);
  if (pdtrType != nullptr) *pdtrType = CDataTypeRef(pdtsl);
  sccRegisterName(TextOf(ppnLatent));
  sccDeclareSymbol(TextOf(ppnLatent), SYK_NAME, pdtsl);
  NewDataInstance(strFull.Text(), pdtsl);
  for (CParseNode *ppnPart = ppnLatent->Child(1); ppnPart != nullptr; ppnPart = ppnPart->NextSibling()) {
    const CHAR *strPart = TextOf(ppnPart);
    const CString strPartName = strPrintF("%1::%2", strFull, strPart);
    CDataType_Function *pdtf = new (mdGetType<CDataType_Function>()) CDataType_Function(
        strPartName.Text(), 1, nullptr, DTF_SCRIPTDEFINED, CDataTypeRef(pdtsl), CDataTypeRef("void"));
    AddToModule(pdtf);
    CMetaGlobal *pmg = NewDataInstance(strPartName.Text(), pdtf);
    // Part names are matched exactly, including case, and each accepted one fills its own field of
    // the latent's type. Any other name ends the declaration with an error.
    if (strcmp(strPart, "Begin") == 0) {
      pdtsl->dtsl_pmgBegin = pmg;
    } else if (strcmp(strPart, "Run") == 0) {
      pdtsl->dtsl_pmgRun = pmg;
    } else if (strcmp(strPart, "Abort") == 0) {
      pdtsl->dtsl_pmgAbort = pmg;
    } else {
      // Reset before the error, which does not return; otherwise the next function would be taken
      // for a local one.
      EndDeclaration();
      sccError("Invalid latent part.");
    }
    QueueBody(pmg, ppnPart->FirstChild(), BDK_LATENT);
  }
  EndDeclaration();
}

// Does nothing unless the type is a script state whose owner resolves to a structure.
void sccDeclareStateRecordMembers(CDataType *pdtState) {
  if (sccTypeKind(pdtState) != DTT_SCRIPTSTATE) return;
  CDataType *pdtClass = static_cast<CDataType_ScriptState *>(pdtState)->dtst_dtrOwner.Resolve();
  if (sccTypeKind(pdtClass) != DTT_STRUCT) return;
  const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    const CHAR *strName = sm.GetName();
    const CHAR *strLast = nullptr;
    // Finds the last "__" in the member's name, and what follows it is the short name:
    // "Idle__Sub__iTime" binds "iTime". Members without the separator are skipped.
    for (const CHAR *pch = strstr(strName, "__"); pch != nullptr; pch = strstr(pch + 2, "__")) strLast = pch;
    if (strLast == nullptr) continue;
    sccRegisterName(strLast + 2);
    // The short name is bound to the class member's own type and offset, so the state's code works
    // on the class's storage and not on a copy.
    sccDeclareMember(strLast + 2, sm.sm_dtrType.Resolve(), sm.sm_slOffset);
  }
}

// Assigns slots in two passes. A function whose name matches an inherited entry takes that entry's
// slot; the others are added after the inherited range. With three inherited slots, a match at
// slot 1 and one new function, the table has four slots and the functions land in 1 and 3. The
// inherited table must be built first, since its size and entries decide the numbering.
void sccBuildStateFunctionTable(CDataType *pdtState) {
  if (sccTypeKind(pdtState) != DTT_SCRIPTSTATE) return;
  CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdtState);
  CDataType *pdtClass = dtst.dtst_dtrOwner.Resolve();
  CDataType *pdtBase = dtst.dtst_dtrBase.Resolve();
  // The inherited table: the base state's, else the class's.
  const CStaticArray<CMetaGlobal *> *papmgInherited = nullptr;
  if (sccTypeKind(pdtBase) == DTT_SCRIPTSTATE) {
    papmgInherited = &static_cast<CDataType_ScriptState *>(pdtBase)->dtst_apmgFunctionTable;
  } else if (sccTypeKind(pdtClass) == DTT_STRUCT) {
    papmgInherited = &static_cast<CDataType_Struct *>(pdtClass)->dts_apmgFunctionTable;
  }
  const INDEX ctInherited = papmgInherited != nullptr ? papmgInherited->Count() : 0;
  // Compares the short name of the entry's function type, not the full name of its record, which
  // differs between a class and its states. Null entries are passed over, and -1 means no match.
  const auto InheritedSlot = [&](const CHAR *strFunction) -> INDEX {
    for (INDEX j = 0; j < ctInherited; j++) {
      const CMetaGlobal *pmg = (*papmgInherited)[j];
      const CDataType *pdt = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
      if (pdt != nullptr && strcmp(pdt->GetName().GetText(), strFunction) == 0) return j;
    }
    return -1;
  };
  INDEX ctNew = 0;
  for (INDEX i = 0; i < dtst.dtst_adtrFunctions.Count(); i++) {
    ctNew += InheritedSlot(dtst.dtst_adtrFunctions[i].GetName().GetText()) < 0;
  }
  CStaticArray<CMetaGlobal *> apmgTable;
  apmgTable.New(ctInherited + ctNew);
  for (INDEX i = 0; i < apmgTable.Count(); i++) apmgTable[i] = nullptr;
  // New slots are handed out with the same test that counted them, so this index cannot run past
  // the end of the table.
  INDEX iNext = ctInherited;
  for (INDEX i = 0; i < dtst.dtst_adtrFunctions.Count(); i++) {
    const CHAR *strFunction = dtst.dtst_adtrFunctions[i].GetName().GetText();
    CMetaGlobal *pmg = scrFindFunctionByName(
        strPrintF("%1::%2::%3", sccTypeName(pdtClass), dtst.GetName().GetText(), strFunction).Text());
    const INDEX iSlot = InheritedSlot(strFunction);
    apmgTable[iSlot >= 0 ? iSlot : iNext++] = pmg;
  }
  dtst.dtst_apmgFunctionTable = std::move(apmgTable);
}

// Builds an array one longer and moves it into place. Existing labels keep their indexes and the
// new one comes last, but references to the old elements must not be kept across the call.
void sccAppendStateLabel(CDataType_ScriptState &dtst, const CString &strName, SLONG slCodePos, SLONG slByteCount) {
  CStaticArray<CDataType_StateLabel> albl;
  albl.New(dtst.dtst_alblLabels.Count() + 1);
  for (INDEX i = 0; i < dtst.dtst_alblLabels.Count(); i++) albl[i] = dtst.dtst_alblLabels[i];
  CDataType_StateLabel &lbl = albl[albl.Count() - 1];
  lbl.lbl_strName = strName;
  lbl.lbl_slCodePos = slCodePos;
  lbl.lbl_slByteCount = slByteCount;
  dtst.dtst_alblLabels = std::move(albl);
}

/*
 * Turns a parsed class declaration into a script class type, in two phases. The declaring phase
 * counts the parts of the class, allocates each array once to that count, fills the arrays in
 * source order and queues constructor and destructor bodies for later. The completing phase
 * resolves the references by name, completes the base, merges inherited and own functions, latents
 * and states into tables, checks for name clashes and computes the final member layout. Counting
 * and filling walk the same nodes and must agree, since filling writes by running index without a
 * bounds check. Both phases work on the compilation state and the current module.
 */
#include "engine/script/compiler/class_declarations.h"

#include <cstring>
#include <vector>

#include "core/errors/exception.h"
#include "core/lexer/lex_token.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"
#include "engine/script/class_functions.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/declarations.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"
#include "engine/script/script_objects.h"

namespace {
// The operations every script class has: new, delete, dynamic pointer,
// construct in place and destruct.
constexpr ULONG SCC_CLASS_FUNCTION_MASK = 0x30000B;

// A missing node or token reads as an empty string, so callers can compare the result without a
// null check.
const CHAR *TextOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_strText.Text() : "";
}
// A missing node or token gives -1, which falls into the default case of the switches that use it.
SLONG TokenOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1;
}

// The names "flags(...)" accepts, searched in this order.
struct CFlagName {
  ULONG fn_ulValue;
  const CHAR *fn_strName;
};
// DTF_ and SMF_ names share one table although their values overlap: 0x1000 is both DTF_SERVER and
// SMF_TEMPORARY. The search goes by name, so equal values don't disturb it, but the name can't be
// recovered from the value.
const CFlagName gc_afnFlags[] = {
    {0x40, "DTF_ABSTRACT"},
    {0x20, "DTF_SCRIPTED"},
    {0x10, "DTF_ADAPTER"},
    {0x400, "DTF_RPC"},
    {0x800, "DTF_RELIABLE"},
    {0x1000, "DTF_SERVER"},
    {0x1000, "SMF_TEMPORARY"},
    {0x2000, "SMF_OWNED"},
    {0x4000, "SMF_NETUPDATE"},
    {0x100, "SMF_EDIT"},
    {0x1, "SMF_NEW"},
    {0x4, "SMF_DELETE"},
    {0x2, "SMF_NONE"},
    {0x8, "SMF_BROWSE"},
    {0x10, "SMF_RESIZE"},
    {0x20, "SMF_REARRANGE"},
    {0x40, "SMF_AUTOROUTED"},
    {0x800, "SMF_DONTCOPY"},
    {0x8000, "SMF_NOCLIPBOARD"},
    {0x80, "SMF_SHOWOWNERNAME"},
    {0x200, "SMF_AUTOEXPAND"},
    {0x400, "SMF_DONTSAVE"},
    {0x10000, "SMF_AUTOSHARE"},
};

// What one declaration of a class holds, counted before anything is built.
struct CClassParts {
  // Includes the variables declared inside states and, for a class without a base, the two
  // built-in members.
  INDEX cp_ctMembers = 0;
  // Constructor and destructor are included, whether written in the source or implicit.
  INDEX cp_ctFunctions = 0;
  INDEX cp_ctStates = 0;
  INDEX cp_ctLatents = 0;
  INDEX cp_ctHints = 0;
  // Counts the entries of all component lists together, not the lists.
  INDEX cp_ctComponents = 0;
  // This and the next flag also tell FillClassBody whether it has to make up the missing special
  // function.
  BOOL cp_bConstructor = FALSE;
  BOOL cp_bDestructor = FALSE;
};

// The group the members being declared belong to.
IDENT &CurrentMemberGroup(void) {
  // The value outlives a single class, so sccDeclareClass clears it before each declaration;
  // otherwise the last group of one class would leak into the next.
  static IDENT _id;
  return _id;
}

// Counts at any depth but doesn't descend into a variable node. The walk in FillClassBody stops at
// the same nodes, so there is a member slot for each variable it finds. A block with one variable
// and a nested block with two gives 3.
INDEX CountVariables(CParseNode *ppn) {
  INDEX ct = 0;
  for (CParseNode *ppnChild = ppn->FirstChild(); ppnChild != nullptr; ppnChild = ppnChild->NextSibling()) {
    ct += ppnChild->pn_eKind == PNK_VARIABLE ? 1 : CountVariables(ppnChild);
  }
  return ct;
}

// Null for a state without a block; callers must check.
CParseNode *StateBody(CParseNode *ppnState) {
  for (CParseNode *ppn = ppnState->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_BLOCK) return ppn;
  }
  return nullptr;
}

// The key is the hint's own token and the value that of its first child; a hint without a child
// gets an empty value. The node itself must not be null.
CDataType_Hint ReadHint(CParseNode *ppnHint) {
  CDataType_Hint hnt;
  hnt.hnt_strKey = TextOf(ppnHint);
  hnt.hnt_strValue = TextOf(ppnHint->FirstChild());
  return hnt;
}

// Besides counting, this stores the base, version, caption and former name straight into the type.
// The base has to be known here because it decides both the member count and, in sccDeclareClass,
// the class functions.
void CountClassParts(CParseNode *ppnClass, CDataType_Struct &dts, CClassParts &cp) {
  const CHAR *strClass = TextOf(ppnClass);
  for (CParseNode *ppn = ppnClass->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    switch (ppn->pn_eKind) {
      case PNK_VARIABLE: cp.cp_ctMembers++; break;
      case PNK_FUNCTION: cp.cp_ctFunctions++; break;
      case PNK_CONSTRUCTOR:
        if (cp.cp_bConstructor) sccError("Class contains more then one constructor.");
        cp.cp_bConstructor = TRUE;
        cp.cp_ctFunctions++;
        break;
      case PNK_DESTRUCTOR:
        if (cp.cp_bDestructor) sccError("Class contains more then one destructor.");
        cp.cp_bDestructor = TRUE;
        cp.cp_ctFunctions++;
        break;
      case PNK_LATENT: cp.cp_ctLatents++; break;
      case PNK_STATE: {
        cp.cp_ctStates++;
        CParseNode *ppnBody = StateBody(ppn);
        // State variables are stored as members of the class, so they need slots here too.
        if (ppnBody != nullptr) cp.cp_ctMembers += CountVariables(ppnBody);
        break;
      }
      case PNK_HINT: cp.cp_ctHints++; break;
      case PNK_COMPONENTS: cp.cp_ctComponents += ppn->ChildCount(); break;
      case PNK_BASE:
        // Compares names only, so it catches direct self-derivation and not a cycle through other
        // classes.
        if (strcmp(TextOf(ppn), strClass) == 0) sccError("Class can't be derived from itself.");
        dts.dts_dtrBase = CDataTypeRef(TextOf(ppn));
        break;
      case PNK_VERSION: dts.dt_slVersion = SLONG(ppn->pn_ptokToken->lt_ulValue); break;
      case PNK_EDITOR_NAME: dts.dts_idCaption = IDENT::FromText(TextOf(ppn)); break;
      case PNK_ALIAS: dts.dts_idFormerName = IDENT::FromText(TextOf(ppn)); break;
      default: break;
    }
  }
  // These adjustments wait for the end of the loop, as base, constructor and destructor may stand
  // anywhere in the class. A class with three variables and nothing else ends up with 5 members
  // and 2 functions.
  if (dts.dts_dtrBase.IsEmpty()) cp.cp_ctMembers += 2;  // the entity adapter's data
  if (!cp.cp_bConstructor) cp.cp_ctFunctions++;
  if (!cp.cp_bDestructor) cp.cp_ctFunctions++;
}

// Combines the named flags: SMF_EDIT with SMF_OWNED gives 0x100 | 0x2000 = 0x2100. An empty list
// gives 0.
ULONG ReadMetaFlags(CParseNode *ppnFlags) {
  ULONG ulFlags = 0;
  for (CParseNode *ppn = ppnFlags->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    const CFlagName *pfn = nullptr;
    for (const CFlagName &fn : gc_afnFlags) {
      if (strcmp(fn.fn_strName, TextOf(ppn)) == 0) {
        pfn = &fn;
        break;
      }
    }
    // The next line dereferences pfn, so this relies on sccError not returning.
    if (pfn == nullptr) sccError("invalid meta flag in 'flags()'.");
    ulFlags |= pfn->fn_ulValue;
  }
  return ulFlags;
}

// One member variable at the running offset, which advances past it.
void DeclareMemberVariable(CParseNode *ppnVariable, CDataType_StructMember &sm, SLONG &slOffset) {
  ULONG ulFlags = 0;
  CParseNode *ppnType = nullptr;
  CParseNode *ppnDeclarator = nullptr;
  for (CParseNode *ppn = ppnVariable->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_MODIFIER) {
      switch (TokenOf(ppn)) {
        case TID_KWD_OWNED: ulFlags |= SMF_OWNED; break;
        case TID_KWD_TEMP: ulFlags |= SMF_TEMPORARY; break;
        case TID_KWD_NET: ulFlags |= SMF_NETUPDATE; break;
        default: sccError("unknown meta flag.");
      }
    } else if (ppn->pn_eKind == PNK_TYPE && ppnType == nullptr) {
      ppnType = ppn;
    } else if (ppn->pn_eKind == PNK_DECLARATOR) {
      ppnDeclarator = ppn;
    }
  }
  INDEX iKind = SYK_LOCAL;
  CDataTypeRef dtr = sccReadTypeExpression(ppnType, iKind);
  // An integer as the variable node's own token is its explicit meta ID, kept as text: 5 becomes
  // the ident "5".
  if (TokenOf(ppnVariable) == TID_CONST_INT) {
    sm.sm_idID = IDENT::FromText(strPrintF("%1", SQUAD(ppnVariable->pn_ptokToken->lt_ulValue)).Text());
  }
  // A provisional offset: it leaves out the base, and sccCompleteClass overwrites it with the
  // result of the real layout.
  sm.sm_slOffset = slOffset;
  sm.sm_idName = IDENT::FromText(TextOf(ppnDeclarator));
  sm.sm_idFourth = CurrentMemberGroup();
  sm.sm_ulFlags = ulFlags;
  // The suffixes can change the type, so the member's type is stored only after they are applied.
  dtr = sccApplyDeclaratorSuffixes(ppnDeclarator, dtr, iKind);
  sm.sm_dtrType = dtr;
  // Hints are counted first because their array is allocated in one go; the loop below then fills
  // it by index.
  INDEX ctHints = 0;
  for (CParseNode *ppn = ppnDeclarator != nullptr ? ppnDeclarator->FirstChild() : nullptr; ppn != nullptr;
       ppn = ppn->NextSibling()) {
    ctHints += ppn->pn_eKind == PNK_HINT;
  }
  if (ctHints > 0) sm.sm_ahntHints.New(ctHints);
  INDEX iHint = 0;
  for (CParseNode *ppn = ppnDeclarator != nullptr ? ppnDeclarator->FirstChild() : nullptr; ppn != nullptr;
       ppn = ppn->NextSibling()) {
    switch (ppn->pn_eKind) {
      // Added to the flags from the keywords above, so both notations can be combined on one
      // member.
      case PNK_MODIFIERS: sm.sm_ulFlags |= ReadMetaFlags(ppn); break;
      case PNK_EDITOR_NAME: sm.sm_idCaption = IDENT::FromText(TextOf(ppn)); break;
      case PNK_HINT: sm.sm_ahntHints[iHint++] = ReadHint(ppn); break;
      case PNK_ALIAS:
        // Meta ID and alias share the field sm_idID. A second alias on the same declarator ends up
        // here as well, since the first one has already filled the field.
        if (sm.sm_idID != IDENT())
          sccError("a struct member %1 has both a meta ID and an alias specified.", sm.GetName());
        sm.sm_idID = IDENT::FromText(TextOf(ppn));
        break;
      case PNK_CONTEXT: sm.sm_ubSecond = UBYTE(sccReadMetaContext(ppn)); break;
      default: break;
    }
  }
  sccRegisterName(sm.GetName());
  CDataType *pdt = dtr.Resolve();
  // A type that can't be resolved yet adds nothing to the offset. That is tolerable because
  // offsets and size are computed anew once all member types are complete.
  slOffset += pdt != nullptr ? pdt->dt_slSize : 0;
}

// Builds the node a written special function would have, with an empty block as its body, and
// hangs it under the class. It must be called after the loops over the class's children: added
// earlier, the node would be declared a second time by the loop and use up a function slot too
// many.
CParseNode *MakeImplicitSpecialFunction(CParseNode *ppnClass, SLONG eKind) {
  CParseNode *ppnSpecial = new CParseNode(eKind, ppnClass->pn_ptokToken);
  ppnSpecial->AddChild(new CParseNode(PNK_BLOCK, ppnClass->pn_ptokToken));
  ppnClass->AddChild(ppnSpecial);
  return ppnSpecial;
}

// An entry named like a base component takes that component's index, so an index valid for the
// base stays valid for the derived class. Other entries follow after the base's. With base
// components A and B and a list of B and C, B goes to 1 and C to 2, and position 0 stays unnamed
// until CheckComponentOverrides reports A. The caller keeps iNextOwn across several lists, so a
// later list continues where the earlier one stopped.
void DeclareComponents(CParseNode *ppnComponents, CDataType_Struct &dts, INDEX &iNextOwn) {
  CDataType *pdtBase = dts.dts_dtrBase.Resolve();
  const CDataType_Struct *pdtsBase =
      sccTypeKind(pdtBase) == DTT_STRUCT ? static_cast<const CDataType_Struct *>(pdtBase) : nullptr;
  // Without a struct base the inherited count is 0 and every entry is treated as new.
  const INDEX ctBase = pdtsBase != nullptr ? pdtsBase->dts_acmpComponents.Count() : 0;
  CDataType *pdtResource = mdFindDataTypeByName("CResource");
  // Room for every inherited position and every new entry: an override
  // written by the class is never dropped for want of a place.
  INDEX ctNew = 0;
  for (CParseNode *ppn = ppnComponents->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    BOOL bInherited = FALSE;
    for (INDEX i = 0; i < ctBase; i++)
      bInherited |= pdtsBase->dts_acmpComponents[i].cmp_strName == TextOf(ppn->Child(0));
    ctNew += !bInherited;
  }
  // The array was allocated for the listed entries alone, which is too small when the base has
  // components the class doesn't list. In the example above it grows from 2 to 3.
  if (ctBase + iNextOwn + ctNew > dts.dts_acmpComponents.Count())
    dts.dts_acmpComponents.Resize(ctBase + iNextOwn + ctNew);
  for (CParseNode *ppn = ppnComponents->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    const CHAR *strType = TextOf(ppn);
    CDataType *pdtType = mdFindDataTypeByName(strType);
    if (pdtType == nullptr) sccError("unknown component type: %1.", strType);
    // If CResource itself isn't registered, every component type is refused.
    if (pdtResource == nullptr || !CDataType::IsDerivedFrom(pdtType, pdtResource)) {
      sccError("component type is not a resource: %1.", strType);
    }
    const CHAR *strName = TextOf(ppn->Child(0));
    INDEX iPosition = -1;
    for (INDEX i = 0; i < ctBase; i++) {
      if (pdtsBase->dts_acmpComponents[i].cmp_strName == strName) iPosition = i;
    }
    if (iPosition < 0) iPosition = ctBase + iNextOwn++;
    if (iPosition >= dts.dts_acmpComponents.Count()) continue;
    CDataType_Component &cmp = dts.dts_acmpComponents[iPosition];
    cmp.cmp_dtrType = CDataTypeRef(strType);
    cmp.cmp_strName = strName;
    cmp.cmp_strFile = TextOf(ppn->Child(1));
  }
}

// Requires the class to list each component of its base again with the same type name. A differing
// type is reported at once, while missing names are gathered so that one error shows them all.
void CheckComponentOverrides(CDataType_Struct &dts) {
  CDataType *pdtBase = dts.dts_dtrBase.Resolve();
  if (sccTypeKind(pdtBase) != DTT_STRUCT) return;
  const CDataType_Struct &dtsBase = *static_cast<CDataType_Struct *>(pdtBase);
  CString strMissing;
  for (INDEX i = 0; i < dtsBase.dts_acmpComponents.Count(); i++) {
    const CDataType_Component &cmpBase = dtsBase.dts_acmpComponents[i];
    const CDataType_Component *pcmp = nullptr;
    for (INDEX j = 0; j < dts.dts_acmpComponents.Count(); j++) {
      if (dts.dts_acmpComponents[j].cmp_strName == cmpBase.cmp_strName) pcmp = &dts.dts_acmpComponents[j];
    }
    if (pcmp == nullptr) {
      strMissing += " " + cmpBase.cmp_strName + ", ";
      continue;
    }
    if (pcmp->cmp_dtrType.GetName() != cmpBase.cmp_dtrType.GetName()) {
      sccError("component override doesn't match the type of the base class component for component %1 in class %2.",
               cmpBase.cmp_strName, dts.GetName().GetText());
    }
  }
  if (strMissing.Length() >= 2) {
    // Cuts the separator after the last name: with A and B missing, " A,  B, " becomes " A,  B".
    strMissing = strLeft(strMissing.Text(), strMissing.Length() - 2);
    sccError("some components from class %1 are not overriden in the derived class %2. Component names are: %3.",
             dtsBase.GetName().GetText(), dts.GetName().GetText(), strMissing);
  }
}

// Fills the arrays sccDeclareClass allocated from the counts in cp. Members come in a fixed order:
// built-in ones, the class's own variables, then state variables. Functions keep source order,
// with the implicit constructor and destructor last. Any change to what is stored here needs the
// same change in CountClassParts.
void FillClassBody(CParseNode *ppnClass, CDataType_Struct &dts, const CClassParts &cp) {
  const CHAR *strClass = TextOf(ppnClass);
  SLONG slOffset = 0;
  INDEX iMember = 0;
  // A class without a base starts with two members of its own accord; they match the 2 added in
  // CountClassParts.
  if (dts.dts_dtrBase.IsEmpty()) {
    CDataType_StructMember &smType = dts.dts_asmMembers[iMember++];
    smType.sm_dtrType = CDataTypeRef("ULONG");
    smType.sm_idName = IDENT::FromText("ena_ulDataType");
    smType.sm_idID = IDENT::FromText("16777216");
    smType.sm_ulFlags = SMF_TEMPORARY;
    smType.sm_slOffset = slOffset;
    // Each built-in member takes the room of a pointer, whatever its type. With 8-byte pointers
    // the state index starts at 8 and the first declared variable at 16, until the final layout
    // replaces these offsets.
    slOffset += SLONG(sizeof(void *));
    CDataType_StructMember &smState = dts.dts_asmMembers[iMember++];
    smState.sm_dtrType = CDataTypeRef("SLONG");
    smState.sm_idName = IDENT::FromText("ena_iCurrentState");
    smState.sm_idID = IDENT::FromText("16777217");
    smState.sm_ulFlags = SMF_NETUPDATE;
    smState.sm_slOffset = slOffset;
    slOffset += SLONG(sizeof(void *));
  }
  for (CParseNode *ppn = ppnClass->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    // A group holds for the variables after it up to the next group. The state variables declared
    // further down get the group that was current at the end of the class.
    if (ppn->pn_eKind == PNK_GROUP) CurrentMemberGroup() = IDENT::FromText(TextOf(ppn));
    if (ppn->pn_eKind == PNK_VARIABLE) DeclareMemberVariable(ppn, dts.dts_asmMembers[iMember++], slOffset);
  }
  // A state's variables live in the class, under names the state's code is
  // given back in its own scope.
  for (CParseNode *ppn = ppnClass->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind != PNK_STATE) continue;
    CParseNode *ppnBody = StateBody(ppn);
    if (ppnBody == nullptr) continue;
    CStaticStackArray<CParseNode *> appnVariables;
    // Source order: a depth-first walk that visits children in order.
    struct CWalk {
      static void Visit(CParseNode *ppnNode, CStaticStackArray<CParseNode *> &appn) {
        for (CParseNode *ppnChild = ppnNode->FirstChild(); ppnChild != nullptr; ppnChild = ppnChild->NextSibling()) {
          if (ppnChild->pn_eKind == PNK_VARIABLE) {
            appn.Push(ppnChild);
          } else {
            Visit(ppnChild, appn);
          }
        }
      }
    };
    CWalk::Visit(ppnBody, appnVariables);
    for (INDEX i = 0; i < appnVariables.Count(); i++) {
      CParseNode *ppnDeclarator = appnVariables[i]->Child(1);
      if (ppnDeclarator == nullptr || ppnDeclarator->pn_ptokToken == nullptr) continue;
      // A reference into the token, so the renaming changes the parse tree itself.
      // DeclareMemberVariable must run after it, because it reads the member's name from this
      // token. A variable iCount in state Idle of class CDoor becomes CDoor__Idle__iCount, which
      // keeps equal names in different states apart.
      CString &strName = ppnDeclarator->pn_ptokToken->lt_strText;
      strName = strPrintF("%1__%2__%3", strClass, TextOf(ppn), strName);
      CDataType_StructMember &sm = dts.dts_asmMembers[iMember++];
      DeclareMemberVariable(appnVariables[i], sm, slOffset);
      // Pointers declared in a state are marked temporary even when the source doesn't say so.
      // This needs the type that DeclareMemberVariable has just stored.
      if (sccTypeKind(sm.sm_dtrType.Resolve()) == DTT_POINTER) sm.sm_ulFlags |= SMF_TEMPORARY;
    }
  }
  // One running index per array; constructors and destructors share iFunction with ordinary
  // functions.
  INDEX iFunction = 0, iState = 0, iLatent = 0, iHint = 0, iComponent = 0;
  for (CParseNode *ppn = ppnClass->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    switch (ppn->pn_eKind) {
      case PNK_FUNCTION: sccDeclareFunction(ppn, strClass, &dts.dts_adtrMemberFunctions[iFunction++]); break;
      case PNK_CONSTRUCTOR:
      case PNK_DESTRUCTOR:
        sccDeclareSpecialFunction(ppn, &dts.dts_adtrMemberFunctions[iFunction++], dts, strClass);
        break;
      case PNK_STATE: sccDeclareState(ppn, &dts.dts_adtrStates[iState++], strClass); break;
      case PNK_LATENT: sccDeclareLatent(ppn, &dts.dts_adtrLatents[iLatent++], strClass); break;
      case PNK_HINT: dts.dts_ahntHints[iHint++] = ReadHint(ppn); break;
      case PNK_COMPONENTS: DeclareComponents(ppn, dts, iComponent); break;
      default: break;
    }
  }
  // Uses the slot CountClassParts reserved for an absent constructor; the destructor below works
  // the same way.
  if (!cp.cp_bConstructor) {
    CParseNode *ppn = MakeImplicitSpecialFunction(ppnClass, PNK_CONSTRUCTOR);
    sccDeclareSpecialFunction(ppn, &dts.dts_adtrMemberFunctions[iFunction++], dts, strClass);
  }
  if (!cp.cp_bDestructor) {
    CParseNode *ppn = MakeImplicitSpecialFunction(ppnClass, PNK_DESTRUCTOR);
    sccDeclareSpecialFunction(ppn, &dts.dts_adtrMemberFunctions[iFunction++], dts, strClass);
  }
  // Runs after all lists are placed, and also for a class without any list, which then fails if
  // its base has components.
  CheckComponentOverrides(dts);
  // Provisional like the offsets it is summed from; sccCompleteClass sets the final size.
  dts.dt_slSize = slOffset;
}

// ---- completion

CString QualifiedName(const CDataType *pdtClass, const CDataTypeRef &dtr) {
  return strPrintF("%1::%2", sccTypeName(pdtClass), dtr.GetName().GetText());
}

// Picks the class whose tables are inherited. An adapter is skipped in favour of its own base, so
// a class whose base has been swapped for an adapter still builds on the real base's tables. Null
// when there is no struct to inherit from.
const CDataType_Struct *TableSource(CDataType *pdtBase) {
  if (sccTypeKind(pdtBase) != DTT_STRUCT) return nullptr;
  if (pdtBase->dt_ulFlags & DTF_ADAPTER) {
    CDataType *pdtBaseBase = static_cast<CDataType_Struct *>(pdtBase)->dts_dtrBase.Resolve();
    return sccTypeKind(pdtBaseBase) == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdtBaseBase) : nullptr;
  }
  return static_cast<CDataType_Struct *>(pdtBase);
}

// The inherited entries, then each own entry in the slot of an inherited one
// of its name or appended.
void BuildTable(CDataType_Struct &dts, const CStaticArray<CDataTypeRef> &adtrOwn,
                CStaticArray<CMetaGlobal *> CDataType_Struct::*pTable, BOOL bFunctions) {
  // The source's table must already be complete, since its entries are copied as they stand. With
  // inherited Open and Close and own Close and Lock, the result is Open, own Close, Lock: an
  // inherited slot keeps its index in every derived class.
  const CDataType_Struct *pdtsSource = TableSource(dts.dts_dtrBase.Resolve());
  CStaticStackArray<CMetaGlobal *> apmg;
  if (pdtsSource != nullptr) {
    const CStaticArray<CMetaGlobal *> &apmgBase = pdtsSource->*pTable;
    for (INDEX i = 0; i < apmgBase.Count(); i++) apmg.Push(apmgBase[i]);
  }
  // Fixed before own entries are added, so an own entry can only replace an inherited one. Two own
  // entries with the same new name are both appended, and CheckClassNames reports them.
  const INDEX ctInherited = apmg.Count();
  for (INDEX i = 0; i < adtrOwn.Count(); i++) {
    const CString strQualified = QualifiedName(&dts, adtrOwn[i]);
    // The entry must have been registered under its qualified name, such as CDoor::Close, when it
    // was declared.
    CMetaGlobal *pmg = scrFindFunctionByName(strQualified.Text());
    if (pmg == nullptr) sccError("function not defined : %1", strQualified);
    const INDEX iSlot =
        scrFindFunctionInList(adtrOwn[i].GetName().GetText(), apmg.Count() > 0 ? &apmg[0] : nullptr, ctInherited);
    if (iSlot < 0) {
      apmg.Push(pmg);
      continue;
    }
    // Only functions are compared with what they replace; latents and states take over the slot by
    // name alone.
    if (bFunctions) sccCheckFunctionOverride(pmg->mg_dtrType.Resolve(), apmg[iSlot]->mg_dtrType.Resolve());
    apmg[iSlot] = pmg;
  }
  CStaticArray<CMetaGlobal *> apmgTable;
  if (apmg.Count() > 0) apmgTable.New(apmg.Count());
  for (INDEX i = 0; i < apmg.Count(); i++) apmgTable[i] = apmg[i];
  dts.*pTable = std::move(apmgTable);
}

// Gives the name of the entry's type, without the class prefix that the global's own name carries,
// so it can be compared with the names in the class.
const CHAR *EntryName(const CMetaGlobal *pmg) {
  const CDataType *pdt = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  return sccTypeName(pdt);
}

// Needs the function and state tables built first, because the clashes between functions and
// states are searched there, inherited entries included.
void CheckClassNames(CDataType_Struct &dts) {
  const CHAR *strClass = dts.GetName().GetText();
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CHAR *strName = dts.dts_asmMembers[i].GetName();
    for (INDEX j = 0; j < i; j++) {
      if (strcmp(dts.dts_asmMembers[j].GetName(), strName) == 0) {
        sccError("two member variables of class %1 share the same name: %2", strClass, strName);
      }
    }
    INDEX iDepth = 0;
    // The depth limit ends the walk should the chain of bases run in a circle.
    for (CDataType *pdt = dts.dts_dtrBase.Resolve(); sccTypeKind(pdt) == DTT_STRUCT && iDepth < 10000; iDepth++) {
      const CDataType_Struct &dtsBase = *static_cast<CDataType_Struct *>(pdt);
      for (INDEX j = 0; j < dtsBase.dts_asmMembers.Count(); j++) {
        // Case is ignored against base members but not within the class: Health and health may
        // stand side by side in one class, yet not one in the base and one in the derived class.
        if (strCompareNoCase(dtsBase.dts_asmMembers[j].GetName(), strName) == 0) {
          sccError("member variable %1 of class %2 share the same name with a member of it's base class %3.", strName,
                   strClass, dtsBase.GetName().GetText());
        }
      }
      pdt = dtsBase.dts_dtrBase.Resolve();
    }
  }
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
    const CHAR *strName = dts.dts_adtrMemberFunctions[i].GetName().GetText();
    for (INDEX j = 0; j < i; j++) {
      if (strcmp(dts.dts_adtrMemberFunctions[j].GetName().GetText(), strName) == 0) {
        sccError("two member functions of class %1 share the same name: %2", strClass, strName);
      }
    }
    // The table also holds inherited states, so a function can't take the name of a state from a
    // base class. The loop over the states below makes the opposite check against inherited
    // functions.
    for (INDEX j = 0; j < dts.dts_apmgStateTable.Count(); j++) {
      if (strcmp(EntryName(dts.dts_apmgStateTable[j]), strName) == 0) {
        sccError("member function %1 of class %2 shares the same name with the state: %3", strName, strClass,
                 EntryName(dts.dts_apmgStateTable[j]));
      }
    }
  }
  for (INDEX i = 0; i < dts.dts_adtrStates.Count(); i++) {
    const CHAR *strName = dts.dts_adtrStates[i].GetName().GetText();
    for (INDEX j = 0; j < i; j++) {
      if (strcmp(dts.dts_adtrStates[j].GetName().GetText(), strName) == 0) {
        sccError("two states of class %1 share the same name: %2", strClass, strName);
      }
    }
    for (INDEX j = 0; j < dts.dts_apmgFunctionTable.Count(); j++) {
      if (strcmp(EntryName(dts.dts_apmgFunctionTable[j]), strName) == 0) {
        sccError("state %1 of class %2 shares the same name with member function: %3", strName, strClass,
                 EntryName(dts.dts_apmgFunctionTable[j]));
      }
    }
  }
}
}  // namespace

// Declares a constructor or destructor without compiling it: it creates the function type and its
// global, registers both and queues the body. The slot may be null, in which case the reference is
// not stored.
void sccDeclareSpecialFunction(CParseNode *ppnSpecial, CDataTypeRef *pdtrSlot, CDataType_Struct &dtsClass,
                               const CHAR *strClass) {
  CCompilationState &cs = sccGetState();
  _vm_slSP = 0;
  // A non-empty current function name means that another function is still being compiled.
  if (cs.cs_strCurrentFunction.Text()[0] != 0) sccError("local function definitions are not allowed.");
  const CHAR *strName = ppnSpecial->pn_eKind == PNK_CONSTRUCTOR ? "Constructor" : "Destructor";
  const CString strQualified = strPrintF("%1::%2", strClass, strName);
  CDataType_Function *pdtf = new (mdGetType<CDataType_Function>())
      CDataType_Function(strName, 1, nullptr, DTF_SCRIPTDEFINED, CDataTypeRef(&dtsClass), CDataTypeRef("void"));
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddUsedDataType(pdtf);
  if (pdtrSlot != nullptr) *pdtrSlot = CDataTypeRef(pdtf);
  CMetaGlobal *pmg =
      new CMetaGlobal(strQualified.Text(), nullptr, -1, CDataTypeRef(pdtf), _vm_pscmCurrent, MGF_SCRIPT, nullptr);
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddFunction(pmg);
  mdRegisterMetaGlobal(pmg);
  // The body is only noted here, so it can be compiled once the things it uses have been declared.
  // The source index is saved with it, as the shared one may have moved on by then.
  CPendingFunctionBody &pfb = cs.cs_apfbPendingBodies.Push();
  pfb.pfb_pmgFunction = pmg;
  pfb.pfb_ppnBody = ppnSpecial->FirstChild();
  pfb.pfb_iKind = ppnSpecial->pn_eKind == PNK_CONSTRUCTOR ? BDK_CONSTRUCTOR : BDK_DESTRUCTOR;
  pfb.pfb_iSourceIndex = cs.cs_iSourceIndex;
}

CDataTypeFunctions *sccMakeScriptClassFunctions(const CDataTypeRef &dtrBase) {
  return scrMakeScriptClassFunctions(dtrBase.IsEmpty() ? nullptr : dtrBase.Resolve());
}

// Runs the declaring phase for one class; a null node is ignored. Member types, tables and layout
// are left unfinished until sccCompleteClass.
void sccDeclareClass(CParseNode *ppnStruct) {
  if (ppnStruct == nullptr) return;
  CurrentMemberGroup() = IDENT();
  const CHAR *strClass = TextOf(ppnStruct);
  // Checked before the scope is pushed, so this error leaves nothing to undo.
  if (scrFindDataTypeByName(strClass) != nullptr) sccError("redeclaration of type %1.", strClass);
  sccPushScope();
  CDataType_Struct *pdts = nullptr;
  try {
    pdts = new (mdGetType<CDataType_Struct>()) CDataType_Struct();
    pdts->dt_idName = IDENT::FromText(strClass);
    pdts->dt_ulFlags = DTF_SCRIPTDEFINED;
    // Registered before the body is filled, so that lookups by name made meanwhile can find the
    // class.
    mdRegisterDataType(pdts);
    // The module owns the class from here on, also when a later check fails.
    if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddUsedDataType(pdts);
    CClassParts cp;
    // Must come before the class functions are made, because it sets the base they are built from,
    // and before the allocations, which use its counts.
    CountClassParts(ppnStruct, *pdts, cp);
    pdts->SetFunctions(sccMakeScriptClassFunctions(pdts->dts_dtrBase));
    pdts->dts_ulFunctionFlags = SCC_CLASS_FUNCTION_MASK;
    if (cp.cp_ctMembers > 0) pdts->dts_asmMembers.New(cp.cp_ctMembers);
    if (cp.cp_ctFunctions > 0) pdts->dts_adtrMemberFunctions.New(cp.cp_ctFunctions);
    if (cp.cp_ctStates > 0) pdts->dts_adtrStates.New(cp.cp_ctStates);
    if (cp.cp_ctLatents > 0) pdts->dts_adtrLatents.New(cp.cp_ctLatents);
    if (cp.cp_ctComponents > 0) pdts->dts_acmpComponents.New(cp.cp_ctComponents);
    if (cp.cp_ctHints > 0) pdts->dts_ahntHints.New(cp.cp_ctHints);
    FillClassBody(ppnStruct, *pdts, cp);
    // The class's scope is closed first, so the class name is declared in the enclosing scope and
    // stays visible after the declaration.
    sccPopScope();
    sccRegisterName(strClass);
    sccDeclareSymbol(strClass, SYK_NAME, pdts);
  } catch (...) {
    sccPopScope();
    // A class whose declaration broke off is not completed: its parts would
    // only report errors of their own.
    if (pdts != nullptr) pdts->dt_ulFlags |= DTF_RESOLVING;
    throw;
  }
}

// An override must match the inherited function in return type, number of arguments and the type
// of each argument, all compared by type name. Argument names play no part.
void sccCheckFunctionOverride(CDataType *pdtNew, CDataType *pdtInherited) {
  if (sccTypeKind(pdtNew) != DTT_FUNCTION || sccTypeKind(pdtInherited) != DTT_FUNCTION) {
    sccError("invalid function type.");
  }
  const CDataType_Function &dtfNew = *static_cast<CDataType_Function *>(pdtNew);
  const CDataType_Function &dtfOld = *static_cast<CDataType_Function *>(pdtInherited);
  CDataType *pdtOwner = dtfNew.dtfn_dtrOwner.Resolve();
  const CString strName =
      strPrintF("%1::%2", pdtOwner != nullptr ? sccTypeName(pdtOwner) : "?", dtfNew.GetName().GetText());
  if (dtfNew.dtfn_dtrReturn.GetName() != dtfOld.dtfn_dtrReturn.GetName()) {
    sccError("function override for function %1 differs in return type.", strName);
  }
  if (dtfNew.dtfn_aargArguments.Count() != dtfOld.dtfn_aargArguments.Count()) {
    sccError("function override for function %1 differs in number of arguments.", strName);
  }
  for (INDEX i = 0; i < dtfNew.dtfn_aargArguments.Count(); i++) {
    const CString strNew = mdGetDataTypeName(dtfNew.dtfn_aargArguments[i].arg_dtrType.Resolve());
    const CString strOld = mdGetDataTypeName(dtfOld.dtfn_aargArguments[i].arg_dtrType.Resolve());
    if (strNew != strOld) {
      // The index counts from zero, so a mismatch in the second argument is reported as argument
      // 1.
      sccError("function override for function %1 differs in argument type for argument %2.", strName, i);
    }
  }
}

// Finishes a declared class; anything but a struct is ignored. The order matters: base first, then
// the references, tables, name checks, the adapter swap, the layout, and the states last.
void sccCompleteClass(CDataType *pdtClass) {
  if (sccTypeKind(pdtClass) != DTT_STRUCT) return;
  CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  CDataType *pdtBase = nullptr;
  if (!dts.dts_dtrBase.IsEmpty()) {
    pdtBase = sccResolveTypeRef(dts.dts_dtrBase);
    // The base's tables and size first.
    sccResolveDataType(pdtBase);
  }
  // BuildTable and the state loop below work on resolved types, so the references by name are
  // settled first.
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) sccResolveTypeRef(dts.dts_adtrMemberFunctions[i]);
  for (INDEX i = 0; i < dts.dts_adtrLatents.Count(); i++) sccResolveTypeRef(dts.dts_adtrLatents[i]);
  for (INDEX i = 0; i < dts.dts_adtrStates.Count(); i++) sccResolveTypeRef(dts.dts_adtrStates[i]);

  BuildTable(dts, dts.dts_adtrMemberFunctions, &CDataType_Struct::dts_apmgFunctionTable, TRUE);
  BuildTable(dts, dts.dts_adtrLatents, &CDataType_Struct::dts_apmgLatentTable, FALSE);
  BuildTable(dts, dts.dts_adtrStates, &CDataType_Struct::dts_apmgStateTable, FALSE);
  CheckClassNames(dts);

  for (INDEX i = 0; i < dts.dts_adtrStates.Count(); i++) {
    CDataType *pdtState = dts.dts_adtrStates[i].Resolve();
    if (sccTypeKind(pdtState) != DTT_SCRIPTSTATE) continue;
    CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdtState);
    // Owner and base state are set before the states themselves are resolved at the end of this
    // function.
    dtst.dtst_dtrOwner = CDataTypeRef(pdtClass);
    if (dtst.dtst_dtrBase.IsEmpty()) continue;
    // The name is looked up in the finished table, so a state can extend an inherited one. If
    // nothing is found, the reference stays as it was.
    const INDEX iBase = scrFindStateIndex(pdtClass, dtst.dtst_dtrBase.GetName().GetText());
    CMetaGlobal *pmgBase = iBase >= 0 ? dts.dts_apmgStateTable[iBase] : nullptr;
    if (pmgBase != nullptr && pmgBase->mg_dtrType.Resolve() != nullptr) {
      dtst.dtst_dtrBase = CDataTypeRef(pmgBase->mg_dtrType.Resolve());
    }
  }

  // A class derived from a DTF_SCRIPTED type gets that type's adapter as its base instead: CEntity
  // is replaced by CEntityAdapter. The tables and name checks above have already used the base as
  // declared.
  if (pdtBase != nullptr && (pdtBase->dt_ulFlags & DTF_SCRIPTED)) {
    const CString strAdapter = CString(sccTypeName(pdtBase)) + "Adapter";
    CDataType *pdtAdapter = scrFindDataTypeByName(strAdapter.Text());
    if (pdtAdapter == nullptr) sccError("missing adapter class for class %1.", dts.GetName().GetText());
    dts.dts_dtrBase = CDataTypeRef(pdtAdapter);
    pdtBase = pdtAdapter;
  }
  // Made again because the base may just have been replaced.
  dts.SetFunctions(sccMakeScriptClassFunctions(dts.dts_dtrBase));
  dts.dts_ulFunctionFlags = SCC_CLASS_FUNCTION_MASK;

  // The layout needs the size of each member, so every member type is completed before it.
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    sccResolveDataType(sccResolveTypeRef(dts.dts_asmMembers[i].sm_dtrType));
  }
  std::vector<SLONG> aslOffsets;
  // Replaces the size and offsets summed up during declaration; the layout must deliver one offset
  // per member, in member order.
  dts.dt_slSize = scrLayOutClassMembers(dts, aslOffsets);
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) dts.dts_asmMembers[i].sm_slOffset = aslOffsets[size_t(i)];

  // A state's function table builds on the class's.
  for (INDEX i = 0; i < dts.dts_adtrStates.Count(); i++) sccResolveDataType(dts.dts_adtrStates[i].Resolve());
}

// Qualifiers are applied from left to right, and a later one can undo an earlier one: "reliable
// unreliable" leaves DTF_RPC without DTF_RELIABLE, and "server client" leaves DTF_SERVER clear.
// Without qualifiers only DTF_SCRIPTDEFINED is set.
ULONG sccReadFunctionQualifiers(CParseNode *ppnQualifiers) {
  ULONG ulFlags = DTF_SCRIPTDEFINED;
  if (ppnQualifiers == nullptr) return ulFlags;
  for (CParseNode *ppn = ppnQualifiers->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    switch (ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1) {
      case TID_KWD_NATIVE:
        ulFlags |= 0x2000;
        // A side effect beyond the returned flags: the compilation state remembers that a native
        // function was seen, and nothing here resets it.
        sccGetState().cs_bNative = TRUE;
        break;
      case TID_KWD_RELIABLE: ulFlags |= DTF_RPC | DTF_RELIABLE; break;
      case TID_KWD_UNRELIABLE: ulFlags = (ulFlags | DTF_RPC) & ~ULONG(DTF_RELIABLE); break;
      case TID_KWD_COMPACTED: ulFlags |= 0x40000; break;
      case TID_KWD_SERVER: ulFlags |= DTF_SERVER; break;
      case TID_KWD_CLIENT: ulFlags &= ~ULONG(DTF_SERVER); break;
      case TID_KWD_MACRO: ulFlags |= 0x4000; break;
      case TID_KWD_MACRO_LATENT: ulFlags |= 0x8000; break;
      default: sccReportError("invalid function type.");
    }
  }
  return ulFlags;
}

// The result is the name's position in the table, so the order of the names is part of the
// meaning: CTX_EULER gives 2. DeclareMemberVariable stores it in a single byte. A missing node or
// token matches no name and ends in the error.
INDEX sccReadMetaContext(CParseNode *ppnContext) {
  static const char *const _astrContexts[] = {
      "CTX_NONE",          "CTX_ANGLE",         "CTX_EULER",    "CTX_ABS_POSITION",
      "CTX_REL_POSITION",  "CTX_DIRECTION",     "CTX_VELOCITY", "CTX_ANGULAR_VELOCITY",
      "CTX_ABS_PLACEMENT", "CTX_REL_PLACEMENT",
  };
  const CHAR *strName =
      ppnContext != nullptr && ppnContext->pn_ptokToken != nullptr ? ppnContext->pn_ptokToken->lt_strText.Text() : "";
  for (INDEX i = 0; i < INDEX(sizeof(_astrContexts) / sizeof(_astrContexts[0])); i++) {
    if (strcmp(_astrContexts[i], strName) == 0) return i;
  }
  // No value is returned after this, so the function depends on sccError not coming back.
  sccError("ERROR: invalid meta context (%1) in 'context()'.\n", strName);
}

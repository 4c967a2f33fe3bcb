// Completion of console command lines: names of the globals that offer
// themselves, and members and functions of global objects; and listing the
// members of an object.

#include <cstring>
#include <vector>

#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/text/compare.h"
#include "engine/script/script_vm.h"

namespace {
// The characters of an identifier before the cursor (a dotted path) and of a
// global's name; compared ignoring ASCII case.
constexpr const CHAR *VM_PATH_CHARS = "_.abcdefghijklmnopqrstuvwxzyABCDEFGHIJKLMNOPQRSTUVWXZY0123456789";
// Without the dot, a run of these characters stays inside one part of a path.
constexpr const CHAR *VM_NAME_CHARS = "_abcdefghijklmnopqrstuvwxzyABCDEFGHIJKLMNOPQRSTUVWXZY0123456789";

// Both sides are folded to lower case, ASCII letters only. The terminating zero is not part of the
// set, so a zero character gives FALSE.
BOOL IsInSet(CHAR ch, const CHAR *strSet) {
  if (ch >= 'A' && ch <= 'Z') ch = CHAR(ch - 'A' + 'a');
  for (const CHAR *pch = strSet; *pch != 0; pch++) {
    CHAR chSet = *pch;
    if (chSet >= 'A' && chSet <= 'Z') chSet = CHAR(chSet - 'A' + 'a');
    if (ch == chSet) return TRUE;
  }
  return FALSE;
}

// Where the run of set characters at the end of the text begins.
INDEX TrailingRunStart(const CString &strText, const CHAR *strSet) {
  // When the last character is outside the set, the result is the text's length, an empty run. For
  // "x = _pG" and the name characters it is 4, because the space at 3 stops the walk.
  INDEX i = strText.Length();
  while (i > 0 && IsInSet(strText.CharAt(i - 1), strSet)) i--;
  return i;
}

BOOL StartsWithNoCase(const CHAR *str, const CString &strPrefix) { return strHasPrefix(str, strPrefix.Text()); }

// The dotted path without its final "." in its parts.
std::vector<CString> SplitPath(const CString &strPath) {
  // "a.b." gives "a" and "b", an empty text gives no parts, and "a..b" keeps an empty part in the
  // middle.
  std::vector<CString> astrParts;
  const CHAR *pch = strPath.Text();
  for (;;) {
    const CHAR *pchDot = strchr(pch, '.');
    if (pchDot == nullptr) {
      if (*pch != 0) astrParts.push_back(CString(pch));
      break;
    }
    astrParts.push_back(strLeft(pch, INDEX(pchDot - pch)));
    pch = pchDot + 1;
  }
  return astrParts;
}

// Typedefs are looked through but pointers are not, so a path cannot lead on through a pointer
// member.
CDataType_Struct *ClassOf(const CDataTypeRef &dtr) {
  CDataType *pdt = CDataType::SkipTypedefs(dtr.Resolve());
  return pdt != nullptr && pdt->dt_slKind == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdt) : nullptr;
}

// The class of the global that the first part names; null when the part is
// no global's name or the global is no object.
CDataType_Struct *GlobalClass(const CString &strName) {
  // A part that starts with a digit or another character is turned away before the registry is
  // asked.
  const CHAR ch = strName.CharAt(0);
  if (!(ch == '_' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return nullptr;
  CMetaGlobal *pmg = mdFindMetaGlobal(strName.Text());
  return pmg != nullptr ? ClassOf(pmg->mg_dtrType) : nullptr;
}

// The class that a dotted path names: a global object, then members of class
// type; null when a part does not resolve.
CDataType_Struct *PathClass(const std::vector<CString> &astrParts) {
  if (astrParts.empty()) return nullptr;
  // Each further part is looked up among the members of the class found so far, ignoring case. The
  // first part without a member of class type makes the class null and ends the loop.
  CDataType_Struct *pdts = GlobalClass(astrParts[0]);
  for (size_t iPart = 1; iPart < astrParts.size() && pdts != nullptr; iPart++) {
    CDataType_Struct *pdtsMember = nullptr;
    for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
      const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
      if (strCompareNoCase(sm.GetName(), astrParts[iPart].Text()) == 0) {
        pdtsMember = ClassOf(sm.sm_dtrType);
        break;
      }
    }
    pdts = pdtsMember;
  }
  return pdts;
}

const CHAR *FunctionName(const CDataType_Struct &dts, INDEX i) {
  return dts.dts_adtrMemberFunctions[i].GetName().GetText();
}

BOOL IsFunctionGlobal(const CMetaGlobal &mg) {
  CDataType *pdt = mg.mg_dtrType.Resolve();
  return pdt != nullptr && pdt->dt_slKind == DTT_FUNCTION;
}

void PrintNames(const CDataType_Struct &dts, BOOL bMembers, const CHAR *strField) {
  const INDEX ct = bMembers ? dts.dts_asmMembers.Count() : dts.dts_adtrMemberFunctions.Count();
  for (INDEX i = 0; i < ct; i++) {
    const CString strName = bMembers ? CString(dts.dts_asmMembers[i].GetName()) : FunctionName(dts, i) + CString("()");
    conInfo("%1 ", strFmt(strName, strField));
    // Four names make a row: indices 3, 7 and so on end a line. A shorter last row gets no line
    // feed here, which is why ListCompletions prints its own after the names.
    if (i % 4 == 3) conInfo("\n");
  }
}
}  // namespace

CString CScriptVM::GetIdentifierPrefix(const CString &strText) {
  return strText.Text() + TrailingRunStart(strText, VM_PATH_CHARS);
}

// The member positions and the cycling flag are left alone; ResetMemberCompletion resets those.
// Both clear the member prefix, so the next member completion takes a new one from the line.
void CScriptVM::ResetCompletion(void) {
  svm_iHistory = -1;
  svm_iGlobal = -1;
  svm_strHistoryLine.Clear();
  svm_strGlobalPrefix.Clear();
  svm_strMemberPrefix.Clear();
}

// CompleteMember raises svm_bCycle but does not lower it, so completions keep cycling until this
// is called. The value -1 marks a position from which no search has started.
void CScriptVM::ResetMemberCompletion(void) {
  svm_iMember = -1;
  svm_iMemberFunction = -1;
  svm_iCycle = -1;
  svm_bCycle = FALSE;
  svm_strMemberPrefix.Clear();
}

CString CScriptVM::CompleteNext(const CString &strLine, INDEX iCursor, INDEX &iNewCursor) {
  return Complete(strLine, iCursor, iNewCursor, TRUE);
}

CString CScriptVM::CompletePrevious(const CString &strLine, INDEX iCursor, INDEX &iNewCursor) {
  return Complete(strLine, iCursor, iNewCursor, FALSE);
}

// Only the identifier that ends at the cursor is completed. The line is cut there, the head goes
// to CompleteGlobal or, when the identifier has a dot, to CompleteMember, and the tail is put back
// unchanged.
CString CScriptVM::Complete(const CString &strLine, INDEX iCursor, INDEX &iNewCursor, BOOL bNext) {
  // A cursor outside the line stands at its nearer end.
  if (iCursor < 0) iCursor = 0;
  if (iCursor > strLine.Length()) iCursor = strLine.Length();
  iNewCursor = iCursor;
  const CString strHead = strLeft(strLine.Text(), iCursor);
  const CString strTail = strLine.Text() + iCursor;
  const CString strIdentifier = GetIdentifierPrefix(strHead);
  if (strIdentifier.IsEmpty()) return strLine;

  BOOL bStepBack = FALSE;
  const CString strNewHead = strchr(strIdentifier.Text(), '.') == nullptr
                                 ? CompleteGlobal(strHead, bNext)
                                 : CompleteMember(strHead, strIdentifier, bNext, bStepBack);
  // After a member function the cursor stands between its parentheses: a head "a.Run()" of length
  // 7 gives 6. CompleteGlobal asks for no step back, so there the cursor follows the "()".
  iNewCursor = strNewHead.Length() - (bStepBack ? 1 : 0);
  return strNewHead + strTail;
}

CString CScriptVM::CompleteGlobal(const CString &strHead, BOOL bNext) {
  CDynamicContainer<CMetaGlobal> &cmg = mdGetMetaGlobals();
  const INDEX ctGlobals = cmg.Count();
  if (ctGlobals == 0) {
    svm_iGlobal = -1;
    return strHead;
  }
  const INDEX iPrefix = TrailingRunStart(strHead, VM_NAME_CHARS);
  const CString strBefore = strLeft(strHead.Text(), iPrefix);
  const CString strPrefix = strHead.Text() + iPrefix;
  // A prefix other than the remembered one starts a new search. The remembered prefix is the text
  // that was searched for, not the candidate put in its place, so a caller that wants the
  // following match must pass the earlier head again.
  if (svm_iGlobal == -1 || strCompareNoCase(strPrefix.Text(), svm_strGlobalPrefix.Text()) != 0) {
    // Next walks towards lower indices and previous towards higher ones; the start lies one
    // outside the list. With 5 globals next begins at 5 and looks at 4 first, previous begins at
    // -1 and looks at 0.
    svm_iGlobal = bNext ? ctGlobals : -1;
  }
  const INDEX iStep = bNext ? -1 : 1;
  for (INDEX i = svm_iGlobal + iStep; i >= 0 && i < ctGlobals; i += iStep) {
    const CMetaGlobal &mg = *cmg[i];
    if (!(mg.mg_ulFlags & MGF_COMPLETION)) continue;
    CString strCandidate;
    // The name has precedence over the alias. An alias with a space is passed over, since it could
    // not stand in the line as one identifier.
    if (StartsWithNoCase(mg.mg_idName.GetText(), strPrefix)) {
      strCandidate = mg.mg_idName.GetText();
    } else if (StartsWithNoCase(mg.mg_idAlias.GetText(), strPrefix) &&
               strchr(mg.mg_idAlias.GetText(), ' ') == nullptr) {
      strCandidate = mg.mg_idAlias.GetText();
    } else {
      continue;
    }
    if (IsFunctionGlobal(mg)) strCandidate += "()";
    svm_strGlobalPrefix = strPrefix;
    svm_iGlobal = i;
    return strBefore + strCandidate;
  }
  // Without a match the head stays as it is, and the position moves one step on within -1 and the
  // count. From 2, failing next calls leave 1, 0 and then -1, and -1 makes the following call
  // start anew.
  svm_iGlobal =
      bNext ? (svm_iGlobal > -1 ? svm_iGlobal - 1 : -1) : (svm_iGlobal < ctGlobals ? svm_iGlobal + 1 : ctGlobals);
  return strHead;
}

CString CScriptVM::CompleteMember(const CString &strHead, const CString &strIdentifier, BOOL bNext, BOOL &bStepBack) {
  const CString strBefore = strLeft(strHead.Text(), strHead.Length() - strIdentifier.Length());
  const CHAR *pchLastDot = strrchr(strIdentifier.Text(), '.');
  // The count includes the last dot, which Complete guarantees to exist. For "a.b.cd" it is 4: the
  // path is "a.b.", the member "cd", and the parts are split from "a.b".
  const INDEX ctPath = INDEX(pchLastDot - strIdentifier.Text()) + 1;
  const CString strPath = strLeft(strIdentifier.Text(), ctPath);
  const CString strMember = strIdentifier.Text() + ctPath;
  // With nothing typed after the dot there is no prefix to match, so the calls step through all
  // members and functions instead.
  if (strMember.IsEmpty()) svm_bCycle = TRUE;
  // The prefix first typed is kept. Later calls find a whole candidate in the line but must go on
  // matching what the user typed.
  if (svm_strMemberPrefix.IsEmpty()) svm_strMemberPrefix = strMember;
  const std::vector<CString> astrParts = SplitPath(strLeft(strPath.Text(), ctPath - 1));

  CString strCandidate;
  BOOL bCandidate = FALSE;
  if (svm_bCycle) {
    CDataType_Struct *pdts = PathClass(astrParts);
    const INDEX ctMembers = pdts != nullptr ? pdts->dts_asmMembers.Count() : 0;
    const INDEX ctAll = pdts != nullptr ? ctMembers + pdts->dts_adtrMemberFunctions.Count() : 0;
    bCandidate = TRUE;  // while cycling the member prefix is always replaced
    if (ctAll > 0) {
      // Members and functions form one ring, members first. With 3 members and 2 functions, next
      // goes from -1 to -2, which wraps to 4, the function at 4 - 3 = 1; previous goes from -1 to
      // 0, the first member.
      svm_iCycle += bNext ? -1 : 1;
      if (svm_iCycle < 0) svm_iCycle = ctAll - 1;
      // This also brings back a position left over from a larger class.
      if (svm_iCycle >= ctAll) svm_iCycle = 0;
      if (svm_iCycle < ctMembers) {
        strCandidate = pdts->dts_asmMembers[svm_iCycle].GetName();
      } else {
        strCandidate = FunctionName(*pdts, svm_iCycle - ctMembers) + CString("()");
        bStepBack = TRUE;
      }
    }
  } else if (astrParts.size() == 1) {
    // Matching by prefix serves paths of one part; behind a longer path the typed member text is
    // kept.
    CDataType_Struct *pdts = GlobalClass(astrParts[0]);
    if (pdts != nullptr) {
      const INDEX iStep = bNext ? -1 : 1;
      const INDEX ctMembers = pdts->dts_asmMembers.Count();
      // For next, -1 has to become one past the last member; for previous it is already one before
      // the first.
      const INDEX iMemberFrom = svm_iMember == -1 && bNext ? ctMembers : svm_iMember;
      for (INDEX i = iMemberFrom + iStep; i >= 0 && i < ctMembers; i += iStep) {
        if (StartsWithNoCase(pdts->dts_asmMembers[i].GetName(), svm_strMemberPrefix)) {
          strCandidate = pdts->dts_asmMembers[i].GetName();
          svm_iMember = i;
          bCandidate = TRUE;
          break;
        }
      }
      const INDEX ctFunctions = pdts->dts_adtrMemberFunctions.Count();
      const INDEX iFunctionFrom = svm_iMemberFunction == -1 && bNext ? ctFunctions : svm_iMemberFunction;
      // Functions get their turn when no further member matches, and the same condition ends the
      // loop at the first hit.
      for (INDEX i = iFunctionFrom + iStep; !bCandidate && i >= 0 && i < ctFunctions; i += iStep) {
        if (StartsWithNoCase(FunctionName(*pdts, i), svm_strMemberPrefix)) {
          strCandidate = FunctionName(*pdts, i) + CString("()");
          svm_iMemberFunction = i;
          bCandidate = TRUE;
          bStepBack = TRUE;
        }
      }
      if (!bCandidate) {
        // Both lists are exhausted: this call keeps the member text of the line, and the next one
        // begins from the start again.
        svm_iMember = -1;
        svm_iMemberFunction = -1;
      }
    }
  }
  return strBefore + strPath + (bCandidate ? strCandidate : strMember);
}

// A path that does not resolve prints nothing. A global object lists its functions after its
// members; a longer path lists members alone.
void CScriptVM::ListCompletions(const CString &strPath) {
  CString strParts = strPath;
  if (strHasSuffix(strParts.Text(), ".")) strParts = strLeft(strParts.Text(), strParts.Length() - 1);
  const std::vector<CString> astrParts = SplitPath(strParts);
  CDataType_Struct *pdts = PathClass(astrParts);
  if (pdts == nullptr) return;
  conInfo("\n");
  if (astrParts.size() == 1) {
    PrintNames(*pdts, TRUE, "-40");
    conInfo("\n");
    PrintNames(*pdts, FALSE, "-40");
    return;
  }
  PrintNames(*pdts, TRUE, "-25");
  conInfo("\n");
}

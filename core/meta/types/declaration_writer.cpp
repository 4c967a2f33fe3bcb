/*
 * Turns declarations of types, variables, functions and classes into one flat array of words that
 * mdProcessDeclarations reads. PrepareType splits a type's text level by level, appends entries
 * for the unnamed levels and returns a two-word reference for the caller to embed. The enumeration
 * and class builders gather their parts in arrays of their own, and a signature keeps its
 * arguments, until End appends the finished entry. Types are therefore prepared before the entry
 * that refers to them is begun. Finish closes the block and Restart reuses the storage for the
 * next one.
 */
#include "core/meta/types/declaration_writer.h"

#include <cstring>
#include <string>

#include "core/format/print.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "core/text/compare.h"
#include "core/text/text.h"

namespace QuorvelEngine {

namespace {
// The canonical name of an anonymous level, from its element's name. Built
// in a plain buffer: every anonymous level of every declaration names itself.
std::string LevelName(const TypeTextNode &ttn, const std::string &strElement) {
  // Element "SLONG" with dimensions 2 and 3 gives "SLONG[2][3]". Kinds that leave the switch are
  // looked up among the templates, and one found there wraps the element as "Name<SLONG>".
  switch (DataTypeKind(ttn.ttn_slKind)) {
    case DTT_POINTER: return strElement + "*";
    case DTT_REFERENCE: return strElement + "&";
    case DTT_ARRAY: {
      std::string str = strElement;
      for (INDEX i = 0; i < ttn.ttn_ctDimensions; i++) {
        str += '[';
        str += std::to_string(ttn.ttn_aslDimensions[i]);
        str += ']';
      }
      return str;
    }
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_STRUCT:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: break;
  }
  // Containers by their template's name; anything else adds nothing.
  for (const TypeTemplateName &ttnTemplate : tt_attnTemplates) {
    if (ttnTemplate.ttn_slKind == ttn.ttn_slKind) {
      std::string str = ttnTemplate.ttn_strName;
      str += '<';
      str += strElement;
      str += '>';
      return str;
    }
  }
  return strElement;
}

// Interned texts live as long as the process, as block texts must.
const char *LastingText(const std::string &str) { return IDENT::FromText(str.c_str()).GetText(); }

// Room for a known number of words at the end of an array, written in
// place: an entry is a few dozen words, and pushing them one at a time
// costs a capacity check and a possible move per word. Full storage grows by
// half, so that a class's member words do not copy themselves every few
// members.
class CWordRun : public CMetaWordEncoding<CWordRun> {
public:
  // The words count as used at once, before they are written, so the caller must write exactly
  // ctWords: fewer leave unset words inside the array, more run past the reserved room. The array
  // must not grow while the run is in use, since wr_pw points straight into its storage.
  CWordRun(CStaticStackArray<MetaWord> &aw, INDEX ctWords) {
    const INDEX ctNeeded = aw.ssa_ctUsed + ctWords;
    const INDEX ctAllocated = aw.ssa_saStorage.Count();
    if (ctNeeded > ctAllocated) {
      // With a grow step of 256, a full storage of 256 words grows to 512, as half of it is less
      // than the step; one of 1024 grows to 1536.
      INDEX ctNew = ctAllocated + (ctAllocated / 2 > aw.ssa_ctGrowStep ? ctAllocated / 2 : aw.ssa_ctGrowStep);
      // A single large entry, such as a class with many members, can need more than that growth
      // gives.
      if (ctNew < ctNeeded) ctNew = ctNeeded;
      aw.Reserve(ctNew);
    }
    wr_pw = aw.ssa_saStorage.sa_pArray + aw.ssa_ctUsed;
    aw.ssa_ctUsed = ctNeeded;
  }
  CWordRun(const CWordRun &) = delete;
  CWordRun &operator=(const CWordRun &) = delete;

  void Word(MetaWord w) { *wr_pw++ = w; }
  void Words(const CStaticStackArray<MetaWord> &aw) {
    if (aw.Count() == 0) return;
    std::memcpy(wr_pw, aw.ssa_saStorage.sa_pArray, sizeof(MetaWord) * size_t(aw.Count()));
    wr_pw += aw.Count();
  }

private:
  MetaWord *wr_pw;
};

// The canonical text is made only for a caller that asks for it (a level
// above, whose own name is built from it): most types are named as written,
// and nothing is copied for them.
TypeRefWords PrepareLevelText(CDeclarationWriter &dw, std::string_view svType, const char *strWhole,
                              const SLONG *aslSizes, INDEX ctSizes, std::string *pstrCanonical) {
  // Works from the outermost level inwards by recursion and writes on the way back. aslSizes[0] is
  // the size of this level and the rest belong to the levels inside it: for an array of pointers,
  // the array takes the first size and the pointer the second.
  const TypeTextNode ttn = SplitTypeText(svType);
  if (ttn.ttn_slKind == DTT_NONE || !ttn.ttn_bValid) {
    // The whole name as written is a lasting text already. Every level's
    // text lies inside it, which holds no zero before its end.
    const bool bWhole = ttn.ttn_svText.data() == strWhole && strWhole[ttn.ttn_svText.size()] == 0;
    if (bWhole) {
      if (pstrCanonical != nullptr) pstrCanonical->assign(ttn.ttn_svText);
      return TypeRefWords{MDR_BYNAME, reinterpret_cast<MetaWord>(strWhole)};
    }
    std::string strText(ttn.ttn_svText);
    // The block stores only the address, so the name must outlive the local string.
    const char *strName = LastingText(strText);
    if (pstrCanonical != nullptr) *pstrCanonical = std::move(strText);
    return TypeRefWords{MDR_BYNAME, reinterpret_cast<MetaWord>(strName)};
  }
  std::string strElement;
  // The element goes first, so its entry stands ahead of this one. When the sizes run out the
  // pointer stays where it is, and the remaining levels are written with size 0.
  const TypeRefWords trwElement = PrepareLevelText(dw, ttn.ttn_svElement, strWhole, aslSizes + (ctSizes > 0 ? 1 : 0),
                                                   ctSizes > 0 ? ctSizes - 1 : 0, &strElement);
  std::string strCanonical = LevelName(ttn, strElement);
  // Taken after the recursion, so that slot numbers follow the order of the entries: in a fresh
  // block, an array of pointers gives the pointer slot 0 and the array slot 1.
  const INDEX iSlot = dw.dw_ctAnonymous++;
  const char *strName = LastingText(strCanonical);
  if (pstrCanonical != nullptr) *pstrCanonical = std::move(strCanonical);
  const bool bArray = ttn.ttn_slKind == DTT_ARRAY;
  // Eight words of head and two for the element's reference; an array of two dimensions adds its
  // count and both sizes, 13 in all. The run is opened only now because the recursion appends to
  // the same array and may move it.
  CWordRun wr(dw.dw_awWords, 10 + (bArray ? 1 + ttn.ttn_ctDimensions : 0));
  wr.Int(MDE_TYPE);
  wr.Int(ttn.ttn_slKind);
  wr.Int(iSlot);
  wr.Text(strName);
  wr.Int(0);                              // version
  wr.Int(ctSizes > 0 ? aslSizes[0] : 0);  // size
  wr.Unsigned(0);                         // type flags
  wr.Address(nullptr);                    // functions
  wr.TypeRef(trwElement);
  if (bArray) {
    wr.Int(ttn.ttn_ctDimensions);
    for (INDEX i = 0; i < ttn.ttn_ctDimensions; i++) wr.Int(ttn.ttn_aslDimensions[i]);
  }
  return TypeRefWords{MDR_BYINDEX, MetaWord(iSlot)};
}
}  // namespace

CDeclarationWriter::CDeclarationWriter(const char *strModule)
    : dw_bCoreModule(strModule != nullptr && strCompare(strModule, "Core") == 0) {
  dw_awWords.SetGrowStep(256);
}

// Null, or a text that trims to nothing, becomes a reference by name to the empty text. Otherwise
// the reference may hold strType itself, so the text has to last as long as the process.
TypeRefWords CDeclarationWriter::PrepareType(const char *strType, const MetaSizes &ms) {
  if (strType == nullptr) return TypeRefWords{MDR_BYNAME, MetaWord(uintptr_t(""))};
  const std::string_view svType(strType);
  if (TrimTypeText(svType).empty()) return TypeRefWords{MDR_BYNAME, MetaWord(uintptr_t(""))};
  return PrepareLevelText(*this, svType, strType, ms.ms_aslSizes, ms.ms_ctSizes, nullptr);
}

TypeRefWords CDeclarationWriter::PrepareLevel(std::string_view svType, const char *strWhole, const SLONG *aslSizes,
                                              INDEX ctSizes, CString &strCanonical) {
  std::string str;
  const TypeRefWords trw = PrepareLevelText(*this, svType, strWhole, aslSizes, ctSizes, &str);
  strCanonical = CString(str.c_str());
  return trw;
}

// trw must come from a PrepareType call made in the same block, because a reference by index
// counts the slots of that block.
void CDeclarationWriter::Global(const char *strName, const char *strAlias, const void *pvAddress,
                                const TypeRefWords &trw, ULONG ulFlags) {
  CWordRun wr(dw_awWords, 8);
  wr.Int(MDE_GLOBAL);
  wr.Text(strName);
  wr.Text(strAlias);
  wr.Address(pvAddress);
  wr.TypeRef(trw);
  wr.Unsigned(ulFlags);
  wr.Int(0);  // hints
}

// Same layout as an anonymous pointer's entry, with the aliased type in the place of the element
// and 0 in the place of the slot.
void CDeclarationWriter::Alias(const char *strName, SLONG slSize, const TypeRefWords &trwAliased) {
  CWordRun wr(dw_awWords, 10);
  wr.Int(MDE_TYPE);
  wr.Int(DTT_TYPEDEF);
  wr.Int(0);
  wr.Text(strName);
  wr.Int(0);
  wr.Int(slSize);
  wr.Unsigned(0);
  wr.Address(nullptr);
  wr.TypeRef(trwAliased);
}

// The pointer leads into the writer's own storage: read the block before anything more is written
// or the writer is restarted.
const MetaWord *CDeclarationWriter::Finish(void) {
  Int(MDE_END);
  return &dw_awWords[0];
}

// Only the counts go back to zero and the allocated words stay. Slots start again at 0 because
// references by index hold within one block.
void CDeclarationWriter::Restart(void) {
  dw_awWords.ssa_ctUsed = 0;
  dw_ctAnonymous = 0;
}

// ---- enumerations

CEnumDeclaration::CEnumDeclaration(CDeclarationWriter &dw, const char *strName, SLONG slSize, ULONG ulFlagSet,
                                   CDataType **ppdtVariable)
    : ed_dw(dw), ed_strName(strName), ed_slSize(slSize), ed_ulFlagSet(ulFlagSet), ed_ppdtVariable(ppdtVariable) {}

// Three words for each value. The texts are kept as pointers, and a null one stays null here,
// where Text would write the empty text.
void CEnumDeclaration::Value(SLONG slValue, const char *strName, const char *strDescription) {
  CWordRun wr(ed_awEntries, 3);
  wr.Int(slValue);
  wr.Word(reinterpret_cast<MetaWord>(strName));
  wr.Word(reinterpret_cast<MetaWord>(strDescription));
  ed_ctEntries++;
}

// Eleven fixed words plus the gathered ones: an enumeration of two values takes 11 + 6 = 17.
void CEnumDeclaration::End(void) {
  CWordRun wr(ed_dw.dw_awWords, 11 + ed_awEntries.Count());
  wr.Int(MDE_TYPE);
  wr.Int(DTT_VALUEFIELD);
  wr.Int(0);
  wr.Text(ed_strName);
  wr.Int(0);
  wr.Int(ed_slSize);
  wr.Unsigned(0);
  wr.Address(nullptr);
  wr.Unsigned(ed_ulFlagSet);
  wr.Int(ed_ctEntries);
  wr.Words(ed_awEntries);
  wr.Address(ed_ppdtVariable);
}

// ---- function signatures

CFunctionDeclaration::CFunctionDeclaration(CDeclarationWriter &dw, const char *strName, const char *strOwner,
                                           const char *strReturn, const MetaSizes &msReturn, CDataType **ppdtVariable)
    : fd_dw(dw),
      fd_strName(strName),
      fd_strOwner(strOwner),
      fd_trwReturn(dw.PrepareType(strReturn, msReturn)),
      fd_ppdtVariable(ppdtVariable) {}

// The argument's anonymous types enter the block now, while its reference waits for End; this
// keeps them ahead of the signature and out of the middle of it.
void CFunctionDeclaration::Argument(const char *strType, const MetaSizes &ms, const char *strName) {
  fd_aawArguments.Push() = ArgumentWords{fd_dw.PrepareType(strType, ms), strName};
}

// The signature takes its slot after its return and argument types have taken theirs. With a
// pointer returned and one pointer argument in a fresh block, those are slots 0 and 1 and the
// signature is 2. The result is what CClassDeclaration::MemberFunction expects.
INDEX CFunctionDeclaration::End(void) {
  const INDEX iSlot = fd_dw.dw_ctAnonymous++;
  // The name must not be null: a string_view cannot be built from a null pointer.
  const std::string_view svName(fd_strName);
  const bool bNative = svName.starts_with("mth") || svName.starts_with("mac");
  fd_dw.Int(MDE_TYPE);
  fd_dw.Int(DTT_FUNCTION);
  fd_dw.Int(iSlot);
  fd_dw.Text(fd_strName);
  fd_dw.Int(0);
  fd_dw.Int(0);
  fd_dw.Unsigned(bNative ? ULONG(DTF_NATIVEFUNCTION) : 0);
  fd_dw.Address(nullptr);
  // The mode and the text together form a reference by name, the same two words that TypeRef
  // writes.
  fd_dw.Int(MDR_BYNAME);
  fd_dw.Text(fd_strOwner);
  fd_dw.TypeRef(fd_trwReturn);
  fd_dw.Int(fd_aawArguments.Count());
  // Last source argument first.
  for (INDEX i = fd_aawArguments.Count() - 1; i >= 0; i--) {
    fd_dw.TypeRef(fd_aawArguments[i].aw_trw);
    fd_dw.Text(fd_aawArguments[i].aw_strName);
    fd_dw.Int(0);
  }
  fd_dw.Address(fd_ppdtVariable);
  return iSlot;
}

// ---- classes

CClassDeclaration::CClassDeclaration(CDeclarationWriter &dw, const char *strName, const char *strBase, SLONG slVersion,
                                     SLONG slSize, ULONG ulFlags, CDataType **ppdtVariable,
                                     const MetaFunctionEntry *amfe, INDEX ctOperations)
    : cd_dw(dw),
      cd_strName(strName),
      cd_strBase(strBase),
      cd_slVersion(slVersion),
      cd_slSize(slSize),
      cd_ulFlags(ulFlags | (dw.dw_bCoreModule ? ULONG(DTF_CORECLASS) : 0)),
      cd_ppdtVariable(ppdtVariable) {
  for (INDEX i = 0; i < ctOperations; i++) cd_amfeOperations.Push(amfe[i]);
}

// The type's own entries go to the block at once, while the member's 11 words wait in
// cd_awMembers, so the types come before the class that uses them.
void CClassDeclaration::Member(const char *strType, const MetaSizes &ms, const char *strName, const char *strID,
                               SLONG slOffset, ULONG ulFlags, const char *strCaption) {
  const TypeRefWords trw = cd_dw.PrepareType(strType, ms);
  CWordRun wr(cd_awMembers, 11);
  wr.TypeRef(trw);
  wr.Text(strCaption);
  wr.Word(reinterpret_cast<MetaWord>(strName));
  wr.Word(reinterpret_cast<MetaWord>(strID));
  wr.Text("");
  wr.Int(slOffset);
  wr.Unsigned(ulFlags);
  wr.Word(0);
  wr.Word(0);
  wr.Word(0);
  cd_ctMembers++;
}

// Key and value are pushed as a pair, which is why End writes half the array's count.
void CClassDeclaration::Hint(const char *strKey, const char *strValue) {
  cd_astrHints.Push(strKey);
  cd_astrHints.Push(strValue);
}

// The flag is compared as a whole value. A replacement keeps the place of the operation it
// replaces.
void CClassDeclaration::Operation(const MetaFunctionEntry &mfe) {
  for (INDEX i = 0; i < cd_amfeOperations.Count(); i++) {
    if (cd_amfeOperations[i].mfe_ulFlag == mfe.mfe_ulFlag) {
      cd_amfeOperations[i] = mfe;
      return;
    }
  }
  cd_amfeOperations.Push(mfe);
}

// Signatures of member functions must have been ended in this same block before this call, as the
// class names them by slot. The sum must match the writes below word for word: two members, one
// function, one hint and three operations take 13 + 22 + 1 + 2 + 1 + 2 + 1 + 6 + 1 = 49.
void CClassDeclaration::End(void) {
  // The head (13 words), the members, three counts with what they count,
  // and the variable.
  const INDEX ctWords = 13 + cd_awMembers.Count() + 1 + 2 * cd_aiFunctions.Count() + 1 + cd_astrHints.Count() + 1 +
                        2 * cd_amfeOperations.Count() + 1;
  CWordRun wr(cd_dw.dw_awWords, ctWords);
  wr.Int(MDE_TYPE);
  wr.Int(DTT_STRUCT);
  wr.Int(0);
  wr.Text(cd_strName);
  wr.Int(cd_slVersion);
  wr.Int(cd_slSize);
  wr.Unsigned(cd_ulFlags);
  wr.Address(nullptr);
  wr.Int(MDR_BYNAME);
  wr.Text(cd_strBase);
  wr.Text(cd_strCaption);
  wr.Text(cd_strFormerName);
  wr.Int(cd_ctMembers);
  wr.Words(cd_awMembers);
  wr.Int(cd_aiFunctions.Count());
  for (INDEX i = 0; i < cd_aiFunctions.Count(); i++) wr.TypeRef(TypeRefWords{MDR_BYINDEX, MetaWord(cd_aiFunctions[i])});
  wr.Int(cd_astrHints.Count() / 2);
  for (INDEX i = 0; i < cd_astrHints.Count(); i++) wr.Text(cd_astrHints[i]);
  wr.Int(cd_amfeOperations.Count());
  for (INDEX i = 0; i < cd_amfeOperations.Count(); i++) {
    wr.Unsigned(cd_amfeOperations[i].mfe_ulFlag);
    wr.Code(cd_amfeOperations[i].mfe_pfCode);
  }
  wr.Address(cd_ppdtVariable);
}

}  // namespace QuorvelEngine

#include "core/meta/types/declaration_writer.h"

#include "core/format/print.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "core/text/compare.h"
#include "core/text/text.h"

namespace QuorvelEngine {

namespace {
// The canonical name of an anonymous level, from its element's name.
CString LevelName(const TypeTextNode &ttn, const CString &strElement) {
  switch (DataTypeKind(ttn.ttn_slKind)) {
    case DTT_POINTER: return strElement + "*";
    case DTT_REFERENCE: return strElement + "&";
    case DTT_ARRAY: {
      CString str = strElement;
      for (INDEX i = 0; i < ttn.ttn_ctDimensions; i++) str += strPrintF("[%1]", ttn.ttn_aslDimensions[i]);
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
      return CString(ttnTemplate.ttn_strName) + "<" + strElement + ">";
    }
  }
  return strElement;
}

CString TextOf(std::string_view sv) {
  CString str;
  if (sv.empty()) return str;
  str.Allocate(INDEX(sv.size()));
  for (size_t i = 0; i < sv.size(); i++) str.Buffer()[i] = sv[i];
  str.Buffer()[sv.size()] = 0;
  return str;
}

// Interned texts live as long as the process, as block texts must.
const char *LastingText(const CString &str) { return IDENT::FromText(str).GetText(); }
}  // namespace

CDeclarationWriter::CDeclarationWriter(const char *strModule)
    : dw_bCoreModule(strModule != nullptr && strCompare(strModule, "Core") == 0) {
  dw_awWords.SetGrowStep(256);
}

TypeRefWords CDeclarationWriter::PrepareType(const char *strType, const MetaSizes &ms) {
  if (strType == nullptr || TrimTypeText(strType).empty()) return TypeRefWords{MDR_BYNAME, MetaWord(uintptr_t(""))};
  CString strCanonical;
  return PrepareLevel(strType, strType, ms.ms_aslSizes, ms.ms_ctSizes, strCanonical);
}

TypeRefWords CDeclarationWriter::PrepareLevel(std::string_view svType, const char *strWhole, const SLONG *aslSizes,
                                              INDEX ctSizes, CString &strCanonical) {
  const TypeTextNode ttn = SplitTypeText(svType);
  if (ttn.ttn_slKind == DTT_NONE || !ttn.ttn_bValid) {
    strCanonical = TextOf(ttn.ttn_svText);
    // The whole name as written is a lasting text already.
    const bool bWhole = ttn.ttn_svText.data() == strWhole && ttn.ttn_svText.size() == size_t(strLen(strWhole));
    const char *strName = bWhole ? strWhole : LastingText(strCanonical);
    return TypeRefWords{MDR_BYNAME, reinterpret_cast<MetaWord>(strName)};
  }
  CString strElement;
  const TypeRefWords trwElement = PrepareLevel(ttn.ttn_svElement, strWhole, aslSizes + (ctSizes > 0 ? 1 : 0),
                                               ctSizes > 0 ? ctSizes - 1 : 0, strElement);
  strCanonical = LevelName(ttn, strElement);
  const INDEX iSlot = dw_ctAnonymous++;
  Int(MDE_TYPE);
  Int(ttn.ttn_slKind);
  Int(iSlot);
  Text(LastingText(strCanonical));
  Int(0);                              // version
  Int(ctSizes > 0 ? aslSizes[0] : 0);  // size
  Unsigned(0);                         // type flags
  Address(nullptr);                    // functions
  TypeRef(trwElement);
  if (ttn.ttn_slKind == DTT_ARRAY) {
    Int(ttn.ttn_ctDimensions);
    for (INDEX i = 0; i < ttn.ttn_ctDimensions; i++) Int(ttn.ttn_aslDimensions[i]);
  }
  return TypeRefWords{MDR_BYINDEX, MetaWord(iSlot)};
}

void CDeclarationWriter::Global(const char *strName, const char *strAlias, const void *pvAddress,
                                const TypeRefWords &trw, ULONG ulFlags) {
  Int(MDE_GLOBAL);
  Text(strName);
  Text(strAlias);
  Address(pvAddress);
  TypeRef(trw);
  Unsigned(ulFlags);
  Int(0);  // hints
}

void CDeclarationWriter::Alias(const char *strName, SLONG slSize, const TypeRefWords &trwAliased) {
  Int(MDE_TYPE);
  Int(DTT_TYPEDEF);
  Int(0);
  Text(strName);
  Int(0);
  Int(slSize);
  Unsigned(0);
  Address(nullptr);
  TypeRef(trwAliased);
}

const MetaWord *CDeclarationWriter::Finish(void) {
  Int(MDE_END);
  return &dw_awWords[0];
}

void CDeclarationWriter::Restart(void) {
  dw_awWords.ssa_ctUsed = 0;
  dw_ctAnonymous = 0;
}

// ---- enumerations

CEnumDeclaration::CEnumDeclaration(CDeclarationWriter &dw, const char *strName, SLONG slSize, ULONG ulFlagSet,
                                   CDataType **ppdtVariable)
    : ed_dw(dw), ed_strName(strName), ed_slSize(slSize), ed_ulFlagSet(ulFlagSet), ed_ppdtVariable(ppdtVariable) {}

void CEnumDeclaration::Value(SLONG slValue, const char *strName, const char *strDescription) {
  ed_awEntries.Push(MetaWord(intptr_t(slValue)));
  ed_awEntries.Push(reinterpret_cast<MetaWord>(strName));
  ed_awEntries.Push(reinterpret_cast<MetaWord>(strDescription));
  ed_ctEntries++;
}

void CEnumDeclaration::End(void) {
  ed_dw.Int(MDE_TYPE);
  ed_dw.Int(DTT_VALUEFIELD);
  ed_dw.Int(0);
  ed_dw.Text(ed_strName);
  ed_dw.Int(0);
  ed_dw.Int(ed_slSize);
  ed_dw.Unsigned(0);
  ed_dw.Address(nullptr);
  ed_dw.Unsigned(ed_ulFlagSet);
  ed_dw.Int(ed_ctEntries);
  for (INDEX i = 0; i < ed_awEntries.Count(); i++) ed_dw.Word(ed_awEntries[i]);
  ed_dw.Address(ed_ppdtVariable);
}

// ---- function signatures

CFunctionDeclaration::CFunctionDeclaration(CDeclarationWriter &dw, const char *strName, const char *strOwner,
                                           const char *strReturn, const MetaSizes &msReturn, CDataType **ppdtVariable)
    : fd_dw(dw),
      fd_strName(strName),
      fd_strOwner(strOwner),
      fd_trwReturn(dw.PrepareType(strReturn, msReturn)),
      fd_ppdtVariable(ppdtVariable) {}

void CFunctionDeclaration::Argument(const char *strType, const MetaSizes &ms, const char *strName) {
  fd_aawArguments.Push() = ArgumentWords{fd_dw.PrepareType(strType, ms), strName};
}

INDEX CFunctionDeclaration::End(void) {
  const INDEX iSlot = fd_dw.dw_ctAnonymous++;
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

void CClassDeclaration::Member(const char *strType, const MetaSizes &ms, const char *strName, const char *strID,
                               SLONG slOffset, ULONG ulFlags, const char *strCaption) {
  const TypeRefWords trw = cd_dw.PrepareType(strType, ms);
  cd_awMembers.Push(MetaWord(intptr_t(trw.trw_slMode)));
  cd_awMembers.Push(trw.trw_wValue);
  cd_awMembers.Push(reinterpret_cast<MetaWord>(strCaption != nullptr ? strCaption : ""));
  cd_awMembers.Push(reinterpret_cast<MetaWord>(strName));
  cd_awMembers.Push(reinterpret_cast<MetaWord>(strID));
  cd_awMembers.Push(reinterpret_cast<MetaWord>(""));
  cd_awMembers.Push(MetaWord(intptr_t(slOffset)));
  cd_awMembers.Push(MetaWord(ulFlags));
  cd_awMembers.Push(0);
  cd_awMembers.Push(0);
  cd_awMembers.Push(0);
  cd_ctMembers++;
}

void CClassDeclaration::Hint(const char *strKey, const char *strValue) {
  cd_astrHints.Push(strKey);
  cd_astrHints.Push(strValue);
}

void CClassDeclaration::Operation(const MetaFunctionEntry &mfe) {
  for (INDEX i = 0; i < cd_amfeOperations.Count(); i++) {
    if (cd_amfeOperations[i].mfe_ulFlag == mfe.mfe_ulFlag) {
      cd_amfeOperations[i] = mfe;
      return;
    }
  }
  cd_amfeOperations.Push(mfe);
}

void CClassDeclaration::End(void) {
  CDeclarationWriter &dw = cd_dw;
  dw.Int(MDE_TYPE);
  dw.Int(DTT_STRUCT);
  dw.Int(0);
  dw.Text(cd_strName);
  dw.Int(cd_slVersion);
  dw.Int(cd_slSize);
  dw.Unsigned(cd_ulFlags);
  dw.Address(nullptr);
  dw.Int(MDR_BYNAME);
  dw.Text(cd_strBase);
  dw.Text(cd_strCaption);
  dw.Text(cd_strFormerName);
  dw.Int(cd_ctMembers);
  for (INDEX i = 0; i < cd_awMembers.Count(); i++) dw.Word(cd_awMembers[i]);
  dw.Int(cd_aiFunctions.Count());
  for (INDEX i = 0; i < cd_aiFunctions.Count(); i++) dw.TypeRef(TypeRefWords{MDR_BYINDEX, MetaWord(cd_aiFunctions[i])});
  dw.Int(cd_astrHints.Count() / 2);
  for (INDEX i = 0; i < cd_astrHints.Count(); i++) dw.Text(cd_astrHints[i]);
  dw.Int(cd_amfeOperations.Count());
  for (INDEX i = 0; i < cd_amfeOperations.Count(); i++) {
    dw.Unsigned(cd_amfeOperations[i].mfe_ulFlag);
    dw.Code(cd_amfeOperations[i].mfe_pfCode);
  }
  dw.Address(cd_ppdtVariable);
}

}  // namespace QuorvelEngine

/*
 * Builds readable names and identifiers for types by recursing through the references they hold.
 * Name and Identifier try the table of wrapping kinds before they switch on the kind, and go down
 * through RefName and RefIdentifier, which fall back to the reference's own text when it does not
 * resolve. The work is done in std::string, and the public functions convert to CString at the
 * end. The remaining functions describe values with their type and turn platform masks and file
 * names into text.
 */
#include "core/meta/types/type_names.h"

#include <string>

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_operations.h"

namespace {
// Kinds named as "Container<element>" or identified as "ContainerOfelement".
struct WrappingKind {
  SLONG wk_slKind;
  const char *wk_strNamePrefix;
  const char *wk_strIdentifierPrefix;
};
// The element's text completes each prefix, and Name adds the closing ">". A static array of smart
// pointers to CFoo is named "CStaticArray<Ptr<CFoo>>" and identified as "CStaticArrayOfPtrToCFoo".
const WrappingKind md_awkWrapping[] = {
    {DTT_STATICARRAY, "CStaticArray<", "CStaticArrayOf"},
    {DTT_STATICSTACKARRAY, "CStaticStackArray<", "CStaticStackArrayOf"},
    {DTT_DYNAMICCONTAINER, "CDynamicContainer<", "CDynamicContainerOf"},
    {DTT_SMARTPOINTER, "Ptr<", "PtrTo"},
    {DTT_HANDLE, "Handle<", "HandleTo"},
};
const WrappingKind *FindWrapping(SLONG slKind) {
  for (const WrappingKind &wk : md_awkWrapping) {
    if (wk.wk_slKind == slKind) return &wk;
  }
  return nullptr;
}

// The cast is unchecked, so call this only for kinds whose record is a CDataType_Indirect.
const CDataTypeRef &ElementOf(CDataType *pdt) { return static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement; }

std::string Name(CDataType *pdt, BOOL bExpand, BOOL bPrefix);

std::string RefName(const CDataTypeRef &dtr, BOOL bExpand, BOOL bPrefix) {
  CDataType *pdt = dtr.Resolve();
  if (pdt == nullptr) return dtr.GetName().GetText();
  return Name(pdt, bExpand, bPrefix);
}

std::string Name(CDataType *pdt, BOOL bExpand, BOOL bPrefix) {
  if (pdt == nullptr) return "NULL";
  if (pdt->dt_slKind > DTT_TYPEDEF) return "???";
  const std::string strOwn = pdt->dt_idName.GetText();
  if (const WrappingKind *pwk = FindWrapping(pdt->dt_slKind)) {
    return pwk->wk_strNamePrefix + RefName(ElementOf(pdt), bExpand, bPrefix) + ">";
  }
  switch (pdt->dt_slKind) {
    case DTT_POINTER: return RefName(ElementOf(pdt), bExpand, bPrefix) + "*";
    case DTT_REFERENCE: return RefName(ElementOf(pdt), bExpand, bPrefix) + "&";
    case DTT_ARRAY: {
      const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      std::string str = RefName(dta.dti_dtrElement, bExpand, bPrefix);
      // Dimensions 2 and 3 of INDEX give "INDEX[2][3]".
      for (INDEX i = 0; i < dta.dta_ctDimensions; i++) str += "[" + std::to_string(dta.dta_aslDimensions[i]) + "]";
      return str;
    }
    case DTT_STRUCT: return bPrefix ? "class " + strOwn : strOwn;
    case DTT_FUNCTION: {
      const CDataType_Function &dtfn = *static_cast<CDataType_Function *>(pdt);
      // The parts are joined with no separator but the one underscore: Fn returning INDEX and
      // taking CString and FLOAT gives "INDEX_FnCStringFLOAT". Both flags are FALSE whatever the
      // caller asked for, so aliases keep their own names here.
      std::string str = RefName(dtfn.dtfn_dtrReturn, FALSE, FALSE) + "_" + strOwn;
      for (INDEX i = 0; i < dtfn.dtfn_aargArguments.Count(); i++) {
        str += RefName(dtfn.dtfn_aargArguments[i].arg_dtrType, FALSE, FALSE);
      }
      return str;
    }
    // bExpand is passed on, so an alias of an alias is followed down to the type beneath.
    case DTT_TYPEDEF: return bExpand ? RefName(ElementOf(pdt), bExpand, bPrefix) : strOwn;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return strOwn;
  }
  return strOwn;
}

std::string Identifier(CDataType *pdt, BOOL bExpand);

std::string RefIdentifier(const CDataTypeRef &dtr, BOOL bExpand) {
  CDataType *pdt = dtr.Resolve();
  if (pdt == nullptr) return dtr.GetName().GetText();
  return Identifier(pdt, bExpand);
}

std::string Identifier(CDataType *pdt, BOOL bExpand) {
  if (pdt == nullptr) return "NULL";
  if (pdt->dt_slKind > DTT_TYPEDEF) return "???";
  if (const WrappingKind *pwk = FindWrapping(pdt->dt_slKind)) {
    return pwk->wk_strIdentifierPrefix + RefIdentifier(ElementOf(pdt), FALSE);
  }
  switch (pdt->dt_slKind) {
    case DTT_POINTER:
    case DTT_REFERENCE:
    // The marks are dropped, so CFoo, CFoo* and CFoo& share the identifier "CFoo"; it does not
    // tell them apart.
    case DTT_ARRAY: return RefIdentifier(ElementOf(pdt), FALSE);
    case DTT_TYPEDEF:
      // Only one level is expanded, unlike in Name: for alias A of alias B of INDEX the result is
      // "B".
      if (bExpand) return RefIdentifier(ElementOf(pdt), FALSE);
      return pdt->dt_idName.GetText();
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
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return pdt->dt_idName.GetText();
  }
  return pdt->dt_idName.GetText();
}
}  // namespace

CString mdGetDataTypeName(CDataType *pdt, BOOL bExpandAliases, BOOL bClassPrefix) {
  return CString(Name(pdt, bExpandAliases, bClassPrefix).c_str());
}

CString mdGetDataTypeRefName(const CDataTypeRef &dtr, BOOL bExpandAliases, BOOL bClassPrefix) {
  return CString(RefName(dtr, bExpandAliases, bClassPrefix).c_str());
}

CString mdGetDataTypeIdentifier(CDataType *pdt, BOOL bExpandAliases) {
  return CString(Identifier(pdt, bExpandAliases).c_str());
}

CString mdGetDataTypeRefIdentifier(const CDataTypeRef &dtr, BOOL bExpandAliases) {
  return CString(RefIdentifier(dtr, bExpandAliases).c_str());
}

// The type in brackets is the one passed in, even where mdDescribeObject goes by the object's
// most-derived type. An empty description leaves just the bracketed part after a blank.
CString mdDescribeValue(CDataType *pdt, void *pvObject) {
  std::string str = pvObject != nullptr ? std::string(mdDescribeObject(pdt, pvObject).Text()) : "NULL";
  str += " (" + Name(pdt, FALSE, FALSE) + ")";
  return CString(str.c_str());
}

CString mdGetPlatformMaskText(ULONG ulMask) {
  std::string str;
  for (const SLONG slPlatform : {SLONG(PLA_PC), SLONG(PLA_XBOX)}) {
    // Bits other than these two platforms are ignored, so a mask made up only of such bits reads
    // as unknown.
    if ((ulMask & ULONG(slPlatform)) == 0) continue;
    if (!str.empty()) str += ",";
    str += mdGetValueFieldName(IDENT::FromText("EPlatform"), slPlatform).Text();
  }
  return CString(str.empty() ? "<unknown_platform>" : str.c_str());
}

CString mdGetPlatformFileName(SLONG slPlatform, const CString &strFileName) {
  if (slPlatform != PLA_XBOX) return strFileName;
  const std::string str = strFileName.Text();
  const size_t iDot = str.rfind('.');
  // The length includes the dot, so 4 means three letters: "a.ogg" has 5 characters and its dot at
  // index 1.
  if (iDot == std::string::npos || str.size() - iDot != 4) return strFileName;
  std::string strExtension = str.substr(iDot);
  // Only this copy of the extension is lowered for the comparison; the stem keeps its case, and
  // "Theme.OGG" becomes "Theme.wma".
  for (char &ch : strExtension) {
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  }
  if (strExtension != ".ogg") return strFileName;
  return CString((str.substr(0, iDot) + ".wma").c_str());
}

/*
 * Turns stored items into values of the built-in types and puts these routines into the types'
 * operation tables. The routines take their items from the current reader, so a read has to be
 * running. A skip consumes the same items as the matching read, since the next value would
 * otherwise be read from the wrong place.
 */
#include "core/meta/files/meta_loader_builtin.h"

#include "core/meta/types/builtin_records.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/walk/walker.h"

namespace {
void ReadString(CMetaValueContext &mvc) {
  CString *pstr = static_cast<CString *>(mvc.mvc_pvValue);
  // A string stored where the program now keeps a translated string.
  if (mvc.mvc_pdtType != nullptr && mvc.mvc_pdtType == mdGetType<CTransString>()) {
    // The value is then a whole CTransString, so the text goes into its member and ts_strHeader
    // stays as it was.
    pstr = &static_cast<CTransString *>(mvc.mvc_pvValue)->ts_strValue;
  }
  // Read in place: no text made aside to be moved in and freed.
  mdGetCurrentMetaReader().ReadString("", *pstr);
}
void SkipString(CMetaValueContext &) { mdReadStringValue(""); }

void ReadTransString(CMetaValueContext &mvc) {
  CTransString &ts = *static_cast<CTransString *>(mvc.mvc_pvValue);
  // The group is never closed: writers leave its end out as well.
  mdGetCurrentMetaReader().BeginBlock("", "DTRS");
  // Header first, then text: both are read with an empty label, so only their order tells them
  // apart.
  ts.ts_strHeader = mdReadStringValue("");
  ts.ts_strValue = mdReadStringValue("");
}
void SkipTransString(CMetaValueContext &) {
  mdGetCurrentMetaReader().BeginBlock("", "DTRS");
  mdReadStringValue("");
  mdReadStringValue("");
}

void ReadInteger(CMetaValueContext &mvc) { *static_cast<SLONG *>(mvc.mvc_pvValue) = mdReadInteger(""); }
// Also skips identifiers, type pointers and meta handles, which are stored as a single integer
// too.
void SkipInteger(CMetaValueContext &) { mdSkipInteger(""); }

void ReadIdent(CMetaValueContext &mvc) { *static_cast<IDENT *>(mvc.mvc_pvValue) = mdReadIdentifier(""); }

void ReadTypePtr(CMetaValueContext &mvc) {
  // Stored types end with the read; only the program's own type can stay.
  CDataType *pdt = mdGetCurrentType(mdReadTypeReference(""));
  static_cast<CTypePtr *>(mvc.mvc_pvValue)->tp_pdtType =
      pdt != nullptr && !(pdt->dt_ulFlags & DTF_STORED) ? pdt : nullptr;
}

void ReadMetaHandle(CMetaValueContext &mvc) {
  // Reading the reference marks the object used, so a successful read does not delete it at the
  // end as unused.
  const CMetaPointer mp = mdReadObjectReference("");
  *static_cast<CMetaHandle *>(mvc.mvc_pvValue) = CMetaHandle(mp.mp_pvObject, mdGetCurrentType(mp.mp_pdtType));
}

BOOL Install(CDataType *pdt, MetaValueFunction pfRead, MetaValueFunction pfSkip) {
  if (pdt == nullptr || pdt->dt_pdtfFunctions == nullptr) return FALSE;
  pdt->dt_pdtfFunctions->Set<MDS_READ>(pfRead);
  pdt->dt_pdtfFunctions->Set<MDS_SKIP>(pfSkip);
  return TRUE;
}
}  // namespace

// Compares addresses, so a type whose read slot holds any other function gets BIR_OTHER.
EBuiltInRead mdGetBuiltInRead(MetaValueFunction pfRead) {
  if (pfRead == &ReadInteger) return BIR_INTEGER;
  if (pfRead == &ReadString) return BIR_STRING;
  return BIR_OTHER;
}

void mdInstallBuiltInReadOperations(void) {
  static BOOL bInstalled = FALSE;
  if (bInstalled) return;
  BOOL bAll = Install(mdGetType<CString>(), &ReadString, &SkipString);
  // The &= does not short-circuit: one unregistered type does not keep the others from being
  // filled, and bInstalled stays FALSE so that the next call tries them all again.
  bAll &= Install(mdGetType<CTransString>(), &ReadTransString, &SkipTransString);
  bAll &= Install(mdGetType<SLONG>(), &ReadInteger, &SkipInteger);
  bAll &= Install(mdGetType<ULONG>(), &ReadInteger, &SkipInteger);
  bAll &= Install(mdGetType<IDENT>(), &ReadIdent, &SkipInteger);
  bAll &= Install(mdGetType<CTypePtr>(), &ReadTypePtr, &SkipInteger);
  bAll &= Install(mdGetType<CMetaHandle>(), &ReadMetaHandle, &SkipInteger);
  bInstalled = bAll;
}

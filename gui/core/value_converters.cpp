/*
 * Turns the values selected in one or several objects into one text and back. CValueHolder::Update
 * finds the selection's common type, makes a converter for it from the registered list, and lets
 * it read the values into a state: one value, mixed, error or no data. SetText then parses typed
 * text into the converter, and Apply writes the result into one object per call. Converters cast
 * raw pointers without checking them, so the holder compares types first, and Update has to run
 * before the other calls mean anything.
 */
#include "gui/core/value_converters.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"
#include "core/time/dates.h"
#include "gui/controls/meta/common_value_type.h"

namespace {
constexpr SLONG SECONDS_PER_DAY = 86400;
// A time value counts seconds in its high 32 bits and fractions of a second in its low 32, so one
// second is 2^32 and 1.5 seconds is 2^32 + 2^31.
constexpr SQUAD TIME_UNITS = SQUAD(1) << 32;

struct ConverterEntry {
  CDataType *ce_pdtValue;
  CDataType *ce_pdtConverter;
};

// Searched by type pointer, first match wins. A local static, so it exists before the first
// registration whenever that comes.
CStaticStackArray<ConverterEntry> &Converters(void) {
  static CStaticStackArray<ConverterEntry> ace;
  return ace;
}

// The text without blanks around it, for the typed scans.
CString Trimmed(const char *strText) {
  const char *strBegin = strText;
  while (*strBegin == ' ' || *strBegin == '\t') strBegin++;
  // Text made only of blanks ends up empty, which ScannedWhole then refuses.
  size_t ctLength = std::strlen(strBegin);
  while (ctLength > 0 && (strBegin[ctLength - 1] == ' ' || strBegin[ctLength - 1] == '\t')) ctLength--;
  return CString(std::string(strBegin, ctLength).c_str());
}

// Whether a scan of the whole text succeeded.
BOOL ScannedWhole(INDEX ctConsumed, const CString &strText) {
  // The scan's result is used as the number of characters read, negative for failure. "12abc"
  // stops after 2 of 5 and is refused. Empty text needs its own test, since 0 read of 0 would
  // pass.
  return ctConsumed >= 0 && size_t(ctConsumed) == std::strlen(strText.Text()) && !strText.IsEmpty();
}

// Calls the reader for each usable value; VHS_MIXED as soon as two differ,
// VHS_ERROR when none is usable.
template <class Value, class Read, class Same>
SLONG ReadCommon(const CStaticStackArray<CMetaPointer> &amp, Value &valCommon, Read fnRead, Same fnSame) {
  // Every value is compared with the first usable one. Values 5, invalid, 5 give VHS_VALUE with 5;
  // values 5, 7 give VHS_MIXED but leave 5 in valCommon, so callers may use it only after
  // VHS_VALUE.
  BOOL bAny = FALSE;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    const Value val = fnRead(amp[i].mp_pvObject);
    if (!bAny) {
      valCommon = val;
      bAny = TRUE;
    } else if (!fnSame(valCommon, val)) {
      return VHS_MIXED;
    }
  }
  return bAny ? VHS_VALUE : VHS_ERROR;
}

// Signedness comes from the type's name, so an integer type under any other name is read as
// signed.
BOOL IsUnsignedType(const CDataType *pdt) {
  const IDENT id = pdt->GetName();
  return id == IDENT::FromText("UBYTE") || id == IDENT::FromText("UWORD") || id == IDENT::FromText("ULONG");
}

// An integer of the size and signedness, widened.
SQUAD ReadInteger(const void *pv, INDEX ctBytes, BOOL bUnsigned) {
  // Widening to 64 bits keeps both readings apart: the byte 0xFF is 255 unsigned and -1 signed.
  // Sizes other than 1 and 2 are read as 4 bytes, which holds because ReadValue refuses the rest.
  switch (ctBytes) {
    case 1: return bUnsigned ? SQUAD(*static_cast<const UBYTE *>(pv)) : SQUAD(*static_cast<const SBYTE *>(pv));
    case 2: return bUnsigned ? SQUAD(*static_cast<const UWORD *>(pv)) : SQUAD(*static_cast<const SWORD *>(pv));
    default: return bUnsigned ? SQUAD(*static_cast<const ULONG *>(pv)) : SQUAD(*static_cast<const SLONG *>(pv));
  }
}

// The value cut to the size, as the type reads it.
SQUAD CutInteger(SQUAD llValue, INDEX ctBytes, BOOL bUnsigned) {
  // Reads the low bytes back from the start of the ULONG, which relies on little-endian storage.
  // With one byte, 300 (0x12C) becomes 44 unsigned, and 200 (0xC8) becomes -56 signed.
  const ULONG ul = ULONG(llValue);
  return ReadInteger(&ul, ctBytes, bUnsigned);
}

// The first whole second a time value cannot hold (its high word is signed).
constexpr DOUBLE MAX_TIME_SECONDS = 2147483648.0;

CString TimeText(Time tm) {
  if (tm.value < 0) return "(invalid)";
  const SQUAD llSeconds = tm.value >> 32;
  // Below one day the value is shown as a duration, from one day on as a date and time. 3661.5
  // seconds gives 01:01:01.500.
  if (llSeconds >= SECONDS_PER_DAY) return timFormatDateTime(tm);
  const DOUBLE dFraction = DOUBLE(ULONG(tm.value & 0xFFFFFFFF)) / DOUBLE(TIME_UNITS);
  CString strSeconds = strPrintF("%1", strFmt(DOUBLE(llSeconds % 60) + dFraction, "02.3f"));
  // The width of 2 counts the whole number, decimals included, so it does not pad the seconds:
  // 5.25 prints as "5.250" and needs the zero put in front.
  if (strSeconds.Text()[0] != 0 && strSeconds.Text()[1] == '.') strSeconds = "0" + strSeconds;
  return strPrintF("%1:%2:%3", strFmt(SLONG(llSeconds / 3600), "02"), strFmt(SLONG((llSeconds / 60) % 60), "02"),
                   strSeconds);
}

// Tries hours:minutes:seconds first and hands whatever does not scan whole to the date parser. The
// parts may exceed 59: 0:90:0 is 5400 seconds. The result is written only on success, so the
// caller can pass its stored value directly.
BOOL ParseTime(const char *strText, Time &tm) {
  const CString strTrimmed = Trimmed(strText);
  INDEX iHours = 0, iMinutes = 0;
  FLOAT fSeconds = 0.0f;
  if (ScannedWhole(strScanF(strTrimmed.Text(), "%1:%2:%3", &iHours, &iMinutes, &fSeconds), strTrimmed)) {
    // Negative parts, and totals whose seconds do not fit the value's high
    // word, are no time: the old value stays.
    const DOUBLE dSeconds = DOUBLE(fSeconds);
    // Written as a negated comparison so that a NaN, which fails every comparison, is refused too.
    if (iHours < 0 || iMinutes < 0 || !(dSeconds >= 0.0)) return FALSE;
    // Summed in floating point because large hours would overflow an integer before the range
    // could be tested. 596523 hours still fit, 596524 make 2147486400 seconds and are refused.
    const DOUBLE dTotal = (DOUBLE(iHours) * 60.0 + DOUBLE(iMinutes)) * 60.0 + dSeconds;
    if (!(dTotal < MAX_TIME_SECONDS)) return FALSE;
    const SQUAD llWhole = SQUAD(fSeconds);
    // The part after the decimal point scaled to 2^32: 1.5 seconds leaves 0.5, which becomes
    // 2147483648.
    const ULONG ulFraction = ULONG((DOUBLE(fSeconds) - DOUBLE(llWhole)) * DOUBLE(TIME_UNITS));
    tm.value = ((SQUAD(iHours) * 60 + iMinutes) * 60 + llWhole) * TIME_UNITS + ulFraction;
    return TRUE;
  }
  // The date parser empties its result when it fails: keep the old value.
  Time tmDate;
  if (!timParseDateTime(strText, tmDate)) return FALSE;
  tm = tmDate;
  return TRUE;
}

}  // namespace

BOOL guiHasValueConverter(CDataType *pdtValue) {
  const CStaticStackArray<ConverterEntry> &ace = Converters();
  for (INDEX i = 0; i < ace.Count(); i++) {
    if (ace[i].ce_pdtValue == pdtValue) return TRUE;
  }
  return FALSE;
}

// A pure virtual destructor still needs a body, since the destructor of each derived converter
// calls it.
CValueConverter::~CValueConverter(void) {}

SLONG CIntegerValueConverter::ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &amp, BOOL &bChanged) {
  const SLONG slSize = pdt->dt_slSize;
  if (slSize != 1 && slSize != 2 && slSize != 4) return VHS_ERROR;
  // Size and signedness are stored before the values are compared, so they are right even when the
  // result is mixed and the user then types a new value. The other methods depend on them.
  ivc_ctBytes = slSize;
  ivc_bUnsigned = IsUnsignedType(pdt);
  SQUAD llValue = 0;
  const SLONG slState = ReadCommon(
      amp, llValue, [&](const void *pv) { return ReadInteger(pv, ivc_ctBytes, ivc_bUnsigned); },
      [](SQUAD a, SQUAD b) { return a == b; });
  if (slState != VHS_VALUE) return slState;
  bChanged = SLONG(llValue) != ivc_slValue;
  // A ULONG above 2147483647 is kept as a negative number here; CutInteger restores it wherever
  // the value is shown or compared.
  ivc_slValue = SLONG(llValue);
  return VHS_VALUE;
}

void CIntegerValueConverter::WriteValue(CDataType *, void *pvDestination) {
  const ULONG ul = ULONG(ivc_slValue);
  // Copies only as many low bytes as the member has, so its neighbours in the object stay
  // untouched.
  std::memcpy(pvDestination, &ul, size_t(ivc_ctBytes));
}

BOOL CIntegerValueConverter::Equals(const CMetaPointer &mp) {
  return ReadInteger(mp.mp_pvObject, ivc_ctBytes, ivc_bUnsigned) == CutInteger(ivc_slValue, ivc_ctBytes, ivc_bUnsigned);
}

void CIntegerValueConverter::GetText(CString &strText) {
  const SQUAD llValue = CutInteger(ivc_slValue, ivc_ctBytes, ivc_bUnsigned);
  strText = ivc_bUnsigned ? strPrintF("%1", ULONG(llValue)) : strPrintF("%1", SLONG(llValue));
}

BOOL CIntegerValueConverter::SetText(const char *strText) {
  const CString strTrimmed = Trimmed(strText);
  SQUAD llValue = 0;
  if (ivc_bUnsigned) {
    ULONG ul = 0;
    if (!ScannedWhole(strScanF(strTrimmed.Text(), "%1", &ul), strTrimmed)) return FALSE;
    llValue = ul;
  } else {
    SLONG sl = 0;
    if (!ScannedWhole(strScanF(strTrimmed.Text(), "%1", &sl), strTrimmed)) return FALSE;
    llValue = sl;
  }
  // Cut before it is stored, so the text shown afterwards matches what is written: 300 typed for a
  // UBYTE is held as 44.
  ivc_slValue = SLONG(CutInteger(llValue, ivc_ctBytes, ivc_bUnsigned));
  return TRUE;
}

SLONG CFloatValueConverter::ReadValue(CDataType *, const CStaticStackArray<CMetaPointer> &amp, BOOL &bChanged) {
  FLOAT fValue = 0.0f;
  // Exact comparison with no tolerance: values that differ in the last bit are mixed, even if they
  // print alike.
  const SLONG slState = ReadCommon(
      amp, fValue, [](const void *pv) { return *static_cast<const FLOAT *>(pv); },
      [](FLOAT a, FLOAT b) { return a == b; });
  if (slState != VHS_VALUE) return slState;
  bChanged = fValue != fvc_fValue;
  fvc_fValue = fValue;
  return VHS_VALUE;
}

void CFloatValueConverter::WriteValue(CDataType *, void *pvDestination) {
  *static_cast<FLOAT *>(pvDestination) = fvc_fValue;
}

BOOL CFloatValueConverter::Equals(const CMetaPointer &mp) {
  return *static_cast<const FLOAT *>(mp.mp_pvObject) == fvc_fValue;
}

void CFloatValueConverter::GetText(CString &strText) { strText = strPrintF("%1", DOUBLE(fvc_fValue)); }

BOOL CFloatValueConverter::SetText(const char *strText) {
  const CString strTrimmed = Trimmed(strText);
  FLOAT f = 0.0f;
  // Scanned into a local, so refused text leaves the held value as it was.
  if (!ScannedWhole(strScanF(strTrimmed.Text(), "%1", &f), strTrimmed)) return FALSE;
  fvc_fValue = f;
  return TRUE;
}

SLONG CStringValueConverter::ReadValue(CDataType *, const CStaticStackArray<CMetaPointer> &amp, BOOL &bChanged) {
  CString strValue;
  // Strings that differ only in case count as one value, shown in the spelling of the first usable
  // object.
  const SLONG slState = ReadCommon(
      amp, strValue, [](const void *pv) { return *static_cast<const CString *>(pv); },
      [](const CString &a, const CString &b) { return strCompareNoCase(a.Text(), b.Text()) == 0; });
  if (slState != VHS_VALUE) return slState;
  // Case matters here, unlike above: a change from "Door" to "door" must be reported so that the
  // display is refreshed.
  bChanged = std::strcmp(strValue.Text(), svc_strValue.Text()) != 0;
  svc_strValue = strValue;
  return VHS_VALUE;
}

void CStringValueConverter::WriteValue(CDataType *, void *pvDestination) {
  *static_cast<CString *>(pvDestination) = svc_strValue;
}

BOOL CStringValueConverter::Equals(const CMetaPointer &mp) {
  return strCompareNoCase(static_cast<const CString *>(mp.mp_pvObject)->Text(), svc_strValue.Text()) == 0;
}

void CStringValueConverter::GetText(CString &strText) { strText = svc_strValue; }

// Any text is a valid string, so this cannot fail; blanks around it are kept and null becomes the
// empty string.
BOOL CStringValueConverter::SetText(const char *strText) {
  svc_strValue = strText != nullptr ? strText : "";
  return TRUE;
}

SLONG CIdentValueConverter::ReadValue(CDataType *, const CStaticStackArray<CMetaPointer> &amp, BOOL &bChanged) {
  IDENT idValue;
  const SLONG slState = ReadCommon(
      amp, idValue, [](const void *pv) { return *static_cast<const IDENT *>(pv); },
      [](IDENT a, IDENT b) { return a == b; });
  if (slState != VHS_VALUE) return slState;
  bChanged = idValue != idvc_idValue;
  idvc_idValue = idValue;
  return VHS_VALUE;
}

void CIdentValueConverter::WriteValue(CDataType *, void *pvDestination) {
  *static_cast<IDENT *>(pvDestination) = idvc_idValue;
}

BOOL CIdentValueConverter::Equals(const CMetaPointer &mp) {
  return *static_cast<const IDENT *>(mp.mp_pvObject) == idvc_idValue;
}

void CIdentValueConverter::GetText(CString &strText) { strText = idvc_idValue.GetText(); }

BOOL CIdentValueConverter::SetText(const char *strText) {
  idvc_idValue = IDENT::FromText(strText != nullptr ? strText : "");
  return TRUE;
}

SLONG CTimeValueConverter::ReadValue(CDataType *, const CStaticStackArray<CMetaPointer> &amp, BOOL &bChanged) {
  Time tmValue;
  // Compares the full 64 bits, so times that differ by less than the displayed millisecond are
  // mixed.
  const SLONG slState = ReadCommon(
      amp, tmValue, [](const void *pv) { return *static_cast<const Time *>(pv); },
      [](Time a, Time b) { return a.value == b.value; });
  if (slState != VHS_VALUE) return slState;
  bChanged = tmValue.value != tvc_tmValue.value;
  tvc_tmValue = tmValue;
  return VHS_VALUE;
}

void CTimeValueConverter::WriteValue(CDataType *, void *pvDestination) {
  *static_cast<Time *>(pvDestination) = tvc_tmValue;
}

BOOL CTimeValueConverter::Equals(const CMetaPointer &mp) {
  return static_cast<const Time *>(mp.mp_pvObject)->value == tvc_tmValue.value;
}

void CTimeValueConverter::GetText(CString &strText) { strText = TimeText(tvc_tmValue); }

BOOL CTimeValueConverter::SetText(const char *strText) {
  return ParseTime(strText != nullptr ? strText : "", tvc_tmValue);
}

// Leaves the change flag alone, so the holder reports a change only when its state moves to or
// from this one.
SLONG CDummyValueConverter::ReadValue(CDataType *, const CStaticStackArray<CMetaPointer> &, BOOL &) {
  return dvc_slState;
}
void CDummyValueConverter::WriteValue(CDataType *, void *) {}
BOOL CDummyValueConverter::Equals(const CMetaPointer &) { return FALSE; }
void CDummyValueConverter::GetText(CString &strText) { strText = "(error)"; }
BOOL CDummyValueConverter::SetText(const char *) { return FALSE; }

void guiRegisterValueConverter(CDataType *pdtValue, CDataType *pdtConverter) {
  if (CODEGUARD_FAILS(!guiHasValueConverter(pdtValue))) return;
  Converters().Push({pdtValue, pdtConverter});
}

// Each failure ends at the dummy converter, so the caller gets a usable object and the display
// shows an error. A null type goes there silently; an unregistered type, a wrong class or a failed
// creation is reported as well.
CValueConverter *guiCreateValueConverter(CDataType *pdtValue) {
  CDataType *pdtConverter = nullptr;
  if (pdtValue != nullptr) {
    const CStaticStackArray<ConverterEntry> &ace = Converters();
    for (INDEX i = 0; i < ace.Count() && pdtConverter == nullptr; i++) {
      if (ace[i].ce_pdtValue == pdtValue) pdtConverter = ace[i].ce_pdtConverter;
    }
    CODEGUARD_FAILS(pdtConverter != nullptr);
  }
  if (pdtConverter != nullptr) {
    // Must be tested before the object is made, because the cast below trusts the class without
    // checking it.
    if (!CODEGUARD_FAILS(CDataType::IsDerivedFrom(pdtConverter, mdGetType<CValueConverter>()))) {
      try {
        const CMetaPointer mp = mdCreateObject(pdtConverter);
        if (!CODEGUARD_FAILS(mp.mp_pvObject != nullptr)) {
          return static_cast<CValueConverter *>(static_cast<CObject *>(mp.mp_pvObject));
        }
      } catch (const QuorvelEngine::CException &) {
        CODEGUARD_FAILS(FALSE);
      }
    }
  }
  return new (mdGetType<CDummyValueConverter>()) CDummyValueConverter;
}

// The holder is the converter's only owner, which is why copying a holder is disabled.
CValueHolder::~CValueHolder(void) {
  if (vh_pvcConverter != nullptr) memDeleteObject(vh_pvcConverter);
}

BOOL CValueHolder::Update(const CStaticStackArray<CMetaPointer> &ampSelection) {
  CDataType *pdt = guiGetCommonValueType(ampSelection);
  // The converter is kept while the type stays the same, since it holds the previous value that
  // the next read is compared with. The second test makes one on the first call even when the type
  // is null, equal to the initial one.
  if (pdt != vh_pdtValueType || vh_pvcConverter == nullptr) {
    if (vh_pvcConverter != nullptr) memDeleteObject(vh_pvcConverter);
    vh_pvcConverter = guiCreateValueConverter(pdt);
    vh_pdtValueType = pdt;
  }
  const SLONG slOld = vh_slState;
  BOOL bChanged = FALSE;
  if (pdt != nullptr) {
    vh_slState = vh_pvcConverter->ReadValue(pdt, ampSelection, bChanged);
  } else {
    // No common type has two causes: nothing is selected, or the selection has no single type to
    // show.
    vh_slState = ampSelection.Count() == 0 ? VHS_NO_DATA : VHS_ERROR;
  }
  // A selection that was mixed and still is reports no change, even if its values moved, because
  // the text shown is the same.
  return vh_slState != slOld || bChanged;
}

CString CValueHolder::GetText(void) {
  if (CODEGUARD_FAILS(vh_pvcConverter != nullptr)) return "(error)";
  switch (ValueHolderState(vh_slState)) {
    case VHS_VALUE: {
      CString strText;
      vh_pvcConverter->GetText(strText);
      return strText;
    }
    case VHS_MIXED: return "(mixed)";
    case VHS_NO_DATA: return "(no data)";
    case VHS_ERROR: break;
  }
  return "(error)";
}

BOOL CValueHolder::SetText(const char *strText) {
  // A mixed selection accepts text, which replaces all its values once applied. After text that
  // failed to parse the state is an error, so further text is refused until Update reads the
  // selection again.
  if (vh_slState == VHS_ERROR || vh_slState == VHS_NO_DATA) return FALSE;
  if (CODEGUARD_FAILS(vh_pvcConverter != nullptr)) return FALSE;
  const BOOL bParsed = vh_pvcConverter->SetText(strText != nullptr ? strText : "");
  vh_slState = bParsed ? VHS_VALUE : VHS_ERROR;
  return bParsed;
}

void CValueHolder::Apply(CDataType *pdt, void *pvDestination) {
  // Does nothing while mixed or in error, so differing values are not overwritten before a new one
  // has been typed.
  if (vh_slState != VHS_VALUE) return;
  // The converter writes through a plain cast, so the destination must have exactly the type the
  // last Update found.
  if (CODEGUARD_FAILS(pdt != nullptr && pvDestination != nullptr && pdt == vh_pdtValueType &&
                      vh_pvcConverter != nullptr)) {
    return;
  }
  vh_pvcConverter->WriteValue(pdt, pvDestination);
}

BOOL CValueHolder::Equals(const CMetaPointer &mp) {
  // Without one common value there is nothing to compare with, so the answer is FALSE, also for a
  // mixed selection that contains the value.
  if (vh_slState != VHS_VALUE) return FALSE;
  if (CODEGUARD_FAILS(mp.IsValid() && mp.mp_pdtType == vh_pdtValueType && vh_pvcConverter != nullptr)) return FALSE;
  return vh_pvcConverter->Equals(mp);
}

// Each converter names CValueConverter as its base, the relation guiCreateValueConverter tests
// before it creates one.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CValueConverter, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CIntegerValueConverter, CValueConverter, 1)
  MD_END_CLASS()
  MD_CLASS(CFloatValueConverter, CValueConverter, 1)
  MD_END_CLASS()
  MD_CLASS(CStringValueConverter, CValueConverter, 1)
  MD_END_CLASS()
  MD_CLASS(CIdentValueConverter, CValueConverter, 1)
  MD_END_CLASS()
  MD_CLASS(CTimeValueConverter, CValueConverter, 1)
  MD_END_CLASS()
  MD_CLASS(CDummyValueConverter, CValueConverter, 1)
  MD_END_CLASS()
}

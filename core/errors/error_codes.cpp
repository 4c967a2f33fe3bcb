/*
 * Looks up names and messages for numeric codes in tables supplied by the caller, and guards the
 * fatal error against being raised twice. Both lookups share FindCode, a linear search that
 * returns null for a missing table or code, which they turn into a translated fallback.
 */
#include "core/errors/error_codes.h"

#include "core/format/translate.h"
#include "core/log/console.h"
#include "os/os_error.h"

namespace {
const ErrorCode *FindCode(const ErrorCodeTable *pect, SLONG slCode) {
  if (pect == nullptr || pect->ect_pecCodes == nullptr) return nullptr;
  for (SLONG i = 0; i < pect->ect_ctCodes; i++) {
    if (pect->ect_pecCodes[i].ec_slCode == slCode) return &pect->ect_pecCodes[i];
  }
  return nullptr;
}

BOOL err_bFatalErrorRaised = FALSE;
}  // namespace

const char *errGetErrorName(const ErrorCodeTable *pect, SLONG slCode) {
  // Only a missing table gives "?"; a table without codes gives the name for an unknown code.
  if (pect == nullptr) return "?";
  const ErrorCode *pec = FindCode(pect, slCode);
  return pec != nullptr ? pec->ec_strName : strTranslate("ZODUErrorReporting.DalmoruUnknown=DALMORU_UNKNOWN");
}

const char *errGetErrorMessage(const ErrorCodeTable *pect, SLONG slCode) {
  const ErrorCode *pec = FindCode(pect, slCode);
  return pec != nullptr ? pec->ec_strMessage : strTranslate("ZODUErrorReporting.Unknown=Unknown error");
}

CString errGetSystemErrorText(SLONG slCode) {
  char achText[512];
  osGetErrorText(slCode, achText, sizeof(achText));
  return CString(achText);
}

void errFatalErrorOnceV(const char *strFormat, const FormatArgList &fal) {
  if (err_bFatalErrorRaised) return;
  // Set before raising, so a call made while the error is being handled returns at once.
  err_bFatalErrorRaised = TRUE;
  conFatalErrorV(strFormat, fal);
}

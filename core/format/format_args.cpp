/*
 * Reads placeholder numbers and turns the numbered argument into a fresh descriptor, which the
 * formatter and the scanner both work from.
 */
#include "core/format/format_args.h"

#include "core/format/placeholder_format.h"

SLONG strReadArgNumber(const char *&pch) {
  SLONG slArg = 0;
  for (; *pch >= '0' && *pch <= '9'; pch++) {
    // The cap leaves at most 999999999, which fits SLONG; later digits are still skipped.
    if (slArg < 100000000) slArg = slArg * 10 + (*pch - '0');
  }
  return slArg;
}

BOOL strGetFormatArg(const FormatArgList &fal, SLONG slArg, FormatDescriptor &fd) {
  if (slArg < 1 || slArg > fal.fal_ctArgs || fal.fal_pfaArgs == nullptr) return FALSE;
  // Only tagged words lead to the argument.
  for (SLONG i = 0; i < slArg; i++) {
    if ((fal.fal_pfaArgs[i].fa_ulTag & FAT_MAGICMASK) != FAT_MAGIC) return FALSE;
  }
  const FormatArg &fa = fal.fal_pfaArgs[slArg - 1];
  strResetDescriptor(fd, fa.fa_ulTag, fa.fa_uqValue);
  // A scan output holds an address here, not DOUBLE bits, so it must not be converted.
  if ((fa.fa_ulTag & FAT_TYPEMASK) == FAT_FLOAT && !(fa.fa_ulTag & FAT_OUTPUT)) {
    DOUBLE d;
    memcpy(&d, &fa.fa_uqValue, sizeof(d));
    fd.fd_fValue = FLOAT(d);
  }
  if (fa.fa_ulTag & FAT_SPEC) {
    if (fa.fa_strFormat == nullptr || !strParseFormatSpec(fa.fa_strFormat, fd)) return FALSE;
  }
  return TRUE;
}

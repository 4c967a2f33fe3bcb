#pragma once
// Typed argument lists of the formatting and scanning engines. Each argument
// is a tag word (0xABCD0000 | flags | type), a 64-bit value and, with the
// flag FAT_SPEC, a format specification such as ".2f" or "04". Variadic
// wrappers build them into a bounded array with an explicit count, so a
// placeholder past the last argument is an error, never a read past the end.
//
//   strPrintF("%1 of %2", 3, "ten");
//   strPrintF("%1", strFmt(255, "#08X"));
//   strScanF(strText, "%1 %2", &slA, strFmt(&ulB, "x"));

#include "core/strings/string.h"
#include "core/strings/wstring.h"
#include "core/types.h"

#include <cstring>
#include <type_traits>

enum : ULONG {
  FAT_MAGIC = 0xABCD0000u,  // high half of every tag
  FAT_MAGICMASK = 0xFFFF0000u,
  FAT_SPEC = 0x4000u,    // a format specification follows the value
  FAT_OUTPUT = 0x8000u,  // the value points where a scan stores its result
  FAT_TYPEMASK = 0x3FFFu,
};

// Argument types.
enum : ULONG {
  FAT_CHAR = 1,      // 8-bit character
  FAT_WIDECHAR = 2,  // 16-bit character
  FAT_SLONG = 3,
  FAT_ULONG = 4,
  FAT_SQUAD = 5,
  FAT_UQUAD = 6,
  FAT_FLOAT = 7,      // a DOUBLE taken at single precision
  FAT_DOUBLE = 8,     // reserved: neither formattable nor scannable
  FAT_TEXT = 9,       // 8-bit text (may be null)
  FAT_WIDETEXT = 10,  // UTF-16 text (may be null)
  FAT_HEX = 11,       // a pointer-sized value written as "0x" and hex digits
};

struct FormatArg {
  ULONG fa_ulTag;
  UQUAD fa_uqValue;
  const char *fa_strFormat;  // meaningful only with FAT_SPEC
};

struct FormatArgList {
  const FormatArg *fal_pfaArgs;
  INDEX fal_ctArgs;
};

// A value with its format specification; built by strFmt.
template <typename T> struct FormatSpecified {
  const T &fs_value;
  const char *fs_strFormat;
};
template <typename T> inline FormatSpecified<T> strFmt(const T &value, const char *strFormat) {
  return FormatSpecified<T>{value, strFormat};
}

namespace QuorvelEngine {
inline FormatArg MakeArg(ULONG ulType, UQUAD uqValue) { return FormatArg{FAT_MAGIC | ulType, uqValue, nullptr}; }
inline FormatArg MakeOutArg(ULONG ulType, const void *pv) {
  return FormatArg{FAT_MAGIC | FAT_OUTPUT | ulType, UQUAD(uintptr_t(pv)), nullptr};
}
inline FormatArg WithSpec(FormatArg fa, const char *strFormat) {
  if (strFormat != nullptr) {
    fa.fa_ulTag |= FAT_SPEC;
    fa.fa_strFormat = strFormat;
  }
  return fa;
}
}  // namespace QuorvelEngine

// Input arguments (formatting).
inline FormatArg fmtArg(const FormatArg &fa) { return fa; }
inline FormatArg fmtArg(char ch) { return QuorvelEngine::MakeArg(FAT_CHAR, UBYTE(ch)); }
inline FormatArg fmtArg(char16_t wch) { return QuorvelEngine::MakeArg(FAT_WIDECHAR, wch); }
inline FormatArg fmtArg(int i) { return QuorvelEngine::MakeArg(FAT_SLONG, UQUAD(SQUAD(i))); }
inline FormatArg fmtArg(unsigned int u) { return QuorvelEngine::MakeArg(FAT_ULONG, u); }
inline FormatArg fmtArg(long l) { return QuorvelEngine::MakeArg(FAT_SQUAD, UQUAD(l)); }
inline FormatArg fmtArg(long long l) { return QuorvelEngine::MakeArg(FAT_SQUAD, UQUAD(l)); }
inline FormatArg fmtArg(unsigned long u) { return QuorvelEngine::MakeArg(FAT_UQUAD, u); }
inline FormatArg fmtArg(unsigned long long u) { return QuorvelEngine::MakeArg(FAT_UQUAD, u); }
inline FormatArg fmtArg(double d) {
  UQUAD uq;
  memcpy(&uq, &d, sizeof(uq));
  return QuorvelEngine::MakeArg(FAT_FLOAT, uq);
}
inline FormatArg fmtArg(const char *str) { return QuorvelEngine::MakeArg(FAT_TEXT, UQUAD(uintptr_t(str))); }
inline FormatArg fmtArg(const char16_t *wstr) { return QuorvelEngine::MakeArg(FAT_WIDETEXT, UQUAD(uintptr_t(wstr))); }
inline FormatArg fmtArg(const void *pv) { return QuorvelEngine::MakeArg(FAT_HEX, UQUAD(uintptr_t(pv))); }
inline FormatArg fmtArg(const CString &str) { return fmtArg(str.Text()); }
inline FormatArg fmtArg(const CWString &wstr) { return fmtArg(wstr.Text()); }
template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0> inline FormatArg fmtArg(E e) {
  return fmtArg(static_cast<std::underlying_type_t<E>>(e));
}
template <typename T> inline FormatArg fmtArg(const FormatSpecified<T> &fs) {
  return QuorvelEngine::WithSpec(fmtArg(fs.fs_value), fs.fs_strFormat);
}

// Output arguments (scanning): where each scanned value goes.
inline FormatArg fmtOutArg(const FormatArg &fa) { return fa; }
inline FormatArg fmtOutArg(char *pch) { return QuorvelEngine::MakeOutArg(FAT_CHAR, pch); }
inline FormatArg fmtOutArg(char16_t *pwch) { return QuorvelEngine::MakeOutArg(FAT_WIDECHAR, pwch); }
inline FormatArg fmtOutArg(int *pi) { return QuorvelEngine::MakeOutArg(FAT_SLONG, pi); }
inline FormatArg fmtOutArg(unsigned int *pu) { return QuorvelEngine::MakeOutArg(FAT_ULONG, pu); }
inline FormatArg fmtOutArg(long *pl) { return QuorvelEngine::MakeOutArg(FAT_SQUAD, pl); }
inline FormatArg fmtOutArg(long long *pl) { return QuorvelEngine::MakeOutArg(FAT_SQUAD, pl); }
inline FormatArg fmtOutArg(unsigned long *pu) { return QuorvelEngine::MakeOutArg(FAT_UQUAD, pu); }
inline FormatArg fmtOutArg(unsigned long long *pu) { return QuorvelEngine::MakeOutArg(FAT_UQUAD, pu); }
inline FormatArg fmtOutArg(float *pf) { return QuorvelEngine::MakeOutArg(FAT_FLOAT, pf); }
inline FormatArg fmtOutArg(CString *pstr) { return QuorvelEngine::MakeOutArg(FAT_TEXT, pstr); }
inline FormatArg fmtOutArg(CWString *pwstr) { return QuorvelEngine::MakeOutArg(FAT_WIDETEXT, pwstr); }
template <typename T> inline FormatArg fmtOutArg(const FormatSpecified<T> &fs) {
  return QuorvelEngine::WithSpec(fmtOutArg(fs.fs_value), fs.fs_strFormat);
}

// A bounded array of arguments with its count.
template <INDEX CT> struct FormatArgArray {
  FormatArg faa_afaArgs[CT > 0 ? CT : 1];
  FormatArgList List() const { return FormatArgList{faa_afaArgs, CT}; }
};
template <typename... Args> inline FormatArgArray<INDEX(sizeof...(Args))> fmtMakeArgs(const Args &...args) {
  return FormatArgArray<INDEX(sizeof...(Args))>{{fmtArg(args)...}};
}
template <typename... Args> inline FormatArgArray<INDEX(sizeof...(Args))> fmtMakeOutArgs(const Args &...args) {
  return FormatArgArray<INDEX(sizeof...(Args))>{{fmtOutArg(args)...}};
}

// Reads a placeholder's number greedily ("%12" is the twelfth); 0 when no
// digit follows. A long run of digits saturates past any argument count.
SLONG strReadArgNumber(const char *&pch);

// The n-th argument (counted from 1) as a descriptor, its specification
// parsed. False when n is out of range, a tag up to it lacks the 0xABCD half,
// or its specification is invalid.
struct FormatDescriptor;
BOOL strGetFormatArg(const FormatArgList &fal, SLONG slArg, FormatDescriptor &fd);

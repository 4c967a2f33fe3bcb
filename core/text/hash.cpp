/*
 * Folds a text into 32 bits byte by byte, starting from 0, which is also the hash of an empty
 * text.
 */
#include "core/text/hash.h"

#include "core/errors/code_guard.h"
#include "core/text/char_class.h"

namespace {
inline ULONG HashStep(ULONG ulHash, CHAR ch) { return ((ulHash << 4) | (ulHash >> 28)) + ULONG(SLONG(SBYTE(ch))); }
}  // namespace

ULONG strHash(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return 0;
  ULONG ulHash = 0;
  // "ab" goes from 0 to 0x61, then to 0x610 + 0x62 = 0x672.
  for (; *str != 0; str++) ulHash = HashStep(ulHash, *str);
  return ulHash;
}

ULONG strHashNoCase(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return 0;
  ULONG ulHash = 0;
  for (; *str != 0; str++) ulHash = HashStep(ulHash, strToUpper(*str));
  return ulHash;
}

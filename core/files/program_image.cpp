/*
 * Finds where a 64-bit little-endian ELF image ends from its first 64 bytes alone, as section
 * table offset plus entry size times entry count.
 */
#include "core/files/program_image.h"

#include "core/files/virtual_paths.h"
#include "os/os_file.h"

namespace {
constexpr size_t ELF_HEADER_SIZE = 64;

UQUAD ReadLittle(const UBYTE *pub, INDEX ctBytes) {
  UQUAD ull = 0;
  // Runs from the last byte down, so 0x34 0x12 gives 0x1234.
  for (INDEX i = ctBytes - 1; i >= 0; i--) ull = (ull << 8) | pub[i];
  return ull;
}
}  // namespace

SQUAD filProgramImageSize(const CHAR *strVirtualPath) {
  const SLONG hFile = osFileOpen(filVirtualToNativePath(strVirtualPath), OFM_READ);
  if (hFile < 0) return -1;
  UBYTE aub[ELF_HEADER_SIZE];
  const SQUAD ctRead = osFileReadAt(hFile, aub, sizeof(aub), 0);
  osFileClose(hFile);
  // Magic, 64-bit class, little-endian data.
  if (ctRead != SQUAD(sizeof(aub)) || aub[0] != 0x7F || aub[1] != 'E' || aub[2] != 'L' || aub[3] != 'F' ||
      aub[4] != 2 || aub[5] != 1) {
    return -1;
  }
  const UQUAD ullTableOffset = ReadLittle(aub + 0x28, 8);
  const UQUAD ullEntrySize = ReadLittle(aub + 0x3A, 2);
  const UQUAD ullEntries = ReadLittle(aub + 0x3C, 2);
  // The two 16-bit factors multiply to less than 2^32, so with the offset capped at 2^62 the sum
  // fits the signed result.
  if (ullTableOffset == 0 || ullEntries == 0 || ullTableOffset > UQUAD(1) << 62) return -1;
  return SQUAD(ullTableOffset + ullEntrySize * ullEntries);
}

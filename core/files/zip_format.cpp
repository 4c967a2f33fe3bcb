/*
 * Decodes raw ZIP records into structs, finds the end record by scanning backwards, and vets entry
 * names. The parsers check neither signature nor length, so the caller must pass a whole record it
 * has already identified.
 */
#include "core/files/zip_format.h"

#include <cstring>

ZipEndRecord zipParseEndRecord(const UBYTE *pubRecord) {
  ZipEndRecord zer;
  zer.zer_uwDisk = zipGet16(pubRecord + 4);
  zer.zer_uwDirDisk = zipGet16(pubRecord + 6);
  zer.zer_uwEntriesHere = zipGet16(pubRecord + 8);
  zer.zer_swEntries = SWORD(zipGet16(pubRecord + 10));
  zer.zer_ulDirSize = zipGet32(pubRecord + 12);
  zer.zer_ulDirOffset = zipGet32(pubRecord + 16);
  return zer;
}

ZipDirHeader zipParseDirHeader(const UBYTE *pubHeader) {
  ZipDirHeader zdh;
  zdh.zdh_uwMadeBy = zipGet16(pubHeader + 4);
  zdh.zdh_uwMethod = zipGet16(pubHeader + 10);
  zdh.zdh_uwTime = zipGet16(pubHeader + 12);
  zdh.zdh_uwDate = zipGet16(pubHeader + 14);
  zdh.zdh_ulCRC = zipGet32(pubHeader + 16);
  zdh.zdh_ulPackedSize = zipGet32(pubHeader + 20);
  zdh.zdh_ulSize = zipGet32(pubHeader + 24);
  // A length above 32767 turns negative here, unlike the extra and comment lengths.
  zdh.zdh_slNameLength = SWORD(zipGet16(pubHeader + 28));
  zdh.zdh_slExtraLength = zipGet16(pubHeader + 30);
  zdh.zdh_slCommentLength = zipGet16(pubHeader + 32);
  zdh.zdh_ulExternalAttributes = zipGet32(pubHeader + 38);
  zdh.zdh_ulLocalOffset = zipGet32(pubHeader + 42);
  return zdh;
}

SLONG zipFindEndSignature(const UBYTE *pubBlock, SLONG ctBlock, SLONG slLowest) {
  if (slLowest < 0) slLowest = 0;
  // Testing the first byte before the whole word keeps the scan over an
  // executable's tail cheap.
  for (SLONG sl = ctBlock - ZIP_END_SIZE; sl >= slLowest; sl--) {
    // Stored low byte first, the signature begins with 0x50. A block under 22 bytes never gets
    // here, as the scan would start below zero.
    if (pubBlock[sl] == 0x50 && zipGet32(pubBlock + sl) == ZIP_END_SIGNATURE) return sl;
  }
  return -1;
}

BOOL zipIsSafeEntryName(const CHAR *pchName, INDEX ctName) {
  if (ctName <= 0) return FALSE;
  if (pchName[0] == '/' || pchName[0] == '$') return FALSE;
  if (std::memchr(pchName, 0, size_t(ctName)) != nullptr) return FALSE;
  if (std::memchr(pchName, '\\', size_t(ctName)) != nullptr) return FALSE;
  INDEX iStep = 0;
  // Runs one past the last character so that the final step, which no slash ends, is tested too:
  // for "a/.." i reaches 4 with iStep at 2, and the name is refused.
  for (INDEX i = 0; i <= ctName; i++) {
    if (i < ctName && pchName[i] != '/') continue;
    if (i - iStep == 2 && pchName[iStep] == '.' && pchName[iStep + 1] == '.') return FALSE;
    iStep = i + 1;
  }
  return TRUE;
}

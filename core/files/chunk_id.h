#pragma once
// Four-character identifiers that mark the chunks of binary files.

#include "core/types.h"

#include <cstring>

class CChunkID {
public:
  CHAR cid_ID[5];

  // Four spaces, as a freshly read identifier starts.
  CChunkID(void) { std::memcpy(cid_ID, "    ", 5); }
  // The first four characters of the text, padded with spaces.
  explicit CChunkID(const CHAR *strID) {
    std::memcpy(cid_ID, "    ", 5);
    for (INDEX i = 0; i < 4 && strID != nullptr && strID[i] != 0; i++) cid_ID[i] = strID[i];
  }
  // Compared as one 32-bit word.
  ULONG AsWord(void) const {
    ULONG ul;
    std::memcpy(&ul, cid_ID, 4);
    return ul;
  }
  bool operator==(const CChunkID &cid) const { return AsWord() == cid.AsWord(); }
  bool operator!=(const CChunkID &cid) const { return AsWord() != cid.AsWord(); }
};

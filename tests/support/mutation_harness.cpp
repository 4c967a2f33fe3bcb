/*
 * Damages a file in two steps: mhRandomPatches chooses offsets and new bytes, and mhApplyPatches
 * writes them over a copy. The same file and generator state give the same patches again.
 */
#include "tests/support/mutation_harness.h"


namespace {
// Reads the lowest byte first on any host. Bytes past the end count as 0: a file ending in 34 12
// gives 0x1234 there.
uint32_t ReadField(const std::string &str, size_t i) {
  uint32_t ul = 0;
  for (size_t k = 0; k < 4 && i + k < str.size(); k++) ul |= uint32_t(uint8_t(str[i + k])) << (8 * k);
  return ul;
}

std::string FieldBytes(uint32_t ul) {
  std::string str(4, '\0');
  for (size_t k = 0; k < 4; k++) str[k] = char((ul >> (8 * k)) & 0xFF);
  return str;
}

// A field's new value: what counts, sizes and references go wrong with.
uint32_t FieldValue(const std::string &strFile, uint32_t ulOld, std::mt19937 &rng) {
  switch (rng() % 9) {
    case 0: return 0;
    case 1: return 0xFFFFFFFFu;
    case 2: return ulOld + 1;
    // Unsigned arithmetic wraps, so an old value of 0 becomes 0xFFFFFFFF.
    case 3: return ulOld - 1;
    case 4: return ulOld + 1 + rng() % 4;
    case 5: return 0x7FFFFFFFu - rng() % 2;
    case 6: return 0x80000000u;
    case 7: return ulOld * 2 + 1;
    default: return ReadField(strFile, rng() % strFile.size());
  }
}
}  // namespace

std::string mhApplyPatches(const std::string &strFile, const std::vector<MutationPatch> &ampPatches) {
  std::string str = strFile;
  for (const MutationPatch &mp : ampPatches) {
    // The file keeps its length, and where patches overlap the later one wins.
    for (size_t k = 0; k < mp.mp_strBytes.size() && mp.mp_iOffset + k < str.size(); k++) {
      str[mp.mp_iOffset + k] = mp.mp_strBytes[k];
    }
  }
  return str;
}

std::vector<MutationPatch> mhRandomPatches(const std::string &strFile, std::mt19937 &rng) {
  std::vector<MutationPatch> amp;
  // An empty file has no offset to choose, and a remainder by size 0 would be undefined.
  if (strFile.empty()) return amp;
  const size_t ct = 1 + rng() % 4;
  for (size_t i = 0; i < ct; i++) {
    const size_t iOffset = rng() % strFile.size();
    if (rng() % 3 == 0) {
      // A byte: one bit flipped, or any value.
      const char ch = rng() % 2 ? char(strFile[iOffset] ^ char(1 << (rng() % 8))) : char(rng() % 256);
      amp.push_back({iOffset, std::string(1, ch)});
    } else {
      // The old value comes from the undamaged file, so patches do not build on each other.
      amp.push_back({iOffset, FieldBytes(FieldValue(strFile, ReadField(strFile, iOffset), rng))});
    }
  }
  return amp;
}

#pragma once
// Damaged copies of a file, for the resource mutator (tests/tools): each is
// the file with a few of its bytes or of its 32-bit fields changed, the way a
// bad disk, a bad download or a hostile user would change them. Fields are
// found anywhere (the binary metadata form aligns nothing), and take values
// that counts, sizes and object or type references go wrong with: 0, -1,
// one off, large, or another field's value from elsewhere in the file.
//
// A patch lists what was changed, so that a damaged file found by the
// mutator can be minimised (tests/tools/mutate_resources), kept as a few
// bytes in a table test and made again from the file that the writer writes
// today.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct MutationPatch {
  size_t mp_iOffset;
  std::string mp_strBytes;  // written over the file from the offset on
};

// The file with the patches applied; patches past the end are cut.
std::string mhApplyPatches(const std::string &strFile, const std::vector<MutationPatch> &ampPatches);

// One to four random changes of the file.
std::vector<MutationPatch> mhRandomPatches(const std::string &strFile, std::mt19937 &rng);

/*
 * Checks that CAddressPositions maps an address to the first position added for it, answers -1 for
 * an unknown address, keeps its entries through growth and can be used again after Clear.
 */
#include "engine/script/compiler/list_positions.h"

#include <vector>

#include <gtest/gtest.h>

class CMetaGlobal;

namespace {
// Stand-ins for functions: only their addresses are used.
struct alignas(16) CFakeFunction {
  unsigned char ff_aub[16];
};

// The result serves as a key and must not be dereferenced, as no CMetaGlobal lives there.
const CMetaGlobal *FunctionAt(std::vector<CFakeFunction> &aff, size_t i) {
  return reinterpret_cast<const CMetaGlobal *>(&aff[i]);
}

TEST(FunctionPositions, TheFirstPositionOfAFunctionIsKeptAndAnUnknownOneIsMissing) {
  std::vector<CFakeFunction> aff(3);
  CAddressPositions<CMetaGlobal> fp;
  EXPECT_EQ(fp.Find(FunctionAt(aff, 0)), -1);
  fp.Add(FunctionAt(aff, 0), 0);
  fp.Add(FunctionAt(aff, 1), 1);
  fp.Add(FunctionAt(aff, 0), 2);
  EXPECT_EQ(fp.Find(FunctionAt(aff, 0)), 0);
  EXPECT_EQ(fp.Find(FunctionAt(aff, 1)), 1);
  EXPECT_EQ(fp.Find(FunctionAt(aff, 2)), -1);
}

TEST(FunctionPositions, ManyFunctionsAreFoundAfterTheTableGrowsAndNoneAfterAClear) {
  constexpr size_t CT_FUNCTIONS = 5000;
  // Sized once, so the addresses stay fixed; the extra last element is never added and serves as
  // the unknown key.
  std::vector<CFakeFunction> aff(CT_FUNCTIONS + 1);
  CAddressPositions<CMetaGlobal> fp;
  for (size_t i = 0; i < CT_FUNCTIONS; i++) fp.Add(FunctionAt(aff, i), INDEX(i));
  for (size_t i = 0; i < CT_FUNCTIONS; i++) ASSERT_EQ(fp.Find(FunctionAt(aff, i)), INDEX(i));
  EXPECT_EQ(fp.Find(FunctionAt(aff, CT_FUNCTIONS)), -1);
  fp.Clear();
  EXPECT_EQ(fp.Find(FunctionAt(aff, 0)), -1);
  fp.Add(FunctionAt(aff, 7), 3);
  EXPECT_EQ(fp.Find(FunctionAt(aff, 7)), 3);
}
}  // namespace

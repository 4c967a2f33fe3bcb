/*
 * Checks that explicit IDs set the default once and leave the next free ID alone.
 */
#include "core/resources/resource_file.h"

#include <gtest/gtest.h>

namespace {
class CRfTestResource : public CResource {
public:
  CDataType *mdGetDataType(void) const override { return nullptr; }
};
}  // namespace

TEST(ResourceFile, FirstNamedResourceSetsTheDefaultID) {
  CResourceFile rf;
  CRfTestResource resA, resB;
  rf.AddNamedResource(5, "a", &resA);
  rf.AddNamedResource(9, "b", &resB);
  EXPECT_EQ(rf.rf_iDefaultID, 5);
  EXPECT_EQ(rf.rf_iNextFreeID, 1);
  EXPECT_EQ(resB.rs_prf, &rf);
  EXPECT_EQ(resB.rs_iID, 9);
  // The resources live on the stack, so rf must not delete them.
  rf.rf_crsShared.Clear();
}

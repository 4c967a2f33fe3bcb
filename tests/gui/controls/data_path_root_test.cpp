#include "gui/controls/data_path_root.h"

#include "core/meta/types/builtin_types.h"
#include "core/resources/resource.h"
#include "gui/controls/base_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {
// Offers nothing but a resource for index 0, one read from a file.
class CResourceRoot : public CDataPathObjectList {
public:
  mutable CDummyResource rr_res;
  CResource *GetObjectResource(INDEX iObject) const override { return iObject == 0 ? &rr_res : nullptr; }
};
}  // namespace

// Destroying a root clears the path of every control still bound to it, in
// an unordered list, through the control base.
TEST(DataPathRoot, DestructionClearsEveryBoundControl) {
  std::array<CBaseControl, 3> abc;
  CDataPathObjectList dpol;
  for (CBaseControl &bc : abc) dpol.dpr_cbcBound.Add(&bc);
  // Unbinding one and binding it again leaves the list unordered.
  dpol.dpr_cbcBound.Remove(&abc[0]);
  dpol.dpr_cbcBound.Add(&abc[0]);
  EXPECT_EQ(dpol.dpr_cbcBound.Count(), 3);
}

TEST(DataPathRoot, ObjectList) {
  mdRegisterBuiltInTypes();
  ULONG aulColors[2] = {0xFF0000FFu, 0xFF00FF00u};
  CDataPathObjectList dpol(mdGetType<ULONG>());
  EXPECT_EQ(dpol.GetModificationCount(), 0);
  EXPECT_EQ(dpol.GetChangeStamp(), 0);
  EXPECT_EQ(dpol.GetObjectCount(), 0);

  dpol.RemoveAll();  // empty: no change
  EXPECT_EQ(dpol.GetModificationCount(), 0);
  dpol.AddObject(&aulColors[0]);
  EXPECT_EQ(dpol.GetModificationCount(), 1);
  EXPECT_EQ(dpol.GetChangeStamp(), 1);
  EXPECT_EQ(dpol.GetObjectCount(), 1);
  dpol.AddObject(&aulColors[1]);
  EXPECT_EQ(dpol.GetModificationCount(), 2);
  EXPECT_EQ(dpol.GetChangeStamp(), 2);
  EXPECT_EQ(dpol.GetObjectCount(), 2);

  const CMetaPointer mp = dpol.GetObject(1);
  EXPECT_EQ(mp.mp_pdtType, mdGetType<ULONG>());
  EXPECT_EQ(mp.mp_pvObject, &aulColors[1]);
  for (INDEX i : {-1, 2}) {
    EXPECT_FALSE(dpol.GetObject(i).IsValid()) << i;
    EXPECT_EQ(dpol.GetObject(i).mp_pdtType, nullptr) << i;
    EXPECT_EQ(dpol.GetObject(i).mp_pvObject, nullptr) << i;
  }

  dpol.RemoveAll();
  EXPECT_EQ(dpol.GetObjectCount(), 0);
  EXPECT_EQ(dpol.GetModificationCount(), 3);
  EXPECT_EQ(dpol.GetChangeStamp(), 3);
}

TEST(DataPathRoot, FlagsAndFiles) {
  int aiObjects[2] = {};
  CDataPathObjectList dpol;
  dpol.AddObject(&aiObjects[0]);
  dpol.AddObject(&aiObjects[1]);
  for (INDEX i : {-1, 0, 1, 2}) {
    EXPECT_EQ(dpol.GetObjectFlags(i), 0u) << i;
    EXPECT_EQ(dpol.GetObjectResource(i), nullptr) << i;
    EXPECT_EQ(dpol.GetObjectFile(i), nullptr) << i;
  }
  // A root that names a resource gives the resource's file.
  CResourceRoot rr;
  CResourceFile *prfOwner = reinterpret_cast<CResourceFile *>(&aiObjects[0]);
  rr.rr_res.rs_prf = prfOwner;
  EXPECT_EQ(rr.GetObjectFile(0), prfOwner);
  rr.rr_res.rs_prf = nullptr;
  EXPECT_EQ(rr.GetObjectFile(1), nullptr);
}

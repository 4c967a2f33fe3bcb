#include "gui/controls/data_path_root.h"

#include "core/meta/builtin_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {
// Stand-in controls: the root only keeps their addresses; the stand-in of the
// control base's path clearing takes them off their root's list.
struct StandInControl {
  CDataPathRoot *sic_pdprRoot = nullptr;
  INDEX sic_ctCleared = 0;
};

CBaseControl *AsControl(StandInControl &sic) { return reinterpret_cast<CBaseControl *>(&sic); }

void Bind(StandInControl &sic, CDataPathRoot &dpr) {
  sic.sic_pdprRoot = &dpr;
  dpr.dpr_cbcBound.Add(AsControl(sic));
}

void ClearStandIn(CBaseControl *pbc) {
  StandInControl &sic = *reinterpret_cast<StandInControl *>(pbc);
  sic.sic_pdprRoot->dpr_cbcBound.Remove(pbc);
  sic.sic_pdprRoot = nullptr;
  sic.sic_ctCleared++;
}

// Offers nothing but a resource for index 0.
class CResourceRoot : public CDataPathObjectList {
public:
  CResource *GetObjectResource(INDEX iObject) const override {
    return iObject == 0 ? reinterpret_cast<CResource *>(0x10) : nullptr;
  }
};
CResourceFile *OwnerFile(CResource *) { return reinterpret_cast<CResourceFile *>(0x20); }
}  // namespace

TEST(DataPathRoot, DestructionUnbindsEveryControl) {
  gui_pfClearControlDataPath = ClearStandIn;
  std::array<int, 3> aiOrder = {0, 1, 2};
  do {
    std::array<StandInControl, 3> asic;
    {
      CDataPathObjectList dpol;
      for (int i : aiOrder) Bind(asic[size_t(i)], dpol);
      // Unbinding one and binding it again leaves the list unordered.
      dpol.dpr_cbcBound.Remove(AsControl(asic[size_t(aiOrder[0])]));
      dpol.dpr_cbcBound.Add(AsControl(asic[size_t(aiOrder[0])]));
      EXPECT_EQ(dpol.dpr_cbcBound.Count(), 3);
    }
    for (const StandInControl &sic : asic) {
      EXPECT_EQ(sic.sic_pdprRoot, nullptr);
      EXPECT_EQ(sic.sic_ctCleared, 1);
    }
  } while (std::next_permutation(aiOrder.begin(), aiOrder.end()));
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
  gui_pfGetResourceOwnerFile = OwnerFile;
  CResourceRoot rr;
  EXPECT_EQ(rr.GetObjectFile(0), OwnerFile(nullptr));
  EXPECT_EQ(rr.GetObjectFile(1), nullptr);
}

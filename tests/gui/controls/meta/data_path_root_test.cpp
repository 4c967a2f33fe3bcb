/*
 * Checks the roots that data paths start from, mainly a list of raw object addresses with one
 * element type. The first test binds controls to a list and lets the list die before them, so that
 * its destructor has to unbind them. The others follow the list's counters through adding and
 * clearing, and ask for objects, flags, resources and files inside and outside the valid range.
 */
#include "gui/controls/meta/data_path_root.h"

#include "core/meta/types/builtin_types.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "tests/gui/augments/augment_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {
// Offers nothing but a resource for index 0.
class CResourceRoot : public CDataPathObjectList {
public:
  CResource *rr_pres = nullptr;
  CResource *GetObjectResource(INDEX iObject) const override { return iObject == 0 ? rr_pres : nullptr; }
};
}  // namespace

namespace {
class DataPathRootBinding : public AugmentFixture {};
}  // namespace

// Destroying a root clears the path of every control still bound to it,
// whatever order the unordered list ended up in.
TEST_F(DataPathRootBinding, DestructionClearsEveryBoundControl) {
  // The indices start sorted because next_permutation returns false when it wraps back to sorted
  // order. Starting there runs all 3! = 6 binding orders.
  std::array<INDEX, 3> aiOrder = {0, 1, 2};
  do {
    std::array<CBaseControl *, 3> apbc;
    for (CBaseControl *&pbc : apbc) {
      pbc = guiCreateControl(af_pgnRoot, IDENT::FromText("Control.Base"), {0, 0, 10, 10}, IDENT());
      ASSERT_NE(pbc, nullptr);
    }
    {
      // This scope ends the list's life while the controls still exist, so the checks below read
      // paths that the destructor has cleared, not the test.
      CDataPathObjectList dpol;
      for (INDEX i : aiOrder) guiBindControlToObject(apbc[i], &dpol);
      EXPECT_EQ(dpol.dpr_cbcBound.Count(), 3);
      for (CBaseControl *pbc : apbc) EXPECT_EQ(pbc->GetDataPath()->dp_pdprRoot, &dpol);
    }
    for (CBaseControl *pbc : apbc) {
      EXPECT_FALSE(pbc->GetDataPath()->HasRoot());
      EXPECT_EQ(pbc->GetDataPath()->dp_adpeElements.Count(), 0);
      guiDestroyControl(pbc);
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
  // The list holds two objects, so -1 and 2 lie just outside the valid range 0 to 1 on either
  // side.
  for (INDEX i : {-1, 2}) {
    EXPECT_FALSE(dpol.GetObject(i).IsValid()) << i;
    EXPECT_EQ(dpol.GetObject(i).mp_pdtType, nullptr) << i;
    EXPECT_EQ(dpol.GetObject(i).mp_pvObject, nullptr) << i;
  }

  // Clearing a filled list is one modification however many objects it held: the count goes from 2
  // to 3, not to 4.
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
  // A root that names a resource of a file gives that file.
  AugmentRegisterTestMetadata();
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName("<DataPathRootTest>");
  CDummyResource *pres = new (mdGetType<CDummyResource>()) CDummyResource;
  prf->AddResource(pres, -1);
  CResourceRoot rr;
  rr.rr_pres = pres;
  EXPECT_EQ(rr.GetObjectFile(0), prf);
  EXPECT_EQ(rr.GetObjectFile(1), nullptr);
  // The root keeps a raw pointer, so it is dropped before the file that the resource was added to
  // is deleted.
  rr.rr_pres = nullptr;
  delete prf;
}

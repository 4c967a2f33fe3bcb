#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/type_operations.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/texture_baker.h"
#include "engine/world/terrain_surface.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
// The world of the height-map test: a horizontal square half-way up a 2 m
// box, over the middle of it; a surface whose one layer paints only above
// half the height.
class TerrainSurfaceBake : public RendererWorldTest {
protected:
  CModelInstance *tsb_pmi = nullptr;
  CTextureBakerTerrainTexture *tsb_ptb = nullptr;
  CTerrainSurface *tsb_pts = nullptr;
  std::vector<COLOR> tsb_acol;

  void SetUp(void) override {
    RendererWorldTest::SetUp();
    const FLOAT s = std::sqrt(0.5f);
    NewCaster({{s, 0.0f, 0.0f, s}, {0.0f, 0.5f, 0.0f}}, 0.5f);
    tsb_pmi = mdlNewModelInstance();
    CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    pmc->mc_boxBoundingBox = {-1, -1, -1, 1, 1, 1};
    tsb_pmi->mi_pmcConfiguration = pmc;
    tsb_ptb = new (mdGetType<CTextureBakerTerrainTexture>()) CTextureBakerTerrainTexture;
    tsb_pts = new (mdGetType<CTerrainSurface>()) CTerrainSurface;
    tsb_ptb->tb_ptsTerrainSurface = tsb_pts;
    tsb_pts->ts_colColor = 0xFF204060;
    CTerrainLayer &tl = tsb_pts->ts_atlRootTerrainLayers.Push();
    tl.tl_colColor = 0xFFA0B0C0;
    tl.tl_fCoverage = 1.0f;
    tl.tl_fNoise = 0.0f;
    tl.tl_tlcMinHeight.tlc_bApply = TRUE;
    tl.tl_tlcMinHeight.tlc_fValue = 0.5f;
    tl.tl_tlcMinHeight.tlc_fNoise = 0.0f;
    mdNotifyChange(mdGetType<CTerrainSurface>(), tsb_pts, nullptr, nullptr);
  }
  void TearDown(void) override {
    memDeleteObject(tsb_ptb);
    mdlDeleteModelInstance(tsb_pmi);
    RendererWorldTest::TearDown();
  }
  CBakeTarget Target(COLOR colFill) {
    tsb_acol.assign(16 * 16, colFill);
    CBakeTarget bt;
    bt.bt_pixWidth = 16;
    bt.bt_pixHeight = 16;
    bt.bt_pcolTexels = tsb_acol.data();
    bt.bt_pmiInstance = tsb_pmi;
    return bt;
  }
  COLOR At(INDEX iRow, INDEX iColumn) const { return tsb_acol[size_t(iRow) * 16 + size_t(iColumn)]; }
};
}  // namespace

TEST_F(TerrainSurfaceBake, TheLayerPaintsAboveHalfTheHeight) {
  CBakeTarget bt = Target(0x12345678);
  tsb_ptb->Bake(bt);
  // Under the square (the middle 8 x 8 texels) the layer's colour, the
  // base colour around it.
  for (INDEX i = 5; i < 11; i++) {
    for (INDEX j = 5; j < 11; j++) EXPECT_EQ(At(i, j), 0xFFA0B0C0u) << i << "," << j;
  }
  for (INDEX k = 0; k < 16; k++) {
    for (INDEX iEdge : {0, 1, 14, 15}) {
      EXPECT_EQ(At(iEdge, k), 0xFF204060u) << iEdge << "," << k;
      EXPECT_EQ(At(k, iEdge), 0xFF204060u) << k << "," << iEdge;
    }
  }

  // Into one channel: the evaluated red byte goes into green, the rest stays.
  tsb_ptb->tb_bdcDestination = BDC_G;
  bt = Target(0x12345678);
  tsb_ptb->Bake(bt);
  EXPECT_EQ(At(8, 8), 0x1234A078u);
  EXPECT_EQ(At(0, 0), 0x12342078u);
  struct Case {
    BakeDestinationChannel e;
    COLOR colUnder, colOutside;
  };
  for (const Case &c : {Case{BDC_R, 0x12A05678u, 0x12205678u}, Case{BDC_B, 0x123456A0u, 0x12345620u},
                        Case{BDC_A, 0xA0345678u, 0x20345678u}}) {
    tsb_ptb->tb_bdcDestination = c.e;
    bt = Target(0x12345678);
    tsb_ptb->Bake(bt);
    EXPECT_EQ(At(8, 8), c.colUnder) << c.e;
    EXPECT_EQ(At(15, 15), c.colOutside) << c.e;
  }
}

TEST_F(TerrainSurfaceBake, FlatGroundHasNoSlope) {
  // A slope limit that only steep ground passes: the flat ground under and
  // around the square stays the base colour.
  CTerrainLayer &tl = tsb_pts->ts_atlRootTerrainLayers[0];
  tl.tl_tlcMinHeight.tlc_bApply = FALSE;
  tl.tl_tlcMinSlope.tlc_bApply = TRUE;
  tl.tl_tlcMinSlope.tlc_fValue = 0.5f;
  tl.tl_tlcMinSlope.tlc_fNoise = 0.0f;
  mdNotifyChange(mdGetType<CTerrainSurface>(), tsb_pts, nullptr, nullptr);
  CBakeTarget bt = Target(0);
  tsb_ptb->Bake(bt);
  EXPECT_EQ(At(8, 8), 0xFF204060u);
  EXPECT_EQ(At(2, 2), 0xFF204060u);
  // Where the square's edge drops to the ground the layer shows.
  INDEX ctSteep = 0;
  for (COLOR col : tsb_acol) ctSteep += col == 0xFFA0B0C0u ? 1 : 0;
  EXPECT_GT(ctSteep, 0);
}

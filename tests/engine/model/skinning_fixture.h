#pragma once
// The current surface set up by hand, as the model renderer would leave it
// after locking: small vertex streams, weight-map matrices and morphs. The
// surface state, the pass state and the weight setting are put back after
// each test, and temporary buffers released.

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/model_surface.h"
#include "engine/model/render_mesh.h"
#include "engine/model/skinning_settings.h"
#include "engine/model/surface_skinning.h"

class SurfaceDeformFixture : public ::testing::Test {
protected:
  std::vector<Vector3f> sdf_avPositions;
  std::vector<Vector3f> sdf_avNormals;
  std::vector<Vector4f> sdf_avTangents;
  std::vector<UBYTE> sdf_aubWeights;
  std::vector<UBYTE> sdf_aubBones;
  std::vector<Matrix34f> sdf_amWeightMaps;

  void TearDown(void) override {
    mdlEndSurface();
    mdl_mpsPass = ModelPassState();
    mdl_iMaxWeightsPerVertex = 2;
  }

  // Points the current surface at the streams (empty ones stay unlocked).
  void Lock(void) {
    CurrentSurface &cs = mdl_csCurrent;
    cs.cs_iSurface = 0;
    cs.cs_ctVertices = INDEX(sdf_avPositions.size());
    cs.cs_pvLockedPositions = cs.cs_pvPositions = sdf_avPositions.empty() ? nullptr : sdf_avPositions.data();
    cs.cs_pvLockedNormals = cs.cs_pvNormals = sdf_avNormals.empty() ? nullptr : sdf_avNormals.data();
    cs.cs_pvLockedTangents = cs.cs_pvTangents = sdf_avTangents.empty() ? nullptr : sdf_avTangents.data();
    cs.cs_pubBoneWeights = sdf_aubWeights.empty() ? nullptr : sdf_aubWeights.data();
    cs.cs_pubBoneIndices = sdf_aubBones.empty() ? nullptr : sdf_aubBones.data();
    cs.cs_pmWeightMaps = sdf_amWeightMaps.empty() ? nullptr : sdf_amWeightMaps.data();
    cs.cs_ctWeightMaps = INDEX(sdf_amWeightMaps.size());
  }
};

inline Matrix34f TranslationMatrix(FLOAT x, FLOAT y, FLOAT z) {
  Matrix34f m = MTH_IDENTITY34;
  m(0, 3) = x;
  m(1, 3) = y;
  m(2, 3) = z;
  return m;
}

// A quarter turn about z (x goes to y) followed by a move.
inline Matrix34f QuarterTurnZ(FLOAT x, FLOAT y, FLOAT z) {
  Matrix34f m = {{0, -1, 0, x, 1, 0, 0, y, 0, 0, 1, z}};
  return m;
}

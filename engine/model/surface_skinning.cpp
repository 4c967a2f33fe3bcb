/*
 * Moves the current surface's vertices by weighted bone matrices and hands changed streams to the
 * graphics layer. mdlDeformSurface is the entry: it morphs, skins, and then finds the changed
 * streams by comparing their pointers with the locked ones. One template does the work for
 * positions, normals and tangents, with the weight count fixed at compile time so that the inner
 * loops need no tests for it. The results lie in scratch arrays shared by all surfaces, so each
 * surface must be finished before the next one is skinned.
 */
#include "engine/model/surface_skinning.h"

#include <algorithm>

#include "core/containers/static_stack_array.h"
#include "core/profiler/profiler.h"
#include "engine/model/model_surface.h"
#include "engine/model/skinning_settings.h"
#include "platform/gfx/geometry_buffers.h"

namespace {
// Kept apart from the morph scratch arrays, which may be the input of this step.
CStaticStackArray<Vector3f> mdl_avSkinPositions;
CStaticStackArray<Vector3f> mdl_avSkinNormals;
CStaticStackArray<Vector4f> mdl_avSkinTangents;

// Every weight byte's value, computed once, so the inner loop does not divide.
struct WeightTable {
  // One entry for each value of a byte, so no weight can index outside the table. Byte 255 gives
  // exactly 1.
  FLOAT afWeights[256];
  WeightTable(void) {
    for (INDEX i = 0; i < 256; i++) afWeights[i] = FLOAT(i) / 255.0f;
  }
};
const WeightTable mdl_wtWeights;

inline const Matrix34f &BoneMatrix(const Matrix34f *pmBones, INDEX ctBones, UBYTE ubBone) {
  // A damaged mesh may name more bones than the surface has weight maps.
  return INDEX(ubBone) < ctBones ? pmBones[ubBone] : MTH_IDENTITY34;
}

// The matrix is three rows of four values, and the fourth of each row is the translation, added
// here in full.
struct Point {
  static void Apply(FLOAT *pfOut, const Matrix34f &m, FLOAT x, FLOAT y, FLOAT z) {
    pfOut[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3];
    pfOut[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z + m.m[7];
    pfOut[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z + m.m[11];
  }
};
// Leaves out the translation, because a direction has no position to move.
struct Direction {
  static void Apply(FLOAT *pfOut, const Matrix34f &m, FLOAT x, FLOAT y, FLOAT z) {
    pfOut[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z;
    pfOut[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z;
    pfOut[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z;
  }
};

// The sum of each bone's result in weight order, the last weight being one
// minus the others; components past the third are copied.
template <INDEX ctWeights, class Kind, INDEX ctComponents>
void SkinStream(FLOAT *pfOut, const FLOAT *pfIn, const UBYTE *pubWeights, const UBYTE *pubBones, INDEX ctVertices,
                const Matrix34f *pmBones, INDEX ctBones) {
  const FLOAT *afW = mdl_wtWeights.afWeights;
  for (INDEX iv = 0; iv < ctVertices; iv++) {
    const FLOAT *pf = pfIn + iv * ctComponents;
    FLOAT *pfo = pfOut + iv * ctComponents;
    // The input is read before the output of the same vertex is written, so both may be the same
    // array.
    const FLOAT x = pf[0], y = pf[1], z = pf[2];
    // Bone and weight bytes come four to a vertex even when fewer are used, so the stride does not
    // depend on ctWeights.
    const UBYTE *pubB = pubBones + iv * 4;
    // A single bone takes the whole vertex. The weight bytes are not read and may be null.
    if constexpr (ctWeights == 1) {
      Kind::Apply(pfo, BoneMatrix(pmBones, ctBones, pubB[0]), x, y, z);
    } else {
      const UBYTE *pubW = pubWeights + iv * 4;
      FLOAT afA[ctWeights];
      FLOAT fLast = 1.0f;
      // The last weight takes whatever is left, so the sum stays one even when a mesh stores more
      // weights than are used. Bytes 128, 64 and 63 give about 0.502, 0.251 and 0.247 with three
      // weights, but 0.502 and 0.498 with two.
      for (INDEX w = 0; w < ctWeights - 1; w++) {
        afA[w] = afW[pubW[w]];
        fLast = fLast - afA[w];
      }
      afA[ctWeights - 1] = fLast;
      FLOAT afR[3], afSum[3];
      Kind::Apply(afR, BoneMatrix(pmBones, ctBones, pubB[0]), x, y, z);
      afSum[0] = afA[0] * afR[0];
      afSum[1] = afA[0] * afR[1];
      afSum[2] = afA[0] * afR[2];
      for (INDEX w = 1; w < ctWeights; w++) {
        Kind::Apply(afR, BoneMatrix(pmBones, ctBones, pubB[w]), x, y, z);
        afSum[0] = afSum[0] + afA[w] * afR[0];
        afSum[1] = afSum[1] + afA[w] * afR[1];
        afSum[2] = afSum[2] + afA[w] * afR[2];
      }
      pfo[0] = afSum[0];
      pfo[1] = afSum[1];
      pfo[2] = afSum[2];
    }
    if constexpr (ctComponents == 4) pfo[3] = pf[3];
  }
}

template <class Kind, INDEX ctComponents>
void SkinAny(FLOAT *pfOut, const FLOAT *pfIn, const UBYTE *pubWeights, const UBYTE *pubBones, INDEX ctVertices,
             const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights) {
  // Turns the run-time count into a template argument. Counts outside the range fall to the
  // nearest end: 0 works as 1, and 7 as 4.
  switch (std::clamp(ctWeights, INDEX(1), INDEX(4))) {
    case 1: return SkinStream<1, Kind, ctComponents>(pfOut, pfIn, pubWeights, pubBones, ctVertices, pmBones, ctBones);
    case 2: return SkinStream<2, Kind, ctComponents>(pfOut, pfIn, pubWeights, pubBones, ctVertices, pmBones, ctBones);
    case 3: return SkinStream<3, Kind, ctComponents>(pfOut, pfIn, pubWeights, pubBones, ctVertices, pmBones, ctBones);
    default: return SkinStream<4, Kind, ctComponents>(pfOut, pfIn, pubWeights, pubBones, ctVertices, pmBones, ctBones);
  }
}

// Unlike the morph step this copies nothing in, as the kernels write every element themselves.
template <class T> T *Scratch(CStaticStackArray<T> &a, INDEX ct) {
  a.Reserve(ct);
  return ct > 0 ? &a[0] : nullptr;
}
}  // namespace

// The vectors are walked as flat floats, so Vector3f must be exactly x, y and z without padding.
// The same holds for the four floats of a tangent.
void mdlSkinPositions(Vector3f *pvOut, const Vector3f *pvIn, const UBYTE *pubWeights, const UBYTE *pubBones,
                      INDEX ctVertices, const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights) {
  SkinAny<Point, 3>(&pvOut->x, &pvIn->x, pubWeights, pubBones, ctVertices, pmBones, ctBones, ctWeights);
}

void mdlSkinNormals(Vector3f *pvOut, const Vector3f *pvIn, const UBYTE *pubWeights, const UBYTE *pubBones,
                    INDEX ctVertices, const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights) {
  SkinAny<Direction, 3>(&pvOut->x, &pvIn->x, pubWeights, pubBones, ctVertices, pmBones, ctBones, ctWeights);
}

void mdlSkinTangents(Vector4f *pvOut, const Vector4f *pvIn, const UBYTE *pubWeights, const UBYTE *pubBones,
                     INDEX ctVertices, const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights) {
  SkinAny<Direction, 4>(&pvOut->x, &pvIn->x, pubWeights, pubBones, ctVertices, pmBones, ctBones, ctWeights);
}

BOOL mdlIsSkinnedByGraphics(void) {
  const CurrentSurface &cs = mdl_csCurrent;
  // The limit itself is excluded: with a limit of 32, a surface of 31 weight maps is left to the
  // graphics device and one of 32 is skinned here.
  return mdl_mpsPass.mps_bHardwareSkinning && cs.cs_ctWeightMaps < cs.cs_ctBoneMatrixLimit;
}

void SkinSurface(void) {
  CurrentSurface &cs = mdl_csCurrent;
  const INDEX ctMaps = cs.cs_ctWeightMaps;
  if (ctMaps <= 0 || mdlIsSkinnedByGraphics()) return;
  CProfileSampleManual psm;
  if (prf_bShowProfiler) prfBeginScope("SkinSurface()", 0.0f);

  // Writes the limited value back to the global setting, so a 9 reads as 4 from here on. The pass
  // can only lower the count further: a setting of 2 with a pass of 4 gives 2.
  mdl_iMaxWeightsPerVertex = std::clamp(mdl_iMaxWeightsPerVertex, INDEX(1), INDEX(4));
  const INDEX ctWeights = std::min(mdl_iMaxWeightsPerVertex, mdl_mpsPass.mps_ctWeightsPerVertex);
  // Without the bytes that name the bones (and weigh them) there is nothing
  // to skin with.
  if (cs.cs_pubBoneIndices == nullptr || (ctWeights > 1 && cs.cs_pubBoneWeights == nullptr)) return;

  const INDEX ct = cs.cs_ctVertices;
  if (cs.cs_pvPositions != nullptr) {
    Vector3f *pv = Scratch(mdl_avSkinPositions, ct);
    mdlSkinPositions(pv, cs.cs_pvPositions, cs.cs_pubBoneWeights, cs.cs_pubBoneIndices, ct, cs.cs_pmWeightMaps, ctMaps,
                     ctWeights);
    // The surface changes to the new stream only after the kernel has read the old one.
    cs.cs_pvPositions = pv;
  }
  if (cs.cs_pvNormals != nullptr) {
    Vector3f *pv = Scratch(mdl_avSkinNormals, ct);
    mdlSkinNormals(pv, cs.cs_pvNormals, cs.cs_pubBoneWeights, cs.cs_pubBoneIndices, ct, cs.cs_pmWeightMaps, ctMaps,
                   ctWeights);
    cs.cs_pvNormals = pv;
  }
  if (cs.cs_pvTangents != nullptr) {
    Vector4f *pv = Scratch(mdl_avSkinTangents, ct);
    mdlSkinTangents(pv, cs.cs_pvTangents, cs.cs_pubBoneWeights, cs.cs_pubBoneIndices, ct, cs.cs_pmWeightMaps, ctMaps,
                    ctWeights);
    cs.cs_pvTangents = pv;
  }
}

void mdlDeformSurface(void) {
  // Morphing must come first: its targets are in the space of the base vertices, before any bone
  // has moved them.
  MorphSurface();
  SkinSurface();
  CurrentSurface &cs = mdl_csCurrent;
  const SLONG ct = cs.cs_ctVertices;
  // The pointers are compared, not the contents. An untouched stream gets no temporary buffer,
  // while a changed one takes three floats of 4 bytes per vertex, or 1200 bytes for 100 vertices;
  // tangents take 16 bytes each.
  if (cs.cs_pvPositions != cs.cs_pvLockedPositions) {
    cs.cs_aulTempBuffers[STB_POSITIONS] = gfxCreateBuffer(ct * 12, GFX_SYSTEM, cs.cs_pvPositions);
  }
  if (cs.cs_pvNormals != cs.cs_pvLockedNormals) {
    cs.cs_aulTempBuffers[STB_NORMALS] = gfxCreateBuffer(ct * 12, GFX_SYSTEM, cs.cs_pvNormals);
  }
  if (cs.cs_pvTangents != cs.cs_pvLockedTangents) {
    cs.cs_aulTempBuffers[STB_TANGENTS] = gfxCreateBuffer(ct * 16, GFX_SYSTEM, cs.cs_pvTangents);
  }
}

// The result may point into a scratch array, and then lasts only until another surface is
// deformed.
const Vector3f *mdlGetCurrentPositions(void) { return mdl_csCurrent.cs_pvPositions; }

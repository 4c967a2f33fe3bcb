/*
 * Blends the current surface's positions, normals and tangents towards its morph maps.
 * MorphSurface copies each stream that is present into a scratch array and points the surface at
 * the copy, so the source data stays unchanged and later steps read the morphed vertices. The
 * morphs then run in array order, each on the result of the one before, and unit lengths are
 * restored once at the end.
 */
#include <cmath>
#include <cstring>

#include "core/containers/static_stack_array.h"
#include "core/profiler/profiler.h"
#include "engine/model/model_surface.h"
#include "engine/model/render_mesh.h"
#include "engine/model/surface_skinning.h"

namespace {
// Shared by all surfaces: the next morphed surface overwrites these arrays, so pointers into them
// must be used up before then.
CStaticStackArray<Vector3f> mdl_avMorphPositions;
CStaticStackArray<Vector3f> mdl_avMorphNormals;
CStaticStackArray<Vector4f> mdl_avMorphTangents;

// Morphs below this weight are not worth the pass over their vertices.
constexpr FLOAT MDL_MIN_MORPH_WEIGHT = 0.001f;

// The source must lie outside the scratch array, since Reserve comes first and memcpy allows no
// overlap. A count of zero gives null, because there is no first element to point at.
template <class T> T *CopyToScratch(CStaticStackArray<T> &a, const T *pSource, INDEX ct) {
  a.Reserve(ct);
  if (ct <= 0) return nullptr;
  std::memcpy(&a[0], pSource, sizeof(T) * size_t(ct));
  return &a[0];
}

inline void AddRelative(FLOAT *pf, const FLOAT *pfOffset, FLOAT fWeight, INDEX ct) {
  for (INDEX i = 0; i < ct; i++) pf[i] = pf[i] + fWeight * pfOffset[i];
}
// Closes the given fraction of the remaining gap: 2 towards 6 at weight 0.25 gives 3. A second
// morph starts from that 3, so the order of absolute morphs matters.
inline void MoveTowards(FLOAT *pf, const FLOAT *pfTarget, FLOAT fWeight, INDEX ct) {
  for (INDEX i = 0; i < ct; i++) pf[i] = pf[i] + (pfTarget[i] - pf[i]) * fWeight;
}

inline void Scale3(FLOAT *pf) {
  const FLOAT s = pf[0] * pf[0] + pf[1] * pf[1] + pf[2] * pf[2];
  // A zero length gives no direction to scale, so the vector stays as it is.
  if (s == 0.0f) return;
  const FLOAT r = mdlApproxRecipSqrt(s);
  pf[0] = pf[0] * r;
  pf[1] = pf[1] * r;
  pf[2] = pf[2] * r;
}
}  // namespace

FLOAT mdlApproxRecipSqrt(FLOAT fSquared) {
  ULONG ulBits;
  std::memcpy(&ulBits, &fSquared, sizeof(ulBits));
  // Halving the bits roughly halves the exponent, and subtracting negates it, which gives the
  // first guess. For 4 the guess is about 0.483, and the step below brings it to about 0.499,
  // where the exact answer is 0.5. The input must be positive.
  ulBits = 0x5F3759DFu - (ulBits >> 1);
  FLOAT y;
  std::memcpy(&y, &ulBits, sizeof(y));
  return y * (1.5f - 0.5f * fSquared * y * y);
}

void mdlApplyMorph(Vector3f *pvPositions, Vector3f *pvNormals, Vector4f *pvTangents, const CSurfaceMorphMap &smm,
                   FLOAT fWeight) {
  const INDEX ct = smm.smm_aulIndices.Count();
  for (INDEX k = 0; k < ct; k++) {
    // Entry k of the target arrays belongs to vertex v, so a map may list just the vertices it
    // moves. Each v must be below the vertex count of the streams, and each target array used
    // needs an entry for every index.
    const ULONG v = smm.smm_aulIndices[k];
    if (smm.smm_bRelative) {
      if (pvPositions != nullptr) AddRelative(&pvPositions[v].x, &smm.smm_avPositions[k].x, fWeight, 3);
      if (pvNormals != nullptr) AddRelative(&pvNormals[v].x, &smm.smm_avNormals[k].x, fWeight, 3);
      if (pvTangents != nullptr) AddRelative(&pvTangents[v].x, &smm.smm_avTangents[k].x, fWeight, 4);
    } else {
      if (pvPositions != nullptr) MoveTowards(&pvPositions[v].x, &smm.smm_avPositions[k].x, fWeight, 3);
      if (pvNormals != nullptr) MoveTowards(&pvNormals[v].x, &smm.smm_avNormals[k].x, fWeight, 3);
      if (pvTangents != nullptr) MoveTowards(&pvTangents[v].x, &smm.smm_avTangents[k].x, fWeight, 4);
    }
  }
}

void mdlRenormalizeNormals(Vector3f *pvNormals, INDEX ctVertices) {
  for (INDEX i = 0; i < ctVertices; i++) Scale3(&pvNormals[i].x);
}

void mdlRenormalizeTangents(Vector4f *pvTangents, INDEX ctVertices) {
  for (INDEX i = 0; i < ctVertices; i++) {
    Scale3(&pvTangents[i].x);
    // Blending can leave w between the two signs: from 1 towards -1 at weight 0.25 it becomes 0.5,
    // which returns to 1 here.
    pvTangents[i].w = std::signbit(pvTangents[i].w) ? -1.0f : 1.0f;
  }
}

void MorphSurface(void) {
  CurrentSurface &cs = mdl_csCurrent;
  if (!cs.cs_bMorph) return;
  CProfileSampleManual psm;
  if (prf_bShowProfiler) prfBeginScope("MorphSurface()", 0.0f);

  const INDEX ct = cs.cs_ctVertices;
  Vector3f *pvPositions = nullptr, *pvNormals = nullptr;
  Vector4f *pvTangents = nullptr;
  // The surface is redirected before any weight is looked at, so its streams count as changed even
  // if every morph below is skipped.
  if (cs.cs_pvPositions != nullptr)
    cs.cs_pvPositions = pvPositions = CopyToScratch(mdl_avMorphPositions, cs.cs_pvPositions, ct);
  if (cs.cs_pvNormals != nullptr) cs.cs_pvNormals = pvNormals = CopyToScratch(mdl_avMorphNormals, cs.cs_pvNormals, ct);
  if (cs.cs_pvTangents != nullptr)
    cs.cs_pvTangents = pvTangents = CopyToScratch(mdl_avMorphTangents, cs.cs_pvTangents, ct);

  for (INDEX i = 0; i < cs.cs_asmMorphs.Count(); i++) {
    const SurfaceMorph &sm = cs.cs_asmMorphs[i];
    // The test also skips negative weights.
    if (sm.sm_fWeight >= MDL_MIN_MORPH_WEIGHT && sm.sm_psmm != nullptr) {
      mdlApplyMorph(pvPositions, pvNormals, pvTangents, *sm.sm_psmm, sm.sm_fWeight);
    }
  }
  // Done after the loop because blending changes lengths, and later morphs would undo an earlier
  // correction.
  if (pvNormals != nullptr) mdlRenormalizeNormals(pvNormals, ct);
  if (pvTangents != nullptr) mdlRenormalizeTangents(pvTangents, ct);
}

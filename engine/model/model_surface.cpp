/*
 * Opens one render mesh, then one surface of it at a time, for reading by the processor, and gives
 * everything back afterwards. An element path is turned into a buffer handle and a lock of just
 * the surface's vertices or indices; the pointer and the handle are both kept in mdl_csCurrent,
 * and unlocking works from the kept handles. Surface paths are looked up in the current mesh, so
 * that mesh must be opened before its surfaces.
 */
#include "engine/model/model_surface.h"

#include "engine/model/precache_tables.h"
#include "engine/model/render_mesh.h"
#include "engine/render/resolve_in_place.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffers.h"

// The element mask limits both locking and unlocking, so it has to stay the same between
// mdlBeginSurface and mdlUnlockSurfaceElements; an element masked out in between stays locked
// until mdlEndSurface.
ModelPassState mdl_mpsPass;
CurrentSurface mdl_csCurrent;

namespace {
struct ElementFormat {
  SLONG ef_slSize;
  GfxUsageType ef_eFormat;
};
// Index 2 has no element of its own in any mesh; it is the 8-byte format
// that no other index names.
// clang-format off
constexpr ElementFormat mdl_aefFormats[] = {
  {4, GFX_UBYTE4N}, {4, GFX_SWORD2}, {8, GFX_SWORD4}, {4, GFX_FLOAT}, {8, GFX_FLOAT2}, {12, GFX_FLOAT3},
  {16, GFX_FLOAT4}, {2, GFX_UWORD}, {4, GFX_ULONG}, {4, GFX_UBYTE4}, {4, GFX_COLOR},
};
// clang-format on
constexpr INDEX MDL_FORMAT_INDEX16 = 7;
constexpr INDEX MDL_FORMAT_INDEX32 = 8;

// The current render mesh and its buffers' handles.
CRenderMesh *mdl_prmCurrent = nullptr;
CStaticStackArray<ULONG> mdl_aulVertexBuffers;
CStaticStackArray<ULONG> mdl_aulIndexBuffers;

// Turns a holder number into a buffer handle. The number can come from an element path, so one out
// of range gives 0, the same answer as a holder whose buffer does not resolve.
ULONG HolderHandle(CStaticArray<VBufferHolder> &avbh, INDEX i) {
  if (i < 0 || i >= avbh.Count()) return 0;
  CVertexBuffer *pvb = renResolveInPlace(avbh[i].vbh_vb);
  return pvb != nullptr ? pvb->vb_ulBuffer : 0;
}

const void *LockElement(ULONG ulBuffer, const CRenderMeshElementPath &rmep, INDEX ctElements) {
  SLONG slSize;
  GfxUsageType eFormat;
  if (ulBuffer == 0 || !mdlGetElementFormat(rmep, slSize, eFormat)) return nullptr;
  // Counts come from files: a length that a negative count or a wrapped
  // product would give is refused, not taken as the whole buffer.
  const SQUAD sqLength = SQUAD(slSize) * ctElements;
  // Both values are cast to SLONG for the lock and must not turn negative there. For example,
  // 134217728 elements of 16 bytes make 2147483648 bytes, one more than the limit, and are
  // refused.
  if (ctElements < 0 || sqLength > 0x7FFFFFFF || rmep.rmep_ulOffset > 0x7FFFFFFFu) return nullptr;
  return gfxLockBuffer(ulBuffer, GFX_READONLY, SLONG(sqLength), SLONG(rmep.rmep_ulOffset));
}

ULONG PathBuffer(const CRenderMeshElementPath &rmep, CRenderMesh *prm, BOOL bIndex) {
  if (prm == nullptr) return 0;
  return HolderHandle(bIndex ? prm->rm_avbIndexBuffers : prm->rm_avbVertexBuffers, rmep.rmep_ubIndex);
}

// Locks one vertex element of the current surface for the processor, which
// reads exactly slSize bytes per vertex; FALSE when it could not.
template <class T>
BOOL LockForProcessor(const CRenderMeshElementPath &rmep, SLONG slSize, SurfaceLockedElement eSlot, const T *&pt) {
  CurrentSurface &cs = mdl_csCurrent;
  SLONG slFormatSize;
  GfxUsageType eFormat;
  // The caller reads through a typed pointer with a fixed stride. Positions want 12 bytes, so a
  // mesh that stores them in an 8- or 16-byte format fails here rather than being read out of
  // step.
  if (!mdlGetElementFormat(rmep, slFormatSize, eFormat) || slFormatSize != slSize) return FALSE;
  const ULONG ulBuffer = PathBuffer(rmep, mdl_prmCurrent, FALSE);
  pt = static_cast<const T *>(LockElement(ulBuffer, rmep, cs.cs_ctVertices));
  if (pt == nullptr) return FALSE;
  // Recorded only after the lock succeeded, so a filled slot means that one unlock is owed.
  cs.cs_aulLocked[eSlot] = ulBuffer;
  return TRUE;
}
}  // namespace

BOOL mdlGetElementFormat(const CRenderMeshElementPath &rmep, SLONG &slSize, GfxUsageType &eFormat) {
  // Bit 7 is not part of the format number: a type of 0x85 gives 5, which is three floats in 12
  // bytes.
  const INDEX i = rmep.rmep_ubType & 0x7F;
  if (i >= INDEX(sizeof(mdl_aefFormats) / sizeof(mdl_aefFormats[0]))) return FALSE;
  slSize = mdl_aefFormats[i].ef_slSize;
  eFormat = mdl_aefFormats[i].ef_eFormat;
  return TRUE;
}

const void *mdlLockVertexElement(const CRenderMeshElementPath &rmep, CRenderMesh *prm, INDEX ctElements) {
  return LockElement(PathBuffer(rmep, prm, FALSE), rmep, ctElements);
}

const void *mdlLockIndexElement(const CRenderMeshElementPath &rmep, CRenderMesh *prm, INDEX ctElements) {
  return LockElement(PathBuffer(rmep, prm, TRUE), rmep, ctElements);
}

void mdlBeginMesh(INDEX iMesh) {
  PrecachedMesh &pms = mdlGetPrecachedMesh(iMesh);
  mdl_prmCurrent = pms.pms_prm;
  mdl_aulVertexBuffers.ssa_ctUsed = 0;
  mdl_aulIndexBuffers.ssa_ctUsed = 0;
  if (mdl_prmCurrent == nullptr) return;
  for (INDEX i = 0; i < mdl_prmCurrent->rm_avbVertexBuffers.Count(); i++) {
    // A holder without a buffer still adds its 0, so that positions in the list match the holder
    // numbers.
    mdl_aulVertexBuffers.Push(HolderHandle(mdl_prmCurrent->rm_avbVertexBuffers, i));
  }
  for (INDEX i = 0; i < mdl_prmCurrent->rm_avbIndexBuffers.Count(); i++) {
    mdl_aulIndexBuffers.Push(HolderHandle(mdl_prmCurrent->rm_avbIndexBuffers, i));
  }
}

void mdlResetMeshBuffers(void) {
  mdl_prmCurrent = nullptr;
  mdl_aulVertexBuffers.ssa_ctUsed = 0;
  mdl_aulIndexBuffers.ssa_ctUsed = 0;
}

ULONG mdlGetMeshVertexBuffer(INDEX i) {
  return i >= 0 && i < mdl_aulVertexBuffers.Count() ? mdl_aulVertexBuffers[i] : 0;
}

ULONG mdlGetMeshIndexBuffer(INDEX i) { return i >= 0 && i < mdl_aulIndexBuffers.Count() ? mdl_aulIndexBuffers[i] : 0; }

const ULONG *mdlGetLockedIndices32(void) { return mdl_csCurrent.cs_pulIndices32; }
const UWORD *mdlGetLockedIndices16(void) { return mdl_csCurrent.cs_puwIndices16; }

// Fills mdl_csCurrent in two stages: counts, weight maps and morphs from the precache tables, then
// the locks. A failed lock does not stop the ones after it; the result only tells that at least
// one failed.
BOOL mdlBeginSurface(INDEX iSurface, ULONG ulMask) {
  CurrentSurface &cs = mdl_csCurrent;
  const PrecachedSurface &ps = mdlGetPrecachedSurface(iSurface);
  const PrecachedModel &pm = mdlGetPrecachedModel(mdlGetPrecachedMesh(ps.ps_iMesh).pms_iModel);
  CRenderMeshSurface *prms = ps.ps_prms;
  cs.cs_iSurface = iSurface;
  cs.cs_prms = prms;
  cs.cs_ctVertices = CRenderMeshSurface::GetVertexCount(prms);
  cs.cs_ctTriangles = CRenderMeshSurface::GetTriangleCount(prms);

  // What the deformers read of the precached model.
  const BOOL bAnimated = pm.pm_bAnimated;
  cs.cs_ctWeightMaps = (bAnimated && pm.pm_ctBones >= 1) ? ps.ps_ctWeightMaps : 0;
  // With no weight maps the pointer stays null, because the first-map index need not name an entry
  // then.
  cs.cs_pmWeightMaps = cs.cs_ctWeightMaps > 0 ? &mdlGetWeightMapMatrix(ps.ps_iFirstWeightMap) : nullptr;
  cs.cs_bMorph = bAnimated && ps.ps_bMorphActive;
  cs.cs_asmMorphs.ssa_ctUsed = 0;
  for (INDEX i = 0; i < ps.ps_ctMorphs; i++) {
    const PrecachedMorph &pmo = mdlGetPrecachedMorph(ps.ps_iFirstMorph + i);
    cs.cs_asmMorphs.Push() = {pmo.pmo_fWeight, pmo.pmo_psmm};
  }
  if (prms == nullptr) return FALSE;

  ulMask &= mdl_mpsPass.mps_ulElementMask;
  BOOL bLocked = TRUE;
  if ((ulMask & SEM_INDICES) && prms->rms_rmepIndices.IsPresent()) {
    const CRenderMeshElementPath &rmep = prms->rms_rmepIndices;
    const INDEX iFormat = rmep.rmep_ubType & 0x7F;
    if (iFormat == MDL_FORMAT_INDEX32 || iFormat == MDL_FORMAT_INDEX16) {
      const ULONG ulBuffer = PathBuffer(rmep, mdl_prmCurrent, TRUE);
      const void *pv = LockElement(ulBuffer, rmep, cs.cs_ctTriangles * 3);
      if (pv != nullptr) {
        cs.cs_aulLocked[SLE_INDICES] = ulBuffer;
        if (iFormat == MDL_FORMAT_INDEX32) cs.cs_pulIndices32 = static_cast<const ULONG *>(pv);
        if (iFormat == MDL_FORMAT_INDEX16) cs.cs_puwIndices16 = static_cast<const UWORD *>(pv);
      } else {
        bLocked = FALSE;
      }
    }
  }
  const auto Lock = [&](ULONG ulBit, const CRenderMeshElementPath &rmep, SLONG slSize, SurfaceLockedElement eSlot,
                        auto *&pt) {
    // An element that was not asked for, or that the surface lacks, is no failure; its pointer
    // stays null.
    if (!(ulMask & ulBit) || !rmep.IsPresent()) return;
    if (!LockForProcessor(rmep, slSize, eSlot, pt)) bLocked = FALSE;
  };
  Lock(SEM_POSITIONS, prms->rms_rmepPositions, 12, SLE_POSITIONS, cs.cs_pvLockedPositions);
  Lock(SEM_NORMALS, prms->rms_rmepNormals, 12, SLE_NORMALS, cs.cs_pvLockedNormals);
  Lock(SEM_TANGENTS, prms->rms_rmepTangents, 16, SLE_TANGENTS, cs.cs_pvLockedTangents);
  Lock(SEM_BONE_WEIGHTS, prms->rms_rmepBoneWeights, 4, SLE_BONE_WEIGHTS, cs.cs_pubBoneWeights);
  Lock(SEM_BONE_INDICES, prms->rms_rmepBoneIndices, 4, SLE_BONE_INDICES, cs.cs_pubBoneIndices);
  if (ulMask & SEM_UV_MAPS) {
    // The count is held to 0..8, since the pointer array has eight places and the lock slots run
    // from SLE_UV_MAP0 (6) to 13. A stored count of 12 gives 8.
    cs.cs_ctUVMaps = prms->rms_ctUVMaps < 0 ? 0 : (prms->rms_ctUVMaps > 8 ? 8 : prms->rms_ctUVMaps);
    for (INDEX i = 0; i < cs.cs_ctUVMaps; i++) {
      const CRenderMeshElementPath &rmep = prms->rms_armepUVMaps[i];
      if (!rmep.IsPresent()) continue;
      const ULONG ulBuffer = PathBuffer(rmep, mdl_prmCurrent, FALSE);
      cs.cs_apvUVMaps[i] = LockElement(ulBuffer, rmep, cs.cs_ctVertices);
      if (cs.cs_apvUVMaps[i] == nullptr) {
        bLocked = FALSE;
      } else {
        cs.cs_aulLocked[SLE_UV_MAP0 + i] = ulBuffer;
      }
    }
  }
  // Until a deformer puts its own output here, the current streams are the mesh's locked data, so
  // they must be read before these elements are unlocked.
  cs.cs_pvPositions = cs.cs_pvLockedPositions;
  cs.cs_pvNormals = cs.cs_pvLockedNormals;
  cs.cs_pvTangents = cs.cs_pvLockedTangents;
  return bLocked;
}

void mdlUnlockSurfaceElements(ULONG ulMask) {
  CurrentSurface &cs = mdl_csCurrent;
  ulMask &= mdl_mpsPass.mps_ulElementMask;
  const auto Unlock = [&](ULONG ulBit, SurfaceLockedElement eSlot) {
    // A cleared slot is skipped, so a second call with the same mask unlocks nothing twice.
    if (!(ulMask & ulBit) || cs.cs_aulLocked[eSlot] == 0) return;
    gfxUnlockBuffer(cs.cs_aulLocked[eSlot]);
    cs.cs_aulLocked[eSlot] = 0;
  };
  Unlock(SEM_INDICES, SLE_INDICES);
  Unlock(SEM_POSITIONS, SLE_POSITIONS);
  Unlock(SEM_NORMALS, SLE_NORMALS);
  Unlock(SEM_TANGENTS, SLE_TANGENTS);
  Unlock(SEM_BONE_WEIGHTS, SLE_BONE_WEIGHTS);
  Unlock(SEM_BONE_INDICES, SLE_BONE_INDICES);
  for (INDEX i = 0; i < 8; i++) Unlock(SEM_UV_MAPS, SurfaceLockedElement(SLE_UV_MAP0 + i));
  if (ulMask & SEM_INDICES) cs.cs_pulIndices32 = nullptr, cs.cs_puwIndices16 = nullptr;
  if (ulMask & SEM_POSITIONS) cs.cs_pvLockedPositions = nullptr;
  if (ulMask & SEM_NORMALS) cs.cs_pvLockedNormals = nullptr;
  if (ulMask & SEM_TANGENTS) cs.cs_pvLockedTangents = nullptr;
  if (ulMask & SEM_BONE_WEIGHTS) cs.cs_pubBoneWeights = nullptr;
  if (ulMask & SEM_BONE_INDICES) cs.cs_pubBoneIndices = nullptr;
  if (ulMask & SEM_UV_MAPS) {
    for (const void *&pv : cs.cs_apvUVMaps) pv = nullptr;
  }
}

// The handles live in the structure that is reset at the end, so unlocking and releasing come
// first. The current mesh stays set, ready for its next surface.
void mdlEndSurface(void) {
  CurrentSurface &cs = mdl_csCurrent;
  // Whatever is still locked (an unlock that an exception skipped) goes too.
  for (ULONG &ulBuffer : cs.cs_aulLocked) {
    if (ulBuffer != 0) gfxUnlockBuffer(ulBuffer);
    ulBuffer = 0;
  }
  for (ULONG &ulBuffer : cs.cs_aulTempBuffers) {
    if (ulBuffer != 0) gfxReleaseBuffer(ulBuffer);
    ulBuffer = 0;
  }
  // The morph list keeps its storage for the next surface.
  CStaticStackArray<SurfaceMorph> asmMorphs;
  asmMorphs.Swap(cs.cs_asmMorphs);
  asmMorphs.ssa_ctUsed = 0;
  // This replaces every field, the morph list included, which is why the list was swapped out
  // first.
  cs = CurrentSurface();
  cs.cs_asmMorphs.Swap(asmMorphs);
}

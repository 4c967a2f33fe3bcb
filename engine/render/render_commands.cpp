/*
 * Draws a frame by gathering commands into a view, sorting them by key and depth, and executing
 * them in that order. A command's constructor puts it on the list of the current view, so the
 * pointer that Activate sets decides where new commands land. Setup must run before Collect, since
 * it takes the list that collection fills, and Collect before Execute. A nested view is itself a
 * command on its parent's list, and it puts the parent's state back once it has collected and once
 * it has drawn. Scratch blocks and lists are rewound after the outermost view, so the next frame
 * reuses their memory.
 */
#include "engine/render/render_commands.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/code_guard.h"
#include "core/math/projection.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_hash.h"
#include "core/profiler/profiler.h"
#include "engine/render/frustum.h"
#include "engine/render/renderable.h"
#include "engine/render/rendering_domain.h"
#include "engine/render/vis_group.h"
#include "engine/world/world.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shader_streams.h"

CEntity *ren_penViewer = nullptr;
CRenderable *ren_preSoloRenderable = nullptr;

namespace {
// New commands read this in their constructor to find their parent; null means they belong to no
// view.
CViewRenCmd *ren_pvrcCurrent = nullptr;
Matrix34f ren_mView = MTH_IDENTITY34;
// Derived from ren_mView, so renSetViewMatrix changes the two together.
Vector3f ren_vCamera = {0.0f, 0.0f, 0.0f};

// Lists are allocated one by one, so a list handed out never moves while
// the pool grows.
struct CommandListPool {
  CStaticStackArray<CStaticStackArray<CRenCmd *> *> clp_apacLists;
  // Lists below this index are handed out; those from it onwards wait for reuse.
  INDEX clp_ctUsed = 0;
  ~CommandListPool() { Free(); }
  void Free(void) {
    for (INDEX i = 0; i < clp_apacLists.Count(); i++) delete clp_apacLists[i];
    clp_apacLists.Clear();
    clp_ctUsed = 0;
  }
  CStaticStackArray<CRenCmd *> *Take(void) {
    if (clp_ctUsed == clp_apacLists.Count()) {
      auto *pac = new CStaticStackArray<CRenCmd *>;
      pac->SetGrowStep(16);
      clp_apacLists.Push(pac);
    }
    CStaticStackArray<CRenCmd *> *pac = clp_apacLists[clp_ctUsed++];
    // The list may still count entries from an earlier use, so it is emptied on the way out rather
    // than when the pool is rewound.
    pac->ssa_ctUsed = 0;
    return pac;
  }
};
CommandListPool &ListPool(void) {
  static CommandListPool s_clp;
  return s_clp;
}

void BeginScope(const char *strName) {
  if (prf_bShowProfiler) prfBeginScope(strName, 0.0f);
}
void EndScope(void) {
  if (prf_bShowProfiler) prfEndScope();
}
void Sample(FLOAT fAmount) {
  if (prf_bShowProfiler) prfAddSample(fAmount, nullptr, 1);
}

constexpr INDEX CT_COLLECT_AHEAD = 8;

// What offering and culling read first: its class, flags, owner and
// placement.
void PrefetchRenderable(const CRenderable *pre) {
  __builtin_prefetch(pre);
  __builtin_prefetch(&pre->as_qvAbsPlacement);
  __builtin_prefetch(&pre->as_ulFlags);
}

// A view matrix maps p to R*p + t, and the camera is the point that lands on zero: p =
// -(transposed R)*t. The transpose stands in for the inverse, so the rotation must carry no scale.
// Without rotation, a t of (0, 0, -5) puts the camera at (0, 0, 5).
Vector3f CameraOf(const Matrix34f &mView) {
  const Matrix33f mRT = mthTransposeMatrix33(mView.Rotation());
  return -(mRT * mView.Column(3));
}

// The fog of the contributions: each weighs by how small its box is among
// them, times its strength.
void ApplyFog(CViewRenCmd &vrc, Matrix44f &mProjection) {
  const INDEX ct = vrc.vrc_afcFog.Count();
  if (ct == 0) return;
  FLOAT fMaxWeight = 0.0f;
  for (INDEX i = 0; i < ct; i++) fMaxWeight = std::max(fMaxWeight, vrc.vrc_afcFog[i].fc_fWeight);
  FLOAT fSumK = 0.0f, fSumStrength = 0.0f, fStart = 0.0f, fEnd = 0.0f, fFar = 0.0f;
  SQUAD aslSum[4] = {0, 0, 0, 0};
  for (INDEX i = 0; i < ct; i++) {
    const CFogContribution &fc = vrc.vrc_afcFog[i];
    // With weights 2 and 8 and strength 0.5 for both, k is (8/2)*0.5 = 2 for the small box and
    // (8/8)*0.5 = 0.5 for the large one, so the small box counts four times as much.
    const FLOAT k = (fMaxWeight / fc.fc_fWeight) * fc.fc_fStrength;
    // A zero weight gives infinity or NaN here; skipping it before the sums keeps one bad
    // contribution from spoiling the rest.
    if (!std::isfinite(k)) continue;
    fSumK += k;
    fSumStrength += fc.fc_fStrength;
    const INDEX aiChannel[4] = {fc.fc_iRed, fc.fc_iGreen, fc.fc_iBlue, fc.fc_iAlpha};
    for (INDEX c = 0; c < 4; c++) aslSum[c] += SQUAD(k * FLOAT(aiChannel[c]));
    fStart += k * fc.fc_fStart;
    fEnd += k * fc.fc_fEnd;
    fFar += k * fc.fc_fFar;
  }
  // Contributions of no strength (or no usable weight) make no fog, rather
  // than a division by zero.
  if (!(fSumK > 0.0f) || !std::isfinite(fSumK)) return;
  ULONG aulChannel[4];
  for (INDEX c = 0; c < 4; c++) {
    const FLOAT f = FLOAT(aslSum[c]) / fSumK;
    // Limited while still a float, because converting a negative or too large value to an integer
    // is undefined.
    aulChannel[c] = f >= 255.0f ? 255u : (f > 0.0f ? ULONG(f) : 0u);
  }
  fStart /= fSumK;
  fEnd /= fSumK;
  fFar /= fSumK;
  // A total strength below 1 stretches the fog: at 0.5, a start of 10 and an end of 100 become 5
  // and 200. The far distance moves out with the end.
  if (fSumStrength < 1.0f) {
    fStart *= fSumStrength;
    fEnd /= fSumStrength;
    fFar /= fSumStrength;
  }
  // Fog can only pull the far plane nearer, never push it out.
  if (fFar > 0.0f && fFar < mthGetFarDistance(mProjection)) {
    mProjection = mthSetProjectionDepthRange(mProjection, mthGetNearDistance(mProjection), fFar);
  }
  const COLOR col = aulChannel[3] << 24 | aulChannel[0] << 16 | aulChannel[1] << 8 | aulChannel[2];
  shaSetFog(col, fStart, fEnd);
  // Kept for nested views, whose Execute reads the parent's colour from here. The early returns
  // leave it as it was, which is 0 after Setup.
  vrc.vrc_colFog = col;
}
}  // namespace

// ---- commands

CRenCmd::CRenCmd(void) : rc_pvrcParent(ren_pvrcCurrent) {
  // A parent that has not been through Setup has no list yet; the command then keeps its parent
  // pointer but is neither sorted nor executed by it.
  if (rc_pvrcParent != nullptr && rc_pvrcParent->vrc_pacCommands != nullptr) {
    // Every collected object passes through the list before it is culled:
    // a view of many grows it by half rather than sixteen at a time.
    rc_pvrcParent->vrc_pacCommands->PushGrowing(this);
  }
}

CRenCmd::~CRenCmd() = default;

BOOL renCompareRenCmds(const CRenCmd *prcA, const CRenCmd *prcB) {
  const ULONG ulA = prcA->GetSortKey(), ulB = prcB->GetSortKey();
  if (ulA != ulB) return ulA < ulB;
  // Depths compare as floats, NaN after every number, so the order stays a
  // strict weak ordering for the sort.
  const FLOAT fA = prcA->rc_fDepth, fB = prcB->rc_fDepth;
  const bool bNaNA = std::isnan(fA), bNaNB = std::isnan(fB);
  // A number sorts before a NaN, and two NaNs count as equal because neither comes first.
  if (bNaNA || bNaNB) return !bNaNA && bNaNB;
  return fA < fB;
}

// ---- scratch pool

void *CRenScratchPool::Allocate(size_t sizeBytes) {
  // Rounds up to a multiple of 16: 1 becomes 16, 16 stays and 17 becomes 32.
  sizeBytes = (sizeBytes + 15) & ~size_t(15);
  // An empty request still takes space, so two allocations never share an address.
  if (sizeBytes == 0) sizeBytes = 16;
  // An index of -1 means there is no current block. When a block is left for another, its
  // remaining bytes stay unused until the next rewind.
  if (rsp_iCurrent < 0 || rsp_sizeBlock - rsp_sizeUsed < sizeBytes) {
    // After a rewind the blocks of earlier frames are reused in order; a
    // block too small for the request is passed over.
    INDEX iNext = rsp_iCurrent + 1;
    while (iNext < rsp_asbBlocks.Count() && rsp_asbBlocks[iNext].sb_sizeBytes < sizeBytes) iNext++;
    if (iNext >= rsp_asbBlocks.Count()) {
      CRenScratchBlock sb;
      // Sized from the request that did not fit: with the multiplier at 16, a request of 208 bytes
      // makes a block of 3328, room for sixteen like it.
      sb.sb_sizeBytes = sizeBytes * rsp_sizeMultiplier;
      sb.sb_pubData = static_cast<UBYTE *>(memAllocate(sb.sb_sizeBytes, nullptr));
      rsp_asbBlocks.Push(sb);
      iNext = rsp_asbBlocks.Count() - 1;
    }
    rsp_iCurrent = iNext;
    rsp_sizeBlock = rsp_asbBlocks[iNext].sb_sizeBytes;
    rsp_sizeUsed = 0;
  }
  void *pv = rsp_asbBlocks[rsp_iCurrent].sb_pubData + rsp_sizeUsed;
  rsp_sizeUsed += sizeBytes;
  rsp_pvLast = pv;
  return pv;
}

void CRenScratchPool::FreeLast(void *pv) {
  if (CODEGUARD_FAILS(pv != nullptr && pv == rsp_pvLast)) return;
  // The last allocation always lies in the current block, so its offset there is the fill level
  // from before it was made.
  rsp_sizeUsed = size_t(static_cast<UBYTE *>(pv) - rsp_asbBlocks[rsp_iCurrent].sb_pubData);
  // Only one step can be undone: another call is refused until something new has been allocated.
  rsp_pvLast = nullptr;
}

void CRenScratchPool::Rewind(void) {
  rsp_iCurrent = rsp_asbBlocks.Count() > 0 ? 0 : -1;
  rsp_sizeBlock = rsp_iCurrent >= 0 ? rsp_asbBlocks[0].sb_sizeBytes : 0;
  rsp_sizeUsed = 0;
  rsp_pvLast = nullptr;
}

void CRenScratchPool::Clear(void) {
  // Only raw memory is released and no destructor runs, so the commands in the blocks must have
  // been destroyed before.
  for (INDEX i = 0; i < rsp_asbBlocks.Count(); i++) memFree(rsp_asbBlocks[i].sb_pubData);
  rsp_asbBlocks.Clear();
  rsp_sizeBlock = 0;
  rsp_sizeUsed = 0;
  rsp_pvLast = nullptr;
  rsp_iCurrent = -1;
}

size_t CRenScratchPool::GetAllocatedBytes(void) const {
  size_t size = 0;
  for (INDEX i = 0; i < rsp_asbBlocks.Count(); i++) size += rsp_asbBlocks[i].sb_sizeBytes;
  return size;
}

CRenScratchPool &renGetScratchPool(void) {
  static CRenScratchPool s_rsp;
  return s_rsp;
}

void *renAllocateRenCmd(size_t sizeBytes) { return renGetScratchPool().Allocate(sizeBytes); }

void renDeleteRenCmd(CRenCmd *prc) {
  if (prc == nullptr) return;
  CViewRenCmd *pvrc = prc->rc_pvrcParent;
  if (pvrc != nullptr && pvrc->vrc_pacCommands != nullptr) {
    CStaticStackArray<CRenCmd *> &ac = *pvrc->vrc_pacCommands;
    // On refusal the command stays alive and on its list.
    if (CODEGUARD_FAILS(ac.Count() > 0 && ac[ac.Count() - 1] == prc)) return;
    ac.ssa_ctUsed--;
  }
  prc->~CRenCmd();
  // The pool compares addresses, so the CRenCmd part must lie at the very start of the allocation.
  renGetScratchPool().FreeLast(prc);
}

void renInitCullingScratchPool(void) {
  renGetScratchPool().Clear();
  ListPool().Free();
  ListPool().clp_apacLists.SetGrowStep(16);
}

void renFreeCullingScratchPool(void) {
  renGetScratchPool().Clear();
  ListPool().Free();
}

INDEX renCountCommandLists(void) { return ListPool().clp_apacLists.Count(); }
INDEX renCountUsedCommandLists(void) { return ListPool().clp_ctUsed; }

// Nothing is destroyed here; the next allocations overwrite the old commands, so every view must
// be finished with first.
void renRewindRenderPools(void) {
  renGetScratchPool().Rewind();
  ListPool().clp_ctUsed = 0;
}

// ---- view state

CViewRenCmd *renGetCurrentViewCommand(void) { return ren_pvrcCurrent; }
const Matrix34f &renGetViewMatrix(void) { return ren_mView; }
void renSetViewMatrix(const Matrix34f &m) {
  ren_mView = m;
  ren_vCamera = CameraOf(m);
  renForgetWorldFrustum();
}
const Vector3f &renGetCameraPosition(void) { return ren_vCamera; }

void renSetDepthRange(FLOAT fNear, FLOAT fFar) {
  fNear = std::clamp(fNear, 0.0f, 0.999f);
  fFar = std::clamp(fFar, 0.001f, 1.0f);
  // The limit of 0.999 on near leaves room for this gap below 1. A near of 0.5 with a far of 0.2
  // gives 0.5 to 0.501.
  if (fFar < fNear + 0.001f) fFar = fNear + 0.001f;
  gfx_ftAPI.DepthRange(fNear, fFar);
}

void renResetViewState(void) {
  renSetDepthRange(0.0f, 1.0f);
  shaDisableFog();
}

ULONG renQueryKey(ULONG ulFirst, const ULONG *pulSecond) {
  UBYTE aub[8];
  size_t ct = 4;
  // Shifting the bytes out by hand gives the same key whatever the machine's byte order.
  for (INDEX i = 0; i < 4; i++) aub[i] = UBYTE(ulFirst >> (24 - 8 * i));
  if (pulSecond != nullptr) {
    for (INDEX i = 0; i < 4; i++) aub[4 + i] = UBYTE(*pulSecond >> (24 - 8 * i));
    ct = 8;
  }
  return ~mdUpdateCRC(0xFFFFFFFF, aub, ct);
}

// ---- view commands

CViewRenCmd::CViewRenCmd(void) { vrc_afcFog.SetGrowStep(16); }

CViewRenCmd::~CViewRenCmd() {
  if (vrc_pacCommands != nullptr) {
    CStaticStackArray<CRenCmd *> &ac = *vrc_pacCommands;
    // Nested views are on this list too, and their destructors do the same for their own lists, so
    // the whole tree below this view goes. The list itself stays with the pool.
    for (INDEX i = 0; i < ac.Count(); i++) ac[i]->~CRenCmd();
    ac.ssa_ctUsed = 0;
  }
  vrc_afcFog.Clear();
  if (ren_pvrcCurrent == this) ren_pvrcCurrent = rc_pvrcParent;
}

void CViewRenCmd::Setup(const Matrix34f &mView, const Matrix44f &mProjection, FLOAT fDepthNear, FLOAT fDepthFar,
                        ULONG ulSeed) {
  vrc_mView = mView;
  vrc_mProjection = mProjection;
  vrc_ulClearFlags = 7;
  vrc_fDepthNear = fDepthNear;
  vrc_fDepthFar = fDepthFar;
  const Plane4f plLeft = mthFrustumLeftPlane(mProjection);
  // The x of the left plane's normal is taken as the cosine of the half angle: 0.866 gives 30
  // degrees, a tangent of 0.577 and a cotangent of 1.732. The clamp keeps a value rounded just
  // past 1 from making acos return NaN.
  const FLOAT fAngle = std::acos(std::clamp(plLeft.x, -1.0f, 1.0f));
  vrc_fTanHalfFOV = std::tan(fAngle);
  vrc_fCotHalfFOV = 1.0f / vrc_fTanHalfFOV;
  // Mixing in the parent's key tells apart views that share a seed but sit in different parents;
  // the parent must therefore be set up first.
  vrc_ulQueryKey = renQueryKey(ulSeed, rc_pvrcParent != nullptr ? &rc_pvrcParent->vrc_ulQueryKey : nullptr);
  vrc_afcFog.ssa_ctUsed = 0;
  vrc_colFog = 0;
  vrc_pacCommands = ListPool().Take();
}

void CViewRenCmd::Activate(void) {
  ren_pvrcCurrent = this;
  renSetViewMatrix(vrc_mView);
  renSetFrustumPlanes(vrc_mProjection);
}

void CViewRenCmd::Collect(void) {
  BeginScope("CViewRenCmd::Collect");
  Activate();
  CWorld *pwo = wldGetCurrentWorld();
  CRenderingDomain *prd = pwo != nullptr ? pwo->wo_prdRendering : nullptr;
  // The solo renderable is asked directly, not through renCollectRenderable, and needs no current
  // world.
  if (ren_preSoloRenderable != nullptr) {
    ren_preSoloRenderable->Collect();
    Sample(1.0f);
  } else if (prd != nullptr) {
    Sample(FLOAT(prd->rd_creHiPriRenderables.Count()));
    for (INDEX i = 0; i < prd->rd_creHiPriRenderables.Count(); i++) {
      renCollectRenderable(prd->rd_creHiPriRenderables[i]);
    }
    Sample(FLOAT(prd->rd_creRootRenderables.Count()));
    const INDEX ct = prd->rd_creRootRenderables.Count();
    for (INDEX i = 0; i < ct; i++) {
      // The renderables lie scattered over the heap, and offering one reads
      // its flags, owner, placement and class first thing: a large view
      // would wait for memory at every renderable without asking ahead.
      if (i + CT_COLLECT_AHEAD < ct) PrefetchRenderable(prd->rd_creRootRenderables[i + CT_COLLECT_AHEAD]);
      renCollectRenderable(prd->rd_creRootRenderables[i]);
    }
  }
  // A nested view can be collected while its parent is still collecting. Activate overwrote the
  // shared view matrix and frustum, so the parent needs both back, not just the pointer.
  ren_pvrcCurrent = rc_pvrcParent;
  if (rc_pvrcParent != nullptr) rc_pvrcParent->Activate();
  EndScope();
}

void CViewRenCmd::Apply(void) {
  // Fog may shorten the far plane, so it works on a copy; Apply runs again after each nested view
  // and must start from the unchanged projection.
  Matrix44f mProjection = vrc_mProjection;
  ApplyFog(*this, mProjection);
  gfxSetViewMatrix(vrc_mView);
  gfx_vViewerPosition = CameraOf(vrc_mView);
  gfx_ftAPI.SetProjection(&mProjection);
  renSetDepthRange(vrc_fDepthNear, vrc_fDepthFar);
}

void CViewRenCmd::Execute(void) {
  COLOR colParentFog = 0;
  if (rc_pvrcParent != nullptr) {
    renResetViewState();
    colParentFog = rc_pvrcParent->vrc_colFog;
  }
  Apply();
  if (vrc_pacCommands != nullptr) {
    CStaticStackArray<CRenCmd *> &ac = *vrc_pacCommands;
    // Through a lambda the order's comparison is inlined into the sort
    // rather than called through a pointer at every step.
    if (ac.Count() > 1) {
      std::sort(&ac[0], &ac[0] + ac.Count(),
                [](const CRenCmd *prcA, const CRenCmd *prcB) { return renCompareRenCmds(prcA, prcB) != FALSE; });
    }
  }
  // Comes after Apply, so the view's own depth range is already set; flags of 0 keep what has been
  // drawn so far.
  if (vrc_ulClearFlags != 0) gfx_ftAPI.Clear(vrc_ulClearFlags, 0, 1.0f, 0);
  for (INDEX i = 0; vrc_pacCommands != nullptr && i < vrc_pacCommands->Count(); i++) {
    (*vrc_pacCommands)[i]->Execute();
  }
  // The nested view was drawn with its own fog only, so the parent's fog colour is blended over
  // the result; 0 means the parent has none.
  if (colParentFog != 0) {
    gfxSetPixelProjection();
    gfx_ftAPI.EnableDepthTest();
    gfx_ftAPI.DisableDepthWrite();
    gfx_ftAPI.DisableAlphaTest();
    gfuSetBlendType(GFU_BT_TRANSLUCENT);
    gfuFillDrawPort(colParentFog);
  }
  // Must precede the parent's Apply, which leaves the fog state alone when the parent has no
  // contributions; this view's fog would otherwise carry on into the parent's remaining commands.
  renResetViewState();
  if (rc_pvrcParent != nullptr) rc_pvrcParent->Apply();
}

void renRenderView(const Matrix34f &mView, const Matrix44f &mProjection, FLOAT fDepthNear, FLOAT fDepthFar,
                   ULONG ulSeed) {
  // The frame's view stands outside every other view.
  CViewRenCmd *pvrcOuter = ren_pvrcCurrent;
  // With no current view, the constructor below finds no parent and joins no list.
  ren_pvrcCurrent = nullptr;
  void *pv = renAllocateRenCmd(sizeof(CViewRenCmd));
  CViewRenCmd *pvrc = new (pv) CViewRenCmd;
  pvrc->Setup(mView, mProjection, fDepthNear, fDepthFar, ulSeed);
  pvrc->Collect();
  pvrc->Execute();
  // The command was built in scratch memory, so its destructor is called by hand; it also destroys
  // everything collected.
  pvrc->~CViewRenCmd();
  ren_pvrcCurrent = pvrcOuter;
  // Inside another view the pools still hold that view's commands, and a rewind would let new ones
  // overwrite them.
  if (pvrcOuter == nullptr) renRewindRenderPools();
}

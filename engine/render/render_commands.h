#pragma once
// Render commands: what a view collects from its renderables, sorts and
// executes. A view command holds the commands of one view; views may nest,
// so the commands of a frame form a tree. Commands live in a scratch pool
// that only ever takes back its most recent allocation; the frame's driver
// rewinds the pools once the outermost view is drawn.

#include <cstddef>

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "core/math/matrix.h"
#include "core/types.h"

class CEntity;
class CRenderable;
class CViewRenCmd;

// Flags in bits 24 to 26 of a command's key; the order sees only the low
// 24 bits.
constexpr ULONG RCF_ENCLOSES = 0x1000000;       // a command was culled in inside this one
constexpr ULONG RCF_ENCLOSEDDRAWN = 0x2000000;  // one of those was drawn
constexpr ULONG RCF_OCCLUSIONTEST = 0x4000000;  // tested with occlusion queries
constexpr ULONG RCF_SORTKEYMASK = 0xFFFFFF;

class CRenCmd {
public:
  CViewRenCmd *rc_pvrcParent = nullptr;
  ULONG rc_ulKey = 0;
  FLOAT rc_fDepth = 0.0f;

  // Joins the list of the current view command, when there is one.
  CRenCmd(void);
  // Destroys; the memory belongs to the scratch pool.
  virtual ~CRenCmd();
  CRenCmd(const CRenCmd &) = delete;
  CRenCmd &operator=(const CRenCmd &) = delete;
  virtual void Execute(void) = 0;

  ULONG GetSortKey(void) const { return rc_ulKey & RCF_SORTKEYMASK; }
  // The flags stay.
  void SetSortKey(ULONG ulSortKey) { rc_ulKey = (rc_ulKey & ~RCF_SORTKEYMASK) | (ulSortKey & RCF_SORTKEYMASK); }
};

// One contribution to a view's fog (haze effects add them).
struct CFogContribution {
  INDEX fc_iRed = 0, fc_iGreen = 0, fc_iBlue = 0, fc_iAlpha = 0;
  FLOAT fc_fStart = 0.0f, fc_fEnd = 0.0f, fc_fFar = 0.0f;
  FLOAT fc_fStrength = 0.0f;  // 0 to 1
  FLOAT fc_fWeight = 0.0f;    // positive: the size of the contributing box
};

class CViewRenCmd : public CRenCmd {
public:
  CStaticStackArray<CRenCmd *> *vrc_pacCommands = nullptr;  // from the list pool
  Matrix34f vrc_mView = MTH_IDENTITY34;
  Matrix44f vrc_mProjection = {};
  // Of the half field of view: converts distances to a zoom-independent
  // size, and scales visibility distances.
  FLOAT vrc_fTanHalfFOV = 0.0f;
  FLOAT vrc_fCotHalfFOV = 0.0f;
  ULONG vrc_ulClearFlags = 0;
  FLOAT vrc_fDepthNear = 0.0f;
  FLOAT vrc_fDepthFar = 1.0f;
  // Names this view (and the views around it) from frame to frame.
  ULONG vrc_ulQueryKey = 0;
  CStaticStackArray<CFogContribution> vrc_afcFog;
  COLOR vrc_colFog = 0;  // blended by the last application

  CViewRenCmd(void);
  // Destroys every command of the list (none is freed) and empties it.
  ~CViewRenCmd() override;

  void Setup(const Matrix34f &mView, const Matrix44f &mProjection, FLOAT fDepthNear, FLOAT fDepthFar, ULONG ulSeed);
  // Lets the current world's renderables add their commands to this view.
  void Collect(void);
  // Draws the view.
  void Execute(void) override;
  // Makes this view current for collection.
  void Activate(void);
  // Applies fog, matrices and depth range to the graphics API.
  void Apply(void);
};

// A pool of large blocks that commands are carved from.
struct CRenScratchBlock {
  UBYTE *sb_pubData = nullptr;
  size_t sb_sizeBytes = 0;
};

class CRenScratchPool {
public:
  CStaticStackArray<CRenScratchBlock> rsp_asbBlocks;
  size_t rsp_sizeBlock = 0;  // of the current block
  size_t rsp_sizeUsed = 0;   // in the current block
  void *rsp_pvLast = nullptr;
  size_t rsp_sizeMultiplier = 16;
  INDEX rsp_iCurrent = -1;  // the current block; later ones wait for reuse after a rewind

  CRenScratchPool(void) = default;
  ~CRenScratchPool() { Clear(); }
  CRenScratchPool(const CRenScratchPool &) = delete;
  CRenScratchPool &operator=(const CRenScratchPool &) = delete;

  // Sizes are rounded up to 16 bytes, so every command is aligned.
  void *Allocate(size_t sizeBytes);
  // Takes back the most recent allocation; anything else is a caller's fault.
  void FreeLast(void *pv);
  // Starts again at the first block, keeping every block for reuse.
  void Rewind(void);
  // Frees every block.
  void Clear(void);
  void Destroy(void) { Clear(); }
  size_t GetAllocatedBytes(void) const;
};

CRenScratchPool &renGetScratchPool(void);
// Memory for a command of the size.
void *renAllocateRenCmd(size_t sizeBytes);
// Takes back the command just made, which must be the last of its view's
// list and the pool's last allocation.
void renDeleteRenCmd(CRenCmd *prc);

// The pools at start-up, and their release at exit.
void renInitCullingScratchPool(void);
void renFreeCullingScratchPool(void);
// Lists handed out by the list pool (for reports and tests).
INDEX renCountCommandLists(void);
INDEX renCountUsedCommandLists(void);
// Rewinds the scratch pool and the list pool; only between frames.
void renRewindRenderPools(void);

// The order: the low 24 bits of the keys, then the depths (NaN last).
BOOL renCompareRenCmds(const CRenCmd *prcA, const CRenCmd *prcB);

// The renderer's view state while a view is collected.
CViewRenCmd *renGetCurrentViewCommand(void);
const Matrix34f &renGetViewMatrix(void);
void renSetViewMatrix(const Matrix34f &m);
const Vector3f &renGetCameraPosition(void);
// An entity whose own renderables are not collected; none by default.
extern CEntity *ren_penViewer;
// When set, collection asks only this renderable; none by default.
extern CRenderable *ren_preSoloRenderable;

// Depth range 0 to 1 and fog off.
void renResetViewState(void);
// The depth range with the library's limits: near in [0, 0.999], far in
// [0.001, 1] and at least 0.001 beyond near.
void renSetDepthRange(FLOAT fNear, FLOAT fFar);

// Draws one frame's view of the current world: makes the outermost view
// command, sets it up, collects, executes and destroys it, then rewinds the
// pools.
void renRenderView(const Matrix34f &mView, const Matrix44f &mProjection, FLOAT fDepthNear, FLOAT fDepthFar,
                   ULONG ulSeed);

// The standard CRC-32 of two 32-bit values, most significant byte first;
// the query keys of views and commands.
ULONG renQueryKey(ULONG ulFirst, const ULONG *pulSecond);

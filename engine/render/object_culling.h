#pragma once
// Whether a renderable is seen by the view being collected (distance,
// frustum, frozen visibility), the command that draws it, and the occlusion
// protocol of that command: last frame's query answer decides whether to
// draw, and this frame's query (of the object, or of its box while hidden)
// decides the next.

#include "core/color/color.h"
#include "core/math/box.h"
#include "core/math/oriented_box.h"
#include "core/math/quaternion.h"
#include "engine/render/render_commands.h"

class CRenderable;

class CRenderableRenCmd : public CRenCmd {
public:
  CRenderable *rrc_preRenderable = nullptr;
  QuatVect rrc_qvPlacement = {};
  // The camera distance times the view's half-field tangent, so that
  // zooming in lowers it.
  FLOAT rrc_fLODDistance = 0.0f;
  FLOAT rrc_fLODBias = 1.0f;
  FLOAT rrc_fSizeFactor = 1.0f;
  Box3f rrc_boxLocal = {};
  OrientedBox3f rrc_obView = {};  // the local box in view space
  BOOL rrc_bCrossing = FALSE;     // crosses a plane of the frustum
  CRenderableRenCmd *rrc_prcEnclosing = nullptr;

  void Execute(void) override;
  // Names the pair (renderable, view path) from frame to frame.
  ULONG GetQueryKey(void) const;
};

class CVisBoxRenCmd : public CRenderableRenCmd {
public:
  BOOL vbc_bVisible = FALSE;  // the group's last occlusion answer
  void Execute(void) override;
};

class CEffectRenCmd : public CRenCmd {
public:
  CRenderable *erc_preEffect = nullptr;
  QuatVect erc_qvPlacement = {};
  Box3f erc_boxLocal = {};
  void Execute(void) override;
};

// TRUE: the command is filled and stays; FALSE: the caller deletes it.
BOOL renCullRenderable(CRenderableRenCmd *prc, CRenderable *pre, FLOAT fVisibilityDistance, BOOL bMeasureToBox);
// The same for the view being collected, making the command only when the
// renderable is accepted; null otherwise.
CRenderableRenCmd *renCullToNewCommand(CRenderable *pre, FLOAT fVisibilityDistance, BOOL bMeasureToBox);
// Accepted only while the camera is inside the effect's local box.
BOOL renCullEffect(CEffectRenCmd *pec, CRenderable *pre);

// The visibility-box command whose members are being collected; none
// outside them. Setting returns the previous one.
CRenderableRenCmd *renGetEnclosingCommand(void);
CRenderableRenCmd *renSetEnclosingCommand(CRenderableRenCmd *prc);

// Draws the edges of a local box under a placement over everything, for
// inspecting occlusion.
void renDrawOccludeeBox(const QuatVect &qvPlacement, const Box3f &boxLocal, COLOR col);

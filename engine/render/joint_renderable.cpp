/*
 * Shows a joint in the editor. Collect queues a command only while editor models are on, and
 * Render then lets the joint draw itself or falls back to a sphere. The ray test uses that same
 * sphere in both cases, so picking does not depend on how the joint draws itself.
 */
#include "engine/render/joint_renderable.h"

#include "core/math/primitive.h"
#include "core/math/ray_shapes.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/physics/joint.h"
#include "engine/render/object_culling.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/simple_renderables.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/gfx_state.h"

namespace {
CPrimitiveDesc StandIn(void) {
  CPrimitiveDesc pd;
  pd.pd_prtType = PRT_SPHERE;
  pd.pd_fSizeX = 0.2f;
  pd.pd_fSizeY = 0.0f;
  pd.pd_fSizeZ = 0.0f;
  return pd;
}
}  // namespace

CJointRenderable::~CJointRenderable() {
  if (jr_pjtJointToRender != nullptr) memDeleteObject(jr_pjtJointToRender);
  jr_pjtJointToRender = nullptr;
}

void CJointRenderable::Collect(void) {
  if (ren_rs.HasFlags(RSF_EDITORMODELS)) CreateRenCmd(3.0e38f, TRUE);
}

void CJointRenderable::Render(CRenderableRenCmd *) {
  renSetModelMatrix(as_qvAbsPlacement);
  // The model matrix is set before this choice, so the joint and the sphere both start from the
  // renderable's placement.
  if (jr_pjtJointToRender != nullptr) {
    jr_pjtJointToRender->RenderDebug();
    return;
  }
  renSetOpaqueStates();
  gfuDrawPrimitive(StandIn(), 0xFF00FF00, FALSE);
}

BOOL CJointRenderable::TestRay(void) {
  const Box1f tt = mthIntersectRayPrimitive(GetLocalQueryRay(), StandIn());
  return !tt.IsEmpty() && AcceptRayHit(tt.x0);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CJointRenderable, CRenderable, 2)
    MD_MEMBER(CJoint *, jr_pjtJointToRender, 1, SMF_OWNED)
  MD_END_CLASS()
}

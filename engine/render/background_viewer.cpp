/*
 * Collects a nested view that looks the way the enclosing view does, turned by this renderable's
 * rotation, but from this renderable's position. The two views split the depth range, 0 to 0.9 for
 * the enclosing one and 0.9 to 1 for the nested one, so the background stays behind.
 */
#include "engine/render/background_viewer.h"

#include <new>

#include "core/handles/handles.h"
#include "core/math/projection.h"
#include "core/meta/types/declare.h"
#include "engine/render/render_commands.h"
#include "engine/render/shader.h"
#include "engine/render/view_settings.h"

void CSimpleBackgroundViewerRenderable::Collect(void) {
  CViewRenCmd *pvrcOuter = renGetCurrentViewCommand();
  // The busy flag stops endless recursion, since collecting the nested view can reach this
  // renderable again.
  if (bv_bBusy || !ren_rs.HasFlags(RSF_BACKGROUND) || sha_iRenderingMode >= 0 || pvrcOuter == nullptr) return;
  bv_bBusy = TRUE;
  CViewRenCmd *pvrc = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  // The enclosing view keeps the front of the depth range and no longer
  // clears the colour: the background fills it.
  pvrcOuter->vrc_fDepthNear = 0.0f;
  pvrcOuter->vrc_fDepthFar = 0.9f;
  pvrcOuter->vrc_ulClearFlags &= ~1u;
  Matrix34f mCamera = MTH_IDENTITY34;
  // The transposed view rotation is the outer camera's orientation in the world.
  mCamera.SetRotation(mthQuatToMatrix(as_qvAbsPlacement.q) * mthTransposeMatrix33(pvrcOuter->vrc_mView.Rotation()));
  mCamera.SetColumn(3, as_qvAbsPlacement.v);
  const Matrix44f mProjection = mthSetProjectionDepthRange(pvrcOuter->vrc_mProjection, 0.01f, 2.0f * bv_fDistance);
  pvrc->Setup(mthInvertRigidMatrix34(mCamera), mProjection, 0.9f, 1.0f, hdlPointerToHandle(this));
  pvrc->SetSortKey(0x60000);
  pvrc->vrc_ulClearFlags = 0;
  pvrc->Collect();
  bv_bBusy = FALSE;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CSimpleBackgroundViewerRenderable, CRenderable, 1)
    MD_MEMBER(FLOAT, bv_fDistance, 1, 0)
  MD_END_CLASS()

  MD_STRUCT(CSimpleBackgroundViewer, 2)
  MD_END_CLASS()
}

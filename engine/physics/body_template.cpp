/*
 * Makes bodies from template settings and gives each kind a gizmo that can be drawn and picked.
 * CreateBody allocates the body, writes its mass and friction flag, and adds whatever else that
 * kind uses. It does not register the body with a physics domain; that happens later, when the
 * body's placement changes. The gizmo methods share two helpers and differ only in the shape they
 * pass.
 */
#include "engine/physics/body_template.h"

#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/joint.h"
#include "engine/physics/ray_query.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_state.h"

namespace {
const CPrimitiveDesc KINEMATIC_GIZMO = {PRT_SPHERE, 0.05f, 0.05f, 0.05f};
// The hybrid gizmo is drawn flat but hit-tested and boxed as a full cylinder.
const CPrimitiveDesc HYBRID_GIZMO_DRAWN = {PRT_CYLINDER, 0.05f, 0.1f, 0.0f};
const CPrimitiveDesc HYBRID_GIZMO = {PRT_CYLINDER, 0.05f, 0.1f, 0.05f};
const CPrimitiveDesc DYNAMIC_GIZMO = {PRT_BOX, 0.05f, 0.05f, 0.05f};

// Leaves its model matrix and blend type set, so whatever is drawn next has to set its own.
void DrawGizmo(const QuatVect &qvPlacement, const CPrimitiveDesc &pd, COLOR col) {
  gfxSetModelMatrix(phyPlacementMatrix(qvPlacement));
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfuDrawPrimitive(pd, col, FALSE);
}

// The ray is brought into the gizmo's own frame instead of moving the shape, so the primitive can
// be tested without a placement.
BOOL HitGizmo(const QuatVect &qvPlacement, const Ray3f &ray, const CPrimitiveDesc &pd) {
  return cldTakeRayHitDistance(mthIntersectRayPrimitive(phyRayIntoPlacement(qvPlacement, ray), pd).x0);
}

// A new body of a kind, charged to the kind's type.
template <class T> T *NewBody(void) { return new (mdGetType<T>()) T; }
}  // namespace

// A kind without a gizmo of its own draws nothing and cannot be hit, yet still has a box 0.02 wide
// rather than an empty one.
void CBodyTemplate::RenderGizmo(const QuatVect &, COLOR) {}

BOOL CBodyTemplate::HitTestGizmo(const QuatVect &, const Ray3f &) { return FALSE; }

Box3f CBodyTemplate::GetGizmoBox(void) { return {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f}; }

// Writes the flag in both cases, so the template's setting wins over whatever the body held
// before.
void CBodyTemplate::ApplyFriction(CBody *pbo) {
  if (bot_bUseRandomizedFriction) {
    pbo->SetFlags(ASF_RANDOMFRICTION);
  } else {
    pbo->ClearFlags(ASF_RANDOMFRICTION);
  }
}

// The three moments are ignored and the body keeps the zero moments from its constructor. The
// friction and bounce multipliers stay at their default of 1.
CBody *CKinematicBodyTemplate::CreateBody(FLOAT, FLOAT, FLOAT, FLOAT fMass) {
  CBody *pbo = NewBody<CKinematicBody>();
  pbo->bo_fMass = fMass;
  ApplyFriction(pbo);
  return pbo;
}

void CKinematicBodyTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  DrawGizmo(qvPlacement, KINEMATIC_GIZMO, col);
}

BOOL CKinematicBodyTemplate::HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) {
  return HitGizmo(qvPlacement, ray, KINEMATIC_GIZMO);
}

// The moments are ignored here too, because a hybrid body reports zero inertia and never turns.
CBody *CHybridBodyTemplate::CreateBody(FLOAT, FLOAT, FLOAT, FLOAT fMass) {
  CBody *pbo = NewBody<CHybridBody>();
  pbo->bo_fMass = fMass;
  ApplyFriction(pbo);
  pbo->bo_fFrictionMultiplier = bot_fFrictionMultiplier;
  pbo->bo_fBounceMultiplier = bot_fBounceMultiplier;
  return pbo;
}

void CHybridBodyTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  DrawGizmo(qvPlacement, HYBRID_GIZMO_DRAWN, col);
}

BOOL CHybridBodyTemplate::HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) {
  return HitGizmo(qvPlacement, ray, HYBRID_GIZMO);
}

Box3f CHybridBodyTemplate::GetGizmoBox(void) { return HYBRID_GIZMO.GetBox(); }

// The moments are taken as given, about the body's x, y and z axes, and are not checked against
// fMass: for the same shape, twice the mass needs twice the moments. A later SetMassProperties
// call with a box, sphere, capsule or cylinder replaces them.
CBody *CDynamicBodyTemplate::CreateBody(FLOAT fIx, FLOAT fIy, FLOAT fIz, FLOAT fMass) {
  CBody *pbo = NewBody<CDynamicBody>();
  pbo->bo_fMass = fMass;
  ApplyFriction(pbo);
  pbo->bo_fFrictionMultiplier = bot_fFrictionMultiplier;
  pbo->bo_fBounceMultiplier = bot_fBounceMultiplier;
  pbo->bo_vI = {fIx, fIy, fIz};
  return pbo;
}

void CDynamicBodyTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  DrawGizmo(qvPlacement, DYNAMIC_GIZMO, col);
}

BOOL CDynamicBodyTemplate::HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) {
  return HitGizmo(qvPlacement, ray, DYNAMIC_GIZMO);
}

Box3f CDynamicBodyTemplate::GetGizmoBox(void) { return DYNAMIC_GIZMO.GetBox(); }

namespace {
CString KinematicName(CDataType *, void *) { return "Kinematic body"; }
CString HybridName(CDataType *, void *) { return "Hybrid body"; }
CString DynamicName(CDataType *, void *) { return "Dynamic body"; }
}  // namespace

// The three settings belong to the base, so each kind carries them, even the kinematic one, whose
// CreateBody reads only the random friction switch.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CBodyTemplate, 3)
    MD_MEMBER(BOOL, bot_bUseRandomizedFriction, 1, 0, "Random friction")
    MD_MEMBER(FLOAT, bot_fBounceMultiplier, 2, 0, "Bounce multiplier")
    MD_MEMBER(FLOAT, bot_fFrictionMultiplier, 3, 0, "Friction multiplier")
  MD_END_CLASS()
  MD_CLASS(CKinematicBodyTemplate, CBodyTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &KinematicName)
  MD_END_CLASS()
  MD_CLASS(CHybridBodyTemplate, CBodyTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &HybridName)
  MD_END_CLASS()
  MD_CLASS(CDynamicBodyTemplate, CBodyTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &DynamicName)
  MD_END_CLASS()
}

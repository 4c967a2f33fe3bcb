#pragma once
// Body templates: the stored description of a body kind, from which
// mechanism templates create bodies, with the kind's editor gizmo.

#include "core/color/color.h"
#include "core/math/box.h"
#include "core/math/quaternion.h"
#include "core/math/ray.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

class CBody;

class CBodyTemplate : public CObject {
public:
  BOOL bot_bUseRandomizedFriction = TRUE;
  FLOAT bot_fBounceMultiplier = 1.0f;
  FLOAT bot_fFrictionMultiplier = 1.0f;

  CDataType *mdGetDataType(void) const override = 0;
  virtual BOOL IsHybrid(void) = 0;
  virtual BOOL IsDynamic(void) = 0;
  virtual BOOL IsKinematic(void) = 0;
  // A new body of the kind, not linked anywhere.
  virtual CBody *CreateBody(FLOAT fIx, FLOAT fIy, FLOAT fIz, FLOAT fMass) = 0;
  virtual void RenderGizmo(const QuatVect &qvPlacement, COLOR col);
  // Offers the ray's entry into the gizmo to the current ray query.
  virtual BOOL HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray);
  virtual Box3f GetGizmoBox(void);

protected:
  // The settings every kind copies into its new body.
  void ApplyFriction(CBody *pbo);
};

class CKinematicBodyTemplate : public CBodyTemplate {
public:
  MD_DECLARE_TYPE()
  BOOL IsHybrid(void) override { return FALSE; }
  BOOL IsDynamic(void) override { return FALSE; }
  BOOL IsKinematic(void) override { return TRUE; }
  CBody *CreateBody(FLOAT fIx, FLOAT fIy, FLOAT fIz, FLOAT fMass) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  BOOL HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) override;
};

class CHybridBodyTemplate : public CBodyTemplate {
public:
  MD_DECLARE_TYPE()
  BOOL IsHybrid(void) override { return TRUE; }
  BOOL IsDynamic(void) override { return FALSE; }
  BOOL IsKinematic(void) override { return FALSE; }
  CBody *CreateBody(FLOAT fIx, FLOAT fIy, FLOAT fIz, FLOAT fMass) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  BOOL HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) override;
  Box3f GetGizmoBox(void) override;
};

class CDynamicBodyTemplate : public CBodyTemplate {
public:
  MD_DECLARE_TYPE()
  BOOL IsHybrid(void) override { return FALSE; }
  BOOL IsDynamic(void) override { return TRUE; }
  BOOL IsKinematic(void) override { return FALSE; }
  CBody *CreateBody(FLOAT fIx, FLOAT fIy, FLOAT fIz, FLOAT fMass) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  BOOL HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) override;
  Box3f GetGizmoBox(void) override;
};

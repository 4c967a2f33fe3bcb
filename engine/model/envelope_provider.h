#pragma once
// What animation code reads and writes a model's envelopes (bone placements)
// through: the targets a provider offers, their matrices and boxes, and their
// display in editors.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/ray.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "engine/model/anim_envelope.h"

class CAnimHost;
class CAnimQueue;

class CEnvelopeProvider : public CObject {
public:
  CDataType *mdGetDataType(void) const override = 0;
  virtual void NotifyEditMode(BOOL bEditing);
  virtual CAnimHost *GetAnimHost(void) = 0;
  virtual CAnimQueue *GetAnimQueue(void) = 0;
  virtual void CollectTargets(CStaticStackArray<CEnvelopeTarget> &aetTargets);
  virtual void CollectChannelDefaults(IDENT idTarget, CStaticStackArray<CChannelDefault> &acdDefaults);
  virtual void NotifyChanged(void);
  virtual Matrix34f GetTargetMatrix(IDENT idTarget);
  virtual Matrix34f GetTargetRelativeMatrix(IDENT idTarget, const Matrix34f &m);
  virtual Matrix34f GetRootMatrix(void);
  virtual Box3f GetTargetBox(IDENT idTarget);
  virtual IDENT GetParentTargetName(IDENT idTarget);
  virtual void RenderTarget(const Matrix34f &mPlacement, IDENT idTarget, BOOL bSelected, BOOL bHighlighted);
  virtual BOOL IntersectTarget(const Matrix34f &mPlacement, IDENT idTarget, const Ray3f &ray);
};

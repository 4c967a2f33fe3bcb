#pragma once
// Everything that can be drawn in a world: an aspect with a local bounding
// box that registers itself in its world's rendering domain when it is
// placed, follows its aspect there and leaves when it is destroyed. Views ask
// it for render commands, and the commands ask it to draw.

#include "core/math/box.h"
#include "core/math/oriented_box.h"
#include "core/math/quaternion.h"
#include "core/math/ray.h"
#include "core/strings/string.h"
#include "engine/world/aspect.h"

class CEffectRenCmd;
class CRenderableRenCmd;
class CRenderingDomain;
class CVisGroupRenderable;

// Renderable flags beside the aspect's own in as_ulFlags (ASF_ADDEDTODOMAIN
// marks a renderable or light registered in a domain).
enum RenderableAspectFlags : ULONG {
  ASF_INVISIBLE = 0x10000,                // never collected
  ASF_INEDITMODE = 0x20000,               // shown as edited
  ASF_DYNAMICSHADOW = 0x40000,            // receives dynamic shadows
  ASF_VISGROUP = 0x80000,                 // a visibility group
  ASF_HIGHPRIORITY = 0x100000,            // in no grid and no group, collected first
  ASF_FROZENVISIBLE = 0x200000,           // stays visible while visibility is frozen
  ASF_CONDITIONAL_VISIBILITY = 0x400000,  // the owner entity is asked before collecting
  ASF_STATICSHADOW = 0x800000,            // casts shadows into baked light maps
};

class CRenderable : public CAspect {
public:
  INDEX re_iEntry = -1;  // in the domain grid that holds it; -1 in none
  CVisGroupRenderable *re_preVisGroup = nullptr;
  FLOAT re_fFrozenDistance = 0.0f;  // the LOD distance recorded for frozen visibility
  // The domain it was registered in: moves and removal go there even when
  // another world is current by then. Null when unregistered.
  CRenderingDomain *re_prdDomain = nullptr;

  CRenderable(void) = default;
  // Leaves its domain.
  ~CRenderable() override;

  CDataType *mdGetDataType(void) const override = 0;
  // Leaves the domain it was in, forgets entry and group, then joins the
  // current world's domain.
  void Initialize(void) override;
  void OnPlacementChanged(void) override;
  void OnParentChanged(CAspect *pasOldParent, CAspect *pasNewParent) override;
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override;

  // The bounding box in the renderable's own space.
  virtual Box3f GetLocalBox(void) = 0;
  // Adds the renderable's render commands to the view being collected.
  virtual void Collect(void);
  // Draws for a command that the renderable made.
  virtual void Render(CRenderableRenCmd *prc);
  virtual void RenderSimple(CEffectRenCmd *pec);
  // Tests the collision system's current ray query against the renderable
  // and lowers its hit distance on a nearer hit.
  virtual BOOL TestRay(void) = 0;
  // Draws the renderable's depth into the current light view.
  virtual void RenderForLightView(void);
  virtual void UpdateShaderModifiers(void);
  // Asked by code outside the renderer; no renderable here says yes.
  virtual BOOL IsSpecialRenderable(void);
  virtual CString GetDescription(void);
  // Membership, for visibility groups.
  virtual void AddMember(CRenderable *pre);
  virtual void RemoveMember(CRenderable *pre);
  virtual void ReleaseMembers(void);

  // A command for the view being collected, or null when culling rejects
  // it. Renderables without a distance limit pass 3e38.
  CRenderableRenCmd *CreateRenCmd(FLOAT fVisibilityDistance, BOOL bMeasureToBox);
  // A command drawn only while the camera is inside the local box.
  CEffectRenCmd *CreateEffectRenCmd(void);

  // The query ray brought into the renderable's own space.
  Ray3f GetLocalQueryRay(void) const;
  // Takes t as the query's nearest hit when it lies beyond the query's lower
  // bound and before its current hit.
  static BOOL AcceptRayHit(FLOAT t);
};

// The renderable whose drawing is under way; null otherwise.
CRenderable *renGetCurrentRenderable(void);
// Returns the previous one, to restore it afterwards.
CRenderable *renSetCurrentRenderable(CRenderable *pre);

// A placement as a matrix: the rotation with the position as translation.
Matrix34f renPlacementToMatrix(const QuatVect &qv);
// The local box under the placement, as an oriented box in the space that
// mSpace maps world space to (identity: world space).
OrientedBox3f renViewBox(const Matrix34f &mSpace, const QuatVect &qvPlacement, const Box3f &boxLocal);
// The same, from the placement's matrix (renPlacementToMatrix).
OrientedBox3f renViewBoxOfMatrix(const Matrix34f &mSpace, const Matrix34f &mPlacement, const Box3f &boxLocal);
// The world box of an aspect's local box.
Box3f renWorldBox(const QuatVect &qvPlacement, const Box3f &boxLocal);

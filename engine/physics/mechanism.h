#pragma once
// A mechanism: the run-time form of a mechanism template. Its parts hold the
// body, main hull and joint made for each part template; its motion handler
// blends the part bodies' placements into the bones of the model renderable
// it animates. Related mechanisms (parent and child, or listed in each
// other's ignore lists) never collide.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/time/time.h"
#include "core/types.h"
#include "engine/model/motion_handler.h"
#include "engine/render/material_attributes.h"

class CBody;
class CHull;
class CJoint;
class CMechanism;
class CMechanismPartParameters;
class CMechanismPartTemplate;
class CModelRenderable;

// Read by nothing here: it is for whatever builds mechanisms from templates.
extern BOOL phy_bDisableSphereInertiaForcing;

class CMechanismPart {
public:
  IDENT mp_idPartName;                                                          // the bone it drives
  CJoint *mp_pjoJoint = nullptr;                                                // to the parent part; owned
  CBody *mp_pboBody = nullptr;                                                  // with its aspect subtree; owned
  INDEX mp_iParent = -1;                                                        // -1 for the root
  CHull *mp_phuHull = nullptr;                                                  // with its aspect subtree; owned
  QuatVect mp_qvAspectOffset = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};  // body (or hull) in the part frame
  CMechanismPartParameters *mp_pmppParameters = nullptr;                        // owned
  BOOL mp_bDisableMotionHandler = FALSE;

  // The part frame in world space: the body's (else the hull's, else the
  // identity) absolute placement with the aspect offset taken off.
  QuatVect GetPlacement(void) const;
};

// What a builder may use to work out a part's mass.
class CMechanismPartMassProperties {
public:
  CStaticStackArray<FLOAT> mpmp_afShapeMass;
  FLOAT mpmp_fMass = 0.0f;
  Vector3f mpmp_vInertia = {0.0f, 0.0f, 0.0f};
  QuatVect mpmp_qvOffset = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};  // the centre-of-mass frame
  CMechanismPartTemplate *mpmp_pmpTemplate = nullptr;                       // not owned

  CMechanismPartMassProperties(void) { mpmp_afShapeMass.SetGrowStep(16); }
};

class CMechanismMotionHandler : public CMotionHandler {
public:
  MD_DECLARE_TYPE()
  CMechanism *mmh_pmchMechanism = nullptr;  // not owned
  Time mmh_timStartTime;                    // animation time of the physics take-over
  BOOL mmh_bEvaluatingAnim = FALSE;         // while set, queries are left alone

  // Overrides the animated placements of the bones the parts drive, blending
  // from the animation to the physics.
  BOOL ApplyToQuery(CEvaluationQuery &eq) override;
  // The first part of that name, or null.
  CMechanismPart *FindPart(IDENT idName);
  // The part's parent part, or null for the root or an index out of range.
  CMechanismPart *GetParentPart(const CMechanismPart *pmp);
  // How far the physics has taken over: 0 at the take-over, 1 from 0.2
  // seconds after it.
  FLOAT GetBlendFactor(void) const;
};

class CMechanism {
public:
  CStaticStackArray<CMechanismPart> mch_aptMechanismParts;
  QuatVect mch_qvRenderableOrg = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};  // at the take-over
  CMechanismMotionHandler *mch_pmmhMotionHandler = nullptr;                       // owned
  FLOAT mch_fMass = 0.0f;
  Handle<CMechanism> mch_hmchParentMechanism;
  Handle<CModelRenderable> mch_hre;  // the renderable driven
  Ptr<CMaterialAttributes> mch_pma;
  CStaticStackArray<UBYTE> mch_aubIntercollisionTable;
  IDENT mch_idMechanismName;
  Vector3f mch_vVelocity = {0.0f, 0.0f, 0.0f};        // of the renderable at the take-over
  CDynamicContainer<CMechanism> mch_cmechIgnoreList;  // kept symmetric

  CMechanism(void);
  // Detaches the renderable, deletes the parts' joints, bodies, hulls and
  // parameters, takes the motion handler out of the renderable's anim queue
  // and deletes it, and leaves the ignore lists of the mechanisms it listed.
  ~CMechanism();
  CMechanism(const CMechanism &) = delete;
  CMechanism &operator=(const CMechanism &) = delete;

  // TRUE when the two never collide: one is the other's parent, or one lists
  // the other to be ignored.
  BOOL IgnoresCollisionWith(CMechanism *pmchOther);
};

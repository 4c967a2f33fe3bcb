#pragma once
// A collision hull: the collision shape of something in a world, a node of
// the placement tree that may belong to a body.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/color/color.h"
#include "core/math/matrix.h"
#include "core/math/ray.h"
#include "core/types.h"
#include "engine/world/aspect.h"

class CBody;
class CCollisionDomain;
class CMechanism;

enum HullAspectFlags : ULONG {
  ASF_WASTESTED = 0x10000,  // a collision test visited the hull since it was last drawn
};

class CHull : public CAspect {
public:
  CBody *hu_pboBody = nullptr;  // not owned
  IDENT hu_idCategory;
  INDEX hu_ix0 = 0;  // grid cells occupied: columns, rows and their level
  INDEX hu_ix1 = -1;
  INDEX hu_iy0 = 0;
  INDEX hu_iy1 = -1;
  INDEX hu_iSubLevel = -1;
  BOOL hu_bHullTested = FALSE;
  CMechanism *hu_pmchMechanism = nullptr;  // not owned
  INDEX hu_iPartIndex = -1;
  // The domain the hull registered with; null before that, once that domain
  // is gone, and for a hull that a world file listed (that one goes by the
  // current world). The hull stays in it, and leaves it, whatever world is
  // current later.
  CCollisionDomain *hu_pcdDomain = nullptr;

  CHull(void);
  // Leaves the domain and its grid, then deactivates.
  ~CHull() override;
  CDataType *mdGetDataType(void) const override = 0;

  // Registers again with its domain, or the current world's (and as active
  // when it is); without either the hull is inactive.
  void Initialize(void) override;
  void OnPlacementChanged(void) override;
  // A hull taken away from its body (directly or with a sibling hull) no
  // longer belongs to it.
  void OnParentChanged(CAspect *pasOldParent, CAspect *pasNewParent) override;
  // Moves the hull's grid cells first.
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override;
  void Activate(void) override;
  void Deactivate(void) override;
  // Wakes the bodies of the hulls whose boxes touch this one.
  void Refresh(void) override;

  // The box in world space.
  virtual Box3f GetAbsoluteBox(void) = 0;
  // The triangles near a box, for the hull kinds that have them.
  virtual void CollectTriangles(const Matrix34f &mFrame, const Box3f &box, CStaticStackArray<Vector3f> &avTriangles);
  // Tests the hull against the current ray query; TRUE when it took the hit.
  virtual BOOL CheckRay(void) = 0;
  virtual void RenderDebug(void) = 0;
  // The box in hull space.
  virtual Box3f GetLocalBox(void);

  // Gives this hull and every hull below it to a body (null: none); the
  // children first.
  void SetBody(CBody *pbo);
  // The grid cells the hull occupies; only the grid sets them.
  void SetCellRange(INDEX ix0, INDEX ix1, INDEX iy0, INDEX iy1, INDEX iLevel);

private:
  // The domain registered with, else the current world's (null without one).
  CCollisionDomain *Domain(void) const;
};

class CMaterialAttributes;

// The stored description from which a mechanism template creates a hull.
class CHullTemplate : public CObject {
public:
  QuatVect hut_qvRelPlacement = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};  // relative to its part
  INDEX hut_iPartIndex = -1;                                                     // from the template's file

  CDataType *mdGetDataType(void) const override = 0;
  virtual CHull *CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) = 0;
  virtual void Scale(const Vector3f &vFactors) = 0;
  virtual void GetMassAndInertia(FLOAT fDensity, FLOAT &fMass, Vector3f &vInertia) = 0;
  virtual void RenderDebug(const QuatVect &qvPlacement, COLOR col);
  virtual BOOL CheckRay(const QuatVect &qvPlacement, const Ray3f &ray);
  virtual Box3f GetBox(void);
};

// True for an aspect whose class derives from CHull.
BOOL hulIsHull(const CAspect *pas);

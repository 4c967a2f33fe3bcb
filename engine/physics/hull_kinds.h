#pragma once
// The concrete hulls and their templates: primitive shapes with a material
// (what bodies are made of), the collision mesh of a model instance, boxes
// that describe force fields and fluids, and a dummy that answers rays as a
// small sphere.

#include "core/math/primitive.h"
#include "core/objects/ptr.h"
#include "engine/physics/hull.h"

class CModelInstance;

class CPrimitiveHull : public CHull {
public:
  MD_DECLARE_TYPE()
  CPrimitiveDesc hu_pdPrimitive;  // in hull space, centred on the origin
  Ptr<CMaterialAttributes> hu_pmaMaterial;
  FLOAT hu_fBuoyancyAdjustment = 1.0f;  // mass / volume / buoyancy density
  BOOL hu_bUseRollingFriction = FALSE;

  ~CPrimitiveHull() override;
  // A material of a file is shared; another is copied (and dropped when the
  // copy is no material). Null keeps the material.
  void SetMaterialAndMass(CMaterialAttributes *pma, FLOAT fMass);

  Box3f GetLocalBox(void) override;
  Box3f GetAbsoluteBox(void) override;
  BOOL CheckRay(void) override;
  void RenderDebug(void) override;
  // Cuts a move short where a ray cast ahead finds something; the children
  // are not asked.
  void PropagatePlacementLerp(const QuatVect &qvStart, const QuatVect &qvEnd, FLOAT *pfHitFraction,
                              void *pvHit) override;
};

class CModelHull : public CHull {
public:
  MD_DECLARE_TYPE()
  CModelInstance *hu_pmiModel = nullptr;  // owned; its creator sets configuration and stretch

  CModelHull(void);
  ~CModelHull() override;

  Box3f GetLocalBox(void) override;
  Box3f GetAbsoluteBox(void) override;
  // Appends the three corners of every triangle near the box, in the frame.
  void CollectTriangles(const Matrix34f &mFrame, const Box3f &box, CStaticStackArray<Vector3f> &avTriangles) override;
  BOOL CheckRay(void) override;
  void RenderDebug(void) override;
};

// A region of force; nothing in the engine applies it.
class CForceFieldHull : public CHull {
public:
  MD_DECLARE_TYPE()
  FLOAT hu_fForce = 1.0f;
  FLOAT hu_fVelocity = 5.0f;
  Vector3f hu_vDirection = {0.0f, 0.0f, -1.0f};
  FLOAT hu_fDampingFactor = 0.0f;
  Box3f hu_boxField = {};  // in hull space

  Box3f GetLocalBox(void) override;
  Box3f GetAbsoluteBox(void) override;
  BOOL CheckRay(void) override;
  void RenderDebug(void) override;
};

// A region of fluid; nothing in the engine applies buoyancy or damping.
class CFluidHull : public CHull {
public:
  MD_DECLARE_TYPE()
  FLOAT hu_fFluidDensity = 0.0f;
  FLOAT hu_fDampingFactor = 0.0f;
  Box3f hu_boxFluid = {};  // in hull space

  Box3f GetLocalBox(void) override;
  Box3f GetAbsoluteBox(void) override;
  // Only while the query tests fluids.
  BOOL CheckRay(void) override;
  void RenderDebug(void) override;
};

class CDummyHull : public CHull {
public:
  MD_DECLARE_TYPE()
  Box3f GetLocalBox(void) override;
  // The local box, wherever the hull is.
  Box3f GetAbsoluteBox(void) override;
  BOOL CheckRay(void) override;
  void RenderDebug(void) override;
};

class CPrimitiveHullTemplate : public CHullTemplate {
public:
  MD_DECLARE_TYPE()
  CPrimitiveDesc pht_pdPrimitive;
  BOOL pht_bUseRollingFriction = FALSE;

  CHull *CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) override;
  void Scale(const Vector3f &vFactors) override;
  // The inertia output stays unwritten for shapes without a formula.
  void GetMassAndInertia(FLOAT fDensity, FLOAT &fMass, Vector3f &vInertia) override;
  void RenderDebug(const QuatVect &qvPlacement, COLOR col) override;
  BOOL CheckRay(const QuatVect &qvPlacement, const Ray3f &ray) override;
  Box3f GetBox(void) override;
};

class CModelHullTemplate : public CHullTemplate {
public:
  MD_DECLARE_TYPE()
  CHull *CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) override;
  void Scale(const Vector3f &) override {}
  void GetMassAndInertia(FLOAT, FLOAT &, Vector3f &) override {}
};

class CForceFieldHullTemplate : public CHullTemplate {
public:
  MD_DECLARE_TYPE()
  CHull *CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) override;
  void Scale(const Vector3f &) override {}
  void GetMassAndInertia(FLOAT, FLOAT &, Vector3f &) override {}
};

class CFluidHullTemplate : public CHullTemplate {
public:
  MD_DECLARE_TYPE()
  CHull *CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) override;
  void Scale(const Vector3f &) override {}
  void GetMassAndInertia(FLOAT, FLOAT &, Vector3f &) override {}
};

class CDummyHullTemplate : public CHullTemplate {
public:
  MD_DECLARE_TYPE()
  CHull *CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) override;
  void Scale(const Vector3f &) override {}
  void GetMassAndInertia(FLOAT fDensity, FLOAT &fMass, Vector3f &vInertia) override;
  void RenderDebug(const QuatVect &qvPlacement, COLOR col) override;
  BOOL CheckRay(const QuatVect &qvPlacement, const Ray3f &ray) override;
  Box3f GetBox(void) override;
};

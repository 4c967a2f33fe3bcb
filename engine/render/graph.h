#pragma once
// Graphs: editable functions y = f(x) of one float, defined by a few control
// points in unstretched units and scaled by two stretch factors. Shader
// modifiers evaluate them over time; the GUI's graph controls edit them.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "core/types.h"

class CControlPoint {
public:
  Vector2f cp_vPos = {0.0f, 0.0f};  // unstretched
  INDEX cp_iID = 0;
};

template <> struct ContainerElementType<CControlPoint> {
  static CDataType *Get(void) { return md_pdtTypeOf<CControlPoint>; }
};

enum : ULONG {
  GRF_GUIDELINES = 0x4,  // editors draw guide lines through every control point
  GRF_SNAPX = 0x8,       // x snaps to whole numbers when points are set or added
};

// Positions given to and returned by the control-point operations are
// stretched unless said otherwise.
class CGraph : public CObject {
public:
  MD_DECLARE_TYPE()
  FLOAT gr_fStretchY = 1.0f;
  FLOAT gr_fStretchX = 1.0f;
  ULONG gr_ulFlags = 0;
  INDEX gr_ctChanges = 0;  // grows with every edit; editors compare it
  INDEX gr_ctControlPointsID = 0;
  FLOAT gr_fSingleValue = 0.0f;
  FLOAT gr_fInvStretchX = 1.0f;  // cache of 1 / gr_fStretchX

  CGraph(void) = default;
  CGraph(const CGraph &) = delete;
  CGraph &operator=(const CGraph &) = delete;

  // Recomputes the inverse stretch.
  virtual void mdPostRead(void);
  // After an editor changed a member of the object.
  virtual void mdPostChange(const void *pvMember, CObject *pobj);
  virtual void SetStretchX(FLOAT fStretch);
  virtual void SetStretchY(FLOAT fStretch);
  virtual void DeleteControlPoint(INDEX iPoint);
  virtual BOOL DeleteControlPoints(const CStaticStackArray<INDEX> &aiPoints);
  virtual BOOL SetControlPoint(INDEX iPoint, FLOAT fX, FLOAT fY, BOOL bForce);
  // FALSE (and the vector untouched) for an invalid index.
  virtual BOOL GetControlPoint(INDEX iPoint, Vector2f &vPos);
  virtual FLOAT GetValue(FLOAT fX) = 0;
  virtual BOOL AreControlPointsOrdered(void);
  virtual FLOAT GetMinValue(void);
  virtual FLOAT GetMaxValue(void);
  virtual BOOL MoveControlPoints(FLOAT fDX, FLOAT fDY, const CStaticStackArray<INDEX> &aiPoints);
  // The new point's index, or -1.
  virtual INDEX AddControlPoint(FLOAT fX, FLOAT fY, INDEX iID);
  // The stored (unstretched) position; null for an invalid index.
  virtual Vector2f *GetControlPointPos(INDEX iPoint);
  virtual INDEX GetControlPointCount(void);
  virtual BOOL IsSingleValue(void);
  virtual void ApplySingleValue(void);
  virtual void OnChanged(void);
  virtual CString GetTypeName(void);
  // From another graph of the same class.
  virtual void CopyFrom(const CGraph &gr);
  virtual CGraph *Clone(void) = 0;

protected:
  void CopyGraphMembers(const CGraph &gr);
  void UpdateInverseStretch(void);
  void NoteChange(void);
  // x with the snapping of GRF_SNAPX applied.
  FLOAT SnapX(FLOAT fX) const;
};

// Deletes a graph that may be null.
void grDeleteGraph(CGraph *&pgr);

class CValueGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  CControlPoint vg_cpControlPoint;

  CValueGraph(void) = default;
  explicit CValueGraph(FLOAT fValue);
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  BOOL IsSingleValue(void) override;
  void ApplySingleValue(void) override;
  void OnChanged(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

// The classes with exactly two control points p0 and p1.
class CStepUpGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CControlPoint> sug_acpControlPoints;

  CStepUpGraph(void);
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

class CStepGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CControlPoint> sg_acpControlPoints;
  INDEX sg_ctSteps = 5;

  CStepGraph(void);
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

class CStepDownGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CControlPoint> sdg_acpControlPoints;

  CStepDownGraph(void);
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

class CSineGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CControlPoint> sg_acpControlPoints;

  CSineGraph(void);
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

class CRandomGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  INDEX rg_iRndBase = 0;
  CStaticStackArray<CControlPoint> rg_acpControlPoints;

  CRandomGraph(void);
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

// The only class whose set of points can change.
class CLinearGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  FLOAT lg_fRepeatFactor = 1.0f;
  CStaticStackArray<CControlPoint> lg_acpControlPoints;

  CLinearGraph(void);
  void DeleteControlPoint(INDEX iPoint) override;
  BOOL DeleteControlPoints(const CStaticStackArray<INDEX> &aiPoints) override;
  BOOL SetControlPoint(INDEX iPoint, FLOAT fX, FLOAT fY, BOOL bForce) override;
  FLOAT GetValue(FLOAT fX) override;
  BOOL AreControlPointsOrdered(void) override;
  BOOL MoveControlPoints(FLOAT fDX, FLOAT fDY, const CStaticStackArray<INDEX> &aiPoints) override;
  INDEX AddControlPoint(FLOAT fX, FLOAT fY, INDEX iID) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

enum GraphCombineOperation : SLONG {
  GCO_MIN = 0,
  GCO_MAX = 1,
  GCO_MULTIPLY = 2,
  GCO_ADD = 3,
  GCO_SUB = 4,
};

// Combines the values of two owned graphs; its own stretches are not applied.
class CCombineGraph : public CGraph {
public:
  MD_DECLARE_TYPE()
  GraphCombineOperation cg_gcoOperation = GCO_ADD;
  CGraph *cg_pgrFirst = nullptr;   // owned
  CGraph *cg_pgrSecond = nullptr;  // owned

  CCombineGraph(void);
  ~CCombineGraph() override;
  FLOAT GetValue(FLOAT fX) override;
  Vector2f *GetControlPointPos(INDEX iPoint) override;
  INDEX GetControlPointCount(void) override;
  CString GetTypeName(void) override;
  void CopyFrom(const CGraph &gr) override;
  CGraph *Clone(void) override;
};

// A single value or a graph, as settings that may animate hold them.
class CGraphHolder {
public:
  FLOAT gh_fValue = 0.0f;
  CGraph *gh_pgrGraph = nullptr;  // owned

  CGraphHolder(void) = default;
  ~CGraphHolder();
  CGraphHolder(const CGraphHolder &) = delete;
  CGraphHolder &operator=(const CGraphHolder &) = delete;
};

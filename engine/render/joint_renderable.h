#pragma once
// Editor display of a physics joint: the joint draws itself at the
// renderable's placement; without one a small green sphere stands in.

#include "engine/render/renderable.h"

class CJoint;

class CJointRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  CJoint *jr_pjtJointToRender = nullptr;  // owned

  // Deletes the joint.
  ~CJointRenderable() override;
  // So large that the joint is never culled by its box.
  Box3f GetLocalBox(void) override { return {-1.0e6f, -1.0e6f, -1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f}; }
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override;
};

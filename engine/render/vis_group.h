#pragma once
// Visibility groups let a view skip whole regions: the domain puts every
// renderable into the smallest group that encloses it, and a group hidden
// behind occluders (by last frame's occlusion query of its box) collects
// none of its members. Also the rule by which a view collects a renderable.

#include "core/containers/dynamic_container.h"
#include "core/math/vector.h"
#include "engine/render/renderable.h"

class CVisBoxRenCmd;

// Collects the renderable unless it is invisible, belongs to the viewer, or
// its owner says it is not to be drawn now.
void renCollectRenderable(CRenderable *pre);

class CVisGroupRenderable : public CRenderable {
public:
  CDynamicContainer<CRenderable> re_creMembers;  // not owned

  CVisGroupRenderable(void);
  // Leaves its domain (handing its members back), then frees the list.
  ~CVisGroupRenderable() override;

  CDataType *mdGetDataType(void) const override = 0;
  void Initialize(void) override;
  void AddMember(CRenderable *pre) override;
  void RemoveMember(CRenderable *pre) override;
  // Hands every member back to the domain, which places it again.
  void ReleaseMembers(void) override;
  void CollectMembers(void);
};

class CVisBoxRenderable : public CVisGroupRenderable {
public:
  MD_DECLARE_TYPE()
  Vector3f re_vSize = {1.0f, 1.0f, 1.0f};  // full extents, centred on the origin
  FLOAT re_fCullDistance = 3.0e38f;
  BOOL re_bOcclusionTest = TRUE;

  Box3f GetLocalBox(void) override;
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override;
  // Run when the view executes the group's command: decides and issues the
  // occlusion query of the group for the next frame.
  virtual BOOL TestVisibility(CVisBoxRenCmd *pvc);
};

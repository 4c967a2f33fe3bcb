#pragma once
// Haze: a box that tints the view while the camera is inside it, fading in
// over a distance from its faces. It adds a fog contribution to the view it
// is collected in; views blend the contributions of every haze around them.

#include "core/color/color.h"
#include "engine/render/renderable.h"

// Plain aspects with their own data types.
enum RenderingEffectFamily : SLONG {
  REF_DUMMY = 1,
};

class CRenderingEffect : public CAspect {
public:
  MD_DECLARE_TYPE()
};

class CHazeEffect : public CRenderingEffect {
public:
  MD_DECLARE_TYPE()
};

class CHazeEffectRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  Box3f re_boxInfluence = {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f};  // empty
  FLOAT re_fFadeDistance = 0.1f;
  COLOR re_colHaze = 0x00FFFFFF;
  FLOAT re_fNear = 0.0f;
  FLOAT re_fFar = 100.0f;
  FLOAT re_fFarClip = 0.0f;

  // High priority: never in a grid or a visibility group.
  CHazeEffectRenderable(void);
  Box3f GetLocalBox(void) override { return re_boxInfluence; }
  void Collect(void) override;
  BOOL TestRay(void) override { return FALSE; }
  // How strongly the haze holds a point of its own space: 1 inside the box
  // shrunk by the fade distance, 0 at the faces and beyond.
  FLOAT GetStrength(const Vector3f &vLocal) const;
};

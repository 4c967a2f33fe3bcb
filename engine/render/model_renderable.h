#pragma once
// A model instance placed in the world as a renderable: how far it may be
// seen, whether it is drawn with the opaque or the fading commands, and the
// hand-over to the model renderer.

#include "engine/render/renderable.h"

class CModelInstance;
class CMotionHandler;
class CObject;

class CModelRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  CModelInstance *mr_pmiModelInstance = nullptr;  // owned, made by the constructor
  FLOAT mr_fCullDistance = -1.0f;                 // negative: the configuration's
  FLOAT mr_fFadeLength = -1.0f;                   // negative: no override
  BOOL mr_bBoxDistance = TRUE;                    // cull by the distance to the box
  CObject *mr_pepEnvelopeProvider = nullptr;      // owned when attached

  CModelRenderable(void);
  ~CModelRenderable() override;

  Box3f GetLocalBox(void) override;
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override;
  void RenderForLightView(void) override;
  void UpdateShaderModifiers(void) override;
  CString GetDescription(void) override;

  void AddMotionHandler(CMotionHandler *pmh);
  // The view distance beyond which the model is culled.
  FLOAT GetCullDistance(void);
  // The largest absolute stretch of the instance.
  FLOAT GetLargestStretch(void) const;
};

// Shown only while editor models are.
class CEditorModelRenderable : public CModelRenderable {
public:
  MD_DECLARE_TYPE()
  void Collect(void) override;
  BOOL TestRay(void) override;
};

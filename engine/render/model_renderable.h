#pragma once
// A model instance placed in the world as a renderable: how far it may be
// seen, whether it is drawn with the opaque or the fading commands, and the
// hand-over to the model renderer.

#include "engine/model/envelope_provider.h"
#include "engine/render/renderable.h"

class CModelInstance;
class CMotionHandler;

class CModelRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  CModelInstance *mr_pmiModelInstance = nullptr;        // owned, made by the constructor
  FLOAT mr_fCullDistance = -1.0f;                       // negative: the configuration's
  FLOAT mr_fFadeLength = -1.0f;                         // negative: no override
  BOOL mr_bBoxDistance = TRUE;                          // cull by the distance to the box
  CEnvelopeProvider *mr_pepEnvelopeProvider = nullptr;  // owned when attached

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
  // Takes the handler out of the instance's anim queue; the caller keeps it.
  void RemoveMotionHandler(CMotionHandler *pmh);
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

// The model's envelopes in world space: forwards to the instance's provider,
// carrying matrices between model and world space with the owner's placement.
class CModelRenderableEnvelopeProvider : public CEnvelopeProvider {
public:
  MD_DECLARE_TYPE()
  CModelRenderable *mrep_pmrOwner = nullptr;  // not owned

  void NotifyEditMode(BOOL bEditing) override;
  CAnimHost *GetAnimHost(void) override;
  CAnimQueue *GetAnimQueue(void) override;
  void CollectTargets(CStaticStackArray<CEnvelopeTarget> &aetTargets) override;
  void CollectChannelDefaults(IDENT idTarget, CStaticStackArray<CChannelDefault> &acdDefaults) override;
  void NotifyChanged(void) override;
  Matrix34f GetTargetMatrix(IDENT idTarget) override;
  Matrix34f GetTargetRelativeMatrix(IDENT idTarget, const Matrix34f &mWorld) override;
  Matrix34f GetRootMatrix(void) override;
  Box3f GetTargetBox(IDENT idTarget) override;
  void RenderTarget(const Matrix34f &mPlacement, IDENT idTarget, BOOL bSelected, BOOL bHighlighted) override;

private:
  // The instance's own provider; null without one.
  CEnvelopeProvider *Inner(void);
};

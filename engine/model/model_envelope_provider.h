#pragma once
// What editors and tools see a model instance's bones through: its skeleton's
// bones as targets, their placements, boxes and markers.

#include "core/meta/types/type_variable.h"
#include "engine/model/envelope_provider.h"

class CModelInstance;

class CModelEnvelopeProvider : public CEnvelopeProvider {
public:
  MD_DECLARE_TYPE()
  CModelInstance *maq_pmiModel = nullptr;  // the instance served

  CAnimHost *GetAnimHost(void) override;
  CAnimQueue *GetAnimQueue(void) override;
  void CollectTargets(CStaticStackArray<CEnvelopeTarget> &aetTargets) override;
  void CollectChannelDefaults(IDENT idTarget, CStaticStackArray<CChannelDefault> &acdDefaults) override;
  Matrix34f GetTargetMatrix(IDENT idTarget) override;
  Matrix34f GetTargetRelativeMatrix(IDENT idTarget, const Matrix34f &m) override;
  Box3f GetTargetBox(IDENT idTarget) override;
  void RenderTarget(const Matrix34f &mPlacement, IDENT idTarget, BOOL bSelected, BOOL bHighlighted) override;
};

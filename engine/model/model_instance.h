#pragma once
// A model instance: one placed use of a model configuration, with its
// per-axis stretch and an optional material mutator. The renderer's model
// renderable owns one.

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/objects/ptr.h"
#include "engine/model/model_configuration.h"

class CEnvelopeProvider;
class CModelAnimQueue;
class CModelMutator;

class CModelInstance {
public:
  Vector3f mi_vStretch = {1.0f, 1.0f, 1.0f};  // a negative component mirrors that axis
  Ptr<CModelConfiguration> mi_pmcConfiguration;
  CModelMutator *mi_pmmMutator = nullptr;  // owned

  CModelInstance(void) = default;
  ~CModelInstance();
  CModelInstance(const CModelInstance &) = delete;
  CModelInstance &operator=(const CModelInstance &) = delete;

  // The configuration, a resource proxy replaced by its target.
  CModelConfiguration *GetConfiguration(void);
  CEnvelopeProvider *GetEnvelopeProvider(void);
  CModelAnimQueue *GetAnimQueue(void);
  // The per-instance update of the instance's shader modifiers, before it is
  // drawn.
  static void UpdateModifiers(CModelInstance *pmi, const Matrix34f &mPlacement);
};

CModelInstance *mdlNewModelInstance(void);
// Null is allowed.
void mdlDeleteModelInstance(CModelInstance *pmi);
// The configuration's box stretched per axis (a negative stretch mirrors
// it); empty without a configuration.
Box3f mdlGetModelInstanceBox(CModelInstance *pmi);

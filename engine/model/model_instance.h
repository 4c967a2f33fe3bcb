#pragma once
// A model instance: one placed use of a model configuration, with its
// per-axis stretch, its own anim queue, shader modifiers and material
// mutator, the envelope provider editors see its bones through, and the
// cache record its bone transforms are kept in. Renderables and hulls own
// one; configurations embed one per attached child.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/objects/ptr.h"
#include "engine/model/anim_queue.h"

class CEnvelopeProvider;
class CModelConfiguration;
class CModelEnvelopeProvider;
class CModelInstanceCache;
class CModelMutator;
class CShaderModifierList;

class CModelInstance {
public:
  Vector3f mi_vStretch = {1.0f, 1.0f, 1.0f};  // a negative component mirrors that axis
  CModelAnimQueue mi_aqAnimQueue;             // points back at this instance
  Ptr<CModelConfiguration> mi_pmcConfiguration;
  CShaderModifierList *mi_psmlModifiers = nullptr;       // owned
  CModelEnvelopeProvider *mi_pmepEnvProvider = nullptr;  // owned, made on first request
  CModelMutator *mi_pmmMutator = nullptr;                // owned
  CModelInstanceCache *mi_pmicCache = nullptr;           // borrowed from the instance cache; never stored

  CModelInstance(void);
  ~CModelInstance();
  CModelInstance(const CModelInstance &) = delete;
  CModelInstance &operator=(const CModelInstance &) = delete;

  // The configuration, a resource proxy replaced by its target; null for a
  // null instance (a code-guard report).
  static CModelConfiguration *GetConfiguration(CModelInstance *pmi);
  CModelConfiguration *GetConfiguration(void) { return GetConfiguration(this); }
  // Made for this instance on first use, then the same object.
  CEnvelopeProvider *GetEnvelopeProvider(void);
  CModelAnimQueue *GetAnimQueue(void) { return &mi_aqAnimQueue; }
  // The bone's current placement in the model's space, stretch and
  // attachment chain included; FALSE and the identity when there is no such
  // bone.
  BOOL GetBoneMatrix(IDENT idBone, Matrix34f &mResult);
  // The per-instance update of the instance's shader modifiers, before it is
  // drawn.
  static void UpdateModifiers(CModelInstance *pmi, const Matrix34f &mPlacement);
  // Points the embedded queue back at this instance again, after the
  // metadata read or copied into it.
  void AdoptAnimQueue(void) { mi_aqAnimQueue.maq_pmiModel = this; }
};

CModelInstance *mdlNewModelInstance(void);
// Null is allowed.
void mdlDeleteModelInstance(CModelInstance *pmi);
// The configuration's box stretched per axis (a negative stretch mirrors
// it); empty without a configuration (a code-guard report).
Box3f mdlGetModelInstanceBox(CModelInstance *pmi);

#include "engine/model/model_instance.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_operations.h"
#include "engine/model/model_mutator.h"
#include "engine/render/resolve_in_place.h"

CModelInstance::~CModelInstance() {
  if (mi_pmmMutator != nullptr) mdDeleteObject(mdGetType<CModelMutator>(), mi_pmmMutator);
  mi_pmmMutator = nullptr;
}

CModelConfiguration *CModelInstance::GetConfiguration(void) { return renResolveInPlace(mi_pmcConfiguration); }

// Neutral until envelope providers exist.
CEnvelopeProvider *CModelInstance::GetEnvelopeProvider(void) { return nullptr; }

// Neutral until anim queues exist.
CModelAnimQueue *CModelInstance::GetAnimQueue(void) { return nullptr; }

// Neutral until instances carry shader modifiers.
void CModelInstance::UpdateModifiers(CModelInstance *, const Matrix34f &) {}

CModelInstance *mdlNewModelInstance(void) {
  return static_cast<CModelInstance *>(mdCreateObject(mdGetType<CModelInstance>()).mp_pvObject);
}

void mdlDeleteModelInstance(CModelInstance *pmi) {
  if (pmi != nullptr) mdDeleteObject(mdGetType<CModelInstance>(), pmi);
}

Box3f mdlGetModelInstanceBox(CModelInstance *pmi) {
  CModelConfiguration *pmc = pmi != nullptr ? pmi->GetConfiguration() : nullptr;
  if (CODEGUARD_FAILS(pmc != nullptr)) return {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f};
  const Box3f &box = pmc->mc_boxBoundingBox;
  const FLOAT afMin[3] = {box.x0, box.y0, box.z0}, afMax[3] = {box.x1, box.y1, box.z1};
  FLOAT afLow[3], afHigh[3];
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT a = afMin[i] * pmi->mi_vStretch[i], b = afMax[i] * pmi->mi_vStretch[i];
    afLow[i] = std::min(a, b);
    afHigh[i] = std::max(a, b);
  }
  return {afLow[0], afLow[1], afLow[2], afHigh[0], afHigh[1], afHigh[2]};
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CModelInstance, 5)
    MD_MEMBER(Vector3f, mi_vStretch, 1, 0)
    MD_MEMBER(Ptr<CModelConfiguration>, mi_pmcConfiguration, 3, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_MEMBER(CModelMutator *, mi_pmmMutator, 6, SMF_OWNED)
  MD_END_CLASS()
}

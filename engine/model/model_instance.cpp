/*
 * Looks after the things a placed model owns and answers queries about its configuration, bones
 * and size. The anim queue and the envelope provider reach the configuration through a pointer
 * back to the instance, which is set when either is made and, for the queue, again after a
 * metadata read or copy. Bone queries gather into the shared precache tables, read one matrix and
 * reset the tables, so they must not run while another gather is still in use.
 */
#include "engine/model/model_instance.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_operations.h"
#include "engine/model/model_cache.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_envelope_provider.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_precache.h"
#include "engine/model/precache_matrices.h"
#include "engine/model/precache_tables.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shader_modifier.h"

namespace {
CModelInstance *InstanceOf(void *pv) { return static_cast<CModelInstance *>(pv); }

// The metadata read or copied into the instance: the embedded queue may have
// been made anew.
void InstanceAfterReadOrCopy(CDataType *, void *pv) { InstanceOf(pv)->AdoptAnimQueue(); }

template <class T> void DeleteOwned(T *&p) {
  if (p != nullptr) mdDeleteObject(mdGetType<T>(), p);
  p = nullptr;
}
}  // namespace

// Without the back pointer the queue would find no anim host, as CModelAnimQueue::GetAnimHost
// starts from it.
CModelInstance::CModelInstance(void) { AdoptAnimQueue(); }

CModelInstance::~CModelInstance() {
  DeleteOwned(mi_psmlModifiers);
  DeleteOwned(mi_pmepEnvProvider);
  DeleteOwned(mi_pmmMutator);
  // The cache would otherwise age out a record whose owner is gone.
  mdlReleaseModelInstanceCache(mi_pmicCache);
  mi_pmicCache = nullptr;
  mi_pmcConfiguration = nullptr;
}

// Static, so that a null instance can be passed and reported instead of being called through.
CModelConfiguration *CModelInstance::GetConfiguration(CModelInstance *pmi) {
  if (CODEGUARD_FAILS(pmi != nullptr)) return nullptr;
  return renResolveInPlace(pmi->mi_pmcConfiguration);
}

CEnvelopeProvider *CModelInstance::GetEnvelopeProvider(void) {
  if (mi_pmepEnvProvider == nullptr) {
    mi_pmepEnvProvider =
        static_cast<CModelEnvelopeProvider *>(mdCreateObject(mdGetType<CModelEnvelopeProvider>()).mp_pvObject);
    // The provider keeps a bare pointer to this instance and is deleted with it, so callers must
    // not hold on to it any longer than the instance.
    mi_pmepEnvProvider->maq_pmiModel = this;
  }
  return mi_pmepEnvProvider;
}

// With the identity placement, the bone's model placement holds the stretch
// and the attachment chain.
BOOL CModelInstance::GetBoneMatrix(IDENT idBone, Matrix34f &mResult) {
  // Set before the search, so a bone that is not found leaves the identity in the result.
  mResult = MTH_IDENTITY34;
  // Distance 0 picks the same skeleton level that the envelope provider lists its targets from.
  PrecacheModelDataForBone(this, idBone, MTH_IDENTITY34, 0.0f);
  const INDEX iBone = mdlFindPrecachedBone(idBone);
  if (iBone >= 0) {
    Matrix34f mAbsolute;
    mdlGetBoneAbsoluteMatrix(iBone, mAbsolute);
    // The placement is that of the model holding the bone, which may be an attached child and not
    // the root.
    mResult = mdlGetPrecachedModel(mdlGetPrecachedBone(iBone).pb_iModel).pm_mPlacement * mAbsolute;
  }
  // Needed on the failing path too: a gather that does not find the bone returns with its tables
  // still filled.
  mdlResetPrecache();
  return iBone >= 0;
}

CAnimHost *CModelAnimQueue::GetAnimHost(void) {
  if (maq_pmiModel == nullptr) return nullptr;
  CModelConfiguration *pmc = renResolveInPlace(maq_pmiModel->mi_pmcConfiguration);
  return pmc != nullptr ? pmc->mc_pmahAnimHost : nullptr;
}

CAnimHost *CModelAnimQueue::GetAnimHostForEvaluation(void) { return GetAnimHost(); }

CModelInstance *mdlNewModelInstance(void) {
  return static_cast<CModelInstance *>(mdCreateObject(mdGetType<CModelInstance>()).mp_pvObject);
}

void mdlDeleteModelInstance(CModelInstance *pmi) {
  if (pmi != nullptr) mdDeleteObject(mdGetType<CModelInstance>(), pmi);
}

Box3f mdlGetModelInstanceBox(CModelInstance *pmi) {
  CModelConfiguration *pmc = pmi != nullptr ? renResolveInPlace(pmi->mi_pmcConfiguration) : nullptr;
  // Without a configuration the box is inside out, its minimum above its maximum, which callers
  // can tell from a real box of zero size.
  if (CODEGUARD_FAILS(pmc != nullptr)) return {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f};
  const Box3f &box = pmc->mc_boxBoundingBox;
  const FLOAT afMin[3] = {box.x0, box.y0, box.z0}, afMax[3] = {box.x1, box.y1, box.z1};
  FLOAT afLow[3], afHigh[3];
  for (INDEX i = 0; i < 3; i++) {
    // A negative stretch swaps the two ends, so they are sorted again: a side from 1 to 3
    // stretched by -2 gives -2 and -6, stored as low -6 and high -2.
    const FLOAT a = afMin[i] * pmi->mi_vStretch[i], b = afMax[i] * pmi->mi_vStretch[i];
    afLow[i] = std::min(a, b);
    afHigh[i] = std::max(a, b);
  }
  return {afLow[0], afLow[1], afLow[2], afHigh[0], afHigh[1], afHigh[2]};
}

// clang-format off
MD_DECLARATIONS(Engine) {
  // The cache pointer is not among the members, so a read or copy does not bring in another
  // instance's record.
  MD_STRUCT(CModelInstance, 5)
    MD_MEMBER(Vector3f, mi_vStretch, 1, 0)
    MD_MEMBER(CModelAnimQueue, mi_aqAnimQueue, 2, 0)
    MD_MEMBER(Ptr<CModelConfiguration>, mi_pmcConfiguration, 3, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_MEMBER(CShaderModifierList *, mi_psmlModifiers, 4, SMF_OWNED)
    MD_MEMBER(CModelEnvelopeProvider *, mi_pmepEnvProvider, 5, SMF_TEMPORARY)
    MD_MEMBER(CModelMutator *, mi_pmmMutator, 6, SMF_OWNED)
    MD_OPERATION(MDF_AFTERREAD, &InstanceAfterReadOrCopy)
    MD_OPERATION(MDF_AFTERCOPY, &InstanceAfterReadOrCopy)
  MD_END_CLASS()
}
// clang-format on

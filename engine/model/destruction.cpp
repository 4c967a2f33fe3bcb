/*
 * Manages the lifetime of destruction configurations and ties them to the resource system. A
 * holder owns its configurations, each configuration owns its effects and custom data, and an
 * effect owns its distribution, so deleting a holder takes the whole tree down. Finalize prunes a
 * holder for one platform, while the service's start and stop add and remove the file type.
 */
#include "engine/model/destruction.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/hooks.h"
#include "engine/model/dfx_distribution.h"
#include "engine/model/edit_data_handler.h"
#include "engine/model/model_configuration.h"

namespace {
// Holds the five arguments in the order the register call takes them; the unregister call passes
// the same five, so both stay in step.
const char *const dtn_astrFileType[5] = {"CDestructionHolder", "Destruction", "*.dtn", "CDestructionHolder",
                                         "Destruction"};

CString DescribeHolder(CDataType *, void *pv) {
  return static_cast<const CDestructionHolder *>(static_cast<CObject *>(pv))->mdGetName();
}

// The configuration is a plain struct with no virtual mdGetDataType, so its type is passed
// explicitly.
void DeleteConfig(CDestructionConfig *pdc) { mdDeleteObject(mdGetType<CDestructionConfig>(), pdc); }
}  // namespace

CBaseDFX::~CBaseDFX() {
  if (bde_pdepDistribution != nullptr) memDeleteObject(bde_pdepDistribution);
  bde_pdepDistribution = nullptr;
}

CDestructionConfig::CDestructionConfig(void) { dc_cdeEffects.SetGrowStep(16); }

CDestructionConfig::~CDestructionConfig() {
  for (INDEX i = 0; i < dc_cdeEffects.Count(); i++) {
    if (dc_cdeEffects[i] != nullptr) memDeleteObject(dc_cdeEffects[i]);
  }
  if (dc_pdcCustomData != nullptr) memDeleteObject(dc_pdcCustomData);
  dc_pdcCustomData = nullptr;
  dc_cdeEffects.Clear();
  dc_pmcModel = nullptr;
}

CDestructionHolder::CDestructionHolder(void) { dh_cdcConfigs.SetGrowStep(16); }

CDestructionHolder::~CDestructionHolder() {
  // The release function takes a CObject pointer by reference, which a member of the derived
  // pointer type cannot bind to. It therefore clears just this local copy, and the member has to
  // be nulled separately.
  CObject *pobjEdit = dh_pedhEditData;
  mdlReleaseEditData(mdl_pehDestructionEditData, pobjEdit);
  dh_pedhEditData = nullptr;
  for (INDEX i = 0; i < dh_cdcConfigs.Count(); i++) DeleteConfig(dh_cdcConfigs[i]);
  dh_cdcConfigs.Clear();
}

CString CDestructionHolder::mdGetName(void) const { return strPrintF("%1 configs", dh_cdcConfigs.Count()); }

BOOL CDestructionHolder::IsBeingEdited(const CDestructionHolder *pdh) {
  if (CODEGUARD_FAILS(pdh != nullptr)) return FALSE;
  return mdlIsEditDataBeingEdited(mdl_pehDestructionEditData, pdh->dh_pedhEditData);
}

void CDestructionHolder::Finalize(INDEX iPlatform, const CString &) {
  // Runs backwards so that a removal does not disturb the positions still to be visited.
  for (INDEX i = dh_cdcConfigs.Count() - 1; i >= 0; i--) {
    CDestructionConfig *pdc = dh_cdcConfigs[i];
    // Platforms are bit masks: a configuration with mask 6 stays for platform 2 (6 & 2 = 2) and
    // goes for platform 1 (6 & 1 = 0). The default of -1 has all bits set, so it stays for any
    // non-zero mask. Null entries are dropped too.
    if (pdc != nullptr && (SLONG(pdc->dc_plaPlatform) & SLONG(iPlatform)) != 0) continue;
    dh_cdcConfigs.RemoveAt(i);
    if (pdc != nullptr) DeleteConfig(pdc);
  }
}

void mdlStartDestructionService(void) {
  const char *const *astr = dtn_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

void mdlStopDestructionService(void) {
  const char *const *astr = dtn_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, mdl_svcDestruction, "Destruction", "Application", 11, 100, SST_AUTOMATIC,
            &mdlStartDestructionService, &mdlStopDestructionService)

MD_DECLARATIONS(Engine) {
  // SMF_OWNED marks the same members that the destructors above delete or release; change the two
  // together.
  MD_CLASS(CDestructionData, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CBaseDFX, CObject, 5)
    MD_MEMBER(IDENT, bde_idName, 1, 0)
    MD_MEMBER(CDFXDistribution *, bde_pdepDistribution, 2, SMF_OWNED)
    MD_MEMBER(BOOL, bde_bTransferVelocity, , 0, "Transfer velocity from parent")
  MD_END_CLASS()

  MD_STRUCT(CDestructionConfig, 8)
    MD_MEMBER(IDENT, dc_idName, 1, 0)
    MD_MEMBER(BOOL, dc_bKeepOriginalModel, 7, 0)
    MD_MEMBER(Ptr<CModelConfiguration>, dc_pmcModel, 2, 0)
    MD_MEMBER(BOOL, dc_bIgnoreCollisionWithOwner, 10, 0)
    MD_MEMBER(IDENT, dc_idShakeAnimation, 5, 0)
    MD_MEMBER(IDENT, dc_idLifeAnimation, 8, 0)
    MD_MEMBER(EPlatform, dc_plaPlatform, 9, 0)
    MD_MEMBER(CDestructionData *, dc_pdcCustomData, 4, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CBaseDFX>, dc_cdeEffects, 3, SMF_OWNED)
  MD_END_CLASS()

  MD_CLASS(CEdtDestructionHolder, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CDestructionHolder, CResource, 1)
    MD_MEMBER(CDynamicContainer<CDestructionConfig>, dh_cdcConfigs, 1, SMF_OWNED)
    MD_MEMBER(CEdtDestructionHolder *, dh_pedhEditData, 2, SMF_EDIT | SMF_OWNED)
    MD_OPERATION(MDF_DESCRIBE, &DescribeHolder)
  MD_END_CLASS()
}

/*
 * Builds, maintains and reports on model configurations, which join meshes, material modifiers, a
 * skeleton, an animation host and child models. The central path derives fade distances: each
 * level of a mesh is checked for blended materials, the result is stored in the render mesh, and
 * the values of meshes and children are folded into the configuration. After a read this is queued
 * for the main thread, after a copy it runs at once. Two file-wide sets stop cycles and repeated
 * work while the computation recurses through children. The rest handles ownership, usage figures,
 * platform trimming and service registration.
 */
#include "engine/model/model_configuration.h"

#include <algorithm>
#include <unordered_set>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "core/resources/main_thread_queue.h"
#include "engine/hooks.h"
#include "engine/model/destruction.h"
#include "engine/model/edit_data_handler.h"
#include "engine/model/fix_model_task.h"
#include "engine/model/mesh_statistics.h"
#include "engine/model/model_related_row.h"
#include "engine/model/render_mesh.h"
#include "engine/physics/mechanism_template.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/shader_execution.h"

IModelEditDataHandler *mdl_pehModelConfigEditData = nullptr;

namespace {
const char *const mdl_astrConfigFileType[5] = {"CModelConfiguration", "Models", "*.mdl", "CModelConfiguration",
                                               "Model"};
// Stands for no limit and, negated, for no value yet; it is still a finite float, so comparisons
// and clamping work as usual.
constexpr FLOAT mdl_fInfinite = 3.0e38f;

// The configurations whose fade computation is running: a child that shows
// one of them again (a cycle in a damaged file) contributes nothing instead
// of recursing without end. The computation runs on the main thread only.
CStaticStackArray<CModelConfiguration *> mdl_apmcComputing;
// The configurations the outermost computation has finished: one reached
// again through another child takes part with the values it has, so that
// children shared level after level are measured once, not once per path.
std::unordered_set<const CModelConfiguration *> mdl_spmcMeasured;

// Keeps the two sets right however the computation is left.
class CFadeComputationScope {
public:
  // An empty stack means that no computation is running, so this one is the outermost and starts
  // with no finished configurations. The flag has to be taken before the push below.
  explicit CFadeComputationScope(CModelConfiguration *pmc) : fcs_bOutermost(mdl_apmcComputing.Count() == 0) {
    if (fcs_bOutermost) mdl_spmcMeasured.clear();
    mdl_apmcComputing.Push(pmc);
  }
  ~CFadeComputationScope() {
    // The finished configuration is read from the top of the stack, so it has to be recorded
    // before it is popped.
    mdl_spmcMeasured.insert(mdl_apmcComputing[mdl_apmcComputing.Count() - 1]);
    mdl_apmcComputing.RemoveAt(mdl_apmcComputing.Count() - 1);
    // The finished set is good for one outermost run only: it holds bare pointers, and a later run
    // must measure changed models again.
    if (fcs_bOutermost) mdl_spmcMeasured.clear();
  }
  CFadeComputationScope(const CFadeComputationScope &) = delete;
  CFadeComputationScope &operator=(const CFadeComputationScope &) = delete;

private:
  BOOL fcs_bOutermost;
};

BOOL IsEmptyName(IDENT id) { return id.GetText()[0] == 0; }

CModelConfiguration *ConfigOf(void *pv) { return static_cast<CModelConfiguration *>(static_cast<CObject *>(pv)); }

// Takes the pointer by reference and leaves it null, so calling it again on the same member does
// nothing.
void DeleteModifierList(CMeshModifierList *&pmml) {
  if (pmml != nullptr) mdDeleteObject(mdGetType<CMeshModifierList>(), pmml);
  pmml = nullptr;
}

void DeleteChild(CModelConfigChild *pmcc) {
  if (pmcc != nullptr) mdDeleteObject(mdGetType<CModelConfigChild>(), pmcc);
}

CString DescribeModifier(CDataType *, void *pv) { return static_cast<const CMeshModifier *>(pv)->mdGetName(); }
CString DescribeChild(CDataType *, void *pv) { return static_cast<const CModelConfigChild *>(pv)->mdGetName(); }

// The graphics layer's summary of the material, starting from an opaque one,
// decides whether drawing it blends with what lies behind.
BOOL IsBlended(CShaderPreset *psp) {
  GfxShaderState gss;
  shaGetPresetState(psp, &gss);
  return !gss.gss_bOpaque;
}

// What the fade computation needs to know of one render level: how far it reaches and whether
// anything in it blends.
struct LODEntry {
  FLOAT le_fMaxDistance;
  BOOL le_bBlended;
};

struct FadeValues {
  FLOAT fv_fStart;
  FLOAT fv_fEnd;
  FLOAT fv_fMax;
};

// Widens the range to cover one more part: the earliest start, the latest end and the farthest
// maximum win. Folding 10 to 30 with 20 to 50 gives 10 to 50.
void Fold(FadeValues &fv, FLOAT fStart, FLOAT fEnd, FLOAT fMax) {
  fv.fv_fStart = std::min(fv.fv_fStart, fStart);
  fv.fv_fEnd = std::max(fv.fv_fEnd, fEnd);
  fv.fv_fMax = std::max(fv.fv_fMax, fMax);
}

// One mesh's fade values, stored in its render mesh.
void ComputeRenderMeshFades(CModelConfiguration &mc, INDEX iMesh, CRenderMesh &rm) {
  // The levels are summed up first, because the lower limit of each one depends on the maximum
  // distances of all the others.
  CStaticStackArray<LODEntry> ale;
  for (INDEX iLOD = 0; iLOD < rm.GetLODCount(); iLOD++) {
    CRenderMeshLOD &rml = *rm.GetLOD(iLOD);
    LODEntry &le = ale.Push();
    le.le_fMaxDistance = rml.rml_fMaxDistance;
    le.le_bBlended = FALSE;
    // One blended surface settles the question for the level, so both loops stop at the first.
    for (INDEX iSec = 0; iSec < rml.GetSectionCount() && !le.le_bBlended; iSec++) {
      CRenderMeshSection &rmsec = *rml.GetSection(iSec);
      for (INDEX iSrf = 0; iSrf < rmsec.GetSurfaceCount() && !le.le_bBlended; iSrf++) {
        CRenderMeshSurface &rms = *rmsec.GetSurface(iSrf);
        // A modifier of the configuration takes precedence over the surface's own material, so the
        // same mesh can blend in one model and be opaque in another.
        CShaderPreset *psp = mc.FindMaterial(iMesh, rml.rml_idName, rms.rms_idName);
        if (psp == nullptr) psp = rms.GetShaderPreset();
        if (psp != nullptr && IsBlended(psp)) le.le_bBlended = TRUE;
      }
    }
  }
  // Start values that any real distance replaces in the minimum and maximum steps below.
  rm.rm_fFadeOutStart = mdl_fInfinite;
  rm.rm_fFadeOutEnd = -mdl_fInfinite;
  rm.rm_fCullDistance = -mdl_fInfinite;
  for (INDEX i = 0; i < ale.Count(); i++) {
    // A level is drawn from the farthest smaller maximum of another level.
    FLOAT fMin = 0.0f;
    // With levels reaching 10, 30 and 100, the middle one is drawn from 10 to 30. If only that one
    // blends, fading starts at 10 and ends at 30, while the cull distance is 100.
    for (INDEX j = 0; j < ale.Count(); j++) {
      if (ale[j].le_fMaxDistance < ale[i].le_fMaxDistance) fMin = std::max(fMin, ale[j].le_fMaxDistance);
    }
    rm.rm_fCullDistance = std::max(rm.rm_fCullDistance, ale[i].le_fMaxDistance);
    if (ale[i].le_bBlended) {
      rm.rm_fFadeOutStart = std::min(rm.rm_fFadeOutStart, fMin);
      rm.rm_fFadeOutEnd = std::max(rm.rm_fFadeOutEnd, ale[i].le_fMaxDistance);
    }
  }
  // No level blends, so start and end both move to the cull distance and the fade range is empty.
  if (rm.rm_fFadeOutEnd == -mdl_fInfinite) {
    rm.rm_fFadeOutStart = rm.rm_fCullDistance;
    rm.rm_fFadeOutEnd = rm.rm_fCullDistance;
  }
  // A fade length asks for a fade up to the cull distance. With a cull distance of 100 and a
  // length of 20, the start moves from 100 to 80, but an earlier start of 10 stays. A length
  // greater than the cull distance starts the fade at 0.
  if (rm.rm_fFadeLength > 0.0f && rm.rm_fCullDistance > 0.0f) {
    rm.rm_fFadeOutStart = std::max(0.0f, std::min(rm.rm_fFadeOutStart, rm.rm_fCullDistance - rm.rm_fFadeLength));
    rm.rm_fFadeOutEnd = rm.rm_fCullDistance;
  }
  // The render mesh has no levels. Its start becomes the largest value so that folding it in does
  // not pull the configuration's start down, and its negative cull distance cannot raise the
  // maximum.
  if (rm.rm_fCullDistance == -mdl_fInfinite) {
    rm.rm_fFadeOutStart = mdl_fInfinite;
    rm.rm_fFadeOutEnd = mdl_fInfinite;
  }
}

// Only what the configuration's own file holds counts in its row.
BOOL LivesWith(CResource *pres, const CString &strOwnFile) {
  const CString strFile = pres->GetOwnerFileName();
  // A resource without a file name has no file of its own and is counted as part of this one.
  return strFile.IsEmpty() || strFile == strOwnFile;
}

void ConfigAfterRead(CDataType *, void *pv) {
  CModelConfiguration *pmc = ConfigOf(pv);
  // The host's back pointer is not among the members declared below, so it has to be set again
  // once reading is done.
  pmc->AdoptAnimHost();
  resPostToMainThread(pmc, new (mdGetType<CFixModelPostTask>()) CFixModelPostTask);
}

void ConfigAfterCopy(CDataType *, void *pv) {
  CModelConfiguration *pmc = ConfigOf(pv);
  pmc->AdoptAnimHost();
  // Computed at once instead of being queued, so the copy has its distances when the hook returns.
  // This ties copying to the main thread, where the computation belongs.
  pmc->ComputeFadeDistances();
}
}  // namespace

CString CMeshModifier::mdGetName(void) const {
  // An empty name matches everything and is shown that way: a modifier for surface Body on all
  // levels reads "<any>:Body".
  const char *strLOD = IsEmptyName(mm_idMeshLOD) ? "<any>" : mm_idMeshLOD.GetText();
  const char *strSurface = IsEmptyName(mm_idSurface) ? "<any>" : mm_idSurface.GetText();
  return strPrintF("%1:%2", strLOD, strSurface);
}

CMeshInstance::~CMeshInstance() { DeleteModifierList(mshi_pmmlModifiers); }

CMeshInstance::CMeshInstance(CMeshInstance &&mshi) noexcept
    : mshi_spMesh(mshi.mshi_spMesh), mshi_pmmlModifiers(mshi.mshi_pmmlModifiers) {
  // The modifier list has a single owner. Without clearing the source, both destructors would
  // delete it.
  mshi.mshi_spMesh = nullptr;
  mshi.mshi_pmmlModifiers = nullptr;
}

CMeshInstance &CMeshInstance::operator=(CMeshInstance &&mshi) noexcept {
  // Without this test, assigning an instance to itself would clear its mesh and delete its
  // modifiers.
  if (this == &mshi) return *this;
  mshi_spMesh = mshi.mshi_spMesh;
  mshi.mshi_spMesh = nullptr;
  // The list held so far is owned here and must go before its pointer is overwritten.
  DeleteModifierList(mshi_pmmlModifiers);
  mshi_pmmlModifiers = mshi.mshi_pmmlModifiers;
  mshi.mshi_pmmlModifiers = nullptr;
  return *this;
}

CString CModelConfigChild::mdGetName(void) const {
  if (mcc_bHidden) return strPrintF("%1 (hidden)", mcc_idName.GetText());
  return CString(mcc_idName.GetText());
}

void CModelAnimHost::Notify(INDEX iArgument) {
  // The argument is a signed change in bytes, which keeps the owner's loaded size in step with its
  // animations.
  if (mah_pmcOwner != nullptr) mah_pmcOwner->rs_sqLoadedBytes += iArgument;
}

CResource *CModelAnimHost::GetOwner(void) { return mah_pmcOwner; }

CModelConfiguration::CModelConfiguration(void) {
  mc_cmiChildren.SetGrowStep(16);
  // Every configuration begins with a host of its own, which later code still tests for null.
  mc_pmahAnimHost = static_cast<CModelAnimHost *>(mdCreateObject(mdGetType<CModelAnimHost>()).mp_pvObject);
  AdoptAnimHost();
}

CModelConfiguration::~CModelConfiguration() {
  // The parts are released in a fixed order written out here, not in the order the members are
  // declared: the animation host goes first and the skeleton last, after children and meshes.
  if (mc_pmahAnimHost != nullptr) mdDeleteObject(mdGetType<CModelAnimHost>(), mc_pmahAnimHost);
  mc_pmahAnimHost = nullptr;
  mc_pmthMechanisms = nullptr;
  mc_pdhDestructions = nullptr;
  CObject *pobjEdit = mc_pemcEdit;
  mdlReleaseEditData(mdl_pehModelConfigEditData, pobjEdit);
  mc_pemcEdit = nullptr;
  if (mc_pcmdCustomData != nullptr) mdDeleteObject(mdGetType<CCustomModelData>(), mc_pcmdCustomData);
  mc_pcmdCustomData = nullptr;
  // The container holds plain pointers to owned children, so each one is deleted before the list
  // is emptied.
  for (INDEX i = 0; i < mc_cmiChildren.Count(); i++) DeleteChild(mc_cmiChildren[i]);
  mc_cmiChildren.Clear();
  mc_amshMeshes.Clear();
  mc_psklSkeletion = nullptr;
}

void CModelConfiguration::AdoptAnimHost(void) {
  // The host needs the way back to report loaded bytes and to name its owner.
  if (mc_pmahAnimHost != nullptr) mc_pmahAnimHost->mah_pmcOwner = this;
}

// Finds the replacement material for one surface of one level, or null when the surface keeps its
// own. A mesh index out of range is reported and gives null.
CShaderPreset *CModelConfiguration::FindMaterial(INDEX iMesh, IDENT idLOD, IDENT idSurface) {
  if (CODEGUARD_FAILS(iMesh >= 0 && iMesh < mc_amshMeshes.Count())) return nullptr;
  CMeshModifierList *pmml = mc_amshMeshes[iMesh].mshi_pmmlModifiers;
  if (pmml == nullptr) return nullptr;
  for (INDEX i = 0; i < pmml->mml_ammModifiers.Count(); i++) {
    CMeshModifier &mm = pmml->mml_ammModifiers[i];
    // An empty level or surface name in the modifier fits any. The first fit ends the search, so
    // order counts: a modifier for any level placed before one for a single level hides the
    // latter.
    if (!IsEmptyName(mm.mm_idMeshLOD) && mm.mm_idMeshLOD != idLOD) continue;
    if (!IsEmptyName(mm.mm_idSurface) && mm.mm_idSurface != idSurface) continue;
    return renResolveInPlace(mm.mm_pmtrMaterial);
  }
  return nullptr;
}

// Looks through the whole stack, not just its top, so a longer loop is found too: when A shows B
// and B shows A, A is still on the stack while B is measured.
BOOL CModelConfiguration::IsComputingFades(void) const {
  for (INDEX i = 0; i < mdl_apmcComputing.Count(); i++) {
    if (mdl_apmcComputing[i] == this) return TRUE;
  }
  return FALSE;
}

void CModelConfiguration::ComputeFadeDistances(void) {
  // Must exist before the first child is visited, since it puts this configuration on the stack
  // that the cycle test reads.
  const CFadeComputationScope fcs(this);
  FadeValues fv = {mdl_fInfinite, -mdl_fInfinite, -mdl_fInfinite};
  for (INDEX i = 0; i < mc_amshMeshes.Count(); i++) {
    // The render mesh belongs to the mesh resource, so the values written below are seen by every
    // configuration that uses the same mesh.
    CRenderMesh *prm = CMesh::GetRenderMesh(renResolveInPlace(mc_amshMeshes[i].mshi_spMesh));
    if (prm == nullptr) continue;
    ComputeRenderMeshFades(*this, i, *prm);
    Fold(fv, prm->rm_fFadeOutStart, prm->rm_fFadeOutEnd, prm->rm_fCullDistance);
  }
  for (INDEX i = 0; i < mc_cmiChildren.Count(); i++) {
    if (mc_cmiChildren[i] == nullptr) continue;
    CModelConfiguration *pmcChild = renResolveInPlace(mc_cmiChildren[i]->mcc_miChild.mi_pmcConfiguration);
    if (pmcChild == nullptr) continue;
    if (pmcChild->IsComputingFades()) {
      conWarning("Model '%1' is attached to itself; the attachment is left out of its fading.\n", GetFileName());
      continue;
    }
    // If A shows B and C and both show D, D is measured below B and only read below C. Its stored
    // values are folded in either way.
    if (mdl_spmcMeasured.count(pmcChild) == 0) pmcChild->ComputeFadeDistances();
    Fold(fv, pmcChild->mc_fFadeOutStart, pmcChild->mc_fFadeOutEnd, pmcChild->mc_fMaxDistance);
  }
  // With nothing to measure, or only distances up to zero, the result is 0 and is then replaced by
  // the no-limit value, as a maximum of 0 would leave the model no range to be drawn in.
  mc_fMaxDistance = std::max(0.0f, fv.fv_fMax);
  if (mc_fMaxDistance == 0.0f) mc_fMaxDistance = mdl_fInfinite;
  // The maximum has to be final here, as it is the upper bound for both fade distances. It is
  // above zero by now, so the bounds are in order.
  mc_fFadeOutStart = std::clamp(fv.fv_fStart, 0.0f, mc_fMaxDistance);
  mc_fFadeOutEnd = std::clamp(fv.fv_fEnd, 0.0f, mc_fMaxDistance);
}

// Attachments, meshes and animation sets are counted wherever they are stored, while level
// details, bones and animation bytes cover only what lives with this configuration's own file.
void CModelConfiguration::GetUsageInfo(CResourceUsageInfo &rui) {
  ModelRelatedRow mrr;
  mrr.mrr_fSizeKB = mdlMeasureResourceBytes(this) / 1024.0;
  mrr.mrr_ctAttachments = mc_cmiChildren.Count();
  mrr.mrr_ctMeshes = mc_amshMeshes.Count();
  const CString strOwnFile = GetOwnerFileName();
  for (INDEX i = 0; i < mc_amshMeshes.Count(); i++) {
    CMesh *pmsh = renResolveInPlace(mc_amshMeshes[i].mshi_spMesh);
    if (pmsh == nullptr || !LivesWith(pmsh, strOwnFile)) continue;
    // The helper returns early for a mesh without render geometry; the reset keeps the level count
    // of the mesh before from standing in for it.
    mrr.mrr_ctLODs = 0;
    mdlAddRenderMeshStatistics(pmsh->msh_prmRender, mrr);
  }
  CSkeleton *pskl = renResolveInPlace(mc_psklSkeletion);
  if (pskl != nullptr && LivesWith(pskl, strOwnFile)) {
    mrr.mrr_ctSkeletonLODs = pskl->skl_aslodSkeletonLODs.Count();
    for (INDEX i = 0; i < pskl->skl_aslodSkeletonLODs.Count(); i++) {
      const CSkeletonLOD &slod = pskl->skl_aslodSkeletonLODs[i];
      // One entry per skeleton level: level 0 reaching 50 with 32 bones reads like "[0:(50m)-32]".
      mrr.mrr_strSkeletonBones +=
          strPrintF("[%1:(%2m)-%3]", i, slod.slod_fMaxDistance, slod.slod_asbBones.Count()).Text();
    }
  }
  if (mc_pmahAnimHost != nullptr) {
    // The sets are gathered in one container first, which gives the count; the sizes are then
    // added up from the same container.
    CDynamicContainer<CAnimSet> cas;
    anmCollectAnimSets(mc_pmahAnimHost->ah_aasiAnimSets, cas);
    mrr.mrr_ctAnimSets = cas.Count();
    DOUBLE dBytes = 0.0;
    for (INDEX i = 0; i < cas.Count(); i++) {
      if (LivesWith(cas[i], strOwnFile)) dBytes += mdlMeasureResourceBytes(cas[i]);
    }
    mrr.mrr_fAnimationsSize = dBytes * 0.001;
  }
  mdlFillModelRelatedUsage(rui, &mrr);
}

// Meshes with sources a and b give "a.lwo" "b.lwo", each in quotes, followed by what the base
// class reports. The result is appended to the caller's text, not written over it.
void CModelConfiguration::GetSourceFileName(CString &strText) {
  CString strMeshes;
  for (INDEX i = 0; i < mc_amshMeshes.Count(); i++) {
    CMesh *pmsh = renResolveInPlace(mc_amshMeshes[i].mshi_spMesh);
    const CString strSource = pmsh != nullptr ? pmsh->GetEditSourceText() : CString("");
    if (i > 0) strMeshes += " ";
    strMeshes += strPrintF("\"%1.lwo\"", strSource).Text();
  }
  CString strFile;
  CResource::GetSourceFileName(strFile);
  // The separator is added only when there is text on both sides of it.
  if (!strMeshes.IsEmpty() && !strFile.IsEmpty()) strMeshes += " ";
  strMeshes += strFile.Text();
  strText += strMeshes.Text();
}

// Removes the material modifiers meant only for other platforms, so their materials are no longer
// referenced from here.
void CModelConfiguration::Finalize(INDEX iPlatform, const CString &) {
  for (INDEX iMesh = 0; iMesh < mc_amshMeshes.Count(); iMesh++) {
    CMeshModifierList *pmml = mc_amshMeshes[iMesh].mshi_pmmlModifiers;
    if (pmml == nullptr) continue;
    CStaticStackArray<CMeshModifier> &amm = pmml->mml_ammModifiers;
    // Going backwards keeps the indices still to be checked unchanged by a removal.
    for (INDEX i = amm.Count() - 1; i >= 0; i--) {
      // One common bit keeps the modifier: mask 5 stays for platform 4 and goes for platform 2.
      if ((SLONG(amm[i].mm_ulPlatforms) & SLONG(iPlatform)) != 0) continue;
      amm.RemoveAt(i);
      // The slot past the end still holds the last one's material.
      amm[amm.Count()].mm_pmtrMaterial = nullptr;
    }
  }
}

// The mesh is requested by class name, so while the mesh service is running the new configuration
// shows its default cube.
CResource *mdlNewModelConfiguration(IDENT) {
  CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  CResource *presMesh = mdCreateObjectByTypeName(IDENT::FromText("CMesh"));
  // Creation by name promises only some resource, so the type is checked; with no mesh the
  // configuration is returned with an empty mesh list.
  CMesh *pmsh = dynamic_cast<CMesh *>(presMesh);
  if (pmsh != nullptr) {
    pmc->mc_amshMeshes.New(1);
    pmc->mc_amshMeshes[0].mshi_spMesh = pmsh;
  } else if (presMesh != nullptr) {
    // Made but not a mesh: nobody else holds it.
    Ptr<CResource> spUnused = presMesh;
  }
  return pmc;
}

void mdlStartModelConfigService(void) {
  const char *const *astr = mdl_astrConfigFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  // From here on, a configuration requested by class name is built by mdlNewModelConfiguration
  // instead of starting out empty.
  mdRegisterCreateCallback(IDENT::FromText("CModelConfiguration"), &mdlNewModelConfiguration);
}

void mdlStopModelConfigService(void) {
  const char *const *astr = mdl_astrConfigFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  // Name and function must be the same pair as at the start for the callback to be found again.
  mdUnregisterCreateCallback(IDENT::FromText("CModelConfiguration"), &mdlNewModelConfiguration);
}

SVC_SERVICE(Engine, mdl_svcModelConfig, "ModelConfig", "Application", 11, 100, SST_AUTOMATIC,
            &mdlStartModelConfigService, &mdlStopModelConfigService)

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CMeshModifier, 2)
    MD_MEMBER(IDENT, mm_idSurface, 1, 0)
    MD_MEMBER(IDENT, mm_idMeshLOD, 4, 0)
    MD_MEMBER(EPlatform, mm_ulPlatforms, 5, 0)
    MD_MEMBER(Ptr<CShaderPreset>, mm_pmtrMaterial, 3, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_OPERATION(MDF_DESCRIBE, &DescribeModifier)
  MD_END_CLASS()

  MD_STRUCT(CMeshModifierList, 1)
    MD_MEMBER(CStaticStackArray<CMeshModifier>, mml_ammModifiers, 1, SMF_RESIZE | SMF_REARRANGE)
  MD_END_CLASS()

  MD_STRUCT(CMeshInstance, 2)
    MD_MEMBER(Ptr<CMesh>, mshi_spMesh, 1, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_MEMBER(CMeshModifierList *, mshi_pmmlModifiers, 2, SMF_NEW | SMF_DELETE | SMF_OWNED)
  MD_END_CLASS()

  MD_STRUCT(CModelConfigChild, 2)
    MD_MEMBER(IDENT, mcc_idName, 1, 0)
    MD_MEMBER(BOOL, mcc_bHidden, 5, 0)
    MD_MEMBER(IDENT, mcc_idTargetBone, 2, 0)
    MD_MEMBER(QuatVect, mcc_qvTargetOffset, 3, 0)
    MD_MEMBER(CModelInstance, mcc_miChild, 4, 0)
    MD_OPERATION(MDF_DESCRIBE, &DescribeChild)
  MD_END_CLASS()

  MD_CLASS(CModelAnimHost, CAnimHost, 1)
  MD_END_CLASS()

  MD_CLASS(CCustomModelData, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CEditModelConfig, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CModelConfiguration, CResource, 12)
    MD_MEMBER(Ptr<CSkeleton>, mc_psklSkeletion, 2, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_MEMBER(CStaticArray<CMeshInstance>, mc_amshMeshes, 3, SMF_NEW | SMF_RESIZE | SMF_REARRANGE)
    MD_MEMBER(CModelAnimHost *, mc_pmahAnimHost, 9, SMF_OWNED)
    MD_MEMBER(Ptr<CMechanismTemplateHolder>, mc_pmthMechanisms, 10, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_MEMBER(Ptr<CDestructionHolder>, mc_pdhDestructions, 14, SMF_NEW | SMF_NONE | SMF_BROWSE)
    MD_MEMBER(CDynamicContainer<CModelConfigChild>, mc_cmiChildren, 8, SMF_RESIZE | SMF_REARRANGE | SMF_OWNED)
    MD_MEMBER(CCustomModelData *, mc_pcmdCustomData, 16, SMF_NEW | SMF_NONE | SMF_OWNED)
    MD_MEMBER(Box3f, mc_boxBoundingBox, 1, 0)
    MD_MEMBER(FLOAT, mc_fFadeOutStart, 6, 0)
    MD_MEMBER(FLOAT, mc_fFadeOutEnd, 7, 0)
    MD_MEMBER(FLOAT, mc_fMaxDistance, 12, 0)
    MD_MEMBER(CEditModelConfig *, mc_pemcEdit, 13, SMF_EDIT | SMF_OWNED)
    MD_OPERATION(MDF_AFTERREAD, &ConfigAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &ConfigAfterCopy)
  MD_END_CLASS()
}
// clang-format on

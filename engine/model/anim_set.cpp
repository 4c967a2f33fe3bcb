/*
 * Prepares anim sets for evaluation and finds animations in them by name. After a set is read, its
 * key order is checked and each animation gets a table that maps a target name to its envelopes,
 * sorted for the step-by-step matching during evaluation; a copied set gets its tables rebuilt.
 * Sets own their animations, and animations own their envelopes and event holder. Anything that
 * changes an animation's envelopes must call anmBuildLookupTables again, since the tables store
 * indices into the envelope array.
 */
#include "engine/model/anim_set.h"

#include "core/containers/sort.h"
#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/hooks.h"
#include "engine/model/anim_event.h"
#include "engine/model/edit_data_handler.h"
#include "engine/model/model_related_row.h"
#include "engine/render/resolve_in_place.h"

IModelEditDataHandler *mdl_pehAnimSetEditData = nullptr;

namespace {
// Passed by position to both the registration and its removal, so the two calls receive identical
// strings.
const char *const ans_astrFileType[5] = {"CAnimSet", "Animsets", "*.ans", "CAnimSet", "Animset"};

// Must give the same order as the comparison in the evaluation's matching loop; otherwise that
// loop would pass over names that are present.
int CompareLookups(const void *pvA, const void *pvB) {
  return int(anmCompareIdents(static_cast<const EnvelopeLookup *>(pvA)->el_idEnvelopeName,
                              static_cast<const EnvelopeLookup *>(pvB)->el_idEnvelopeName));
}

// Gathers the envelopes of one target into a single entry. A position envelope at index 0 and a
// rotation envelope at index 1 for the same name give one entry holding 0 and 1 under their kinds.
void BuildLookupTable(CAnimation &an) {
  CStaticStackArray<EnvelopeLookup> &ael = an.an_aelEnvelopeLookupTable;
  ael.Clear();
  for (INDEX j = 0; j < an.an_caeAnimEnvelopes.Count(); j++) {
    CAnimEnvelope *pae = an.an_caeAnimEnvelopes[j];
    if (pae == nullptr) continue;
    // Runs before the key count is tested, and so also for envelopes that are then left out.
    pae->Prepare();
    // The search and the interpolation need a key.
    if (pae->ae_ctKeyFrames <= 0) {
      conWarning("An envelope of '%1' without keys is left out of animation '%2'.\n", pae->ae_idTargetName.GetText(),
                 an.an_idAnimationName.GetText());
      continue;
    }
    EnvelopeLookup *pel = nullptr;
    // A linear search, because the table is sorted only after all envelopes are in.
    for (INDEX i = 0; i < ael.Count(); i++) {
      if (ael[i].el_idEnvelopeName == pae->ae_idTargetName) {
        pel = &ael[i];
        break;
      }
    }
    if (pel == nullptr) {
      pel = &ael.Push();
      *pel = EnvelopeLookup();
      pel->el_idEnvelopeName = pae->ae_idTargetName;
    }
    // If two envelopes share both target and kind, the later one replaces the earlier.
    pel->el_aiEnvIndices[pae->GetKind()] = j;
  }
  // Sorting moves whole entries. The stored indices refer to the envelope array, which keeps its
  // order, so they remain right. The count test also keeps an empty table from being indexed.
  if (ael.Count() > 1) sysSortArray(&ael[0], ael.Count(), sizeof(EnvelopeLookup), &CompareLookups);
}

// Anim sets are outside input: the key search walks keys in ascending order,
// so keys that go back are refused.
void CheckKeyOrder(CAnimSet *pas) {
  for (INDEX i = 0; i < pas->as_canAnimations.Count(); i++) {
    const CAnimation *pan = pas->as_canAnimations[i];
    if (pan == nullptr) continue;
    for (INDEX j = 0; j < pan->an_caeAnimEnvelopes.Count(); j++) {
      const CAnimEnvelope *pae = pan->an_caeAnimEnvelopes[j];
      if (pae == nullptr) continue;
      // Starts at 1 because each key is compared with the one before it; envelopes with no key or
      // one key pass.
      for (INDEX k = 1; k < anmGetKeyCount(*pae); k++) {
        // Equal frames are allowed. Keys at 0, 5, 5, 9 pass, while 0, 5, 4 throws at the third
        // key.
        if (anmGetKeyFrame(*pae, k) >= anmGetKeyFrame(*pae, k - 1)) continue;
        const CString strMessage = strPrintF("Key frames of an envelope of '%1' in animation '%2' go back.",
                                             pae->ae_idTargetName.GetText(), pan->an_idAnimationName.GetText());
        throw QuorvelEngine::CFileException(strMessage.Text(), mdGetCurrentReadStreamDescription());
      }
    }
  }
}

void AnimSetAfterRead(CDataType *, void *pv) {
  CAnimSet *pas = static_cast<CAnimSet *>(static_cast<CObject *>(pv));
  // The check comes first, so a set with bad keys throws before any envelope is prepared or any
  // table is built.
  CheckKeyOrder(pas);
  anmBuildLookupTables(pas);
}

// The table is declared temporary, so the copy builds its own from its own envelopes.
void AnimSetAfterCopy(CDataType *, void *pv) {
  anmBuildLookupTables(static_cast<CAnimSet *>(static_cast<CObject *>(pv)));
}
}  // namespace

CAnimation::CAnimation(void) {
  an_caeAnimEnvelopes.SetGrowStep(16);
  an_aelEnvelopeLookupTable.SetGrowStep(16);
}

CAnimation::~CAnimation() {
  for (INDEX i = 0; i < an_caeAnimEnvelopes.Count(); i++) {
    if (an_caeAnimEnvelopes[i] != nullptr) memDeleteObject(an_caeAnimEnvelopes[i]);
  }
  an_caeAnimEnvelopes.Clear();
  an_aelEnvelopeLookupTable.Clear();
  if (an_paehHolder != nullptr) memDeleteObject(an_paehHolder);
  an_paehHolder = nullptr;
}

// Compares for equality only and does not depend on the sort order. The result points into the
// table and is valid until the table is rebuilt.
const EnvelopeLookup *CAnimation::FindLookup(IDENT idTarget) const {
  for (INDEX i = 0; i < an_aelEnvelopeLookupTable.Count(); i++) {
    if (an_aelEnvelopeLookupTable[i].el_idEnvelopeName == idTarget) return &an_aelEnvelopeLookupTable[i];
  }
  return nullptr;
}

CAnimSet::CAnimSet(void) { as_canAnimations.SetGrowStep(16); }

CAnimSet::~CAnimSet() {
  CObject *pobjEdit = as_peasEdit;
  // The edit data is released while the animations still exist; they are deleted afterwards.
  mdlReleaseEditData(mdl_pehAnimSetEditData, pobjEdit);
  as_peasEdit = nullptr;
  for (INDEX i = 0; i < as_canAnimations.Count(); i++) {
    if (as_canAnimations[i] != nullptr) memDeleteObject(as_canAnimations[i]);
  }
  as_canAnimations.Clear();
}

void CAnimSet::GetUsageInfo(CResourceUsageInfo &rui) {
  const DOUBLE dBytes = mdlMeasureResourceBytes(this);
  ModelRelatedRow mrr;
  mrr.mrr_fSizeKB = dBytes / 1024.0;
  mrr.mrr_ctAnimSets = 1;
  mrr.mrr_fAnimationsSize = dBytes * 0.001;
  mdlFillModelRelatedUsage(rui, &mrr);
}

// Can be called repeatedly, since each table is cleared before it is filled. Null animations are
// skipped.
void anmBuildLookupTables(CAnimSet *pas) {
  if (CODEGUARD_FAILS(pas != nullptr)) return;
  for (INDEX i = 0; i < pas->as_canAnimations.Count(); i++) {
    if (pas->as_canAnimations[i] != nullptr) BuildLookupTable(*pas->as_canAnimations[i]);
  }
}

// The first match wins, so the order of the instances decides. If the first and second set both
// have an animation of this name, the one in the first set is returned and the other stays hidden.
CAnimation *anmFindAnimation(CStaticArray<CAnimSetInstance> &aasi, IDENT idAnimation) {
  for (INDEX i = 0; i < aasi.Count(); i++) {
    CAnimSet *pas = renResolveInPlace(aasi[i].asi_pasAnimSet);
    // An instance whose set does not resolve is passed over, and the search goes on with the next.
    if (pas == nullptr) continue;
    for (INDEX j = 0; j < pas->as_canAnimations.Count(); j++) {
      CAnimation *pan = pas->as_canAnimations[j];
      if (pan != nullptr && pan->an_idAnimationName == idAnimation) return pan;
    }
  }
  return nullptr;
}

// Keeps the search order but leaves out unresolved sets, so an index into cas need not match one
// into aasi. Sets are added to what cas already holds.
void anmCollectAnimSets(CStaticArray<CAnimSetInstance> &aasi, CDynamicContainer<CAnimSet> &cas) {
  for (INDEX i = 0; i < aasi.Count(); i++) {
    CAnimSet *pas = renResolveInPlace(aasi[i].asi_pasAnimSet);
    if (pas != nullptr) cas.Add(pas);
  }
}

void anmStartAnimSetService(void) {
  const char *const *astr = ans_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

void anmStopAnimSetService(void) {
  const char *const *astr = ans_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

// Ties the registration of the file type to the service's start and its removal to the service's
// stop.
SVC_SERVICE(Engine, anm_svcAnimSet, "AnimSet", "Application", 11, 100, SST_AUTOMATIC, &anmStartAnimSetService,
            &anmStopAnimSetService)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CAnimation, CObject, 3)
    MD_MEMBER(IDENT, an_idAnimationName, 1, 0)
    MD_MEMBER(INDEX, an_iFirstFrame, 2, 0)
    MD_MEMBER(INDEX, an_iLastFrame, 3, 0)
    MD_MEMBER(FLOAT, an_fSecPerFrame, 4, 0)
    MD_MEMBER(FLOAT, an_fFramesPerSec, 5, 0)
    MD_MEMBER(CDynamicContainer<CAnimEnvelope>, an_caeAnimEnvelopes, 6, SMF_OWNED)
    MD_MEMBER(CStaticStackArray<EnvelopeLookup>, an_aelEnvelopeLookupTable, 7, SMF_TEMPORARY)
    MD_MEMBER(CAnimEventHolder *, an_paehHolder, 8, SMF_OWNED)
  MD_END_CLASS()

  MD_CLASS(CEditAnimSet, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CAnimSet, CResource, 2)
    MD_MEMBER(CDynamicContainer<CAnimation>, as_canAnimations, 1, SMF_OWNED, "Animations")
    MD_MEMBER(CEditAnimSet *, as_peasEdit, 2, SMF_EDIT | SMF_OWNED)
    MD_MEMBER(IDENT, as_idAnimSetName, 3, 0)
    MD_OPERATION(MDF_AFTERREAD, &AnimSetAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &AnimSetAfterCopy)
  MD_END_CLASS()

  MD_STRUCT(CAnimSetInstance, 1)
    MD_MEMBER(Ptr<CAnimSet>, asi_pasAnimSet, 1, SMF_NEW | SMF_NONE | SMF_BROWSE, "Animset")
  MD_END_CLASS()
}

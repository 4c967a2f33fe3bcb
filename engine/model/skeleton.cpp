/*
 * Answers queries on a skeleton's levels and bones, trims levels by platform and keeps the name
 * tables in step with the bones. Reading or copying a skeleton ends in one shared hook, which has
 * every level rebuild its own table. The accessors are static, so they can test the object for
 * null before touching it. The service functions register and unregister the skeleton file type,
 * and the declarations at the end describe the types to the type system.
 */
#include "engine/model/skeleton.h"

#include <cstdint>

#include "core/containers/sort.h"
#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/hooks.h"
#include "engine/model/edit_data_handler.h"

namespace {
// Start and stop both pass these five strings, so the unregistering call names exactly what was
// registered.
const char *const skl_astrFileType[5] = {"CSkeleton", "Skeleton", "*.skl", "CSkeleton", "Skeleton"};

// Compares the addresses as unsigned integers and answers only -1, 0 or 1. A plain difference of
// two 64-bit addresses could lose its sign when cut down to int.
int CompareLookups(const void *pvA, const void *pvB) {
  const uintptr_t uA = reinterpret_cast<uintptr_t>(static_cast<const BoneLookup *>(pvA)->bl_idBoneName.GetText());
  const uintptr_t uB = reinterpret_cast<uintptr_t>(static_cast<const BoneLookup *>(pvB)->bl_idBoneName.GetText());
  return uA < uB ? -1 : (uA > uB ? 1 : 0);
}

// The pointer is taken as a CObject first and only then narrowed, so the compiler can adjust the
// address for the class layout.
void SkeletonAfterReadOrCopy(CDataType *, void *pv) {
  static_cast<CSkeleton *>(static_cast<CObject *>(pv))->RebuildLookupTables();
}
}  // namespace

FLOAT CSkeletonLOD::GetMaxDistance(const CSkeletonLOD *pslod) {
  if (CODEGUARD_FAILS(pslod != nullptr)) return -1.0f;
  return pslod->slod_fMaxDistance;
}

INDEX CSkeletonLOD::GetBoneCount(const CSkeletonLOD *pslod) {
  if (CODEGUARD_FAILS(pslod != nullptr)) return 0;
  return pslod->slod_asbBones.Count();
}

// Scans the bones one by one and does not use the sorted table, so it also works while that table
// is out of date. The result points into the bone array and is good only as long as that storage
// is.
SkeletonBone *CSkeletonLOD::FindBone(CSkeletonLOD *pslod, IDENT idName) {
  if (CODEGUARD_FAILS(pslod != nullptr)) return nullptr;
  for (INDEX i = 0; i < pslod->slod_asbBones.Count(); i++) {
    if (pslod->slod_asbBones[i].sb_idName == idName) return &pslod->slod_asbBones[i];
  }
  return nullptr;
}

// Sorted by the interned texts' addresses, which is what searches compare:
// the order differs between runs, and nothing stores it.
void CSkeletonLOD::RebuildLookupTable(void) {
  slod_ablBoneLookupTable.Clear();
  const INDEX ctBones = slod_asbBones.Count();
  slod_ablBoneLookupTable.New(ctBones);
  for (INDEX i = 0; i < ctBones; i++) {
    slod_ablBoneLookupTable[i].bl_idBoneName = slod_asbBones[i].sb_idName;
    // Sorting moves the entries away from their bones' positions, so each keeps its bone's index:
    // the entry of bone 2 may end up first and still says 2.
    slod_ablBoneLookupTable[i].bl_iBoneIndex = i;
  }
  if (ctBones > 1) sysSortArray(slod_ablBoneLookupTable.sa_pArray, ctBones, sizeof(BoneLookup), &CompareLookups);
}

CSkeleton::~CSkeleton() {
  CObject *pobjEdit = skl_pesEdit;
  mdlReleaseEditData(mdl_pehSkeletonEditData, pobjEdit);
  skl_pesEdit = nullptr;
}

INDEX CSkeleton::GetLODCount(const CSkeleton *pskl) {
  if (CODEGUARD_FAILS(pskl != nullptr)) return 0;
  return pskl->skl_aslodSkeletonLODs.Count();
}

// The result points into the level array. After Finalize has removed a level, the same address may
// hold a different one.
CSkeletonLOD *CSkeleton::GetLOD(CSkeleton *pskl, INDEX iLOD) {
  if (CODEGUARD_FAILS(pskl != nullptr && iLOD >= 0 && iLOD < pskl->skl_aslodSkeletonLODs.Count())) return nullptr;
  return &pskl->skl_aslodSkeletonLODs[iLOD];
}

INDEX CSkeleton::GetLODForDistance(const CSkeleton *pskl, FLOAT fDistance) {
  if (CODEGUARD_FAILS(pskl != nullptr)) return -1;
  INDEX iResult = -1;
  FLOAT fBest = 3e38f;
  for (INDEX i = 0; i < pskl->skl_aslodSkeletonLODs.Count(); i++) {
    const FLOAT fMax = pskl->skl_aslodSkeletonLODs[i].slod_fMaxDistance;
    // With maximum distances 10, 50 and 50 and a distance of 10, level 0 fails because 10 is not
    // below 10, level 1 is taken, and level 2 replaces it because equality passes the second test.
    // At a distance of 60 no level qualifies and the result stays -1.
    if (fDistance < fMax && fMax <= fBest) {
      iResult = i;
      fBest = fMax;
    }
  }
  return iResult;
}

void CSkeleton::Finalize(INDEX iPlatform, const CString &) {
  CStaticArray<CSkeletonLOD> &aslod = skl_aslodSkeletonLODs;
  // Runs from the end so that a removal shifts only levels already examined. With masks 1, 2 and 3
  // and platform 2, levels 2 and 1 stay, then level 0 goes and the others move down in their old
  // order. A level with the default mask of -1 has all bits set and survives any nonzero platform.
  for (INDEX i = aslod.Count() - 1; i >= 0; i--) {
    if ((SLONG(aslod[i].slod_plaPlatform) & SLONG(iPlatform)) != 0) continue;
    for (INDEX j = i; j < aslod.Count() - 1; j++) aslod[j] = std::move(aslod[j + 1]);
    aslod.Resize(aslod.Count() - 1);
  }
}

BOOL CSkeleton::IsBeingEdited(void) const { return mdlIsEditDataBeingEdited(mdl_pehSkeletonEditData, skl_pesEdit); }

// Nothing updates the tables when bones change in memory, so code that adds, renames or reorders
// bones must call this before relying on them.
void CSkeleton::RebuildLookupTables(void) {
  for (INDEX i = 0; i < skl_aslodSkeletonLODs.Count(); i++) skl_aslodSkeletonLODs[i].RebuildLookupTable();
}

void mdlStartSkeletonService(void) {
  const char *const *astr = skl_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

void mdlStopSkeletonService(void) {
  const char *const *astr = skl_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, mdl_svcSkeleton, "Skeleton", "Application", 11, 100, SST_AUTOMATIC, &mdlStartSkeletonService,
            &mdlStopSkeletonService)

MD_DECLARATIONS(Engine) {
  // In the declarations below, the lookup table is marked temporary while CSkeleton's after-read
  // and after-copy operations rebuild it. These belong together: without the operations, a loaded
  // skeleton would have no table matching its bones.
  MD_ENUM(SkeletonBoneIKFlags, 1)
    MD_VALUE(SIKF_HEADING, "Heading")
    MD_VALUE(SIKF_PITCH, "Pitch")
    MD_VALUE(SIKF_BANKING, "Banking")
  MD_END_ENUM()

  MD_STRUCT(SkeletonBone, 3)
    MD_MEMBER(IDENT, sb_idName, 1, 0)
    MD_MEMBER(IDENT, sb_idParent, 2, 0)
    MD_MEMBER(FLOAT, sb_fLength, 3, 0)
    MD_MEMBER(Vector3f, sb_vMinLimit, 7, 0)
    MD_MEMBER(Vector3f, sb_vMaxLimit, 8, 0)
    MD_MEMBER(SkeletonBoneIKFlags, sb_ulIKFlags, 9, 0)
    MD_MEMBER(FLOAT, sb_fOffsetLength, 6, 0)
    MD_MEMBER(QuatVect, sb_qvRelPlacement, 4, 0)
    MD_MEMBER(Matrix34f, sb_mInvAbsPlacement, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(BoneLookup, 1)
    MD_MEMBER(IDENT, bl_idBoneName, 1, 0)
    MD_MEMBER(INDEX, bl_iBoneIndex, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(CSkeletonLOD, 3)
    MD_MEMBER(FLOAT, slod_fMaxDistance, 1, 0)
    MD_MEMBER(EPlatform, slod_plaPlatform, 4, 0)
    MD_MEMBER(CStaticStackArray<SkeletonBone>, slod_asbBones, 2, 0)
    MD_MEMBER(CStaticArray<BoneLookup>, slod_ablBoneLookupTable, 3, SMF_TEMPORARY)
  MD_END_CLASS()

  MD_CLASS(CEditSkeleton, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CSkeleton, CResource, 1)
    MD_MEMBER(CStaticArray<CSkeletonLOD>, skl_aslodSkeletonLODs, 1, 0)
    MD_MEMBER(CEditSkeleton *, skl_pesEdit, 2, SMF_EDIT | SMF_OWNED)
    MD_OPERATION(MDF_AFTERREAD, &SkeletonAfterReadOrCopy)
    MD_OPERATION(MDF_AFTERCOPY, &SkeletonAfterReadOrCopy)
  MD_END_CLASS()
}

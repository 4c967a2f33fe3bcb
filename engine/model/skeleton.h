#pragma once
// Skeletons: the bone hierarchies that model configurations animate and skin.
// A skeleton holds levels of detail, each a complete list of bones with its
// own view distance and platform mask, and keeps per level a table from bone
// name to index that is rebuilt whenever the skeleton is read or copied.

#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/math/quaternion.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/resources/resource.h"

// Rotation axes that inverse kinematics may drive.
enum SkeletonBoneIKFlags : ULONG {
  SIKF_HEADING = 1,
  SIKF_PITCH = 2,
  SIKF_BANKING = 4,
};

struct SkeletonBone {
  IDENT sb_idName = IDENT::FromText("Unnamed");  // unique within its level
  IDENT sb_idParent;                             // empty for a root
  FLOAT sb_fLength = 1.0f;
  Vector3f sb_vMinLimit = {-3.1415927f, -3.1415927f, -3.1415927f};  // radians
  Vector3f sb_vMaxLimit = {3.1415927f, 3.1415927f, 3.1415927f};
  SkeletonBoneIKFlags sb_ulIKFlags = SkeletonBoneIKFlags(0);
  FLOAT sb_fOffsetLength = 0.0f;
  QuatVect sb_qvRelPlacement = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};  // rest placement in the parent
  Matrix34f sb_mInvAbsPlacement = MTH_IDENTITY34;                       // inverse of the absolute rest placement
};

struct BoneLookup {
  IDENT bl_idBoneName;
  INDEX bl_iBoneIndex = 0;
};

class CSkeletonLOD {
public:
  FLOAT slod_fMaxDistance = 1000000.0f;  // used for view distances below this
  EPlatform slod_plaPlatform = EPlatform(-1);
  CStaticStackArray<SkeletonBone> slod_asbBones;
  CStaticArray<BoneLookup> slod_ablBoneLookupTable;  // sorted by identifier; never stored

  // The accessors take the level as an argument: a null level is a code-guard
  // report and the neutral answer (-1.0, 0, null).
  static FLOAT GetMaxDistance(const CSkeletonLOD *pslod);
  static INDEX GetBoneCount(const CSkeletonLOD *pslod);
  // The first bone of that name in array order, else null.
  static SkeletonBone *FindBone(CSkeletonLOD *pslod, IDENT idName);
  // Rebuilds the name table from the bones.
  void RebuildLookupTable(void);
};

// Editors' data of a skeleton; nothing in the engine makes one.
class CEditSkeleton : public CObject {
public:
  MD_DECLARE_TYPE()
};

class CSkeleton : public CResource {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CSkeletonLOD> skl_aslodSkeletonLODs;  // in any order
  CEditSkeleton *skl_pesEdit = nullptr;              // owned edit data

  CSkeleton(void) = default;
  ~CSkeleton() override;

  // A null skeleton is a code-guard report: 0 levels, no level, -1.
  static INDEX GetLODCount(const CSkeleton *pskl);
  // Null with a code-guard report for an index outside the levels.
  static CSkeletonLOD *GetLOD(CSkeleton *pskl, INDEX iLOD);
  // The level with the smallest maximum distance above the distance (the
  // later of equal ones), or -1.
  static INDEX GetLODForDistance(const CSkeleton *pskl, FLOAT fDistance);
  // Drops the levels that have no platform of the mask.
  void Finalize(INDEX iPlatform, const CString &strFileName) override;
  BOOL IsBeingEdited(void) const;
  void RebuildLookupTables(void);
};

// The start and stop of "Service.Skeleton".
void mdlStartSkeletonService(void);
void mdlStopSkeletonService(void);

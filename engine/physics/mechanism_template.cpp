/*
 * Gives mechanism shapes and parts value semantics over the objects they own, so a whole part tree
 * can be copied, moved or destroyed through its root. Copying clones the owned objects through the
 * metadata system, while moving swaps pointers and leaves the old objects to the source. A holder
 * deletes its templates, and each template's root part takes its tree with it. A service keeps the
 * holder's file type registered while it runs, and the metadata block at the end describes the
 * members.
 */
#include "engine/physics/mechanism_template.h"

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/clone.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/hooks.h"
#include "engine/model/edit_data_handler.h"
#include "engine/physics/body_template.h"
#include "engine/physics/hull.h"
#include "engine/physics/joint.h"

IModelEditDataHandler *phy_pehMechanismEditData = nullptr;

namespace {
// In the argument order of the register and unregister calls. Both read this one table, so what is
// removed matches what was added.
const char *const MECHANISM_FILE_TYPE[5] = {"CMechanismTemplateHolder", "MechanismHolders", "*.mch",
                                            "CMechanismTemplateHolder", "MechanismHolder"};

// A deep copy of an owned object, of its own type.
template <class T> T *CloneOwned(const T *pt) {
  // An absent object stays absent in the copy, and the type lookup below needs a real one.
  if (pt == nullptr) return nullptr;
  CMetaPointer mp;
  // The type comes from the object, not from T: a CMechanismPartParametersWheel held as
  // CMechanismPartParameters is cloned with its three wheel flags.
  mdCloneObject(mp, CMetaPointer(pt->mdGetDataType(), const_cast<T *>(pt)));
  return static_cast<T *>(static_cast<CObject *>(mp.mp_pvObject));
}

// Takes the pointer by reference to null it, so the member names no deleted object while its
// replacement is cloned.
template <class T> void DeleteOwned(T *&pt) {
  memDeleteObject(pt);
  pt = nullptr;
}
}  // namespace

// ---- shapes

CMechanismShapeTemplate::~CMechanismShapeTemplate() { DeleteOwned(mst_phtHull); }

// The member initialisers run first, so the hull is null when the assignment deletes the old one.
CMechanismShapeTemplate::CMechanismShapeTemplate(const CMechanismShapeTemplate &mst) { *this = mst; }

CMechanismShapeTemplate &CMechanismShapeTemplate::operator=(const CMechanismShapeTemplate &mst) {
  // Self-assignment would otherwise delete the hull that is about to be cloned.
  if (this == &mst) return *this;
  mst_bVirtual = mst.mst_bVirtual;
  mst_fRelativeDesity = mst.mst_fRelativeDesity;
  DeleteOwned(mst_phtHull);
  mst_phtHull = CloneOwned(mst.mst_phtHull);
  // Only the Ptr is copied: both shapes name the same material.
  mst_pmaMaterial = mst.mst_pmaMaterial;
  return *this;
}

// Swapping hands this shape's former hull to the source, whose destructor deletes it; a shape
// being move-constructed hands over null.
CMechanismShapeTemplate &CMechanismShapeTemplate::operator=(CMechanismShapeTemplate &&mst) noexcept {
  mst_bVirtual = mst.mst_bVirtual;
  mst_fRelativeDesity = mst.mst_fRelativeDesity;
  std::swap(mst_phtHull, mst.mst_phtHull);
  std::swap(mst_pmaMaterial, mst.mst_pmaMaterial);
  return *this;
}

// ---- parts

CMechanismPartTemplate::~CMechanismPartTemplate() {
  // The shapes and children need no call here: their arrays are destroyed after this body, and
  // each child runs this destructor in turn.
  DeleteOwned(mpt_pbtBody);
  DeleteOwned(mpt_pjtJoint);
  DeleteOwned(mpt_pmppParameters);
}

CMechanismPartTemplate::CMechanismPartTemplate(const CMechanismPartTemplate &mpt) { *this = mpt; }

// Members are listed by hand, so a new one must be added here, in the move assignment and in the
// metadata block.
CMechanismPartTemplate &CMechanismPartTemplate::operator=(const CMechanismPartTemplate &mpt) {
  if (this == &mpt) return *this;
  mpt_idPartName = mpt.mpt_idPartName;
  mpt_qvRelPlacement = mpt.mpt_qvRelPlacement;
  DeleteOwned(mpt_pbtBody);
  DeleteOwned(mpt_pjtJoint);
  DeleteOwned(mpt_pmppParameters);
  mpt_pbtBody = CloneOwned(mpt.mpt_pbtBody);
  mpt_pjtJoint = CloneOwned(mpt.mpt_pjtJoint);
  mpt_pmppParameters = CloneOwned(mpt.mpt_pmppParameters);
  mpt_astShapes = mpt.mpt_astShapes;
  // Each child is copied by this same operator, so the subtree is duplicated down to its leaves.
  mpt_aptChildren = mpt.mpt_aptChildren;
  mpt_bCenterOfMassInPartPosition = mpt.mpt_bCenterOfMassInPartPosition;
  mpt_vMassCenterOffset = mpt.mpt_vMassCenterOffset;
  mpt_fRelativeMass = mpt.mpt_fRelativeMass;
  mpt_pmaMaterial = mpt.mpt_pmaMaterial;
  mpt_bDisableMotionHandler = mpt.mpt_bDisableMotionHandler;
  return *this;
}

CMechanismPartTemplate &CMechanismPartTemplate::operator=(CMechanismPartTemplate &&mpt) noexcept {
  mpt_idPartName = mpt.mpt_idPartName;
  mpt_qvRelPlacement = mpt.mpt_qvRelPlacement;
  std::swap(mpt_pbtBody, mpt.mpt_pbtBody);
  std::swap(mpt_pjtJoint, mpt.mpt_pjtJoint);
  std::swap(mpt_pmppParameters, mpt.mpt_pmppParameters);
  // Exchanging the arrays moves the subtree without cloning a body, joint or hull.
  mpt_astShapes.Swap(mpt.mpt_astShapes);
  mpt_aptChildren.Swap(mpt.mpt_aptChildren);
  mpt_bCenterOfMassInPartPosition = mpt.mpt_bCenterOfMassInPartPosition;
  mpt_vMassCenterOffset = mpt.mpt_vMassCenterOffset;
  mpt_fRelativeMass = mpt.mpt_fRelativeMass;
  std::swap(mpt_pmaMaterial, mpt.mpt_pmaMaterial);
  mpt_bDisableMotionHandler = mpt.mpt_bDisableMotionHandler;
  return *this;
}

// ---- holder

CMechanismTemplateHolder::CMechanismTemplateHolder(void) { mts_cmtMechanisms.SetGrowStep(16); }

CMechanismTemplateHolder::~CMechanismTemplateHolder() {
  // Without an editor interface the editor's state is simply let go.
  if (mts_pemthEdit != nullptr && phy_pehMechanismEditData != nullptr) phy_pehMechanismEditData->Release(mts_pemthEdit);
  mts_pemthEdit = nullptr;
  for (INDEX i = 0; i < mts_cmtMechanisms.Count(); i++) {
    // CMechanismTemplate is not a CObject and cannot report its own type, so the type is passed
    // in.
    mdDeleteObject(mdGetType<CMechanismTemplate>(), mts_cmtMechanisms[i]);
  }
  mts_cmtMechanisms.Clear();
}

void phyStartMechanismTemplateService(void) {
  const char *const *astr = MECHANISM_FILE_TYPE;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

void phyStopMechanismTemplateService(void) {
  const char *const *astr = MECHANISM_FILE_TYPE;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, phy_svcMechanismTemplate, "MechanismTemplate", "Application", 11, 100, SST_AUTOMATIC,
            &phyStartMechanismTemplateService, &phyStopMechanismTemplateService)

MD_DECLARATIONS(Engine) {
  // SMF_OWNED marks the same objects that the destructors above delete: hull, body, joint,
  // parameters and the holder's templates. The editor state lacks it, because that is released
  // through the editor interface instead.
  MD_STRUCT(CMechanismPartParameters, 1)
  MD_END_CLASS()
  MD_CLASS(CMechanismPartParametersWheel, CMechanismPartParameters, 1)
    MD_MEMBER(BOOL, mppw_bDriving, 1, 0, "Driving")
    MD_MEMBER(BOOL, mppw_bSteering, 2, 0, "Steering")
    MD_MEMBER(BOOL, mppw_bInvertSteering, 3, 0, "Invert steering")
  MD_END_CLASS()
  MD_STRUCT(CMechanismShapeTemplate, 9)
    MD_MEMBER(BOOL, mst_bVirtual, 7, 0, "Virtual")
    MD_MEMBER(FLOAT, mst_fRelativeDesity, 2, 0, "Rel. density")
    MD_MEMBER(CHullTemplate *, mst_phtHull, 4, SMF_OWNED, "Hull")
    MD_MEMBER(Ptr<CMaterialAttributes>, mst_pmaMaterial, 6, 0, "Material")
  MD_END_CLASS()
  MD_STRUCT(CMechanismPartTemplate, 6)
    MD_MEMBER(IDENT, mpt_idPartName, 1, 0, "Name")
    MD_MEMBER(QuatVect, mpt_qvRelPlacement, 2, 0, "Placement")
    MD_MEMBER(CBodyTemplate *, mpt_pbtBody, 3, SMF_OWNED, "Body")
    MD_MEMBER(CJointTemplate *, mpt_pjtJoint, 4, SMF_OWNED, "Joint")
    MD_MEMBER(CStaticArray<CMechanismShapeTemplate>, mpt_astShapes, 5, 0, "Shapes")
    MD_MEMBER(CStaticArray<CMechanismPartTemplate>, mpt_aptChildren, 6, 0, "Children")
    MD_MEMBER(BOOL, mpt_bCenterOfMassInPartPosition, 7, 0, "Balance center of mass")
    MD_MEMBER(Vector3f, mpt_vMassCenterOffset, 8, 0, "COM offset")
    MD_MEMBER(FLOAT, mpt_fRelativeMass, 9, 0, "Relative mass factor")
    MD_MEMBER(Ptr<CMaterialAttributes>, mpt_pmaMaterial, 10, 0, "Material")
    MD_MEMBER(BOOL, mpt_bDisableMotionHandler, 12, 0, "Disable motion handler")
    MD_MEMBER(CMechanismPartParameters *, mpt_pmppParameters, 11, SMF_OWNED, "Parameters")
  MD_END_CLASS()
  MD_STRUCT(CMechanismTemplate, 7)
    MD_MEMBER(IDENT, mt_idTemplateName, 1, 0, "Name")
    MD_MEMBER(FLOAT, mt_fTotalMass, 2, 0, "Mass")
    MD_MEMBER(CMechanismPartTemplate, mt_mptRoot, 3, 0, "Root")
    MD_MEMBER(BOOL, mt_bQuickSleep, 7, 0, "Quick sleep")
    MD_MEMBER(BOOL, mt_bDamping, 8, 0, "Damping")
    MD_MEMBER(BOOL, mt_bForceSphereInertia, 9, 0, "Force sphere inertia")
    MD_MEMBER(Ptr<CMaterialAttributes>, mt_pmaMaterial, 4, 0, "Material")
    MD_MEMBER(CStaticStackArray<UBYTE>, mt_aubIntercollisionTable, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CEditMechanismTemplateHolder, 1)
  MD_END_CLASS()
  MD_CLASS(CMechanismTemplateHolder, CResource, 1)
    MD_MEMBER(CDynamicContainer<CMechanismTemplate>, mts_cmtMechanisms, 1, SMF_OWNED)
    MD_MEMBER(CEditMechanismTemplateHolder *, mts_pemthEdit, 2, 0)
  MD_END_CLASS()
}

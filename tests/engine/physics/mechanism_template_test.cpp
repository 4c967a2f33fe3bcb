/*
 * Checks templates that describe a mechanism as a tree of parts with bodies, joints, hulls and
 * parameters. The fixture registers a small hull type and builds a sample tree, which the tests
 * count on the heap, copy, and save to a file and load again. The objects in the tree are held by
 * raw pointers, so ownership is the main concern: deleting a holder must free the whole tree, and
 * copying a part must duplicate what it points to. One further test covers how the service
 * registers its file type.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/resources/browse_info.h"
#include "core/threads/thread_list.h"
#include "engine/physics/body_template.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mechanism_template.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
// A hull template for tests: a box of one size.
class CTestHullTemplate : public CHullTemplate {
public:
  // Goes with the MD_CLASS entry further down; the type system needs both to create and store this
  // class.
  MD_DECLARE_TYPE()
  FLOAT tht_fSize = 1.0f;
  // The tests handle the hull as stored data and build no collision shape from it, so null is
  // enough.
  CHull *CreateHull(CMaterialAttributes *, FLOAT, const Vector3f &) override { return nullptr; }
  void Scale(const Vector3f &v) override { tht_fSize *= v.x; }
  void GetMassAndInertia(FLOAT, FLOAT &fMass, Vector3f &vInertia) override {
    fMass = 1.0f;
    vInertia = {1, 1, 1};
  }
};
}  // namespace

// The block's name is the text that SetUp passes to mdProcessModuleDeclarations, so the two must
// stay equal.
MD_DECLARATIONS(MechanismTest) {
  MD_CLASS(CTestHullTemplate, CHullTemplate, 1)
    MD_MEMBER(FLOAT, tht_fSize, 1, 0)
  MD_END_CLASS()
}

namespace {
class MechanismTemplateTest : public ::testing::Test {
protected:
  void SetUp() override {
    // SetUp runs before each test, but the declarations are to be processed once per process, so
    // the flag is static.
    static BOOL bDone = FALSE;
    RegisterPhysicsTestTypes();
    if (!bDone) {
      bDone = TRUE;
      mdProcessModuleDeclarations("MechanismTest");
      // Follows the processing, so that the newly declared type is included in the update.
      mdUpdateDataTypes();
    }
  }
  // A template with a root part, two children and one with a hull and
  // wheel parameters.
  static CMechanismTemplate *Template(const char *strName) {
    CMechanismTemplate *pmt =
        static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
    pmt->mt_idTemplateName = IDENT::FromText(strName);
    CMechanismPartTemplate &mptRoot = pmt->mt_mptRoot;
    mptRoot.mpt_pbtBody = NewObject<CDynamicBodyTemplate>();
    // The array is sized before a reference to an element is taken. Child 0 keeps its defaults,
    // and child 1 becomes the wheel.
    mptRoot.mpt_aptChildren.New(2);
    CMechanismPartTemplate &mptWheel = mptRoot.mpt_aptChildren[1];
    mptWheel.mpt_idPartName = IDENT::FromText("Wheel");
    mptWheel.mpt_pbtBody = NewObject<CHybridBodyTemplate>();
    CHingeJointTemplate *pjt = NewObject<CHingeJointTemplate>();
    // The limit, the hull size, the steering flag and the table bytes are values that the
    // round-trip test looks for again.
    pjt->jt_fHiLimit = 45.0f;
    mptWheel.mpt_pjtJoint = pjt;
    CMechanismPartParametersWheel *pmppw = NewObject<CMechanismPartParametersWheel>();
    pmppw->mppw_bSteering = TRUE;
    mptWheel.mpt_pmppParameters = pmppw;
    mptWheel.mpt_astShapes.New(1);
    CTestHullTemplate *pht = NewObject<CTestHullTemplate>();
    pht->tht_fSize = 3.0f;
    mptWheel.mpt_astShapes[0].mst_phtHull = pht;
    pmt->mt_aubIntercollisionTable.Push(0x5A);
    pmt->mt_aubIntercollisionTable.Push(0x01);
    return pmt;
  }
};
}  // namespace

// Covers the defaults that a template has before anything is filled in, including an identity
// placement for its root part.
TEST_F(MechanismTemplateTest, ANewTemplateIsAnUnnamedHundredKilograms) {
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  EXPECT_STREQ(pmt->mt_idTemplateName.GetText(), "Unnamed");
  EXPECT_EQ(pmt->mt_fTotalMass, 100.0f);
  EXPECT_TRUE(pmt->mt_bForceSphereInertia);
  EXPECT_FALSE(pmt->mt_bQuickSleep || pmt->mt_bDamping);
  const CMechanismPartTemplate &mpt = pmt->mt_mptRoot;
  EXPECT_EQ(mpt.mpt_qvRelPlacement, (QuatVect{{0, 0, 0, 1}, {0, 0, 0}}));
  EXPECT_EQ(mpt.mpt_pbtBody, nullptr);
  EXPECT_EQ(mpt.mpt_pjtJoint, nullptr);
  // Neither count can be negative, so a sum of zero means that both arrays are empty.
  EXPECT_EQ(mpt.mpt_astShapes.Count() + mpt.mpt_aptChildren.Count(), 0);
  EXPECT_EQ(mpt.mpt_fRelativeMass, 1.0f);
  // Deleted through its type, matching its creation through mdCreateObject.
  mdDeleteObject(mdGetType<CMechanismTemplate>(), pmt);
}

TEST_F(MechanismTemplateTest, DeletingAHolderReturnsEverything) {
  // The second round must give back all it took: names and the copying
  // machinery keep what the first made.
  for (INDEX iRound = 0; iRound < 2; iRound++) {
    // The count is the whole heap's: workers an earlier test stopped delete
    // themselves on their own threads, and are waited for.
    thrWaitForThreadList();
    thrReleaseThreadList();
    // Taken after the waiting, so that memory freed by finishing threads does not disturb the
    // comparison.
    const SQUAD slBefore = memGetTallies().mt_slAllocated;
    CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
    // The holder takes over the templates; nothing else in the test deletes them.
    for (const char *strName : {"One", "Two", "Three"}) pmth->mts_cmtMechanisms.Add(Template(strName));
    // Copies are deep: a copied part owns its own body, joint, hull and
    // parameters.
    const CMechanismPartTemplate &mptWheel = pmth->mts_cmtMechanisms[0]->mt_mptRoot.mpt_aptChildren[1];
    CMechanismPartTemplate mptCopy = mptWheel;
    // Different addresses prove that the objects were duplicated, and the equal joint limit below
    // proves that their contents came along.
    EXPECT_NE(mptCopy.mpt_pjtJoint, mptWheel.mpt_pjtJoint);
    EXPECT_NE(mptCopy.mpt_astShapes[0].mst_phtHull, mptWheel.mpt_astShapes[0].mst_phtHull);
    EXPECT_EQ(static_cast<CHingeJointTemplate *>(mptCopy.mpt_pjtJoint)->jt_fHiLimit, 45.0f);
    // Assigning an empty part frees what the copy owns. The copy itself lives to the end of the
    // round, after the final count, so its objects would otherwise be counted as still allocated.
    mptCopy = CMechanismPartTemplate();
    // Shows that the tally notices the holder; without this, the equality below could hold for a
    // counter that never moves.
    EXPECT_GT(memGetTallies().mt_slAllocated, slBefore);
    memDeleteObject(pmth);
    if (iRound == 1) {
      EXPECT_EQ(memGetTallies().mt_slAllocated, slBefore);
    }
  }
}

// Two file types share one type name. Stopping the service must remove its own entry and leave the
// one registered here, recognised by its display name "Other".
TEST_F(MechanismTemplateTest, TheServiceRemovesOnlyItsOwnFileType) {
  resStartBrowseInfo();  // as the application's start does
  resRegisterFileType("CMechanismTemplateHolder", "Other holders", "*.mch", "CMechanismTemplateHolder", "Other");
  phyStartMechanismTemplateService();
  CResourceBrowseInfo rbi;
  // Either entry satisfies this lookup, so it shows only that the name is known while the service
  // runs.
  EXPECT_TRUE(resFindFileType("CMechanismTemplateHolder", rbi, FALSE));
  phyStopMechanismTemplateService();
  ASSERT_TRUE(resFindFileType("CMechanismTemplateHolder", rbi, FALSE));
  EXPECT_STREQ(rbi.rbi_strDisplayName.Text(), "Other");
  // Uses the same five texts as the registration, after which no entry of that name may remain.
  resUnregisterFileType("CMechanismTemplateHolder", "Other holders", "*.mch", "CMechanismTemplateHolder", "Other");
  EXPECT_FALSE(resFindFileType("CMechanismTemplateHolder", rbi, FALSE));
  resStopBrowseInfo();
}

TEST_F(MechanismTemplateTest, AHolderRoundTripsThroughItsFile) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Vehicles.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  pmth->mts_cmtMechanisms.Add(Template("Buggy"));
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CMechanismTemplateHolder>(), pmth));
  // The original is gone before the file is read, so the checks below cannot be met by objects
  // still shared with it.
  memDeleteObject(pmth);

  const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  // The loaded pointer is untyped, so its type is asserted before the casts.
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMechanismTemplateHolder>());
  CMechanismTemplateHolder *pmthRead = static_cast<CMechanismTemplateHolder *>(static_cast<CObject *>(mp.mp_pvObject));
  ASSERT_EQ(pmthRead->mts_cmtMechanisms.Count(), 1);
  const CMechanismTemplate &mt = *pmthRead->mts_cmtMechanisms[0];
  EXPECT_STREQ(mt.mt_idTemplateName.GetText(), "Buggy");
  ASSERT_EQ(mt.mt_aubIntercollisionTable.Count(), 2);
  EXPECT_EQ(mt.mt_aubIntercollisionTable[0], 0x5A);
  ASSERT_EQ(mt.mt_mptRoot.mpt_aptChildren.Count(), 2);
  const CMechanismPartTemplate &mptWheel = mt.mt_mptRoot.mpt_aptChildren[1];
  EXPECT_STREQ(mptWheel.mpt_idPartName.GetText(), "Wheel");
  ASSERT_NE(mptWheel.mpt_pjtJoint, nullptr);
  // The part holds its joint through a base pointer; the file must bring back the derived type, or
  // the cast below would be wrong.
  EXPECT_EQ(mptWheel.mpt_pjtJoint->mdGetDataType(), mdGetType<CHingeJointTemplate>());
  EXPECT_EQ(static_cast<CHingeJointTemplate *>(mptWheel.mpt_pjtJoint)->jt_fHiLimit, 45.0f);
  ASSERT_NE(mptWheel.mpt_pmppParameters, nullptr);
  EXPECT_TRUE(static_cast<CMechanismPartParametersWheel *>(mptWheel.mpt_pmppParameters)->mppw_bSteering);
  ASSERT_EQ(mptWheel.mpt_astShapes.Count(), 1);
  EXPECT_EQ(static_cast<CTestHullTemplate *>(mptWheel.mpt_astShapes[0].mst_phtHull)->tht_fSize, 3.0f);
  EXPECT_EQ(mt.mt_mptRoot.mpt_pbtBody->mdGetDataType(), mdGetType<CDynamicBodyTemplate>());
  // The loaded holder belongs to the caller, and deleting it releases the tree beneath it.
  memDeleteObject(pmthRead);
}

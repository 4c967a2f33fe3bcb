/*
 * Tests copying of object graphs through their declared type records, and deletion of the
 * resources that a file holds. A test builds a graph, clones it with mdCloneObject or copies
 * single values with mdCopyValue, and then compares addresses, values and reference counts of
 * source and copy. The later tests delete files whose resources refer to each other and look at
 * what survives. Global switches such as md_bClipboardCopy and md_bKeepEditData steer the work, so
 * a test that sets one must put it back before it ends.
 */
#include "core/meta/walk/clone.h"

#include <gtest/gtest.h>

#include "core/handles/handles.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/element_copy.h"
#include "core/meta/walk/object_release.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "tests/core/meta/walk/walker_test_support.h"
#include "tests/support/console_capture.h"

// ---- an owned graph with references inside and outside it

INDEX cln_ctAfterCopy = 0;

// The leaf of the owned graph. Its peer is declared without SMF_OWNED, so a clone has to redirect
// that pointer to the copied peer.
class CClnPart : public CObject {
public:
  MD_DECLARE_TYPE()
  CClnPart *cp_pcpPeer = nullptr;
  INDEX cp_iValue = 0;
};

class CClnTexture : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX ct_iWidth = 0;
};

// A smart object that is not a resource, shared by several owners.
class CClnShared : public CSmartObject {
public:
  MD_DECLARE_TYPE()
  Ptr<CSmartObject> cs_psoNext;
  // The object deletes itself, so no owner does. The test of file deletion sees its end through a
  // handle that then resolves to null.
  void OnUnreferenced(void) override { delete this; }
};

// The root that the tests clone. Between them its members cover owned pointers, a plain reference,
// a smart pointer, members left out of some copies, and containers.
class CClnWhole : public CObject {
public:
  MD_DECLARE_TYPE()
  CClnPart *cw_pcpFirst = nullptr;
  CClnPart *cw_pcpSecond = nullptr;
  CClnPart *cw_pcpOutside = nullptr;
  Ptr<CClnTexture> cw_ptex;
  // The defaults 7 and 8 differ from the 70 and 80 that MakeWhole sets, so a test can tell a
  // skipped member from a copied one.
  INDEX cw_iNotCopied = 7;
  INDEX cw_iNotOnClipboard = 8;
  CString cw_strName;
  CStaticArray<INDEX> cw_aiValues;
  CDynamicContainer<CClnPart> cw_cParts;

  // Frees the owned parts only. Deleting what cw_cParts lists as well would free cw_pcpSecond
  // twice, because the container refers to it too.
  ~CClnWhole() override {
    if (cw_pcpFirst != nullptr) memDeleteObject(cw_pcpFirst);
    if (cw_pcpSecond != nullptr) memDeleteObject(cw_pcpSecond);
  }
};

// A file's resource that holds other smart objects.
class CClnHolder : public CResource {
public:
  MD_DECLARE_TYPE()
  Ptr<CSmartObject> ch_psoFirst;
  Ptr<CSmartObject> ch_psoSecond;
  CResourceFile *ch_prfDeleteInside = nullptr;  // deleted from the destructor
  // When mdDeleteFileObjects deletes the holder, this starts a second file deletion inside the
  // first. The pointer is not among the declared members.
  ~CClnHolder() override {
    if (ch_prfDeleteInside != nullptr) mdDeleteFileObjects(ch_prfDeleteInside);
  }
};

namespace {
void CountAfterCopy(CDataType *, void *) { cln_ctAfterCopy++; }
}  // namespace

// Members are numbered from 1 within each class, and the last argument holds the flags that decide
// whether the member is owned or left out of a copy. The name CloneTest must match the one SetUp
// processes.
MD_DECLARATIONS(CloneTest) {
  MD_CLASS(CClnPart, CObject, 1)
    MD_MEMBER(CClnPart *, cp_pcpPeer, 1, 0)
    MD_MEMBER(INDEX, cp_iValue, 2, 0)
    MD_OPERATION(MDF_AFTERCOPY, &CountAfterCopy)
  MD_END_CLASS()

  MD_CLASS(CClnTexture, CResource, 1)
    MD_MEMBER(INDEX, ct_iWidth, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CClnShared, CSmartObject, 1)
    MD_MEMBER(Ptr<CSmartObject>, cs_psoNext, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CClnWhole, CObject, 1)
    MD_MEMBER(CClnPart *, cw_pcpFirst, 1, SMF_OWNED)
    MD_MEMBER(CClnPart *, cw_pcpSecond, 2, SMF_OWNED)
    MD_MEMBER(CClnPart *, cw_pcpOutside, 3, 0)
    MD_MEMBER(Ptr<CClnTexture>, cw_ptex, 4, 0)
    MD_MEMBER(INDEX, cw_iNotCopied, 5, SMF_DONTCOPY)
    MD_MEMBER(INDEX, cw_iNotOnClipboard, 6, SMF_NOCLIPBOARD)
    MD_MEMBER(CString, cw_strName, 7, 0)
    MD_MEMBER(CStaticArray<INDEX>, cw_aiValues, 8, 0)
    MD_MEMBER(CDynamicContainer<CClnPart>, cw_cParts, 9, 0)
  MD_END_CLASS()

  MD_CLASS(CClnHolder, CResource, 1)
    MD_MEMBER(Ptr<CSmartObject>, ch_psoFirst, 1, 0)
    MD_MEMBER(Ptr<CSmartObject>, ch_psoSecond, 2, 0)
  MD_END_CLASS()
}

namespace {
// Allocates through the type record and pairs with memDeleteObject. The tests read dtm_ctLive of
// that record to see how many objects still live.
template <class T> T *New(void) { return new (mdGetType<T>()) T; }

class Clone : public ::testing::Test {
protected:
  // The built-in types are registered before the classes that use them, and mdUpdateDataTypes runs
  // once all are in. The hook counter is global, so it starts from 0 for each test.
  void SetUp() override {
    mdRegisterBuiltInTypes();
    RegisterResourceStandIn();
    mdProcessModuleDeclarations("CloneTest");
    mdUpdateDataTypes();
    cln_ctAfterCopy = 0;
  }
  // Catches a walk that a clone or a deletion opened and did not close, which would reach into the
  // next test.
  void TearDown() override { EXPECT_EQ(mdGetWalkContext(), nullptr); }

  // A whole whose first part points to its second, with references out of
  // the owned graph.
  static CClnWhole *MakeWhole(CClnPart *pcpOutside, CClnTexture *ptex) {
    CClnWhole *pcw = New<CClnWhole>();
    pcw->cw_pcpFirst = New<CClnPart>();
    pcw->cw_pcpSecond = New<CClnPart>();
    // The second part can now be reached as an owned part and as a peer, yet a copy must make one
    // object of it.
    pcw->cw_pcpFirst->cp_pcpPeer = pcw->cw_pcpSecond;
    pcw->cw_pcpFirst->cp_iValue = 1;
    pcw->cw_pcpSecond->cp_iValue = 2;
    pcw->cw_pcpOutside = pcpOutside;
    pcw->cw_ptex = ptex;
    pcw->cw_iNotCopied = 70;
    pcw->cw_iNotOnClipboard = 80;
    pcw->cw_strName = "whole";
    pcw->cw_aiValues.New(3);
    for (INDEX i = 0; i < 3; i++) pcw->cw_aiValues[i] = 10 + i;
    // The container lists one part that the whole owns and one that it does not, so a copy must
    // redirect the first and drop the second.
    pcw->cw_cParts.Add(pcw->cw_pcpSecond);
    pcw->cw_cParts.Add(pcpOutside);
    return pcw;
  }

  // The result starts empty, so mdCloneObject makes a new object and fills in its type. The caller
  // has to delete the copy.
  static CClnWhole *CloneOf(CClnWhole *pcw) {
    CMetaPointer mpResult;
    mdCloneObject(mpResult, CMetaPointer(mdGetType<CClnWhole>(), pcw));
    EXPECT_EQ(mpResult.mp_pdtType, mdGetType<CClnWhole>());
    return static_cast<CClnWhole *>(mpResult.mp_pvObject);
  }
};
}  // namespace

TEST_F(Clone, CopyRedirectsInternalPointersAndDropsOutsideOnes) {
  CClnPart cpOutside;
  CClnWhole *pcw = MakeWhole(&cpOutside, nullptr);
  CClnWhole *pcwCopy = CloneOf(pcw);
  ASSERT_NE(pcwCopy, nullptr);
  ASSERT_NE(pcwCopy, pcw);
  ASSERT_NE(pcwCopy->cw_pcpFirst, nullptr);
  EXPECT_NE(pcwCopy->cw_pcpFirst, pcw->cw_pcpFirst);
  EXPECT_NE(pcwCopy->cw_pcpSecond, pcw->cw_pcpSecond);
  // The peer must be the copy's own second part. The source's address would dangle once pcw is
  // deleted.
  EXPECT_EQ(pcwCopy->cw_pcpFirst->cp_pcpPeer, pcwCopy->cw_pcpSecond);
  EXPECT_EQ(pcwCopy->cw_pcpFirst->cp_iValue, 1);
  EXPECT_EQ(pcwCopy->cw_pcpSecond->cp_iValue, 2);
  // The outside part was not copied, so there is nothing to redirect the reference to and it
  // becomes null.
  EXPECT_EQ(pcwCopy->cw_pcpOutside, nullptr);
  // The container keeps what maps to an object: the copied part only.
  ASSERT_EQ(pcwCopy->cw_cParts.Count(), 1);
  EXPECT_EQ(pcwCopy->cw_cParts[0], pcwCopy->cw_pcpSecond);
  EXPECT_STREQ(pcwCopy->cw_strName.Text(), "whole");
  ASSERT_EQ(pcwCopy->cw_aiValues.Count(), 3);
  EXPECT_NE(pcwCopy->cw_aiValues.sa_pArray, pcw->cw_aiValues.sa_pArray);
  EXPECT_EQ(pcwCopy->cw_aiValues[2], 12);
  // Members not copied keep what the constructor gave them.
  EXPECT_EQ(pcwCopy->cw_iNotCopied, 7);
  EXPECT_EQ(pcwCopy->cw_iNotOnClipboard, 80);
  // The after-copy hook ran once on each copied part.
  EXPECT_EQ(cln_ctAfterCopy, 2);

  // The switch is global and is cleared right after the clone. While it is set, the member keeps
  // its default 8 instead of taking 80.
  md_bClipboardCopy = TRUE;
  CClnWhole *pcwClip = CloneOf(pcw);
  md_bClipboardCopy = FALSE;
  EXPECT_EQ(pcwClip->cw_iNotOnClipboard, 8);

  memDeleteObject(pcwClip);
  memDeleteObject(pcwCopy);
  memDeleteObject(pcw);
}

TEST_F(Clone, ResourcesHeldByFilesStayShared) {
  CResourceFile rf;
  CClnTexture *ptexHeld = New<CClnTexture>();
  // The texture counts as held by a file through its own fields alone. It is never added to rf, so
  // the test clears rs_prf and deletes the texture itself.
  ptexHeld->rs_prf = &rf;
  ptexHeld->rs_iID = 1;
  CClnTexture *ptexFree = New<CClnTexture>();
  ptexFree->ct_iWidth = 64;
  {
    // Keeps the free texture referenced until the block ends, so that deleting pcw does not drop
    // its last reference.
    Ptr<CClnTexture> ptexKeepFree(ptexFree);
    for (CClnTexture *ptex : {ptexHeld, ptexFree}) {
      CClnWhole *pcw = MakeWhole(nullptr, ptex);
      CClnWhole *pcwCopy = CloneOf(pcw);
      if (ptex == ptexHeld) {
        EXPECT_EQ(pcwCopy->cw_ptex.Get(), ptexHeld);
        // One reference from the source and one from the copy. The duplicate in the other case is
        // held by its copy alone, hence 1.
        EXPECT_EQ(ptexHeld->GetRefCount(), 2);
      } else {
        ASSERT_NE(pcwCopy->cw_ptex.Get(), nullptr);
        EXPECT_NE(pcwCopy->cw_ptex.Get(), ptexFree);
        EXPECT_EQ(pcwCopy->cw_ptex->ct_iWidth, 64);
        EXPECT_EQ(pcwCopy->cw_ptex->GetRefCount(), 1);
      }
      memDeleteObject(pcwCopy);
      memDeleteObject(pcw);
    }
  }
  ptexHeld->rs_prf = nullptr;
  memDeleteObject(ptexHeld);
}

TEST_F(Clone, CopyIntoAnExistingObjectKeepsItsIdentity) {
  CClnWhole *pcw = MakeWhole(nullptr, nullptr);
  CClnWhole *pcwTarget = MakeWhole(nullptr, nullptr);
  pcwTarget->cw_strName = "target";
  pcwTarget->cw_iNotCopied = 99;
  // Read when source and target own two parts each. The clone makes two new parts and deletes the
  // target's former two, so the count must come out the same.
  const SLONG ctParts = mdGetType<CClnPart>()->dt_mcMemory.dtm_ctLive;

  // A result that already names an object makes mdCloneObject copy into that object.
  CMetaPointer mpResult(mdGetType<CClnWhole>(), pcwTarget);
  mdCloneObject(mpResult, CMetaPointer(mdGetType<CClnWhole>(), pcw));
  EXPECT_EQ(mpResult.mp_pvObject, pcwTarget);
  EXPECT_STREQ(pcwTarget->cw_strName.Text(), "whole");
  // Neither the source's 70 nor the default 7: a skipped member of an existing target is not
  // touched.
  EXPECT_EQ(pcwTarget->cw_iNotCopied, 99);
  EXPECT_EQ(pcwTarget->cw_pcpFirst->cp_pcpPeer, pcwTarget->cw_pcpSecond);
  EXPECT_NE(pcwTarget->cw_pcpFirst, pcw->cw_pcpFirst);
  // The target's former owned parts were deleted as the copies replaced them.
  EXPECT_EQ(mdGetType<CClnPart>()->dt_mcMemory.dtm_ctLive, ctParts);

  // No root, no copy.
  mdCloneObject(mpResult, CMetaPointer(mdGetType<CClnWhole>(), nullptr));
  // The result still named pcwTarget before the call, so a null source must clear both pointer and
  // type. The target itself lives on and is deleted below.
  EXPECT_FALSE(mpResult.IsValid());
  EXPECT_EQ(mpResult.mp_pdtType, nullptr);
  memDeleteObject(pcwTarget);
  memDeleteObject(pcw);
}

TEST_F(Clone, ContainerEditsKeepReferencesThatAreNotCopied) {
  CDataType *pdtPart = mdGetType<CClnPart>();
  CDataType_Handle *pdth = NewTypeRecord<CDataType_Handle>("Handle<CClnPart>", 1, nullptr, 0UL, CDataTypeRef(pdtPart));
  // Takes the pointer type from cp_pcpPeer, the first declared member, so index 0 depends on the
  // order of the declarations.
  CDataType *pdtPointer = static_cast<CDataType_Struct *>(pdtPart)->dts_asmMembers[0].sm_dtrType.Resolve();
  ASSERT_EQ(pdtPointer->dt_slKind, DTT_POINTER);

  CClnPart *pcp = New<CClnPart>();
  const ULONG ulSource = hdlPointerToHandle(pcp);
  CClnPart *pcpSource = pcp;
  const SLONG ctLive = pdtPart->dt_mcMemory.dtm_ctLive;
  for (BOOL bKeep : {FALSE, TRUE}) {
    ULONG ulCopy = 0;
    CClnPart *pcpCopy = nullptr;
    if (bKeep) {
      // While kr lives, references to objects that are not copied keep their value. The check
      // after the loop shows that the setting ends with it.
      CKeepReferences kr;
      mdCopyValue(pdth, &ulCopy, &ulSource);
      mdCopyValue(pdtPointer, &pcpCopy, &pcpSource);
    } else {
      mdCopyValue(pdth, &ulCopy, &ulSource);
      CMetaPointer mp(pdtPointer, &pcpCopy);
      mdCloneObject(mp, CMetaPointer(pdtPointer, &pcpSource));
    }
    // The part is not in the set being copied when its handle is, so the handle becomes 0 unless
    // references are kept.
    EXPECT_EQ(ulCopy, bKeep ? ulSource : 0u);
    if (bKeep) {
      // A moved pointer is the same reference, not a duplicate.
      EXPECT_EQ(pcpCopy, pcp);
      EXPECT_EQ(pdtPart->dt_mcMemory.dtm_ctLive, ctLive);
    } else {
      // Cloning a pointer value duplicates what it points to.
      ASSERT_NE(pcpCopy, nullptr);
      EXPECT_NE(pcpCopy, pcp);
      memDeleteObject(pcpCopy);
    }
  }
  EXPECT_FALSE(md_bCloneKeepsReferences);
  memDeleteObject(pcp);
}

TEST_F(Clone, DeletingAFileBreaksCyclesAndKeepsLivingReferences) {
  // With edit data kept the file's resources are detached and deleted, and
  // what they released is left as it is.
  for (BOOL bKeepEditData : {FALSE, TRUE}) {
    md_bKeepEditData = bKeepEditData;
    CResourceFile rf;
    CClnHolder *pchA = New<CClnHolder>();
    CClnHolder *pchB = New<CClnHolder>();
    rf.AddResource(pchA, -1);
    rf.AddResource(pchB, -1);
    // The two resources hold each other, and two shared objects that hold
    // each other; one of those is also held from outside.
    pchA->ch_psoFirst = pchB;
    pchB->ch_psoFirst = pchA;
    CClnShared *pcsKept = New<CClnShared>();
    CClnShared *pcsCycle = New<CClnShared>();
    pcsKept->cs_psoNext = pcsCycle;
    pcsCycle->cs_psoNext = pcsKept;
    pchA->ch_psoSecond = pcsKept;
    pchB->ch_psoSecond = pcsCycle;
    // The third reference to pcsKept, after those of pcsCycle and pchA. Deleting pchA leaves 2,
    // and breaking the cycle leaves 1.
    Ptr<CClnShared> pcsOutside(pcsKept);
    // A handle can still be asked about an object that is gone, which a raw pointer cannot.
    const ULONG ulCycle = hdlPointerToHandle(pcsCycle);
    const SLONG ctHolders = mdGetType<CClnHolder>()->dt_mcMemory.dtm_ctLive;

    mdDeleteFileObjects(&rf);
    EXPECT_EQ(mdGetType<CClnHolder>()->dt_mcMemory.dtm_ctLive, ctHolders - 2);
    EXPECT_EQ(rf.rf_crsShared.Count(), 0);
    EXPECT_FALSE(mdIsDeletingFileObjects());
    EXPECT_EQ(mdGetReleaseList().Count(), 0);
    // The object held from outside lives on; without edit data its cycle was
    // broken, so the other one is gone.
    EXPECT_EQ(pcsOutside->GetRefCount(), bKeepEditData ? 2 : 1);
    EXPECT_EQ(pcsOutside->cs_psoNext.Get() == nullptr, !bKeepEditData);
    EXPECT_EQ(hdlHandleToPointer(ulCycle) == nullptr, !bKeepEditData);
    // The cycle kept with edit data is broken by hand.
    pcsOutside->cs_psoNext.Reset();
    // Comes second, because cs_psoNext is reached through pcsOutside. Dropping pcsOutside alone
    // would leave the two objects holding each other.
    pcsOutside.Reset();
  }
  md_bKeepEditData = FALSE;
}

TEST_F(Clone, NestedDeletionIsRefusedOnce) {
  CResourceFile rfOuter, rfInner;
  CResourceFile *prfOuter = &rfOuter;
  CResourceFile *prfInner = &rfInner;
  CClnHolder *pchOuter = New<CClnHolder>();
  CClnHolder *pchInner = New<CClnHolder>();
  prfOuter->AddResource(pchOuter, -1);
  prfInner->AddResource(pchInner, -1);
  // The destructor of pchOuter will now ask for the inner file's deletion while the outer one is
  // still running.
  pchOuter->ch_prfDeleteInside = prfInner;

  {
    CConsoleCapture ccReports;
    mdDeleteFileObjects(prfOuter);
    EXPECT_EQ(ccReports.Count("Code guard was activated"), 1u);
  }
  // The refused call left the inner file as it was, so a deletion after the outer one has ended
  // still finds its resource.
  EXPECT_EQ(prfInner->rf_crsShared.Count(), 1);
  mdDeleteFileObjects(prfInner);
  EXPECT_EQ(prfInner->rf_crsShared.Count(), 0);
}

TEST_F(Clone, ReleasedObjectsAreQueuedOnceAndFileResourcesNever) {
  CResourceFile rf;
  CClnTexture *ptexHeld = New<CClnTexture>();
  ptexHeld->rs_prf = &rf;
  ptexHeld->rs_iID = 1;
  CClnShared *pcs = New<CClnShared>();
  Ptr<CClnShared> pcsHold(pcs);
  // Of the four calls only this one adds an entry: the next repeats the object, the third passes a
  // file's resource and the last passes null.
  mdQueueReleasedObject(pcs);
  mdQueueReleasedObject(pcs);
  mdQueueReleasedObject(ptexHeld);
  mdQueueReleasedObject(nullptr);
  ASSERT_EQ(mdGetReleaseList().Count(), 1);
  // The list stores handles, so an entry has to be resolved before it can be compared with the
  // object.
  EXPECT_EQ(hdlHandleToPointer(mdGetReleaseList()[0]), pcs);
  ptexHeld->rs_prf = nullptr;
  memDeleteObject(ptexHeld);
}

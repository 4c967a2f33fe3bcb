/*
 * Tests the walker, which follows the declared members of an object graph, numbers the objects,
 * types and identifiers it meets and adds up their sizes. A test opens a walk, usually with
 * CWalkScope, collects a root, lets mdExpandWalk follow what the root refers to, and then asks the
 * meta index what was found and how it was marked. The walk mode, the member flags and a few
 * global switches decide what is followed and what stays external. The index exists only while a
 * walk is open, so results have to be read before the scope closes.
 */
#include "core/meta/walk/walker.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "tests/core/meta/walk/walker_test_support.h"
#include "tests/support/console_capture.h"

// ---- a small graph of declared classes

class CWlkLeaf : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX wl_iValue = 0;
};

// One array of plain elements, so the expected size is easy to work out: the array header plus 4
// bytes for each FLOAT.
class CWlkFloats : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticArray<FLOAT> wf_afValues;
};

// The main test object, whose members differ mostly in the flags they are declared with. It
// deletes nothing it points to, so the tests can hand it objects on the stack, even as owned ones.
class CWlkNode : public CObject {
public:
  MD_DECLARE_TYPE()
  CWlkLeaf *wn_plfOwnedA = nullptr;
  CWlkLeaf *wn_plfOwnedB = nullptr;
  CWlkLeaf *wn_plfRef = nullptr;
  CWlkLeaf *wn_plfEdit = nullptr;
  CDynamicContainer<CWlkLeaf> wn_clfAll;
  IDENT wn_idName;
  INDEX wn_iNotSaved = 0;
  INDEX wn_iNotCopied = 0;
  INDEX wn_iTemporary = 0;
  INDEX wn_iNotOnClipboard = 0;
};

// The tests change the file fields of this resource to see when a walk goes into it and when it
// stays external.
class CWlkTexture : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX wt_iWidth = 0;
};

// Two smart pointers let one object refer twice to the same resource, which the check of reference
// counts needs.
class CWlkUser : public CObject {
public:
  MD_DECLARE_TYPE()
  Ptr<CWlkTexture> wu_ptexFirst;
  Ptr<CWlkTexture> wu_ptexSecond;
};

// A chain of owned links, each also referring to one further back.
class CWlkLink : public CObject {
public:
  MD_DECLARE_TYPE()
  CWlkLink *wl_plkNext = nullptr;
  CWlkLink *wl_plkBack = nullptr;
};

// A test gives the member of this class a type that does not exist. The class is kept apart from
// the others so that their walks never meet the changed record.
class CWlkBroken : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX wb_iValue = 0;
};

// Written by MeasureLeaf. SetUp clears this count but not the flags below, which keep the value of
// the last call.
INDEX wlk_ctMeasured = 0;
ULONG wlk_ulMeasuredFlags = 0;

namespace {
// Leaves two traces that a plain walk of a leaf would not: a size of 1000, far more than its one
// INDEX, and the identifier "leaf".
void MeasureLeaf(CMetaValueContext &mvc) {
  wlk_ctMeasured++;
  wlk_ulMeasuredFlags = mvc.mvc_ulMemberFlags;
  mdAddWalkSize(1000);
  mdRegisterWalkIdent(IDENT::FromText("leaf"));
}
}  // namespace

// The flags in the last argument are what most tests here are about, as they decide which members
// a walk mode follows. The name WalkerTest must match the one SetUp processes.
MD_DECLARATIONS(WalkerTest) {
  MD_CLASS(CWlkLeaf, CObject, 1)
    MD_MEMBER(INDEX, wl_iValue, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CWlkFloats, CObject, 1)
    MD_MEMBER(CStaticArray<FLOAT>, wf_afValues, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CWlkNode, CObject, 1)
    MD_MEMBER(CWlkLeaf *, wn_plfOwnedA, 1, SMF_OWNED)
    MD_MEMBER(CWlkLeaf *, wn_plfOwnedB, 2, SMF_OWNED)
    MD_MEMBER(CWlkLeaf *, wn_plfRef, 3, 0)
    MD_MEMBER(CWlkLeaf *, wn_plfEdit, 4, SMF_OWNED | SMF_EDIT)
    MD_MEMBER(CDynamicContainer<CWlkLeaf>, wn_clfAll, 5, 0)
    MD_MEMBER(IDENT, wn_idName, 6, 0)
    MD_MEMBER(INDEX, wn_iNotSaved, 7, SMF_DONTSAVE)
    MD_MEMBER(INDEX, wn_iNotCopied, 8, SMF_DONTCOPY)
    MD_MEMBER(INDEX, wn_iTemporary, 9, SMF_TEMPORARY)
    MD_MEMBER(INDEX, wn_iNotOnClipboard, 10, SMF_NOCLIPBOARD)
  MD_END_CLASS()

  MD_CLASS(CWlkTexture, CResource, 1)
    MD_MEMBER(INDEX, wt_iWidth, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CWlkUser, CObject, 1)
    MD_MEMBER(Ptr<CWlkTexture>, wu_ptexFirst, 1, 0)
    MD_MEMBER(Ptr<CWlkTexture>, wu_ptexSecond, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CWlkLink, CObject, 1)
    MD_MEMBER(CWlkLink *, wl_plkNext, 1, SMF_OWNED)
    MD_MEMBER(CWlkLink *, wl_plkBack, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CWlkBroken, CObject, 1)
    MD_MEMBER(INDEX, wb_iValue, 1, 0)
  MD_END_CLASS()
}

namespace {
class Walker : public ::testing::Test {
protected:
  void SetUp() override {
    // Saved here and put back in TearDown, because tests below change the switch and leave it
    // changed.
    wt_bKeepEditData = md_bKeepEditData;
    mdRegisterBuiltInTypes();
    RegisterResourceStandIn();
    mdProcessModuleDeclarations("WalkerTest");
    mdUpdateDataTypes();
    // The services start once the types are registered, and TearDown stops them in reverse order.
    mdStartMetaCollect();
    mdStartMetaIndex();
    wlk_ctMeasured = 0;
  }
  void TearDown() override {
    // Every walk must be closed by now. This is checked before the services that the walks use are
    // stopped.
    EXPECT_EQ(mdGetWalkContext(), nullptr);
    mdStopMetaIndex();
    mdStopMetaCollect();
    md_bKeepEditData = wt_bKeepEditData;
  }
  BOOL wt_bKeepEditData = FALSE;
};

// Needs an open walk, since there is no index outside one. Gives -1 for an address the walk did
// not meet, null included.
INDEX IndexOf(const void *pv) { return mdGetMetaIndex()->GetObjectIndex(pv); }
}  // namespace

TEST_F(Walker, MemoryUsageCountsHeaderAndPlainElementsOnce) {
  CWlkFloats wf;
  EXPECT_EQ(mdGetObjectMemoryUsage(&wf), SQUAD(WLK_STATICARRAY_HEADER));
  wf.wf_afValues.New(100);
  // 100 elements of 4 bytes add 400 to the header, which an empty array has as well.
  EXPECT_EQ(mdGetObjectMemoryUsage(&wf), SQUAD(WLK_STATICARRAY_HEADER) + 400);
  EXPECT_EQ(mdGetObjectMemoryUsage(nullptr), 0);

  // Owned objects count, references and containers count their own values.
  CWlkLeaf lfA, lfB;
  CWlkNode nd;
  // lfA is owned, so its INDEX is added to the total. lfB is only referred to, so just the
  // pointers to it count.
  nd.wn_plfOwnedA = &lfA;
  nd.wn_plfRef = &lfB;
  nd.wn_clfAll.Add(&lfB);
  // Without edit data the edit member is left out; copy walks skip the
  // members not copied and the temporary one.
  const SQUAD sqNode = 3 * SQUAD(WLK_POINTER_SIZE) + WLK_CONTAINER_HEADER +
                       SQUAD(WLK_POINTER_SIZE) * nd.wn_clfAll.ssa_saStorage.sa_ctCount + SQUAD(sizeof(IDENT)) +
                       2 * SQUAD(sizeof(INDEX));
  // The three pointers are the two plain owned ones and wn_plfRef. The two INDEX values are
  // wn_iNotSaved and wn_iNotOnClipboard, which a copy outside the clipboard does not skip. The
  // container counts the size of its storage, which can be more than the one entry in use.
  EXPECT_EQ(mdGetObjectMemoryUsage(&nd), sqNode + SQUAD(sizeof(INDEX)) /*the owned leaf*/);
}

TEST_F(Walker, OwnedObjectsAreIndexedOnceAndReferencesStayExternal) {
  CWlkLeaf lfOwned, lfOther;
  CWlkNode nd;
  // The same leaf is reached through two owners, a reference and the container, and must still get
  // a single number.
  nd.wn_plfOwnedA = &lfOwned;
  nd.wn_plfOwnedB = &lfOwned;
  nd.wn_plfRef = &lfOwned;
  // Only the container refers to lfOther. Its entries do not own, so this leaf gets a number but
  // stays external.
  nd.wn_clfAll.Add(&lfOther);
  nd.wn_clfAll.Add(&lfOwned);
  nd.wn_idName = IDENT::FromText("node");

  CWalkScope ws(WLKM_CLONE);
  EXPECT_EQ(mdCollectRoot(mdGetType<CWlkNode>(), &nd, SMF_OWNED), 0);
  // The root has its number 0 already. Its members are followed here, and the objects they lead to
  // are numbered.
  mdExpandWalk();
  CMetaIndex &mi = *mdGetMetaIndex();
  ASSERT_EQ(mi.GetObjectCount(), 3);
  EXPECT_EQ(mi.GetObject(0).mp_pvObject, &nd);
  EXPECT_FALSE(mi.IsObjectExternal(IndexOf(&nd)));
  EXPECT_FALSE(mi.IsObjectExternal(IndexOf(&lfOwned)));
  EXPECT_TRUE(mi.IsObjectExternal(IndexOf(&lfOther)));
  EXPECT_EQ(mi.GetObject(IndexOf(&lfOwned)).mp_pdtType, mdGetType<CWlkLeaf>());
  // The scope object is simply an address that the walk never met.
  EXPECT_EQ(IndexOf(&ws), -1);
  EXPECT_EQ(IndexOf(nullptr), -1);

  // Types are numbered through their file type identifier; the leaf type was
  // walked, the IDENT's measure is the built-in one or the simple size.
  CDataType *pdtLeaf = mdGetType<CWlkLeaf>();
  EXPECT_EQ(mi.GetType(pdtLeaf->dt_slFileTypeID), pdtLeaf);
  EXPECT_FALSE(mi.IsTypeExternal(pdtLeaf->dt_slFileTypeID));
  // Registering a type that already has a number gives that number back.
  EXPECT_EQ(mdRegisterWalkType(pdtLeaf), pdtLeaf->dt_slFileTypeID);
  EXPECT_EQ(mdRegisterWalkIdent(IDENT::FromText("x")), mdRegisterWalkIdent(IDENT::FromText("x")));
  // Looking up an identifier does not register it, so an unknown one stays at -1.
  EXPECT_EQ(mi.GetIdentIndex(IDENT::FromText("never")), -1);
}

// An object is indexed once, under the type it was first collected with:
// its own type when the reference asked for the most-derived one.
TEST_F(Walker, ReferencesFindTheObjectUnderTheTypeItWasIndexedWith) {
  CWlkLeaf lfDerived, lfAsBase;
  CWalkScope ws(WLKM_CLONE);
  CMetaIndex &mi = *mdGetMetaIndex();
  CDataType *pdtObject = mdGetType<CObject>();
  CDataType *pdtLeaf = mdGetType<CWlkLeaf>();
  // The cases share one walk, so their order matters. lfDerived is first collected with the
  // most-derived type asked for and becomes object 0 as a leaf. lfAsBase is first collected
  // without that and stays a CObject as object 1, even when a later reference names the leaf type.
  const struct {
    CWlkLeaf *plf;
    CDataType *pdtReference;
    BOOL bMostDerived;
    INDEX iExpected;
    CDataType *pdtIndexed;
  } aCases[] = {
      {&lfDerived, pdtObject, TRUE, 0, pdtLeaf},  {&lfDerived, pdtLeaf, TRUE, 0, pdtLeaf},
      {&lfDerived, pdtObject, FALSE, 0, pdtLeaf}, {&lfAsBase, pdtObject, FALSE, 1, pdtObject},
      {&lfAsBase, pdtObject, TRUE, 1, pdtObject}, {&lfAsBase, pdtLeaf, TRUE, 1, pdtObject},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(mdCollectObject(c.pdtReference, c.plf, 0, c.bMostDerived, FALSE), c.iExpected);
    EXPECT_EQ(mi.GetObject(c.iExpected).mp_pdtType, c.pdtIndexed) << c.iExpected;
  }
  // Six collections met two objects, and no repeat added an entry.
  EXPECT_EQ(mi.GetObjectCount(), 2);
}

TEST_F(Walker, EditMarksFollowCollectionOrder) {
  // Without edit data kept, the walk at the end would leave out wn_plfEdit and never find its
  // object.
  md_bKeepEditData = TRUE;
  const struct {
    ULONG ulFirst, ulSecond;
    bool bEdit, bDebugLine;
  } aCases[] = {
      {SMF_OWNED | SMF_EDIT, SMF_OWNED, false, false},  // a plain owner clears the edit mark
      {SMF_OWNED, SMF_OWNED | SMF_EDIT, false, true},   // too late to become an edit object
      {SMF_OWNED | SMF_EDIT, 0, true, false},           // plain references change nothing
      {SMF_OWNED | SMF_EDIT, SMF_OWNED | SMF_EDIT, true, false},
  };
  // Each case has its own leaf and its own walk, so no mark carries over from the case before.
  for (const auto &c : aCases) {
    CWlkLeaf lf;
    CConsoleCapture ccLost;
    CWalkScope ws(WLKM_SAVE);
    mdCollectObject(mdGetType<CWlkLeaf>(), &lf, c.ulFirst, TRUE, FALSE);
    const INDEX i = mdCollectObject(mdGetType<CWlkLeaf>(), &lf, c.ulSecond, TRUE, FALSE);
    EXPECT_EQ(bool(mdGetMetaIndex()->IsObjectEdit(i)), c.bEdit) << c.ulFirst << " " << c.ulSecond;
    // A line is logged only when a plain owner came first and the edit mark arrives too late. A
    // plain owner that clears an earlier mark does so silently.
    EXPECT_EQ(ccLost.Count("has lost SMF_EDIT qualifier"), c.bDebugLine ? 1u : 0u);
  }

  // Expanded in the graph: the edit member's object waits for the second pass.
  CWlkLeaf lfEdit, lfOwned;
  CWlkNode nd;
  nd.wn_plfEdit = &lfEdit;
  nd.wn_plfOwnedA = &lfOwned;
  CWalkScope ws(WLKM_SAVE);
  mdCollectRoot(mdGetType<CWlkNode>(), &nd, SMF_OWNED);
  mdExpandWalk();
  EXPECT_TRUE(mdGetMetaIndex()->IsObjectEdit(IndexOf(&lfEdit)));
  // An edit object is still owned: it carries a mark but is not external.
  EXPECT_FALSE(mdGetMetaIndex()->IsObjectExternal(IndexOf(&lfEdit)));
  EXPECT_FALSE(mdGetMetaIndex()->IsObjectEdit(IndexOf(&lfOwned)));
}

TEST_F(Walker, SkippedMembersDependOnMode) {
  CWlkNode nd;
  // SMF_NOCLIPBOARD needs both a clone and md_bClipboardCopy to take effect: a save with the
  // switch set still walks the member. SMF_TEMPORARY is skipped by save and clone alike.
  const struct {
    ULONG ulMode;
    BOOL bClipboard;
    ULONG ulFlags;
    bool bSkipped;
  } aCases[] = {
      {WLKM_SAVE, FALSE, SMF_DONTSAVE, true},      {WLKM_SAVE, FALSE, SMF_DONTCOPY, false},
      {WLKM_CLONE, FALSE, SMF_DONTSAVE, false},    {WLKM_CLONE, FALSE, SMF_DONTCOPY, true},
      {WLKM_CLONE, FALSE, SMF_NOCLIPBOARD, false}, {WLKM_CLONE, TRUE, SMF_NOCLIPBOARD, true},
      {WLKM_SAVE, TRUE, SMF_NOCLIPBOARD, false},   {WLKM_SAVE, FALSE, SMF_TEMPORARY, true},
      {WLKM_CLONE, FALSE, SMF_TEMPORARY, true},    {WLKM_CLONE, FALSE, SMF_OWNED | SMF_EDIT, false},
  };
  for (const auto &c : aCases) {
    md_bClipboardCopy = c.bClipboard;
    CWalkScope ws(c.ulMode);
    EXPECT_EQ(bool(mdIsSkippedByWalk(c.ulFlags)), c.bSkipped) << c.ulMode << " " << c.ulFlags;
    // Shows that mdWalkValue follows the rule that mdIsSkippedByWalk reports. A walked SLONG adds
    // 4 bytes to a size that starts at 0 in each new walk, and a skipped one adds nothing.
    mdWalkValue(mdGetType<SLONG>(), &nd.wn_iNotSaved, c.ulFlags);
    EXPECT_EQ(mdGetWalkContext()->wc_sqSize, c.bSkipped ? 0 : 4);
  }
  // TearDown restores only md_bKeepEditData, so this switch has to be cleared here.
  md_bClipboardCopy = FALSE;

  // Edit members are left out while edit data is not kept, or when the mode
  // strips it.
  CWlkLeaf lfEdit;
  nd.wn_plfEdit = &lfEdit;
  const struct {
    BOOL bKeep;
    ULONG ulMode;
    bool bFound;
  } aEdit[] = {{FALSE, WLKM_SAVE, false}, {TRUE, WLKM_SAVE, true}, {TRUE, WLKM_SAVESTRIPPED, false}};
  for (const auto &c : aEdit) {
    md_bKeepEditData = c.bKeep;
    CWalkScope ws(c.ulMode);
    mdCollectRoot(mdGetType<CWlkNode>(), &nd, SMF_OWNED);
    mdExpandWalk();
    // Only the edit member leads to lfEdit, so its place in the index tells whether that member
    // was walked.
    EXPECT_EQ(IndexOf(&lfEdit) >= 0, c.bFound) << c.bKeep << " " << c.ulMode;
  }
}

TEST_F(Walker, MeasureOperationReplacesTheWalkByKind) {
  CDataType *pdtLeaf = mdGetType<CWlkLeaf>();
  CDataTypeFunctions *pdtfDeclared = pdtLeaf->dt_pdtfFunctions;
  // Works on a copy of the declared function table with one entry replaced. The declared table
  // stays unchanged and can be put back after the walk.
  CDataTypeFunctions *pdtf = mdNewFunctions();
  *pdtf = *pdtfDeclared;
  pdtf->Set<MDS_MEASURE>(&MeasureLeaf);
  pdtLeaf->dt_pdtfFunctions = pdtf;
  CWlkLeaf lf;
  CWlkNode nd;
  nd.wn_plfOwnedA = &lf;
  {
    CWalkScope ws(WLKM_CLONE);
    mdCollectRoot(mdGetType<CWlkNode>(), &nd, SMF_OWNED);
    mdExpandWalk();
    EXPECT_EQ(wlk_ctMeasured, 1);
    // The value is exactly WLKF_ELEMENT, so the flags of the owning member wn_plfOwnedA do not
    // reach the operation.
    EXPECT_EQ(wlk_ulMeasuredFlags, ULONG(WLKF_ELEMENT));
    // A lower bound, because the node's own members add to the 1000 of the leaf.
    EXPECT_GE(mdGetWalkContext()->wc_sqSize, 1000);
    EXPECT_GE(mdGetMetaIndex()->GetIdentIndex(IDENT::FromText("leaf")), 0);
  }
  // The later tests walk the leaf as declared.
  pdtLeaf->dt_pdtfFunctions = pdtfDeclared;
  // Comes after the type has its declared table back. Freeing the copy earlier would leave the
  // type pointing to freed memory.
  memAccountFree(pdtf, mdGetType<CDataTypeFunctions>());
  memFree(pdtf);
}

TEST_F(Walker, SmartPointersCountReferencesAndResourcesFollowTheirFile) {
  CWlkTexture *ptex = new (mdGetType<CWlkTexture>()) CWlkTexture;
  CWlkUser us;
  us.wu_ptexFirst = ptex;
  us.wu_ptexSecond = ptex;
  CResourceFile rfHolder, rfOther;

  // Each case sets the file that holds the texture, the walk mode and the file that the walk is
  // for. The same texture and user serve every case, so only these three decide the result.
  const struct {
    CResourceFile *prfHolding;  // null: held by no file
    ULONG ulMode;
    CResourceFile *prfOwning;
    bool bExternal;
  } aCases[] = {
      {&rfHolder, WLKM_SAVE, &rfOther, true},    // another file's resource is referenced
      {&rfHolder, WLKM_SAVE, &rfHolder, false},  // the owning file's own resource is walked into
      {nullptr, WLKM_SAVE, &rfOther, false},    {&rfHolder, WLKM_CLONE, nullptr, true},  // copies share what files hold
      {nullptr, WLKM_CLONE, nullptr, false},                                             // and copy what no file holds
      {nullptr, WLKM_STOCK, nullptr, true},  // unless free resources stay external
  };
  for (const auto &c : aCases) {
    ptex->rs_prf = c.prfHolding;
    // Kept in step with rs_prf: 1 while a file holds the texture, -1 while none does.
    ptex->rs_iID = c.prfHolding != nullptr ? 1 : -1;
    CWalkScope ws(c.ulMode, c.prfOwning);
    mdCollectRoot(mdGetType<CWlkUser>(), &us, SMF_OWNED);
    mdExpandWalk();
    const INDEX i = IndexOf(ptex);
    ASSERT_GE(i, 0);
    EXPECT_EQ(bool(mdGetMetaIndex()->IsObjectExternal(i)), c.bExternal) << c.ulMode;
    // Both smart pointers are counted, whether or not the texture is external. No smart pointer
    // refers to the root, so its count is 0.
    EXPECT_EQ(mdGetMetaIndex()->GetRefCount(i), 2);
    EXPECT_EQ(mdGetMetaIndex()->GetRefCount(IndexOf(&us)), 0);
  }

  // Exposed resources count as held only in the stock's expose mode.
  ptex->rs_prf = nullptr;
  ptex->rs_iID = -1;
  ptex->rs_iExposeID = -1;
  ptex->rs_prfOwner = &rfHolder;
  ptex->rs_iExposeID = -2;
  // The two walks differ only in md_bWalkExposeMode. With it set, the texture is external although
  // rs_prf is null.
  for (BOOL bExpose : {FALSE, TRUE}) {
    md_bWalkExposeMode = bExpose;
    CWalkScope ws(WLKM_CLONE);
    mdCollectRoot(mdGetType<CWlkUser>(), &us, SMF_OWNED);
    mdExpandWalk();
    EXPECT_EQ(bool(mdGetMetaIndex()->IsObjectExternal(IndexOf(ptex))), bool(bExpose));
  }
  md_bWalkExposeMode = FALSE;
  // us keeps the texture alive until the end of the test, and rfHolder, declared after us, is
  // destroyed before it. The texture must not refer to the file by then.
  ptex->rs_prfOwner = nullptr;
  ptex->rs_iExposeID = -1;
}

// What a type is to the resource rules follows the registry, also while a
// walk runs: a base registered later makes a type a resource.
TEST_F(Walker, ResourceKindsFollowBasesRegisteredLater) {
  // Names its base by text only. As long as no type of that name is registered, nothing links this
  // one to CResource.
  CDataType_Struct *pdtsLate = NewKeptTypeRecord<CDataType_Struct>(
      "CWlkLate", 1, nullptr, ULONG(0), SLONG(sizeof(CWlkTexture)), CDataTypeRef("CWlkLateBase"));
  CDataType_Struct *pdtsBase = NewKeptTypeRecord<CDataType_Struct>("CWlkLateBase", 1, nullptr, ULONG(0),
                                                                   SLONG(sizeof(CResource)), CDataTypeRef("CResource"));
  // Only the derived type goes in now. The base follows while the walk is open.
  mdRegisterDataType(pdtsLate);
  CWlkTexture tex;
  CResourceFile rfHolder, rfOther;
  // The texture is held by rfHolder while the walk is for rfOther, so it becomes external as soon
  // as its type counts as a resource.
  tex.rs_prf = &rfHolder;
  tex.rs_iID = 1;
  {
    CWalkScope ws(WLKM_SAVE, &rfOther);
    CMetaIndex &mi = *mdGetMetaIndex();
    EXPECT_EQ(mi.GetResourceKinds(pdtsLate), 0u);
    EXPECT_EQ(mi.GetResourceKinds(mdGetType<CWlkTexture>()), ULONG(MIRK_RESOURCE));
    EXPECT_EQ(mi.GetResourceKinds(mdGetType<CWlkLeaf>()), 0u);
    mdRegisterDataType(pdtsBase);
    // The answer 0 given above must not be remembered once the base is known, or the walk would go
    // into another file's resource.
    EXPECT_EQ(mi.GetResourceKinds(pdtsLate), ULONG(MIRK_RESOURCE));
    // Another file's resource stays external: its members are not walked.
    mdCollectRoot(pdtsLate, &tex, 0);
    mdExpandWalk();
    ASSERT_EQ(mi.GetObjectCount(), 1);
    EXPECT_TRUE(mi.IsObjectExternal(0));
    EXPECT_FALSE(mi.IsObjectExpanded(0));
  }
  tex.rs_prf = nullptr;
  tex.rs_iID = -1;
  // Both records are taken out of the registry before they are deleted, so that it never lists a
  // freed one.
  mdUnregisterDataType(pdtsBase);
  mdUnregisterDataType(pdtsLate);
  memDeleteObject(pdtsBase);
  memDeleteObject(pdtsLate);
}

// Large graphs grow the address table several times; numbers are given in
// the order objects are met, whatever the table's size, and the grown table
// serves the next walks of any size.
TEST_F(Walker, NumberingKeepsItsOrderWhileTheIndexGrows) {
  constexpr INDEX CT_LINKS = 50000;
  // The links store addresses of elements, so the vector must keep its size from here on.
  std::vector<CWlkLink> alk(CT_LINKS);
  // Link i owns link i + 1, and link i + 1 refers back to link i / 2, so link 9 refers to link 4.
  // A back reference always reaches a link that has its number already and must not give it
  // another.
  for (INDEX i = 0; i + 1 < CT_LINKS; i++) {
    alk[size_t(i)].wl_plkNext = &alk[size_t(i + 1)];
    alk[size_t(i + 1)].wl_plkBack = &alk[size_t(i / 2)];
  }
  // The small walks after large ones show that no old entry lingers in the grown table: with 3
  // links walked, the other 49997 must give -1.
  for (const INDEX ctWalked : {CT_LINKS, INDEX(3), CT_LINKS, INDEX(12000)}) {
    // The walk ends at the link whose next is cut.
    CWlkLink *plkCut = &alk[size_t(ctWalked - 1)];
    // Kept so that the chain can be mended after the walk. For 3 links the cut is made at link 2.
    CWlkLink *plkNext = plkCut->wl_plkNext;
    plkCut->wl_plkNext = nullptr;
    CWalkScope ws(WLKM_CLONE);
    mdCollectRoot(mdGetType<CWlkLink>(), &alk[0], SMF_OWNED);
    mdExpandWalk();
    // Mended at once, since the walk is done and the next round may need the whole chain.
    plkCut->wl_plkNext = plkNext;
    CMetaIndex &mi = *mdGetMetaIndex();
    ASSERT_EQ(mi.GetObjectCount(), ctWalked);
    // Wrong links are counted and checked once, which keeps a failure to one report instead of
    // thousands.
    INDEX ctWrong = 0;
    for (INDEX i = 0; i < CT_LINKS; i++) {
      const INDEX iExpected = i < ctWalked ? i : -1;
      if (IndexOf(&alk[size_t(i)]) != iExpected) ctWrong++;
      if (i < ctWalked && (mi.GetObject(i).mp_pvObject != &alk[size_t(i)] || mi.IsObjectExternal(i))) ctWrong++;
    }
    EXPECT_EQ(ctWrong, 0) << ctWalked;
  }
}

TEST_F(Walker, NestedWalkWarnsAndLeavesTheOuterNumbering) {
  CWlkLeaf lf;
  CWlkNode nd;
  nd.wn_plfOwnedA = &lf;
  // Opened by hand instead of by a scope, so that the test can close the outer walk itself and
  // look at the state afterwards.
  mdPushWalkContext();
  mdSetWalkMode(WLKM_CLONE);
  mdCollectRoot(mdGetType<CWlkNode>(), &nd, SMF_OWNED);
  mdExpandWalk();
  CMetaIndex *pmiOuter = mdGetMetaIndex();
  CDataType *pdtNode = mdGetType<CWlkNode>();
  CDataType *pdtLeaf = mdGetType<CWlkLeaf>();
  // A type record holds one number at a time, so the outer walk's numbers are noted before the
  // nested walk replaces them.
  const INDEX iNodeType = pdtNode->dt_slFileTypeID;
  const INDEX iLeafType = pdtLeaf->dt_slFileTypeID;
  ASSERT_GE(iLeafType, 0);

  CConsoleCapture ccWarnings;
  {
    CWalkScope ws(WLKM_SAVE);
    EXPECT_NE(mdGetMetaIndex(), pmiOuter);
    // The nested walk starts with no type numbered, so the first type registered in it gets 0,
    // whatever its number outside.
    EXPECT_EQ(pdtNode->dt_slFileTypeID, -1);
    EXPECT_EQ(mdRegisterWalkType(pdtLeaf), 0);
    EXPECT_EQ(mdGetMetaIndex()->GetObjectCount(), 0);
    INDEX aiCounters[4];
    mdGetWalkPoolCounters(TRUE, aiCounters);
    EXPECT_EQ(aiCounters[2], 1);
  }
  EXPECT_EQ(ccWarnings.Count("Recursive usage of meta index detected."), 1u);
  EXPECT_EQ(mdGetMetaIndex(), pmiOuter);
  // Closing the inner walk must give the records their former numbers back, or they would no
  // longer match the outer index.
  EXPECT_EQ(pdtNode->dt_slFileTypeID, iNodeType);
  EXPECT_EQ(pdtLeaf->dt_slFileTypeID, iLeafType);
  EXPECT_EQ(pmiOuter->GetObjectIndex(&lf), 1);
  mdPopWalkContext();
  EXPECT_EQ(pdtLeaf->dt_slFileTypeID, -1);
  EXPECT_EQ(mdGetMetaIndex(), nullptr);

  // The pools kept one item each and deleted the extra one.
  INDEX aiCounters[4];
  mdGetWalkPoolCounters(TRUE, aiCounters);
  EXPECT_EQ(aiCounters[0], 2);
  EXPECT_EQ(aiCounters[1], 2);
  EXPECT_EQ(aiCounters[2], 0);
  EXPECT_EQ(aiCounters[3], 1);
  mdGetWalkPoolCounters(FALSE, aiCounters);
  EXPECT_EQ(aiCounters[3], 1);
}

TEST_F(Walker, GraphWalkSplitsObjectsAndLogsWhatItCannotResolve) {
  CWlkLeaf lfOwned, lfOther;
  CWlkNode nd;
  nd.wn_plfOwnedA = &lfOwned;
  nd.wn_plfRef = &lfOther;
  CStaticStackArray<CMetaPointer> ampRoots, ampInternal, ampExternal;
  // The root is passed as a CObject, so the walk has to find out for itself that it is a CWlkNode.
  ampRoots.Push(CMetaPointer(mdGetType<CObject>(), &nd));
  // Both rounds expect the same counts from the same arrays, so each call has to replace what the
  // arrays held before.
  for (BOOL bCopy : {FALSE, TRUE}) {
    mdWalkObjectGraph(ampRoots, ampInternal, ampExternal, nullptr, bCopy);
    ASSERT_EQ(ampInternal.Count(), 2);
    EXPECT_EQ(ampInternal[0].mp_pvObject, &nd);
    EXPECT_EQ(ampInternal[0].mp_pdtType, mdGetType<CWlkNode>());  // the most-derived type
    EXPECT_EQ(ampInternal[1].mp_pvObject, &lfOwned);
    ASSERT_EQ(ampExternal.Count(), 1);
    EXPECT_EQ(ampExternal[0].mp_pvObject, &lfOther);
  }

  // A member whose type cannot be resolved ends the walk with an error line;
  // what was found before it is returned.
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(mdGetType<CWlkBroken>());
  pdts->dts_asmMembers[0].sm_dtrType = CDataTypeRef("CWlkNoSuchType");
  CWlkBroken br;
  // Added after the good root, so the walk has dealt with the first graph when it fails.
  ampRoots.Push(CMetaPointer(mdGetType<CWlkBroken>(), &br));
  mdWalkObjectGraph(ampRoots, ampInternal, ampExternal, nullptr, TRUE);
  EXPECT_NE(ConsoleText().find("Cannot resolve type 'CWlkNoSuchType'"), std::string::npos);
  // The node and its two leaves make three, and the broken object itself, numbered as a root
  // before its member failed, makes four.
  EXPECT_EQ(ampInternal.Count() + ampExternal.Count(), 4);
  // The walk must also be closed when it ends with an error.
  EXPECT_EQ(mdGetWalkContext(), nullptr);
}

TEST_F(Walker, OutsideAWalkNothingIsCollected) {
  CWlkLeaf lf;
  // With no walk open, the calls that return a number give -1 and the others have to return
  // without effect.
  EXPECT_EQ(mdCollectRoot(mdGetType<CWlkLeaf>(), &lf, SMF_OWNED), -1);
  EXPECT_EQ(mdRegisterWalkType(mdGetType<CWlkLeaf>()), -1);
  mdWalkValue(mdGetType<CWlkLeaf>(), &lf, 0);
  mdExpandWalk();
  mdAddWalkSize(5);
  EXPECT_EQ(mdGetMetaIndex(), nullptr);
}

TEST_F(Walker, PoolsBelongToTheirServicesAndStoredTypesEndWithTheWalk) {
  for (CService *psvc : {&md_svcMetaCollect, &md_svcMetaIndex}) {
    EXPECT_EQ(psvc->svc_idGroup, IDENT::FromText("Group.Application"));
    EXPECT_EQ(psvc->svc_iRunLevel, 0);
    EXPECT_EQ(psvc->svc_iPriority, 10);
  }
  EXPECT_EQ(md_svcMetaCollect.svc_idName, IDENT::FromText("Service.MetaCollect"));
  EXPECT_EQ(md_svcMetaIndex.svc_idName, IDENT::FromText("Service.MetaIndex"));

  // A stored type of a read lives as long as the walk that indexed it.
  CDataType *pdtRecord = mdGetType<CDataType_Struct>();
  const SLONG ctLive = pdtRecord->dt_mcMemory.dtm_ctLive;
  // DTF_STORED ties the record to the walk that registers it, so the test itself never deletes it.
  CDataType_Struct *pdtsStored =
      NewKeptTypeRecord<CDataType_Struct>("CWlkStored", 1, nullptr, ULONG(DTF_STORED), 4, CDataTypeRef());
  EXPECT_EQ(pdtRecord->dt_mcMemory.dtm_ctLive, ctLive + 1);
  {
    CWalkScope ws(WLKM_SAVE);
    EXPECT_EQ(mdRegisterWalkType(pdtsStored), 0);
  }
  // Back to the count from before the record was made, so closing the scope deleted it.
  EXPECT_EQ(pdtRecord->dt_mcMemory.dtm_ctLive, ctLive);
}

// The built-in types are stored, read and measured the same way from their
// registration on, whether or not anything was written or read yet.
TEST_F(Walker, BuiltInValueOperationsExistFromRegistration) {
  for (CDataType *pdt : {mdGetType<CString>(), mdGetType<CTransString>(), mdGetType<SLONG>(), mdGetType<ULONG>(),
                         mdGetType<IDENT>(), mdGetType<CTypePtr>(), mdGetType<CMetaHandle>()}) {
    // Ends the test on a missing type, because the next line uses the pointer.
    ASSERT_NE(pdt, nullptr);
    const CDataTypeFunctions &dtf = *pdt->dt_pdtfFunctions;
    EXPECT_NE(dtf.Get<MDS_WRITE>(), nullptr) << pdt->dt_idName.GetText();
    EXPECT_NE(dtf.Get<MDS_READ>(), nullptr) << pdt->dt_idName.GetText();
    EXPECT_NE(dtf.Get<MDS_SKIP>(), nullptr) << pdt->dt_idName.GetText();
  }
  // The measure operation is asked of IDENT alone; the loop above asks for write, read and skip.
  EXPECT_NE(mdGetType<IDENT>()->dt_pdtfFunctions->Get<MDS_MEASURE>(), nullptr);
}

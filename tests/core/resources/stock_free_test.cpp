// Freeing the stocked files that nothing outside them references.

#include "core/errors/exception.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/walker.h"
#include "core/resources/proxy_maintenance.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "core/resources/stock_dump.h"
#include "core/resources/stock_free.h"
#include "tests/core/resources/resource_test_support.h"

// A resource whose walk fails: measuring its probe throws.
struct SFreeFaultyProbe {
  INDEX ffp_iValue = 0;
};

class CFreeFaultyResource : public CResource {
public:
  MD_DECLARE_TYPE()
  SFreeFaultyProbe ffr_ffpProbe;
};

// A resource whose pointer may hand its reference over to a proxy.
class CFreeRevertingResource : public CResource {
public:
  MD_DECLARE_TYPE()
  Ptr<CTestResource> frr_presProxied;
};

namespace {
void ThrowOnMeasure(CMetaValueContext &) { throw QuorvelEngine::CSimpleException("Probe cannot be measured."); }
}  // namespace

MD_DECLARATIONS(ResourceTest) {
  MD_STRUCT(SFreeFaultyProbe, 1)
    MD_MEMBER(INDEX, ffp_iValue, 1, 0)
    MD_OPERATION(MDF_MEASURE, &ThrowOnMeasure)
  MD_END_CLASS()
  MD_CLASS(CFreeFaultyResource, CResource, 1)
    MD_MEMBER(SFreeFaultyProbe, ffr_ffpProbe, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CFreeRevertingResource, CResource, 1)
    MD_MEMBER(Ptr<CTestResource>, frr_presProxied, 1, 0x40000)
  MD_END_CLASS()
}

namespace {
// The objects that the freeing deletes are charged to these types.
struct SLiveCounts {
  SLONG lc_ctFiles;
  SLONG lc_ctResources;
  SLONG lc_ctProxies;
};

SLiveCounts LiveCounts(void) {
  return SLiveCounts{mdGetType<CResourceFile>()->dt_mcMemory.dtm_ctLive,
                     mdGetType<CTestResource>()->dt_mcMemory.dtm_ctLive,
                     mdGetType<CResourceProxy>()->dt_mcMemory.dtm_ctLive};
}

void ExpectLiveCounts(const SLiveCounts &lcExpected) {
  const SLiveCounts lc = LiveCounts();
  EXPECT_EQ(lc.lc_ctFiles, lcExpected.lc_ctFiles);
  EXPECT_EQ(lc.lc_ctResources, lcExpected.lc_ctResources);
  EXPECT_EQ(lc.lc_ctProxies, lcExpected.lc_ctProxies);
}

class FreeUnusedStockTest : public ResourceTest {
protected:
  void TearDown() override {
    CDynamicContainer<CResourceFile> cprf;
    resListStockFiles(cprf);
    for (INDEX i = 0; i < cprf.Count(); i++) memDeleteObject(cprf[i]);
  }
};

// A file with one test resource.
CTestResource *AddFileWithResource(const char *strFileName) {
  CResourceFile *prf = NewResourceFile(strFileName);
  CTestResource *pres = NewTestResource();
  prf->AddResource(pres, -1);
  return pres;
}

INDEX StockCount(void) {
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  return cprf.Count();
}

bool InStock(const char *strFileName) {
  CString strReplaced;
  return resFindFileInStock(strFileName, strReplaced) != nullptr;
}

bool Logged(const std::string &strText, INDEX ctLines = 10) {
  return RecentLog(ctLines).find(strText) != std::string::npos;
}
}  // namespace

TEST_F(FreeUnusedStockTest, EmptyStockTakesOnePass) {
  resFreeUnusedStock();
  EXPECT_TRUE(Logged("resFreeUnusedStock() released 0 files in "));
  EXPECT_TRUE(Logged(" freeing), after 1 passes\n"));
  EXPECT_TRUE(Logged("'0' resources were reverted to resource proxy objects.\n"));
  EXPECT_TRUE(Logged("resFreeUnusedProxies() released '0' proxy object.\n"));
}

TEST_F(FreeUnusedStockTest, FilesReferencingEachOtherStay) {
  CTestResource *presA = AddFileWithResource("Temp/A.rsc");
  CTestResource *presB = AddFileWithResource("Temp/B.rsc");
  presA->tr_presOther = presB;
  presB->tr_presOther = presA;
  resFreeUnusedStock();
  EXPECT_TRUE(InStock("Temp/A.rsc"));
  EXPECT_TRUE(InStock("Temp/B.rsc"));
  EXPECT_TRUE(Logged("resFreeUnusedStock() released 0 files in "));
  presA->tr_presOther = nullptr;
  presB->tr_presOther = nullptr;
}

TEST_F(FreeUnusedStockTest, AChainGoesInOneOrTwoPassesByStockOrder) {
  const struct {
    bool bReferencedFirst;  // the referenced file comes first in the stock
    const char *strPasses;
  } aCases[] = {
      {true, "after 2 passes"},   // the referrer, scanned first, frees it in the same pass
      {false, "after 3 passes"},  // scanned while still referenced; freed in the next pass
  };
  for (const auto &c : aCases) {
    const SLiveCounts lcBefore = LiveCounts();
    CTestResource *presTarget = nullptr;
    CTestResource *presReferrer = nullptr;
    if (c.bReferencedFirst) {
      presTarget = AddFileWithResource("Temp/Target.rsc");
      presReferrer = AddFileWithResource("Temp/Referrer.rsc");
    } else {
      presReferrer = AddFileWithResource("Temp/Referrer.rsc");
      presTarget = AddFileWithResource("Temp/Target.rsc");
    }
    presReferrer->tr_presOther = presTarget;
    // References inside a file do not keep it.
    CTestResource *presInside = NewTestResource();
    presTarget->GetFile()->AddResource(presInside, -1);
    presTarget->tr_presOther = presInside;

    resFreeUnusedStock();
    EXPECT_EQ(StockCount(), 0) << c.strPasses;
    EXPECT_TRUE(Logged(std::string("resFreeUnusedStock() released 2 files in ")));
    EXPECT_TRUE(Logged(std::string(" freeing), ") + c.strPasses + "\n")) << c.strPasses;
    ExpectLiveCounts(lcBefore);
  }
}

TEST_F(FreeUnusedStockTest, ReferencesFromOutsideKeepAFile) {
  const SLiveCounts lcBefore = LiveCounts();
  CTestResource *presHeld = AddFileWithResource("Temp/Held.rsc");
  Ptr<CTestResource> presOutside = presHeld;
  // A file exposing a resource that its own graph reaches: the reference to
  // it is the file's own.
  CTestResource *presExposer = AddFileWithResource("Temp/Exposer.rsc");
  presExposer->tr_presOther = NewTestResource();
  resExposeFileResources(presExposer->GetFile());
  ASSERT_EQ(presExposer->GetFile()->rf_crsExposed.Count(), 1);

  resFreeUnusedStock();
  EXPECT_TRUE(InStock("Temp/Held.rsc"));
  EXPECT_FALSE(InStock("Temp/Exposer.rsc"));
  EXPECT_TRUE(Logged("resFreeUnusedStock() released 1 files in "));

  presOutside = nullptr;
  resFreeUnusedStock();
  EXPECT_EQ(StockCount(), 0);
  ExpectLiveCounts(lcBefore);
}

TEST_F(FreeUnusedStockTest, AFailedWalkIsLoggedAndTheFreeingGoesOn) {
  CResourceFile *prfFaulty = NewResourceFile("Temp/Faulty.rsc");
  CFreeFaultyResource *presFaulty = new (mdGetType<CFreeFaultyResource>()) CFreeFaultyResource;
  prfFaulty->AddResource(presFaulty, -1);
  // Referenced inside its file, so the file's graph must be walked.
  CTestResource *presReferrer = NewTestResource();
  prfFaulty->AddResource(presReferrer, -1);
  Ptr<CResource> presInside = presFaulty;
  // Its reverting walk fails too.
  prfFaulty->rf_ulFlags |= RFF_REVERT;
  AddFileWithResource("Temp/Unused.rsc");

  resFreeUnusedStock();
  const std::string strLog = RecentLog(10);
  const size_t iFirst = strLog.find("Probe cannot be measured.\n");
  ASSERT_NE(iFirst, std::string::npos);
  EXPECT_NE(strLog.find("Probe cannot be measured.\n", iFirst + 1), std::string::npos);
  EXPECT_TRUE(Logged("'0' resources were reverted to resource proxy objects.\n"));
  EXPECT_TRUE(InStock("Temp/Faulty.rsc"));
  EXPECT_FALSE(InStock("Temp/Unused.rsc"));
  EXPECT_TRUE(Logged("resFreeUnusedStock() released 1 files in "));
  presInside = nullptr;
}

TEST_F(FreeUnusedStockTest, RevertedPointersLetTheirTargetsGo) {
  const SLiveCounts lcBefore = LiveCounts();
  CTestResource *presTarget = AddFileWithResource("Temp/Texture.rsc");
  CResourceFile *prfWorld = NewResourceFile("Temp/Level.rsc");
  CFreeRevertingResource *presHolder = new (mdGetType<CFreeRevertingResource>()) CFreeRevertingResource;
  prfWorld->AddResource(presHolder, -1);
  presHolder->frr_presProxied = presTarget;
  Ptr<CResource> presKeep = presHolder;
  prfWorld->rf_ulFlags |= RFF_REVERT;

  resFreeUnusedStock();
  EXPECT_TRUE(Logged("'1' resources were reverted to resource proxy objects.\n"));
  EXPECT_FALSE(InStock("Temp/Texture.rsc"));
  EXPECT_TRUE(InStock("Temp/Level.rsc"));
  // The pointer now holds a proxy that can load the resource again.
  CSmartObject *pso = presHolder->frr_presProxied.Get();
  ASSERT_NE(pso, nullptr);
  EXPECT_EQ(pso->mdGetDataType(), mdGetType<CResourceProxy>());
  EXPECT_STREQ(static_cast<CResourceProxy *>(pso)->rp_strFileName.Text(), "Temp/Texture.rsc");

  presKeep = nullptr;
  memDeleteObject(prfWorld);
  resFreeUnusedProxies();
  ExpectLiveCounts(lcBefore);
}

TEST_F(FreeUnusedStockTest, AProxyOfAFreedFileForgetsItsResult) {
  const SLiveCounts lcBefore = LiveCounts();
  // The file's own pointer to its own resource becomes a proxy naming the
  // file, which a later request makes permanent and which completes with
  // that resource.
  CResourceFile *prf = NewResourceFile("Temp/Self.rsc");
  CTestResource *presTarget = NewTestResource();
  prf->AddResource(presTarget, -1);
  CFreeRevertingResource *presHolder = new (mdGetType<CFreeRevertingResource>()) CFreeRevertingResource;
  prf->AddResource(presHolder, -1);
  presHolder->frr_presProxied = presTarget;
  ASSERT_EQ(resRevertToProxies(prf), 1);
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByID(pproxy, RLM_URGENT, FALSE, FALSE, mdGetType<CTestResource>(), "Temp/Self.rsc", presTarget->rs_iID);
  ASSERT_EQ(static_cast<CSmartObject *>(pproxy.Get()), presHolder->frr_presProxied.Get());
  pproxy->rp_ulFlags |= RPF_LOADISSUED;
  pproxy->Complete(presTarget);

  // Only the proxy refers to the resource, and only the file to the proxy
  // besides this test.
  resFreeUnusedStock();
  EXPECT_FALSE(InStock("Temp/Self.rsc"));
  EXPECT_EQ(pproxy->GetResource(), nullptr);
  EXPECT_EQ(pproxy->rp_ulFlags & RPF_LOADISSUED, 0u);
  EXPECT_FALSE(pproxy->IsLoaded());
  pproxy = nullptr;
  resFreeUnusedProxies();
  ExpectLiveCounts(lcBefore);
}

TEST_F(FreeUnusedStockTest, TrivialFreesOnlyUnreferencedFilesInOnePass) {
  const SLiveCounts lcBefore = LiveCounts();
  // The referrer comes first, so the scan meets the target while the
  // referrer still holds it.
  CTestResource *presReferrer = AddFileWithResource("Temp/Referrer.rsc");
  CTestResource *presTarget = AddFileWithResource("Temp/Target.rsc");
  presReferrer->tr_presOther = presTarget;
  CTestResource *presA = AddFileWithResource("Temp/A.rsc");
  CTestResource *presB = AddFileWithResource("Temp/B.rsc");
  presA->tr_presOther = presB;
  presB->tr_presOther = presA;

  resFreeUnusedStockTrivial();
  EXPECT_FALSE(InStock("Temp/Referrer.rsc"));
  EXPECT_TRUE(InStock("Temp/Target.rsc"));
  EXPECT_TRUE(InStock("Temp/A.rsc"));
  EXPECT_TRUE(Logged("resFreeUnusedStockTrivial() released 1 files in "));

  presA->tr_presOther = nullptr;
  presB->tr_presOther = nullptr;
  resFreeUnusedStockTrivial();
  EXPECT_EQ(StockCount(), 0);
  EXPECT_TRUE(Logged("resFreeUnusedStockTrivial() released 3 files in "));
  ExpectLiveCounts(lcBefore);
}

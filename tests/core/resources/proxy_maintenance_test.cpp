// Freeing, listing and reverting to resource proxies.

#include "core/meta/types/declare.h"
#include "core/meta/walk/walker_resources.h"
#include "core/resources/proxy_maintenance.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "tests/core/resources/resource_test_support.h"

// A resource with pointers that may and may not hand their references over
// to proxies, in members, a base and a fixed array.
class CRevertTestResource : public CTestResource {
public:
  MD_DECLARE_TYPE()
  Ptr<CTestResource> rtr_presProxied;
  Ptr<CTestResource> rtr_presPlain;
  Ptr<CTestResource> rtr_apresProxied[2];
};

// The block's names come from its line: in a namespace of their own they
// cannot meet a block that another file of the same compile unit opens on
// the same line.
namespace ProxyMaintenanceDeclarations {
MD_DECLARATIONS(ResourceTest) {
  MD_CLASS(CRevertTestResource, CTestResource, 1)
    MD_MEMBER(Ptr<CTestResource>, rtr_presProxied, 1, 0x40000)
    MD_MEMBER(Ptr<CTestResource>, rtr_presPlain, 2, 0)
    MD_MEMBER(Ptr<CTestResource>[2], rtr_apresProxied, 3, 0x40000)
  MD_END_CLASS()
}
}  // namespace ProxyMaintenanceDeclarations

namespace {
class ProxyMaintenanceTest : public ResourceTest {
protected:
  void TearDown() override {
    CDynamicContainer<CResourceFile> cprf;
    resListStockFiles(cprf);
    for (INDEX i = 0; i < cprf.Count(); i++) memDeleteObject(cprf[i]);
  }
};

SLONG LiveProxies(void) { return mdGetType<CResourceProxy>()->dt_mcMemory.dtm_ctLive; }

CResourceProxy *DeferredProxy(const char *strFileName, const char *strName) {
  Ptr<CResourceProxy> pproxy;
  resObtainProxyByName(pproxy, RLM_DEFER, FALSE, FALSE, mdGetType<CTestResource>(), strFileName, strName);
  return pproxy.Get();
}

// As if the proxy's load had completed with the resource.
void CompleteLoad(CResourceProxy *pproxy, CResource *pres) {
  pproxy->rp_ulFlags |= RPF_LOADISSUED;
  pproxy->Complete(pres);
}

bool Logged(const std::string &strText, INDEX ctLines = 10) {
  return RecentLog(ctLines).find(strText) != std::string::npos;
}
}  // namespace

TEST_F(ProxyMaintenanceTest, FreeingDeletesUnusedProxiesAndDropsRevertibleResults) {
  const SLONG ctLiveBefore = LiveProxies();
  const SLONG ctResourcesBefore = mdGetType<CTestResource>()->dt_mcMemory.dtm_ctLive;
  // Unreferenced, though its load completed.
  CompleteLoad(DeferredProxy("Temp/Unused.rsc", "A"), NewTestResource());
  // Referenced and revertible.
  Ptr<CResourceProxy> pproxyRevertible = DeferredProxy("Temp/Revertible.rsc", "B");
  CompleteLoad(pproxyRevertible, NewTestResource());
  // Referenced, and a later request wanted it loaded.
  Ptr<CResourceProxy> pproxyKept = DeferredProxy("Temp/Kept.rsc", "C");
  Ptr<CResourceProxy> pproxyAgain;
  resObtainProxyByName(pproxyAgain, RLM_URGENT, FALSE, FALSE, mdGetType<CTestResource>(), "Temp/Kept.rsc", "C");
  ASSERT_EQ(pproxyAgain.Get(), pproxyKept.Get());
  pproxyAgain = nullptr;
  CompleteLoad(pproxyKept, NewTestResource());
  // Referenced and revertible, but never loaded.
  Ptr<CResourceProxy> pproxyIdle = DeferredProxy("Temp/Idle.rsc", "D");

  resFreeUnusedProxies();
  EXPECT_TRUE(Logged("resFreeUnusedProxies() released '1' proxy object.\n"));
  EXPECT_EQ(resGetProxyList().Count(), 3);
  EXPECT_EQ(LiveProxies(), ctLiveBefore + 3);

  EXPECT_EQ(pproxyRevertible->GetResource(), nullptr);
  EXPECT_EQ(pproxyRevertible->rp_ulFlags & RPF_LOADISSUED, 0u);
  EXPECT_NE(pproxyRevertible->rp_ulFlags & RPF_REVERTIBLE, 0u);
  EXPECT_FALSE(pproxyRevertible->IsLoaded());
  EXPECT_NE(pproxyKept->GetResource(), nullptr);
  EXPECT_TRUE(pproxyKept->IsLoaded());
  EXPECT_EQ(pproxyIdle->rp_ulFlags & RPF_LOADISSUED, 0u);

  pproxyRevertible = nullptr;
  pproxyKept = nullptr;
  pproxyIdle = nullptr;
  resFreeUnusedProxies();
  EXPECT_TRUE(Logged("resFreeUnusedProxies() released '3' proxy object.\n"));
  EXPECT_EQ(resGetProxyList().Count(), 0);
  EXPECT_EQ(LiveProxies(), ctLiveBefore);
  EXPECT_EQ(mdGetType<CTestResource>()->dt_mcMemory.dtm_ctLive, ctResourcesBefore);
}

TEST_F(ProxyMaintenanceTest, DumpSortsTheListAndTotalsTheReferences) {
  CStaticStackArray<Ptr<CResourceProxy>> approxyHeld;
  DeferredProxy("b.rsc", "x");
  approxyHeld.Push(DeferredProxy("b.rsc", "x"));
  Ptr<CResourceProxy> pproxyByID;
  resObtainProxyByID(pproxyByID, RLM_DEFER, FALSE, FALSE, mdGetType<CTestResource>(), "a.rsc", 7);
  approxyHeld.Push(pproxyByID);
  approxyHeld.Push(pproxyByID);
  pproxyByID = nullptr;
  approxyHeld.Push(DeferredProxy("a.rsc", "Z"));
  approxyHeld.Push(DeferredProxy("A.rsc", "y"));
  DeferredProxy("c.rsc", "q");
  approxyHeld.Push(DeferredProxy("a.rsc", "b"));
  approxyHeld.Push(DeferredProxy("a.rsc", "b"));

  resDumpResourceProxies();
  const char *const astrExpected[] = {
      "'c.rsc', 'q', 0 refs.\n",  // fewest references first
      "'A.rsc', 'y', 1 refs.\n",  // then by file and name, ignoring case
      "'a.rsc', 'Z', 1 refs.\n", "'b.rsc', 'x', 1 refs.\n",
      "'a.rsc', 'b', 2 refs.\n",  // by name before by ID
      "'a.rsc', '7', 2 refs.\n",
  };
  const std::string strLog = RecentLog(10);
  size_t iAt = strLog.find("Dumping resource proxies:\n");
  ASSERT_NE(iAt, std::string::npos);
  for (const char *str : astrExpected) {
    iAt = strLog.find(str, iAt);
    EXPECT_NE(iAt, std::string::npos) << str;
  }
  EXPECT_TRUE(Logged("Total of '6' resource proxies with '7' references.\n"));

  // The list keeps the dump's order.
  const CDynamicContainer<CResourceProxy> &cpp = resGetProxyList();
  ASSERT_EQ(cpp.Count(), 6);
  EXPECT_STREQ(cpp[0]->rp_strResourceName.Text(), "q");
  EXPECT_STREQ(cpp[3]->rp_strFileName.Text(), "b.rsc");
  EXPECT_EQ(cpp[5]->rp_iResourceID, 7);
  approxyHeld.Clear();
  resFreeUnusedProxies();
}

TEST_F(ProxyMaintenanceTest, FlaggedPointersToFileResourcesBecomeProxiesByID) {
  CResourceFile *prfTextures = NewResourceFile("Temp/Textures.rsc");
  CTestResource *presFirst = NewTestResource();
  CTestResource *presSecond = NewTestResource();
  prfTextures->AddResource(presFirst, 4);
  prfTextures->AddResource(presSecond, 9);
  CTestResource *presFree = NewTestResource();
  Ptr<CTestResource> presFreeHeld = presFree;

  CResourceFile *prfLevel = NewResourceFile("Temp/Level.rsc");
  CRevertTestResource *presHolder = new (mdGetType<CRevertTestResource>()) CRevertTestResource;
  prfLevel->AddResource(presHolder, -1);
  presHolder->rtr_presProxied = presFirst;
  presHolder->rtr_presPlain = presFirst;
  presHolder->rtr_apresProxied[0] = presSecond;
  presHolder->rtr_apresProxied[1] = presFree;  // in no file: nothing to load it back from
  presHolder->tr_presOther = presSecond;       // the base's pointer is not flagged

  EXPECT_EQ(resRevertToProxies(prfLevel), 2);
  const struct {
    CSmartObject *pso;
    const char *strWhat;
    INDEX iID;  // -1: stays the resource
  } aCases[] = {
      {presHolder->rtr_presProxied.Get(), "flagged member", 4},
      {presHolder->rtr_apresProxied[0].Get(), "flagged array element", 9},
      {presHolder->rtr_presPlain.Get(), "plain member", -1},
      {presHolder->rtr_apresProxied[1].Get(), "resource in no file", -1},
      {presHolder->tr_presOther.Get(), "base member", -1},
  };
  for (const auto &c : aCases) {
    ASSERT_NE(c.pso, nullptr) << c.strWhat;
    if (c.iID < 0) {
      EXPECT_TRUE(mdIsResourceType(c.pso->mdGetDataType()) && !(c.pso->so_ulFlags & RSF_RESOLVE)) << c.strWhat;
      continue;
    }
    ASSERT_EQ(c.pso->mdGetDataType(), mdGetType<CResourceProxy>()) << c.strWhat;
    const CResourceProxy *pproxy = static_cast<const CResourceProxy *>(c.pso);
    EXPECT_EQ(pproxy->rp_ulFlags, ULONG(RPF_BYID | RPF_REVERTIBLE | RPF_REPLACE | RPF_REPORT)) << c.strWhat;
    EXPECT_EQ(pproxy->rp_iResourceID, c.iID) << c.strWhat;
    EXPECT_STREQ(pproxy->rp_strFileName.Text(), "Temp/Textures.rsc") << c.strWhat;
    EXPECT_EQ(pproxy->rp_pdtType, mdGetType<CTestResource>()) << c.strWhat;
  }
  // Only the plain member still holds the first resource; the base's pointer
  // the second one.
  EXPECT_EQ(presFirst->GetRefCount(), 1);
  EXPECT_EQ(presSecond->GetRefCount(), 1);
  // Proxies already in place stay.
  EXPECT_EQ(resRevertToProxies(prfLevel), 0);

  memDeleteObject(prfLevel);
  presFreeHeld = nullptr;
  resFreeUnusedProxies();
}

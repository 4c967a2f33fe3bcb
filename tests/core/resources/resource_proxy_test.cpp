/*
 * Follows resource proxies from request to resolved resource. A request finds or makes the proxy
 * for its key in one shared list, and Resolve() then loads the file if need be and returns the
 * resource, or null after a failure. The tests write small counted files and read cft_ctLoads to
 * tell a real load from an answer the proxy already holds. They also cover which requests share a
 * proxy, and threads racing for the same one.
 */
#include "core/resources/resource_proxy.h"

#include <thread>
#include <vector>

#include "core/resources/resource_file.h"
#include "core/threads/thread_list.h"
#include "tests/core/resources/loader_test_support.h"

namespace {
class Proxy : public LoaderTest {
protected:
  CDataType *pdt = nullptr;
  void SetUp() override {
    LoaderTest::SetUp();
    pdt = mdGetType<CTestResource>();
  }
};

INDEX ProxyCount(void) {
  // The list is shared between threads, so it is counted under its mutex.
  CMutexLocker ml(&resGetProxyListMutex(), TRUE);
  return resGetProxyList().Count();
}
}  // namespace

TEST_F(Proxy, OneProxyServesEveryLetterCaseOfAKey) {
  WriteCounted("Data/Door.cnt", "Door");
  Ptr<CResourceProxy> pp1, pp2;
  resObtainProxyByName(pp1, RLM_DEFER, FALSE, FALSE, pdt, "Data/Door.cnt", "Door");
  resObtainProxyByName(pp2, RLM_DEFER, TRUE, TRUE, pdt, "DATA/door.CNT", "dOOR");
  EXPECT_EQ(pp1.Get(), pp2.Get());
  EXPECT_EQ(ProxyCount(), 1);
  // The later request's switches are added.
  EXPECT_EQ(pp1->rp_ulFlags, ULONG(RPF_REVERTIBLE | RPF_REPLACE | RPF_REPORT));
  EXPECT_TRUE(pp1->so_ulFlags & RSF_RESOLVE);
  // Another type is another key.
  Ptr<CResourceProxy> ppOther;
  resObtainProxyByName(ppOther, RLM_DEFER, FALSE, FALSE, mdGetType<CResource>(), "Data/Door.cnt", "Door");
  EXPECT_NE(ppOther.Get(), pp1.Get());
}

TEST_F(Proxy, ADeferredProxyLoadsOnlyWhenResolvedOrAsked) {
  WriteCounted("Lazy.cnt", "L");
  Ptr<CResourceProxy> pp;
  resObtainProxyByName(pp, RLM_DEFER, FALSE, FALSE, pdt, "Lazy.cnt", "L");
  // The urgent request finds the existing deferred proxy, so it only clears RPF_REVERTIBLE.
  resObtainProxyByName(pp, RLM_URGENT, FALSE, FALSE, pdt, "Lazy.cnt", "L");
  // No longer revertible, and still not loading.
  EXPECT_EQ(pp->rp_ulFlags, 0u);
  // A load started by mistake would have finished after this wait, so the zero count below is no
  // accident of timing.
  thrWaitForThreadList();
  thrReleaseThreadList();
  EXPECT_EQ(lt_pcft->cft_ctLoads, 0);
  EXPECT_FALSE(pp->IsLoaded());

  CSmartObject *pso = pp->Resolve();
  ASSERT_NE(pso, nullptr);
  EXPECT_STREQ(static_cast<CTestResource *>(pso)->GetName().Text(), "L");
  EXPECT_TRUE(pp->IsLoaded());
  EXPECT_EQ(pp->rp_ulFlags, ULONG(RPF_LOADISSUED));
  // The proxy keeps the resource; resolving again loads nothing.
  EXPECT_EQ(pp->Resolve(), pso);
  EXPECT_EQ(lt_pcft->cft_ctLoads, 1);
}

TEST_F(Proxy, ProxiesByIDAndByNameAreDistinct) {
  WriteCounted("Ids.cnt", "a,b");
  Ptr<CResourceProxy> ppID, ppID2, ppName, ppInvalid;
  resObtainProxyByID(ppID, RLM_DEFER, FALSE, FALSE, pdt, "Ids.cnt", 2);
  resObtainProxyByID(ppID2, RLM_DEFER, FALSE, FALSE, pdt, "IDS.cnt", 2);
  resObtainProxyByName(ppName, RLM_DEFER, FALSE, FALSE, pdt, "Ids.cnt", "b");
  // A request by name for "invalid" finds the proxy by ID that comes first.
  Ptr<CResourceProxy> ppID1;
  resObtainProxyByID(ppID1, RLM_DEFER, FALSE, FALSE, pdt, "Ids.cnt", 1);
  resObtainProxyByName(ppInvalid, RLM_DEFER, FALSE, FALSE, pdt, "Ids.cnt", "invalid");
  EXPECT_EQ(ppID.Get(), ppID2.Get());
  EXPECT_NE(ppID.Get(), ppName.Get());
  // ID 2 was requested before ID 1, so first means order of creation, not the lower number. The
  // name matches because proxies by ID carry the name "invalid".
  EXPECT_EQ(ppInvalid.Get(), ppID.Get());
  EXPECT_EQ(ppID->rp_ulFlags, ULONG(RPF_BYID | RPF_REVERTIBLE));
  EXPECT_STREQ(ppID->rp_strResourceName.Text(), "invalid");
  EXPECT_EQ(ppName->rp_iResourceID, RP_IDNOTSET);
  // Both reach the same resource.
  EXPECT_EQ(ppID->Resolve(), ppName->Resolve());
}

TEST_F(Proxy, AFailedLoadIsNotRetried) {
  WriteCounted("Few.cnt", "a");
  Ptr<CResourceProxy> pp;
  resObtainProxyByName(pp, RLM_QUEUE, FALSE, FALSE, pdt, "Few.cnt", "missing");
  EXPECT_EQ(pp->Resolve(), nullptr);
  EXPECT_STREQ(pp->GetError().Text(),
               "Can't find resource with name 'missing' of data type 'CTestResource' in file 'Few.cnt'.");
  // The failure is kept: neither another Resolve() nor RequestLoad() raises the load count above
  // 1.
  EXPECT_EQ(pp->Resolve(), nullptr);
  pp->RequestLoad();
  EXPECT_EQ(pp->Resolve(), nullptr);
  EXPECT_EQ(lt_pcft->cft_ctLoads, 1);
}

TEST_F(Proxy, RequestsFromManyThreadsShareOneProxyAndOneLoad) {
  WriteCounted("Busy.cnt", "r");
  // Each thread writes only its own slot, and the slots are read after the joins, so the arrays
  // need no lock.
  CResourceProxy *approxy[8] = {};
  CSmartObject *apso[8] = {};
  std::vector<std::thread> ath;
  for (INDEX i = 0; i < 8; i++) {
    ath.emplace_back([&, i] {
      Ptr<CResourceProxy> pp;
      resObtainProxyByName(pp, RLM_QUEUE, FALSE, FALSE, pdt, "Busy.cnt", "r");
      // The raw pointer may outlive pp, as an unreferenced proxy stays listed until
      // resFreeUnusedProxies() removes it.
      approxy[i] = pp.Get();
      apso[i] = pp->Resolve();
    });
  }
  for (std::thread &th : ath) th.join();
  for (INDEX i = 1; i < 8; i++) {
    EXPECT_EQ(approxy[i], approxy[0]);
    EXPECT_EQ(apso[i], apso[0]);
  }
  EXPECT_NE(apso[0], nullptr);
  EXPECT_EQ(lt_pcft->cft_ctLoads, 1);
}

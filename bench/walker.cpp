// The object walker numbering a graph of declared objects against a walk of
// the same graph that numbers addresses in a std::unordered_map. The walker's
// address table starts at 5000 buckets and grows with the graph: the runs at
// 10,000, 100,000 and 1,000,000 objects show what a walk costs per object as
// the graph grows (items per second in the report, ratios at the end).

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"

// A chain of owned nodes, each also referring to a node further back.
class CWbNode : public CObject {
public:
  MD_DECLARE_TYPE()
  CWbNode *wn_pwnNext = nullptr;
  CWbNode *wn_pwnOther = nullptr;
  INDEX wn_iValue = 0;
};

MD_DECLARATIONS(WalkerBench) {
  MD_CLASS(CWbNode, CObject, 1)
    MD_MEMBER(CWbNode *, wn_pwnNext, 1, SMF_OWNED)
    MD_MEMBER(CWbNode *, wn_pwnOther, 2, 0)
    MD_MEMBER(INDEX, wn_iValue, 3, 0)
  MD_END_CLASS()
}

namespace {
void RegisterTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("WalkerBench");
  mdUpdateDataTypes();
  mdStartMetaCollect();
  mdStartMetaIndex();
}

// The graph of the size asked for, made once per size.
CWbNode *Graph(INDEX ctNodes) {
  static std::unordered_map<INDEX, CWbNode *> mapGraphs;
  CWbNode *&pwnHead = mapGraphs[ctNodes];
  if (pwnHead != nullptr) return pwnHead;
  RegisterTypes();
  std::vector<CWbNode *> apwn(size_t(ctNodes), nullptr);
  for (INDEX i = 0; i < ctNodes; i++) {
    apwn[size_t(i)] = new (mdGetType<CWbNode>()) CWbNode;
    apwn[size_t(i)]->wn_iValue = i;
    if (i > 0) {
      apwn[size_t(i - 1)]->wn_pwnNext = apwn[size_t(i)];
      apwn[size_t(i)]->wn_pwnOther = apwn[size_t(i / 2)];
    }
  }
  pwnHead = apwn[0];
  return pwnHead;
}

// Items per second, and the time per object as a counter of its own.
void SetPerObject(benchmark::State &state, INDEX ctNodes) {
  state.SetItemsProcessed(state.iterations() * ctNodes);
  state.counters["s_per_object"] =
      benchmark::Counter(double(ctNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WalkerNumbering(benchmark::State &state) {
  const INDEX ctNodes = INDEX(state.range(0));
  CWbNode *pwnHead = Graph(ctNodes);
  for (auto _ : state) {
    CWalkScope ws(WLKM_CLONE);
    mdCollectRoot(mdGetType<CWbNode>(), pwnHead, SMF_OWNED);
    mdExpandWalk();
    if (mdGetMetaIndex()->GetObjectCount() != ctNodes) state.SkipWithError("wrong object count");
    benchmark::DoNotOptimize(mdGetWalkContext()->wc_sqSize);
  }
  SetPerObject(state, ctNodes);
}

// The same walk with the numbering in a std::unordered_map: every reference
// is looked up, new objects are numbered and expanded in order.
void BM_UnorderedMapNumbering(benchmark::State &state) {
  const INDEX ctNodes = INDEX(state.range(0));
  CWbNode *pwnHead = Graph(ctNodes);
  for (auto _ : state) {
    std::unordered_map<const void *, INDEX> mapIndex;
    std::vector<CWbNode *> apwnObjects;
    SQUAD sqSize = 0;
    auto Collect = [&](CWbNode *pwn) {
      if (pwn == nullptr) return;
      if (mapIndex.emplace(pwn, INDEX(apwnObjects.size())).second) apwnObjects.push_back(pwn);
    };
    Collect(pwnHead);
    for (size_t i = 0; i < apwnObjects.size(); i++) {
      CWbNode *pwn = apwnObjects[i];
      Collect(pwn->wn_pwnNext);
      Collect(pwn->wn_pwnOther);
      sqSize += 2 * sizeof(void *) + sizeof(INDEX);
    }
    if (INDEX(apwnObjects.size()) != ctNodes) state.SkipWithError("wrong object count");
    benchmark::DoNotOptimize(sqSize);
  }
  SetPerObject(state, ctNodes);
}

BENCHMARK(BM_WalkerNumbering)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapNumbering)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_WalkerNumbering/10000", "BM_UnorderedMapNumbering/10000"},
                               {"BM_WalkerNumbering/100000", "BM_UnorderedMapNumbering/100000"},
                               {"BM_WalkerNumbering/1000000", "BM_UnorderedMapNumbering/1000000"}});
}

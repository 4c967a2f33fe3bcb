// The renderer's two-dimensional grid against Boost.Geometry's R-tree doing
// the same work on the same data: 100,000 boxes inserted, every box moved
// once, then 10,000 area queries.

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <random>
#include <utility>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/render/generic_grid_2d.h"

namespace {
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Each timed pass builds an empty index, fills it, moves all its boxes and runs the queries, so
// construction and teardown count as well. Both rows read the same constant boxes, made once from
// a fixed seed, and add up the hits so that the query results are used.
constexpr int CT_BOXES = 100000;
constexpr int CT_QUERIES = 10000;

struct BenchData {
  std::vector<Box2f> aboxFirst, aboxMoved, aboxQuery;
  BenchData(void) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-2000.0f, 2000.0f);
    std::uniform_real_distribution<float> ext(0.5f, 30.0f);
    std::uniform_real_distribution<float> step(-10.0f, 10.0f);
    for (int i = 0; i < CT_BOXES; i++) {
      // Corners start within 2000 of the origin and sides are 0.5 to 30 long; with a step of up to
      // 10, moved boxes stay between about -2010 and 2040.
      const float x = pos(rng), y = pos(rng), w = ext(rng), h = ext(rng);
      aboxFirst.push_back({x, y, x + w, y + h});
      const float dx = step(rng), dy = step(rng);
      // The step is added to both edges, so a box moves without changing size: x 5, w 3 and dx 2
      // give 7 to 10.
      aboxMoved.push_back({x + dx, y + dy, x + dx + w, y + dy + h});
    }
    for (int i = 0; i < CT_QUERIES; i++) {
      const float x = pos(rng), y = pos(rng);
      aboxQuery.push_back({x, y, x + 60.0f, y + 60.0f});
    }
  }
};

// Both rows call this before their loops, which keeps the random generation out of the timing.
const BenchData &Data(void) {
  static const BenchData bd;
  return bd;
}

void BM_Grid2D(benchmark::State &state) {
  const BenchData &bd = Data();
  size_t ctFound = 0;
  for (auto _ : state) {
    CGenericGrid2D gg;
    gg.Initialize(12, 4096.0f);
    std::vector<INDEX> aiEntries(CT_BOXES);
    // The returned index is the handle MoveEntry needs later, so it is stored under the box's own
    // number.
    for (int i = 0; i < CT_BOXES; i++) aiEntries[i] = gg.AddEntry(bd.aboxFirst[i]);
    for (int i = 0; i < CT_BOXES; i++) gg.MoveEntry(aiEntries[i], bd.aboxMoved[i]);
    CStaticStackArray<INDEX> aiResult;
    for (const Box2f &box : bd.aboxQuery) {
      // Resetting the count empties the result for the next query without giving up its storage.
      aiResult.ssa_ctUsed = 0;
      ctFound += size_t(gg.FindEntries(aiResult, box));
    }
  }
  benchmark::DoNotOptimize(ctFound);
}

typedef bg::model::point<float, 2, bg::cs::cartesian> Point;
typedef bg::model::box<Point> Box;
// The number tells apart values whose boxes are equal, so a removal hits the intended one.
typedef std::pair<Box, int> Value;

Box ToBox(const Box2f &b) { return Box(Point(b.x0, b.y0), Point(b.x1, b.y1)); }

void BM_BoostRTree(benchmark::State &state) {
  const BenchData &bd = Data();
  size_t ctFound = 0;
  for (auto _ : state) {
    bgi::rtree<Value, bgi::quadratic<16>> rt;
    for (int i = 0; i < CT_BOXES; i++) rt.insert({ToBox(bd.aboxFirst[i]), i});
    for (int i = 0; i < CT_BOXES; i++) {
      // The tree has no move, so the old value is removed and a new one inserted. Removal looks
      // for an equal value, hence the box must be the one first inserted, with the same number.
      rt.remove(Value(ToBox(bd.aboxFirst[i]), i));
      rt.insert({ToBox(bd.aboxMoved[i]), i});
    }
    std::vector<Value> aResult;
    for (const Box2f &box : bd.aboxQuery) {
      aResult.clear();
      // Boxes that merely touch the query's edge also count as intersecting.
      rt.query(bgi::intersects(ToBox(box)), std::back_inserter(aResult));
      ctFound += aResult.size();
    }
  }
  benchmark::DoNotOptimize(ctFound);
}
}  // namespace

BENCHMARK(BM_Grid2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostRTree)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::RunWithRatios(argc, argv, {{"BM_Grid2D", "BM_BoostRTree"}}); }

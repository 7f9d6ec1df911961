// The track spline on the demo circuit: evaluation at a distance (what every
// moving track object costs per frame), the world-to-spline search the track
// loader runs per placed object, and the collision-polygon contact test.
#include <benchmark/benchmark.h>

#include <vector>

#include "DemoTracks.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackCollisionPolygon.h"
#include "iphone/microedition/MathExt.h"

namespace {

class Circuit {
 public:
  Circuit() : spline(demodata::buildDemoSpline(demodata::demoCircuit())) { spline->_incRef(); }
  ~Circuit() { midp::DECREF(spline); }
  NonUniformSpline* spline;
};

// Distances spread over the whole track in a scrambled order.
std::vector<int> distances(int length, int n) {
  std::vector<int> d(n);
  uint32_t x = 12345;
  for (int i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    d[i] = static_cast<int>((static_cast<uint64_t>(x) * static_cast<uint32_t>(length)) >> 32);
  }
  return d;
}

void BM_SplineEvaluate(benchmark::State& state) {
  Circuit c;
  std::vector<int> d = distances(c.spline->getMaxDistance(), 1024);
  midp::array<int> pos(3), tan(3);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.spline->getPositionAndTangent(d[i], pos, tan));
    i = (i + 1) & 1023;
  }
  state.counters["nodes"] = c.spline->getNodeCount();
}
BENCHMARK(BM_SplineEvaluate);

// 40 trackers advancing by a frame's travel and read three ways each.
void BM_SplineTrackersFrame(benchmark::State& state) {
  Circuit c;
  int ids[NonUniformSpline::MAX_TRACKERS];
  for (int& id : ids) id = c.spline->startTracking();
  for (int k = 0; k < NonUniformSpline::MAX_TRACKERS; ++k)
    c.spline->setTrackingDistance(ids[k], k * (c.spline->getMaxDistance() / 40));
  for (auto _ : state) {
    for (int id : ids) {
      c.spline->updateTracking(id, 65536 / 2);
      benchmark::DoNotOptimize(c.spline->getTrackingPosition(id)[0]);
      benchmark::DoNotOptimize(c.spline->getTrackingTangent(id)[2]);
      benchmark::DoNotOptimize(c.spline->getTrackingNode(id));
    }
  }
  state.SetItemsProcessed(state.iterations() * NonUniformSpline::MAX_TRACKERS);
}
BENCHMARK(BM_SplineTrackersFrame);

void BM_CoordWorldToSpline(benchmark::State& state) {
  Circuit c;
  NonUniformSpline* s = c.spline;
  // Points 1.5 units beside the line, each with its section.
  struct Query {
    int x, z, section;
  };
  std::vector<Query> queries;
  midp::array<int> pos(3), tan(3), out(2);
  for (int d : distances(s->getMaxDistance(), 256)) {
    int k = s->getPositionAndTangent(d, pos, tan);
    int m = MathExt::Fmag2(tan[0], tan[2]);
    queries.push_back({pos[0] - static_cast<int>((int64_t{tan[2]} * 98304) / m),
                       pos[2] + static_cast<int>((int64_t{tan[0]} * 98304) / m), s->getSectionAtNode(k)});
  }
  size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i];
    s->coordWorldToSpline(out, q.x, q.z, q.section);
    benchmark::DoNotOptimize(out[1]);
    i = (i + 1) & 255;
  }
}
BENCHMARK(BM_CoordWorldToSpline)->Unit(benchmark::kMicrosecond);

void BM_CollisionPolygonTest(benchmark::State& state) {
  // Two car outlines, overlapping across one side.
  TrackCollisionPolygon a(4), b(4);
  const int box[4][2] = {{-2, -1}, {-2, 1}, {2, 1}, {2, -1}};
  for (int i = 0; i < 4; ++i) {
    a.set(i, box[i][0] << 16, 0, box[i][1] << 16);
    b.set(i, (box[i][0] << 16) + 3 * 65536, 0, (box[i][1] << 16) + 32768);
  }
  midp::array<signed char> edges(5);
  for (auto _ : state) benchmark::DoNotOptimize(TrackCollisionPolygon::testIntersection(&a, &b, edges));
}
BENCHMARK(BM_CollisionPolygonTest);

}  // namespace

// The race's minimap drawn into its 90 x 90 corner at 480x320 on the
// headless GL context: the demo circuit's ribbon, its start line and the 40
// markers of a full pool, turned and zoomed a little every frame, through
// the whole paint path. The baseline paints the same frame without the map.
#include <benchmark/benchmark.h>

#include "DemoTracks.h"
#include "HeadlessPaint.h"
#include "iphone/common/race/SceneGameStandIn.h"
#include "iphone/common/track/MiniMap.h"
#include "iphone/common/track/MiniMapNode.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/Graphics.h"

namespace {

constexpr int kOne = 1 << 16;

struct MapCanvas : midp::Canvas {
  MiniMap* map = nullptr;
  int frame = 0;
  int cx = 0, cz = 0;
  void paint(midp::Graphics* g) override {
    g->setColor(0x406080);
    g->fillRect(0, 0, 480, 320);
    if (!map) return;
    ++frame;
    map->render(g, kOne + (frame % 64) * 2048, cx, cz, (frame % 360) << 16, 9, 9, 90, 90);
  }
};

struct Setup {
  benchsupport::HeadlessView view;
  MapCanvas* canvas = nullptr;
  SceneGameStandIn* scene = nullptr;
  MiniMap* map = nullptr;
  bool ok = false;
  Setup() {
    if (!view.open()) return;
    canvas = new MapCanvas();
    canvas->_incRef();
    NonUniformSpline* spline = demodata::buildDemoSpline(demodata::demoCircuit());
    scene = new SceneGameStandIn(spline);
    midp::array<TrackObject*> objects(TrackObject::POOL_SIZE);
    for (int i = 0; i < objects.length; ++i) objects[i] = scene->object(i);
    map = new MiniMap();
    map->create(spline, false, true, 0, 0, objects);
    // The pool spread over 40 units of track around node 5, every marker
    // shown.
    midp::array<int> p(3), t(3);
    const int centre = spline->getDistanceAtNode(5);
    for (int i = 0; i < objects.length; ++i) {
      spline->getPositionAndTangent(centre + (i - 20) * kOne, p, t);
      MiniMapNode* node = objects[i] ? objects[i]->getMiniMapNode() : nullptr;
      if (!node) continue;
      node->setTranslationx(p[0], p[2]);
      node->setOrientationx(i << 16);
      node->setColor(static_cast<int>(0xFFEEEE00u));
      node->setRenderingEnable(true);
    }
    spline->getPositionAndTangent(centre, p, t);
    canvas->cx = p[0];
    canvas->cz = p[2];
    view.show(canvas);
    ok = true;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_MiniMap(benchmark::State& state) {
  Setup& s = setup();
  if (s.canvas) s.canvas->map = state.range(0) ? s.map : nullptr;
  benchsupport::paintFrames(state, s.view, s.ok, s.canvas, false);
}
BENCHMARK(BM_MiniMap)->Arg(0)->Arg(1)->ArgName("map")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

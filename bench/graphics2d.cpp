// One 2D frame at 480x320 on the headless GL context: 500 image regions and
// 500 filled rectangles, drawn alternately, through the whole paint path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "HeadlessPaint.h"
#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/iphone/ImageIPhone.h"

namespace {

struct Scene : midp::Canvas {
  std::vector<midp::Image*> atlases;
  void paint(midp::Graphics* g) override {
    for (int i = 0; i < 500; ++i) {
      const midp::Image* atlas = atlases[(i / 125) % atlases.size()];
      const int cell = i % 64;
      g->drawRegion(atlas, (cell % 8) * 16, (cell / 8) * 16, 16, 16, i % 3 == 0 ? 2 : 0, (i * 37) % 464, (i * 23) % 304,
                    0);
      g->setColor((i * 5) & 255, (i * 11) & 255, (i * 17) & 255, i % 2 ? 128 : 255);
      g->fillRect((i * 29) % 460, (i * 13) % 308, 20, 12);
    }
  }
};

struct Setup {
  benchsupport::HeadlessView view;
  Scene* scene = nullptr;
  bool ok = false;
  Setup() {
    if (!view.open()) return;
    scene = new Scene();
    for (int a = 0; a < 4; ++a) {
      midp::array<int> rgb(128 * 128);
      for (int p = 0; p < rgb.length; ++p) rgb[p] = static_cast<int>(0x80000000u | ((p * (a + 3)) & 0xFFFFFF));
      scene->atlases.push_back(midp::Image::createRGBImage(rgb, 128, 128, true));
    }
    view.show(scene);
    ok = true;
  }
};

Setup& setup() {
  static Setup* s = new Setup();
  return *s;
}

void frame(benchmark::State& state, bool present) {
  Setup& s = setup();
  benchsupport::paintFrames(state, s.view, s.ok, s.scene, present);
}

// Drawing only, finished with glFinish.
void BM_Frame2D(benchmark::State& state) { frame(state, false); }
// Drawing and the headless present (read back, turn to landscape).
void BM_Frame2DPresented(benchmark::State& state) { frame(state, true); }

BENCHMARK(BM_Frame2D)->Apply(benchsupport::frameTiming);
BENCHMARK(BM_Frame2DPresented)->Apply(benchsupport::frameTiming);

}  // namespace

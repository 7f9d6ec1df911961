// The paint path the frame benchmarks time: a display over the headless GL
// context with the game's 320x480 framebuffer, showing one canvas.
#pragma once

#include <benchmark/benchmark.h>

#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "platform/gl/GLContext.h"

namespace benchsupport {

struct HeadlessView : midp::DisplayView {
  platform::gl::Context* context = nullptr;
  platform::gl::Framebuffer framebuffer;
  midp::DisplayIPhone* display = nullptr;
  // Each frame presented (read back, turned to landscape), or only finished.
  bool present = true;

  void draw() override {
    context->makeCurrent();
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer.framebuffer);
    display->refresh();
    if (present) {
      glBindRenderbufferOES(GL_RENDERBUFFER_OES, framebuffer.colourRenderbuffer);
      context->presentRenderbuffer(GL_RENDERBUFFER_OES);
    } else {
      glFinish();
    }
  }

  // Makes the context, its framebuffer and the display; false without GL.
  bool open() {
    context = platform::gl::Context::create(320, 480);
    if (!context || !platform::gl::createFramebuffer(*context, framebuffer)) return false;
    display = new midp::DisplayIPhone(320, 480, this);
    display->_incRef();
    return true;
  }

  void show(midp::Canvas* canvas) {
    display->setCurrent(canvas);
    display->showNotify();
  }
};

// Paints one frame of `canvas` a benchmark iteration; an error when the view
// could not be opened.
inline void paintFrames(benchmark::State& state, HeadlessView& view, bool opened, midp::Canvas* canvas, bool present) {
  if (!opened) {
    state.SkipWithError("no OpenGL ES 1.1");
    return;
  }
  view.present = present;
  for (auto _ : state) {
    canvas->repaint();
    canvas->serviceRepaints();
  }
}

// How every frame benchmark is timed: milliseconds of real time over nine
// runs, reported as their aggregates.
inline void frameTiming(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

}  // namespace benchsupport

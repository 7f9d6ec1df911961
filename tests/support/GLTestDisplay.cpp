#include "GLTestDisplay.h"

#include "iphone/microedition/Graphics.h"

namespace testsupport {

namespace {

struct Shared {
  midp::DisplayIPhone* display = nullptr;
  PaintCanvas* canvas = nullptr;
  TestView view;
};

Shared& shared() {
  static Shared* s = new Shared();
  return *s;
}

}  // namespace

void TestView::draw() {
  ++draws;
  platform::gl::Context* c = glContext();
  if (!c) return;
  glDisable(GL_SCISSOR_TEST);
  // The last frame's drawing may have left writes masked off (2D turns depth
  // writes off), and glClear obeys the masks.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  shared().display->refresh();
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, glFramebuffer().colourRenderbuffer);
  c->presentRenderbuffer(GL_RENDERBUFFER_OES);
}

midp::DisplayIPhone* glDisplay() {
  Shared& s = shared();
  if (!glContext()) return nullptr;
  if (!s.display) {
    s.display = new midp::DisplayIPhone(320, 480, &s.view);
    s.display->_incRef();
    s.canvas = new PaintCanvas();
    s.canvas->_incRef();
    s.display->setCurrent(s.canvas);
    s.display->showNotify();
  }
  return s.display;
}

PaintCanvas* glCanvas() { return glDisplay() ? shared().canvas : nullptr; }

TestView* glView() { return &shared().view; }

platform::gl::Frame paintFrame(const std::function<void(midp::Graphics*)>& paint) {
  PaintCanvas* canvas = glCanvas();
  if (!canvas) return platform::gl::Frame();
  // The colour lasts from frame to frame: each test frame starts in white.
  canvas->onPaint = [&paint](midp::Graphics* g) {
    g->setColor(255, 255, 255, 255);
    if (paint) paint(g);
  };
  canvas->repaint();
  canvas->serviceRepaints();
  canvas->onPaint = nullptr;
  return glContext()->lastFrame();
}

}  // namespace testsupport

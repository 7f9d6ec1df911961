// The display of a GL test program: one DisplayIPhone over the shared test
// context, shown (landscape), with a canvas whose paint runs the test's code.
#pragma once

#include <functional>

#include "GLTestContext.h"
#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"

namespace testsupport {

// A canvas that paints with whatever the test gives it.
class PaintCanvas : public midp::Canvas {
 public:
  std::function<void(midp::Graphics*)> onPaint;
  int paints = 0;
  void paint(midp::Graphics* g) override {
    ++paints;
    if (onPaint) onPaint(g);
  }
};

// The view of the test display: each draw makes the context current, binds the
// framebuffer, clears it to black, lets the display paint and presents.
class TestView : public midp::DisplayView {
 public:
  void draw() override;
  int draws = 0;
};

// The display (made on first use, shown, with the test canvas current); null
// without GL.
midp::DisplayIPhone* glDisplay();
PaintCanvas* glCanvas();
TestView* glView();

// One frame through the whole paint path (repaint, serviceRepaints) with
// `paint` as the canvas's paint, called after the colour is set to opaque
// white; returns the presented landscape frame.
platform::gl::Frame paintFrame(const std::function<void(midp::Graphics*)>& paint);

}  // namespace testsupport

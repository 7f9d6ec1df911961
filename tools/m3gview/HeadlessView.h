// The game's GL view without a window: the EAGLView's context and
// framebuffer, its display and a canvas whose paint renders a world through
// Graphics3D, as the game's scenes do.
#pragma once

#include "platform/gl/GLContext.h"

namespace m3g {
class World;
}

namespace midp {
class EAGLView;
}

namespace m3gview {

class WorldCanvas;

class HeadlessView {
 public:
  // The process's view, made by the first call, whose presented (landscape)
  // frame is width x height pixels: its portrait drawable is height x width.
  // Null, after printing a line, when the GL context or framebuffer cannot
  // be made. Like the game's view it lives for the process: the EGL display
  // is never torn down (the driver leaks when it is).
  static HeadlessView* open(int frameWidth, int frameHeight);
  HeadlessView(const HeadlessView&) = delete;
  HeadlessView& operator=(const HeadlessView&) = delete;

  // The portrait viewport the world is rendered into.
  int viewportWidth() const;
  int viewportHeight() const;

  // Paints one frame of the world and presents it; returns the time of the
  // 3D part (bind, render, release, finish) in milliseconds.
  double draw(const m3g::World* world);
  // The last presented frame.
  platform::gl::Frame lastFrame() const;

 private:
  HeadlessView() = default;
  ~HeadlessView() = default;
  midp::EAGLView* m_view = nullptr;
  WorldCanvas* m_canvas = nullptr;
};

}  // namespace m3gview

// A rectangle of a window that receives touches; a view with a GL layer shows
// what its GL context presents.
#pragma once

#include <atomic>

#include "platform/window/Geometry.h"
#include "platform/window/Touch.h"

namespace platform {

namespace gl {
class Context;
}

class Window;

class View {
 public:
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& frame() const { return m_frame; }
  // Moves or resizes the view; a shown view lays itself out again.
  void setFrame(const Rect& frame);
  Rect bounds() const { return {0.0, 0.0, m_frame.width, m_frame.height}; }
  // The window the view is in, or null.
  Window* window() const { return m_window; }

  // Called when the view's window is shown, and when the view joins a shown window.
  virtual void layoutSubviews() {}

  // Touch handlers (main thread); locations are in the view's coordinates.
  virtual void touchesBegan(const TouchSet& touches) {}
  virtual void touchesMoved(const TouchSet& touches) {}
  virtual void touchesEnded(const TouchSet& touches) {}
  virtual void touchesCancelled(const TouchSet& touches) {}

  // Without multiple touch the view gets only one finger at a time.
  void setMultipleTouchEnabled(bool enabled) { m_multipleTouch = enabled; }
  bool isMultipleTouchEnabled() const { return m_multipleTouch; }
  void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
  bool isExclusiveTouch() const { return m_exclusiveTouch; }

  // The view's GL layer: the frames this context presents are the view's
  // picture. The view does not own the context.
  void setLayerContext(gl::Context* context);
  gl::Context* layerContext() const { return m_layer.load(std::memory_order_acquire); }

 private:
  friend class Window;

  Rect m_frame;
  Window* m_window = nullptr;
  bool m_multipleTouch = false;
  bool m_exclusiveTouch = false;
  std::atomic<gl::Context*> m_layer{nullptr};
};

}  // namespace platform

/*
 * Passes changes of a view's frame or layer on to whatever they affect: its own layout or its
 * window.
 */
#include "platform/window/View.h"

#include "platform/window/Window.h"

namespace platform {

Rect mainScreenBounds() { return {0.0, 0.0, 320.0, 480.0}; }

View::View(const Rect& frame) : m_frame(frame) {}

View::~View() = default;

void View::setFrame(const Rect& frame) {
  m_frame = frame;
  if (m_window && m_window->isVisible()) layoutSubviews();
}

void View::setLayerContext(gl::Context* context) {
  // Stored before the window is told, because layerChanged reads it back.
  m_layer.store(context, std::memory_order_release);
  if (m_window) m_window->layerChanged(this);
}

}  // namespace platform

/*
 * Keeps the views in back-to-front order and treats the last one as the front view, which alone
 * receives touches and supplies the layer the host shows. Adding or raising a view, or changing
 * the front view's layer, tells the host again through showFrontLayer, but only once the window is
 * visible.
 */
#include "platform/window/Window.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/app/Host.h"

namespace platform {

Window* Window::create(const Rect& frame) {
  Application* app = Application::shared();
  if (!app) return nullptr;
  auto* w = new Window(*app, frame);
  app->addWindow(w);
  return w;
}

Window::Window(Application& app, const Rect& frame) : m_app(app), m_frame(frame) {}

Window::~Window() {
  // The host stops showing each context before any view is deleted.
  for (View* v : m_views) {
    if (v->layerContext()) m_app.host().stopShowingLayer(v->layerContext());
  }
  for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) delete *it;
}

void Window::addSubview(View* view) {
  if (!view || view->m_window == this) return;
  view->m_window = this;
  m_views.push_back(view);
  if (m_visible) {
    view->layoutSubviews();
    showFrontLayer();
  }
}

void Window::bringSubviewToFront(View* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  m_views.push_back(view);
  if (m_visible) showFrontLayer();
}

void Window::makeKeyAndVisible() {
  m_app.makeKeyWindow(this);
  if (m_visible) return;
  // Set before the layout calls, so a layer that the front view sets in layoutSubviews reaches the
  // host through layerChanged.
  m_visible = true;
  m_app.host().showWindow(*this);
  for (View* v : m_views) v->layoutSubviews();
  showFrontLayer();
}

void Window::layerChanged(View* view) {
  if (m_visible && view == frontView()) showFrontLayer();
}

void Window::showFrontLayer() {
  View* front = frontView();
  if (front && front->layerContext()) m_app.host().showLayer(front->layerContext());
}

void Window::sendTouches(TouchPhase phase, const TouchSet& touches) {
  View* view = frontView();
  if (!view || touches.empty()) return;
  TouchSet chosen;
  const TouchSet* set = &touches;
  if (!view->isMultipleTouchEnabled()) {
    for (const Touch& t : touches) {
      // The first finger down is followed until it ends or is cancelled. If finger 7 is down and 9
      // lands, all events of 9 are dropped, even after 7 lifts, until 9 begins anew.
      if (phase == TouchPhase::Began && !m_soleTouchDown) {
        m_soleTouchDown = true;
        m_soleTouch = t.id;
        chosen.push_back(t);
      } else if (phase != TouchPhase::Began && m_soleTouchDown && t.id == m_soleTouch) {
        chosen.push_back(t);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) m_soleTouchDown = false;
      }
    }
    if (chosen.empty()) return;
    set = &chosen;
  }
  switch (phase) {
    case TouchPhase::Began:
      view->touchesBegan(*set);
      break;
    case TouchPhase::Moved:
      view->touchesMoved(*set);
      break;
    case TouchPhase::Ended:
      view->touchesEnded(*set);
      break;
    case TouchPhase::Cancelled:
      view->touchesCancelled(*set);
      break;
  }
}

}  // namespace platform

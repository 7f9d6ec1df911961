// A window of the running application: it holds views, the front one gets
// the touches, and once shown it puts its front view's GL layer on the screen.
#pragma once

#include <vector>

#include "platform/window/View.h"

namespace platform {

class Application;

class Window {
 public:
  // A window of the running application, which owns it and closes it when
  // it ends. Null when no application runs.
  static Window* create(const Rect& frame);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const Rect& frame() const { return m_frame; }

  // The window owns the view from now on (it is deleted with the window).
  void addSubview(View* view);
  void bringSubviewToFront(View* view);
  View* frontView() const { return m_views.empty() ? nullptr : m_views.back(); }

  // Shows the window and makes it the one that gets the touches.
  void makeKeyAndVisible();
  bool isVisible() const { return m_visible; }

  // Hands one event's touches to the front view (main thread). A view
  // without multiple touch gets only the first finger that is down.
  void sendTouches(TouchPhase phase, const TouchSet& touches);

 private:
  friend class View;
  friend class Application;
  Window(Application& app, const Rect& frame);
  void layerChanged(View* view);
  void showFrontLayer();

  Application& m_app;
  Rect m_frame;
  std::vector<View*> m_views;  // back to front
  bool m_visible = false;
  bool m_soleTouchDown = false;
  uint64_t m_soleTouch = 0;
};

}  // namespace platform

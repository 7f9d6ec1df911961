/*
 * Connects repaint requests to the view: repaint() raises a flag whatever area is given,
 * serviceRepaints() has the view draw if it is up, and refresh(), reached from that draw, paints
 * and lowers it.
 */
#include "iphone/microedition/iphone/DisplayIPhone.h"

#include "iphone/microedition/iphone/GraphicsIPhoneGLES.h"
#include "platform/app/Application.h"

namespace midp {

std::atomic<DisplayIPhone*> DisplayIPhone::s_display{nullptr};

DisplayIPhone::DisplayIPhone(int w, int h, DisplayView* v) : Display(w, h), view(v), repaintPending(false) {
  setGraphics(new GraphicsIPhoneGLES(this));
  s_display.store(this);
}

DisplayIPhone::~DisplayIPhone() {
  DisplayIPhone* self = this;
  // Clears the static pointer only if it still names this display, so one created later stays
  // registered.
  s_display.compare_exchange_strong(self, nullptr);
}

DisplayIPhone* DisplayIPhone::getStaticDisplay() { return s_display.load(); }

// Landscape with the home button on the right.
void DisplayIPhone::showNotify() {
  if (platform::Application* app = platform::Application::shared()) app->setStatusBarOrientation(3);
  setOrientation(2);
  Display::showNotify();
}

void DisplayIPhone::hideNotify() { Display::hideNotify(); }

void DisplayIPhone::repaint(int x, int y, int w, int h) { repaintPending.store(true); }

void DisplayIPhone::serviceRepaints() {
  if (repaintPending.load() && view) view->draw();
}

void DisplayIPhone::refresh() {
  Display::refresh();
  repaintPending.store(false);
}

}  // namespace midp

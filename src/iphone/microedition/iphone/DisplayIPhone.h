// The display bound to the GL view: a repaint only raises a flag; servicing it
// makes the view draw a frame on the calling thread.
#pragma once

#include <atomic>

#include "iphone/microedition/Display.h"

namespace midp {

// What the display needs of the GL view that made it: one synchronous frame
// (make the context current and bind the framebuffer, call the display's
// refresh, present).
class DisplayView {
 public:
  virtual void draw() = 0;

 protected:
  ~DisplayView() = default;
};

class DisplayIPhone : public Display {
 public:
  // Creates the display's GraphicsIPhoneGLES and becomes the static display.
  // The view is not retained.
  DisplayIPhone(int width, int height, DisplayView* view);
  ~DisplayIPhone() override;

  // The one display, or null before the view made it.
  static DisplayIPhone* getStaticDisplay();

  // Landscape (orientation 2) from here on, then the display's showNotify.
  void showNotify() override;
  void hideNotify() override;
  void repaint(int x, int y, int width, int height) override;
  // Draws a frame through the view when a repaint is pending.
  void serviceRepaints() override;
  void refresh() override;

 private:
  DisplayView* view;
  std::atomic<bool> repaintPending;
  static std::atomic<DisplayIPhone*> s_display;
};

}  // namespace midp

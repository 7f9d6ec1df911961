// A screen that can be made current on the display.
#pragma once

#include <atomic>

#include "iphone/microedition/array.h"

namespace midp {

class Display;

class Displayable : public virtual Object {
 public:
  Displayable() : display(nullptr), width(0), height(0), orientation(0) {}

  virtual void showNotify() {}
  virtual void hideNotify() {}
  virtual void sizeChanged(int w, int h);
  virtual void orientationChanged(int o) { orientation.store(o, std::memory_order_relaxed); }
  virtual void keyPressed(int keyCode) {}
  virtual void keyReleased(int keyCode) {}
  virtual void keyRepeated(int keyCode) {}
  ~Displayable() override;
  MIDP_OBJECT_CLASS
  virtual void pointerDragged(int x, int y, int pointer) {}
  virtual void pointerPressed(int x, int y, int pointer, int tapCount) {}
  virtual void pointerReleased(int x, int y, int pointer) {}
  virtual int getPointerPos(array<int>& out, int pointer) const { return 0; }
  virtual int getPointerTapCount(int pointer) const { return 0; }

  // Takes a reference on d, releases the previous display.
  void setDisplay(Display* d);
  Display* getDisplay() const { return display.load(std::memory_order_acquire); }
  // The logical size: the surface's width and height swapped in landscape (2 or 3).
  int getWidth() const {
    return isLandscape() ? height.load(std::memory_order_relaxed) : width.load(std::memory_order_relaxed);
  }
  int getHeight() const {
    return isLandscape() ? width.load(std::memory_order_relaxed) : height.load(std::memory_order_relaxed);
  }

 private:
  bool isLandscape() const {
    const int o = orientation.load(std::memory_order_relaxed);
    return o == 2 || o == 3;
  }

  // Set on the main thread, read by the frame thread while it paints.
  std::atomic<Display*> display;
  std::atomic<int> width;
  std::atomic<int> height;
  std::atomic<int> orientation;
};

MIDP_METACLASS(DisplayableClass)

}  // namespace midp

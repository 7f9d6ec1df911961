// A screen that can be made current on the display.
#pragma once

#include "iphone/microedition/array.h"

namespace midp {

class Display;

class Displayable : public virtual Object {
 public:
  Displayable() : display(nullptr), width(0), height(0), orientation(0) {}

  virtual void showNotify() {}
  virtual void hideNotify() {}
  virtual void sizeChanged(int w, int h);
  virtual void orientationChanged(int o) { orientation = o; }
  virtual void keyPressed(int) {}
  virtual void keyReleased(int) {}
  virtual void keyRepeated(int) {}
  ~Displayable() override;
  MIDP_OBJECT_CLASS
  virtual void pointerDragged(int x, int y, int pointer) {}
  virtual void pointerPressed(int x, int y, int pointer, int tapCount) {}
  virtual void pointerReleased(int x, int y, int pointer) {}
  virtual int getPointerPos(array<int>& out, int pointer) const { return 0; }
  virtual int getPointerTapCount(int pointer) const { return 0; }

  void setDisplay(Display* d);
  Display* getDisplay() const { return display; }
  // The logical size: the surface's width and height swapped in landscape (2 or 3).
  int getWidth() const { return orientation == 2 || orientation == 3 ? height : width; }
  int getHeight() const { return orientation == 2 || orientation == 3 ? width : height; }

  Display* display;
  int width;
  int height;
  int orientation;
};

MIDP_METACLASS(DisplayableClass)

}  // namespace midp

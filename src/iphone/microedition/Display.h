// The one display of the process and its current displayable.
#pragma once

#include "iphone/microedition/Displayable.h"

namespace midp {

class MIDlet;

class Display : public Object {
 public:
  Display(int width, int height);
  ~Display() override;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  MIDP_OBJECT_CLASS

  virtual void showNotify();
  virtual void hideNotify();
  virtual void serviceRepaints() = 0;
  virtual void repaint(int x, int y, int width, int height) = 0;
  virtual void setCurrent(Displayable* d);

  // The display the MIDlet holds (no reference taken for the caller).
  static Display* getDisplay(MIDlet* m);
  Displayable* getCurrent() const { return current; }
  int getOrientation() const { return orientation; }
  void setOrientation(int o);

  Displayable* current;
  int width;
  int height;
  int orientation;
  bool shown;
};

MIDP_METACLASS(DisplayClass)

}  // namespace midp

// The displayable that paints itself with a Graphics.
#pragma once

#include "iphone/microedition/Displayable.h"

namespace midp {

class Graphics;

class Canvas : public Displayable {
 public:
  Canvas() = default;
  ~Canvas() override = default;

  MIDP_OBJECT_CLASS

  void showNotify() override {}
  void hideNotify() override {}
  void sizeChanged(int w, int h) override { Displayable::sizeChanged(w, h); }

  // Game action (up 1, left 2, right 5, down 6, fire 8, A-D 9-12) of a keypad
  // key code, and back.
  virtual int getGameAction(int keyCode) const;
  virtual int getKeyCode(int gameAction) const;
  virtual bool hasPointerEvents() { return false; }
  virtual bool hasPointerMotionEvents() { return false; }
  virtual bool hasRepeatEvents() { return false; }
  virtual bool isDoubleBuffered() const { return true; }
  virtual void paint(Graphics* g) = 0;
  // Every repaint repaints the whole surface.
  virtual void repaint();
  virtual void repaint(int x, int y, int width, int height);
  virtual void serviceRepaints();
  virtual void setFullScreenMode(bool mode) {}
};

MIDP_METACLASS(CanvasClass)

}  // namespace midp

// The one display of the process: its current displayable and the graphics
// that paints it.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/Displayable.h"

namespace midp {

class Graphics;
class MIDlet;

class Display : public Object {
 public:
  // The size of the GL surface in pixels (320x480: the surface is portrait).
  Display(int width, int height);
  ~Display() override;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  MIDP_OBJECT_CLASS

  virtual void showNotify();
  virtual void hideNotify();
  // Paints the current displayable with the graphics (on the calling thread).
  virtual void refresh();
  virtual void serviceRepaints() = 0;
  virtual void repaint(int x, int y, int width, int height) = 0;
  // Makes d current. Never waits for a running paint: the displayable being
  // painted stays alive (refresh holds a reference) until its paint returns.
  virtual void setCurrent(Displayable* d);
  virtual bool vibrate(int duration) { return false; }

  // The display the MIDlet holds (no reference taken for the caller).
  static Display* getDisplay(MIDlet* m);
  Displayable* getCurrent() const;
  int getOrientation() const { return orientation.load(std::memory_order_relaxed); }
  void setOrientation(int o);
  // Takes a reference on g, releases the previous graphics, stores g.
  void setGraphics(Graphics* g);

  // The surface size given to the constructor.
  int getSurfaceWidth() const { return width; }
  int getSurfaceHeight() const { return height; }
  // The logical size of the displayable being painted, else of the current
  // one; false (and 0x0) without either.
  bool getDisplayableSize(int& w, int& h) const;

 protected:
  // Guards current and painting; held only for short exchanges, never while
  // a displayable's own code runs.
  mutable std::recursive_mutex lock;
  Displayable* current;
  Graphics* graphics;
  const int width;
  const int height;
  std::atomic<int> orientation;
  std::atomic<bool> shown;
  std::atomic<bool> inRefresh;
  Displayable* painting;  // the displayable refresh is painting, referenced
};

MIDP_METACLASS(DisplayClass)

}  // namespace midp

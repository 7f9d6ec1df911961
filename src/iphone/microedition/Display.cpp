/*
 * Switches between displayables and paints the current one. setCurrent swaps the pointer under the
 * lock, while refresh takes its own reference under the same lock and paints outside it.
 * Notifications also run outside the lock, so a displayable's code may call back into the display.
 */
#include "iphone/microedition/Display.h"

#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Display, DisplayClass, "javax.microedition.lcdui.Display", nullptr)

Display::Display(int w, int h)
    : current(nullptr),
      graphics(nullptr),
      width(w),
      height(h),
      orientation(0),
      shown(false),
      inRefresh(false),
      painting(nullptr) {}

Display::~Display() {
  releaseRef(current);
  releaseRef(graphics);
}

Display* Display::getDisplay(MIDlet* m) { return m ? m->getDisplay() : nullptr; }

Displayable* Display::getCurrent() const {
  std::lock_guard<std::recursive_mutex> hold(lock);
  return current;
}

void Display::setOrientation(int o) {
  Displayable* d = getCurrent();
  // The new value is stored after the callback, so getOrientation still returns the old one during
  // it.
  if (d && o != getOrientation()) d->orientationChanged(o);
  orientation.store(o, std::memory_order_relaxed);
}

void Display::setGraphics(Graphics* g) { setRef(graphics, g); }

void Display::showNotify() {
  Displayable* d = getCurrent();
  // The flag limits this to one call per transition; a displayable set later is notified by
  // setCurrent.
  if (!shown.load() && d) d->showNotify();
  shown.store(true);
}

void Display::hideNotify() {
  Displayable* d = getCurrent();
  if (shown.load() && d) d->hideNotify();
  shown.store(false);
}

void Display::setCurrent(Displayable* d) {
  Displayable* old = getCurrent();
  if (d == old) return;
  // This becomes the display's own reference, taken before d is published so that refresh never
  // finds an unowned pointer.
  if (d) d->_incRef();
  if (old) {
    old->hideNotify();
    old->setDisplay(nullptr);
  }
  {
    // The swap itself: a refresh either took the old displayable (and holds
    // it until its paint returns) or finds the new one.
    std::lock_guard<std::recursive_mutex> hold(lock);
    old = current;
    current = d;
  }
  if (old) DECREF(old);
  if (d) {
    // Attaching and sizing come before showNotify, so that code can already request repaints and
    // read its dimensions.
    d->setDisplay(this);
    d->sizeChanged(width, height);
    d->orientationChanged(getOrientation());
    if (shown.load()) d->showNotify();
  }
}

void Display::refresh() {
  inRefresh.store(true);
  Displayable* d;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    d = current;
    if (d) d->_incRef();
    painting = d;
  }
  if (d) {
    if (graphics) graphics->bind2D();
    // The current displayable is always a canvas.
    if (Canvas* c = dynamic_cast<Canvas*>(d)) c->paint(graphics);
  }
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Cleared before the reference is dropped, so getDisplayableSize cannot reach a displayable
    // that is already gone.
    painting = nullptr;
  }
  inRefresh.store(false);
  if (d) DECREF(d);
}

bool Display::getDisplayableSize(int& w, int& h) const {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // Preferring the painted one keeps the size matched to the frame in progress when setCurrent
  // swaps during a paint.
  Displayable* d = painting ? painting : current;
  if (!d) {
    w = h = 0;
    return false;
  }
  w = d->getWidth();
  h = d->getHeight();
  return true;
}

}  // namespace midp

#include "iphone/microedition/Display.h"

#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Display, DisplayClass, "javax.microedition.lcdui.Display", nullptr)

Display::Display(int w, int h) : current(nullptr), width(w), height(h), orientation(0), shown(false) {}

Display::~Display() { releaseRef(current); }

Display* Display::getDisplay(MIDlet* m) { return m ? m->getDisplay() : nullptr; }

void Display::setOrientation(int o) {
  if (current && o != orientation) current->orientationChanged(o);
  orientation = o;
}

void Display::showNotify() {
  if (!shown && current) current->showNotify();
  shown = true;
}

void Display::hideNotify() {
  if (shown && current) current->hideNotify();
  shown = false;
}

void Display::setCurrent(Displayable* d) {
  if (d == current) return;
  if (d) d->_incRef();
  if (Displayable* old = current) {
    old->hideNotify();
    old->setDisplay(nullptr);
    current = nullptr;
    DECREF(old);
  }
  current = d;
  if (d) {
    d->setDisplay(this);
    d->sizeChanged(width, height);
    d->orientationChanged(orientation);
    if (shown) d->showNotify();
  }
}

}  // namespace midp

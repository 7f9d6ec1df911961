/*
 * Keeps the surface size and an owned link to the display; the size is stored unrotated, and the
 * getters swap it.
 */
#include "iphone/microedition/Displayable.h"

#include "iphone/microedition/Display.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Displayable, DisplayableClass, "javax.microedition.lcdui.Displayable", nullptr)

Displayable::~Displayable() {
  if (Display* d = display.exchange(nullptr)) DECREF(d);
}

void Displayable::sizeChanged(int w, int h) {
  width.store(w, std::memory_order_relaxed);
  height.store(h, std::memory_order_relaxed);
}

void Displayable::setDisplay(Display* d) {
  // Referencing the new display first keeps it alive when it is also the old one.
  if (d) d->_incRef();
  if (Display* old = display.exchange(d, std::memory_order_acq_rel)) DECREF(old);
}

}  // namespace midp

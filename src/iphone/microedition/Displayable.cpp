#include "iphone/microedition/Displayable.h"

#include "iphone/microedition/Display.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Displayable, DisplayableClass, "javax.microedition.lcdui.Displayable", nullptr)

Displayable::~Displayable() { releaseRef(display); }

void Displayable::sizeChanged(int w, int h) {
  width = w;
  height = h;
}

void Displayable::setDisplay(Display* d) { setRef(display, d); }

}  // namespace midp

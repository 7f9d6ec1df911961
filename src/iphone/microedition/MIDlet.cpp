/*
 * Keeps a counted reference to the current display and hands the MIDlet's exit over to the
 * runtime.
 */
#include "iphone/microedition/MIDlet.h"

#include "iphone/microedition/Display.h"
#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(MIDlet, MIDletClass, "javax.microedition.midlet.MIDlet", nullptr)

void MIDlet::setDisplay(Display* d) { setRef(display, d); }

void MIDlet::notifyDestroyed() { Runtime::getRuntime()->destroyMIDlet(this); }

}  // namespace midp

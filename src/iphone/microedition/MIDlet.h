// The application class the game derives from.
#pragma once

#include "iphone/microedition/Object.h"

namespace midp {

class Display;

class MIDlet : public Object {
 public:
  MIDlet() : display(nullptr) {}
  // Does not release the display, which lives as long as the process.
  ~MIDlet() override = default;
  MIDlet(const MIDlet&) = delete;
  MIDlet& operator=(const MIDlet&) = delete;

  MIDP_OBJECT_CLASS

  virtual void destroyApp(bool unconditional) = 0;
  virtual void pauseApp() = 0;
  virtual void startApp() = 0;

  // No reference is taken for the caller.
  Display* getDisplay() const { return display; }
  void setDisplay(Display* d);
  // Leaves the runtime's MIDlet stack; destroyApp is not called.
  void notifyDestroyed();

  Display* display;
};

MIDP_METACLASS(MIDletClass)

}  // namespace midp

// Supplied by the game: its MIDlet, new (count 0) and without a display.
// The runtime calls it once, at launch, on the main thread.
midp::MIDlet* implementation_getMIDlet();

/*
 * Keeps a stack of MIDlets whose last element is the current one, and passes lifecycle calls and
 * pointer events to it. A pointer event is first stored in the state for its id, then handed to
 * whatever the current MIDlet's display is showing. Timers sit in a separate list that is changed
 * under timersLock, with the final release of a timer made after the lock is dropped. The MIDlet
 * stack and pointer states have no lock.
 */
#include "iphone/microedition/Runtime.h"

#include "iphone/microedition/Display.h"
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/Timer.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"

namespace midp {

MIDP_CLASS_IMPL(Runtime, RuntimeClass, "java.lang.Runtime", nullptr)

Runtime::Runtime()
    : timers(10, 10), pointer0{0, 0, 0, 0}, pointer1{0, 0, 0, 0}, pointer2{0, 0, 0, 0}, midlets(10, 10) {}

Runtime::~Runtime() {
  System::println("~Runtime");
  while (midlets.size() > 0) destroyMIDlet(true);
  // The copy takes its own references, so the timers outlive removeAllElements() and can be
  // cancelled after the lock is released.
  VectorSE<Object> copy(10, 10);
  {
    std::lock_guard<std::mutex> g(timersLock);
    for (int i = 0; i < timers.size(); ++i) copy.addElement(timers.elementAt(i));
    timers.removeAllElements();
  }
  for (int i = 0; i < copy.size(); ++i) static_cast<Timer*>(copy.elementAt(i))->cancel();
  copy.removeAllElements();
}

Runtime* Runtime::getRuntime() {
  static Runtime* runtime = new RuntimeIPhone();
  return runtime;
}

bool Runtime::eventLoop() { return midlets.size() > 0; }

MIDlet* Runtime::currentMIDlet() const {
  return midlets.size() > 0 ? static_cast<MIDlet*>(midlets.lastElement()) : nullptr;
}

void Runtime::setMIDlet(MIDlet* m, Display* d) {
  // The old top must be paused before m is added, because currentMIDlet() would return m
  // afterwards.
  if (MIDlet* top = currentMIDlet()) top->pauseApp();
  m->setDisplay(d);
  midlets.addElement(m);
}

void Runtime::startMIDlet() {
  if (MIDlet* top = currentMIDlet()) top->startApp();
}

void Runtime::pauseMIDlet() {
  if (MIDlet* top = currentMIDlet()) top->pauseApp();
}

void Runtime::destroyMIDlet(bool unconditional) {
  MIDlet* top = currentMIDlet();
  if (!top) return;
  // Keeps the MIDlet alive if destroyApp() itself takes it off the stack and so drops the stack's
  // reference.
  top->_incRef();
  top->destroyApp(unconditional);
  removeMIDlet(top);
  DECREF(top);
}

void Runtime::destroyMIDlet(MIDlet* m) {
  if (m) removeMIDlet(m);
}

void Runtime::removeMIDlet(MIDlet* m) { midlets.removeElement(m); }

void Runtime::addTimer(Timer* t) {
  std::lock_guard<std::mutex> g(timersLock);
  timers.addElement(t);
}

void Runtime::removeTimer(Timer* t) {
  // The release may delete the timer; that happens outside the lock.
  bool held = false;
  {
    std::lock_guard<std::mutex> g(timersLock);
    // A timer that is not registered is only compared by address, never dereferenced.
    if (timers.contains(t)) {
      t->_incRef();
      held = true;
      timers.removeElement(t);
    }
  }
  if (held) DECREF(t);
}

Runtime::PointerStatus* Runtime::getPointerStatus(int id) {
  if (id == 1) return &pointer1;
  if (id == 2) return &pointer2;
  return &pointer0;
}

Displayable* Runtime::currentDisplayable() const {
  MIDlet* m = currentMIDlet();
  if (!m) return nullptr;
  Display* d = m->getDisplay();
  return d ? d->getCurrent() : nullptr;
}

void Runtime::pointerPressed(int x, int y, int id, int tapCount) {
  PointerStatus* p = getPointerStatus(id);
  // The state is updated before the event is delivered, so a handler that reads getPointerStatus()
  // sees the new values.
  p->pressed = 1;
  p->x = x;
  p->y = y;
  p->tapCount = tapCount;
  if (Displayable* d = currentDisplayable()) d->pointerPressed(x, y, id, tapCount);
}

void Runtime::pointerDragged(int x, int y, int id) {
  PointerStatus* p = getPointerStatus(id);
  p->x = x;
  p->y = y;
  if (Displayable* d = currentDisplayable()) d->pointerDragged(x, y, id);
}

void Runtime::pointerReleased(int x, int y, int id) {
  PointerStatus* p = getPointerStatus(id);
  // tapCount stays as the last press set it.
  p->pressed = 0;
  p->x = x;
  p->y = y;
  if (Displayable* d = currentDisplayable()) d->pointerReleased(x, y, id);
}

}  // namespace midp

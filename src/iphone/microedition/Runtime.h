// The process's single runtime: the MIDlet stack, the registry of scheduled
// timers and the state of the three touch pointers.
#pragma once

#include <mutex>

#include "iphone/microedition/VectorSE.h"

namespace midp {

class Display;
class Displayable;
class MIDlet;
class Timer;

class Runtime : public Object {
 public:
  struct PointerStatus {
    int pressed;
    int x;
    int y;
    int tapCount;
  };

  Runtime();
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  MIDP_OBJECT_CLASS

  // The single runtime, created (count 0) on the first call.
  static Runtime* getRuntime();

  virtual int freeMemory() = 0;
  virtual int totalMemory() = 0;
  // True while the MIDlet stack is not empty (it does not loop).
  virtual bool eventLoop();
  virtual void scheduleTimer(Timer* t, long delay) = 0;
  virtual void scheduleTimer(Timer* t, long delay, long period) = 0;
  virtual void scheduleTimerAtFixedRate(Timer* t, long delay, long period) = 0;
  // Takes the first stack entry equal to m off the stack.
  virtual void removeMIDlet(MIDlet* m);

  // Pauses the current MIDlet, gives m the display and makes it current
  // (without starting it). m must not be null.
  void setMIDlet(MIDlet* m, Display* d);
  void startMIDlet();
  void pauseMIDlet();
  // destroyApp(unconditional) on the current MIDlet, then takes it off the stack.
  void destroyMIDlet(bool unconditional);
  // Takes m off the stack without calling destroyApp.
  void destroyMIDlet(MIDlet* m);

  // Registry changes may come from any thread.
  void addTimer(Timer* t);
  void removeTimer(Timer* t);

  // Pointer 1 or 2 for those ids, pointer 0 for any other id.
  PointerStatus* getPointerStatus(int id);
  void pointerPressed(int x, int y, int id, int tapCount);
  void pointerDragged(int x, int y, int id);
  void pointerReleased(int x, int y, int id);

  VectorSE<Object> timers;
  PointerStatus pointer0;
  PointerStatus pointer1;
  PointerStatus pointer2;
  VectorSE<Object> midlets;

 protected:
  // Serialises the changes of `timers`.
  std::mutex timersLock;

 private:
  MIDlet* currentMIDlet() const;
  Displayable* currentDisplayable() const;
};

MIDP_METACLASS(RuntimeClass)

}  // namespace midp

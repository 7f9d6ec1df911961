// Runnables, threads on detached native threads, the static waits used by
// every polling loop, and plain mutexes.
#pragma once

#include <atomic>

#include "iphone/microedition/Object.h"

namespace midp {

class Runnable : public virtual Object {
 public:
  ~Runnable() override = default;
  virtual void run() {}
};

class PThreadRuntimeObject;
class ThreadMutex;

class Thread : public Runnable {
 public:
  Thread();
  explicit Thread(Runnable* target);
  ~Thread() override;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Runs the target's run(), when there is a target.
  void run() override;
  MIDP_OBJECT_CLASS

  // Runs run() on a new detached thread. The thread holds a reference on
  // this object from here until run() has returned, so the caller may
  // release its own at once. When the thread cannot be created, the object
  // is not alive afterwards and that reference is released again.
  void start();
  bool isAlive() const { return alive.load(); }
  void setDead() { alive.store(false); }
  // Waits, polling with yield(), until run() has returned.
  void join();

  // Suspends the caller for ms milliseconds (at once for 0 or less).
  static void sleep(long ms);
  // A 1 ms sleep (not a scheduler yield): the step of every spinning wait.
  static void yield();
  // A new plain (non-recursive) mutex owned by the caller.
  static ThreadMutex* createMutex();

  Runnable* target;
  std::atomic<bool> alive;
  PThreadRuntimeObject* native;
};

MIDP_METACLASS(ThreadClass)

// The entry of every started thread; arg is the Thread.
void* Thread_posixRun(void* arg);

// Owned and deleted directly by whoever created it.
class ThreadMutex {
 public:
  virtual ~ThreadMutex() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

}  // namespace midp

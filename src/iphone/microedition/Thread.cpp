#include "iphone/microedition/Thread.h"

#include <cstdio>
#include <cstring>

#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/PThread.h"
#include "platform/gl/GLContext.h"
#include "platform/thread/NativeThread.h"

namespace midp {

MIDP_CLASS_IMPL(Thread, ThreadClass, "java.util.Thread", nullptr)

Thread::Thread() : target(nullptr), alive(false), native(nullptr) {}

Thread::Thread(Runnable* r) : target(nullptr), alive(false), native(nullptr) { setRef(target, r); }

Thread::~Thread() {
  delete native;
  releaseRef(target);
}

void Thread::run() {
  if (target) target->run();
}

void Thread::start() {
  alive.store(true);
  _incRef();  // the new thread's reference, released by Thread_posixRun
  // The previous handle, if any, belongs to a detached thread that never reads it.
  delete native;
  native = new PThreadRuntimeObject();
  int rc = platform::startDetachedThread(&native->handle, &Thread_posixRun, this);
  if (rc != 0) {
    std::printf("Thread::start: cannot create a thread: %s\n", std::strerror(rc));
    std::fflush(stdout);
    setDead();
    DECREF(this);
  }
}

void Thread::join() {
  while (isAlive()) yield();
}

void Thread::sleep(long ms) { platform::sleepMillis(ms); }

void Thread::yield() { platform::sleepMillis(1); }

ThreadMutex* Thread::createMutex() { return new PThreadMutex(); }

void* Thread_posixRun(void* arg) {
  Thread* t = static_cast<Thread*>(arg);
  t->run();
  // A GL context left current on an ended thread is never freed, nor can
  // another thread make it current: let it go.
  if (platform::gl::Context::current()) platform::gl::Context::clearCurrent();
  t->setDead();
  DECREF(t);  // the reference start() took; the last one deletes the thread here
  return nullptr;
}

}  // namespace midp

// Native back ends of threads and mutexes.
#pragma once

#include <pthread.h>

#include "iphone/microedition/Thread.h"

namespace midp {

// The handle of a started thread. The thread is detached: deleting this
// object does nothing to it.
class PThreadRuntimeObject {
 public:
  PThreadRuntimeObject() : handle() {}
  virtual ~PThreadRuntimeObject() = default;

  pthread_t handle;
};

class PThreadMutex : public ThreadMutex {
 public:
  PThreadMutex();
  ~PThreadMutex() override;
  PThreadMutex(const PThreadMutex&) = delete;
  PThreadMutex& operator=(const PThreadMutex&) = delete;

  void lock() override;
  void unlock() override;

  pthread_mutex_t mutex;
};

}  // namespace midp

/*
 * Wraps a pthread mutex of the normal type, which is not recursive: a thread that locks it again
 * while holding it deadlocks.
 */
#include "iphone/microedition/iphone/PThread.h"

namespace midp {

PThreadMutex::PThreadMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL);
  pthread_mutex_init(&mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

PThreadMutex::~PThreadMutex() { pthread_mutex_destroy(&mutex); }

void PThreadMutex::lock() { pthread_mutex_lock(&mutex); }

void PThreadMutex::unlock() { pthread_mutex_unlock(&mutex); }

}  // namespace midp

/*
 * Wraps pthread creation and nanosleep, with a shared counter that makes a chosen number of thread
 * creations fail before pthread_create is reached.
 */
#include "platform/thread/NativeThread.h"

#include <cerrno>

namespace platform {

namespace {

std::atomic<int> g_failures{0};

bool failThisCreation() {
  int pending = g_failures.load(std::memory_order_relaxed);
  while (pending > 0) {
    // A failed exchange reloads pending, so threads racing here use up exactly the failures asked
    // for and the counter never drops below zero.
    if (g_failures.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

}  // namespace

int startJoinableThread(pthread_t* handle, void* (*entry)(void*), void* arg) {
  if (failThisCreation()) return EAGAIN;
  return pthread_create(handle, nullptr, entry, arg);
}

int startDetachedThread(pthread_t* handle, void* (*entry)(void*), void* arg) {
  if (failThisCreation()) return EAGAIN;
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc != 0) return rc;
  // Detached from birth, so even a thread that ends at once needs no join.
  rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (rc == 0) rc = pthread_create(handle, &attr, entry, arg);
  pthread_attr_destroy(&attr);
  return rc;
}

void failNextThreadCreations(int n) { g_failures.store(n < 0 ? 0 : n, std::memory_order_relaxed); }

timespec millisToTimespec(long long ms) {
  timespec ts{};
  if (ms <= 0) return ts;
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  // 1500 ms gives 1 s and 500,000,000 ns, keeping tv_nsec below one second.
  ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
  return ts;
}

void sleepMillis(long long ms) {
  timespec left = millisToTimespec(ms);
  if (left.tv_sec == 0 && left.tv_nsec == 0) return;
  // An interrupted nanosleep stores the time remaining in left, so the retry sleeps only the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform

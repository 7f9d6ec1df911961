// Detached native threads and sleeping.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>

namespace platform {

// Starts entry(arg) on a new detached thread and stores its handle. Returns
// 0 or the error number of the failed creation.
int startDetachedThread(pthread_t* handle, void* (*entry)(void*), void* arg);

// Starts entry(arg) on a new joinable thread (pthread_join it). Returns 0 or
// the error number of the failed creation.
int startJoinableThread(pthread_t* handle, void* (*entry)(void*), void* arg);

// Test seam: the next n thread creations fail with EAGAIN.
void failNextThreadCreations(int n);

// ms milliseconds as a timespec; 0 or less gives zero.
timespec millisToTimespec(long long ms);

// Suspends the calling thread for ms milliseconds (at once for 0 or less);
// sleeps the whole time even when signals interrupt it.
void sleepMillis(long long ms);

}  // namespace platform

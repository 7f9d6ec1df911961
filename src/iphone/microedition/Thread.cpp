#include "iphone/microedition/Thread.h"

#include <chrono>
#include <thread>

namespace midp {

void Thread::sleep(long ms) {
  if (ms <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Thread::yield() { std::this_thread::sleep_for(std::chrono::microseconds(1000)); }

}  // namespace midp

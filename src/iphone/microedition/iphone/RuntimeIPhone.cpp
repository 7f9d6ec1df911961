#include "iphone/microedition/iphone/RuntimeIPhone.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "iphone/microedition/iphone/CocoaTimer.h"
#include "platform/memory/Memory.h"

namespace midp {

int RuntimeIPhone::saturateToInt(uint64_t bytes) {
  return bytes > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
}

int RuntimeIPhone::freeMemory() {
  uint64_t bytes = 0;
  if (!platform::availableMemoryBytes(&bytes)) {
    std::perror("getting user memory");
    return 0;
  }
  return saturateToInt(bytes);
}

int RuntimeIPhone::totalMemory() {
  uint64_t bytes = 0;
  if (!platform::physicalMemoryBytes(&bytes)) {
    std::perror("getting physical memory");
    return 0;
  }
  return saturateToInt(bytes);
}

bool RuntimeIPhone::eventLoop() { return Runtime::eventLoop(); }

void RuntimeIPhone::scheduleTimer(Timer* t, long delay) {
  addTimer(t);
  std::make_shared<CocoaTimer>()->scheduleOnce(t, static_cast<int>(delay));
}

void RuntimeIPhone::scheduleTimer(Timer* t, long delay, long period) {
  addTimer(t);
  std::make_shared<CocoaTimer>()->schedule(t, static_cast<int>(delay), static_cast<int>(period));
}

void RuntimeIPhone::scheduleTimerAtFixedRate(Timer* t, long delay, long period) {
  addTimer(t);
  std::make_shared<CocoaTimer>()->schedule(t, static_cast<int>(delay), static_cast<int>(period));
}

}  // namespace midp

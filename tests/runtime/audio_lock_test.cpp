#include <gtest/gtest.h>

#include <thread>

#include "iphone/microedition/media/Manager.h"

namespace {

bool freeForAnotherThread() {
  bool got = false;
  std::thread other([&] {
    got = midp::s_sharedAudioLock.try_lock();
    if (got) midp::s_sharedAudioLock.unlock();
  });
  other.join();
  return got;
}

TEST(AudioLock, IsRecursiveAndExcludesOtherThreads) {
  midp::aquireBusyLock();
  midp::aquireBusyLock();  // the holder takes it again
  EXPECT_FALSE(freeForAnotherThread());
  midp::releaseLock();
  EXPECT_FALSE(freeForAnotherThread());
  // The registry update needs no lock its caller may hold.
  midp::Manager::update();
  midp::releaseLock();
  EXPECT_TRUE(freeForAnotherThread());
}

}  // namespace

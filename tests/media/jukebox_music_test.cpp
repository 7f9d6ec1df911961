// The jukebox on the real sound manager, registry and streaming player, with
// CAF tracks on the hand-stepped output: what it plays, and where a
// suspended track comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "FakeAudioFile.h"
#include "SoundFiles.h"
#include "iphone/generic/JukeboxBGM.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"
#include "support/AppFolders.h"

namespace {

using mediatest::fakeSample;
namespace audio = platform::audio;

// Time that passes only when told to, or when a fade sleeps.
class StepClock : public MediaFadeClock {
 public:
  long long currentTimeMillis() override { return now.load(); }
  void sleep(long ms) override { now.fetch_add(ms); }
  std::atomic<long long> now{1000000};
};

const char* trackName(int media) {
  static const char* names[] = {"t0.caf", "t1.caf", "t2.caf", "t3.caf"};
  return media >= 0 && media < 4 ? names[media] : nullptr;
}

class JukeboxMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::setQueueOutput(audio::QueueOutput::Stepped);
    JukeboxBGM::setClock(&clock);
    MediaFadeThread::setClock(&clock);
    MediaManager::setMediaFileNameLookup(&trackName);
    // Ten seconds of 8,000 Hz mono whose frame f holds fakeSample(f).
    std::vector<int16_t> s(80000);
    for (size_t f = 0; f < s.size(); ++f) s[f] = fakeSample(static_cast<int64_t>(f));
    for (int m = 0; m < 4; ++m)
      ASSERT_TRUE(audio::writeSoundFile(folders.bundle + "/" + trackName(m), audio::FileKind::Caf,
                                        audio::SampleEncoding::Signed16, 1, 8000, s.data(), 80000));
    manager = new MediaManager(1);
    manager->setMusicGroup(0);
    manager->setVolume(1.0f);
    jukebox = new JukeboxBGM(manager, 0);
    for (int m = 0; m < 4; ++m) jukebox->addTrack(m);
  }
  void TearDown() override {
    delete jukebox;
    delete manager;
    mediatest::drainRegistry();
    MediaManager::setMediaFileNameLookup(nullptr);
    MediaFadeThread::setClock(nullptr);
    JukeboxBGM::setClock(nullptr);
    audio::setQueueOutput(audio::QueueOutput::Device);
  }
  // Waits until medium m plays at full volume (its fade-in is over).
  midp::PlayerIPhoneCoreAudio* playing(int m) {
    for (int i = 0; i < 10000; ++i) {
      if (manager->isMediaPlaying(0, m) && manager->getMediaVolume(0, m) == 100) {
        auto* p = dynamic_cast<midp::PlayerIPhoneCoreAudio*>(manager->groupPlayers->elementAt(0)->elementAt(m));
        if (p && p->getVolume() == 100) return p;
      }
      midp::Thread::yield();
    }
    return nullptr;
  }
  std::vector<int16_t> heard(midp::PlayerIPhoneCoreAudio* p, int frames) {
    std::vector<uint8_t> bytes;
    p->queue->step(frames, &bytes);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  void resumeAndUpdate() {
    jukebox->resume();
    clock.now.fetch_add(500);
    jukebox->update();
  }

  testsupport::AppFolders folders;
  StepClock clock;
  MediaManager* manager = nullptr;
  JukeboxBGM* jukebox = nullptr;
};

TEST_F(JukeboxMusic, SuspendedTrackComesBackWhereItWasCut) {
  resumeAndUpdate();
  ASSERT_NE(jukebox->getCurrentTrack(), nullptr);
  const int first = jukebox->getCurrentTrack()->media;  // a random one
  midp::PlayerIPhoneCoreAudio* p = playing(first);
  ASSERT_NE(p, nullptr);
  std::vector<int16_t> want;
  for (int f = 0; f < 4000; ++f) want.push_back(fakeSample(f));
  EXPECT_EQ(heard(p, 4000), want);  // half a second from its start

  jukebox->suspend();
  EXPECT_EQ(jukebox->startOffset, 500000);
  EXPECT_FALSE(manager->isMediaPlaying(0, first));
  EXPECT_EQ(manager->groupPlayers->elementAt(0)->elementAt(first), nullptr);  // freed

  resumeAndUpdate();
  p = playing(first);
  ASSERT_NE(p, nullptr);
  want.clear();
  for (int f = 4000; f < 4400; ++f) want.push_back(fakeSample(f));
  EXPECT_EQ(heard(p, 400), want);
  EXPECT_EQ(manager->getMediaTime(0, first), 550000);
}

}  // namespace

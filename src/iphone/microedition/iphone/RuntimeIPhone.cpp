/*
 * Answers memory queries, puts timers on CocoaTimer objects and switches the audio session on and
 * off. tearDownAudio() and resumeAudio() work as a pair through savedContext, both under the busy
 * lock, and otherAudioPlaying carries the result to other threads.
 */
#include "iphone/microedition/iphone/RuntimeIPhone.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "iphone/microedition/iphone/CocoaTimer.h"
#include "iphone/microedition/media/Manager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/log/Log.h"
#include "platform/memory/Memory.h"

namespace midp {

int RuntimeIPhone::saturateToInt(uint64_t bytes) {
  // Compared as 64 bits before narrowing: 3,221,225,472 bytes gives 2,147,483,647 instead of a
  // negative number.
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
  // Registered before scheduling, so the timer is already known when its task first runs.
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

void RuntimeIPhone::resumeAudio() {
  namespace audio = platform::audio;
  audio::AudioSession& session = audio::AudioSession::shared();
  aquireBusyLock();
  // Starts at 0, so a query that writes nothing counts as no other audio and selects the solo
  // category.
  uint32_t playing = 0;
  uint32_t size = sizeof playing;
  session.getProperty(audio::kPropertyOtherAudioIsPlaying, &size, &playing);
  otherAudioPlaying.store(playing != 0);
  // Ambient mixes with the audio already playing; solo ambient silences it.
  const uint32_t category = playing != 0 ? audio::kCategoryAmbientSound : audio::kCategorySoloAmbientSound;
  if (session.setProperty(audio::kPropertyAudioCategory, sizeof category, &category) != audio::kNoError) {
    platform::log("ERROR SETTING AUDIO CATEGORY!\n");
  }
  const double rate = 22050.0;
  if (session.setProperty(audio::kPropertyPreferredHardwareSampleRate, sizeof rate, &rate) != audio::kNoError) {
    platform::log("ERROR SETTING AUDIO SAMPLE RATE!\n");
  }
  if (session.setActive(true) != audio::kNoError) platform::log("ERROR SETTING AUDIO SESSION ACTIVE!\n");
  // Comes after activation, so OpenAL output resumes on an active session. The pointer is null
  // until a teardown has saved a context, and then the current one is left alone.
  if (savedContext) alcMakeContextCurrent(savedContext);
  releaseLock();
}

void RuntimeIPhone::tearDownAudio() {
  aquireBusyLock();
  // The context must be read before it is cleared, or resumeAudio() would have nothing to restore.
  // It is only detached, not destroyed, so its sources and buffers survive.
  savedContext = alcGetCurrentContext();
  alcMakeContextCurrent(nullptr);
  platform::audio::AudioSession::shared().setActive(false);
  // Stays true until resumeAudio() asks the session again, whatever is really playing.
  otherAudioPlaying.store(true);
  releaseLock();
}

void RuntimeIPhone::launchBrowser(const char* url) {
  if (!url) return;
  if (platform::Application* app = platform::Application::shared()) app->openURL(url);
}

}  // namespace midp

// Real samples mixed by OpenAL Soft's loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SoundFiles.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "support/AppFolders.h"

namespace {

using midp::PlayerIPhoneOpenAL;
namespace audio = platform::audio;

// Root mean square of the mixed stereo samples.
double rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Plays the sound at `volume` and mixes `frames` frames of it.
std::vector<int16_t> playAndRender(const std::string& name, int volume, int frames) {
  midp::Player* p = midp::Manager::createPlayer(new midp::String(name.c_str()));
  auto* effect = dynamic_cast<PlayerIPhoneOpenAL*>(p);
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  if (effect) {
    effect->prefetch();
    effect->setVolume(volume);
    effect->start();
    audio::renderLoopback(PlayerIPhoneOpenAL::sharedDevice(), out.data(), frames);
    effect->stop();
  }
  midp::DECREF(p);
  return out;
}

TEST(LoopbackRender, PlayedEffectIsHeardAndItsGainScalesIt) {
  testsupport::AppFolders folders;
  audio::setOutputMode(audio::OutputMode::Loopback);
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/tone.wav", 22050));

  std::vector<int16_t> silence(2205 * 2);
  midp::PlayerIPhoneOpenAL::createShared();
  ASSERT_TRUE(audio::renderLoopback(PlayerIPhoneOpenAL::sharedDevice(), silence.data(), 2205));
  EXPECT_LT(rms(silence), 4.0);  // nothing plays yet (the mixer dithers its output)

  double full = rms(playAndRender("tone.wav", 100, 4410));
  double half = rms(playAndRender("tone.wav", 50, 4410));
  EXPECT_GT(full, 1000.0);  // the tone has an RMS of about 11585 before panning
  EXPECT_NEAR(half / full, 0.5, 0.02);
  mediatest::resetAudio();
}

}  // namespace

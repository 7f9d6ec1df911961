// The generated engine loops: seamless, and mixed by OpenAL Soft's
// loopback device at a pitch factor their dominant frequency rises by it.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineSounds.h"
#include "iphone/generic/ResourceManager.h"
#include "media/SoundFiles.h"
#include "platform/audio/AudioFile.h"
#include "support/AppFolders.h"

namespace {

using midp::PlayerIPhoneOpenAL;
namespace audio = platform::audio;

constexpr int kRate = 22050;  // the effects' mixing rate

std::string mediaFile(int media) {
  return ResourceManager::RESOURCE_FILENAMES_LIST[ResourceManager::MEDIA_DATA_SETS[media][0]];
}

// The frequency (in 0.25 Hz steps between lo and hi) of the strongest
// component of the left channel.
double dominant(const std::vector<int16_t>& stereo, double lo, double hi) {
  const size_t n = stereo.size() / 2;
  double best = 0, bestHz = 0;
  for (double hz = lo; hz <= hi; hz += 0.25) {
    double re = 0, im = 0;
    const double w = 2 * M_PI * hz / kRate;
    for (size_t i = 0; i < n; ++i) {
      // A Hann window keeps the neighbouring harmonics out.
      const double win = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1));
      re += win * stereo[2 * i] * std::cos(w * static_cast<double>(i));
      im += win * stereo[2 * i] * std::sin(w * static_cast<double>(i));
    }
    const double p = re * re + im * im;
    if (p > best) {
      best = p;
      bestHz = hz;
    }
  }
  return bestHz;
}

// Loops the sound at a pitch factor and mixes `frames` frames of it (after
// a short lead-in).
std::vector<int16_t> render(const std::string& name, float pitch, int frames) {
  midp::Player* p = midp::Manager::createPlayer(new midp::String(name.c_str()));
  auto* effect = dynamic_cast<PlayerIPhoneOpenAL*>(p);
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  if (effect) {
    effect->prefetch();
    effect->setLoopCount(-1);
    effect->setPitchFactor(pitch);
    effect->setVolume(100);
    effect->start();
    std::vector<int16_t> lead(1024 * 2);
    audio::renderLoopback(PlayerIPhoneOpenAL::sharedDevice(), lead.data(), 1024);
    audio::renderLoopback(PlayerIPhoneOpenAL::sharedDevice(), out.data(), frames);
    effect->stop();
  }
  midp::DECREF(p);
  return out;
}

TEST(EngineLoops, EveryLayerIsASeamlessLoopOfWholePeriods) {
  for (int media : {43, 44, 45, 46, 50, 51, 52, 107, 108, 109}) {
    const std::string path = std::string(DEMO_BUNDLE_PATH) + "/" + mediaFile(media);
    std::unique_ptr<audio::AudioFile> file = audio::AudioFile::open(path);
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(file->dataFormat().channelsPerFrame, 1u);
    ASSERT_EQ(file->dataFormat().bitsPerChannel, 16u);
    ASSERT_EQ(file->dataFormat().sampleRate, kRate);
    std::vector<int16_t> s(static_cast<size_t>(file->frameCount()));
    uint32_t packets = static_cast<uint32_t>(s.size()), bytes = 0;
    ASSERT_TRUE(file->readPackets(0, &packets, s.data(), &bytes, nullptr));
    ASSERT_EQ(packets, s.size());
    ASSERT_EQ(s.size(), static_cast<size_t>(kRate / 2)) << path;
    const int hz = demodata::engineLoopFundamental(media);
    ASSERT_GT(hz, 0);
    EXPECT_EQ(hz % 2, 0) << media;
    // The sample after the last is the first: the join is as smooth as any
    // step inside the loop.
    int steepest = 0;
    for (size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), steepest) << media;
  }
  // The three layers of a set differ in pitch.
  EXPECT_LT(demodata::engineLoopFundamental(52), demodata::engineLoopFundamental(51));
  EXPECT_LT(demodata::engineLoopFundamental(51), demodata::engineLoopFundamental(50));
}

TEST(EngineLoops, APitchFactorRaisesTheDominantFrequency) {
  testsupport::AppFolders folders;
  audio::setOutputMode(audio::OutputMode::Loopback);
  const int media = 52;  // the first car's low layer
  const std::string name = mediaFile(media);
  std::filesystem::copy_file(std::string(DEMO_BUNDLE_PATH) + "/" + name, folders.bundle + "/" + name);
  PlayerIPhoneOpenAL::createShared();
  ASSERT_NE(PlayerIPhoneOpenAL::sharedDevice(), nullptr);
  const double f0 = demodata::engineLoopFundamental(media);
  const double base = dominant(render(name, 1.0f, 8192), f0 * 0.5, f0 * 2.2);
  const double raised = dominant(render(name, 1.5f, 8192), f0 * 0.5, f0 * 2.2);
  EXPECT_NEAR(base, f0, f0 * 0.03);
  EXPECT_NEAR(raised / base, 1.5, 0.05);
  mediatest::resetAudio();
}

}  // namespace

// Sound files for the media tests, written into a temporary bundle.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/EffectsOutput.h"

namespace mediatest {

// `frames` frames of a sine at `hz` on every channel, amplitude `amp` (0..1).
inline std::vector<int16_t> sine(int frames, int channels, int rate, double hz, double amp) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(32767.0 * amp * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

inline bool writeSine(const std::string& path, int frames, int channels = 1, int rate = 22050,
                      platform::audio::SampleEncoding enc = platform::audio::SampleEncoding::Signed16,
                      platform::audio::FileKind kind = platform::audio::FileKind::Wave) {
  std::vector<int16_t> s = sine(frames, channels, rate, 440.0, 0.5);
  return platform::audio::writeSoundFile(path, kind, enc, channels, rate, s.data(), frames);
}

// Updates the registry until it holds nothing that only it references.
inline void drainRegistry() {
  for (int i = 0; i < 4; ++i) midp::Manager::update();
}

// Puts the shared OpenAL state and the output back as a test found them.
inline void resetAudio() {
  drainRegistry();
  midp::PlayerIPhoneOpenAL::destroyShared();
  platform::audio::setOutputMode(platform::audio::OutputMode::System);
}

}  // namespace mediatest

// The menu scene's own sounds: the 17 media of sound group 1 that it loads
// with the interface sounds, each a short tone of its own pitch (WAVE).
#include <cmath>
#include <cstdint>
#include <vector>

#include "Areas.h"
#include "iphone/generic/ResourceManager.h"
#include "platform/audio/AudioFile.h"

namespace demodata {

namespace {

constexpr int kRate = 22050;
// Media ids of the menu's sounds, as the menu scene loads them.
constexpr int kMenuSounds[17] = {8, 9, 10, 13, 11, 12, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// A sine tone with a short fade at both ends.
std::vector<int16_t> tone(double hz, double seconds) {
  std::vector<int16_t> out;
  const int n = static_cast<int>(seconds * kRate);
  const int fade = kRate / 100;
  for (int i = 0; i < n; ++i) {
    double a = 0.4;
    if (i < fade) a *= static_cast<double>(i) / fade;
    if (n - 1 - i < fade) a *= static_cast<double>(n - 1 - i) / fade;
    out.push_back(static_cast<int16_t>(std::lround(a * 32767.0 * std::sin(2 * M_PI * hz * i / kRate))));
  }
  return out;
}

}  // namespace

bool writeMenuData(const Bundle& bundle) {
  for (int i = 0; i < 17; ++i) {
    const int resource = ResourceManager::MEDIA_DATA_SETS[kMenuSounds[i]][0];
    const char* name = resourceName(resource);
    if (!name) return fail("no file name for the menu sound %d", kMenuSounds[i]);
    // A semitone apart from 330 Hz up, a little longer each.
    const std::vector<int16_t> s = tone(330.0 * std::pow(2.0, i / 12.0), 0.1 + 0.01 * i);
    if (!platform::audio::writeSoundFile(bundle.path(name), platform::audio::FileKind::Wave,
                                         platform::audio::SampleEncoding::Signed16, 1, kRate, s.data(),
                                         static_cast<int64_t>(s.size())))
      return fail("cannot write %s", name);
  }
  return true;
}

}  // namespace demodata

// The bundle's sounds, music and movie: the nine interface sounds as short
// tones of their own pitch (WAVE), the four music tracks as a few seconds of
// a simple tune each (CAF), and the opening movie.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Areas.h"
#include "platform/audio/AudioFile.h"
#include "platform/media/MovieWriter.h"

namespace demodata {

namespace {

constexpr int kRate = 22050;

// A sine tone with a short fade at both ends, so that it starts and stops
// without a click.
void addTone(std::vector<int16_t>& out, double hz, double seconds, double level) {
  const int n = static_cast<int>(seconds * kRate);
  const int fade = std::min(n / 4, kRate / 100);
  for (int i = 0; i < n; ++i) {
    double a = level;
    if (i < fade) a *= static_cast<double>(i) / fade;
    if (n - 1 - i < fade) a *= static_cast<double>(n - 1 - i) / fade;
    out.push_back(static_cast<int16_t>(std::lround(a * 32767.0 * std::sin(2 * M_PI * hz * i / kRate))));
  }
}

bool writeSound(const Bundle& bundle, int resource, platform::audio::FileKind kind,
                const std::vector<int16_t>& samples) {
  const char* name = resourceName(resource);
  if (!name) return fail("no file name for resource %d", resource);
  if (!platform::audio::writeSoundFile(bundle.path(name), kind, platform::audio::SampleEncoding::Signed16, 1, kRate,
                                       samples.data(), static_cast<int64_t>(samples.size())))
    return fail("cannot write %s", name);
  return true;
}

// The interface sounds' resources (media 23, 4, 5, 7, 6, 19, 20, 14, 15).
constexpr int kInterfaceSounds[9] = {476, 387, 459, 463, 460, 395, 396, 461, 462};
// The music tracks' resources (media 0 to 3).
constexpr int kMusicTracks[4] = {372, 373, 374, 375};
// The movie of event (0, 0)'s second cut-scene.
constexpr int kOpeningMovie = 539;

}  // namespace

bool writeMedia(const Bundle& bundle) {
  // Each interface sound its own pitch, a fifth of a second or less.
  for (int i = 0; i < 9; ++i) {
    std::vector<int16_t> s;
    addTone(s, 440.0 * std::pow(2.0, i / 4.0), 0.08 + 0.01 * i, 0.5);
    if (!writeSound(bundle, kInterfaceSounds[i], platform::audio::FileKind::Wave, s)) return false;
  }
  // Each track a four-note phrase on its own root, played over four seconds.
  const double steps[4] = {0, 4, 7, 12};
  for (int t = 0; t < 4; ++t) {
    std::vector<int16_t> s;
    const double root = 220.0 * std::pow(2.0, 2 * t / 12.0);
    for (int bar = 0; bar < 4; ++bar)
      for (double step : steps) addTone(s, root * std::pow(2.0, step / 12.0), 0.25, 0.3);
    if (!writeSound(bundle, kMusicTracks[t], platform::audio::FileKind::Caf, s)) return false;
  }
  // Two seconds of changing colour with a tone.
  platform::media::MovieContent movie;
  movie.frames = 20;
  movie.fps = 10;
  movie.colours = {0x102040, 0x204080, 0x4080C0, 0x80C0FF, 0xC08040};
  movie.sound = true;
  const char* name = resourceName(kOpeningMovie);
  if (!platform::media::writeMovie(bundle.path(name), movie)) return fail("cannot write %s", name);
  return true;
}

}  // namespace demodata

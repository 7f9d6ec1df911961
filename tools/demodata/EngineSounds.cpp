// The race's car sounds as generated 16-bit mono WAVE files: every engine
// set the cars name and the general engine layers as seamless loops of a
// harmonic-rich tone with firing pulses (a whole number of periods, so a
// change of pitch is heard as a pitch change), the turbo whine, the gear
// clicks, the sirens, the tunnel whoosh and the horn.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Areas.h"
#include "EngineSounds.h"
#include "iphone/generic/ResourceManager.h"
#include "platform/audio/AudioFile.h"

namespace demodata {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

using Samples = std::vector<int16_t>;

int16_t sample(double v) {
  const double s = std::lround(v * 32767.0);
  return static_cast<int16_t>(s > 32767 ? 32767 : (s < -32767 ? -32767 : s));
}

// `samples` samples of a tone of `periods` whole periods: falling
// harmonics of the fundamental (the strongest) and a short firing pulse at
// the start of every period.
Samples engineLoop(int samples, int periods, int harmonics, double pulse) {
  Samples out;
  out.reserve(static_cast<size_t>(samples));
  double norm = 0;
  for (int h = 1; h <= harmonics; ++h) norm += 1.0 / h;
  norm += pulse;
  for (int i = 0; i < samples; ++i) {
    // Position within the period, exactly periodic over the loop.
    const double u = static_cast<double>((static_cast<int64_t>(i) * periods) % samples) / samples;
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(kTwoPi * h * u) / h;
    v += pulse * std::exp(-u * 14.0) * std::sin(kTwoPi * 3.0 * u);
    out.push_back(sample(0.7 * v / norm));
  }
  return out;
}

// A sine whose frequency follows `hz(t)` (t in 0..1 over the sound), with
// short fades at both ends unless it loops.
template <class F>
Samples sweep(double seconds, F hz, double level, bool loops) {
  const int n = static_cast<int>(seconds * kRate);
  const int fade = loops ? 0 : kRate / 100;
  Samples out;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double a = level;
    if (i < fade) a *= static_cast<double>(i) / fade;
    if (n - 1 - i < fade) a *= static_cast<double>(n - 1 - i) / fade;
    phase += kTwoPi * hz(static_cast<double>(i) / n) / kRate;
    out.push_back(sample(a * std::sin(phase)));
  }
  return out;
}

// Noise from a fixed generator through a one-pole low-pass whose cut-off
// swells and falls: a whoosh.
Samples whoosh(double seconds) {
  const int n = static_cast<int>(seconds * kRate);
  Samples out;
  uint32_t state = 0x2545F491u;
  double y = 0;
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    const double t = static_cast<double>(i) / n;
    const double env = std::sin(3.141592653589793 * t);
    const double k = 0.02 + 0.3 * env;
    y += k * (noise - y);
    out.push_back(sample(1.6 * env * y));
  }
  return out;
}

// Two clicks of a gear: a decaying burst of a low tone.
Samples click(double hz) {
  const int n = kRate / 10;
  Samples out;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::exp(-t * 90.0) + 0.6 * (t > 0.04 ? std::exp(-(t - 0.04) * 120.0) : 0.0);
    out.push_back(sample(0.6 * env * std::sin(kTwoPi * hz * t)));
  }
  return out;
}

bool writeMediaSound(const Bundle& bundle, int media, const Samples& s) {
  if (media < 0 || media >= ResourceManager::MEDIA_COUNT) return fail("no media %d", media);
  const int resource = ResourceManager::MEDIA_DATA_SETS[media][0];
  const char* name = resourceName(resource);
  if (!name) return fail("no file name for resource %d", resource);
  if (!platform::audio::writeSoundFile(bundle.path(name), platform::audio::FileKind::Wave,
                                       platform::audio::SampleEncoding::Signed16, 1, kRate, s.data(),
                                       static_cast<int64_t>(s.size())))
    return fail("cannot write %s", name);
  return true;
}

// Half a second at 22050 Hz: fundamentals in steps of 2 Hz fit it exactly.
constexpr int kLoopSamples = kRate / 2;

}  // namespace

int engineLoopFundamental(int media) {
  // Media 50-109: the cars' sets (high, medium, low) in threes; 43-46 the
  // general idle, low, medium and high layers.
  if (media >= 43 && media <= 46) {
    const int hz[4] = {36, 48, 72, 104};
    return hz[media - 43];
  }
  if (media < 50 || media > 109) return 0;
  const int set = (media - 50) / 3;
  const int layer = (media - 50) % 3;  // 0 high, 1 medium, 2 low
  const int base = 44 + 2 * (set % 10);  // the low layer, 44-62 Hz
  const int tenths[3] = {25, 15, 10};     // high 2.5x, medium 1.5x the low
  return base * tenths[layer] / 20 * 2;   // even, so half a second holds whole periods
}

bool writeEngineSounds(const Bundle& bundle) {
  for (int media = 43; media <= 46; ++media) {
    const int hz = engineLoopFundamental(media);
    if (!writeMediaSound(bundle, media, engineLoop(kLoopSamples, hz / 2, 10, 0.5))) return false;
  }
  for (int media = 50; media <= 109; ++media) {
    const int hz = engineLoopFundamental(media);
    const int layer = (media - 50) % 3;
    const int harmonics = layer == 0 ? 14 : (layer == 1 ? 10 : 7);
    const double pulse = layer == 2 ? 0.9 : 0.5;
    if (!writeMediaSound(bundle, media, engineLoop(kLoopSamples, hz / 2, harmonics, pulse))) return false;
  }
  // Gear up and down: the up click higher.
  if (!writeMediaSound(bundle, 47, click(180.0))) return false;
  if (!writeMediaSound(bundle, 48, click(120.0))) return false;
  // The turbo: a whine of whole periods with a slow wobble, looping.
  if (!writeMediaSound(bundle, 49, sweep(0.5, [](double t) { return 2200.0 + 40.0 * std::sin(kTwoPi * t); }, 0.3,
                                         true)))
    return false;
  // Sirens: the long wail, the short yelp loop, two manual wails, the horn.
  if (!writeMediaSound(bundle, 122, sweep(2.0, [](double t) { return 650.0 + 550.0 * std::sin(3.14159265 * t); },
                                          0.5, false)))
    return false;
  if (!writeMediaSound(bundle, 123,
                       sweep(0.5, [](double t) { return 800.0 + 500.0 * std::fabs(std::sin(kTwoPi * t)); }, 0.5,
                             false)))
    return false;
  if (!writeMediaSound(bundle, 124, sweep(1.2, [](double t) { return 500.0 + 900.0 * t; }, 0.5, false))) return false;
  if (!writeMediaSound(bundle, 125, sweep(1.0, [](double t) { return 1400.0 - 800.0 * t; }, 0.5, false)))
    return false;
  if (!writeMediaSound(bundle, 126, sweep(0.6, [](double t) { return t < 0.5 ? 420.0 : 350.0; }, 0.5, false)))
    return false;
  // The tunnel whoosh and the civilian horn.
  if (!writeMediaSound(bundle, 136, whoosh(1.0))) return false;
  Samples horn = sweep(0.5, [](double) { return 410.0; }, 0.3, false);
  const Samples second = sweep(0.5, [](double) { return 520.0; }, 0.3, false);
  for (size_t i = 0; i < horn.size() && i < second.size(); ++i)
    horn[i] = static_cast<int16_t>(horn[i] + second[i]);
  return writeMediaSound(bundle, 147, horn);
}

}  // namespace demodata

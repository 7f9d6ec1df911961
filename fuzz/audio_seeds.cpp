// Seeds of audio_fuzz: short sounds written by the platform's sound writer
// in every container and encoding it stores, and the bundle's short ones.
#include <cmath>
#include <string>
#include <vector>

#include "SeedSupport.h"
#include "platform/audio/AudioFile.h"

// Fills one buffer with a sine wave, stores it once per row of a table of container, encoding and
// channel count, then adds the bundle's own short sounds. The exit code tells only whether the
// generated files were written, as the results of the two bundle copies are not looked at.
int main(int argc, char** argv) {
  using platform::audio::FileKind;
  using platform::audio::SampleEncoding;
  std::string dir = fuzzsupport::seedFolder(argc, argv, "audio_seeds");
  struct Seed {
    const char* name;
    FileKind kind;
    SampleEncoding encoding;
    int channels;
  };
  const Seed seeds[] = {
      {"u8.wav", FileKind::Wave, SampleEncoding::Unsigned8, 1},
      {"s16-stereo.wav", FileKind::Wave, SampleEncoding::Signed16, 2},
      {"s24.wav", FileKind::Wave, SampleEncoding::Signed24, 1},
      {"f32.caf", FileKind::Caf, SampleEncoding::Float32, 1},
      {"ulaw.caf", FileKind::Caf, SampleEncoding::ULaw, 2},
      {"alac.caf", FileKind::Caf, SampleEncoding::Alac16, 1},
  };
  constexpr int FRAMES = 300;
  std::vector<int16_t> samples(2 * FRAMES);
  // Room for two channels gives 600 values; a peak of 8000 stays well inside int16_t, so the cast
  // cannot overflow.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(0.05 * i));
  bool ok = true;
  for (const Seed& s : seeds)
    ok = platform::audio::writeSoundFile(dir + "/" + s.name, s.kind, s.encoding, s.channels, 8000, samples.data(),
                                         FRAMES) &&
         ok;
  fuzzsupport::copyBundleFiles(dir, ".wav", 32768);
  fuzzsupport::copyBundleFiles(dir, ".caf", 32768);
  return ok ? 0 : 1;
}

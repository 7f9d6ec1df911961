// Audio files read through libsndfile: the container, how the samples are
// stored, and the sample bytes in a layout OpenAL and the output queues take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}

// Sample encodings (stored or delivered).
constexpr uint32_t kFormatLinearPCM = fourCC('l', 'p', 'c', 'm');
constexpr uint32_t kFormatCompressed = fourCC('c', 'o', 'm', 'p');  // any encoding that is not linear PCM

// Flags of delivered data.
constexpr uint32_t kFormatFlagIsSignedInteger = 1u << 2;
constexpr uint32_t kFormatFlagIsPacked = 1u << 3;

enum class Container { Wave, Caf, Other };

// A stream description: one packet is one frame of interleaved samples.
struct AudioFormat {
  double sampleRate = 0;
  uint32_t formatID = 0;
  uint32_t formatFlags = 0;
  uint32_t bytesPerPacket = 0;
  uint32_t framesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t channelsPerFrame = 0;
  uint32_t bitsPerChannel = 0;
};

class AudioFile {
 public:
  // Opens a file libsndfile can read; null for a missing, unreadable or
  // damaged file, or one without audio.
  static std::unique_ptr<AudioFile> open(const std::string& path);
  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  Container container() const { return m_container; }
  // kFormatLinearPCM when the file stores uncompressed integer or float
  // samples, else kFormatCompressed.
  uint32_t storedFormatID() const { return m_storedFormatID; }
  // The layout readBytes delivers: linear PCM, 1 or 2 interleaved channels,
  // 8-bit unsigned (8-bit files as stored) or 16-bit signed native-endian.
  // Wider samples are converted to 16 bits; of more than two channels the
  // front pair (the first two) is kept.
  const AudioFormat& dataFormat() const { return m_format; }
  int64_t frameCount() const { return m_frames; }
  // Bytes of delivered data: frameCount() * dataFormat().bytesPerFrame.
  int64_t audioDataByteCount() const { return m_frames * m_format.bytesPerFrame; }

  // Copies up to n delivered bytes starting at byte `offset` into dst.
  // Returns the count copied: 0 at or past the end (or for n <= 0), fewer
  // than asked when the file ends early, -1 on a read error.
  int64_t readBytes(int64_t offset, int64_t n, void* dst);

 private:
  AudioFile() = default;
  bool readFramesAt(int64_t frame);

  void* m_sndfile = nullptr;  // SNDFILE*
  Container m_container = Container::Other;
  uint32_t m_storedFormatID = kFormatCompressed;
  AudioFormat m_format;
  int m_fileChannels = 0;
  bool m_raw8 = false;  // 8-bit samples handed over as stored
  int64_t m_frames = 0;
  int64_t m_position = -1;  // next frame libsndfile reads, -1 when unknown
};

// How writeSoundFile stores the samples.
enum class FileKind { Wave, Caf };
enum class SampleEncoding { Unsigned8, Signed16, Signed24, Float32, ULaw };

// Writes interleaved 16-bit samples as a WAVE or CAF file in the given
// encoding; false when the file cannot be written. For tests and for
// generated data sets.
bool writeSoundFile(const std::string& path, FileKind kind, SampleEncoding encoding, int channels, int sampleRate,
                    const int16_t* samples, int64_t frames);

}  // namespace platform::audio

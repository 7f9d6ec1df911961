// Audio files read through libsndfile: the container, how the samples are
// stored, and the sample bytes in a layout OpenAL and the output queues take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// One packet of variable-rate data inside a buffer of packets.
struct PacketDescription {
  int64_t startOffset = 0;  // bytes from the start of the buffer
  uint32_t variableFramesInPacket = 0;
  uint32_t dataByteSize = 0;
};

// An open audio file. open() gives the libsndfile reader; tests derive their
// own files from this class (every call has a harmless default).
class AudioFile {
 public:
  // Opens a file libsndfile can read; null for a missing, unreadable or
  // damaged file, or one without audio.
  static std::unique_ptr<AudioFile> open(const std::string& path);
  virtual ~AudioFile() = default;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  virtual Container container() const { return Container::Other; }
  // kFormatLinearPCM when the file stores uncompressed integer or float
  // samples, else kFormatCompressed.
  virtual uint32_t storedFormatID() const { return kFormatCompressed; }
  // The layout the reads deliver. The libsndfile reader delivers linear PCM,
  // 1 or 2 interleaved channels, 8-bit unsigned (8-bit files as stored) or
  // 16-bit signed native-endian, whatever the file stores (ALAC, u-law, wider
  // PCM...); of more than two channels the front pair (the first two) is
  // kept. One packet is one frame.
  virtual const AudioFormat& dataFormat() const { return m_format; }
  virtual int64_t frameCount() const { return 0; }
  // Bytes of delivered data: frameCount() * dataFormat().bytesPerFrame.
  int64_t audioDataByteCount() const { return frameCount() * dataFormat().bytesPerFrame; }

  // Copies up to n delivered bytes starting at byte `offset` into dst.
  // Returns the count copied: 0 at or past the end (or for n <= 0), fewer
  // than asked when the file ends early, -1 on a read error.
  virtual int64_t readBytes(int64_t offset, int64_t n, void* dst) {
    (void)offset, (void)n, (void)dst;
    return 0;
  }

  // Packets of delivered data in the file.
  virtual int64_t audioDataPacketCount() const { return 0; }
  // The largest packet in bytes; 0 when the file does not know.
  virtual uint32_t packetSizeUpperBound() const { return 0; }
  // Codec set-up data and channel layout the output needs besides the
  // format; empty when there is none (decoded PCM needs neither).
  virtual std::vector<uint8_t> magicCookie() const { return {}; }
  virtual std::vector<uint8_t> channelLayout() const { return {}; }

  // Reads up to *ioPackets packets from packet `startPacket` into dst (room
  // for their bytes is the caller's affair: packetSizeUpperBound() each).
  // Stores the packets read in *ioPackets and their bytes in *outBytes, and
  // for variable-rate data one description per packet when `descriptions`
  // is given. 0 packets at or past the end. False on a read error (nothing
  // read).
  virtual bool readPackets(int64_t startPacket, uint32_t* ioPackets, void* dst, uint32_t* outBytes,
                           PacketDescription* descriptions) {
    (void)startPacket, (void)dst, (void)descriptions;
    *ioPackets = 0;
    *outBytes = 0;
    return true;
  }

 protected:
  AudioFile() = default;
  AudioFormat m_format;
};

// How writeSoundFile stores the samples.
enum class FileKind { Wave, Caf };
enum class SampleEncoding { Unsigned8, Signed16, Signed24, Float32, ULaw, Alac16 };  // ALAC: CAF only

// Writes interleaved 16-bit samples as a WAVE or CAF file in the given
// encoding; false when the file cannot be written. For tests and for
// generated data sets.
bool writeSoundFile(const std::string& path, FileKind kind, SampleEncoding encoding, int channels, int sampleRate,
                    const int16_t* samples, int64_t frames);

}  // namespace platform::audio

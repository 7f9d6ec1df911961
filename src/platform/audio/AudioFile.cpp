/*
 * Decodes sound files through libsndfile into interleaved PCM, and writes 16-bit samples out in a
 * chosen encoding. open settles the delivered format and the frame count, and the reads rely on
 * both. readPackets turns packets into a byte range for readBytes, which seeks, decodes chunk by
 * chunk and copies out the bytes asked for. m_position mirrors libsndfile's read place without a
 * lock, so reads on one object must not run at the same time.
 */
#include "platform/audio/AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::audio {

namespace {

SNDFILE* sf(void* p) { return static_cast<SNDFILE*>(p); }

// Bytes one stored sample takes, 0 for encodings that are not linear PCM.
int storedPcmBytes(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

long long fileSizeOf(const std::string& path) {
  struct stat st;
  // Anything but a regular file gives -1, which open turns into null just as it does an empty
  // file.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

// Frames decoded per step, which bounds the temporary buffers however large the read is.
constexpr int kChunkFrames = 4096;

class SoundFile : public AudioFile {
 public:
  ~SoundFile() override;

  Container container() const override { return m_container; }
  uint32_t storedFormatID() const override { return m_storedFormatID; }
  int64_t frameCount() const override { return m_frames; }
  int64_t readBytes(int64_t offset, int64_t n, void* dst) override;
  int64_t audioDataPacketCount() const override { return m_frames; }
  uint32_t packetSizeUpperBound() const override { return m_format.bytesPerPacket; }
  bool readPackets(int64_t startPacket, uint32_t* ioPackets, void* dst, uint32_t* outBytes,
                   PacketDescription* descriptions) override;

 private:
  friend class AudioFile;
  bool readFramesAt(int64_t frame);

  void* m_sndfile = nullptr;  // SNDFILE*
  Container m_container = Container::Other;
  uint32_t m_storedFormatID = kFormatCompressed;
  int m_fileChannels = 0;
  bool m_raw8 = false;  // 8-bit samples handed over as stored
  int64_t m_frames = 0;
  int64_t m_position = -1;  // next frame libsndfile reads, -1 when unknown
};

}  // namespace

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path) {
  long long size = fileSizeOf(path);
  if (size <= 0) return nullptr;
  SF_INFO info;
  // libsndfile wants the format field zero when it opens a file for reading.
  std::memset(&info, 0, sizeof info);
  SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
  if (!handle) return nullptr;
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
    sf_close(handle);
    return nullptr;
  }

  std::unique_ptr<SoundFile> f(new SoundFile());
  // From here the object owns the handle and its destructor closes it.
  f->m_sndfile = handle;
  int major = info.format & SF_FORMAT_TYPEMASK;
  int subtype = info.format & SF_FORMAT_SUBMASK;
  if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX)
    f->m_container = Container::Wave;
  else if (major == SF_FORMAT_CAF)
    f->m_container = Container::Caf;
  int pcmBytes = storedPcmBytes(subtype);
  f->m_storedFormatID = pcmBytes > 0 ? kFormatLinearPCM : kFormatCompressed;
  f->m_fileChannels = info.channels;

  // A header may announce more samples than the file holds: stored PCM
  // cannot have more frames than its bytes allow.
  int64_t frames = info.frames;
  // A 16-bit stereo file of 48044 bytes is held to 48044 / 4 = 12011 frames, even if its header
  // claims a million. The size includes the header, so the bound is slightly generous.
  if (pcmBytes > 0) frames = std::min<int64_t>(frames, size / (static_cast<int64_t>(pcmBytes) * info.channels));
  f->m_frames = frames;
  f->m_position = 0;

  int channels = std::min(info.channels, 2);
  // Raw reads copy whole stored frames and cannot drop channels, so 8-bit files with more than two
  // channels take the 16-bit path.
  f->m_raw8 = subtype == SF_FORMAT_PCM_U8 && info.channels <= 2;
  int bits = f->m_raw8 ? 8 : 16;
  AudioFormat& fmt = f->m_format;
  fmt.sampleRate = info.samplerate;
  fmt.formatID = kFormatLinearPCM;
  fmt.formatFlags = kFormatFlagIsPacked | (bits == 16 ? kFormatFlagIsSignedInteger : 0);
  fmt.bytesPerFrame = static_cast<uint32_t>(channels * bits / 8);
  fmt.bytesPerPacket = fmt.bytesPerFrame;
  fmt.framesPerPacket = 1;
  fmt.channelsPerFrame = static_cast<uint32_t>(channels);
  fmt.bitsPerChannel = static_cast<uint32_t>(bits);
  return f;
}

SoundFile::~SoundFile() {
  if (m_sndfile) sf_close(sf(m_sndfile));
}

bool SoundFile::readFramesAt(int64_t frame) {
  // Consecutive reads go on where the last one ended and need no seek.
  if (m_position == frame) return true;
  sf_count_t at = sf_seek(sf(m_sndfile), frame, SEEK_SET);
  // After a failed seek the place is unknown, and -1 makes the next read seek again.
  m_position = at < 0 ? -1 : at;
  return at == frame;
}

int64_t SoundFile::readBytes(int64_t offset, int64_t n, void* dst) {
  int64_t total = audioDataByteCount();
  if (n <= 0 || offset < 0 || offset >= total || !dst) return 0;
  n = std::min(n, total - offset);
  const int64_t bpf = m_format.bytesPerFrame;
  // At 4 bytes per frame, offset 10 starts in frame 2 with 2 bytes to skip.
  int64_t frame = offset / bpf;
  int64_t skip = offset % bpf;
  if (!readFramesAt(frame)) return -1;

  unsigned char* out = static_cast<unsigned char*>(dst);
  int64_t copied = 0;
  std::vector<unsigned char> staging(static_cast<size_t>(kChunkFrames * bpf));
  std::vector<short> wide;
  // libsndfile decodes all channels of the file, so this buffer is sized by the file's count and
  // not by the delivered one.
  if (!m_raw8) wide.resize(static_cast<size_t>(kChunkFrames) * m_fileChannels);
  while (copied < n) {
    // Rounded up to cover part frames at both ends: skip 2 with 5 bytes left at 4 per frame gives
    // (2 + 5 + 3) / 4 = 2 frames.
    int64_t wanted = std::min<int64_t>(kChunkFrames, (skip + (n - copied) + bpf - 1) / bpf);
    // Keeps to the frame count from open, which can be lower than the one libsndfile goes by.
    wanted = std::min<int64_t>(wanted, m_frames - m_position);
    if (wanted <= 0) break;
    int64_t got;
    if (m_raw8) {
      // Here a delivered frame is exactly a stored one, so the byte count is a whole number of
      // frames, as libsndfile requires.
      got = sf_read_raw(sf(m_sndfile), staging.data(), wanted * bpf) / bpf;
    } else {
      got = sf_readf_short(sf(m_sndfile), wide.data(), wanted);
      short* s16 = reinterpret_cast<short*>(staging.data());
      int outChannels = static_cast<int>(m_format.channelsPerFrame);
      for (int64_t i = 0; i < got; ++i)
        for (int c = 0; c < outChannels; ++c) s16[i * outChannels + c] = wide[i * m_fileChannels + c];
    }
    if (got <= 0) {
      // The place is no longer certain, so the next read seeks. Bytes copied by earlier chunks are
      // still returned; an error gives -1 only when there are none.
      m_position = -1;
      if (sf_error(sf(m_sndfile)) != SF_ERR_NO_ERROR && copied == 0) return -1;
      break;
    }
    m_position += got;
    // At least one frame came in and skip is shorter than a frame, so this is above 0 and the loop
    // moves forward.
    int64_t avail = got * bpf - skip;
    int64_t take = std::min(avail, n - copied);
    std::memcpy(out + copied, staging.data() + skip, static_cast<size_t>(take));
    copied += take;
    // Only the first chunk can begin inside a frame.
    skip = 0;
  }
  return copied;
}

bool SoundFile::readPackets(int64_t startPacket, uint32_t* ioPackets, void* dst, uint32_t* outBytes,
                            PacketDescription*) {
  const int64_t bpf = m_format.bytesPerFrame;
  // Taken before the outputs are zeroed, so the early return and the error path both report 0
  // packets and 0 bytes.
  uint32_t wanted = *ioPackets;
  *ioPackets = 0;
  *outBytes = 0;
  if (startPacket < 0 || wanted == 0 || startPacket >= m_frames) return true;
  int64_t got = readBytes(startPacket * bpf, static_cast<int64_t>(wanted) * bpf, dst);
  if (got < 0) return false;
  *ioPackets = static_cast<uint32_t>(got / bpf);
  *outBytes = static_cast<uint32_t>(*ioPackets * bpf);
  return true;
}

bool writeSoundFile(const std::string& path, FileKind kind, SampleEncoding encoding, int channels, int sampleRate,
                    const int16_t* samples, int64_t frames) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.channels = channels;
  info.samplerate = sampleRate;
  int subtype = SF_FORMAT_PCM_16;
  switch (encoding) {
    case SampleEncoding::Unsigned8:
      // WAVE holds 8-bit samples unsigned and CAF holds them signed. Such a CAF file therefore
      // reads back as 16-bit here, since only unsigned 8-bit data is delivered raw.
      subtype = kind == FileKind::Wave ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
      break;
    case SampleEncoding::Signed16:
      subtype = SF_FORMAT_PCM_16;
      break;
    case SampleEncoding::Signed24:
      subtype = SF_FORMAT_PCM_24;
      break;
    case SampleEncoding::Float32:
      subtype = SF_FORMAT_FLOAT;
      break;
    case SampleEncoding::ULaw:
      subtype = SF_FORMAT_ULAW;
      break;
    case SampleEncoding::Alac16:
      subtype = SF_FORMAT_ALAC_16;
      break;
  }
  info.format = (kind == FileKind::Wave ? SF_FORMAT_WAV : SF_FORMAT_CAF) | subtype;
  // Turns down pairs such as ALAC in WAVE before sf_open can create or truncate the file.
  if (!sf_format_check(&info)) return false;
  SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!handle) return false;
  bool ok = sf_writef_short(handle, samples, frames) == frames;
  // sf_close stands first so that the handle is closed even after a short write; a failure to
  // close also counts as a failed write.
  return sf_close(handle) == 0 && ok;
}

}  // namespace platform::audio

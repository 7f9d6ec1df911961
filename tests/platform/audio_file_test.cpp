/*
 * Writes sound files from a known ramp, opens them again and checks the description and the
 * samples that come back. One parameterised case covers the encodings and reads the same audio
 * twice, first as bytes and then as packets, so the two ways can be compared. Other cases cover
 * reads from inside a frame, damaged files and a failed write. Each file read back lives in its
 * test's temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "support/TempFolder.h"

namespace {

using namespace platform::audio;

// A ramp: frame i, channel c holds (i * 8 + c * 1000) clipped to 16 bits.
std::vector<int16_t> ramp(int frames, int channels) {
  // The cast keeps the low 16 bits and does not saturate. With 3000 frames and 6 channels the peak
  // is 2999 * 8 + 5000 = 28992, which fits; a run of 8000 frames passes 32767 at frame 4096 and
  // goes on from the negative end.
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(i * 8 + c * 1000);
  return s;
}

struct ReadCase {
  FileKind kind;
  SampleEncoding encoding;
  int channels;
  Container container;
  // The format inside the file, which may be compressed, while dataFormat describes the linear PCM
  // that readers are given.
  uint32_t stored;
  int bits;  // delivered
  int deliveredChannels;
};

// The test framework finds this overload through the argument's type and uses it to describe the
// parameter of a failing case.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << (c.kind == FileKind::Wave ? "wav" : "caf") << " encoding " << static_cast<int>(c.encoding) << " x"
      << c.channels;
}

class AudioFileRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  testsupport::TempFolder tmp;
};

TEST_P(AudioFileRead, DescribesTheFileAndDeliversItsSamples) {
  const ReadCase& c = GetParam();
  const int frames = 3000;
  std::vector<int16_t> in = ramp(frames, c.channels);
  // The name has no extension, so open has to tell the two kinds of file apart by their contents.
  std::string path = tmp / "sound";
  ASSERT_TRUE(writeSoundFile(path, c.kind, c.encoding, c.channels, 22050, in.data(), frames));

  std::unique_ptr<AudioFile> f = AudioFile::open(path);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->container(), c.container);
  EXPECT_EQ(f->storedFormatID(), c.stored);
  const AudioFormat& fmt = f->dataFormat();
  EXPECT_EQ(fmt.formatID, kFormatLinearPCM);
  EXPECT_EQ(fmt.sampleRate, 22050.0);
  EXPECT_EQ(fmt.bitsPerChannel, static_cast<uint32_t>(c.bits));
  EXPECT_EQ(fmt.channelsPerFrame, static_cast<uint32_t>(c.deliveredChannels));
  EXPECT_EQ(fmt.bytesPerFrame, static_cast<uint32_t>(c.bits / 8 * c.deliveredChannels));
  EXPECT_EQ(f->frameCount(), frames);
  EXPECT_EQ(f->audioDataByteCount(), static_cast<int64_t>(frames) * fmt.bytesPerFrame);

  // Read in odd-sized pieces, then compare with the samples written.
  std::vector<unsigned char> bytes(static_cast<size_t>(f->audioDataByteCount()));
  int64_t offset = 0;
  while (offset < f->audioDataByteCount()) {
    // 777 is odd, so pieces end inside frames and even inside samples. For 16-bit stereo there are
    // 12000 bytes: after 15 pieces 345 are left, and since the buffer has no room beyond them,
    // readBytes must stop at the end of the data.
    int64_t got = f->readBytes(offset, 777, bytes.data() + offset);
    ASSERT_GT(got, 0);
    offset += got;
  }
  EXPECT_EQ(f->readBytes(offset, 10, bytes.data()), 0);  // at the end

  // The same bytes as packets of one frame each, read in odd-sized runs.
  EXPECT_EQ(f->audioDataPacketCount(), frames);
  EXPECT_EQ(f->packetSizeUpperBound(), fmt.bytesPerFrame);
  EXPECT_TRUE(f->magicCookie().empty());
  std::vector<unsigned char> packets(bytes.size());
  int64_t packet = 0;
  while (packet < frames) {
    // n goes in as the number of packets wanted and comes out as the number read. Nine runs of 333
    // make 2997, so the tenth asks for 333 and gets 3.
    uint32_t n = 333, got = 0;
    ASSERT_TRUE(f->readPackets(packet, &n, packets.data() + packet * fmt.bytesPerFrame, &got, nullptr));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(got, n * fmt.bytesPerFrame);
    packet += n;
  }
  EXPECT_EQ(packets, bytes);
  // got starts at 1 so that the zero expected below must have been written by the call. Reading at
  // the end counts as success with nothing delivered.
  uint32_t n = 10, got = 1;
  EXPECT_TRUE(f->readPackets(frames, &n, packets.data(), &got, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(got, 0u);
  if (c.encoding == SampleEncoding::ULaw) return;  // lossy: the layout is what counts
  for (int i = 0; i < frames; i += 97) {
    for (int ch = 0; ch < c.deliveredChannels; ++ch) {
      // The two sides step differently: the source holds all channels written, the output just
      // those delivered. In a six-channel file, frame i starts at sample 6 * i in the source but
      // at 2 * i in the output.
      int16_t want = in[static_cast<size_t>(i) * c.channels + ch];
      int got;
      if (c.bits == 8) {
        // Unsigned 8-bit samples are centred on 128, and one step is worth 256 on the 16-bit
        // scale. A sample of 1000 stored as 131 or 132 comes back as 768 or 1024, both within the
        // tolerance.
        got = (static_cast<int>(bytes[static_cast<size_t>(i) * c.deliveredChannels + ch]) - 128) << 8;
        EXPECT_NEAR(got, want, 256) << "frame " << i;
      } else {
        int16_t v;
        std::memcpy(&v, bytes.data() + (static_cast<size_t>(i) * c.deliveredChannels + ch) * 2, 2);
        got = v;
        // Samples that were stored in 8 bits keep that coarse step even when delivered as 16-bit;
        // the other encodings may be off by one from rounding.
        EXPECT_NEAR(got, want, c.encoding == SampleEncoding::Unsigned8 ? 256 : 1) << "frame " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Platform, AudioFileRead,
    ::testing::Values(ReadCase{FileKind::Wave, SampleEncoding::Signed16, 1, Container::Wave, kFormatLinearPCM, 16, 1},
                      ReadCase{FileKind::Wave, SampleEncoding::Signed16, 2, Container::Wave, kFormatLinearPCM, 16, 2},
                      ReadCase{FileKind::Wave, SampleEncoding::Unsigned8, 1, Container::Wave, kFormatLinearPCM, 8, 1},
                      ReadCase{FileKind::Wave, SampleEncoding::Unsigned8, 2, Container::Wave, kFormatLinearPCM, 8, 2},
                      // Wider or more samples than OpenAL takes become 16-bit, front pair kept.
                      ReadCase{FileKind::Wave, SampleEncoding::Signed24, 1, Container::Wave, kFormatLinearPCM, 16, 1},
                      ReadCase{FileKind::Wave, SampleEncoding::Float32, 2, Container::Wave, kFormatLinearPCM, 16, 2},
                      ReadCase{FileKind::Wave, SampleEncoding::Signed16, 6, Container::Wave, kFormatLinearPCM, 16, 2},
                      ReadCase{FileKind::Wave, SampleEncoding::Unsigned8, 4, Container::Wave, kFormatLinearPCM, 16, 2},
                      ReadCase{FileKind::Wave, SampleEncoding::ULaw, 1, Container::Wave, kFormatCompressed, 16, 1},
                      ReadCase{FileKind::Caf, SampleEncoding::Signed16, 2, Container::Caf, kFormatLinearPCM, 16, 2},
                      ReadCase{FileKind::Caf, SampleEncoding::Unsigned8, 1, Container::Caf, kFormatLinearPCM, 16, 1},
                      ReadCase{FileKind::Caf, SampleEncoding::Alac16, 2, Container::Caf, kFormatCompressed, 16, 2}));

TEST(AudioFile, ReadsFromAnyOffset) {
  testsupport::TempFolder tmp;
  std::vector<int16_t> in = ramp(1000, 2);
  ASSERT_TRUE(writeSoundFile(tmp / "s.wav", FileKind::Wave, SampleEncoding::Signed16, 2, 8000, in.data(), 1000));
  std::unique_ptr<AudioFile> f = AudioFile::open(tmp / "s.wav");
  ASSERT_NE(f, nullptr);
  unsigned char got[6];
  // Byte 1001 is inside frame 250: the high byte of its left sample, then its right one.
  ASSERT_EQ(f->readBytes(1001, 6, got), 6);
  std::vector<unsigned char> all(in.size() * 2);
  std::memcpy(all.data(), in.data(), all.size());
  EXPECT_EQ(std::vector<unsigned char>(got, got + 6),
            std::vector<unsigned char>(all.begin() + 1001, all.begin() + 1007));
  // 1000 stereo frames of 4 bytes make 4000 bytes, so 2 remain after offset 3998.
  EXPECT_EQ(f->readBytes(3998, 100, got), 2);  // only what is left
  EXPECT_EQ(f->readBytes(-1, 2, got), 0);
  EXPECT_EQ(f->readBytes(0, 0, got), 0);
}

TEST(AudioFile, DamagedFilesFailOrStopAtTheirEnd) {
  testsupport::TempFolder tmp;
  std::vector<int16_t> in = ramp(8000, 1);
  ASSERT_TRUE(writeSoundFile(tmp / "whole.wav", FileKind::Wave, SampleEncoding::Signed16, 1, 8000, in.data(), 8000));
  std::ifstream whole(tmp / "whole.wav", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // The chunk starts with a 4-byte name and a 4-byte size, so samples begin 8 bytes after this
  // position.
  size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);

  auto write = [&](const std::string& name, const std::string& contents) {
    // The unnamed stream closes at the end of this statement, so the contents are on disk before
    // the file is opened for reading.
    std::ofstream(tmp / name, std::ios::binary) << contents;
    return AudioFile::open(tmp / name);
  };
  EXPECT_EQ(write("empty.wav", ""), nullptr);
  EXPECT_EQ(write("noise.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk"), nullptr);
  EXPECT_EQ(write("header.wav", bytes.substr(0, 12)), nullptr);
  EXPECT_EQ(AudioFile::open(tmp / "missing.wav"), nullptr);
  EXPECT_EQ(AudioFile::open(tmp.path()), nullptr);  // a folder

  // The data chunk announces 16000 bytes but 1001 are there: whole frames of
  // what is there, and reads that end instead of running on.
  std::unique_ptr<AudioFile> cut = write("cut.wav", bytes.substr(0, data + 8 + 1001));
  ASSERT_NE(cut, nullptr);
  EXPECT_LE(cut->audioDataByteCount(), 1001);
  std::vector<unsigned char> buf(16000);
  int64_t total = 0;
  // The fixed number of rounds makes a reader that never reports the end fail the test instead of
  // hanging it.
  for (int i = 0; i < 100; ++i) {
    int64_t got = cut->readBytes(total, 16000 - total, buf.data() + total);
    if (got <= 0) break;
    total += got;
  }
  // 1001 bytes hold 500 whole 16-bit samples, and the odd byte is left out.
  EXPECT_EQ(total, 1000);
}

TEST(AudioFile, WriteFailsCleanly) {
  std::vector<int16_t> in = ramp(10, 1);
  EXPECT_FALSE(
      writeSoundFile("/nonexistent-folder/x.wav", FileKind::Wave, SampleEncoding::Signed16, 1, 8000, in.data(), 10));
}

}  // namespace

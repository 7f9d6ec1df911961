#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FakeAudioFile.h"
#include "SoundFiles.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"
#include "support/AppFolders.h"

namespace {

using mediatest::EventLog;
using mediatest::FakeAudioFile;
using mediatest::fakeSample;
using midp::Player;
using midp::PlayerIPhoneCoreAudio;
namespace audio = platform::audio;

class StreamingPlayer : public ::testing::Test {
 protected:
  void SetUp() override { audio::setQueueOutput(audio::QueueOutput::Stepped); }
  void TearDown() override {
    if (player) {
      player->close();
      EXPECT_EQ(player->getRefCount(), 1);  // the self-reference went with the queue
      midp::DECREF(player);
    }
    midp::DECREF(log);
    audio::setQueueOutput(audio::QueueOutput::Device);
  }

  // A player on a FakeAudioFile of 8,000 Hz mono: 4,000 packets a buffer.
  void make(int64_t packets, int loops = 0) {
    player = new PlayerIPhoneCoreAudio(new FakeAudioFile(FakeAudioFile::mono16(8000), packets, 2, &deleted));
    player->_incRef();
    player->addPlayerListener(log);
    player->setLoopCount(loops);
  }
  // Plays `frames` frames in steps; returns the samples heard.
  std::vector<int16_t> play(int frames, int stepFrames = 500) {
    std::vector<uint8_t> bytes;
    int done = 0;
    do {
      int n = std::min(stepFrames, frames - done);
      player->queue->step(n, &bytes);
      done += n;
    } while (done < frames);
    std::vector<int16_t> s(bytes.size() / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  // Plays until "stopped" (at most `limit` frames); returns what was heard
  // before the silence at the end.
  std::vector<int16_t> playToTheEnd(int limit) {
    std::vector<int16_t> heard;
    for (int done = 0; done < limit && !log->has("stopped"); done += 500) {
      std::vector<int16_t> s = play(500);
      heard.insert(heard.end(), s.begin(), s.end());
    }
    while (!heard.empty() && heard.back() == 0) heard.pop_back();
    return heard;
  }
  static std::vector<int16_t> run(int64_t from, int64_t count) {
    std::vector<int16_t> s;
    for (int64_t p = from; p < from + count; ++p) s.push_back(fakeSample(p));
    return s;
  }

  EventLog* log = [] {
    auto* l = new EventLog();
    l->_incRef();
    return l;
  }();
  PlayerIPhoneCoreAudio* player = nullptr;
  bool deleted = false;
};

struct SizingCase {
  double rate;
  uint32_t framesPerPacket;
  uint32_t bytesPerPacket;
  uint32_t maxPacket;
  unsigned packetsToRead;
  uint32_t bufferBytes;
  uint32_t descriptions;  // room for packet descriptions (variable-rate data)
};

void PrintTo(const SizingCase& c, std::ostream* os) {
  *os << c.rate << " Hz, " << c.framesPerPacket << " frames a packet, at most " << c.maxPacket << " bytes";
}

class BufferSizing : public ::testing::TestWithParam<SizingCase> {
 protected:
  void SetUp() override { audio::setQueueOutput(audio::QueueOutput::Stepped); }
  void TearDown() override { audio::setQueueOutput(audio::QueueOutput::Device); }
};

TEST_P(BufferSizing, HalfASecondOfPacketsWithinBounds) {
  const SizingCase& c = GetParam();
  audio::AudioFormat f;
  f.sampleRate = c.rate;
  f.formatID = audio::kFormatCompressed;
  f.framesPerPacket = c.framesPerPacket;
  f.bytesPerPacket = c.bytesPerPacket;
  f.channelsPerFrame = 2;
  auto* p = new PlayerIPhoneCoreAudio(new FakeAudioFile(f, 100, c.maxPacket));
  p->_incRef();
  p->prefetch();
  EXPECT_EQ(p->state.load(), Player::PREFETCHED);
  EXPECT_EQ(p->packetsToRead, c.packetsToRead);
  ASSERT_EQ(p->numBuffers, 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(p->buffers[i], nullptr);
    EXPECT_EQ(p->buffers[i]->audioDataBytesCapacity, c.bufferBytes);
    EXPECT_EQ(p->buffers[i]->packetDescriptionCapacity, c.descriptions);
  }
  p->close();
  midp::DECREF(p);
}

INSTANTIATE_TEST_SUITE_P(Media, BufferSizing,
                         ::testing::Values(SizingCase{22050, 1024, 0, 512, 10, 5120, 10},
                                           // Frames per packet unknown: one packet of at least 128 KiB a fill.
                                           SizingCase{22050, 0, 0, 200000, 1, 200000, 1},
                                           SizingCase{22050, 0, 0, 1000, 131, 0x20000, 131},
                                           // Decoded PCM: one frame a packet.
                                           SizingCase{44100, 1, 4, 4, 22050, 88200, 0},
                                           SizingCase{96000, 1, 4, 4, 32768, 0x20000, 0},
                                           SizingCase{8000, 1, 1, 1, 4000, 4000, 0}, SizingCase{20, 1, 1, 1, 16, 16, 0},
                                           // Less than a packet a half second: still one packet a fill.
                                           SizingCase{8, 1024, 0, 512, 1, 512, 1}));

TEST_F(StreamingPlayer, FileWithoutPacketSizeIsRefused) {
  player = new PlayerIPhoneCoreAudio(new FakeAudioFile(FakeAudioFile::mono16(8000), 1000, 0, &deleted));
  player->_incRef();
  player->start();
  EXPECT_EQ(player->state.load(), Player::REALIZED);
  EXPECT_EQ(player->buffers[0], nullptr);
  EXPECT_EQ(player->getRefCount(), 1);
  player->close();
  EXPECT_TRUE(deleted);
}

struct LoopCase {
  int loops;
  int passes;  // how often the file is heard (-1: still playing after 6)
};

class Looping : public StreamingPlayer, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Looping, RewindsAsOftenAsTheLoopCountSays) {
  const LoopCase& c = GetParam();
  make(1000, c.loops);
  player->start();
  EXPECT_EQ(player->state.load(), Player::STARTED);
  std::vector<int16_t> pass = run(0, 1000);
  std::vector<int16_t> want;
  if (c.passes < 0) {
    for (int i = 0; i < 6; ++i) want.insert(want.end(), pass.begin(), pass.end());
    EXPECT_EQ(play(6000), want);
    EXPECT_EQ(player->state.load(), Player::STARTED);
    EXPECT_FALSE(log->has("endOfMedia"));
    player->stop();
    EXPECT_EQ(player->state.load(), Player::REALIZED);
    return;
  }
  for (int i = 0; i < c.passes; ++i) want.insert(want.end(), pass.begin(), pass.end());
  EXPECT_EQ(playToTheEnd(20000), want);
  EXPECT_EQ(player->state.load(), Player::REALIZED);
}

INSTANTIATE_TEST_SUITE_P(Media, Looping, ::testing::Values(LoopCase{0, 1}, LoopCase{2, 3}, LoopCase{-1, -1}));

TEST_F(StreamingPlayer, EndOfMediaThenStoppedOnceEach) {
  make(10000);  // 1.25 s: two full buffers and a quarter
  player->start();
  std::vector<int16_t> heard = playToTheEnd(40000);
  EXPECT_EQ(heard, run(0, 10000));
  // The three buffers held the whole file: "endOfMedia" comes when the first
  // comes back, with the media time then (4,000 frames played); the queue
  // then plays the other two and stops.
  EXPECT_EQ(log->events(), (std::vector<std::string>{"started 0", "endOfMedia 500000", "stopped"}));
  EXPECT_EQ(player->state.load(), Player::REALIZED);
  EXPECT_EQ(player->getMediaTime(), -1);

  // A new start after the end plays the file again from its start.
  player->start();
  EXPECT_EQ(play(1000), run(0, 1000));
}

TEST_F(StreamingPlayer, EmptyFileThatLoopsForEverEndsAtOnce) {
  make(0, -1);
  player->start();
  play(0);
  EXPECT_EQ(log->events(), (std::vector<std::string>{"started 0", "endOfMedia 0", "stopped"}));
  // Two reads a fill (where it was, then the start): three buffers, then the
  // empty one that came back.
  EXPECT_EQ(static_cast<FakeAudioFile*>(player->file)->reads.load(), 8);
  EXPECT_EQ(player->state.load(), Player::REALIZED);
}

struct SeekCase {
  long long micros;
  int64_t firstPacket;
  long long baseMicros;  // media time at the start
};

class Seek : public StreamingPlayer, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(Seek, StartsAtThePacketOfTheTime) {
  const SeekCase& c = GetParam();
  make(300000);  // 37.5 s
  player->realize();
  EXPECT_EQ(player->setMediaTime(c.micros), -1);  // the queue is not running yet
  player->start();
  EXPECT_EQ(play(4000), run(c.firstPacket, 4000));
  EXPECT_EQ(player->getMediaTime(), c.baseMicros + 500000);
}

INSTANTIATE_TEST_SUITE_P(Media, Seek,
                         ::testing::Values(SeekCase{30000000, 240000, 30000000}, SeekCase{1000, 8, 1000},
                                           SeekCase{0, 0, 0},
                                           // Before the start: clamped to it.
                                           SeekCase{-5000000, 0, 0}));

TEST_F(StreamingPlayer, SeekPastTheEndIsClampedToIt) {
  make(8000);
  player->realize();
  player->setMediaTime(1LL << 40);
  EXPECT_EQ(player->currentPacket, 8000);
  EXPECT_EQ(player->mediaTimeBase, 1000000);
}

TEST_F(StreamingPlayer, SeekWhilePlayingDropsWhatIsQueued) {
  make(300000);
  player->start();
  play(1000);
  EXPECT_EQ(player->setMediaTime(20000000), 20000000);
  EXPECT_EQ(play(6000), run(160000, 6000));
  EXPECT_EQ(player->getMediaTime(), 20750000);
}

TEST_F(StreamingPlayer, RestartAfterStopResumesFromTheOldestQueuedBuffer) {
  make(300000);
  player->start();
  play(5000);  // the first buffer came back and was refilled; the second is under way
  player->stop();
  EXPECT_EQ(player->state.load(), Player::REALIZED);
  EXPECT_EQ(play(1000), std::vector<int16_t>(1000, 0));  // paused
  player->start();
  EXPECT_EQ(play(12000), run(4000, 12000));
  EXPECT_EQ(player->getMediaTime(), 500000 + 1500000);
}

TEST_F(StreamingPlayer, OnePauseAndOneResumeAcrossRepeatedUpdates) {
  make(300000);
  player->start();
  audio::OutputQueue* q = player->queue;
  const int starts = q->startCount();
  const int pauses = q->pauseCount();
  player->update(true);
  player->update(true);
  EXPECT_TRUE(player->paused.load());
  EXPECT_EQ(q->pauseCount(), pauses + 1);
  EXPECT_EQ(play(500), std::vector<int16_t>(500, 0));
  player->update(false);
  player->update(false);
  EXPECT_FALSE(player->paused.load());
  EXPECT_EQ(q->startCount(), starts + 1);
  EXPECT_EQ(play(500), run(0, 500));
  player->update(true);
  EXPECT_EQ(q->pauseCount(), pauses + 2);
  // A player that is not started is left alone.
  player->stop();
  player->update(false);
  EXPECT_EQ(q->startCount(), starts + 1);
}

TEST_F(StreamingPlayer, DurationVolumeAndControls) {
  make(12000);
  EXPECT_EQ(player->getDuration(), 0);  // asked before realize: 0 for good
  player->realize();
  EXPECT_EQ(player->getDuration(), 0);

  auto* other = new PlayerIPhoneCoreAudio(new FakeAudioFile(FakeAudioFile::mono16(8000), 12000, 2));
  other->_incRef();
  other->realize();
  EXPECT_EQ(other->getDuration(), 1500000);
  other->close();
  midp::DECREF(other);

  for (int level : {37, 0, 100, 75}) {
    player->setVolume(level);
    EXPECT_EQ(player->getVolume(), level);
  }
  float gain = 0;
  player->queue->getVolume(&gain);
  EXPECT_FLOAT_EQ(gain, 0.75f);
  EXPECT_EQ(log->events(), std::vector<std::string>(4, "volumeChanged"));

  auto name = [](const char* s) { return new midp::String(s); };
  EXPECT_EQ(player->getControl(name("VolumeControl")), static_cast<midp::VolumeControl*>(player));
  EXPECT_EQ(player->getControl(name("PitchControl")), nullptr);
  EXPECT_FALSE(player->isExclusive());
}

TEST_F(StreamingPlayer, CloseFreesQueueFileAndSelfReference) {
  make(300000);
  player->start();
  play(1000);
  EXPECT_EQ(player->getRefCount(), 2);  // the queue's hold on the player
  player->close();
  EXPECT_EQ(player->state.load(), Player::CLOSED);
  EXPECT_EQ(player->queue, nullptr);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(player->getMediaTime(), -1);
  player->start();  // nothing to play on
  player->close();
}

// A real file through the registry: CAF music is streamed, on the null
// output in real time.
TEST(StreamingPlayerFile, CafFromTheBundlePlaysToTheEnd) {
  audio::setQueueOutput(audio::QueueOutput::Null);
  testsupport::AppFolders folders;
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/music.caf", 4410, 2, 44100, audio::SampleEncoding::Alac16,
                                   audio::FileKind::Caf));
  Player* p = midp::Manager::createPlayer(new midp::String("music.caf"));
  ASSERT_NE(dynamic_cast<PlayerIPhoneCoreAudio*>(p), nullptr);
  auto* log = new EventLog();
  log->_incRef();
  p->addPlayerListener(log);
  p->start();
  EXPECT_EQ(p->getDuration(), 100000);
  for (int i = 0; i < 10000 && !log->has("stopped"); ++i) midp::Thread::yield();
  EXPECT_EQ(log->events().size(), 3u);
  EXPECT_TRUE(log->has("endOfMedia"));
  p->close();
  midp::DECREF(p);
  midp::DECREF(log);
  mediatest::drainRegistry();
  audio::setQueueOutput(audio::QueueOutput::Device);
}

}  // namespace

/*
 * Exercises an output queue that plays buffers and hands them back through a callback on its own
 * thread. Most cases use the stepped output, where step asks for an exact number of frames, so
 * samples, return order and timeline can be checked to the frame. They read the recorder right
 * after step without its lock, which relies on step returning once the callbacks it caused have
 * run. The real-time outputs are polled under the lock instead.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioQueue.h"
#include "platform/thread/NativeThread.h"
#include "support/TempFolder.h"

namespace {

using namespace platform::audio;

AudioFormat pcm16(int channels, double rate = 8000) {
  AudioFormat f;
  f.sampleRate = rate;
  f.formatID = kFormatLinearPCM;
  f.formatFlags = kFormatFlagIsSignedInteger | kFormatFlagIsPacked;
  f.channelsPerFrame = static_cast<uint32_t>(channels);
  f.bitsPerChannel = 16;
  f.bytesPerFrame = f.bytesPerPacket = static_cast<uint32_t>(channels * 2);
  f.framesPerPacket = 1;
  return f;
}

// Records what a queue hands back and tells, from whichever thread.
struct Recorder {
  std::mutex lock;
  std::vector<QueueBuffer*> returned;
  std::vector<uint32_t> running;  // is-running values as told
  std::vector<bool> onTestThread;
  // Taken when the recorder is built, so it has to be built on the thread that runs the test.
  pthread_t testThread = pthread_self();
  bool disposeInCallback = false;
  bool disposed = false;

  static void played(void* user, OutputQueue* q, QueueBuffer* b) {
    auto* r = static_cast<Recorder*>(user);
    bool dispose;
    {
      std::lock_guard<std::mutex> hold(r->lock);
      r->returned.push_back(b);
      r->onTestThread.push_back(pthread_equal(pthread_self(), r->testThread) != 0);
      // Copied under the lock so that the lock can be released before dispose. The mutex is not
      // recursive, and a callback arriving on this thread while it was held would block for good.
      dispose = r->disposeInCallback;
    }
    if (!dispose) return;
    q->dispose();
    // The queue is not touched after dispose, but the recorder is, so it must outlive the
    // callback.
    std::lock_guard<std::mutex> hold(r->lock);
    r->disposed = true;
  }
  static void changed(void* user, OutputQueue* q, uint32_t property) {
    auto* r = static_cast<Recorder*>(user);
    // 9 would remain if getIsRunning wrote nothing, and 99 marks a call for some other property;
    // neither can pass for a real 0 or 1.
    uint32_t v = 9;
    q->getIsRunning(&v);
    std::lock_guard<std::mutex> hold(r->lock);
    r->running.push_back(property == kQueuePropertyIsRunning ? v : 99);
  }
};

class QueueTest : public ::testing::Test {
 protected:
  // The kind of output is fixed when a queue is created, so this has to come before make.
  void SetUp() override { setQueueOutput(QueueOutput::Stepped); }
  void TearDown() override {
    // Disposal happens here, while the recorder still exists, because callbacks hold a pointer to
    // it. A test that gives its queue away sets q to null to skip this.
    if (q) q->dispose();
    setQueueOutput(QueueOutput::Device);
  }
  void make(const AudioFormat& f) {
    ASSERT_EQ(OutputQueue::newOutput(f, &Recorder::played, &rec, &q), QueueStatus::Ok);
    ASSERT_EQ(q->addPropertyListener(kQueuePropertyIsRunning, &Recorder::changed, &rec), QueueStatus::Ok);
  }
  // A buffer of 16-bit samples first, first + 1, ...
  QueueBuffer* filled(int samples, int16_t first) {
    QueueBuffer* b = nullptr;
    EXPECT_EQ(q->allocateBuffer(static_cast<uint32_t>(samples * 2), &b), QueueStatus::Ok);
    auto* s = static_cast<int16_t*>(b->audioData);
    for (int i = 0; i < samples; ++i) s[i] = static_cast<int16_t>(first + i);
    b->audioDataByteSize = static_cast<uint32_t>(samples * 2);
    return b;
  }
  static std::vector<int16_t> samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }

  Recorder rec;
  OutputQueue* q = nullptr;
};

TEST_F(QueueTest, PlaysBuffersInOrderAndHandsThemBackOnItsOwnThread) {
  make(pcm16(1));
  QueueBuffer* a = filled(3, 100);
  QueueBuffer* b = filled(2, 200);
  ASSERT_EQ(q->enqueueBuffer(a, 0, nullptr), QueueStatus::Ok);
  ASSERT_EQ(q->enqueueBuffer(b, 0, nullptr), QueueStatus::Ok);
  // A buffer can be in the queue just once; it may be enqueued again after it has been played or
  // dropped.
  EXPECT_EQ(q->enqueueBuffer(a, 0, nullptr), QueueStatus::BufferEnqueued);
  uint32_t prepared = 0;
  // Priming prepares frames without consuming them: after start the first sample is still 100.
  q->prime(4, &prepared);
  EXPECT_EQ(prepared, 4u);

  std::vector<uint8_t> out;
  q->step(2, &out);  // not started: silence, nothing played
  EXPECT_EQ(samples(out), (std::vector<int16_t>{0, 0}));
  ASSERT_EQ(q->start(), QueueStatus::Ok);
  out.clear();
  q->step(4, &out);
  EXPECT_EQ(samples(out), (std::vector<int16_t>{100, 101, 102, 200}));
  // a comes back as soon as its last frame is played, while b has given one of its two.
  EXPECT_EQ(rec.returned, (std::vector<QueueBuffer*>{a}));
  out.clear();
  q->step(3, &out);  // the rest, then silence
  EXPECT_EQ(samples(out), (std::vector<int16_t>{201, 0, 0}));
  EXPECT_EQ(rec.returned, (std::vector<QueueBuffer*>{a, b}));
  EXPECT_EQ(rec.onTestThread, (std::vector<bool>{false, false}));
  EXPECT_EQ(rec.running, (std::vector<uint32_t>{1}));  // starving does not stop it
}

TEST_F(QueueTest, TimelinePauseAndTheTwoStops) {
  make(pcm16(2));
  QueueTimeline* t = nullptr;
  ASSERT_EQ(q->createTimeline(&t), QueueStatus::Ok);
  double time = -1;
  // Without a run there is no time to report, so the call fails both before the first start and
  // after a stop.
  EXPECT_EQ(q->getCurrentTime(t, &time), QueueStatus::InvalidRunState);
  QueueBuffer* a = filled(20, 0);  // 10 stereo frames
  QueueBuffer* b = filled(20, 0);
  q->enqueueBuffer(a, 0, nullptr);
  q->enqueueBuffer(b, 0, nullptr);
  q->start();
  q->step(4);
  ASSERT_EQ(q->getCurrentTime(t, &time), QueueStatus::Ok);
  EXPECT_EQ(time, 4);
  q->pause();
  q->step(5);  // paused: time and buffers hold, still running
  q->getCurrentTime(t, &time);
  EXPECT_EQ(time, 4);
  q->start();
  q->step(2);
  q->getCurrentTime(t, &time);
  EXPECT_EQ(time, 6);

  // Deferred: the rest plays, then the queue stops.
  q->stop(false);
  // Of the 20 queued frames 6 have been played. These 9 make 15, so the queue still runs; the next
  // 5 finish b, and only then does it report 0.
  q->step(9);
  EXPECT_EQ(rec.running, (std::vector<uint32_t>{1}));
  q->step(5);
  EXPECT_EQ(rec.returned, (std::vector<QueueBuffer*>{a, b}));
  EXPECT_EQ(rec.running, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(q->getCurrentTime(t, &time), QueueStatus::InvalidRunState);

  // Immediate: queued buffers are dropped without coming back; a new start
  // counts from 0 again.
  q->enqueueBuffer(a, 0, nullptr);
  q->start();
  q->step(3);
  q->stop(true);
  // Asks for no frames but lets the pending notifications arrive before the recorder is read.
  q->step(0);
  EXPECT_EQ(rec.returned.size(), 2u);
  EXPECT_TRUE(q->queuedBuffers().empty());
  EXPECT_EQ(rec.running, (std::vector<uint32_t>{1, 0, 1, 0}));
  q->enqueueBuffer(a, 0, nullptr);
  q->start();
  q->step(1);
  q->getCurrentTime(t, &time);
  EXPECT_EQ(time, 1);
  // The four are the first start, the resume after the pause, and one after each of the two stops.
  // Resuming counts as a start although listeners hear no second 1 for it.
  EXPECT_EQ(q->startCount(), 4);
  EXPECT_EQ(q->pauseCount(), 1);
  EXPECT_EQ(q->disposeTimeline(t), QueueStatus::Ok);
}

TEST_F(QueueTest, ResetDropsTheQueueAndRestartsTheTimeline) {
  make(pcm16(1));
  QueueTimeline* t = nullptr;
  q->createTimeline(&t);
  QueueBuffer* a = filled(8, 10);
  q->enqueueBuffer(a, 0, nullptr);
  q->start();
  q->step(3);
  q->pause();
  EXPECT_EQ(q->queuedBuffers(), (std::vector<QueueBuffer*>{a}));
  // Reset drops a without handing it back. Enqueued again, it plays from its first sample, 10, and
  // not from 13, where the first run left off.
  q->reset();
  EXPECT_TRUE(q->queuedBuffers().empty());
  double time = -1;
  EXPECT_EQ(q->getCurrentTime(t, &time), QueueStatus::Ok);  // still running, paused
  EXPECT_EQ(time, 0);
  ASSERT_EQ(q->enqueueBuffer(a, 0, nullptr), QueueStatus::Ok);  // allowed again
  q->start();
  std::vector<uint8_t> out;
  q->step(2, &out);
  EXPECT_EQ(samples(out), (std::vector<int16_t>{10, 11}));
  EXPECT_TRUE(rec.returned.empty());
}

// out holds one sample more than in, the silence after the buffer's end. Results are rounded and
// clamped: 3 * 0.5 gives 2, and 20000 * 2 gives 32767. For 8 bits the distance from 128 is scaled,
// so 228 becomes 128 + 100 * 0.5 = 178.
struct GainCase {
  float volume;
  int bits;
  std::vector<int> in;
  std::vector<int> out;
};

class QueueGain : public QueueTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(QueueGain, ScalesSamplesAroundTheirMiddle) {
  const GainCase& c = GetParam();
  AudioFormat f = pcm16(1);
  if (c.bits == 8) {
    f.bitsPerChannel = 8;
    f.bytesPerFrame = f.bytesPerPacket = 1;
  }
  make(f);
  const size_t n = c.in.size();
  QueueBuffer* b = nullptr;
  // Two bytes a sample are enough for either width. With 8-bit data half the buffer stays unused,
  // and audioDataByteSize keeps that half from being played.
  q->allocateBuffer(static_cast<uint32_t>(n * 2), &b);
  for (size_t i = 0; i < n; ++i) {
    if (c.bits == 8)
      static_cast<uint8_t*>(b->audioData)[i] = static_cast<uint8_t>(c.in[i]);
    else
      static_cast<int16_t*>(b->audioData)[i] = static_cast<int16_t>(c.in[i]);
  }
  b->audioDataByteSize = static_cast<uint32_t>(n * (c.bits / 8));
  q->setVolume(c.volume);
  float v = -1;
  q->getVolume(&v);
  EXPECT_EQ(v, c.volume);
  q->enqueueBuffer(b, 0, nullptr);
  q->start();
  std::vector<uint8_t> out;
  q->step(static_cast<int>(n) + 1, &out);
  std::vector<int> got;
  for (size_t i = 0; i <= n; ++i) {
    if (c.bits == 8)
      got.push_back(out[i]);
    else
      got.push_back(samples(out)[i]);
  }
  EXPECT_EQ(got, c.out);
}

INSTANTIATE_TEST_SUITE_P(Platform, QueueGain,
                         ::testing::Values(GainCase{0.5f, 16, {1000, -1000, 3}, {500, -500, 2, 0}},
                                           GainCase{2.0f, 16, {20000, -20000}, {32767, -32768, 0}},
                                           GainCase{0.0f, 16, {1000}, {0, 0}},
                                           // 8-bit samples are unsigned around 128; silence is 128.
                                           GainCase{0.5f, 8, {228, 28, 128}, {178, 78, 128, 128}}));

TEST_F(QueueTest, DataItCannotDecodePlaysAsSilenceOfItsLength) {
  AudioFormat f;
  f.sampleRate = 22050;
  f.formatID = kFormatCompressed;
  // Length comes from the packet count alone: 3 packets of 1024 frames last 3072 frames, whatever
  // their bytes hold.
  f.framesPerPacket = 1024;
  f.channelsPerFrame = 2;
  make(f);
  QueueBuffer* b = nullptr;
  ASSERT_EQ(q->allocateBufferWithPacketDescriptions(5120, 10, &b), QueueStatus::Ok);
  b->audioDataByteSize = 600;
  for (uint32_t i = 0; i < 3; ++i) b->packetDescriptions[i] = {i * 200, 0, 200};
  EXPECT_EQ(q->enqueueBuffer(b, 11, nullptr), QueueStatus::InvalidBuffer);  // more than it holds
  // The third packet starts at byte 400, so 201 bytes would end at 601, one past the 600 that are
  // filled.
  b->packetDescriptions[2].dataByteSize = 201;
  EXPECT_EQ(q->enqueueBuffer(b, 3, nullptr), QueueStatus::InvalidBuffer);  // past its bytes
  b->packetDescriptions[2].dataByteSize = 200;
  ASSERT_EQ(q->enqueueBuffer(b, 3, nullptr), QueueStatus::Ok);
  QueueTimeline* t = nullptr;
  q->createTimeline(&t);
  q->start();
  std::vector<uint8_t> out;
  // Stops one frame short of 3072, so the buffer must not be back yet. The silence comes out as
  // 16-bit stereo, 4 bytes a frame.
  q->step(3071, &out);
  EXPECT_TRUE(rec.returned.empty());
  EXPECT_EQ(out, std::vector<uint8_t>(3071 * 4, 0));
  q->step(1);
  EXPECT_EQ(rec.returned, (std::vector<QueueBuffer*>{b}));
  double time = 0;
  q->getCurrentTime(t, &time);
  EXPECT_EQ(time, 3072);
}

TEST_F(QueueTest, RefusesWhatIsNotItsOwn) {
  make(pcm16(1));
  QueueBuffer foreign;
  EXPECT_EQ(q->enqueueBuffer(&foreign, 0, nullptr), QueueStatus::InvalidBuffer);
  EXPECT_EQ(q->freeBuffer(&foreign), QueueStatus::InvalidBuffer);
  QueueBuffer* b = filled(4, 0);
  // Four 16-bit samples were allocated, which is 8 bytes.
  b->audioDataByteSize = 9;  // more than its capacity
  EXPECT_EQ(q->enqueueBuffer(b, 0, nullptr), QueueStatus::InvalidBuffer);
  QueueBuffer* none = nullptr;
  EXPECT_EQ(q->allocateBuffer(0, &none), QueueStatus::InvalidParameter);
  double time = 0;
  EXPECT_EQ(q->getCurrentTime(nullptr, &time), QueueStatus::InvalidParameter);
  OutputQueue* other = nullptr;
  AudioFormat bad = pcm16(1, 0);
  EXPECT_EQ(OutputQueue::newOutput(bad, &Recorder::played, &rec, &other), QueueStatus::InvalidParameter);
  // Set after make, so the fixture's own queue already has its thread and the failure hits the
  // next one. A failed newOutput leaves the pointer null, so there is nothing to dispose.
  platform::failNextThreadCreations(1);
  EXPECT_EQ(OutputQueue::newOutput(pcm16(1), &Recorder::played, &rec, &other), QueueStatus::CannotStart);
  EXPECT_EQ(other, nullptr);
}

TEST_F(QueueTest, FreeingAQueuedBufferTakesItOut) {
  make(pcm16(1));
  QueueBuffer* a = filled(2, 1);
  QueueBuffer* b = filled(2, 5);
  q->enqueueBuffer(a, 0, nullptr);
  q->enqueueBuffer(b, 0, nullptr);
  // Freeing takes a out without a callback, and its pointer must not be used afterwards. Playback
  // then begins with b.
  EXPECT_EQ(q->freeBuffer(a), QueueStatus::Ok);
  q->start();
  std::vector<uint8_t> out;
  q->step(2, &out);
  EXPECT_EQ(samples(out), (std::vector<int16_t>{5, 6}));
  EXPECT_EQ(rec.returned, (std::vector<QueueBuffer*>{b}));
}

TEST_F(QueueTest, DisposeFromItsOwnCallback) {
  // On the null output nobody needs the queue after its callback: it goes
  // once the callback has returned (the leak check at exit sees it gone).
  setQueueOutput(QueueOutput::Null);
  make(pcm16(1));
  q->enqueueBuffer(filled(2, 0), 0, nullptr);
  {
    // The callback reads this flag on the queue's thread, so it is written under the lock, and
    // before start makes a callback possible.
    std::lock_guard<std::mutex> hold(rec.lock);
    rec.disposeInCallback = true;
  }
  q->start();
  // From here on the callback disposes of the queue; clearing q keeps TearDown from doing it a
  // second time.
  q = nullptr;
  for (int i = 0; i < 10000; ++i) {
    {
      std::lock_guard<std::mutex> hold(rec.lock);
      if (rec.disposed) break;
    }
    platform::sleepMillis(1);
  }
  std::lock_guard<std::mutex> hold(rec.lock);
  EXPECT_TRUE(rec.disposed);
  EXPECT_EQ(rec.returned.size(), 1u);
}

TEST_F(QueueTest, RemovedListenerIsNotCalledAgain) {
  make(pcm16(1));
  // A listener is identified by property, function and user pointer together, so removal repeats
  // the three values given when it was added. The second attempt finds nothing.
  ASSERT_EQ(q->removePropertyListener(kQueuePropertyIsRunning, &Recorder::changed, &rec), QueueStatus::Ok);
  EXPECT_EQ(q->removePropertyListener(kQueuePropertyIsRunning, &Recorder::changed, &rec),
            QueueStatus::InvalidParameter);
  q->start();
  q->stop(true);
  // Gives a notification that was still pending the chance to arrive; without this the empty list
  // would prove little.
  q->step(0);
  EXPECT_TRUE(rec.running.empty());
}

// The real-time outputs: a started queue plays its buffer and hands it back
// without anybody stepping it.
void playsOnItsOwn(QueueOutput output) {
  setQueueOutput(output);
  Recorder rec;
  OutputQueue* q = nullptr;
  ASSERT_EQ(OutputQueue::newOutput(pcm16(2, 22050), &Recorder::played, &rec, &q), QueueStatus::Ok);
  // Changing the setting now does not affect the queue just made, which is why step is refused on
  // it below.
  setQueueOutput(QueueOutput::Stepped);
  QueueBuffer* b = nullptr;
  q->allocateBuffer(2205 * 4, &b);  // 0.1 s
  // Left is -8000 and right is 8000, so no sample equals silence and the device test can count
  // them in the recorded output.
  for (int i = 0; i < 2205 * 2; ++i)
    static_cast<int16_t*>(b->audioData)[i] = static_cast<int16_t>(i % 2 ? 8000 : -8000);
  b->audioDataByteSize = 2205 * 4;
  q->enqueueBuffer(b, 0, nullptr);
  EXPECT_EQ(q->step(1), QueueStatus::InvalidRunState);  // not a stepped queue
  q->start();
  for (int i = 0; i < 10000; ++i) {  // up to 10 s
    {
      std::lock_guard<std::mutex> hold(rec.lock);
      if (!rec.returned.empty()) break;
    }
    platform::sleepMillis(1);
  }
  EXPECT_EQ(rec.returned, (std::vector<QueueBuffer*>{b}));
  q->dispose();
}

TEST(QueueOutputs, NullOutputConsumesInRealTime) { playsOnItsOwn(QueueOutput::Null); }

TEST(QueueOutputs, DeviceOutputPlaysOnTheSoundDevice) {
  // SDL's file-writing audio driver stands for the sound card: what reaches
  // the device can be read back.
  testsupport::TempFolder tmp;
  std::string file = tmp / "device.raw";
  // The variables are set before the queue is created, since SDL consults them when it opens its
  // audio.
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", file.c_str(), 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIODELAY", "1", 1), 0);
  playsOnItsOwn(QueueOutput::Device);
  unsetenv("SDL_DISKAUDIOFILE");
  // Later tests in this process then use SDL's silent driver and do not go on writing to the file
  // in the temporary folder.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 2205u * 4);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  int loud = 0;
  for (int16_t v : s) loud += (v == 8000 || v == -8000);
  // Silence may surround the sound, so the samples are counted, not located. The exact number
  // shows that each of the 4410 arrived once and at full level.
  EXPECT_EQ(loud, 2205 * 2);
  setQueueOutput(QueueOutput::Device);
}

}  // namespace

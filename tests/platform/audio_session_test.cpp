/*
 * Drives the process-wide audio session through its calls and compares the status codes that come
 * back. The fixture resets the one shared object before and after each test, so no listener,
 * property or injected failure carries over. A test initialises the session first, then passes
 * properties as an id, a byte count and a raw buffer, or activates it. The interruption test also
 * brings a fake main loop, which has to be pumped before the listener hears anything.
 */
#include "platform/audio/AudioSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/FakeMainLoop.h"

namespace {

using namespace platform::audio;

struct AudioSessionTest : ::testing::Test {
  AudioSession& s = AudioSession::shared();
  void SetUp() override { s.reset(); }
  void TearDown() override { s.reset(); }
};

std::vector<unsigned long> g_states;
// The list of states doubles as the client data, so the check shows that the pointer given to
// initialize() comes back unchanged.
void onInterruption(void* data, unsigned long state) {
  EXPECT_EQ(data, &g_states);
  g_states.push_back(state);
}
void onRoute(void*, unsigned long, unsigned long, const void*) {}

TEST_F(AudioSessionTest, CallsNeedAnInitialisedSession) {
  uint32_t value = 0, size = sizeof value;
  EXPECT_EQ(s.getProperty(kPropertyOtherAudioIsPlaying, &size, &value), kErrorNotInitialized);
  EXPECT_EQ(s.setActive(true), kErrorNotInitialized);
  EXPECT_EQ(s.addPropertyListener(kPropertyAudioRouteChange, onRoute, nullptr), kErrorNotInitialized);
  EXPECT_EQ(s.initialize(nullptr, onInterruption, &g_states), kNoError);
  EXPECT_EQ(s.initialize(nullptr, onInterruption, &g_states), kErrorAlreadyInitialized);
  EXPECT_EQ(s.addPropertyListener(kPropertyAudioRouteChange, onRoute, nullptr), kNoError);
  // The session is initialised by now, so this status concerns the property alone: the category
  // can be set but not listened to.
  EXPECT_EQ(s.addPropertyListener(kPropertyAudioCategory, onRoute, nullptr), kErrorUnknownProperty);
  EXPECT_EQ(s.setActive(true), kNoError);
  EXPECT_TRUE(s.isActive());
}

TEST_F(AudioSessionTest, PropertiesCheckTheirSizesAndValues) {
  ASSERT_EQ(s.initialize(nullptr, nullptr, nullptr), kNoError);
  struct Case {
    uint32_t property;
    uint32_t size;
    double number;  // written as uint32_t for 4-byte properties
    Status status;
  };
  const Case cases[] = {
      {kPropertyAudioCategory, 4, double(kCategoryAmbientSound), kNoError},
      {kPropertyAudioCategory, 4, 12345, kErrorBadValue},
      {kPropertyAudioCategory, 8, double(kCategoryAmbientSound), kErrorBadPropertySize},
      {kPropertyPreferredHardwareSampleRate, 8, 22050.0, kNoError},
      {kPropertyPreferredHardwareSampleRate, 8, -1.0, kErrorBadValue},
      {kPropertyPreferredHardwareSampleRate, 4, 22050.0, kErrorBadPropertySize},
      {kPropertyOtherAudioIsPlaying, 4, 1, kErrorUnknownProperty},  // read only
  };
  for (const Case& c : cases) {
    unsigned char bytes[8] = {};
    if (c.size == 4) {
      // A double holds every uint32_t exactly, so the category codes survive their trip through
      // the table.
      const uint32_t u = static_cast<uint32_t>(c.number);
      std::memcpy(bytes, &u, 4);
    } else {
      std::memcpy(bytes, &c.number, 8);
    }
    EXPECT_EQ(s.setProperty(c.property, c.size, bytes), c.status) << c.property << " " << c.number;
  }
  // The refused rows came after the good ones, so 12345 and -1.0 must have left the stored values
  // alone.
  EXPECT_EQ(s.category(), kCategoryAmbientSound);
  EXPECT_EQ(s.preferredSampleRate(), 22050.0);

  double rate = 0;
  uint32_t size = 4;
  EXPECT_EQ(s.getProperty(kPropertyPreferredHardwareSampleRate, &size, &rate), kErrorBadPropertySize);
  size = sizeof rate;
  EXPECT_EQ(s.getProperty(kPropertyPreferredHardwareSampleRate, &size, &rate), kNoError);
  EXPECT_EQ(rate, 22050.0);
  s.setOtherAudioPlaying(true);
  uint32_t other = 0;
  size = sizeof other;
  EXPECT_EQ(s.getProperty(kPropertyOtherAudioIsPlaying, &size, &other), kNoError);
  EXPECT_EQ(other, 1u);
}

TEST_F(AudioSessionTest, InjectedFailuresHitTheirCallAndPropertyOnly) {
  ASSERT_EQ(s.initialize(nullptr, nullptr, nullptr), kNoError);
  // Tied to one property: the category fails with -7 while the sample rate set after it still goes
  // through.
  s.setFailure(AudioSession::Call::SetProperty, -7, kPropertyAudioCategory);
  const uint32_t solo = kCategorySoloAmbientSound;
  const double rate = 22050.0;
  EXPECT_EQ(s.setProperty(kPropertyAudioCategory, 4, &solo), -7);
  EXPECT_EQ(s.setProperty(kPropertyPreferredHardwareSampleRate, 8, &rate), kNoError);
  s.setFailure(AudioSession::Call::SetActive, -8);
  EXPECT_EQ(s.setActive(true), -8);
  EXPECT_FALSE(s.isActive());
  // Injecting kNoError lifts the failure of this call. The category's failure is not lifted by
  // hand, so reset() has to clear it for the last setProperty() to succeed.
  s.setFailure(AudioSession::Call::SetActive, kNoError);
  EXPECT_EQ(s.setActive(true), kNoError);
  s.reset();
  EXPECT_EQ(s.initialize(nullptr, nullptr, nullptr), kNoError);
  EXPECT_EQ(s.setProperty(kPropertyAudioCategory, 4, &solo), kNoError);
}

TEST_F(AudioSessionTest, InterruptionsReachTheListenerOnTheSessionsLoop) {
  testsupport::FakeMainLoop loop;
  // The list is a global that the fixture does not touch, so entries from an earlier run would
  // spoil the comparison.
  g_states.clear();
  ASSERT_EQ(s.initialize(&loop.loop(), onInterruption, &g_states), kNoError);
  ASSERT_EQ(s.setActive(true), kNoError);
  s.beginInterruption();
  EXPECT_FALSE(s.isActive());  // the platform silences the session first
  // The notice is only queued so far; the listener gets it from the pump below.
  EXPECT_TRUE(g_states.empty());
  loop.pump();
  s.endInterruption();
  loop.pump();
  EXPECT_EQ(g_states, (std::vector<unsigned long>{kBeginInterruption, kEndInterruption}));
  EXPECT_FALSE(s.isActive());  // the application activates it again
}

}  // namespace

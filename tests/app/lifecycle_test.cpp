/*
 * Runs the application on a fake main loop and a headless host, then compares the callback log,
 * the audio session and the runtime's state with what each launch, resign, activation,
 * interruption or quit should leave. The runtime, the audio session and the log are shared by the
 * whole process, so each test depends on the cleanup in AppRun and on the session reset in the
 * fixture. Session failures and other audio are set before the launch, since the launch already
 * uses them.
 */
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "iphone/microedition/media/Manager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Window.h"
#include "support/FakeMainLoop.h"

namespace {

using apptest::log;
using apptest::Log;
using platform::audio::AudioSession;

// The cast is unchecked: it relies on the process's runtime being the iPhone one, which has the
// savedContext and audio calls used below.
midp::RuntimeIPhone* runtime() { return static_cast<midp::RuntimeIPhone*>(midp::Runtime::getRuntime()); }

// The accelerometer delivers on the main loop it first sees: let that be the
// process's own loop, not a test's fake one that goes away.
class AccelerometerOnDefaultLoop : public ::testing::Environment {
 public:
  void SetUp() override { midp::AccelerometerIPhone::getStaticAccelerometer(); }
};
// The variable exists for its initializer, which registers the environment before the tests run.
// GoogleTest owns and deletes the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AccelerometerOnDefaultLoop());

// An application run on a fake main loop with the runtime's delegate. Each
// launch makes a display; displays live as long as the process, so they are
// kept here.
struct AppRun {
  // Members are destroyed in reverse order, so the loop, host and delegate declared here outlast
  // the application that uses them.
  testsupport::FakeMainLoop loop;
  platform::HeadlessHost host;
  midp::RuntimeAppDelegate delegate;
  std::unique_ptr<platform::Application> app;

  AppRun() {
    // Emptied before the launch, so a test can compare the whole log from "midlet made" on.
    log().clear();
    apptest::resetPointers();
    app = std::make_unique<platform::Application>(host, delegate);
  }
  ~AppRun() {
    // Also runs after a test that has already called finish itself, as the callbacks test does.
    app->finish();
    // Never freed, so the displays stay reachable through a static pointer and a leak check does
    // not report them.
    static auto* displays = new std::vector<midp::DisplayIPhone*>();
    displays->push_back(midp::DisplayIPhone::getStaticDisplay());
    app.reset();
    // The runtime outlives this run and keeps the context it saved. The interruption test destroys
    // that context, so a pointer left here would dangle in the next run.
    runtime()->savedContext = nullptr;
    AudioSession::shared().reset();
    // Cleared last, because the finish above can log a "destroy" line of its own.
    log().clear();
  }
  void launch() {
    app->launch();
    // Runs what the launch left on the loop. The 100 ms test counts its time from the end of this
    // call.
    loop.pump();
  }
};

struct LifecycleTest : ::testing::Test {
  // The session is reset here and not in AppRun's constructor: some tests set a failure or other
  // audio first and make the AppRun afterwards, and those settings must survive until the launch.
  void SetUp() override { AudioSession::shared().reset(); }
};

TEST_F(LifecycleTest, CallbacksDriveTheMIDletAroundTheAudioSession) {
  AppRun run;
  run.launch();
  // The MIDlet is made at launch; activation starts it with audio on, then shows the display.
  EXPECT_EQ(log(), (Log{"midlet made", "start audio on", "show audio on"}));
  midp::DisplayIPhone* display = midp::DisplayIPhone::getStaticDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->getOrientation(), 2);
  EXPECT_FLOAT_EQ(midp::AccelerometerIPhone::getStaticAccelerometer()->filterFactor.load(), 0.12f);
  ASSERT_NE(run.app->keyWindow(), nullptr);
  EXPECT_TRUE(run.app->keyWindow()->isVisible());
  EXPECT_TRUE(runtime()->eventLoop());
  EXPECT_FALSE(runtime()->isOtherAudioPlaying());

  // Resigning pauses first, tears audio down, then hides.
  log().clear();
  // The log is read with no pump in between, so the callbacks have to run inside this call.
  run.app->resignActive();
  EXPECT_EQ(log(), (Log{"pause audio on", "hide audio off"}));
  // No other audio was set in this test: the runtime also answers true while its own audio is torn
  // down, and Manager has to agree.
  EXPECT_TRUE(runtime()->isOtherAudioPlaying());
  EXPECT_TRUE(midp::Manager::isOtherAudioPlaying());

  // Becoming active resumes audio before starting again.
  log().clear();
  run.app->becomeActive();
  EXPECT_EQ(log(), (Log{"start audio on", "show audio on"}));
  EXPECT_FALSE(runtime()->isOtherAudioPlaying());
  EXPECT_FALSE(midp::Manager::isOtherAudioPlaying());

  log().clear();
  run.app->receiveMemoryWarning();
  EXPECT_TRUE(log().empty());

  run.app->finish();
  EXPECT_EQ(log(), (Log{"destroy true"}));
  EXPECT_FALSE(runtime()->eventLoop());
}

TEST_F(LifecycleTest, InterruptionTearsAudioDownAndBringsItBackWithoutPausing) {
  AppRun run;
  run.launch();
  // A loopback device renders into memory instead of to sound hardware, so the test gets a real
  // context on a machine without any. It is an OpenAL Soft extension, hence the lookup by name.
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ASSERT_NE(openLoopback, nullptr);
  ALCdevice* device = openLoopback(nullptr);
  ASSERT_NE(device, nullptr);
  // Pairs of key and value ended by 0. A loopback context needs its channels, sample type and
  // frequency stated.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                          ALC_FREQUENCY, 22050, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  ASSERT_NE(context, nullptr);
  // The interruption saves whichever context is current, so this one has to be current before it
  // begins.
  alcMakeContextCurrent(context);
  log().clear();

  AudioSession::shared().beginInterruption();
  run.loop.pump();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_EQ(runtime()->savedContext, context);
  EXPECT_FALSE(AudioSession::shared().isActive());
  EXPECT_TRUE(runtime()->isOtherAudioPlaying());

  AudioSession::shared().endInterruption();
  run.loop.pump();
  EXPECT_EQ(alcGetCurrentContext(), context);
  EXPECT_TRUE(AudioSession::shared().isActive());
  EXPECT_FALSE(runtime()->isOtherAudioPlaying());

  // The saved context stays: resuming again makes it current again.
  alcMakeContextCurrent(nullptr);
  runtime()->resumeAudio();
  EXPECT_EQ(alcGetCurrentContext(), context);

  // The game was neither paused nor started.
  EXPECT_TRUE(log().empty());

  // Undone in reverse order: the context stops being current, is destroyed, and then its device is
  // closed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

TEST_F(LifecycleTest, EachAudioSessionFailureIsLoggedAndLaunchGoesOn) {
  using Call = AudioSession::Call;
  namespace audio = platform::audio;
  struct Case {
    Call call;
    // Limits a GetProperty or SetProperty failure to one property; 0 for the other calls.
    uint32_t property;
    std::string messages;  // what launch and the first activation log
    uint32_t category;     // the session's category afterwards
    bool active;
  };
  const std::string init = "ERROR INITIALIZING AUDIO SESSION!\n";
  const std::string listener = "ERROR ADDING AUDIO SESSION PROP LISTENER!\n";
  const std::string category = "ERROR SETTING AUDIO CATEGORY!\n";
  const std::string rate = "ERROR SETTING AUDIO SAMPLE RATE!\n";
  const std::string active = "ERROR SETTING AUDIO SESSION ACTIVE!\n";
  // Category, rate and active are set at launch and again at activation, so a failure of one is
  // logged twice, but a listener failure once. A failed Initialize gives seven lines: its own,
  // then those three twice.
  const Case cases[] = {
      // Without a session the later calls fail as well; the listener is not added.
      {Call::Initialize, 0, init + category + rate + active + category + rate + active,
       audio::kCategorySoloAmbientSound, false},
      {Call::AddPropertyListener, 0, listener, audio::kCategorySoloAmbientSound, true},
      {Call::SetProperty, audio::kPropertyAudioCategory, category + category, audio::kCategorySoloAmbientSound, true},
      {Call::SetProperty, audio::kPropertyPreferredHardwareSampleRate, rate + rate, audio::kCategorySoloAmbientSound,
       true},
      {Call::SetActive, 0, active + active, audio::kCategorySoloAmbientSound, false},
      // A failed read of the other-audio property is not reported.
      {Call::GetProperty, audio::kPropertyOtherAudioIsPlaying, "", audio::kCategorySoloAmbientSound, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    // The fixture resets the session once per test, not per case, so the previous case's failure
    // has to be removed here.
    AudioSession::shared().reset();
    AudioSession::shared().setFailure(c.call, -50, c.property);
    AppRun run;
    // Captures the launch alone: the AppRun is already built, and its teardown comes after the
    // text is taken.
    testing::internal::CaptureStderr();
    run.launch();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    // The MIDlet starts and shows in every case; a failed Initialize or SetActive changes just the
    // audio state it sees.
    EXPECT_EQ(log(), (Log{"midlet made", std::string("start ") + (c.active ? "audio on" : "audio off"),
                          std::string("show ") + (c.active ? "audio on" : "audio off")}));
    EXPECT_EQ(AudioSession::shared().isActive(), c.active);
    if (c.call != Call::Initialize) {
      EXPECT_EQ(AudioSession::shared().category(), c.category);
      const bool rateFailed = c.property == audio::kPropertyPreferredHardwareSampleRate;
      // The rate must be 22050 in each case checked here except the one where setting it failed,
      // where the comparison has to be false.
      EXPECT_EQ(AudioSession::shared().preferredSampleRate() == 22050.0, !rateFailed);
    }
  }
}

TEST_F(LifecycleTest, OtherAudioPicksTheMixingCategory) {
  for (bool other : {false, true}) {
    AudioSession::shared().reset();
    // Set before the launch, where the category is chosen: ambient sound mixes with another
    // application's audio, solo ambient silences it.
    AudioSession::shared().setOtherAudioPlaying(other);
    AppRun run;
    run.launch();
    EXPECT_EQ(runtime()->isOtherAudioPlaying(), other);
    EXPECT_EQ(AudioSession::shared().category(),
              other ? platform::audio::kCategoryAmbientSound : platform::audio::kCategorySoloAmbientSound);
  }
}

TEST_F(LifecycleTest, RuntimeTaskFirstRunsOneHundredMillisecondsAfterLaunch) {
  AppRun run;
  run.launch();
  // The idle timer flag serves as the sign that the task has run, since the task turns it on.
  EXPECT_FALSE(run.app->isIdleTimerDisabled());
  run.loop.advance(99);
  EXPECT_FALSE(run.app->isIdleTimerDisabled());
  run.loop.advance(1);
  EXPECT_TRUE(run.app->isIdleTimerDisabled());
  // And every 100 ms after that.
  run.app->setIdleTimerDisabled(false);
  // With the flag cleared by hand, only a second run can set it: still false 199 ms after launch,
  // true at 200.
  run.loop.advance(99);
  EXPECT_FALSE(run.app->isIdleTimerDisabled());
  run.loop.advance(1);
  EXPECT_TRUE(run.app->isIdleTimerDisabled());
}

TEST_F(LifecycleTest, BrowserLinksGoThroughThePlatform) {
  AppRun run;
  run.launch();
  testing::internal::CaptureStderr();
  // Three calls but two messages: the https link reaches the host, the file link is refused with
  // its reason, and null prints nothing.
  runtime()->launchBrowser("https://example.com/cars?id=1");
  runtime()->launchBrowser("file:///etc/passwd");
  runtime()->launchBrowser(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "headless run: not opening https://example.com/cars?id=1\n"
            "not opening \"file:///etc/passwd\": only http and https links are opened\n");
}

}  // namespace

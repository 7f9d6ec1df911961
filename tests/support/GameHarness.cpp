/*
 * Runs the real game inside a test process and puts the process-wide state it touches back
 * afterwards. The constructor installs the fake loop and resets audio, pointers and the frame
 * mode; launch then builds the application on the headless host and the delegate. Launch,
 * activation changes and terminate each pump the fake loop before returning, while frames go
 * straight to the engine and touches go through the application. One harness serves one run:
 * nothing clears m_terminated, so a launch after terminate returns false.
 */
#include "support/GameHarness.h"

#include <filesystem>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "iphone/microedition/iphone/EAGLView.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Script.h"
#include "platform/window/Window.h"

// The game's MIDlet, for the programs that launch the game.
midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace testsupport {

namespace {

midp::RuntimeIPhone* runtime() { return static_cast<midp::RuntimeIPhone*>(midp::Runtime::getRuntime()); }

// The pointer slots belong to the process-wide runtime, so a finger left down by one harness would
// otherwise still show in the next.
void resetPointers() {
  midp::Runtime* rt = midp::Runtime::getRuntime();
  for (int i = 0; i < 3; ++i) *rt->getPointerStatus(i) = {0, 0, 0, 0};
}

}  // namespace

GameHarness::GameHarness(bool manualFrames) {
  // The accelerometer delivers on the first main loop it sees: the
  // process's own, not the fake one that goes with this harness.
  midp::AccelerometerIPhone::getStaticAccelerometer();
  m_loop = std::make_unique<FakeMainLoop>();
  platform::audio::AudioSession::shared().reset();
  resetPointers();
  AppEngine::setManualFrames(manualFrames);
  m_host = std::make_unique<platform::HeadlessHost>();
  m_delegate = std::make_unique<midp::RuntimeAppDelegate>();
}

GameHarness::~GameHarness() {
  terminate();
  if (m_app) {
    // Displays live as long as the process.
    static auto* displays = new std::vector<midp::DisplayIPhone*>();
    displays->push_back(midp::DisplayIPhone::getStaticDisplay());
  }
  // The application was built on the host and the delegate, so it goes while both still exist; the
  // shared state below is reset only once it is gone.
  m_app.reset();
  runtime()->savedContext = nullptr;
  platform::audio::AudioSession::shared().reset();
  AppEngine::setManualFrames(false);
  AppEngine::setSceneFactory(nullptr);
  resetPointers();
  // Members are destroyed in reverse order of declaration, which would keep the loop until after
  // the delegate and host; this makes it go before them.
  m_loop.reset();
}

void GameHarness::copyBundle(const std::string& folder) {
  std::error_code ec;
  std::filesystem::copy(folder, m_folders.bundle,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
}

void GameHarness::writeBundleFile(const std::string& name, const Bytes& bytes) {
  writeFile(m_folders.bundle + "/" + name, bytes);
}

bool GameHarness::launch() {
  m_app = std::make_unique<platform::Application>(*m_host, *m_delegate);
  m_app->launch();
  m_loop->pump();
  return !m_app->hasExited() && engine() != nullptr;
}

void GameHarness::resignActive() {
  if (m_app) m_app->resignActive();
  m_loop->pump();
}

void GameHarness::becomeActive() {
  if (m_app) m_app->becomeActive();
  m_loop->pump();
}

void GameHarness::terminate() {
  if (!m_app || m_terminated) return;
  // Set before finish, so engine() is already null for anything that asks during the shutdown, and
  // the destructor's later call returns early.
  m_terminated = true;
  m_app->finish();
  m_loop->pump();
}

AppEngine* GameHarness::engine() const { return m_app && !m_terminated ? AppEngine::getCanvas() : nullptr; }

TarvoApp* GameHarness::midlet() const {
  AppEngine* e = engine();
  return e ? e->midlet : nullptr;
}

midp::EAGLView* GameHarness::view() const {
  if (!m_app || !m_app->keyWindow()) return nullptr;
  // Null too when the front view is of another class.
  return dynamic_cast<midp::EAGLView*>(m_app->keyWindow()->frontView());
}

void GameHarness::frame(int dt) {
  if (AppEngine* e = engine()) e->runFrame(dt);
}

void GameHarness::frames(int n, int dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

platform::gl::Frame GameHarness::lastFrame() const {
  midp::EAGLView* v = view();
  return v && v->getContext() ? v->getContext()->lastFrame() : platform::gl::Frame();
}

unsigned long GameHarness::presentCount() const {
  midp::EAGLView* v = view();
  return v && v->getContext() ? v->getContext()->presentCount() : 0;
}

platform::Touch GameHarness::touch(int finger, double x, double y, int taps) const {
  platform::Touch t;
  // Finger 0 becomes id 1, so no touch carries id 0.
  t.id = static_cast<uint64_t>(finger) + 1;
  t.location = platform::viewPointForScreen(x, y);
  const Finger& f = m_fingers[finger];
  // Callers update m_fingers only after this: a finger down at (100, 50) and moved to (120, 50)
  // gets its previousLocation from (100, 50). A finger that is not down has no earlier place, so
  // both locations are equal.
  t.previousLocation = f.down ? platform::viewPointForScreen(f.x, f.y) : t.location;
  t.tapCount = taps;
  return t;
}

void GameHarness::touchDown(int finger, double x, double y, int taps) {
  if (!m_app || finger < 0 || finger >= 8) return;
  m_app->sendTouches(platform::TouchPhase::Began, {touch(finger, x, y, taps)});
  m_fingers[finger] = {x, y, true};
}

void GameHarness::touchMove(int finger, double x, double y) {
  if (!m_app || finger < 0 || finger >= 8) return;
  m_app->sendTouches(platform::TouchPhase::Moved, {touch(finger, x, y, 1)});
  m_fingers[finger].x = x;
  m_fingers[finger].y = y;
}

void GameHarness::touchUp(int finger) {
  if (!m_app || finger < 0 || finger >= 8) return;
  // The finger lifts where it was last put, so the Ended touch shows no movement.
  const Finger f = m_fingers[finger];
  m_app->sendTouches(platform::TouchPhase::Ended, {touch(finger, f.x, f.y, 1)});
  m_fingers[finger].down = false;
}

}  // namespace testsupport

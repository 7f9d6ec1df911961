// The real game (TarvoApp and its engine) launched headless through the
// runtime's application delegate, on a fake main loop, in temporary bundle
// and documents folders. By default frames are run by hand: the frame
// thread is made but not started, and frame(dt) runs one frame on the
// calling thread (the test's, which is also the main thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gl/GLContext.h"
#include "platform/window/Touch.h"
#include "support/AppFolders.h"
#include "support/FakeMainLoop.h"
#include "support/TempFolder.h"

class AppEngine;
class TarvoApp;

namespace platform {
class Application;
class HeadlessHost;
}  // namespace platform

namespace midp {
class EAGLView;
class RuntimeAppDelegate;
}  // namespace midp

namespace testsupport {

class GameHarness {
 public:
  // manualFrames false: the engine's own frame thread runs the frames.
  explicit GameHarness(bool manualFrames = true);
  // Terminates the application (when launch ran) and puts the runtime's
  // shared state back for the next harness.
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  // Bundle contents, before launch: every file of a folder (the generated
  // bundle at DEMO_BUNDLE_PATH), or one file.
  void copyBundle(const std::string& folder);
  void writeBundleFile(const std::string& name, const Bytes& bytes);
  const std::string& bundleFolder() const { return m_folders.bundle; }
  const std::string& documentsFolder() const { return m_folders.documents; }

  // Launches and activates the application: the MIDlet is made, started and
  // its display shown. False when the application stopped (no GL).
  bool launch();
  void resignActive();
  void becomeActive();
  // Terminates the application: destroyApp, then the MIDlet released.
  void terminate();

  // The engine and the MIDlet while the application runs (else null).
  AppEngine* engine() const;
  TarvoApp* midlet() const;
  midp::EAGLView* view() const;

  // One frame by hand, as the frame thread runs it after its timing.
  void frame(int dt = 33);
  void frames(int n, int dt = 33);
  // The last presented frame (landscape 480x320).
  platform::gl::Frame lastFrame() const;
  unsigned long presentCount() const;

  // A touch through the platform: landscape screen coordinates.
  void touchDown(int finger, double x, double y, int taps = 1);
  void touchMove(int finger, double x, double y);
  void touchUp(int finger);

  FakeMainLoop& loop() { return *m_loop; }

 private:
  struct Finger {
    double x = 0, y = 0;
    bool down = false;
  };
  platform::Touch touch(int finger, double x, double y, int taps) const;

  AppFolders m_folders;
  std::unique_ptr<FakeMainLoop> m_loop;
  std::unique_ptr<platform::HeadlessHost> m_host;
  std::unique_ptr<midp::RuntimeAppDelegate> m_delegate;
  std::unique_ptr<platform::Application> m_app;
  bool m_terminated = false;
  Finger m_fingers[8];
};

}  // namespace testsupport

// The program entry and the application delegate that binds the runtime to
// the platform's application lifecycle and audio session.
#pragma once

#include "platform/app/Application.h"

namespace midp {

class RuntimeAppDelegate : public platform::ApplicationDelegate {
 public:
  // Audio session (with the interruption and route-change listeners), audio
  // resumed, the window with the GL view (which makes the display), the
  // runtime's launch hook, the window shown. Without a GL view the
  // application stops with status 1.
  void applicationDidFinishLaunching(platform::Application* application) override;
  // Audio resumed, the MIDlet started, the display shown.
  void applicationDidBecomeActive(platform::Application* application) override;
  // The MIDlet paused, audio torn down, the display hidden.
  void applicationWillResignActive(platform::Application* application) override;
  // The MIDlet destroyed (unconditionally) and taken off the stack.
  void applicationWillTerminate(platform::Application* application) override;
  void applicationDidReceiveMemoryWarning(platform::Application* application) override {}

  // Makes the class known to the application main as "RuntimeAppDelegate".
  static void registerClass();
};

// The audio session's interruption listener: state 1 tears audio down, 0
// brings it back; the MIDlet is neither paused nor started.
void interruptionListener(void* userData, unsigned long state);
// The route-change listener: nothing to do.
void propListener(void* userData, unsigned long property, unsigned long size, const void* data);

// The program entry: the runtime is made and held while the application
// main runs with the delegate class "RuntimeAppDelegate".
int _main(int argc, char* argv[]);

}  // namespace midp

/*
 * Turns application lifecycle events into calls on the runtime and the display. _main() registers
 * the delegate class and enters the application main, which creates the delegate by name; launch
 * then sets up audio, the window and the view before the runtime's own hook. Becoming active and
 * resigning active undo each other, while an audio interruption touches only the audio.
 */
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"

#include <cstdio>
#include <memory>

#include "iphone/microedition/iphone/DisplayIPhone.h"
#include "iphone/microedition/iphone/EAGLView.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "platform/app/RunLoop.h"
#include "platform/audio/AudioSession.h"
#include "platform/launcher/ApplicationMain.h"
#include "platform/log/Log.h"
#include "platform/window/Window.h"

namespace midp {

namespace {

// The cast is unchecked, so the process's runtime object must be a RuntimeIPhone.
RuntimeIPhone* runtime() { return static_cast<RuntimeIPhone*>(Runtime::getRuntime()); }

}  // namespace

void RuntimeAppDelegate::applicationDidFinishLaunching(platform::Application* application) {
  namespace audio = platform::audio;
  audio::AudioSession& session = audio::AudioSession::shared();
  // A failure here is only logged and the launch goes on. The route listener is added only once
  // the session is initialized.
  if (session.initialize(&platform::RunLoop::main(), interruptionListener, this) != audio::kNoError) {
    platform::log("ERROR INITIALIZING AUDIO SESSION!\n");
  } else if (session.addPropertyListener(audio::kPropertyAudioRouteChange, propListener, this) != audio::kNoError) {
    platform::log("ERROR ADDING AUDIO SESSION PROP LISTENER!\n");
  }
  runtime()->resumeAudio();

  const platform::Rect bounds = platform::mainScreenBounds();
  platform::Window* window = platform::Window::create(bounds);
  EAGLView* view = EAGLView::initWithFrame(bounds);
  if (!window || !view) {
    // Without the view there is no display: the game could not draw a frame.
    std::fprintf(stderr, "cannot set up OpenGL ES for the game's view: stopping\n");
    // The window has not taken the view yet, so it is still ours to delete; either pointer may be
    // null here.
    delete view;
    if (application) application->exitWithStatus(1);
    return;
  }
  window->addSubview(view);  // the window keeps the view
  window->bringSubviewToFront(view);

  // Must come after the view is made, because this hook fetches the display that the view creates
  // and gives it to the MIDlet.
  runtime()->applicationDidFinishLaunching(application);
  window->makeKeyAndVisible();
}

void RuntimeAppDelegate::applicationDidBecomeActive(platform::Application*) {
  RuntimeIPhone* rt = runtime();
  // Audio comes back first, so the OpenAL context is current again when the MIDlet starts.
  rt->resumeAudio();
  rt->startMIDlet();
  if (DisplayIPhone* d = DisplayIPhone::getStaticDisplay()) d->showNotify();
}

void RuntimeAppDelegate::applicationWillResignActive(platform::Application*) {
  RuntimeIPhone* rt = runtime();
  // The reverse order: the MIDlet is paused while its audio context is still current.
  rt->pauseMIDlet();
  rt->tearDownAudio();
  if (DisplayIPhone* d = DisplayIPhone::getStaticDisplay()) d->hideNotify();
}

void RuntimeAppDelegate::applicationWillTerminate(platform::Application*) { runtime()->destroyMIDlet(true); }

void RuntimeAppDelegate::registerClass() {
  platform::registerDelegateClass("RuntimeAppDelegate", []() -> std::unique_ptr<platform::ApplicationDelegate> {
    return std::make_unique<RuntimeAppDelegate>();
  });
}

void interruptionListener(void*, unsigned long state) {
  if (state == platform::audio::kBeginInterruption) {
    runtime()->tearDownAudio();
  } else if (state == platform::audio::kEndInterruption) {
    runtime()->resumeAudio();
  }
}

void propListener(void*, unsigned long, unsigned long, const void*) {}

int _main(int argc, char* argv[]) {
  Runtime* rt = Runtime::getRuntime();
  rt->_incRef();
  // Registration must precede applicationMain(), and the two name strings must match.
  RuntimeAppDelegate::registerClass();
  const int status = platform::applicationMain(argc, argv, nullptr, "RuntimeAppDelegate");
  DECREF(rt);
  return status;
}

}  // namespace midp

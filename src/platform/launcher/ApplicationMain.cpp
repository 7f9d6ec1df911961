/*
 * Turns a command line into one run of the application: the options are parsed, a delegate factory
 * is looked up by name, a host is chosen, and an Application is launched, run and finished on it.
 * Factories sit in a mutex-guarded map that registerDelegateClass fills, so a name must be
 * registered before applicationMain looks for it. Bad options, unknown class names and unreadable
 * scripts end the run before a host is opened or a delegate made.
 */
#include "platform/launcher/ApplicationMain.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/app/Host.h"
#include "platform/audio/AudioQueue.h"
#include "platform/fs/FileSystem.h"
#include "platform/launcher/Options.h"
#include "platform/sensors/Accelerometer.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Script.h"
#include "platform/window/SdlHost.h"
#include "platform/window/Tilt.h"

namespace platform {

// The adjacent literals join into one string, so each command needs its own newline. Touches 1, 2
// and 3 are all lifted again before the tilt, and the closing quit lets the run end without a
// user.
const char* const kDefaultHeadlessScript =
    "wait 500\n"
    "frame demo-1\n"
    "down 1 120 160\n"
    "wait 150\n"
    "move 1 200 200\n"
    "wait 150\n"
    "frame demo-2\n"
    "down 2 360 100\n"
    "down 3 420 260\n"
    "wait 150\n"
    "frame demo-3\n"
    "up 1\n"
    "up 2\n"
    "up 3\n"
    "tilt 25\n"
    "wait 800\n"
    "frame demo-4\n"
    "quit\n";

namespace {

std::mutex g_classesLock;
// The map is built on first use, so a registration made during static initialization finds it
// ready whatever the order of the source files. Callers hold g_classesLock.
std::map<std::string, DelegateFactory>& delegateClasses() {
  static std::map<std::string, DelegateFactory> classes;
  return classes;
}

// A variable that is set but empty counts as no display.
bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

// Registering a name again replaces its earlier factory.
void registerDelegateClass(const std::string& name, DelegateFactory make) {
  std::lock_guard<std::mutex> hold(g_classesLock);
  delegateClasses()[name] = make;
}

int applicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName) {
  const char* program = argc > 0 && argv ? argv[0] : nullptr;
  LaunchOptions options;
  std::string error;
  if (!parseLaunchOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), launchUsage(program).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(launchUsage(program).c_str(), stdout);
    return 0;
  }
  if (principalClassName) {
    std::fprintf(stderr, "unknown application class %s\n", principalClassName);
    return 1;
  }
  DelegateFactory make = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_classesLock);
    // A std::string cannot be made from a null pointer, so a null name is looked up as an empty
    // one.
    auto it = delegateClasses().find(delegateClassName ? delegateClassName : "");
    if (it != delegateClasses().end()) make = it->second;
  }
  if (!make) {
    std::fprintf(stderr, "unknown application delegate class %s\n", delegateClassName ? delegateClassName : "(none)");
    return 1;
  }

  std::vector<ScriptCommand> script;
  // Loaded before the host is opened, so a bad script returns 2 without a window appearing.
  if (!options.script.empty() && !loadScript(options.script, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.bundleFolder.empty()) fs::setBundleFolder(options.bundleFolder);
  const std::string frames = options.framesFolder.empty() ? "frames" : options.framesFolder;

  std::unique_ptr<Host> host;
  // Window mode tries to open even when no display variable is set, and a failure there ends the
  // run with 1. Automatic mode tries only when one is set, and a failure leaves host null, which
  // selects the headless host below.
  if (options.mode != LaunchOptions::Mode::Headless) {
    if (options.mode == LaunchOptions::Mode::Window || hasDisplay()) {
      host = SdlHost::open(error);
    } else {
      error = "no display is set";
    }
    if (!host && options.mode == LaunchOptions::Mode::Window) {
      std::fprintf(stderr, "cannot open a window: %s\n", error.c_str());
      return 1;
    }
    if (!host) std::fprintf(stderr, "no window (%s): running headless\n", error.c_str());
  }
  if (!host) {
    host = std::make_unique<HeadlessHost>();
    // The demo stands in only when no script was named; a window run without a script gets an
    // empty one.
    if (options.script.empty()) parseScript(kDefaultHeadlessScript, script, error);
    // Music and movie sound pass in real time without a sound device.
    audio::setQueueOutput(audio::QueueOutput::Null);
  }

  // The device starts held level in landscape.
  Accelerometer::shared().setAcceleration(landscapeTilt(0.0));

  std::unique_ptr<ApplicationDelegate> delegate = make();
  int status = 0;
  {
    // The inner block destroys the player and the application before the delegate and the host,
    // which they were given by reference.
    Application app(*host, *delegate);
    ScriptPlayer player(app, *host, std::move(script), frames, host->isHeadless());
    app.launch();
    // The application may already exit during launch; then neither the script nor the run loop
    // starts, but finish() still supplies the status.
    if (!app.hasExited()) {
      player.start();
      app.run();
    }
    status = app.finish();
    // Only a headless run that the application did not exit by itself gets this report.
    if (host->isHeadless() && !app.hasExited()) {
      std::string where = frames;
      // A relative folder is printed as an absolute one: "frames" in /tmp is reported as
      // /tmp/frames. If getcwd fails, the relative name is printed.
      if (!where.empty() && where[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) where = std::string(cwd) + "/" + where;
      }
      if (player.framesWritten() > 0) {
        std::printf("headless run: %d frame%s written to %s\n", player.framesWritten(),
                    player.framesWritten() == 1 ? "" : "s", where.c_str());
      } else {
        std::printf("headless run: no frames written\n");
      }
      std::fflush(stdout);
    }
  }
  return status;
}

}  // namespace platform

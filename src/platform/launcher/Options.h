// The program's launcher options. The game itself takes none: these choose
// how the platform runs it.
#pragma once

#include <string>

namespace platform {

struct LaunchOptions {
  enum class Mode { Automatic, Window, Headless };
  // Automatic: a window when a display is there, otherwise headless.
  Mode mode = Mode::Automatic;
  std::string script;        // input script (see platform/window/Script.h)
  std::string framesFolder;  // where frame commands write ("frames" when empty)
  std::string bundleFolder;  // the application bundle (resources)
  bool help = false;
};

// Reads argv[1] on. False, with a message, at the first option it does not know.
bool parseLaunchOptions(int argc, char* argv[], LaunchOptions& out, std::string& error);
// The --help text.
std::string launchUsage(const char* program);

}  // namespace platform

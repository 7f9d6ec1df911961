/*
 * Reads the launcher's command line into a LaunchOptions and builds the usage text. Arguments are
 * taken from left to right in one pass, and the first bad one stops it with a message. Options may
 * repeat or contradict each other: the last one wins, so --window --headless gives Headless.
 */
#include "platform/launcher/Options.h"

#include <cstring>

namespace platform {

bool parseLaunchOptions(int argc, char* argv[], LaunchOptions& out, std::string& error) {
  // Starts from the defaults, so nothing the caller left in `out` survives. After a failure `out`
  // may hold the options read before the bad one.
  out = LaunchOptions();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    std::string value;
    bool hasValue = false;
    const size_t eq = arg.find('=');
    // Only the first equals sign splits, so --script=a=b gives the name --script and the value
    // a=b. A single-dash argument is not split.
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.erase(eq);
      hasValue = true;
    }
    // Uses the text after the equals sign if there was one, otherwise the next argument, moving
    // the loop's index past it. That argument is taken whatever it looks like: --script --help
    // names a script called --help.
    auto takeValue = [&](std::string& slot) {
      if (!hasValue) {
        if (i + 1 >= argc) {
          error = arg + " needs a value";
          return false;
        }
        value = argv[++i];
      }
      // Catches both --script= and a separate empty argument.
      if (value.empty()) {
        error = arg + " needs a value";
        return false;
      }
      slot = value;
      return true;
    };
    // The flags take no value, so --help=x falls through to the unknown option error. Parsing goes
    // on after --help, and a bad option later in the line still fails.
    if ((arg == "--help" || arg == "-h") && !hasValue) {
      out.help = true;
    } else if (arg == "--window" && !hasValue) {
      out.mode = LaunchOptions::Mode::Window;
    } else if (arg == "--headless" && !hasValue) {
      out.mode = LaunchOptions::Mode::Headless;
    } else if (arg == "--script") {
      if (!takeValue(out.script)) return false;
    } else if (arg == "--frames") {
      if (!takeValue(out.framesFolder)) return false;
    } else if (arg == "--bundle") {
      if (!takeValue(out.bundleFolder)) return false;
    } else {
      // Quotes argv[i] because `arg` has lost its value by now: --window=1 is reported whole.
      error = "unknown option " + std::string(argv[i]);
      return false;
    }
  }
  return true;
}

// A null or empty program name gets a fixed one, and a path is cut to its last part: /usr/bin/game
// is shown as game.
std::string launchUsage(const char* program) {
  std::string p = program && *program ? program : "streetracer";
  const char* slash = std::strrchr(p.c_str(), '/');
  if (slash) p = slash + 1;
  return "usage: " + p +
         " [--window | --headless] [--script FILE] [--frames DIR] [--bundle DIR]\n"
         "\n"
         "  --window       run in a desktop window (480x320)\n"
         "  --headless     run without a window; input comes from the script\n"
         "                 (without either: a window when a display is there)\n"
         "  --script FILE  play scripted input: touches, tilt, focus changes,\n"
         "                 audio interruptions, frames to write, quit\n"
         "  --frames DIR   folder for the frames a script writes (default: frames)\n"
         "  --bundle DIR   folder of the game's resources\n"
         "  --help         show this text\n"
         "\n"
         "In a window: the mouse or a touch screen touches, the left and right\n"
         "arrow keys (or a game controller) tilt the device, closing the window\n"
         "quits. A headless run without a script shows the demo for a few\n"
         "seconds and writes some frames.\n";
}

}  // namespace platform

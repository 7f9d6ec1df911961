// Scripted input for a run without a person at the controls (headless runs,
// tests, CI). A script is text, one command a line; '#' starts a comment.
// Screen positions are landscape pixels as the player sees them (0,0 top
// left, 480 x 320), fingers are small numbers naming a finger, times are ms.
//
//   wait MS               let MS milliseconds pass (the first wait counts
//                         from the first frame the game presents, so the
//                         time it takes to start does not count)
//   down FINGER X Y [TAPS] a finger touches (tap count 1 unless given)
//   move FINGER X Y       the finger moves
//   up FINGER [X Y]       the finger lifts (where it last was unless given)
//   cancel FINGER         the touch is cancelled
//   tilt DEGREES          the device turns like a steering wheel,
//                         counter-clockwise positive (0 is level)
//   accel X Y Z           the accelerometer reads (X, Y, Z) in g
//   resign                the application resigns active (focus lost)
//   activate              the application becomes active again
//   interrupt begin|end   an audio interruption begins or ends
//   frame NAME            writes the next frame drawn from now on as
//                         NAME.png in the frames folder
//   quit                  the application terminates
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/window/Geometry.h"

namespace platform {

class Application;
class Host;

struct ScriptCommand {
  enum class Kind { Wait, Down, Move, Up, Cancel, Tilt, Accel, Resign, Activate, InterruptBegin, InterruptEnd, Frame, Quit };
  Kind kind = Kind::Wait;
  int line = 0;
  int finger = 0;
  bool hasPosition = false;
  double x = 0.0, y = 0.0, z = 0.0;  // position, or tilt degrees in x, or acceleration
  int taps = 1;
  double millis = 0.0;
  std::string name;  // frame file name, ".png" included
};

// False with a message naming the line at the first bad line.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error);

// The view's point (portrait) under a landscape screen position.
Point viewPointForScreen(double x, double y);

// Plays a script on the main loop against the running application.
class ScriptPlayer {
 public:
  // At the end of the script the application terminates when quitAtEnd is set.
  ScriptPlayer(Application& app, Host& host, std::vector<ScriptCommand> commands, std::string framesFolder,
               bool quitAtEnd);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  void start();
  bool finished() const { return m_next >= m_commands.size(); }
  int framesWritten() const { return m_framesWritten; }
  const std::string& framesFolder() const { return m_framesFolder; }

  // Seconds a frame command waits for a new frame before it gives up.
  static constexpr double kFrameTimeout = 10.0;

 private:
  void step();
  void touch(const ScriptCommand& c);

  struct Finger {
    uint64_t id;
    Point last;
  };

  Application& m_app;
  Host& m_host;
  std::vector<ScriptCommand> m_commands;
  std::string m_framesFolder;
  bool m_quitAtEnd;
  size_t m_next = 0;
  int m_framesWritten = 0;
  uint64_t m_nextTouchId = 1;
  std::map<int, Finger> m_fingers;
  uint64_t m_timer = 0;
  bool m_waitingForFrame = false;
  bool m_sawFirstFrame = false;
};

}  // namespace platform

/*
 * Reads a text script into a list of commands and plays it into the application on the main run
 * loop. parseScript refuses the whole script at the first bad line, so playing starts from checked
 * values. step runs commands in a row until a wait or frame command, which leaves a callback
 * behind and returns; the callback calls step again, and m_next, moved on before each command
 * runs, says where to resume. touch keeps the fingers that are down, to give the application
 * steady touch ids and previous positions.
 */
#include "platform/window/Script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/Host.h"
#include "platform/app/RunLoop.h"
#include "platform/audio/AudioSession.h"
#include "platform/fs/FileSystem.h"
#include "platform/image/Png.h"
#include "platform/log/Log.h"
#include "platform/sensors/Accelerometer.h"
#include "platform/window/Tilt.h"

namespace platform {

namespace {

bool toNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  // The whole word must be used up: "1e3" passes, "12px" does not, and neither do "inf" and "nan".
  return end && *end == '\0' && std::isfinite(out);
}

bool toInt(const std::string& word, int& out) {
  double d = 0.0;
  // "3.0" and "1e2" count as whole numbers, "3.5" does not. The range check comes before the cast,
  // which is undefined for values an int cannot hold.
  if (!toNumber(word, d) || d != std::floor(d) || d < -1e6 || d > 1e6) return false;
  out = static_cast<int>(d);
  return true;
}

bool isFrameName(const std::string& name) {
  // With no slash allowed and no leading dot, the name stays a plain file directly in the frames
  // folder. The limit of 100 includes ".png".
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// A quarter turn from the 480 x 320 landscape screen to the 320 x 480 portrait view: the player's
// top left (0, 0) is the view's top right (320, 0), and (480, 320) is (0, 480).
Point viewPointForScreen(double x, double y) { return {320.0 - y, x}; }

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  using Kind = ScriptCommand::Kind;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so the numbers in messages match the script in an editor.
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) continue;

    ScriptCommand c;
    c.line = number;
    const std::string& op = w[0];
    const size_t n = w.size() - 1;
    // Stays false when no branch matches, so an unknown command or a wrong number of arguments
    // ends in the same error as a bad value.
    bool ok = false;
    if (op == "wait" && n == 1) {
      c.kind = Kind::Wait;
      // At most one hour.
      ok = toNumber(w[1], c.millis) && c.millis >= 0.0 && c.millis <= 3600e3;
    } else if (op == "down" && (n == 3 || n == 4)) {
      c.kind = Kind::Down;
      c.hasPosition = true;
      ok = toInt(w[1], c.finger) && toNumber(w[2], c.x) && toNumber(w[3], c.y) &&
           (n == 3 || (toInt(w[4], c.taps) && c.taps >= 1));
    } else if (op == "move" && n == 3) {
      c.kind = Kind::Move;
      c.hasPosition = true;
      ok = toInt(w[1], c.finger) && toNumber(w[2], c.x) && toNumber(w[3], c.y);
    } else if (op == "up" && (n == 1 || n == 3)) {
      c.kind = Kind::Up;
      // Without a position the finger lifts where it last was; touch looks that up.
      c.hasPosition = n == 3;
      ok = toInt(w[1], c.finger) && (n == 1 || (toNumber(w[2], c.x) && toNumber(w[3], c.y)));
    } else if (op == "cancel" && n == 1) {
      c.kind = Kind::Cancel;
      ok = toInt(w[1], c.finger);
    } else if (op == "tilt" && n == 1) {
      c.kind = Kind::Tilt;
      ok = toNumber(w[1], c.x);
    } else if (op == "accel" && n == 3) {
      c.kind = Kind::Accel;
      ok = toNumber(w[1], c.x) && toNumber(w[2], c.y) && toNumber(w[3], c.z);
    } else if (op == "resign" && n == 0) {
      c.kind = Kind::Resign;
      ok = true;
    } else if (op == "activate" && n == 0) {
      c.kind = Kind::Activate;
      ok = true;
    } else if (op == "interrupt" && n == 1 && (w[1] == "begin" || w[1] == "end")) {
      c.kind = w[1] == "begin" ? Kind::InterruptBegin : Kind::InterruptEnd;
      ok = true;
    } else if (op == "frame" && n == 1) {
      c.kind = Kind::Frame;
      c.name = w[1];
      // "shot" becomes "shot.png" and "shot.png" stays; the check follows, so it sees the final
      // name.
      if (c.name.size() < 4 || c.name.compare(c.name.size() - 4, 4, ".png") != 0) c.name += ".png";
      ok = isFrameName(c.name);
    } else if (op == "quit" && n == 0) {
      c.kind = Kind::Quit;
      ok = true;
    }
    if (!ok) {
      // The quoted line has already lost its comment. out keeps the commands read before this
      // line, so callers must go by the result.
      error = "script line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
    out.push_back(std::move(c));
  }
  return true;
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the script " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return parseScript(text.str(), out, error);
}

ScriptPlayer::ScriptPlayer(Application& app, Host& host, std::vector<ScriptCommand> commands,
                           std::string framesFolder, bool quitAtEnd)
    : m_app(app),
      m_host(host),
      m_commands(std::move(commands)),
      m_framesFolder(std::move(framesFolder)),
      m_quitAtEnd(quitAtEnd) {}

ScriptPlayer::~ScriptPlayer() {
  // The pending timer would call step on a destroyed player.
  if (m_timer) RunLoop::main().invalidateTimer(m_timer);
}

void ScriptPlayer::start() {
  RunLoop::main().post([this] { step(); });
}

void ScriptPlayer::touch(const ScriptCommand& c) {
  using Kind = ScriptCommand::Kind;
  Touch t;
  TouchPhase phase = TouchPhase::Began;
  if (c.kind == Kind::Down) {
    // A finger must be down exactly once before it moves or lifts; a command that breaks this is
    // logged and skipped, and the script goes on.
    if (m_fingers.count(c.finger)) {
      log("script line %d: finger %d is already down", c.line, c.finger);
      return;
    }
    // Ids are not reused: finger 1 touching, lifting and touching again gives ids 1 and 2.
    t.id = m_nextTouchId++;
    t.location = t.previousLocation = viewPointForScreen(c.x, c.y);
    t.tapCount = c.taps;
    m_fingers[c.finger] = {t.id, t.location};
  } else {
    auto it = m_fingers.find(c.finger);
    if (it == m_fingers.end()) {
      log("script line %d: finger %d is not down", c.line, c.finger);
      return;
    }
    t.id = it->second.id;
    t.previousLocation = it->second.last;
    t.location = c.hasPosition ? viewPointForScreen(c.x, c.y) : it->second.last;
    // Becomes the previous location of this finger's next command.
    it->second.last = t.location;
    if (c.kind == Kind::Move) {
      phase = TouchPhase::Moved;
    } else {
      phase = c.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
      // The erase makes the iterator invalid, so everything needed from it is in t by now.
      m_fingers.erase(it);
    }
  }
  m_app.sendTouches(phase, TouchSet{t});
}

void ScriptPlayer::step() {
  using Kind = ScriptCommand::Kind;
  // Whatever timer led here was a one-shot that has fired, so there is none left to cancel.
  m_timer = 0;
  while (m_next < m_commands.size()) {
    const ScriptCommand& c = m_commands[m_next++];
    switch (c.kind) {
      case Kind::Wait: {
        const double seconds = c.millis / 1000.0;
        if (!m_sawFirstFrame) {
          // Start-up is not script time: the first wait begins at the first
          // frame (or after the frame timeout when none comes).
          m_host.whenFreshFrame(kFrameTimeout, [this, seconds](const gl::Frame*) {
            m_sawFirstFrame = true;
            m_timer = RunLoop::main().addTimer(seconds, false, [this](TimerId) { step(); });
          });
          return;
        }
        // Once a frame has been seen, a wait counts from the moment it is reached.
        m_timer = RunLoop::main().addTimer(seconds, false, [this](TimerId) { step(); });
        return;
      }
      case Kind::Down:
      case Kind::Move:
      case Kind::Up:
      case Kind::Cancel:
        touch(c);
        break;
      case Kind::Tilt:
        Accelerometer::shared().setAcceleration(landscapeTilt(c.x));
        break;
      case Kind::Accel:
        Accelerometer::shared().setAcceleration({c.x, c.y, c.z});
        break;
      case Kind::Resign:
        m_app.resignActive();
        break;
      case Kind::Activate:
        m_app.becomeActive();
        break;
      case Kind::InterruptBegin:
        audio::AudioSession::shared().beginInterruption();
        break;
      case Kind::InterruptEnd:
        audio::AudioSession::shared().endInterruption();
        break;
      case Kind::Frame: {
        // The callback can run after this step has returned, so it captures copies of the path and
        // line rather than these locals.
        const std::string path = fs::pathInFolder(m_framesFolder, c.name);
        const int line = c.line;
        m_host.whenFreshFrame(kFrameTimeout, [this, path, line](const gl::Frame* frame) {
          // A missing frame or a failed write is only logged; the script carries on either way,
          // and framesWritten shows the shortfall.
          if (!frame || frame->width <= 0) {
            log("script line %d: no frame was drawn for %s", line, path.c_str());
          } else if (!fs::createFolders(m_framesFolder) ||
                     !image::writePngFile(path, frame->rgba.data(), frame->width, frame->height)) {
            log("script line %d: cannot write %s", line, path.c_str());
          } else {
            ++m_framesWritten;
          }
          // A frame command also uses up the start-up allowance, even after a timeout, so a later
          // first wait starts its timer directly.
          m_sawFirstFrame = true;
          step();
        });
        return;
      }
      case Kind::Quit:
        // Moving to the end makes finished() true, and returning here keeps terminate from being
        // called again below.
        m_next = m_commands.size();
        m_app.terminate();
        return;
    }
  }
  // Reached only when the commands have run out; after a final wait or frame, that is in the step
  // its callback makes.
  if (m_quitAtEnd) m_app.terminate();
}

}  // namespace platform

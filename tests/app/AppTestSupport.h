// What the application tests share: a recording MIDlet and canvas (the test
// program's implementation_getMIDlet makes the MIDlet), and the runtime's
// state put back between tests.
#pragma once

#include <string>
#include <vector>

#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/MIDlet.h"
#include "platform/window/Touch.h"

namespace apptest {

using Log = std::vector<std::string>;

// Everything the recording MIDlet and canvas see, in order.
Log& log();

class RecordingCanvas : public midp::Canvas {
 public:
  void paint(midp::Graphics*) override {}
  void showNotify() override;
  void hideNotify() override;
  void pointerPressed(int x, int y, int pointer, int tapCount) override;
  void pointerDragged(int x, int y, int pointer) override;
  void pointerReleased(int x, int y, int pointer) override;
};

// Logs its lifecycle with the audio session's state at the time
// ("start audio on"); its first start makes a recording canvas current.
class RecordingMIDlet : public midp::MIDlet {
 public:
  RecordingMIDlet();
  ~RecordingMIDlet() override;
  void startApp() override;
  void pauseApp() override;
  void destroyApp(bool unconditional) override;

  RecordingCanvas* canvas;
  bool started = false;
};

// All three pointers up at (0, 0).
void resetPointers();

// A touch at a landscape screen position that was at (px, py) before.
platform::Touch touchAt(double x, double y, double px, double py, int taps = 1);

}  // namespace apptest

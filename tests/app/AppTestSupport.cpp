/*
 * Turns the runtime's calls on the MIDlet and canvas into strings in one log for the whole
 * process, which a test compares with the list it expects. Lifecycle lines, apart from "midlet
 * made" and "destroy", end with the audio session's state read during the call, so the log also
 * tells whether audio was switched before or after a callback.
 */
#include "AppTestSupport.h"

#include "iphone/microedition/Display.h"
#include "iphone/microedition/Runtime.h"
#include "platform/audio/AudioSession.h"
#include "platform/window/Script.h"

midp::MIDlet* implementation_getMIDlet() { return new apptest::RecordingMIDlet(); }

namespace apptest {

namespace {
std::string audioState() { return platform::audio::AudioSession::shared().isActive() ? "audio on" : "audio off"; }
}  // namespace

Log& log() {
  // Allocated once and not deleted, so it can still be written to while other statics are
  // destroyed at exit.
  static Log* entries = new Log();
  return *entries;
}

void RecordingCanvas::showNotify() { log().push_back("show " + audioState()); }
void RecordingCanvas::hideNotify() { log().push_back("hide " + audioState()); }

void RecordingCanvas::pointerPressed(int x, int y, int pointer, int tapCount) {
  log().push_back("press " + std::to_string(x) + "," + std::to_string(y) + " id " + std::to_string(pointer) +
                  " taps " + std::to_string(tapCount));
}

void RecordingCanvas::pointerDragged(int x, int y, int pointer) {
  log().push_back("drag " + std::to_string(x) + "," + std::to_string(y) + " id " + std::to_string(pointer));
}

void RecordingCanvas::pointerReleased(int x, int y, int pointer) {
  log().push_back("release " + std::to_string(x) + "," + std::to_string(y) + " id " + std::to_string(pointer));
}

RecordingMIDlet::RecordingMIDlet() : canvas(new RecordingCanvas()) {
  // The MIDlet's own reference, given back by the DECREF in the destructor.
  canvas->_incRef();
  log().push_back("midlet made");
}

RecordingMIDlet::~RecordingMIDlet() { midp::DECREF(canvas); }

void RecordingMIDlet::startApp() {
  log().push_back("start " + audioState());
  // A resume calls startApp again; the flag limits setCurrent to the first start, and later starts
  // add just a log line.
  if (!started) {
    started = true;
    if (midp::Display* d = getDisplay()) d->setCurrent(canvas);
  }
}

void RecordingMIDlet::pauseApp() { log().push_back("pause " + audioState()); }

void RecordingMIDlet::destroyApp(bool unconditional) {
  log().push_back(std::string("destroy ") + (unconditional ? "true" : "false"));
}

void resetPointers() {
  midp::Runtime* rt = midp::Runtime::getRuntime();
  for (int i = 0; i < 3; ++i) *rt->getPointerStatus(i) = {0, 0, 0, 0};
}

platform::Touch touchAt(double x, double y, double px, double py, int taps) {
  platform::Touch t;
  t.location = platform::viewPointForScreen(x, y);
  t.previousLocation = platform::viewPointForScreen(px, py);
  t.tapCount = taps;
  return t;
}

}  // namespace apptest

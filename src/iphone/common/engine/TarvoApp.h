// The game's MIDlet: its constructor makes the single engine; the runtime's
// lifecycle calls (main thread) start, pause and destroy it.
#pragma once

#include "iphone/microedition/Display.h"
#include "iphone/microedition/MIDlet.h"

class AppEngine;

class TarvoApp : public midp::MIDlet {
 public:
  TarvoApp();
  // Ends and lets go of the engine unless destroyApp has.
  ~TarvoApp() override;

  void destroyApp(bool unconditional) override;
  void pauseApp() override;
  void startApp() override;

  bool started;
  AppEngine* engine;       // one reference
  midp::Display* display;  // one reference, taken by every startApp

 private:
  // The engine ended, stopped and released, then the display detached.
  void release();
};

#include "iphone/common/engine/TarvoApp.h"

#include "iphone/common/engine/AppEngine.h"

TarvoApp::TarvoApp() : started(false), engine(nullptr), display(nullptr) {
  AppEngine::createAppEngine(this);
  midp::setRef(engine, AppEngine::getCanvas());
}

TarvoApp::~TarvoApp() { release(); }

void TarvoApp::startApp() {
  midp::setRef(display, midp::Display::getDisplay(this));
  if (!engine) return;
  engine->setFullScreenMode(true);
  if (display) display->setCurrent(engine);
  engine->setFullScreenMode(true);
  if (!started) {
    engine->start();
    started = true;
    engine->startThread();
  }
  if (engine->isPaused()) {
    engine->resumeGame();
    engine->startThread();
  }
}

void TarvoApp::pauseApp() {
  if (engine) engine->pauseGame();
}

void TarvoApp::destroyApp(bool) {
  release();
  notifyDestroyed();
}

void TarvoApp::release() {
  if (engine) {
    engine->end();
    // The frame thread lets go of the engine here, so that the engine dies
    // on this thread when the reference below is the last.
    engine->shutdown();
    midp::releaseRef(engine);
  }
  if (display) {
    display->setCurrent(nullptr);
    midp::releaseRef(display);
  }
}

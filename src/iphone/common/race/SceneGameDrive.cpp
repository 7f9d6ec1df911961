/*
 * Shows a loading screen while a worker thread steps through a simulated load, then shows the
 * current event's details until the player leaves. start() resets the shared atomics and launches
 * the thread; from then on update() raises updatesSeen and run() answers by publishing the next
 * loadingProgress. Once update() sees the load finished it joins the thread, sets loaded and opens
 * the panel, and render() switches to the event's texts. pointerReleased() only starts the
 * fade-out or puts the question up; update() reads the answer and changes scene when the fade is
 * over.
 */
#include "iphone/common/race/SceneGameDrive.h"

#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"

MIDP_CLASS_IMPL(SceneGameDrive, SceneGameDriveClass, "game.SceneGameDrive", nullptr)

Scene* newSceneGame(AppEngine* engine, AnimationManager3D& clips) { return new SceneGameDrive(engine, clips); }

SceneGameDrive::SceneGameDrive(AppEngine* e, AnimationManager3D& c) : Scene(e), clips(c), leaving(false) {}

// The thread executes this object's run() and reads its atomics, so it must have ended before the
// members are destroyed.
SceneGameDrive::~SceneGameDrive() { joinLoader(); }

void SceneGameDrive::joinLoader() {
  if (!loader) return;
  // The stop request must come before the join: run() may be waiting for another update, and none
  // can come while the updating thread is blocked here.
  stopLoading.store(true);
  loader->join();
  midp::releaseRef(loader);
}

void SceneGameDrive::run() {
  for (int step = 1; step <= LOAD_STEPS; ++step) {
    // Step k waits for the k-th update, so progress can't run ahead of the frames.
    while (updatesSeen.load() < step) {
      if (stopLoading.load()) return;
      midp::Thread::yield();
    }
    // Multiplying before dividing keeps the integer percentage useful: step 1 gives 6, step 8
    // gives 53 and step 15 exactly 100, the value update() waits for.
    loadingProgress.store(100 * step / LOAD_STEPS);
  }
}

void SceneGameDrive::start(int param) {
  char line[48];
  std::snprintf(line, sizeof line, "SceneGame: start %d", param);
  midp::System::println(line);
  engine->setFadeStep(0x060606);
  engine->startFadeIn();
  engine->initLoadingCycling();
  // All of this is reset before the thread starts. An old updatesSeen would let run() rush through
  // its steps, and a stop request left by joinLoader() would end it at its first wait.
  loadingProgress.store(0);
  loaded = false;
  updatesSeen.store(0);
  stopLoading.store(false);
  midp::setRef(loader, new midp::Thread(this));
  loader->start();
}

void SceneGameDrive::pause() { midp::System::println("SceneGame: pause"); }

void SceneGameDrive::resume() { midp::System::println("SceneGame: resume"); }

void SceneGameDrive::end() {
  midp::System::println("SceneGame: end");
  // The scene can be left during the load, so the thread may still be running here.
  joinLoader();
  engine->doneLoading();
  // Every image group but the menu's, then the race's own.
  engine->unloadImages(~0ULL & ~(2ULL | 4ULL));
  engine->unloadSceneGame();
  engine->clearWindow(true);
  engine->setSoftKeys(0, 0);
}

void SceneGameDrive::render(midp::Graphics* g) {
  const int w = engine->getWidth(), h = engine->getHeight();
  g->setColor(BACKDROP);
  g->fillRect(0, 0, w, h);
  g->setColor(BAND);
  if (!loaded) {
    engine->renderLoading(g, loadingProgress.load());
    return;
  }
  g->setColor(BACKDROP);
  g->fillRect(0, 0, w, h);
  g->setColor(BAND);
  g->fillRect(w / 3, 0, w / 3, h);
  engine->renderWindow(g);
  if (asking) return;

  // The event: its title, type, purse and record.
  const int s = engine->getCurrentRaceSectorIndex(), e = engine->getCurrentRaceEventIndex();
  const Event* event = engine->getCurrentEvent();
  SDKStringZel* line = AppEngine::getStringBuffer();
  // With a line buffer the four texts stand at 110, 138, 166 and 194; without one only the first
  // two are drawn.
  int y = EVENT_TEXT_TOP;
  engine->drawString(g, event->titleText, TITLE_FONT, w / 2, y, EVENT_TEXT_ANCHOR);
  y += EVENT_TEXT_STEP;
  engine->drawString(g, AppEngine::getEventName(event->type), TYPE_FONT, w / 2, y, EVENT_TEXT_ANCHOR);
  if (line) {
    y += EVENT_TEXT_STEP;
    // One buffer serves both texts, so the purse has to be drawn before the record overwrites it.
    engine->moneyToSDKString(engine->getEventPurse(s, e), *line);
    engine->drawString(g, *line, PURSE_FONT, w / 2, y, EVENT_TEXT_ANCHOR);
    y += EVENT_TEXT_STEP;
    engine->setRecordForEventToString(*line, s, e);
    engine->drawString(g, *line, RECORD_FONT, w / 2, y, EVENT_TEXT_ANCHOR);
    AppEngine::releaseStringBuffer(*line);
  }
}

void SceneGameDrive::pointerReleased(int x, int y, int) {
  if (leaving) return;
  if (asking) {
    engine->windowPointerReleased(x, y);
    return;
  }
  // Only the back key after loading brings up the question; another release, or one during the
  // load, starts the fade-out directly.
  if (loaded && engine->getSoftKeyCommandIDAt(x, y) == KEY_BACK) {
    engine->initWindowConfirm(LEAVE_QUESTION_TEXT, CONFIRM_Y, CONFIRM_HEIGHT);
    asking = true;
    return;
  }
  leaving = true;
  engine->startFadeOut();
}

void SceneGameDrive::update(int dt) {
  if (!loaded) {
    engine->updateLoading(dt);
    // Progress reaches 100 just before run() returns, so the thread must also be seen dead; the
    // join then doesn't hold up the frame. With 15 steps this is the 16th update at the earliest,
    // as updatesSeen is raised after this test.
    if (loadingProgress.load() >= 100 && loader && !loader->isAlive()) {
      joinLoader();
      engine->doneLoading();
      loaded = true;
      engine->initWindowStatsTitled(PANEL_LINES, PANEL_FONT, -1);
      engine->setSoftKeys(KEY_BACK, 0);
    }
    updatesSeen.fetch_add(1);
  }
  engine->updateWindow(dt);
  if (asking && engine->windowState == AppEngine::WINDOW_CLOSED) {
    asking = false;
    // Answer 1 leaves the race; with another answer the statistics panel is set up again in place
    // of the question.
    if (engine->windowAnswer == 1) {
      leaving = true;
      engine->startFadeOut();
    } else {
      engine->initWindowStatsTitled(PANEL_LINES, PANEL_FONT, -1);
    }
  }
  if (leaving && engine->isFadedOut()) engine->changeScene(AppEngine::SCENE_MENU);
}

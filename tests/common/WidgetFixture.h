// The game launched on the generated bundle with a scene that is nothing but
// a backdrop and the engine's widgets, and a sound manager that records the
// interface sounds. Tests drive the widgets with frames of a fixed dt.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/Graphics.h"
#include "support/GameHarness.h"

namespace widgettest {

constexpr int kBackdrop = 0x204060;

// The backdrop, then whatever the test hooks in.
class WidgetScene : public Scene {
 public:
  explicit WidgetScene(AppEngine* e) : Scene(e) {}
  void start(int) override {}
  void pause() override {}
  void resume() override {}
  void end() override {}
  void render(midp::Graphics* g) override {
    g->setColor(kBackdrop);
    g->fillRect(0, 0, engine->getWidth(), engine->getHeight());
    if (onRender) onRender(g);
  }
  void processKeys(int, int) override {}
  void pointerPressed(int x, int y, int pointer, int) override {
    if (onPress) onPress(x, y, pointer);
  }
  void pointerDragged(int x, int y, int pointer) override {
    if (onDrag) onDrag(x, y, pointer);
  }
  void pointerReleased(int x, int y, int pointer) override {
    if (onRelease) onRelease(x, y, pointer);
  }
  void update(int dt) override {
    if (onUpdate) onUpdate(dt);
  }
  std::function<void(midp::Graphics*)> onRender;
  std::function<void(int, int, int)> onPress, onDrag, onRelease;
  std::function<void(int)> onUpdate;
};

// Records the interface sounds' plays and stops.
class SoundLog : public MediaManager {
 public:
  SoundLog() : MediaManager(12) {}
  void stopMedia(int g, int m) override { lines.push_back("stop " + std::to_string(g) + " " + std::to_string(m)); }
  void playMedia(int g, int m, int v) override {
    lines.push_back("play " + std::to_string(g) + " " + std::to_string(m) + " " + std::to_string(v));
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  std::vector<std::string> lines;
};

// Puts a sound log in place of the engine's sound manager (the jukebox goes
// with it); the log is the engine's to delete.
inline SoundLog* logSounds(AppEngine* engine) {
  delete engine->jukebox;
  engine->jukebox = nullptr;
  delete engine->mediaManager;
  auto* sounds = new SoundLog();
  engine->mediaManager = sounds;
  return sounds;
}

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppEngine::setSceneFactory([](AppEngine* e, int) -> Scene* { return new WidgetScene(e); });
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    sounds = logSounds(engine);
    game.frame();
    scene = static_cast<WidgetScene*>(engine->currentScene);
    ASSERT_NE(scene, nullptr);
    engine->stopFade();
    sounds->take();
  }
  void TearDown() override { AppEngine::setSceneFactory(nullptr); }

  // Frames until `done` holds (at most `limit`); whether it did.
  bool framesUntil(const std::function<bool()>& done, int limit = 200, int dt = 33) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      game.frame(dt);
    }
    return done();
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  WidgetScene* scene = nullptr;
  SoundLog* sounds = nullptr;
};

// Whether a frame pixel is within a few steps of an RGB colour.
inline bool near(unsigned int pixel, int rgb, int tolerance = 12) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF), b = (rgb >> shift) & 0xFF;
    if (a - b > tolerance || b - a > tolerance) return false;
  }
  return true;
}

}  // namespace widgettest

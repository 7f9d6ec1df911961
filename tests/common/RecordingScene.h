// A scene that records what the engine asks of it, for the engine tests.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/microedition/Graphics.h"

namespace enginetest {

// What every recording scene did, in order, shared by the scenes of a test.
struct SceneLog {
  void add(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(line);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  int count(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    int n = 0;
    for (const std::string& l : lines) n += l == line ? 1 : 0;
    return n;
  }
  std::mutex lock;
  std::vector<std::string> lines;
  // The thread the last scene was destroyed on.
  std::thread::id destroyedOn;
};

class RecordingScene : public Scene {
 public:
  RecordingScene(AppEngine* engine, int id, SceneLog& log, int colour = 0x3060C0)
      : Scene(engine), id(id), colour(colour), m_log(log) {
    add("make");
  }
  ~RecordingScene() override {
    std::lock_guard<std::mutex> hold(m_log.lock);
    m_log.destroyedOn = std::this_thread::get_id();
  }

  void start(int param) override { add("start " + std::to_string(param)); }
  void pause() override { add("pause"); }
  void resume() override { add("resume"); }
  void end() override { add("end"); }
  void render(midp::Graphics* g) override {
    if (logFrames) add("render");
    g->setColor(colour);
    g->fillRect(0, 0, engine->getWidth(), engine->getHeight());
    if (onRender) onRender(g);
  }
  void processKeys(int held, int commands) override {
    if (logFrames) add("keys " + std::to_string(held) + " " + std::to_string(commands));
  }
  void pointerPressed(int x, int y, int pointer, int taps) override {
    pointer_("press " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(pointer) + " " +
             std::to_string(taps));
  }
  void pointerDragged(int x, int y, int pointer) override {
    pointer_("drag " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(pointer));
  }
  void pointerReleased(int x, int y, int pointer) override {
    pointer_("release " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(pointer));
  }
  void update(int dt) override {
    if (logFrames) add("update " + std::to_string(dt));
    if (slowUpdateMs.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowUpdateMs.load()));
    if (onUpdate) onUpdate(dt);
  }

  const int id;
  int colour;
  // Frames add "keys", "update" and "render" lines while set. Both may be
  // changed while the frame thread runs.
  std::atomic<bool> logFrames{true};
  std::atomic<int> slowUpdateMs{0};
  std::function<void(int dt)> onUpdate;
  // Called after the backdrop is drawn.
  std::function<void(midp::Graphics* g)> onRender;
  // Called after each pointer event is logged.
  std::function<void(const std::string& event)> onPointer;

 private:
  void add(const std::string& what) { m_log.add(std::to_string(id) + " " + what); }
  void pointer_(const std::string& what) {
    add(what);
    if (onPointer) onPointer(what);
  }
  SceneLog& m_log;
};

// Installs a factory of recording scenes for ids 0 and 1 (none for others);
// `last` follows the scene made last.
// Uninstalled by the harness's end.
inline void recordScenes(SceneLog& log, RecordingScene** last = nullptr) {
  AppEngine::setSceneFactory([&log, last](AppEngine* e, int id) -> Scene* {
    log.add("factory " + std::to_string(id));
    if (id != 0 && id != 1) return nullptr;
    auto* s = new RecordingScene(e, id, log, id == 0 ? 0x3060C0 : 0xC06030);
    if (last) *last = s;
    return s;
  });
}

}  // namespace enginetest

// The race scene on the real engine and the generated bundle, frames run by
// hand with a fixed dt: the engine makes a SceneGame for scene 1 (loading in
// lockstep unless asked otherwise), sounds go to a recording MediaManager,
// and every frame appends a trace row (frame, state, player distance,
// lateral, speed).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/JRandom.h"
#include "platform/sensors/Accelerometer.h"
#include "support/GameHarness.h"
#include "support/PngBuilder.h"

namespace midp {
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};
}  // namespace midp

namespace testsupport {

class RecordingMediaManager : public MediaManager {
 public:
  RecordingMediaManager() : MediaManager(12) { setMusicGroup(0); }
  // The jukebox's threads play too: the records are locked.
  void playMedia(int g, int m, int volume) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      played.emplace_back(g, m);
      lastVolume[{g, m}] = volume;
    }
    MediaManager::playMedia(g, m, volume);
  }
  void setGroupVolume(int g, float v) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      volumes.emplace_back(g, v);
    }
    MediaManager::setGroupVolume(g, v);
  }
  void stopMedia(int g, int m) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      stopped.emplace_back(g, m);
    }
    MediaManager::stopMedia(g, m);
  }
  bool loadMedia(int g, int m, int unused) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      loaded.emplace_back(g, m);
    }
    return MediaManager::loadMedia(g, m, unused);
  }
  void freeMedia(int g, int m) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      freed.emplace_back(g, m);
    }
    MediaManager::freeMedia(g, m);
  }
  // The volume each sound was last played at or set to.
  void setMediaVolume(int g, int m, int v) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      lastVolume[{g, m}] = v;
    }
    MediaManager::setMediaVolume(g, m, v);
  }
  int volumeOf(int g, int m) {
    std::lock_guard<std::mutex> hold(recordLock);
    auto it = lastVolume.find({g, m});
    return it == lastVolume.end() ? -1 : it->second;
  }
  int stops(int g, int m) {
    std::lock_guard<std::mutex> hold(recordLock);
    int n = 0;
    for (auto& p : stopped) n += p.first == g && p.second == m;
    return n;
  }
  void fadeGroupVolumeTo(int g, float target, int duration, MediaManagerFadeListener* l) override {
    {
      std::lock_guard<std::mutex> hold(recordLock);
      fades.emplace_back(g, duration);
    }
    MediaManager::fadeGroupVolumeTo(g, target, duration, l);
  }
  int count(int g, int m) {
    std::lock_guard<std::mutex> hold(recordLock);
    int n = 0;
    for (auto& p : played) n += p.first == g && p.second == m;
    return n;
  }
  void clearPlayed() {
    std::lock_guard<std::mutex> hold(recordLock);
    played.clear();
  }
  std::mutex recordLock;
  std::vector<std::pair<int, int>> played;
  std::vector<std::pair<int, int>> stopped;
  std::vector<std::pair<int, int>> loaded;
  std::vector<std::pair<int, int>> freed;
  std::map<std::pair<int, int>, int> lastVolume;
  std::vector<std::pair<int, float>> volumes;
  std::vector<std::pair<int, int>> fades;
};

struct TraceRow {
  int frame, state, distance, lateral, speed;
};

// One scripted input from a frame on: the tilt (sideways acceleration, in
// g), a touch of finger 0 at (x, y) or none (x < 0), and whether the
// application resigns (true) or becomes active again (false) there.
struct InputRow {
  int frame;
  double tilt = 0.0;
  double x = -1, y = -1;
  int resign = -1;  // -1 unchanged, 1 resign, 0 become active
};

// Makes the first event of `type` the current one; false when there is none.
inline bool pickEventOfType(AppEngine* e, int type) {
  for (int s = 0; s < e->getNumSectorsInCareer() + 3; ++s)
    for (int k = 0; k < e->getEventCount(s); ++k)
      if (e->getEvent(s, k) && e->getEvent(s, k)->type == type) {
        e->setCurrentRaceSectorIndex(s);
        e->setCurrentRaceEventIndex(k);
        return true;
      }
  return false;
}

// Makes the first track in `environment` current (or, with `other`, the
// first one not in it); false when there is none.
inline bool pickTrackInEnvironment(AppEngine* e, int environment, bool other = false) {
  for (int t = 0; t < 64; ++t) {
    e->loadTrack(t);
    if ((e->getTrackEnvironment() == environment) != other && e->getTrackEnvironment() >= 0) return true;
  }
  return false;
}

class RaceHarness {
 public:
  static constexpr int DT = 33;
  static constexpr uint64_t SEED = 12345;

  explicit RaceHarness(bool lockstep = true) {
    AppEngine::setSceneFactory([lockstep](AppEngine* e, int id) -> Scene* {
      if (id == AppEngine::SCENE_MENU) return newSceneMenu(e);
      if (id != AppEngine::SCENE_GAME) return nullptr;
      auto* s = new SceneGame(e, e->animationManager3D);
      s->lockstepLoading = lockstep;
      return s;
    });
    game.copyBundle(DEMO_BUNDLE_PATH);
    // The LAN clock is the harness's: it moves DT per frame.
    savedLan = lanSettings();
    LanSettings lan = savedLan;
    std::atomic<long long>* now = &clockMs;
    lan.wallClock = [now] { return now->load(); };
    setLanSettings(lan);
  }
  ~RaceHarness() {
    game.terminate();
    AppEngine::setSceneFactory(nullptr);
    setLanSettings(savedLan);
  }

  // Launches, swaps in the recording sounds, runs setUp on the engine (the
  // race's event and track) and enters the race.
  bool launch(const std::function<void(AppEngine*)>& setUp = {}) {
    if (!game.launch()) return false;
    AppEngine* e = game.engine();
    // The jukebox plays on the sound manager: both are made anew.
    if (e->jukebox) e->jukebox->suspend();
    delete e->jukebox;
    delete e->mediaManager;
    e->mediaManager = media = new RecordingMediaManager();
    e->jukebox = new JukeboxBGM(media, 0);
    for (int track = 0; track < 4; ++track) e->jukebox->addTrack(track);
    game.frame(DT);
    // The engine's generator, seeded: the same race every run.
    midp::JRandomTestAccess::seed(e->random) = SEED;
    // A career without a car races the first one, as the menus would give.
    if (e->rmsGetActiveCarIndex() < 0) e->rmsSetActiveCarIndex(0);
    if (setUp) setUp(e);
    e->changeScene(AppEngine::SCENE_GAME, -1);
    game.frame(DT);
    return race() != nullptr;
  }

  SceneGame* race() const { return game.engine() ? dynamic_cast<SceneGame*>(game.engine()->currentScene) : nullptr; }

  void frame() {
    if (controller) controller(*this);
    for (const InputRow& row : inputs)
      if (row.frame == frameNo + 1) applyInput(row);
    if (paint) {
      game.frame(DT);
    } else if (AppEngine* e = game.engine()) {
      e->update(DT);
      e->releaseDeferred();
    }
    clockMs += DT;
    ++frameNo;
    SceneGame* s = race();
    TraceRow row{frameNo, s ? s->raceState : -100, 0, 0, 0};
    if (s && s->playerCar) {
      row.distance = s->playerCar->getSplineDistance();
      row.lateral = s->playerCar->getLateralPosF();
      row.speed = s->playerCar->getSpeedF();
    }
    trace.push_back(row);
  }
  // Frames until loading has ended (false after `limit` frames).
  bool load(int limit = 200) {
    for (int i = 0; i < limit && race() && race()->raceState == 0; ++i) frame();
    return race() && race()->raceState != 0;
  }
  // Frames until the race is in `state` (true) or `limit` frames ran.
  bool runUntil(int state, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (race() && race()->raceState == state) return true;
      frame();
    }
    return race() && race()->raceState == state;
  }
  // The states the trace went through, each once in order.
  std::vector<int> states() const {
    std::vector<int> out;
    for (auto& r : trace)
      if (out.empty() || out.back() != r.state) out.push_back(r.state);
    return out;
  }

  void applyInput(const InputRow& row) {
    platform::Acceleration a;
    a.x = row.tilt;
    a.z = -1.0;
    platform::Accelerometer::shared().setAcceleration(a);
    if (row.x >= 0 && !touching) {
      game.touchDown(0, row.x, row.y);
      touching = true;
    } else if (row.x >= 0) {
      game.touchMove(0, row.x, row.y);
    } else if (touching) {
      game.touchUp(0);
      touching = false;
    }
    if (row.resign == 1) game.resignActive();
    if (row.resign == 0) game.becomeActive();
  }

  // The centre of the shown soft key of `command` (false: not shown).
  bool softKeyAt(int command, int* x, int* y) const {
    AppEngine* e = game.engine();
    const int i = e ? AppEngine::softKeyIndex(command) : -1;
    if (i < 0) return false;
    QuadEffectManager& q = e->quadEffectManager;
    const int mesh = AppEngine::SOFT_KEY_MESHES[i];
    if (!q.getMeshVisible(mesh)) return false;
    *x = q.getMeshLeft(mesh) + q.getMeshWidth(mesh) / 2;
    *y = q.getMeshTop(mesh) + q.getMeshHeight(mesh) / 2;
    return true;
  }
  // A release on the soft key of `command`, straight into the race's touch
  // handling (false: the key is not there or is still sliding).
  bool releaseOnSoftKey(int command) {
    int x = 0, y = 0;
    SceneGame* s = race();
    if (!s || game.engine()->isSoftKeysAnimating() || !softKeyAt(command, &x, &y)) return false;
    s->processPointer(2, x, y, 0, 0);
    return true;
  }
  // Every post-race page is closed with the forward key once it waits; the
  // retry question is answered with `retry` (1 yes, 2 no).
  void passPages(int retry = 2) {
    SceneGame* s = race();
    if (!s) return;
    if (s->raceState == 11 && s->postRacePageState == 3) releaseOnSoftKey(2);
    if (s->raceState == 12 && game.engine()->windowState == AppEngine::WINDOW_OPEN) {
      game.engine()->windowAnswer = retry;
      game.engine()->clearWindow(false);
    }
  }

  // The last frame as a PNG file.
  bool writePng(const std::string& path) const {
    const platform::gl::Frame f = game.lastFrame();
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(f.height));
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) rows[static_cast<size_t>(y)].push_back((f.pixel(x, y) << 8) | 0xFF);
    const std::vector<unsigned char> png = rgbaPng(rows);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    return std::fclose(out) == 0 && ok;
  }

  GameHarness game;
  // The fake wall clock behind the LAN clock (currentTimeMillis), ms.
  std::atomic<long long> clockMs{1000000};
  LanSettings savedLan;
  // Scripted inputs by frame (see InputRow).
  std::vector<InputRow> inputs;
  bool touching = false;
  // Runs before every frame (scripted touches, tilt, answers).
  std::function<void(RaceHarness&)> controller;
  // False: frames update the game without drawing it (whole races run
  // faster; nothing of the race's logic waits on the drawing).
  bool paint = true;
  RecordingMediaManager* media = nullptr;  // owned by the engine
  std::vector<TraceRow> trace;
  int frameNo = 0;
};

}  // namespace testsupport

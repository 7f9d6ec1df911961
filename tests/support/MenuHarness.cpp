/*
 * Drives the menu scene on a GameHarness and records what it does. The constructor installs a
 * scene factory and a fake clock before the game starts; launch then swaps in the recording sound
 * manager, seeds the random numbers and asks for the menu. From there the touch helpers and
 * runUntil all advance through frame, which runs the engine, moves the clock and adds a trace row.
 * The factory and the race stub point back into this object, so the destructor ends the game
 * before it removes them.
 */
#include "support/MenuHarness.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/JukeboxBGM.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/JRandom.h"

namespace midp {
// Hands out the seed by reference, so that launch can set the generator's state in place.
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};
}  // namespace midp

namespace testsupport {

// The frame clock: it moves only with the harness's frames; a sleep passes
// at once.
class MenuHarness::Clock : public FrameClock {
 public:
  long long currentTimeMillis() override { return now.load(); }
  // Sleeping 20 ms at 1000000 just makes the time 1000020 and returns, so a caller waiting for a
  // moment reaches it without real delay.
  void sleep(long ms) override { now += ms; }
  std::atomic<long long> now{1000000};
};

// Each override notes the call first and then passes it to the real manager, so the lists hold
// what was asked for, whatever the base class makes of it.
class MenuMediaRecorder : public MediaManager {
 public:
  MenuMediaRecorder() : MediaManager(12) { setMusicGroup(0); }
  // The jukebox's threads play too: the record is locked.
  void playMedia(int g, int m, int volume) override {
    {
      // The lock covers only the list: the mutex is not recursive, so holding it through the base
      // call would deadlock if that call came back into one of these overrides.
      std::lock_guard<std::mutex> hold(lock);
      played.emplace_back(g, m);
    }
    MediaManager::playMedia(g, m, volume);
  }
  bool loadMedia(int g, int m, int unused) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      loaded.emplace_back(g, m);
    }
    return MediaManager::loadMedia(g, m, unused);
  }
  void freeMedia(int g, int m) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      freed.emplace_back(g, m);
    }
    MediaManager::freeMedia(g, m);
  }
  std::mutex lock;
  std::vector<std::pair<int, int>> played, loaded, freed;
};

namespace {

// Scene 1: records the race the menu set up, draws dark red.
class RaceStub : public Scene {
 public:
  RaceStub(AppEngine* e, std::vector<RaceStart>* starts) : Scene(e), m_starts(starts) {}
  void start(int param) override {
    RaceStart r;
    r.sector = engine->getCurrentRaceSectorIndex();
    r.event = engine->getCurrentRaceEventIndex();
    r.mode = engine->career.raceMode;
    r.laps = engine->getNextRaceNumLaps();
    r.track = engine->getCurrentTrack();
    r.raceInProgress = engine->rmsRaceInProgress();
    r.startParam = param;
    // Without event 0 in sector 4 the opponents stay empty; otherwise they are copied whatever the
    // race mode is.
    if (Event* lan = engine->getEvent(4, 0))
      for (int i = 0; i < lan->opponentCars.length; ++i) r.opponents.push_back(lan->opponentCars[i]);
    m_starts->push_back(r);
  }
  void pause() override {}
  void resume() override {}
  void end() override {}
  void render(midp::Graphics* g) override {
    g->setColor(0x600000);
    g->fillRect(0, 0, engine->getWidth(), engine->getHeight());
  }
  void processKeys(int, int) override {}
  void pointerDragged(int, int, int) override {}
  void pointerPressed(int, int, int, int) override {}
  void pointerReleased(int, int, int) override {}
  void update(int) override {}

 private:
  std::vector<RaceStart>* m_starts;
};

}  // namespace

MenuHarness::MenuHarness(bool lockstep, const std::string& bundle) : m_clock(new Clock()) {
  // The lambda reads configureMenu and raceStarts through this when a scene is made, so a test may
  // set configureMenu after construction but before launch.
  AppEngine::setSceneFactory([this, lockstep](AppEngine* e, int id) -> Scene* {
    if (id == AppEngine::SCENE_MENU) {
      auto* menu = new SceneMenu(e);
      menu->lockstepLoading = lockstep;
      // Runs after lockstepLoading is set, so a test can still override it.
      if (configureMenu) configureMenu(menu);
      return menu;
    }
    if (id == AppEngine::SCENE_GAME) return new RaceStub(e, &raceStarts);
    return nullptr;
  });
  AppEngineThread::setClock(m_clock.get());
  game.copyBundle(bundle);
}

MenuHarness::~MenuHarness() {
  // Comes first because the engine may use the clock until it stops, and m_clock, declared after
  // game, would otherwise be destroyed before it.
  game.terminate();
  AppEngine::setSceneFactory(nullptr);
  AppEngineThread::setClock(nullptr);
}

bool MenuHarness::launchToMainMenu(const std::function<void(AppEngine*)>& setUp) {
  const bool launched = launch(13, [&](AppEngine* e) {
    e->rmsSetGameExists(true);
    e->career.firstRunCounter = 1;
    // Runs after the two defaults, so the caller can replace them.
    if (setUp) setUp(e);
  });
  // At 33 ms a frame, 400 frames allow 13.2 seconds of game time.
  return launched && runUntil([&] { return state() == 13 && phase() == 1; }, 400);
}

bool MenuHarness::launch(int startParam, const std::function<void(AppEngine*)>& setUp) {
  if (!game.launch()) return false;
  AppEngine* e = game.engine();
  // The jukebox plays on the sound manager: both are made anew.
  if (e->jukebox) e->jukebox->suspend();
  delete e->jukebox;
  delete e->mediaManager;
  e->mediaManager = m_media = new MenuMediaRecorder();
  e->jukebox = new JukeboxBGM(m_media, 0);
  for (int track = 0; track < 4; ++track) e->jukebox->addTrack(track);
  // Seeded after the game's own launch, so numbers drawn during start-up do not shift the sequence
  // that setUp and the menu get.
  midp::JRandomTestAccess::seed(e->random) = SEED;
  if (setUp) setUp(e);
  // Replaces the engine's own start-up request.
  e->changeScene(AppEngine::SCENE_MENU, startParam);
  frame();
  return menu() != nullptr;
}

AppEngine* MenuHarness::engine() const { return game.engine(); }

SceneMenu* MenuHarness::menu() const {
  AppEngine* e = game.engine();
  return e ? e->getSceneMenu() : nullptr;
}

void MenuHarness::frame(int dt) {
  game.frame(dt);
  // The clock moves after the engine's frame: with no sleeps, the first frame sees 1000000 and the
  // second 1000033.
  m_clock->now += dt;
  ++frameNo;
  SceneMenu* m = menu();
  // Without a menu the row holds -100 for state and phase and -1 for progress, which progressSeen
  // leaves out.
  trace.push_back({frameNo, m ? m->state : -100, m ? m->phase : -100, m ? m->loadingProgress.load() : -1});
}

void MenuHarness::frames(int n, int dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last.
bool MenuHarness::runUntil(const std::function<bool()>& pred, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (pred()) return true;
    frame();
  }
  return pred();
}

void MenuHarness::press(int x, int y, int finger) {
  game.touchDown(finger, x, y);
  frame();
}

void MenuHarness::drag(int x, int y, int finger) {
  game.touchMove(finger, x, y);
  frame();
}

void MenuHarness::release(int finger) {
  game.touchUp(finger);
  frame();
}

// Press and release fall in separate frames, so a tap always moves frameNo on by 2.
void MenuHarness::tap(int x, int y, int finger) {
  press(x, y, finger);
  release(finger);
}

void MenuHarness::tapMesh(int mesh) {
  // Needs a running game: engine() is null before launch and after terminate.
  QuadEffectManager& q = engine()->quadEffectManager;
  tap(q.getMeshX(mesh), q.getMeshY(mesh));
}

void MenuHarness::tapSoftKey(int command) {
  const int i = AppEngine::softKeyIndex(command);
  // A command without a soft key does nothing, not even a frame.
  if (i >= 0) tapMesh(AppEngine::SOFT_KEY_MESHES[i]);
}

int MenuHarness::state() const { return menu() ? menu()->state : -100; }
int MenuHarness::phase() const { return menu() ? menu()->phase : -100; }
int MenuHarness::confirmId() const { return menu() ? menu()->confirmId : -100; }
int MenuHarness::softKeyLeft() const { return engine() ? engine()->softKeyRequested1 : 0; }
int MenuHarness::softKeyRight() const { return engine() ? engine()->softKeyRequested2 : 0; }
std::vector<std::pair<int, int>> MenuHarness::playedSounds() const {
  if (!m_media) return {};
  // The list is copied under the lock, so the caller can walk it while the jukebox's threads add
  // to the original.
  std::lock_guard<std::mutex> hold(m_media->lock);
  return m_media->played;
}

std::vector<std::pair<int, int>> MenuHarness::loadedSounds() const {
  if (!m_media) return {};
  std::lock_guard<std::mutex> hold(m_media->lock);
  return m_media->loaded;
}

std::vector<std::pair<int, int>> MenuHarness::freedSounds() const {
  if (!m_media) return {};
  std::lock_guard<std::mutex> hold(m_media->lock);
  return m_media->freed;
}

int MenuHarness::played(int g, int m) const {
  int n = 0;
  for (const auto& p : playedSounds()) n += p.first == g && p.second == m;
  return n;
}

std::optional<Bytes> MenuHarness::record(const std::string& store) const {
  return readFile(game.documentsFolder() + "/" + store);
}

std::vector<int> MenuHarness::states() const {
  std::vector<int> out;
  // Only repeats in a row are merged: 13, 13, 5, 13 gives 13, 5, 13. Frames without a menu count
  // as -100.
  for (const MenuTraceRow& r : trace)
    if (out.empty() || out.back() != r.state) out.push_back(r.state);
  return out;
}

std::vector<int> MenuHarness::progressSeen() const {
  std::vector<int> out;
  // Rows of -1, 0, 0, 25, -1, 25, 50 give 0, 25, 50.
  for (const MenuTraceRow& r : trace)
    if (r.progress >= 0 && (out.empty() || out.back() != r.progress)) out.push_back(r.progress);
  return out;
}

}  // namespace testsupport

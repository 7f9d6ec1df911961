// The menu scene on the real engine and the generated bundle, frames run by
// hand with a fixed dt: the engine makes a SceneMenu for scene 0 (loading
// inline, one step per frame, unless asked for a real loader thread), the
// random numbers are seeded, the frame clock is a fake one that moves with
// the frames, sounds go to a recording MediaManager, the records land in a
// temporary documents folder, and scene 1 is a stub that records the race
// parameters the menu left when it asked for the race.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/GameHarness.h"
#include "support/TempFolder.h"

class AppEngine;
class SceneMenu;

namespace testsupport {

// The sound manager of the harness: it records each sound started.
class MenuMediaRecorder;

// What the engine held when the stub race scene was made.
struct RaceStart {
  int sector = -1;
  int event = -1;
  int mode = -1;
  int laps = -1;
  int track = -1;
  bool raceInProgress = false;
  int startParam = 0;
  // The LAN race's opponents (sector 4, event 0's opponent cars).
  std::vector<int> opponents;
};

// One row per frame: the menu's state and phase after it, and the loading
// percentage it drew.
struct MenuTraceRow {
  int frame, state, phase, progress;
};

class MenuHarness {
 public:
  static constexpr int DT = 33;
  static constexpr unsigned long long SEED = 12345;

  // lockstep false: the menu loads on a real loader thread. The bundle is
  // a copy of the folder (the generated one by default).
  MenuHarness(bool lockstep, const std::string& bundle);
#ifdef DEMO_BUNDLE_PATH
  explicit MenuHarness(bool lockstep = true) : MenuHarness(lockstep, DEMO_BUNDLE_PATH) {}
#endif
  ~MenuHarness();
  MenuHarness(const MenuHarness&) = delete;
  MenuHarness& operator=(const MenuHarness&) = delete;

  // Launches the game with the menu started with startParam (-1: the cold
  // start) on the first frame; setUp runs on the engine before that frame
  // (the career, the settings). False when the game did not launch.
  bool launch(int startParam = -1, const std::function<void(AppEngine*)>& setUp = {});
  // Launches a later run (a saved career, the first run done) onto the main
  // menu (13) and runs until it is shown; setUp adds to the career first.
  bool launchToMainMenu(const std::function<void(AppEngine*)>& setUp = {});

  AppEngine* engine() const;
  // The current scene as the menu, else null.
  SceneMenu* menu() const;

  void frame(int dt = DT);
  void frames(int n, int dt = DT);
  // Frames until pred holds (true) or `limit` frames ran (pred's value).
  bool runUntil(const std::function<bool()>& pred, int limit = 600);

  // Touches of one finger, each followed by a frame.
  void press(int x, int y, int finger = 1);
  void drag(int x, int y, int finger = 1);
  void release(int finger = 1);
  void tap(int x, int y, int finger = 1);
  // A tap on the centre of an overlay mesh, or of a soft key's button.
  void tapMesh(int mesh);
  void tapSoftKey(int command);

  // The menu's numbers (-100 when the menu is not current).
  int state() const;
  int phase() const;
  int confirmId() const;
  // The soft keys last asked for.
  int softKeyLeft() const;
  int softKeyRight() const;
  // Sounds of group g, medium m, started so far.
  int played(int g, int m) const;
  // Every (group, medium) started so far, in order.
  std::vector<std::pair<int, int>> playedSounds() const;
  // Every (group, medium) loaded and freed so far, in order.
  std::vector<std::pair<int, int>> loadedSounds() const;
  std::vector<std::pair<int, int>> freedSounds() const;
  // A saved record store's file ("gamedata", "gamesett").
  std::optional<Bytes> record(const std::string& store) const;

  // The states the trace went through, each once in order.
  std::vector<int> states() const;
  // The distinct percentages the loading screen drew, in order.
  std::vector<int> progressSeen() const;

  GameHarness game;
  // Runs on each menu scene as the engine makes it, before its start.
  std::function<void(SceneMenu*)> configureMenu;
  std::vector<MenuTraceRow> trace;
  std::vector<RaceStart> raceStarts;
  int frameNo = 0;

 private:
  class Clock;
  std::unique_ptr<Clock> m_clock;
  MenuMediaRecorder* m_media = nullptr;  // owned by the engine
};

}  // namespace testsupport

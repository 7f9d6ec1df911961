// The golden race: a scripted circuit race (tilt swept from side to side, a
// held brake, swipes for the nitro and the speedbreaker and a tap ending it)
// traced frame by frame (frame, race state, the player's spline distance,
// lateral position and speed, 16.16 as they are) and compared byte for byte
// with tests/race/data/golden_race.trace. Every build flavour and every run
// must give the same bytes.
//
// A change that alters the race on purpose rewrites the file in the same
// commit (and says why):
//   RACE_GOLDEN_REWRITE=1 build/<flavour>/tests/race_tests --gtest_filter='DrivingGolden.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "support/RaceHarness.h"

namespace {

constexpr int RACING_FRAMES = 900;

std::string goldenPath() {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "golden_race.trace").string();
}

// The device rolled by `degrees` (see the driving race tests).
void tiltBy(double degrees) {
  const double r = degrees * M_PI / 180.0;
  if (midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer())
    a->addReading(-std::cos(r), std::sin(r), 0.0);
}

// The script, by racing frame: finger 0 down, moved or up.
void touches(testsupport::RaceHarness& r, int f) {
  switch (f) {
    case 90:   // swipe up: nitro
      r.game.touchDown(0, 240, 240);
      break;
    case 91:
      r.game.touchMove(0, 240, 190);
      break;
    case 92:
      r.game.touchUp(0);
      break;
    case 250:  // a held brake, 1 s
      r.game.touchDown(0, 300, 160);
      break;
    case 270:
      r.game.touchMove(0, 304, 163);  // a wobble, still a hold
      break;
    case 280:
      r.game.touchUp(0);
      break;
    case 600:  // swipe down: the speedbreaker
      r.game.touchDown(0, 200, 100);
      break;
    case 601:
      r.game.touchMove(0, 205, 150);
      break;
    case 602:
      r.game.touchUp(0);
      break;
    case 640:  // a tap ends it
      r.game.touchDown(0, 150, 150);
      break;
    case 641:
      r.game.touchUp(0);
      break;
    case 700:  // a horizontal drag does nothing
      r.game.touchDown(0, 100, 200);
      break;
    case 702:
      r.game.touchMove(0, 180, 210);
      break;
    case 704:
      r.game.touchUp(0);
      break;
    default:
      break;
  }
}

struct Seen {
  bool boost = false, brake = false, speedbreaker = false;
  int speedbreakerFrames = 0;
};

// The scripted race's trace, one line per frame.
std::string runGoldenRace(Seen* seen) {
  testsupport::RaceHarness h;
  bool launched = h.launch([](AppEngine* e) {
    if (!testsupport::pickEventOfType(e, 0)) return;
    e->setNextRaceNumLaps(1);
    if (e->rmsGetActiveCarIndex() < 0) e->rmsSetActiveCarIndex(0);
    e->setCarNowRacingParameters();
    Event* ev = e->getCurrentEvent();
    e->loadTrack(ev->track);
  });
  EXPECT_TRUE(launched);
  if (!launched) return {};
  tiltBy(0.0);
  int racing = 0;
  h.controller = [&racing, seen](testsupport::RaceHarness& r) {
    SceneGame* g = r.race();
    r.paint = !g || g->raceState != SceneGame::MAIN_STATE;
    if (!g || g->raceState != SceneGame::MAIN_STATE || !g->playerCar) return;
    ++racing;
    // Toward the centre line, swaying from side to side.
    const double lateral = g->playerCar->getLateralPosF() / 65536.0;
    tiltBy(std::max(-30.0, std::min(30.0, lateral * 50.0 + 15.0 * std::sin(racing / 25.0))));
    touches(r, racing);
    seen->boost = seen->boost || g->playerCar->isBoosting();
    seen->brake = seen->brake || g->playerCar->isBraking();
    seen->speedbreaker = seen->speedbreaker || g->speedbreakerActive;
    seen->speedbreakerFrames += g->speedbreakerActive;
  };
  for (int i = 0; i < 2000 && racing < RACING_FRAMES; ++i) h.frame();
  EXPECT_EQ(racing, RACING_FRAMES);
  std::ostringstream out;
  for (const testsupport::TraceRow& t : h.trace)
    out << t.frame << ' ' << t.state << ' ' << t.distance << ' ' << t.lateral << ' ' << t.speed << '\n';
  return out.str();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where the two differ, as "frame N: expected ... got ...".
std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "no line differs";
    if (!ha || !hb || la != lb)
      return "frame " + std::to_string(line) + ": expected \"" + (ha ? la : "<end>") + "\", got \"" + (hb ? lb : "<end>") +
             "\" (frame state distance lateral speed)";
  }
}

TEST(DrivingGolden, TheScriptedRaceMatchesItsTraceByteForByte) {
  Seen seen;
  const std::string trace = runGoldenRace(&seen);
  ASSERT_FALSE(trace.empty());
  // The script does what it says.
  EXPECT_TRUE(seen.boost);
  EXPECT_TRUE(seen.brake);
  EXPECT_TRUE(seen.speedbreaker);
  // On from the swipe's move (601) until the tap's release (641), long
  // before its gauge would run out.
  EXPECT_EQ(seen.speedbreakerFrames, 641 - 601);
  const std::string path = goldenPath();
  if (std::getenv("RACE_GOLDEN_REWRITE")) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << trace;
    ASSERT_TRUE(out.good()) << path;
    std::printf("rewrote %s\n", path.c_str());
    return;
  }
  const std::string golden = readFile(path);
  ASSERT_FALSE(golden.empty()) << path << " is missing; RACE_GOLDEN_REWRITE=1 writes it";
  EXPECT_TRUE(golden == trace) << firstDifference(golden, trace);
}

}  // namespace

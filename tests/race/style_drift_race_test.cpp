// Whole drift events on the generated bundle, driven like a player: a flick
// of the device at a corner starts a drift, a controller holds the needle
// against the corner by tilt and swings it across where the corners change
// hand; the lap's drift points decide the event.
#include <gtest/gtest.h>

#include <set>

#include "DemoTracks.h"
#include "RaceTracks.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "race/style_driver.h"
#include "support/RaceHarness.h"

namespace {

TEST(DriftCircuit, TheDriftEventsRaceS_BendsWhereCornersChangeHand) {
  const demodata::DemoTrack& t = demodata::demoDriftCircuit();
  ASSERT_TRUE(t.closed);
  // Sections that run straight into a corner of the other hand.
  int bends = 0;
  for (size_t i = 0; i < t.sections.size(); ++i) {
    const int a = t.sections[i].rating, b = t.sections[(i + 1) % t.sections.size()].rating;
    bends += a * b < 0;
  }
  EXPECT_GE(bends, 8);
  // The drift events' tracks and no other race it.
  std::set<int> driftTracks;
  for (int track = 0; track < 30; ++track)
    if (&demodata::demoTrackOf(track) == &t) driftTracks.insert(track);
  EXPECT_EQ(driftTracks, (std::set<int>{25, 26, 27, 28, 29}));
}

class DriftRace : public ::testing::Test {
 protected:
  // Runs the first drift event until its pages; no more flicks once the
  // drift points reach `stopFlicksAt`.
  void run(int stopFlicksAt) {
    ASSERT_TRUE(h.launch([&](AppEngine* e) {
      ASSERT_TRUE(testsupport::pickEventOfType(e, 8));
      const Event* ev = e->getCurrentEvent();
      e->setNextRaceNumLaps(ev->laps);
      e->setCarNowRacingParameters();
      e->loadTrack(ev->track);
      target = ev->target;
    }));
    // The device level from the start: the accelerometer outlives a launch.
    styledrive::level();
    int hands = 0;  // the corner hands the running drift has seen: 1 right, 2 left
    int pointsBefore = 0;
    h.controller = [&](testsupport::RaceHarness& r) {
      SceneGame* g = r.race();
      r.paint = !g || g->raceState != SceneGame::MAIN_STATE;
      r.passPages();
      if (!g || !g->playerCar || g->raceState != SceneGame::MAIN_STATE) return;
      // The last frame's update may have ended the drift.
      const bool was = styledrive::DriftDriver::running(driver.lastState);
      if (was && !styledrive::DriftDriver::running(g->driftState)) {
        if (g->driftStylePoints() > pointsBefore) {
          ++paid;
          if (hands == 3) ++paidAcrossBends;
        }
        hands = 0;
      }
      pointsBefore = g->driftStylePoints();
      if (!driver.drive(*g, g->driftStylePoints() < stopFlicksAt)) styledrive::steerToCentre(*g);
      const int c = g->playerCar->getSplineCurvature();
      if (styledrive::DriftDriver::running(g->driftState)) hands |= c > 0 ? 1 : c < 0 ? 2 : 0;
    };
    for (int i = 0; i < 9000; ++i) {
      SceneGame* g = h.race();
      if (!g) break;
      if (g->raceState == 11 || g->raceState == 12 || g->raceState == 13) break;
      if (g->raceState == SceneGame::MAIN_STATE || g->raceOutcome != SceneGame::OUTCOME_RUNNING) {
        outcome = g->raceOutcome;
        driftPoints = g->driftStylePoints();
        finished = g->playerCar && g->playerCar->hasFinishedRace();
      }
      h.frame();
    }
  }

  testsupport::RaceHarness h;
  styledrive::DriftDriver driver;
  int target = 0, driftPoints = 0, paid = 0, paidAcrossBends = 0;
  int outcome = SceneGame::OUTCOME_RUNNING;
  bool finished = false;
};

TEST_F(DriftRace, FlicksAtTheCornersAndAHeldNeedleWinTheEvent) {
  run(1 << 30);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_TRUE(finished);
  EXPECT_GE(driftPoints, target);
  // Several drifts paid, some of them swung across an S-bend.
  EXPECT_GE(paid, 3);
  EXPECT_GE(paidAcrossBends, 1);
  EXPECT_LT(driver.starts, 3 * paid) << "drifts end as soon as they start";
}

TEST_F(DriftRace, DriftsGivenUpAfter1000PointsLeaveTheEventBelowItsTarget) {
  run(1000);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_LOST);
  EXPECT_TRUE(finished);
  EXPECT_GE(driftPoints, 1000);
  EXPECT_LT(driftPoints, target);
}

}  // namespace

// The tutorial played through on the generated bundle as a player would:
// the fly-by's pages tapped away, the brake held once the lesson's panel is
// up, the device tilted both ways, the traffic driven through, a swipe down
// for the speedbreaker, a flick and a drift, the tutorial opponent let by
// and slipstreamed, a swipe up for the nitro, and the closing message. The
// race is won and hands the menu back its state and the player's own car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "race/style_driver.h"
#include "support/RaceHarness.h"

namespace {

using styledrive::ONE;

class TutorialRace : public ::testing::Test {
 protected:
  // Starts the tutorial as the menu does: the player's car (`ownCar`, -1
  // for none) is kept aside and the tutorial's car raced.
  void start(int ownCar) {
    ASSERT_TRUE(h.launch([&](AppEngine* e) {
      e->rmsSetActiveCarIndex(static_cast<signed char>(ownCar));
      e->savedCar = e->rmsGetActiveCarIndex();
      e->rmsSetActiveCarIndex(SceneMenu::PROLOGUE_CAR);
      e->setCurrentRaceSectorIndex(SceneMenu::PROLOGUE_SECTOR);
      e->setCurrentRaceEventIndex(0);
      e->setRaceParameters(0);
      e->setNextRaceNumLaps(e->getCurrentEvent()->laps);
      e->loadTrack(e->getCurrentEvent()->track);
    }));
    // The device level from the start: the accelerometer outlives a launch.
    styledrive::level();
    ASSERT_EQ(h.race()->eventType, 9);
  }

  void touch(double x, double y) {
    if (finger)
      h.game.touchMove(0, x, y);
    else
      h.game.touchDown(0, x, y);
    finger = true;
  }
  void lift() {
    if (finger) h.game.touchUp(0);
    finger = false;
  }

  // A swipe over three frames, up or down from the middle of the screen; a
  // finger still down is lifted first.
  void startSwipe(bool down) {
    if (finger) {
      lift();
      return;
    }
    touch(240, down ? 120 : 240);
    swipe = 2;
    swipeDown = down;
  }

  // One frame of the player's part in racing.
  void play(SceneGame& g) {
    TrackObject* p = g.playerCar;
    const int step = g.tutorialState;
    if (step != lastStep) {
      steps.push_back(step);
      messages.push_back(g.tutorialNextMessage != -1 ? g.tutorialNextMessage : g.tutorialMessage);
      stepFrame = 0;
      lastStep = step;
    }
    ++stepFrame;
    if (step == 9 && g.tutorialOpponent) followed |= g.slipstreamState == 2;
    if (step == 10) boosted |= p->isBoosting();
    // A swipe runs over three frames: down, moved, up.
    if (swipe > 0) {
      if (swipe == 2) touch(240, swipeDown ? 200 : 180);
      if (swipe == 1) lift();
      --swipe;
      steer.toCentre(g);
      return;
    }
    switch (step) {
      case 3:
        // The brake, held only once the panel is up.
        if (g.tutorialPanelPhase == 1) {
          touch(240, 200);
        } else {
          lift();
        }
        steer.toCentre(g);
        return;
      case 4: {
        lift();
        // Both ways, a second each, on top of the centre line.
        const double wave = (stepFrame / 30) % 2 ? 18.0 : -18.0;
        steer.toCentre(g, wave);
        if (g.tutorialPanelPhase == 1) sawIllustration |= g.engine->quadEffectManager.getMeshVisible(37);
        return;
      }
      case 6:
        // A swipe down switches the speedbreaker on (again until it did).
        if (stepFrame % 90 == 20 && !(g.tutorialTriggers & 0x4)) startSwipe(true);
        steer.toCentre(g);
        return;
      case 8:
        if (!driver.drive(g)) steer.toCentre(g);
        return;
      case 9: {
        // Let the opponent by with the brake, then follow in its lane,
        // braking for the sharp corners as well.
        TrackObject* o = g.tutorialOpponent;
        const int ahead = o && o->isInitialised() ? p->getSplineDistanceTo(o) : 0;
        const int bend = std::max(std::abs(p->getSplineCurvature()),
                                  std::abs(styledrive::ratingAhead(*g.spline, p->getSplineDistance(), 6 * ONE)));
        if ((o && ahead < 3 * ONE / 2) || (bend >= 2 && p->getSpeedF() > 17 * ONE / 2))
          touch(240, 200);
        else
          lift();
        if (o && ahead > 0)
          steer.to(g, o->getLateralPosF() / 65536.0);
        else
          steer.toCentre(g);
        return;
      }
      case 10:
        // A swipe up fires the nitro (again until it did).
        if (stepFrame % 90 == 20 && !p->isBoosting() && !g.boostStarted) startSwipe(false);
        steer.toCentre(g);
        return;
      default:
        lift();
        if (step == 5) sawTraffic |= g.civilianCount > 0;
        steer.toCentre(g);
        return;
    }
  }

  // Runs the tutorial until the race hands back to the menu.
  void run() {
    h.controller = [&](testsupport::RaceHarness& r) {
      SceneGame* g = r.race();
      r.paint = !g || g->raceState != SceneGame::MAIN_STATE;
      r.passPages();
      if (!g) return;
      if (g->raceState == 4 || g->raceState == 7) {
        // The fly-by's pages: a tap on the continue key each.
        int x = 0, y = 0;
        if (finger)
          lift();
        else if (++tapWait % 10 == 0 && !r.game.engine()->isSoftKeysAnimating() && r.softKeyAt(2, &x, &y))
          touch(x, y);
        return;
      }
      if (g->raceState != SceneGame::MAIN_STATE || !g->playerCar) {
        lift();
        return;
      }
      play(*g);
    };
    for (int i = 0; i < 20000; ++i) {
      SceneGame* g = h.race();
      if (!g) break;
      if (g->raceState == 11 || g->raceState == 12 || g->raceState == 13) {
        outcome = g->raceOutcome;
        menuState = g->menuStateOnLeave();
        break;
      }
      h.frame();
    }
  }

  testsupport::RaceHarness h;
  styledrive::DriftDriver driver;
  styledrive::Steering steer;
  bool finger = false, swipeDown = false, sawIllustration = false, sawTraffic = false;
  bool followed = false, boosted = false;  // the slipstream's boost stage, the nitro
  int swipe = 0, tapWait = 0, lastStep = -1, stepFrame = 0;
  std::vector<int> steps, messages;
  int outcome = SceneGame::OUTCOME_RUNNING, menuState = -1;
};

TEST_F(TutorialRace, PlayedThroughItIsWonAndHandsBackThePlayersCar) {
  start(2);
  run();
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(messages, (std::vector<int>{-1, 409, 410, 411, 412, 413, 414, 415, 417, 418, 419}));
  EXPECT_TRUE(sawIllustration);
  EXPECT_TRUE(sawTraffic);
  EXPECT_GE(driver.starts, 1);
  EXPECT_TRUE(followed);
  EXPECT_TRUE(boosted);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_EQ(menuState, 13);
  EXPECT_EQ(h.game.engine()->rmsGetActiveCarIndex(), 2);
}

TEST_F(TutorialRace, PlayedWithoutACarOfOwnItHandsBackTheCarChoice) {
  start(-1);
  run();
  EXPECT_EQ(steps.back(), 11);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_EQ(menuState, 7);
  EXPECT_EQ(h.game.engine()->rmsGetActiveCarIndex(), -1);
}

}  // namespace

// The tutorial's lessons walked by injected triggers and time, and its
// message panel.
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/microedition/m3g/Node.h"
#include "race/style_fixture.h"

namespace styletest {
namespace {

class TutorialTest : public StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    if (HasFatalFailure()) return;
    track();
    p = player(50.0, 5.0);
    scene->eventType = 9;
    scene->raceState = S::MAIN_STATE;
    scene->startStyleAndTutorial();
    scene->tutorialState = 0;
  }
  // Frames of `dt` until `done` or `limit` ms.
  template <class F>
  int runUntil(F done, int limit = 60000, int dt = 16) {
    int t = 0;
    while (!done() && t < limit) {
      scene->updateTutorial(dt);
      t += dt;
    }
    return t;
  }
  void panelUp() {
    runUntil([&] { return scene->tutorialPanelPhase == 1; });
  }
  bool meshVisible(int m) const {
    QuadEffectManager& q = engine->quadEffectManager;
    return m < q.meshes.length && q.meshes[m].mesh && q.meshes[m].mesh->isRenderingEnabled();
  }
  int height() const { return scene->displayHeight; }

  TrackObject* p = nullptr;
};

TEST_F(TutorialTest, StepsWalkByTriggersAndTime) {
  const int dh = height();
  ASSERT_GT(dh, 0);
  scene->tutorialStateTransition(1);
  scene->updateTutorial(1000);
  scene->updateTutorial(1000);
  EXPECT_EQ(scene->tutorialState, 1);  // 0 left: not yet expired
  scene->updateTutorial(16);
  EXPECT_EQ(scene->tutorialState, 2);
  EXPECT_EQ(scene->tutorialMessage, 409);
  EXPECT_EQ(scene->nitroGauge, F(100.0));
  const int h = scene->tutorialPanelHeight();
  // It starts just below the screen and rises.
  EXPECT_LT(scene->tutorialPanelY >> 16, dh + h);
  EXPECT_GT(scene->tutorialPanelY >> 16, dh - h);
  runUntil([&] { return scene->tutorialState == 3; });
  EXPECT_EQ(scene->tutorialMessage, 409);
  EXPECT_EQ(scene->tutorialNextMessage, 410);
  EXPECT_EQ(scene->tutorialPanelPhase, 2);

  // Braking while the panel is not up yet does not count.
  p->setBraking(true);
  scene->tutorialTriggers |= 0x40;
  ASSERT_NE(scene->tutorialPanelPhase, 1);
  scene->updateTutorial(16);
  EXPECT_EQ(scene->tutorialState, 3);
  runUntil([&] { return scene->tutorialState != 3; });
  EXPECT_EQ(scene->tutorialState, 4);
  EXPECT_EQ(scene->tutorialMessage, 410);

  // Both tilts, in either order, then 1000 ms; the illustration while up.
  p->setBraking(false);
  panelUp();
  scene->updateTutorial(16);
  EXPECT_TRUE(meshVisible(37) && meshVisible(38) && meshVisible(39));
  scene->tutorialTriggers |= 0x2;
  scene->updateTutorial(16);
  EXPECT_FALSE(scene->tutorialStepDone);
  scene->tutorialTriggers |= 0x1;
  scene->updateTutorial(16);
  EXPECT_TRUE(scene->tutorialStepDone);
  EXPECT_EQ(runUntil([&] { return scene->tutorialState == 5; }), 1008);
  EXPECT_FALSE(meshVisible(37));
  EXPECT_EQ(scene->trafficMask, 2);

  // Traffic runs 10 s, then lane traffic stops; the step waits for the last car.
  scene->civilianCount = 1;
  runUntil([&] { return scene->tutorialTimer < 0; });
  scene->updateTutorial(16);
  EXPECT_EQ(scene->trafficMask, 3);
  EXPECT_EQ(scene->tutorialState, 5);
  scene->civilianCount = 0;
  scene->updateTutorial(16);
  EXPECT_EQ(scene->tutorialState, 6);

  scene->tutorialTriggers |= 0x4;
  runUntil([&] { return scene->tutorialState == 7; });
  runUntil([&] { return scene->tutorialState == 8; });
  scene->updateTutorial(2000);
  EXPECT_EQ(scene->tutorialState, 8);  // waits for the drift
  scene->tutorialTriggers |= 0x20;
  runUntil([&] { return scene->tutorialState == 9; });
  EXPECT_EQ(scene->tutorialMessage == 417 || scene->tutorialNextMessage == 417, true);
  scene->tutorialTriggers |= 0x8;
  scene->updateTutorial(16);
  EXPECT_EQ(scene->tutorialState, 10);
  EXPECT_EQ(scene->nitroGauge, F(100.0));
  scene->tutorialTriggers |= 0x10;
  runUntil([&] { return scene->tutorialState == 11; });
  // 4000 ms, then the panel slides down and the race is won.
  runUntil([&] { return scene->raceOutcome != S::OUTCOME_RUNNING; });
  EXPECT_EQ(scene->raceOutcome, S::OUTCOME_WON);
  EXPECT_GE(scene->tutorialPanelY >> 16, dh);
}

TEST_F(TutorialTest, OpponentIsPlacedBehindAndAnEarlySlipstreamPassesAtOnce) {
  ASSERT_TRUE(testsupport::pickEventOfType(engine, 9));
  scene->tutorialTriggers = 0;
  scene->tutorialStateTransition(9);
  const Event* event = engine->getCurrentEvent();
  if (event->opponentCars.length > 0) {
    ASSERT_EQ(scene->made.size(), 1u);
    EXPECT_EQ(scene->made[0].type, 1);
    EXPECT_EQ(scene->made[0].appearance, event->opponentCars[0]);
    EXPECT_EQ(scene->made[0].distance, F(47.0));
    EXPECT_EQ(scene->made[0].lateral, 0);
  }
  // No opponent to follow: the step passes.
  scene->make = nullptr;
  scene->tutorialTriggers = 0;
  scene->tutorialStateTransition(9);
  EXPECT_EQ(scene->tutorialTriggers & 0x8, 0x8);
  scene->updateTutorial(16);
  EXPECT_EQ(scene->tutorialState, 10);

  // A slipstream boost before step 9 passes it in its first frame.
  scene->make = [this](int type, int distance, int lateral) {
    TrackObject* o = put(type, 0, 0);
    if (o) o->setLocation(distance, lateral);
    return o;
  };
  scene->tutorialTriggers = 0x8;
  scene->tutorialStateTransition(9);
  TrackObject* opponent = scene->tutorialOpponent;
  scene->updateTutorial(16);
  EXPECT_EQ(scene->tutorialState, 10);
  if (opponent) {
    EXPECT_EQ(opponent->getState(), 6);
  }
}

TEST_F(TutorialTest, PanelHeightAndSlideSpeeds) {
  scene->tutorialStateTransition(2);
  const int lines = engine->getNumWrappedLinesChunk(0);
  const int lh = engine->getLineHeight(1);
  EXPECT_EQ(scene->tutorialPanelHeight(), std::max(lines * lh + 8, 35));
  struct Case {
    int state, phase, move;
  } cases[] = {{3, 0, -70}, {7, 0, -140}, {3, 2, 70}, {6, 2, 140}, {6, 0, -70}, {7, 2, 70}};
  for (const Case& c : cases) {
    scene->tutorialState = c.state;
    scene->tutorialPanelPhase = c.phase;
    scene->tutorialNextMessage = -1;
    const int from = c.phase == 0 ? height() + 200 : 100;
    scene->tutorialPanelY = from << 16;
    scene->updateTutorialMessage(1024);
    EXPECT_EQ(scene->tutorialPanelY, (from + c.move) << 16) << c.state << " " << c.phase;
  }
  // Up stops at the panel's height over the bottom, down at the bottom.
  scene->tutorialPanelPhase = 0;
  scene->updateTutorialMessage(5000);
  EXPECT_EQ(scene->tutorialPanelY, (height() - scene->tutorialPanelHeight()) << 16);
  EXPECT_EQ(scene->tutorialPanelPhase, 1);
  scene->tutorialPanelPhase = 2;
  scene->updateTutorialMessage(5000);
  EXPECT_EQ(scene->tutorialPanelY, height() << 16);
}

TEST_F(TutorialTest, RestartSlidesTheOldTextDownFirst) {
  scene->tutorialMessage = 415;
  scene->tutorialPanelY = 250 << 16;
  scene->tutorialPanelPhase = 1;
  scene->startStyleAndTutorial();
  scene->tutorialState = 0;
  EXPECT_EQ(scene->tutorialPanelY, height() << 16);
  scene->tutorialStateTransition(1);
  // The old text is taken down first (the step puts the panel below the
  // screen, so it is down at once); then the first message rises.
  runUntil([&] { return scene->tutorialState == 2; });
  EXPECT_EQ(scene->tutorialMessage, 409);
  EXPECT_EQ(scene->tutorialNextMessage, -1);
  EXPECT_EQ(scene->tutorialPanelY, height() << 16);
  EXPECT_EQ(scene->tutorialPanelPhase, 0);
  // Without a message yet, the first one rises without the slide down.
  scene->tutorialMessage = -1;
  scene->tutorialStateTransition(3);
  EXPECT_EQ(scene->tutorialMessage, 410);
  EXPECT_EQ(scene->tutorialPanelPhase, 0);
}

}  // namespace
}  // namespace styletest

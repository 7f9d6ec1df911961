// The camera shots: how each ends, what it does on its start, its fades and
// its anchoring to the track, and the dramatic crash.
#include <set>

#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Node.h"
#include "race/camera_fixture.h"

namespace cameratest {

namespace {

class CameraShots : public RaceSceneTest {
 protected:
  void SetUp() override {
    launch(eventType);
    player = placePlayer();
    chaseOnly();
  }
  // Frames of updateCameraAnim until the rig's clip has ended (the frame it
  // ends on included); -1 when it never does.
  int runClip(int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      scene->updateCameraAnim(33);
      if (!scene->cameraRigAnim.isAnimating()) return i;
    }
    return -1;
  }
  // Frames until the shot is no longer active.
  int runUntilInactive(int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      if (!scene->cameraAnimActive) return i - 1;
      scene->updateCameraAnim(33);
    }
    return -1;
  }
  // Gives clip c of the engine's table one window (frames relative to the
  // clip's start).
  void setWindow(int c, int from, int to, int flags) {
    AnimationManager3D& t = engine->animationManager3D;
    const int start = t.clipStarts[c];
    midp::array<short> s(1), e(1);
    midp::array<signed char> f(1);
    s[0] = static_cast<short>(start + from);
    e[0] = static_cast<short>(start + to);
    f[0] = static_cast<signed char>(flags);
    t.windowStarts[c] = s;
    t.windowEnds[c] = e;
    t.windowFlags[c] = f;
  }
  TrackObject* player = nullptr;
  int eventType = 0;
};

// In a cop takeout, whose police cars have models.
class CopTakeoutShots : public CameraShots {
 protected:
  CopTakeoutShots() { eventType = 3; }
};

}  // namespace

TEST_F(CameraShots, TheEndTableWhileRacingNeverEndsTheState) {
  scene->raceState = SceneGame::MAIN_STATE;
  // Crash 17 blends back over 750 ms, then switches off.
  scene->startCameraAnim(17);
  ASSERT_GT(runClip(), 0);
  EXPECT_TRUE(scene->cameraAnimActive);
  EXPECT_EQ(scene->cameraBlendTimer, 750);
  EXPECT_EQ(scene->cameraBlendDuration, 750);
  const int frames = runUntilInactive();
  EXPECT_EQ(frames, (750 + 32) / 33);
  EXPECT_EQ(scene->cameraBlendTimer, -1);
  // Crash 19 is over as soon as its clip ends.
  scene->startCameraAnim(19);
  ASSERT_GT(runClip(), 0);
  EXPECT_FALSE(scene->cameraAnimActive);
  EXPECT_FALSE(scene->cameraAnimHold);
  // Neither told the state machine: it would have faded the groups.
  EXPECT_EQ(scene->raceState, SceneGame::MAIN_STATE);
  EXPECT_TRUE(media->fades.empty());
}

TEST_F(CameraShots, TheFlyByBlendsBackOverAQuarterSecondThenEndsTheFlyBy) {
  scene->raceState = 3;
  scene->startCameraAnim(14);
  EXPECT_TRUE(scene->cameraAnimActive);
  EXPECT_FALSE(scene->cameraAnimHold);
  const int clipFrames = runClip();
  // Clip 14 runs its frames at 40 ms.
  const AnimationManager3D& t = engine->animationManager3D;
  EXPECT_EQ(clipFrames, ((t.clipEnds[14] - t.clipStarts[14]) * 40 + 32) / 33);
  EXPECT_EQ(scene->cameraBlendTimer, 250);
  EXPECT_EQ(scene->raceState, 3);
  // While it blends the eye lies between the rig's and the chase camera's.
  EXPECT_EQ(runUntilInactive(), (250 + 32) / 33);
  EXPECT_NE(scene->raceState, 3);
}

TEST_F(CameraShots, TheFlyByComesInFromAheadAndEndsWhereTheChaseCameraSits) {
  scene->raceState = 3;
  // The eye along and across the track heading, relative to the car.
  auto along = [&] {
    const double h = D(scene->trackYaw);
    return D(scene->cameraEye[0] - player->getWorldXF()) * std::sin(h) +
           D(scene->cameraEye[2] - player->getWorldZF()) * std::cos(h);
  };
  auto across = [&] {
    const double h = D(scene->trackYaw);
    return D(scene->cameraEye[0] - player->getWorldXF()) * std::cos(h) -
           D(scene->cameraEye[2] - player->getWorldZF()) * std::sin(h);
  };
  scene->startCameraAnim(14);
  scene->updateCameraAnim(33);
  scene->updateCamera(33);
  // Ahead of the car and aside, looking back at it.
  EXPECT_GT(along(), 1.0);
  EXPECT_GT(std::abs(across()), 0.5);
  runClip();
  scene->updateCamera(33);
  EXPECT_NEAR(D(scene->cameraEye[1] - player->getWorldYF()), 0.32, 0.02);
  EXPECT_NEAR(along(), -0.72, 0.02);
  EXPECT_NEAR(across(), 0.0, 0.02);
}

TEST_F(CameraShots, WonShotsHoldTheirLastPoseAndTheRoadblockShotEndsQuietly) {
  struct Case {
    int clip, state;
    bool endsState;
  };
  for (const Case& c : {Case{23, 8, true}, Case{33, 8, true}, Case{25, 9, true}, Case{31, 9, false}}) {
    scene->raceState = c.state;
    scene->pendingRaceState = -1;
    scene->startCameraAnim(c.clip);
    ASSERT_GT(runClip(), 0) << c.clip;
    EXPECT_TRUE(scene->cameraAnimHold) << c.clip;
    EXPECT_FALSE(scene->cameraAnimActive) << c.clip;
    EXPECT_EQ(scene->raceState != c.state, c.endsState) << c.clip;
  }
  // A held pose stays until the next shot clears it.
  scene->startCameraAnim(14);
  EXPECT_FALSE(scene->cameraAnimHold);
}

TEST_F(CameraShots, AShotWithoutItsClipOrRigEndsAtOnceAndLeavesTheChaseCamera) {
  scene->raceState = 3;
  scene->startCameraAnim(engine->animationManager3D.getClipCount() + 5);
  scene->updateCameraAnim(33);
  EXPECT_FALSE(scene->cameraAnimActive);
  EXPECT_EQ(scene->raceState, 5);

  scene->raceState = 3;
  scene->cameraRigEye = nullptr;
  scene->startCameraAnim(14);
  scene->updateCamera(33);
  // The chase camera: 0.32 above the car.
  EXPECT_NEAR(D(scene->cameraEye[1] - player->getWorldYF()), 0.32, 1e-4);
  scene->updateCameraAnim(33);
  EXPECT_FALSE(scene->cameraAnimActive);
  EXPECT_NE(scene->raceState, 3);
}

TEST_F(CameraShots, AFlag4WindowAnchorsTheShotToAPointTravellingAlongTheTrack) {
  setWindow(27, 10, 20, 4);
  scene->raceState = 3;
  scene->startCameraAnim(27);
  // The car drives its rig clip meanwhile: the anchor starts where the car
  // is on the window's first frame, then runs on by itself.
  std::vector<int> anchors, cars;
  for (int i = 0; i < 30 && scene->cameraRigAnim.isAnimating(); ++i) {
    scene->updateCameraAnim(33);
    anchors.push_back(scene->cameraAnchorDistance);
    cars.push_back(player->getSplineDistance());
  }
  // Frames 10-20 (40 ms each) are frames 13-25 of 33 ms.
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(anchors.size()); ++i)
    if (anchors[static_cast<size_t>(i)] != -1) {
      if (first < 0) first = i;
      last = i;
    }
  ASSERT_GE(first, 0);
  const int d0 = cars[static_cast<size_t>(first)];
  EXPECT_EQ(anchors[static_cast<size_t>(first)], d0);
  const int step = MathExt::Fmul(TrackObject::FROM_SLOW_SPEED, 33 << 6);
  for (int i = first + 1; i <= last; ++i)
    EXPECT_EQ(anchors[static_cast<size_t>(i)], scene->spline->normaliseDistance(d0 + (i - first) * step));
  EXPECT_EQ(anchors.back(), -1);
  EXPECT_NEAR((last - first + 1) * 33, 11 * 40, 33);
}

TEST(CameraFade, TheLevelOfAFadeWindow) {
  struct Case {
    int frame, start, end, flags, level;
  };
  const Case cases[] = {
      {100, 100, 120, 1, 255}, {110, 100, 120, 1, 128}, {120, 100, 120, 1, 0},  // white: 20 frames
      {100, 100, 120, 2, 255}, {117, 100, 120, 2, 0},   {116, 100, 120, 2, 15},  // black 3 frames early
      {120, 100, 120, 2, 0},                                                      // and stays black
      {101, 100, 103, 2, 0},   {100, 100, 100, 1, 0},                             // no span: the end level
  };
  for (const Case& c : cases)
    EXPECT_EQ(SceneGame::cameraFadeLevel(c.frame, c.start, c.end, c.flags), c.level)
        << c.frame << " in " << c.start << "-" << c.end << " flags " << c.flags;
}

TEST_F(CameraShots, TheDramaticCrashPicksItsSoundAndShotByAPercentAndQuietensTheOtherGroups) {
  scene->raceState = SceneGame::MAIN_STATE;
  // A seed under which the next percent is r.
  auto seedFor = [&](int r) {
    for (uint64_t s = 1; s < 100000; ++s) {
      midp::JRandomTestAccess::seed(engine->random) = s;
      if (engine->randPercent() == r) {
        midp::JRandomTestAccess::seed(engine->random) = s;
        return true;
      }
    }
    return false;
  };
  struct Case {
    int r, sound, shot;
  };
  for (const Case& c : {Case{49, 119, 17}, Case{50, 118, 19}}) {
    media->clearPlayed();
    ASSERT_TRUE(seedFor(c.r));
    scene->startDramaticCrash();
    EXPECT_EQ(media->count(4, c.sound), 1) << c.r;
    EXPECT_EQ(media->count(4, c.sound == 119 ? 118 : 119), 0) << c.r;
    EXPECT_EQ(scene->cameraAnimClip, c.shot) << c.r;
    for (int g = 0; g < 12; ++g)
      EXPECT_FLOAT_EQ(media->getGroupVolume(g), g == 4 ? 1.0f : 0.7f) << "group " << g;
  }
}

TEST_F(CopTakeoutShots, TheLostShotPutsTwoPoliceCarsAcrossTheRoadUnlessWrecked) {
  auto cops = [&] {
    std::vector<TrackObject*> out;
    for (int i = 0; i < scene->trackObjects.length; ++i) {
      TrackObject* o = scene->trackObjects[i];
      if (o->isInitialised() && o->getObjectType() == TrackObject::TYPE_COP) out.push_back(o);
    }
    return out;
  };
  TrackObject* racer = placeObject(TrackObject::TYPE_RACER, player->getSplineDistance() + F(3.0));
  player->setLateralPosF(F(0.5));
  scene->raceState = 9;
  scene->startCameraAnim(31);
  if (racer) {
    EXPECT_FALSE(racer->isInitialised());
  }
  EXPECT_EQ(player->getLateralPosF(), 0);
  const std::vector<TrackObject*> placed = cops();
  ASSERT_EQ(placed.size(), 2u);
  std::set<int> ahead, lateral;
  for (TrackObject* c : placed) {
    ahead.insert(c->getSplineDistance() - player->getSplineDistance());
    lateral.insert(c->getLateralPosF());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->getDirection(), 4);
  }
  EXPECT_EQ(ahead, (std::set<int>{327679, 340786}));
  EXPECT_EQ(lateral, (std::set<int>{-22937, 22937}));

  for (TrackObject* c : placed) c->destroy();
  scene->wrecked = true;
  scene->startCameraAnim(31);
  EXPECT_TRUE(cops().empty());
}

}  // namespace cameratest

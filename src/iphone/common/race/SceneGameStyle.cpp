// Style points, near misses and the horn, the drift mini-game and the
// player's tyre sounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"

namespace {

using M = MathExt;

constexpr int kHornGroup = 10;
constexpr int kTyreGroup = 5;
constexpr int kScoreBoxMesh = 25;
constexpr int kScoreBoxOutMesh = 24;
constexpr int kNearMissAlong = 0x8000;   // 0.5
constexpr int kNearMissAcross = 0x851E;  // 0.52
constexpr int kNearMissRelease = 1 << 16;
constexpr int kTouchMemory = 3000;  // ms
constexpr int kFastLapSpeed = 0x8C000;  // 8.75 per second
constexpr int kDriftTiltClamp = 0x9999;  // 0.6
constexpr int kDriftNoise = 19660;       // 0.3
constexpr int kNeedleGain = -72089;      // -1.1
constexpr int kNeedleSwingRate = 29;
// One step below 20.0 in 16.16 (0x140000), so a gauge at or under it has not yet reached the cue
// level.
constexpr int kNitroCue = 0x13FFFF;
constexpr int kTyreFast = 327;
constexpr int kTyreSlow = 163;

int iabs(int v) { return v < 0 ? -v : v; }
int sign(int v) { return (v > 0) - (v < 0); }

// A missing player counts as finished, so a drift state that waits for its clip moves on and does
// not hang.
bool quadAnimPlaying(QuadEffectManager& q, int anim) {
  return anim < q.players.length && q.players[anim] && q.players[anim]->playing;
}

// The spline's neighbours of node n in other sections: the first after it
// and the nearest before it (node indices wrap); -1 when the whole spline
// is one section.
int nextSectionNode(const NonUniformSpline& sp, int n) {
  const int count = sp.getNodeCount(), s = sp.getSectionAtNode(n);
  // Visits each other node once, wrapping at the end: with 4 nodes and n = 2 it looks at 3, 0 and
  // 1.
  for (int i = 1, k = n; i < count; ++i) {
    k = k + 1 >= count ? 0 : k + 1;
    if (sp.getSectionAtNode(k) != s) return k;
  }
  return -1;
}
// Walks backwards, so the result is the last node of the section before, and the node after it is
// the first of n's own section. driftZoneAt relies on that.
int previousSectionNode(const NonUniformSpline& sp, int n) {
  const int count = sp.getNodeCount(), s = sp.getSectionAtNode(n);
  for (int i = 1, k = n; i < count; ++i) {
    k = k - 1 < 0 ? count - 1 : k - 1;
    if (sp.getSectionAtNode(k) != s) return k;
  }
  return -1;
}
// Distance forward along the closed track, for two positions within one lap: on a track of 1000,
// from 900 to 100 is 200. The difference is taken in 64 bits so that it can't overflow.
int wrapAhead(const NonUniformSpline& sp, int from, int to) {
  int64_t d = int64_t{to} - from;
  if (d < 0) d += sp.getMaxDistance();
  return static_cast<int>(d);
}

}  // namespace

// ---- Style points ----

int SceneGame::driftStylePoints() const {
  return stylePointStats.entries.length > 1 ? stylePointStats.entries[1].value : 0;
}

// Maps a category to its row in the stats, its label and its points. Row and category agree except
// for category 8, which is kept in row 6.
SceneGame::StyleAward SceneGame::styleAward(int category) const {
  switch (category) {
    case 0: return {0, 365, 500};
    case 1: return {1, 359, driftScore >> 16};
    case 2: return {2, 367, 1000};
    case 3: {
      // The runner-up is the entry before the leader at the list's end.
      const int n = raceOrderCars.length;
      const TrackObject* second = n >= 2 ? raceOrderCars[n - 2] : nullptr;
      const int length = spline ? spline->getMaxDistance() : 0;
      if (!second || length <= 0) return {3, 366, 0};
      // Pays for the part of the lap the runner-up still has ahead: on a lap of 1000 with the
      // runner-up at 750 the share is 0.25, which gives 6000 points.
      double share = static_cast<double>(length - second->getSplineDistance()) / length;
      share = share < 0.0 ? 0.0 : share > 1.0 ? 1.0 : share;
      return {3, 366, static_cast<int>(24000.0 * share)};
    }
    case 4: return {4, 360, 350};
    case 5: return {5, 361, 200};
    case 7: return {7, 362, 200};
    case 8: return {6, 363, 300};
    default: return {};
  }
}

void SceneGame::registerStylePoints(int category) {
  if (eventType == 9) return;
  if (eventType == 6 && (category == 4 || category == 5)) return;
  const StyleAward a = styleAward(category);
  if (a.row < 0) return;
  // A row outside the table is skipped here, but its points still go to the race total and the
  // message.
  if (a.row < stylePointStats.entries.length) stylePointStats.entries[a.row].value += a.points;
  if (a.points == 0) return;
  raceStylePoints += a.points;
  addMessage(a.label, StatEntry::FORMAT_POINTS, a.points);
}

// Pays what a finished lap has earned, in event types 0 and 2 only. Bits 0x1 and 0x4 of lapFlags,
// if set during the lap, withhold categories 0 and 7. The flags are cleared last, after they have
// been read, so the next lap starts fresh.
void SceneGame::resolveStylePointsOnFinishedLap() {
  if (eventType != 0 && eventType != 2) return;
  TrackObject* p = playerCar;
  if (!p) return;
  if (!(lapFlags & 0x1)) registerStylePoints(0);
  if (!(lapFlags & 0x4)) registerStylePoints(7);
  if (p->getRacePos() == 0 && raceOrderCars.length >= 2) registerStylePoints(3);
  const int lapTime = p->getCurrentLapTime();
  if (spline && lapTime > 0 && p->getNumLapsCompleted() >= 1) {
    // Shifting by 6 turns milliseconds into roughly 16.16 seconds, as 1000 ms becomes 64000 and
    // not 65536, so the average reads about 2.4% high. A lap of 500.0 in 56000 ms gives about
    // 9.14, which is above the 8.75 needed.
    const int average = M::Fdiv(spline->getMaxDistance(), lapTime << 6);
    if (average > kFastLapSpeed) registerStylePoints(2);
  }
  lapFlags = 0;
  brakingTime = 0;
}

// Takes a car that is close enough as the near-miss candidate. One is held at a time, and
// updateNearMissStylePoints must let it go before another is taken. Chasers count only in event
// type 5.
void SceneGame::setNearMissTarget(TrackObject* car) {
  TrackObject* p = playerCar;
  if (!p || !car || nearMissTarget || !car->getFlags(TrackObject::FLAG_CAR)) return;
  if (car->getFlags(TrackObject::FLAG_CHASER) && eventType != 5) return;
  const int along = iabs(car->getSplineDistanceTo(p));
  const int across = iabs(car->getLateralPosF() - p->getLateralPosF());
  if (along > kNearMissAlong || across > kNearMissAcross) return;
  nearMissTarget = car;
  // A civilian sounds its horn in about 70% of cases, with one of three sounds at near equal odds.
  // While hornCar is set no further horn is started.
  if (!hornCar && car->getFlags(TrackObject::FLAG_CIVILIAN) && engine->rand(0, 100) < 70 && eventType != 6) {
    const int r = engine->rand(0, 100);
    hornSoundId = r < 34 ? 142 : r < 67 ? 141 : 140;
    if (engine->mediaManager) engine->mediaManager->playMedia(kHornGroup, hornSoundId, 64);
    hornCar = car;
  }
}

// Judges the candidate once the two cars are more than 1.0 apart along the track. With enough
// speed difference and no crash it pays category 4 if the player touched nothing in the last 3000
// ms, category 5 if the latest touch was this very car, and nothing if it was something else. The
// candidate is then dropped, paid or not.
void SceneGame::updateNearMissStylePoints() {
  TrackObject* t = nearMissTarget;
  TrackObject* p = playerCar;
  if (!t || !p) return;
  // A target that has left the pool is dropped without pay.
  if (!t->isInitialised()) {
    nearMissTarget = nullptr;
    return;
  }
  if (iabs(p->getSplineDistanceTo(t)) <= kNearMissRelease) return;
  if (iabs(t->getSpeedF() - p->getSpeedF()) >= STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED && !p->isCrashing()) {
    if (p->getTimeSinceLastCollision() < kTouchMemory) {
      if (p->getLatestCollisionObject() == t) registerStylePoints(5);
    } else {
      registerStylePoints(4);
    }
  }
  nearMissTarget = nullptr;
}

// ---- Drift mini-game ----

bool SceneGame::driftAtCorner(int d) const {
  // True in a section with a corner rating, or shortly before one.
  if (!spline || spline->getNodeCount() == 0) return false;
  const int n = spline->getNodeAtDistance(d);
  if (spline->getNodeCornerRating(n) != 0) return true;
  const int next = nextSectionNode(*spline, n);
  return next >= 0 && spline->getNodeCornerRating(next) != 0 &&
         wrapAhead(*spline, d, spline->getDistanceAtNode(next)) < DRIFT_CORNER_AHEAD;
}

// True close to a boundary between sections whose corner ratings differ in sign, which is where
// the needle may swing across: ratings 2 and -1 or 2 and 0 qualify, 2 and 3 do not. The boundary
// ahead is tried first, then the one behind.
bool SceneGame::driftZoneAt(int d) const {
  if (!spline || spline->getNodeCount() == 0) return false;
  const int n = spline->getNodeAtDistance(d);
  const int r = spline->getNodeCornerRating(n);
  const int next = nextSectionNode(*spline, n);
  if (next < 0) return false;
  int other;
  if (wrapAhead(*spline, d, spline->getDistanceAtNode(next)) < DRIFT_ZONE_REACH) {
    other = spline->getNodeCornerRating(next);
  } else {
    // A next section was found, so the track has at least two and this can't be -1.
    const int before = previousSectionNode(*spline, n);
    const int first = before + 1 >= spline->getNodeCount() ? 0 : before + 1;
    if (wrapAhead(*spline, spline->getDistanceAtNode(first), d) >= DRIFT_ZONE_REACH) return false;
    other = spline->getNodeCornerRating(before);
  }
  return sign(r) != sign(other);
}

void SceneGame::updateDriftTriggering(int dt) {
  if (driftTriggerCooldown > 0) driftTriggerCooldown -= dt;
  if (!(std::fabs(instantRoll) > static_cast<float>(DRIFT_FLICK_DEGREES)) || driftTriggerCooldown > 0 ||
      zoomFocusActive)
    return;
  // The cooldown starts with any flick that gets this far, even one that then fails the corner,
  // speed or state test.
  driftTriggerCooldown = DRIFT_TRIGGER_COOLDOWN;
  TrackObject* p = playerCar;
  if (!p || driftState != 0) return;
  if (driftAtCorner(p->getSplineDistance()) && p->getSpeedF() >= DRIFT_MIN_SPEED) startDriftMiniGame();
}

void SceneGame::startDriftMiniGame() {
  driftState = 1;
  // The tilt held at the start becomes the needle's neutral point, limited to 0.6 either way.
  driftTiltAtStart = tiltSteer > kDriftTiltClamp ? kDriftTiltClamp : tiltSteer < -kDriftTiltClamp ? -kDriftTiltClamp : tiltSteer;
  driftNeedle = driftTime = driftNoiseTimer = driftEndStopTime = driftScore = 0;
  driftInZone = false;
  if (playerCar) playerCar->setAccelerating(false);
  tiltSteerBits = 0;
  steeringAngle = 0;
  speedbreakerRechargeDelay = -1;
  if (driftFilterA) driftFilterA->setSteadyState(0.0f);
}

// Runs a drift through driftState: 1 is under way, 2 long enough to pay but with a message on
// screen, 3 the score box sliding in, 4 the box in place, 5 the box sliding out, 0 none. State 2
// does not move on to 3, so such a drift ends without having shown its box.
void SceneGame::updateDriftMiniGame(int dt) {
  QuadEffectManager& q = engine->quadEffectManager;
  if (driftState == 0 || driftState == 5) {
    if (cornerForceFadeTimer > 0) cornerForceFadeTimer -= dt;
    if (driftFilterB) driftFilterB->setTargetValue(0.0f);
  } else if (driftFilterB) {
    driftFilterB->setSteadyState(1.0f);
  }
  if (driftFilterB) driftFilterB->update(dt);
  if (driftState == 5) {
    q.updateAnim(DRIFT_SCORE_ANIM, dt);
    if (!quadAnimPlaying(q, DRIFT_SCORE_ANIM)) {
      driftState = 0;
      q.setMeshVisible(kScoreBoxOutMesh, false);
    }
  }
  if (driftState == 0 || driftState == 5) return;

  driftTime += dt;
  driftNoiseTimer += dt;
  if (driftNoiseTimer > 1000) {
    // Subtracting keeps the remainder, so new noise is drawn once a second on average whatever the
    // frame length.
    driftNoiseTimer -= 1000;
    if (driftFilterA) driftFilterA->setTargetValue(static_cast<float>(engine->rand(-kDriftNoise, kDriftNoise)));
  }
  if (driftFilterA) driftFilterA->update(dt);
  if (playerCar) driftInZone = driftZoneAt(playerCar->getSplineDistance());
  const int needle = iabs(driftNeedle);
  // The score grows with the square of the needle: at full deflection a 16 ms frame adds 5.0
  // points, at half only 1.25.
  driftScore += 10 * M::Fmul(dt << 11, M::Fmul(needle, needle));
  if (driftState == 1 && driftTime >= DRIFT_PAY_TIME) {
    const bool messageUp = currentMessage >= 0 && currentMessage < messageQueue.length &&
                           messageQueue[currentMessage].state == StatEntry::SHOWN;
    if (messageUp)
      driftState = 2;
    else
      startDriftMiniGameDisplaySlide();
  }
  // This may end the drift and change driftState, so the slide-in is tested only afterwards.
  updateDriftMiniGameNeedle(dt);
  if (driftState == 3) {
    q.updateAnim(DRIFT_SCORE_ANIM, dt);
    if (!quadAnimPlaying(q, DRIFT_SCORE_ANIM)) driftState = 4;
  }
}

void SceneGame::updateDriftMiniGameNeedle(int dt) {
  TrackObject* p = playerCar;
  if (!p) return;
  // The noise grows from nothing to full strength over the first 10 seconds, which makes a long
  // drift harder to hold.
  const int t = driftTime < 10000 ? driftTime : 10000;
  const float noise = driftFilterA ? driftFilterA->getFilteredValue() : 0.0f;
  const int wobble = static_cast<int>(t / 10000.0f * noise);
  const int input = (tiltSteer - driftTiltAtStart) + wobble;
  const int old = driftNeedle;
  // dt * 64 is roughly the frame in 16.16 seconds, so a tilt held 0.5 from neutral moves the
  // needle by about -0.54 in a second.
  driftNeedle += M::Fmul(M::Fmul(kNeedleGain, input), dt * 64);
  const int rate = dt > 0 ? iabs(static_cast<int>(static_cast<float>(driftNeedle - old) / static_cast<float>(dt))) : 0;
  const bool swings = driftInZone && rate > kNeedleSwingRate;
  const int c = p->getSplineCurvature();
  // The drift ends when the needle lies on the curvature's own side, or passes through zero on a
  // straight. A swing fast enough inside a drift zone is let through, so that one drift can link
  // two corners.
  const bool sameSide = c != 0 && driftNeedle != 0 && sign(c) == sign(driftNeedle);
  const bool crossed = c == 0 && M::Fmul(old, driftNeedle) < 0;
  if ((sameSide && !swings) || (crossed && !swings) || p->isAnimatingRearSpinOutOrSlide() ||
      p->getSpeedF() < DRIFT_MIN_SPEED) {
    endDriftMiniGame();
    return;
  }
  if (iabs(driftNeedle) >= (1 << 16)) {
    driftNeedle = driftNeedle >= 0 ? 1 << 16 : -(1 << 16);
    driftEndStopTime += dt;
    if (driftEndStopTime > DRIFT_END_STOP_TIME) {
      // Too long at the end stop spins the car. This cancels rather than ends the drift, so
      // nothing is paid. The needle is zeroed last because its sign picks the bump animation.
      cancelDriftMiniGame();
      if (!p->getFlags(TrackObject::FLAG_CANNED_ANIM)) {
        p->playBumpAnim(driftNeedle >= 0 ? 3 : 4, 0);
        resetEffectsForCrash();
      }
      driftNeedle = 0;
    }
  } else {
    driftEndStopTime = 0;
  }
}

void SceneGame::endDriftMiniGame() {
  // Cancelling leaves driftTime and driftScore as they were, so the pay below can still read them.
  cancelDriftMiniGame();
  if (driftTime <= DRIFT_PAY_TIME) return;
  registerStylePoints(1);
  const int before = nitroGauge;
  // 750 points are worth just under 20.0 of nitro, and 375 about 10.0. The sum is made in 64 bits
  // and capped before it is narrowed.
  const int64_t next = int64_t{nitroGauge} + M::Fmul(driftScore, M::Fdiv(20 << 16, 750 << 16));
  const int cap = nitroCap();
  nitroGauge = next > cap ? cap : static_cast<int>(next);
  // Fires only when this pay carries the gauge up to 20.0, not when it was already there.
  if (before <= kNitroCue && nitroGauge >= (20 << 16)) nitroReadyTimer = NITRO_READY_CUE;
}

// Closes a drift without pay and hands the throttle back. In states 1 and 2 the box was not shown,
// so the state goes straight to 0; in state 3 the slide is played back from where it is. Any other
// state, also 0 as at a race start, plays the slide out and goes through 5, and
// updateDriftMiniGame returns it to 0. Until then no new drift can start.
void SceneGame::cancelDriftMiniGame() {
  if (playerCar) playerCar->setAccelerating(true);
  cornerForceFadeTimer = CORNER_PULL_FADE;
  QuadEffectManager& q = engine->quadEffectManager;
  if (driftState == 1 || driftState == 2) {
    driftState = 0;
  } else if (driftState == 3) {
    driftState = 5;
    q.playAnimTo(DRIFT_SCORE_ANIM, 0);
  } else {
    driftState = 5;
    q.playAnimAcross(DRIFT_SCORE_ANIM, 2, 1, 2);
  }
  if (eventType == 9 && tutorialState == 8) tutorialTriggers |= 0x20;
}

void SceneGame::startDriftMiniGameDisplaySlide() {
  QuadEffectManager& q = engine->quadEffectManager;
  driftState = 3;
  q.setMeshPosition(kScoreBoxMesh, 0, 100 << 16, 18);
  q.setMeshVisible(kScoreBoxMesh, true);
  q.playAnimAcross(DRIFT_SCORE_ANIM, 2, 0, 1);
  // Only the mesh is hidden; the clip still runs, so state 3 goes on to 4 as usual.
  if (eventType == 9) q.setMeshVisible(kScoreBoxMesh, false);
}

// ---- Tyre sounds ----

void SceneGame::updatePlayerCarSkidSoundEffects(int dt, bool spinning, bool skidA, bool skidB, bool sidewalkA,
                                                 bool sidewalkB) {
  const int half = 1 << 15, skidSide = 0x6666;
  // Each skid flag gives half the spin level, so both make 1.0. For skidding each gives 0.4, and a
  // drift gives a fixed 0.6. While spinning, the skid level falls whatever the flags say.
  if (spinning)
    tyreSpinLevel = M::interpFilter(tyreSpinLevel, (skidA ? half : 0) + (skidB ? half : 0), kTyreFast, dt);
  else
    tyreSpinLevel = M::interpFilter(tyreSpinLevel, 0, kTyreSlow, dt);
  const bool drifting = driftState >= 1 && driftState <= 4;
  if (!spinning && drifting)
    tyreSkidLevel = M::interpFilter(tyreSkidLevel, 0x9999, kTyreFast, dt);
  else if (!spinning && (skidA || skidB))
    tyreSkidLevel = M::interpFilter(tyreSkidLevel, (skidA ? skidSide : 0) + (skidB ? skidSide : 0), kTyreFast, dt);
  else
    tyreSkidLevel = M::interpFilter(tyreSkidLevel, 0, kTyreSlow, dt);
  const bool sidewalk = sidewalkA || sidewalkB;
  // The two surface levels have opposite targets, so the sounds cross-fade when the car changes
  // surface.
  tyreAsphaltLevel = M::interpFilter(tyreAsphaltLevel, sidewalk ? 0 : 1 << 16, kTyreFast, dt);
  tyreSidewalkLevel = M::interpFilter(tyreSidewalkLevel, sidewalk ? 1 << 16 : 0, kTyreFast, dt);

  MediaManager* media = engine->mediaManager;
  if (!media) return;
  const int sf = playerCar ? playerCar->getSpeedFactor() : 0;
  auto clamp = [](int v) { return v < 0 ? 0 : v > 100 ? 100 : v; };
  // The 100 is a plain integer, so a 16.16 level comes out as a plain percentage: 0.8 gives 79.
  // The surface sounds also scale with the speed factor, the sidewalk's at double, hence the
  // clamp.
  media->setMediaVolume(kTyreGroup, 42, clamp(M::Fmul(tyreSpinLevel, 100)));
  media->setMediaVolume(kTyreGroup, 41, clamp(M::Fmul(tyreSkidLevel, 100)));
  media->setMediaVolume(kTyreGroup, 40, clamp(M::Fmul(M::Fmul(tyreSidewalkLevel, 2 * sf), 100)));
  media->setMediaVolume(kTyreGroup, 39, clamp(M::Fmul(M::Fmul(tyreAsphaltLevel, sf), 75)));
}

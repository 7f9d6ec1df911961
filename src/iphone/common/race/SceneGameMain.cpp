// The race's simulation step: one driving frame in a fixed order, the car
// movement inside it, every track object's update and the LAN exchange.
#include <climits>
#include <cstdlib>
#include <utility>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

constexpr int kEffectsGroup = 2;

// A double as an int, saturated at the int range (peers' samples can be
// anything).
int saturate(double v) {
  // NaN is the one value that does not equal itself; it becomes 0. The range tests below come
  // before the cast because converting an out-of-range double to int is undefined in C++.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

bool racesBy(int eventType) { return eventType == 0 || eventType == 1 || eventType == 2 || eventType == 8; }

}  // namespace

// Slows the simulation while the zoom focus or speedbreaker is active. The result is at least 1
// then, since a dt smaller than the divisor would otherwise give 0 and freeze the race.
int SceneGame::logicDt(int dt) const {
  if (!zoomFocusActive && !speedbreakerActive) return dt;
  const int quarter = dt / LOGIC_DT_DIVISOR;
  return quarter < 1 ? 1 : quarter;
}

// Runs one frame. Steps given ldt slow down with the simulation, while the start lights,
// speedbreaker gauge, camera and finish countdown get the real dt.
void SceneGame::updateMain(int dt) {
  updatePointerDriving(dt);
  // Taken once, before updateSpeedbreaker can end the slow motion, so the steps that use it share
  // the same value throughout the frame.
  const int ldt = logicDt(dt);
  // Hidden anew each frame, so a marker is seen only if a later step turns it on again.
  for (int i = 0; i < carMarkerNodes.length; ++i)
    if (carMarkerNodes[i]) carMarkerNodes[i]->setRenderingEnable(false);
  // A true result ends the frame here: no car moves and the camera is not updated.
  // updateEventRules can cut the frame short in the same way.
  if (updateStartLights(dt)) return;
  updateAmbient(ldt);
  if (raceOutcome != OUTCOME_RUNNING && racesBy(eventType)) endState();
  if (updateEventRules(ldt)) return;
  if (playerCar && playerCar->hasFinishedRace()) playerCar->setBoosting(false);
  updateTrafficSpawners(ldt);
  if (sparkCooldown > 0) sparkCooldown -= ldt;
  updateDriftTriggering(ldt);
  updateCarMovement(ldt);
  updateDriftMiniGame(ldt);
  // Gets the real dt, so the slow motion does not stretch its own gauge.
  updateSpeedbreaker(dt);
  const bool lan = lanOpponentCars.length > 0 && nw_id.load() != -1;
  // Comes after the local movement, so a peer's extrapolated pose replaces whatever that step gave
  // its car. The send follows later, with the player's position for this frame.
  if (lan) updateLanReceive();
  if (cameraAnimActive) updateCameraAnim(ldt);
  updateCamera(dt);
  updateTrackVisibility();
  updateLightning(ldt);
  if (lan) updateLanSend();
  // A value of -1 means no countdown is running; updateTrackObjects starts one only from that
  // value.
  if (finishCountdown >= 0) {
    finishCountdown -= dt;
    if (finishCountdown <= 0) {
      raceOutcome = OUTCOME_WON;
      endState();
    }
  }
}

// The order matters: the player moves before the other objects, sorting waits until they have
// moved, and collisions are resolved before updateAllNodes.
void SceneGame::updateCarMovement(int dt) {
  updatePlayerCar(dt);
  updateTrackObjects(dt);
  sortCarsTrackOrder();
  if (raceOrderCars.length > 0) sortCarsRaceOrder();
  updateNearMissStylePoints();
  updateHornSound(dt);
  updateCollisionsAndProximity();
  resolveCollisionPairs();
  updateAllNodes();
  updatePlayerCarRotationAndPosition(dt);
  // This frame's pairs become the previous frame's; the other list is
  // cleared for the next frame up to its first unused row.
  std::swap(collisionPairsA, collisionPairsB);
  for (int r = 0; r < collisionPairsA.length && r < MAX_COLLISION_PAIRS; ++r) {
    midp::array<int>& row = collisionPairsA[r];
    // Relies on the rows being filled from the front without gaps; a pair after a gap would
    // survive into the next frame.
    if (row.length < 2 || row[0] < 0) break;
    row[0] = row[1] = -1;
  }
}

// Maps a lateral gap in 16.16 to a volume: 0 gives 75, 32768 gives 47 and 65536 gives 20. The
// caller only passes gaps up to TrackObject::ONE.
int SceneGame::passSoundVolume(int gap) { return 75 + ((-55 * gap) >> 16); }

void SceneGame::updateTrackObjects(int dt) {
  trafficNearAheadEdge = trafficNearBehindEdge = false;
  TrackObject* targetAhead = nullptr;
  TrackObject* targetBehind = nullptr;
  TrackObject* racerAhead = nullptr;
  TrackObject* racerBehind = nullptr;
  int targetAheadD = 0, targetBehindD = 0, racerAheadD = 0, racerBehindD = 0;
  // Keeps the nearest object on each side. Zero counts as ahead; behind, the larger negative
  // number is nearer, so -200 replaces -500. On a tie the first object found stays.
  const auto pick = [](TrackObject* o, int d, TrackObject*& ahead, int& aheadD, TrackObject*& behind, int& behindD) {
    if (d >= 0) {
      if (!ahead || d < aheadD) {
        ahead = o;
        aheadD = d;
      }
    } else if (!behind || d > behindD) {
      behind = o;
      behindD = d;
    }
  };
  const Event* event = engine->getCurrentEvent();

  for (int i = 0; i < trackObjects.length; ++i) {
    TrackObject* o = trackObjects[i];
    if (!o || !o->isInitialised()) continue;
    // Both distances have to be read before the update: the lap count compares old and new spline
    // distance, and the pass test below compares signs.
    const int distanceBefore = o->getSplineDistance();
    const int fromPlayerBefore = o->getDistanceFromPlayerF();
    o->update(dt);
    // The update may have taken the object out of use, so it is checked again before anything else
    // reads it.
    if (!o->isInitialised()) continue;
    updateLaps(o, distanceBefore, o->getSplineDistance());

    if (o != playerCar) {
      const int d = o->getDistanceFromPlayerF();
      o->setVisible(std::abs(d) < VISIBLE_DISTANCE);
      if (o->getFlags(TrackObject::FLAG_CHASER)) pick(o, d, targetAhead, targetAheadD, targetBehind, targetBehindD);
      if (o->isRacer()) {
        pick(o, d, racerAhead, racerAheadD, racerBehind, racerBehindD);
        if (o->getCarModel()) o->getCarModel()->setVisibilityCarMarker(false);
      }
      if (o->getFlags(TrackObject::FLAG_CAR)) {
        if (d > 0 && std::abs(d - TRAFFIC_AHEAD_DIST) < TRAFFIC_EDGE_WINDOW) trafficNearAheadEdge = true;
        if (d <= 0 && std::abs(d + TRAFFIC_BEHIND_DIST) < TRAFFIC_EDGE_WINDOW) trafficNearBehindEdge = true;
        // A change of sign means the car and the player passed each other, in either direction:
        // from -300 to 200, for example. The whoosh also needs a small lateral gap and a large
        // enough speed difference.
        if (playerCar && (fromPlayerBefore < 0) != (d < 0)) {
          const int gap = std::abs(o->latDistanceToPlayer());
          const int speedGap = std::abs(playerCar->getSpeedF() - o->getSpeedF());
          if (gap <= TrackObject::ONE && speedGap >= STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED) {
            // Alternates between the two sounds, so consecutive passes do not repeat the same one.
            lastWhooshSound = lastWhooshSound == PASS_SOUND_A ? PASS_SOUND_B : PASS_SOUND_A;
            if (engine->mediaManager)
              engine->mediaManager->playMedia(kEffectsGroup, lastWhooshSound, passSoundVolume(gap));
          }
        }
      }
    } else if (finishCountdown == -1 && !o->isCrashing()) {
      if (eventType == 3 && event && takedowns >= event->countValue) finishCountdown = FINISH_COUNTDOWN;
      if (eventType == 4 && chaseTarget && chaseTarget->hasZeroHealth() && !zoomFocusActive)
        finishCountdown = FINISH_COUNTDOWN;
    }
    // Cleared after the object's own update, so that the collision step later in updateCarMovement
    // begins without last frame's flag.
    o->setColliding(false);
  }

  // Written after the loop, so the fields are replaced together; a side with no candidate becomes
  // null.
  nearestTargetAhead = targetAhead;
  nearestTargetBehind = targetBehind;
  nearestRacerAhead = racerAhead;
  nearestRacerBehind = racerBehind;
  if (raceState == MAIN_STATE) updateRaceIndicators();
}

// ---- LAN ----

bool SceneGame::extrapolateLanCar(const LanSample& s, long long now, int trackLength, int currentLateral,
                                  LanPose* out) {
  // Two samples with distinct, increasing times are needed. This also keeps the division below
  // from dividing by zero.
  const long long span = s.t1 - s.t0;
  if (span <= 0 || !out) return false;
  const double since = static_cast<double>(now - s.t1);
  // Time since the newest sample, measured in sample intervals: with samples 100 ms apart and the
  // newest 50 ms old, frac is 0.5.
  const double frac = since / static_cast<double>(span);
  const double ahead = static_cast<double>(s.position) + since * static_cast<double>(s.speed) / 1000.0;
  // Values beyond the 64-bit range become 0 before the cast, which would be undefined for them.
  long long p = ahead >= 9.0e18 ? 0 : ahead <= -9.0e18 ? 0 : static_cast<long long>(ahead);
  if (trackLength > 0) p %= trackLength;
  out->distance = static_cast<int>(p);
  // Continues the last sideways change: from 100 to 200 with frac 0.5 gives 250. The next line
  // averages that with the car's current lateral, so a car at 210 goes to 230. Yaw is extrapolated
  // the same way but not averaged.
  const int target = saturate(static_cast<double>(s.lateral1) +
                              static_cast<double>(saturate(frac * (static_cast<double>(s.lateral1) - s.lateral0))));
  out->lateral = saturate(0.5 * target + 0.5 * currentLateral);
  out->yaw = saturate(static_cast<double>(s.rotation1) +
                      static_cast<double>(saturate(frac * (static_cast<double>(s.rotation1) - s.rotation0))));
  return true;
}

void SceneGame::updateLanReceive() {
  const long long now = currentTimeMillis();
  const int trackLength = spline ? spline->getMaxDistance() : 0;
  const int self = nw_id.load();
  // Used as the highest slot index, not as a count, hence the <= in the loop.
  int last = nw_opponents.load();
  if (last >= lan::kSlots) last = lan::kSlots - 1;
  for (int s = 0; s <= last && s < lanOpponentCars.length; ++s) {
    if (s == self) continue;
    TrackObject* car = lanOpponentCars[s];
    if (!car || !car->isInitialised()) continue;
    LanSample sample;
    sample.t1 = nw_timestamps[s].load();
    sample.t0 = nw_timestamps2[s].load();
    sample.position = nw_positions[s].load();
    sample.speed = nw_speeds[s].load();
    sample.lateral1 = nw_laterals[s].load();
    sample.lateral0 = nw_laterals2[s].load();
    sample.rotation1 = nw_rotations[s].load();
    sample.rotation0 = nw_rotations2[s].load();
    LanPose pose;
    // Without a usable pair of samples the car keeps the state the local movement gave it.
    if (!extrapolateLanCar(sample, now, trackLength, car->getLateralPosF(), &pose)) continue;
    car->setNumLapsCompleted(nw_laps[s].load());
    car->setSplineDistance(pose.distance);
    car->setLateralPosF(pose.lateral);
    car->collisionYaw = pose.yaw;
    car->setSpeedF(sample.speed);
    if (CarModel* m = car->getCarModel()) {
      m->setWheelRotation(MathExt::normaliseAngleDegreesF(saturate((pose.distance % 65536) * 480.0)));
      m->setWheelSteeringAngle(MathExt::normaliseAngleDegreesF(saturate(pose.yaw * -30.0)));
      // Bit 1 is braking and bit 2 is boosting, matching how updateLanSend builds the value.
      const int flags = nw_flags[s].load();
      m->setVisibilityBrakes((flags & 1) != 0);
      m->setVisibilityNitro((flags & 2) != 0);
    }
    const int anim = nw_anims[s].load();
    // A peer's collision animation outside the table is ignored.
    if (!car->isAnimatingCollision() && anim != -1 && anim != 128 && anim >= 0 && anim < TrackObject::CANIM_ROWS)
      car->startDramaticCrash(anim);
  }
}

void SceneGame::updateLanSend() {
  TrackObject* p = playerCar;
  if (!p) return;
  const long long now = currentTimeMillis();
  const long long trackLength = spline ? spline->getMaxDistance() : 0;
  double f = 0.0;
  if (raceOrderCars.length > 0 && raceOrderCars[raceOrderCars.length - 1]) {
    // The last entry of raceOrderCars is taken as the leader. Laps are multiplied in 64 bits, so
    // the totals below do not overflow an int.
    const TrackObject* leader = raceOrderCars[raceOrderCars.length - 1];
    const long long lead = leader->getNumLapsCompleted() * trackLength + leader->getSplineDistance();
    const long long own = p->getNumLapsCompleted() * trackLength + p->getSplineDistance();
    const double gap = static_cast<double>(lead - own) / 65536.0 - 0.5;
    // No catch-up help up to 0.5 units behind, full help from 10.5 on. A player 5.5 units behind
    // has a gap of 5.0 and gets f = 0.5.
    f = gap < 0.0 ? 0.0 : gap <= 10.0 ? gap / 10.0 : 1.0;
  }
  const int flags = (p->isBoosting() ? 2 : 0) + (p->isBraking() ? 1 : 0);
  sendPositionUpdate(p->getSplineDistance(), p->getSpeedF(), p->getLateralPosF(), carDriftYaw, flags,
                     p->getCollisionAnim(), now, static_cast<signed char>(p->getNumLapsCompleted()));
  // Applied after sending, so peers receive the speed before this drag. With f at 0 the car loses
  // 0.15 percent per call; with f at 1 it loses nothing.
  p->setSpeedF(saturate(p->getSpeedF() * (0.9985 + 0.0015 * f)));
}

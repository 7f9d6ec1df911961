// Civilian traffic made ahead of and behind the player and at junctions,
// the pursuers' list, takedowns, the busted timer and the helicopter.
#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

using T = TrackObject;
using M = MathExt;

constexpr int ONE = 1 << 16;
constexpr int SLOW_SPAWN_SPEED = 5 << 15;  // 2.5: below it the budgets count time
constexpr int CROSS_AHEAD = 6 << 16;
constexpr int CROSS_NEAR = 0x58000;        // 5.5
constexpr int CROSS_FAR = 7 << 16;
constexpr int NODE_JUNCTION = 0x2;
constexpr int NODE_NO_CHOPPER = 0x4;
constexpr int LIGHTING_COVERED = 0x1C0;
constexpr int ZOOM_HOLD = 800;
constexpr int COP_ALERT_DELAY = 200;
constexpr int PURSUIT_FLASH = 1000;
constexpr int BUSTED_SPEED = 5 << 16;
constexpr int CHOPPER_AFTER = 2249;
constexpr int BUSTED_METER_ANIM = 30;
constexpr int BUSTED_FLASH_ANIM = 31;
constexpr int BUSTED_FLASH_MESH = 66;
constexpr int BUSTED_METER_MESH = 67;

bool isJunction(const NonUniformSpline* s, int distance) {
  return (s->getNodeFlags(s->getNodeAtDistance(distance)) & NODE_JUNCTION) != 0;
}

AnimPlayerQuad* quadPlayer(QuadEffectManager& q, int anim) {
  return anim >= 0 && anim < q.players.length ? q.players[anim] : nullptr;
}

// Gives 0 for a missing player or an empty animation, so the result can always serve as a keyframe
// target.
int lastKeyframe(QuadEffectManager& q, int anim) {
  AnimPlayerQuad* p = quadPlayer(q, anim);
  return p ? std::max(0, p->durations.length - 1) : 0;
}

}  // namespace

void SceneGame::updateTrafficSpawners(int dt) {
  if (!playerCar || !spline || spline->getNodeCount() == 0) return;
  const int s = playerCar->getSpeedF();
  // The shift turns dt into a 16.16 factor: 1000 << 6 is 64000, about 0.98, so a speed of 10.0
  // gives a distance of about 9.8.
  const int moved = M::Fmul(s, dt << 6);
  const int p = playerCar->getSplineDistance();
  const int ahead = spline->normaliseDistance(p + TRAFFIC_AHEAD_DIST);
  const int behind = spline->normaliseDistance(p - TRAFFIC_BEHIND_DIST);
  const int cross = spline->normaliseDistance(p + CROSS_AHEAD);
  // While a place is refused its spawners are not run at all, so their budgets stand still and
  // resume once the edge is clear.
  const bool aheadOk = !trafficNearAheadEdge && !isJunction(spline, ahead);
  const bool behindOk = !trafficNearBehindEdge && !isJunction(spline, behind);
  const bool crossOk = crossingCivilianCount < 2 && isJunction(spline, cross);

  // Spawner i's budgets run down by time when slow, else by distance; when
  // either is spent its car is made and both are drawn again.
  const auto run = [&](int i, int type, int distance, bool oncoming) {
    if (s < SLOW_SPAWN_SPEED)
      laneSpawnTimers[i] -= dt;
    else
      laneSpawnDistances[i] -= moved;
    // One spent budget is enough. The other may still have much left, yet it is redrawn as well.
    if (laneSpawnTimers[i] >= 1 && laneSpawnDistances[i] >= 1) return;
    const int r = engine->rand(0, 0xCCCC);
    // The sign picks the side of the road: r = 0 gives -65535 or 65535, and r = 0xCCCC gives
    // -13107 or 13107, so no car is placed nearer the middle than about 0.2.
    createObject(type, -1, distance, oncoming ? r - 0xFFFF : 0xFFFF - r);
    // The density factor scales the wait, so a larger value means fewer cars: a draw of 4000 with
    // a factor of 0.5 waits 2000. The redraw happens even if createObject made nothing.
    laneSpawnTimers[i] = M::Fmul(engine->rand(1500, 10000), trafficDensity);
    laneSpawnDistances[i] = M::Fmul(engine->rand(12 << 16, 0x514000), trafficDensity);
  };
  if (!(trafficMask & 0x1)) {
    if (aheadOk) run(0, T::TYPE_CIVILIAN_ONCOMING, ahead, true);
    // Same-way cars appear ahead only when the player is fast enough to catch them, and behind
    // only when slow enough to be caught. At exactly the limit neither spawner runs.
    if (aheadOk && s > T::CIV_MAX_SPEED_RIGHT_F) run(1, T::TYPE_CIVILIAN, ahead, false);
    if (behindOk && s < T::CIV_MAX_SPEED_RIGHT_F) run(2, T::TYPE_CIVILIAN, behind, false);
  }

  // The crossing timers run down only while a junction lies at the look-ahead distance and fewer
  // than two crossing cars exist.
  if (crossOk) {
    crossingSection = spline->getSectionAtNode(spline->getNodeAtDistance(cross));
    crossingSpawnTimers[0] -= dt;
    crossingSpawnTimers[1] -= dt;
  }
  if ((trafficMask & 0x2) || crossingSection < 0 || !crossOk) return;
  const int d = spline->getDistanceAtSection(crossingSection);
  // Each side has its own timer. The offsets, 5.5 and 7.0, count from the start of the junction's
  // section, and the opposite laterals go with different directions.
  const auto crossing = [&](int i, int offset, int lateral, int direction) {
    if (crossingSpawnTimers[i] >= 1) return;
    if (TrackObject* o = createObject(T::TYPE_CIVILIAN_CROSSING, -1, spline->normaliseDistance(d + offset), lateral))
      o->setDirection(direction);
    crossingSpawnTimers[i] = M::Fmul(engine->rand(500, 7000), trafficDensity);
  };
  crossing(0, CROSS_NEAR, -CROSSING_LATERAL, 3);
  crossing(1, CROSS_FAR, CROSSING_LATERAL, 2);
}

void SceneGame::startPursuit(TrackObject* car) {
  car->setFlags(T::FLAG_IN_PURSUIT);
  if (car->getFlags(T::FLAG_CHASER)) {
    // A focus already running is not interrupted. In a cop takeout event copAlertShown also limits
    // the alert to once.
    if (!zoomFocusActive && !copAlertShown) {
      zoomFocusTarget = car;
      zoomFocusHold = ZOOM_HOLD;
      zoomFocusState = 0;
      zoomFocusTimer = COP_ALERT_DELAY;
      zoomFocusActive = true;
      if (eventType == eventdata::TYPE_COP_TAKEOUT) {
        copDied = 1;
        copAlertShown = true;
      }
    }
    if (CarModel* m = car->getCarModel()) m->setVisibilityHealthbar(true);
    pursuitFlashTimer = PURSUIT_FLASH;
  }
  // With the list full the car keeps its pursuit flag but has no slot, so the busted timer and
  // isOtherAttackerAttacking do not see it.
  if (pursuerCount >= PURSUER_SLOTS) return;
  for (int k = 0; k < pursuers.length; ++k)
    if (!pursuers[k]) {
      pursuers[k] = car;
      ++pursuerCount;
      return;
    }
}

void SceneGame::stopPursuit(TrackObject* car) {
  car->unsetFlags(T::FLAG_IN_PURSUIT);
  // Only a listed pursuer lowers the count.
  for (int k = 0; k < pursuers.length; ++k)
    if (pursuers[k] == car) {
      // The slot is left as a hole, not closed up, so every scan of pursuers must expect null
      // entries anywhere.
      pursuers[k] = nullptr;
      --pursuerCount;
      return;
    }
}

bool SceneGame::isOtherAttackerAttacking(TrackObject* target, TrackObject* asking) {
  for (int k = 0; k < pursuers.length; ++k) {
    TrackObject* p = pursuers[k];
    if (p && p != asking && p->getTargetCar() == target && (p->getState() == 8 || p->getState() == 9)) return true;
  }
  return false;
}

void SceneGame::signalCopDied(TrackObject* car) {
  // In a chasedown both counters stay untouched, while the message and the camera focus follow in
  // any event.
  if (eventType != eventdata::TYPE_CHASEDOWN) {
    ++takedowns;
    --copsSinceTakedown;
  }
  addMessage(TAKEDOWN_MESSAGE_TEXT, -1, -1);
  // Unlike startPursuit, this takes the focus over even when another is active.
  zoomFocusTarget = car;
  zoomFocusHold = ZOOM_HOLD;
  zoomFocusState = 0;
  zoomFocusTimer = 0;
  zoomFocusActive = true;
}

void SceneGame::updateBustedTimer(int dt) {
  // Slots empty in any order: every slot is looked at.
  bool pursued = false;
  for (int k = 0; k < pursuers.length; ++k) pursued = pursued || pursuers[k] != nullptr;
  // The timer falls as fast as it rises and stops at 0: 600 gathered while slow is down to 200
  // after 400 of driving free.
  if (pursued && playerCar && playerCar->getSpeedF() < BUSTED_SPEED)
    bustedTimer += dt;
  else
    bustedTimer = std::max(0, bustedTimer - dt);

  // Setting chopperTimer here blocks a further show until it has run down. Clearing
  // chopperAnimating makes the start branch below run in this same call.
  if (chopperShowAvailable()) {
    chopperTimer = CHOPPER_CYCLE;
    chopperShown = true;
    chopperAnimating = 0;
  }
  if (chopperTimer > 0) chopperTimer -= dt;
  if (chopperAnimating) {
    chopperAnim.updateAnim(dt);
    chopperShown = chopperAnim.isAnimating();
  }
  // chopperShown says what is wanted and chopperAnimating what has been started. The branches act
  // only where the two differ, so node, animation and filter are switched once per change.
  if (!chopperShown && chopperAnimating) {
    chopperAnim.setAnimating(false);
    if (chopperNode) chopperNode->setRenderingEnable(false);
    chopperAnimating = 0;
    if (chopperFilter) chopperFilter->setTargetValue(0.0f);
  } else if (chopperShown && !chopperAnimating) {
    chopperAnim.startAnim(engine->rand(0, 99) < 50 ? 44 : 46, true, false);
    if (chopperNode) chopperNode->setRenderingEnable(true);
    chopperAnimating = 1;
    if (chopperFilter) chopperFilter->setTargetValue(100.0f);
  }

  QuadEffectManager& q = engine->quadEffectManager;
  // The meter plays towards its last keyframe while any time is on the timer and back to the first
  // at 0.
  q.playAnimTo(BUSTED_METER_ANIM, bustedTimer != 0 ? lastKeyframe(q, BUSTED_METER_ANIM) : 0);
  q.updateAnim(BUSTED_METER_ANIM, dt);
  AnimPlayerQuad* flash = quadPlayer(q, BUSTED_FLASH_ANIM);
  const bool flashing = flash && flash->playing;
  if (bustedTimer >= BUSTED_FLASH_FROM) {
    if (!flashing) q.playAnim(BUSTED_FLASH_ANIM, AnimPlayerQuad::LOOP);
  } else if (flashing) {
    q.stopAnim(BUSTED_FLASH_ANIM);
    // The loop can be stopped at any point of its fade, so both meshes are put back to fixed
    // alphas.
    q.setMeshAlpha(BUSTED_FLASH_MESH, ONE);
    q.setMeshAlpha(BUSTED_METER_MESH, 0);
  }
  q.updateAnim(BUSTED_FLASH_ANIM, dt);
}

bool SceneGame::chopperShowAvailable() {
  if (!playerCar || !spline || cameraAnimActive || bustedTimer <= CHOPPER_AFTER || chopperTimer > 0) return false;
  const int n = spline->getNodeCount();
  // Without nodes nothing can block the view, and the walk below would have nothing to index.
  if (n == 0) return true;
  const int p = playerCar->getSplineDistance();
  // Looks five times the speed ahead but at least 20.0: a speed of 3.0 gives 20.0, a speed of 6.0
  // gives 30.0.
  const int look = std::max(5 * playerCar->getSpeedF(), 20 << 16);
  const int own = spline->getNodeAtDistance(p);
  const auto blocked = [&](int node) {
    return (spline->getNodeLightingFlags(node) & LIGHTING_COVERED) || (spline->getNodeFlags(node) & NODE_NO_CHOPPER);
  };
  int node = spline->getNodeAtDistance(spline->normaliseDistance(p + look));
  // Walks back from the far node to the player's, going from node 0 to n - 1 where the stretch
  // wraps. The step limit ends the walk after one full round at most.
  for (int steps = 0; node != own && steps < n; ++steps) {
    if (blocked(node)) return false;
    node = node > 0 ? node - 1 : n - 1;
  }
  // The loop stops on reaching the player's own node without testing it, so it is tested here.
  return !blocked(own);
}

// The per-frame update and the behaviours of the player, the tutorial
// opponent, civilian traffic, the crossing civilian, the follower and the
// one-shot effect.
#include <cmath>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

namespace {

using M = MathExt;

// Runs one frame of an object: measures its distance to the player, places it on the spline, lets
// the behaviour for its type choose targets and brakes, then applies motion and collision. Because
// placement comes first, the speed and offset worked out in a frame show in the world at the next
// update. Behaviours may call destroy(), so update tests isInitialised() before going on.
// Proximity data is read by the behaviours and wiped at the end of the frame. A positive
// distanceFromPlayer means the object is ahead of the player.
AppEngine* engine() { return AppEngine::getCanvas(); }

MediaManager* media() {
  AppEngine* e = engine();
  return e ? e->mediaManager : nullptr;
}

// After these clips the rig is left in its final pose instead of being reset.
bool keepsRigPose(int clip) { return clip == 22 || clip == 24 || clip == 30 || clip == 32; }

}  // namespace

void TrackObject::clearProximity() {
  unsetFlags(FLAG_PROXIMITY);
  racerProximity = nullptr;
  civilianProximity = nullptr;
}

void TrackObject::offerSlipstream() {
  // Only one car can provide the slipstream at a time, so nothing is offered while one is active.
  if (!scene || !playerCar || scene->isSlipstreaming()) return;
  if (playerCar->getFlags(FLAG_CANNED_ANIM) || !causesSlipstream()) return;
  // The player must be behind this car, close in both directions and fast enough. The player's own
  // distance is 0, so it can never offer a slipstream to itself.
  if (distanceFromPlayer > 0 && distanceFromPlayer < SceneGameServices::SLIPSTREAM_MAXDIST &&
      std::abs(playerCar->lateralPos - lateralPos) < SceneGameServices::SLIPSTREAM_MAXLATDIST &&
      playerCar->speed >= FROM_SLOW_SPEED)
    scene->startSlipstreaming(this);
}

bool TrackObject::cullTraffic() {
  if (!getFlags(FLAG_CIVILIAN)) return false;
  const int ahead = SceneGameServices::TRAFFIC_AHEAD_DIST;
  const int behind = type == TYPE_CIVILIAN ? -SceneGameServices::TRAFFIC_BEHIND_DIST : -(4 << 16);
  const bool parked = type == TYPE_PARKED || type == TYPE_PARKED_AGAINST;
  // Parked cars are kept however far ahead they are; other traffic is dropped at both ends. After
  // true the object is destroyed, so the caller must stop using it.
  if (distanceFromPlayer < behind || (!parked && distanceFromPlayer > ahead)) {
    destroy();
    return true;
  }
  return false;
}

void TrackObject::update(int dt) {
  AppEngine* e = engine();
  if (type == TYPE_PLAYER || !playerCar || !spline)
    distanceFromPlayer = 0;
  else
    distanceFromPlayer = spline->getTrackingRelativeDistance(playerCar->tracker, tracker);

  // Remote racers run no local behaviour or driving; they only get collision, animation, placement
  // and the slipstream offer.
  if (type == TYPE_REMOTE_RACER) {
    updateCollision(dt);
    clearProximity();
    if (animPlayer) animPlayer->updateAnim(dt);
    updateSpline(dt);
    offerSlipstream();
    if (carModel && carModel->isAnimRigAnimating()) {
      // The clip is read before the update, as the choice to reset the rig depends on which clip
      // has just ended.
      const int clip = carModel->animRig ? carModel->animRig->clip : -1;
      carModel->animRigUpdate(dt);
      if (!carModel->isAnimRigAnimating() && !keepsRigPose(clip)) carModel->animRigReset();
    }
    return;
  }

  updateAnimRig(dt);
  updateSpline(dt);
  lifeTime += dt;
  stateTime += dt;
  timeSinceCollision += dt;

  if (blinkTime > 0) {
    // Shown in the upper half of each blink period and hidden in the lower. The end of the
    // countdown forces it visible, so it cannot stay hidden.
    setVisible(blinkTime % BLINK_PERIOD > BLINK_PERIOD / 2);
    blinkTime -= dt;
    if (blinkTime <= 0) {
      blinkTime = 0;
      setVisible(true);
    }
  }

  if (animPlayer) animPlayer->updateAnim(dt);
  if (type == TYPE_COP && carModel) carModel->animateLights(dt);
  // Taken before the behaviour and the motion step, both of which can change gear.
  prevGear = currentGear;

  switch (type) {
    case TYPE_PLAYER:
      updateTypePlayer(dt);
      break;
    case TYPE_TUTORIAL_ENEMY:
      updateTypeTutorialEnemy(dt);
      break;
    case TYPE_RACER:
      updateTypeEnemy(dt);
      // 0x6665 is just under 0.4, so racers boost from difficulty 0.4 up, or at any difficulty in
      // a career race.
      if (difficulty > 0x6665 || (e && e->isCurrentRaceCareer())) updateAIBoost(dt);
      break;
    case TYPE_CIVILIAN:
    case TYPE_CIVILIAN_ONCOMING:
    case TYPE_CIVILIAN_CROSSING:
      if (type == TYPE_CIVILIAN_CROSSING && state != 6 && state != 7)
        updateTypeCivLateral(dt);
      else
        updateTypeCivilian(dt);
      break;
    case TYPE_FOLLOWER:
      updateTypeFollower();
      break;
    case TYPE_COP:
    case 15:
      if (collisionAnim != 16 && collisionAnim != 17) updateTypeAttacker(dt);
      // Unlike the other types, an attacker in state 7 also leaves here, so it gets no motion,
      // collision or culling this frame.
      if (!isInitialised() || state == 7) return;
      break;
    case TYPE_EFFECT:
      updateTypeEffect();
      break;
    default:
      break;
  }
  if (!isInitialised()) return;

  const bool healthBar = type == TYPE_COP || type == 15 ||
                         (getFlags(FLAG_RACER) && e && e->getCurrentEventType() == eventdata::TYPE_CHASEDOWN);
  if (healthBar && carModel) {
    // The health bar is opaque beside the player and fades evenly to nothing at the maximum
    // distance, ahead or behind.
    int alpha = ONE - M::Fdiv(std::abs(distanceFromPlayer), SceneGameServices::MAX_VISIBLE_HEALTH_DISTANCE);
    if (alpha < 0) alpha = 0;
    if (alpha > ONE) alpha = ONE;
    carModel->setHealthbarAlpha(alpha);
  }

  // The lane timer stands still during collision animations and recentering, and stops once it is
  // below zero.
  if (getFlags(FLAG_AI) && getNotFlags(FLAG_CANNED_ANIM | FLAG_RECENTERING) && laneHoldTimer >= 0) laneHoldTimer -= dt;

  updateMotion(dt);
  updateCollision(dt);
  if (!isInitialised()) return;
  updateRagdollSpin(dt);
  updateSteeringYaw();
  if (type == TYPE_PLAYER) updateCornerRoll(dt);

  offerSlipstream();
  // Comes after the slipstream offer and before the wheels and brake lights, which must not be
  // touched on a destroyed object.
  if (cullTraffic()) return;

  if (getFlags(FLAG_CAR)) updateWheelRotation(dt);
  if (type == TYPE_PLAYER) updateWheelSmoke(dt);
  if (carModel && scene && scene->inMainState()) carModel->setVisibilityBrakes(isBraking());

  clearProximity();
  // Saved last, so that after the next updateSpline the player code can compare the old node with
  // the new one.
  prevNode = spline ? spline->getTrackingNode(tracker) : 0;
}

void TrackObject::updateTypePlayer(int dt) {
  const int t = dt << 6;
  if (!hasFinishedRace()) currentLapTime += dt;
  if (isCrashing()) {
    if (AppEngine* e = engine()) e->vibrate(250);
  }
  if (isBoosting()) {
    // boostTime counts in the 16.16 seconds of t, not in milliseconds. Running out refills it for
    // the next boost and tells the scene.
    boostTime -= t;
    if (boostTime <= 0) {
      boostTime = SceneGameServices::BOOST_MAX_TIME;
      unsetFlags(FLAG_BOOSTING);
      if (scene) scene->playerStoppedBoost();
    }
  }
  updateEngineSound(dt);
  if (spline) {
    const int before = spline->getNodeLightingFlags(prevNode) & LIGHTING_LIT_MASK;
    const int now = spline->getNodeLightingFlags(spline->getTrackingNode(tracker)) & LIGHTING_LIT_MASK;
    // Plays once on the change from an unlit to a lit node, and only at a speed of about 7.56 or
    // more.
    if (before == 0 && now != 0 && (speed >> 12) > 120) {
      if (MediaManager* mm = media()) mm->playMedia(2, SOUND_LIT_STRETCH, 100);
    }
  }
  if (std::abs(lateralPos) > ROAD_EDGE && scene && (scene->isSlipstreaming() || scene->isSlipstreamBoosting()))
    scene->stopSlipstreaming();
}

void TrackObject::updateTypeTutorialEnemy(int dt) {
  const int p = playerCar ? playerCar->speed : 0;
  const int cap = playerCar ? static_cast<int>(static_cast<float>(playerCar->getTopGearMaxSpeed()) * 1.3f) : 0;
  if (state == 6) {
    // In state 6 it drops back from the player at a relative 1.25 and is removed once 3.0 behind.
    targetSpeed = p - toFixed16(1.25);
    if (-distanceFromPlayer > 3 << 16) {
      destroy();
      return;
    }
  } else {
    const int n = gearCount();
    // Takes the lowest gear whose maximum lies above the current speed, or the last gear, without
    // the usual shift delay.
    int g = n - 1;
    for (int i = 0; i < n; ++i) {
      if (gearMaxSpeed[i] > speed) {
        g = i;
        break;
      }
    }
    setCurrentGear(g);
    // Keeps the opponent within slipstream reach. With 2.0 or more to spare it may run up to 2.5
    // faster than the player, and the margin shrinks with the room left. Once too far ahead it
    // drives 3.125 slower until the player catches up.
    const int room = SceneGameServices::SLIPSTREAM_MAXDIST - ONE / 4 - distanceFromPlayer;
    if (room > 0) {
      const int share = M::Fdiv(room < 2 * ONE ? room : 2 * ONE, 2 * ONE);
      targetSpeed = M::minMaxFactorF(p, p + toFixed16(2.5), share);
    } else {
      targetSpeed = p - toFixed16(3.125);
    }
    if (targetSpeed > cap) targetSpeed = cap;
  }
  targetLateralPos = 0x4CCD;
  setBraking(false);
  if (getFlags(FLAG_PROXIMITY)) {
    const int a = updateAvoidance(dt);
    // Avoidance may only move the target towards the chosen side: side 1 accepts smaller offsets,
    // side 2 larger ones.
    if ((avoidSide == 1 && a < targetLateralPos) || (avoidSide == 2 && a > targetLateralPos)) targetLateralPos = a;
  } else {
    avoidSide = 0;
  }
}

void TrackObject::updateTypeCivilian(int dt) {
  if (state == 6) {
    setBraking(true);
    return;
  }
  // While being pushed or in a collision the car keeps its last target and brake state, and its
  // timers stand still.
  if (lateralForce != 0 || isColliding()) return;
  targetSpeed = CIVILIAN_SPEED;
  setBraking(false);
  const int node = spline ? spline->getTrackingNode(tracker) : 0;
  // Nodes with this flag make traffic brake, more gently for the types other than TYPE_CIVILIAN.
  // The normal brake values are restored below once the node is passed.
  if (spline && (spline->getNodeFlags(node) & 2) != 0) {
    brakeStart = type == TYPE_CIVILIAN ? 5 << 16 : 3 << 16;
    brakeRamp = type == TYPE_CIVILIAN ? 8 << 16 : 2 << 16;
    setBraking(true);
    return;
  }
  brakeStart = 5 << 16;
  brakeRamp = 8 << 16;
  actionTimer -= dt;

  if (type == TYPE_CIVILIAN) {
    if (getFlags(FLAG_PROXIMITY)) {
      TrackObject* near = racerProximity;
      // Picks the nearer of the two neighbours. The car brakes only if that one is on the positive
      // side of the road, and not for a player who is slower than itself.
      if (!near || (civilianProximity && worldDistTo(civilianProximity) < worldDistTo(racerProximity)))
        near = civilianProximity ? civilianProximity : racerProximity;
      if (near && !(near->isPlayerCar() && near->speed < speed) && near->lateralPos > 0) setBraking(true);
    }
  } else if (racerProximity && racerProximity->lateralPos < 0) {
    setBraking(true);
  }

  if (actionTimer <= 0) {
    AppEngine* e = engine();
    const int r = e ? e->rand(0, 52428) : 0;
    if (type == TYPE_CIVILIAN)
      targetLateralPos = 60292 - r;
    else if (type == TYPE_CIVILIAN_ONCOMING)
      targetLateralPos = r - 60292;
    else
      targetLateralPos = 52428;
    actionTimer = CIVILIAN_LANE_TIME;
  }

  if (hornCooldown > 0) {
    hornCooldown -= dt;
  } else if (playerCar) {
    const int behind = -distanceFromPlayer;  // the player's distance to this car
    // The horn sounds when the player is at most 0.5 behind, within 1.5 sideways and more than 5.0
    // faster, at most about once a second.
    if (behind >= -(ONE / 2) && behind < 0 && std::abs(playerCar->lateralPos - lateralPos) <= 3 * ONE / 2 &&
        playerCar->speed - speed > 5 << 16) {
      hornCooldown = 1000;
      if (MediaManager* mm = media()) mm->playMedia(11, SOUND_HORN, 50);
    }
  }
}

void TrackObject::updateTypeCivLateral(int dt) {
  // Once something has hit the crossing car it stops moving sideways, but it is still removed when
  // 10.0 off the centre line or 2.0 behind the player.
  if (!latestCollisionObject) {
    const int step = M::Fmul(lateralSpeed, dt << 6);
    lateralPos += direction == 3 ? step : -step;
  }
  if (std::abs(lateralPos) > 10 << 16 || -distanceFromPlayer > 2 << 16) destroy();
}

void TrackObject::updateTypeFollower() {
  if (state == 10) followerHeight = 0;
  // Pinned to a fixed lead on the player by setting its distance outright. As updateSpline has
  // already run, the new place shows at the next update.
  if (spline && playerCar) spline->setTrackingDistance(tracker, playerCar->getSplineDistance() + FOLLOWER_LEAD);
}

void TrackObject::updateTypeEffect() {
  collisionYTrans = 6553;
  // The effect lives as long as its animation; the player object is detached before the effect
  // destroys itself.
  if (animPlayer && (animPlayer->flags & AnimPlayer3D::FLAG_ANIMATING) == 0) {
    setAnimPlayer3D(nullptr);
    destroy();
  }
}

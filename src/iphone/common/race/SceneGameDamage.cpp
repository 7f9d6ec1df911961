// What a contact does: speeds and pushes, damage and takedowns, the cars'
// collision animations, crash sounds, sparks and the collision shake.
#include <algorithm>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/MathExt.h"

namespace {

using T = TrackObject;
using M = MathExt;

constexpr int ONE = 1 << 16;
constexpr int CRASH_SOUND_GROUP = 4;
// Civilian traffic for the response: the cars whose ragdoll yaw applies.
constexpr int FLAG_TRAFFIC = T::FLAG_RAGDOLL;
// A canned collision animation runs on the car's rig.
constexpr int FLAG_CANNED_RIG = T::FLAG_RIG_ANIM;
// The career event (sector x 8 + event) with gentler contacts.
constexpr int GENTLE_CAREER_EVENT = 23;

int clampUnit(int v) { return v < 0 ? 0 : v > ONE ? ONE : v; }

void play(MediaManager* media, int sound) {
  if (!media) return;
  // The same sound is stopped first, so a repeated hit starts it from the beginning.
  media->stopMedia(CRASH_SOUND_GROUP, sound);
  media->playMedia(CRASH_SOUND_GROUP, sound, 100);
}

}  // namespace

void SceneGame::startCollisionShake(int amount) {
  // A running shake is neither restarted nor strengthened by further hits.
  if (shakeTime > 0) return;
  shakeTime = 32768;  // 0.5 s
  // The amount is held between 0 and 1 and scaled by 0.05, so 0.5 gives a strength of 0.025.
  shakeStrength = M::Fmul(0xCCC, clampUnit(amount));
}

// Answers one pair from resolveCollisionPairs. Damage comes first so that the takedown check sees
// the new health, and the visuals come before the speed changes because they are chosen by the
// speeds at impact.
void SceneGame::collisionResponseCar2Car(TrackObject* a, TrackObject* b, int kind) {
  if (a->isCrashing() || b->isCrashing()) return;
  a->setColliding(true);
  b->setColliding(true);
  a->onCollision(b);
  b->onCollision(a);

  const bool headOn = (kind & CONTACT_HEADON) != 0;
  const bool fresh = (kind & CONTACT_NEW) != 0;
  const bool player = a->isPlayerCar() || b->isPlayerCar();
  // Damage and sound belong to the first touch. A contact that lasts would otherwise repeat them
  // every frame.
  if (fresh) {
    resolveCar2CarDamage(a, b, kind);
    if (player) {
      const int r = engine->randPercent();
      int sound;
      // Hard hits have their own pair of sounds: from a speed difference of 4.0 head-on, or above
      // about 0.4 sideways. The draw then picks one of the two.
      if (headOn)
        sound = std::abs(a->getSpeedF() - b->getSpeedF()) >= (4 << 16) ? (r <= 50 ? 115 : 114) : (r <= 50 ? 111 : 110);
      else
        sound = std::abs(a->getLateralSpeedF() - b->getLateralSpeedF()) > 0x6665 ? (r <= 50 ? 117 : 116)
                                                                                 : (r <= 50 ? 113 : 112);
      if (engine->mediaManager) engine->mediaManager->playMedia(CRASH_SOUND_GROUP, sound, 100);
    }
  }
  // A head-on contact is worked on for as long as it lasts, a side contact only when new.
  if (headOn) {
    determineHeadonVisuals(a, b, kind);
    resolveHeadonCollision(a, b, kind);
  } else if (fresh) {
    determineSideVisuals(a, b, kind);
    resolveSideCollision(a, b, kind);
  }

  // Takedown animation.
  const auto down = [&](TrackObject* c) {
    return c->hasZeroHealth() &&
           (c->getFlags(T::FLAG_CHASER) || (c->getFlags(T::FLAG_RACER) && eventType == eventdata::TYPE_CHASEDOWN)) &&
           !c->getFlags(FLAG_CANNED_RIG);
  };
  const bool aRight = a->getLateralPosF() > b->getLateralPosF();
  if (down(a)) {
    // Entries 0 to 3 are for a car on the right, 4 to 7 for one on the left. A draw of 42 gives 2,
    // so a car on the left plays entry 6. At most one car of the pair gets a takedown here.
    a->playBumpAnim(COP_CRASH_ANIMS[engine->randPercent() % 4 + (aRight ? 0 : 4)], 0);
    if (CarModel* m = a->getCarModel()) m->setVisibilityHealthbar(false);
  } else if (down(b)) {
    b->playBumpAnim(COP_CRASH_ANIMS[engine->randPercent() % 4 + (aRight ? 4 : 0)], 0);
    if (CarModel* m = b->getCarModel()) m->setVisibilityHealthbar(false);
  }

  if (player)
    triggerSparks(a->getSpeedF(), (a->getSplineDistance() + b->getSplineDistance()) >> 1,
                  (a->getLateralPosF() + b->getLateralPosF()) >> 1);
}

// Decides by event type who can be hurt: the player in a hot car event, racers in a chasedown, and
// chasers in events other than hot car. Head-on, a racer or chaser must also be level with or
// ahead of the car it is measured from, so one that rams from behind takes no damage.
bool SceneGame::carCanBeDamaged(TrackObject* car, bool headOn) {
  if (car->isPlayerCar() && eventType == eventdata::TYPE_HOT_CAR) return true;
  if (car->getFlags(T::FLAG_RACER) && eventType == eventdata::TYPE_CHASEDOWN)
    return !headOn || !playerCar || playerCar->getSplineDistanceTo(car) >= 0;
  if (!car->getFlags(T::FLAG_CHASER) || eventType == eventdata::TYPE_HOT_CAR) return false;
  TrackObject* target = car->getTargetCar();
  // A chaser without a target can't be hurt head-on, but still can from the side.
  return !headOn || (target && target->getSplineDistanceTo(car) >= 0);
}

// Works out one damage value for the contact and applies it to each car that can be damaged, then
// handles takedowns. The early returns skip the takedowns as well.
void SceneGame::resolveCar2CarDamage(TrackObject* a, TrackObject* b, int kind) {
  const bool headOn = (kind & CONTACT_HEADON) != 0;
  const bool canA = carCanBeDamaged(a, headOn), canB = carCanBeDamaged(b, headOn);
  if (!canA && !canB) return;
  const bool player = a->isPlayerCar() || b->isPlayerCar();
  const bool chasedown = eventType == eventdata::TYPE_CHASEDOWN;
  // In these two event types contacts between other cars cost nothing.
  if ((eventType == eventdata::TYPE_COP_TAKEOUT || chasedown) && !player) return;

  int base = 15 << 16;
  if (eventType == eventdata::TYPE_COP_TAKEOUT)
    base = 80 << 16;
  else if (eventType == eventdata::TYPE_HOT_CAR)
    base = 8 << 16;
  else if (engine->isCurrentRaceCareer() &&
           engine->getCurrentRaceSectorIndex() * 8 + engine->getCurrentRaceEventIndex() == GENTLE_CAREER_EVENT)
    base = M::Fmul(base, 0xB333);

  int damage;
  if (headOn) {
    const int dv = std::abs(a->getSpeedF() - b->getSpeedF());
    // Damage grows with the speed difference up to 8.0: a difference of 4.0 on a base of 15 gives
    // 7.5. The chasedown factor of 2.5 comes after the cap, so it can go beyond the base.
    int factor = std::min(M::Fdiv(dv, 8 << 16), ONE);
    if (chasedown) factor = M::Fmul(factor, 0x28000);
    damage = M::Fmul(factor, base);
    if (player) {
      TrackObject* other = a->isPlayerCar() ? b : a;
      // Boosting multiplies by 2.5 and a hit that causes a flip by 3.5. Boosting is tested first,
      // so the two don't combine.
      if (playerCar && playerCar->isBoosting())
        damage = M::Fmul(damage, 0x28000);
      else if (causesFlip(other))
        damage = M::Fmul(damage, 0x38000);
    }
  } else {
    const int dl = std::abs(a->getLateralSpeedF() - b->getLateralSpeedF());
    // Rubbing below a lateral difference of 0.2 is free. Above it damage rises to the full base at
    // 2.0: a difference of 1.1 gives 0.9 / 1.8, half the base.
    if (dl < 0x3333) return;
    damage = M::Fmul(base, std::min(M::Fdiv(dl - 0x3333, 0x1CCCD), ONE));
  }
  if (canA) a->inflictDamage(damage);
  if (canB) b->inflictDamage(damage);

  // Takedowns: zero health and a pursuer, a racer or a chasedown.
  const bool side = !headOn;
  const bool aLeft = (kind & CONTACT_LEFT) != 0;
  const auto takenDown = [&](TrackObject* c) {
    return c->hasZeroHealth() && (c->getFlags(T::FLAG_CHASER | T::FLAG_RACER) || chasedown);
  };
  if (takenDown(a)) {
    // A side takedown throws the car away from the one that hit it: the left car further left, the
    // right one further right.
    if (side) a->setLateralForceF(aLeft ? -T::LAT_FORCE_KILL_MAGNITUDE_F : T::LAT_FORCE_KILL_MAGNITUDE_F);
    a->stateTransition(6);
    a->copDied();
  }
  if (takenDown(b)) {
    if (side) b->setLateralForceF(aLeft ? T::LAT_FORCE_KILL_MAGNITUDE_F : -T::LAT_FORCE_KILL_MAGNITUDE_F);
    b->stateTransition(6);
    b->copDied();
  }
}

// Tells whether the player is fast enough to send the other car flying. A car of direction 1 needs
// more than 7.5, or 5.0 while drifting; crossing traffic needs more than 6.25. Bounty events have
// no flips.
bool SceneGame::causesFlip(TrackObject* other) {
  if (eventType == eventdata::TYPE_BOUNTY || !playerCar) return false;
  const int s = playerCar->getSpeedF();
  const bool drifting = driftState != DRIFT_NONE && driftState != DRIFT_ENDED;
  if (other->getDirection() == 1 && (s > 0x78000 || (drifting && s > 0x50000))) return true;
  return other->getObjectType() == T::TYPE_CIVILIAN_CROSSING && s > 0x64000;
}

// Sets new speeds by one of three cases: a traffic car involved, opposite directions, or the same
// direction. The speeds are read at the top, so neither result depends on the other.
void SceneGame::resolveHeadonCollision(TrackObject* a, TrackObject* b, int kind) {
  const int sa = a->getSpeedF(), sb = b->getSpeedF();
  const int dv = std::abs(sa - sb);
  const bool civ = a->getFlags(FLAG_TRAFFIC) || b->getFlags(FLAG_TRAFFIC);
  if (a->isPlayerCar()) {
    if (causesFlip(b))
      startDramaticCrash();
    else if (kind & CONTACT_NEW)
      startCollisionShake(M::Fmul(dv, COLLISION_SHAKE_TOPSPEED_INV));
  }

  int na = sa, nb = sb;
  if (civ) {
    // k is the traffic car and h the one that meets it. If both are traffic, a counts as k.
    TrackObject* k = a->getFlags(FLAG_TRAFFIC) ? a : b;
    TrackObject* h = k == a ? b : a;
    const int v = h->getSpeedF();
    // k leaves with 0.6 of h's speed, reversed if they were opposed, or 0.61 in the same
    // direction; h keeps 0.1. At a speed of 10 that makes about -6 or 6.1 for k and 1 for h.
    const int kSpeed = TrackObject::isOppositeDirection(k, h) ? -M::Fmul(0x9999, v)
                                                              : M::Fmul(0x9999, v) + M::Fmul(0x1999, M::Fmul(0x1999, v));
    const int hSpeed = M::Fmul(0x1999, v);
    const int push = std::abs(h->getLateralSpeedF()) + M::Fmul(0x6666, M::Fmul(0x28F5, v));
    // The sideways push away from h applies even to light contacts. The speeds change only from a
    // difference of 3.0.
    k->setLateralForceF(k->getLateralPosF() > h->getLateralPosF() ? push : -push);
    (k == a ? na : nb) = kSpeed;
    (h == a ? na : nb) = hSpeed;
    if (dv < (3 << 16)) return;
  } else if (TrackObject::isOppositeDirection(a, b)) {
    // With the player as b, an oncoming contact leaves both speeds as they are.
    if (b->isPlayerCar()) return;
    na = M::Fmul(0x4CCC, sa);
    nb = -sa;
    // When both cars crawl below about 0.61 their speeds are kept, here and in the case below.
    if (sa < 40000 && sb < 40000) return;
  } else {
    // On a new contact without a flip the shake was started above and this call does nothing. It
    // matters for a contact that goes on.
    if (a->isPlayerCar()) startCollisionShake(M::Fmul(sa - sb, COLLISION_SHAKE_TOPSPEED_INV));
    // a drops to 0.8 of b's speed and b gains 0.05 of a's: speeds of 10 and 8 become about 6.4 and
    // 8.5.
    na = std::max(0, M::Fmul(0xCCCC, sb));
    nb = sb + std::max(0, M::Fmul(0xCCC, sa));
    if (sa < 40000 && sb < 40000) return;
  }
  a->setSpeedF(na);
  b->setSpeedF(nb);
}

// Turns a sideways hit into lateral forces that drive the cars apart. Both have to be faster than
// 1.5 and the lateral difference above the threshold.
void SceneGame::resolveSideCollision(TrackObject* a, TrackObject* b, int kind) {
  if (!(kind & CONTACT_NEW)) return;
  const bool takeout = eventType == eventdata::TYPE_COP_TAKEOUT;
  const int dl = std::abs(a->getLateralSpeedF() - b->getLateralSpeedF());
  const int t = takeout ? 0x1999 : 0x6666;
  const int m = takeout ? 0x18000 : ONE;
  if (a->getSpeedF() <= 0x18000 || b->getSpeedF() <= 0x18000 || dl <= t) return;
  // The force rises linearly from 0 at t to the cap m at a difference of 2.5. With t = 0.4 and m =
  // 1, a difference of 1.45 gives 1.05 / 2.1 = 0.5.
  const int f = std::min(M::Fmul(dl - t, M::Fdiv(m, (5 << 15) - t)), m);
  const bool aLeft = (kind & CONTACT_LEFT) != 0;
  int fa = aLeft ? -f : f;
  int fb = -fa;
  const int curvature = (a->getSplineCurvature() + b->getSplineCurvature()) >> 1;
  // A bend keeps only the push of the car on its inside.
  if (curvature > 0) (aLeft ? fb : fa) = 0;
  if (curvature < 0) (aLeft ? fa : fb) = 0;
  a->setLateralForceF(fa);
  b->setLateralForceF(fb);
}

void SceneGame::determineSideVisuals(TrackObject* a, TrackObject* b, int) {
  const int dl = std::abs(a->getLateralSpeedF() - b->getLateralSpeedF());
  // The severity, split at lateral differences of 1.0 and 2.0, serves directly as the animation
  // number.
  const int severity = dl < ONE ? 0 : dl < (2 << 16) ? 1 : 2;
  const bool aLeft = a->getLateralPosF() < b->getLateralPosF();
  a->playBumpAnim(severity, aLeft ? 1 : 0);
  b->playBumpAnim(severity, aLeft ? 0 : 1);
  // A car hitting crossing traffic at 5.0 or more gets a second call, made after the ordinary
  // bump, with animation 3 or 4 by side.
  if (a->getObjectType() == T::TYPE_CIVILIAN_CROSSING && b->getSpeedF() >= (5 << 16))
    b->playBumpAnim(b->getLateralPosF() > a->getLateralPosF() ? 3 : 4, 0);
  if (b->getObjectType() == T::TYPE_CIVILIAN_CROSSING && a->getSpeedF() >= (5 << 16))
    a->playBumpAnim(a->getLateralPosF() > b->getLateralPosF() ? 3 : 4, 0);
}

// Chooses an animation for each car first, then lets traffic cars change the choice, and plays
// what is left. -1 means none.
void SceneGame::determineHeadonVisuals(TrackObject* a, TrackObject* b, int kind) {
  const int sa = a->getSpeedF(), sb = b->getSpeedF();
  const int dv = std::abs(sa - sb);
  const bool small = dv < (3 << 16);
  const bool slow = sa < (3 << 16) && sb < (3 << 16);
  int animA = -1, sideA = 0, animB = -1, sideB = 0;
  if (TrackObject::isOppositeDirection(a, b)) {
    animB = engine->randPercent() <= 39 ? 5 : 6;
    sideA = a->getLateralPosF() < b->getLateralPosF() ? 1 : 0;
    sideB = sideA;
    if (b->getObjectType() == T::TYPE_CIVILIAN_CROSSING) sideB = b->getDirection() == 2 ? 0 : 1;
    // A chaser gets animation 16 only when the speed difference is above 9.375 and at least one
    // car does 3.0 or more.
    animA = a->getFlags(T::FLAG_CHASER) && !slow && dv > 0x96000 ? 16 : 6;
  } else if (!small) {
    animA = 6;
    sideA = a->getLateralPosF() > b->getLateralPosF() ? 1 : 0;
    animB = 7;
    sideB = a->getLateralPosF() <= b->getLateralPosF() ? 1 : 0;
  }
  // Against traffic the other car's animation is dropped for slow, small or new contacts.
  const bool quiet = small || slow || (kind & CONTACT_NEW);
  if (a->getFlags(FLAG_TRAFFIC)) {
    if (quiet) animB = -1;
    doRagdollVisuals(a, b, small);
    // A traffic car turns by its ragdoll yaw and plays no head-on animation. If both are traffic,
    // both choices end up as -1.
    animA = -1;
  }
  if (b->getFlags(FLAG_TRAFFIC)) {
    if (quiet) animA = -1;
    doRagdollVisuals(b, a, small);
    animB = -1;
  }
  if (animA != -1) a->playBumpAnim(animA, sideA);
  if (animB != -1) b->playBumpAnim(animB, sideB);
}

// Turns a struck traffic car by how fast the other closes on it. In the same direction only the
// surplus speed counts.
void SceneGame::doRagdollVisuals(TrackObject* car, TrackObject* other, bool gentle) {
  int rel = other->getSpeedF();
  if (car->getDirection() == other->getDirection()) rel -= car->getSpeedF();
  // The spin reaches 2.7 at a closing speed of 9.375 and stays there. Half that speed gives 1.35.
  const int spin = M::Fmul(0x2B333, std::min(M::Fdiv(std::min(rel, 0x96000), 0x96000), ONE));
  const int carLat = car->getLateralPosF(), otherLat = other->getLateralPosF();
  if (gentle) {
    // A gentle touch adds about 0.05 to the present yaw, so touches add up. A hard one sets a
    // target instead, or none when both cars are at the same lateral position.
    car->setRagdollYawF(car->getRagdollYawF() + (carLat > otherLat ? -3276 : 3276));
  } else if (carLat > otherLat) {
    car->setYawTarget(-spin);
  } else if (carLat < otherLat) {
    car->setYawTarget(spin);
  }
  car->playBumpAnim(0, 0);
}

// Slows the car by the obstacle's weight, knocks the obstacle away and, for the player, adds
// shake, sparks, sound and bounty score. It is called straight from the contact pass, not from the
// pair list.
void SceneGame::collisionResponseCar2Obstacle(TrackObject* car, TrackObject* obstacle) {
  car->setColliding(true);
  obstacle->setColliding(true);
  const int type = obstacle->getObjectType();
  const int w = engine->getObjectWeight(type);
  const bool player = car->isPlayerCar();
  if (player) startCollisionShake(w);
  // With a weight of 0.2 a speed of 10 becomes 8, and the obstacle leaves at 1.1 times that, 8.8,
  // so it moves ahead of the car. A weight above 1 stops the car and doesn't reverse it.
  const int speed = std::max(0, M::Fmul(car->getSpeedF(), ONE - w));
  car->setSpeedF(speed);
  obstacle->setSpeedF(std::max(0, M::Fmul(speed, 0x11999)));
  if (w > 0) car->playBumpAnim(6, 1);
  obstacle->hitObstacle(obstacle->getLateralPosF() <= car->getLateralPosF() ? 1 : 0);
  if (player) {
    triggerSparks(car->getSpeedF(), (car->getSplineDistance() + obstacle->getSplineDistance()) >> 1,
                  (car->getLateralPosF() + obstacle->getLateralPosF()) >> 1);
    int sound;
    switch (type) {
      case 19: sound = engine->rand(132, 134); break;
      case 21: sound = 131; break;
      case 28: sound = engine->rand(127, 129); break;
      case 40: sound = 130; break;
      default: sound = engine->rand(110, 117); break;
    }
    play(engine->mediaManager, sound);
    if (eventType == eventdata::TYPE_BOUNTY) addBountyScore(type);
  }
  // Comes after the slowdown, so the damage is based on the reduced speed.
  resolveObject2CarDamage(car, obstacle);
}

// Obstacles hurt only the player, only in a hot car event, and only while health remains.
void SceneGame::resolveObject2CarDamage(TrackObject* car, TrackObject* obstacle) {
  if (car->hasZeroHealth() || eventType != eventdata::TYPE_HOT_CAR || !car->isPlayerCar()) return;
  const int w = engine->getObjectWeight(obstacle->getObjectType());
  const int share = M::Fdiv(std::min(car->getSpeedF(), 7 << 16), 7 << 16);
  // Damage is weight times the speed share times 20, but at least 3. A weight of 0.5 at speed 3.5
  // gives 5; a weight of 0.1 would give 1 and is raised to 3. Speeds above 7 add nothing more.
  car->inflictDamage(std::max(3 << 16, M::Fmul(M::Fmul(w, share), 20 << 16)));
}

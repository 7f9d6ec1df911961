/*
 * Stands in for the race scene so that track objects can run without it. Objects wait
 * uninitialised in a fixed pool, and createObject checks the civilian limits, wakes a free one,
 * gives it assets and a place, and returns null when it can't. The rest is small records that the
 * objects read and change through the services interface: pursuer slots, police groups, cop
 * counts, slipstream and bounty. No time passes here, so the slipstream and combo timers keep the
 * value they were last set to.
 */
#include "iphone/common/race/SceneGameStandIn.h"

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"

SceneGameStandIn::SceneGameStandIn(NonUniformSpline* s) : spline(s), pool(TrackObject::POOL_SIZE), pursuers(PURSUER_SLOTS) {
  if (spline) spline->_incRef();
  for (int i = 0; i < pool.length; ++i) {
    pool[i] = new TrackObject(this);
    pool[i]->setID(i);
  }
}

SceneGameStandIn::~SceneGameStandIn() {
  for (int i = 0; i < pool.length; ++i) {
    delete pool[i];
    pool[i] = nullptr;
  }
  // The player is one of the pool's objects or null, so the pointer is dropped, not deleted.
  playerCar = nullptr;
  if (spline) midp::DECREF(spline);
  spline = nullptr;
}

void SceneGameStandIn::startSlipstreaming(TrackObject* o) {
  slipstreamPhase = 1;
  slipstreamTime = SLIPSTREAM_PHASE_TIME;
  slipstreamGiver = o;
}

void SceneGameStandIn::stopSlipstreaming() {
  slipstreamPhase = 0;
  slipstreamTime = 0;
  slipstreamGiver = nullptr;
}

// Holding both sides counts as steering to neither. A mask that is neither side has no opposite,
// so only its own bits count.
bool SceneGameStandIn::isSteering(int mask) {
  int opposite = 0;
  if (mask == STEER_MASK_A) opposite = STEER_MASK_B;
  if (mask == STEER_MASK_B) opposite = STEER_MASK_A;
  return (steeringMask & mask) != 0 && (steeringMask & opposite) == 0;
}

void SceneGameStandIn::startPursuit(TrackObject* o) {
  if (!o) return;
  o->setFlags(TrackObject::FLAG_IN_PURSUIT);
  if (o->getFlags(TrackObject::FLAG_CHASER) && o->getCarModel()) o->getCarModel()->setVisibilityHealthbar(true);
  // The flag and health bar are already set by now, so a car that finds the slots full is in
  // pursuit without holding a slot.
  if (pursuerCount >= PURSUER_SLOTS) return;
  for (int i = 0; i < pursuers.length; ++i) {
    if (pursuers[i] == o) return;
  }
  for (int i = 0; i < pursuers.length; ++i) {
    if (!pursuers[i]) {
      pursuers[i] = o;
      ++pursuerCount;
      return;
    }
  }
}

void SceneGameStandIn::stopPursuit(TrackObject* o) {
  if (!o) return;
  o->unsetFlags(TrackObject::FLAG_IN_PURSUIT);
  for (int i = 0; i < pursuers.length; ++i) {
    if (pursuers[i] == o) {
      pursuers[i] = nullptr;
      --pursuerCount;
    }
  }
}

bool SceneGameStandIn::isOtherAttackerAttacking(TrackObject* target, TrackObject* self) {
  for (int i = 0; i < pursuers.length; ++i) {
    TrackObject* p = pursuers[i];
    if (p && p != self && p->getTargetCar() == target && (p->getState() == 8 || p->getState() == 9)) return true;
  }
  return false;
}

// Event type 4 keeps no takedown counts.
void SceneGameStandIn::signalCopDied(TrackObject*) {
  if (eventType == 4) return;
  ++copsTakenDown;
  --copsToTakeDown;
}

int SceneGameStandIn::getFreePoliceGroup() {
  for (int i = 0; i < POLICE_GROUPS; ++i) {
    if (!policeGroupTaken[i]) {
      policeGroupTaken[i] = true;
      return FIRST_POLICE_GROUP + i;
    }
  }
  return -1;
}

// Numbers outside the range are ignored.
void SceneGameStandIn::setFreePoliceGroup(int g) {
  if (g >= FIRST_POLICE_GROUP && g < FIRST_POLICE_GROUP + POLICE_GROUPS) policeGroupTaken[g - FIRST_POLICE_GROUP] = false;
}

int SceneGameStandIn::addBountyScore(int type) {
  AppEngine* e = AppEngine::getCanvas();
  const int cost = e ? e->getObjectCost(type) : 0;
  // Pay grows with the player's speed up to 7.0 in 16.16: a cost of 500 at speed 3.5 gives a share
  // of 0.5 and 250 points. The caller gets the running combo back, not these points.
  int share = playerCar ? MathExt::Fdiv(playerCar->getSpeedF(), 7 << 16) : 0;
  if (share > TrackObject::ONE) share = TrackObject::ONE;
  if (share < 0) share = 0;
  const int points = MathExt::Fmul(cost << 16, share) >> 16;
  bountyScore += points;
  ++bountyHits;
  bountyCombo += points;
  bountyComboTime = BOUNTY_COMBO_TIME;
  return bountyCombo;
}

void SceneGameStandIn::destroyTrackObjectAssets(TrackObject* o) {
  if (!o) return;
  o->setNodes(midp::array<m3g::Node*>());
  o->setCarModel(nullptr);
  o->setAnimPlayer3D(nullptr);
}

TrackObject* SceneGameStandIn::createObject(int type, int appearance, int distance, int lateral) {
  TrackObject* slot = nullptr;
  for (int i = 0; i < pool.length && !slot; ++i)
    if (!pool[i]->isInitialised()) slot = pool[i];
  // The limits are tested before init, so a refused request leaves the slot free. Crossing
  // civilians skip the general limit and have their own, which refuses a new one once two are
  // counted.
  if (TrackObject::isCivilian(type) && type != TrackObject::TYPE_CIVILIAN_CROSSING && civCount >= civilianLimit)
    return nullptr;
  if (type == TrackObject::TYPE_CIVILIAN_CROSSING && latCivCount > 1) return nullptr;
  if (!slot) return nullptr;
  if (!slot->init(type)) return nullptr;
  if (appearance != -1) slot->setAppearance(appearance);
  if (loadAssets) loadAssets(slot);
  slot->setLocation(distance, lateral);
  // Comes last so that a chaser's first state finds its assets and location in place.
  if (slot->getFlags(TrackObject::FLAG_CHASER)) slot->stateTransition(1);
  return slot;
}

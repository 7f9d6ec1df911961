// The track object's record: construction, init by type, destroy, the asset
// references and the queries.
#include "iphone/common/track/TrackObject.h"

#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"

const int TrackObject::CIVILIAN_CARS[4] = {25, 23, 22, 24};

namespace {

AppEngine* engine() { return AppEngine::getCanvas(); }

MediaManager* media() {
  AppEngine* e = engine();
  return e ? e->mediaManager : nullptr;
}

int clampUnit(int v) { return v < 0 ? 0 : (v > TrackObject::ONE ? TrackObject::ONE : v); }

}  // namespace

// The spline tracker is claimed once here and kept through every later init and destroy. The
// spline hands out 40 and takes none back, so a 41st object on one spline gets -1 and its distance
// reads 0.
TrackObject::TrackObject(SceneGameServices* scene)
    : id(0),
      scene(scene),
      playerCar(nullptr),
      type(TYPE_FREE),
      flags(0),
      state(0),
      stateTime(0),
      lifeTime(0),
      animPlayer(nullptr),
      carModel(nullptr),
      heldNodes(10, 10),
      appearance(-1),
      blinkTime(0),
      wheelAngle(0),
      spline(nullptr),
      tracker(-1),
      worldPos(3),
      prevWorldPos(3),
      orientation(3),
      speed(0),
      targetSpeed(0),
      acceleration(0),
      brakeStart(BRAKE_START_DEFAULT),
      brakeRamp(BRAKE_RAMP_DEFAULT),
      brakeDecel(NOT_BRAKING),
      chaseBrakeStart(0),
      chaseBrakeRamp(0),
      boostTime(SceneGameServices::BOOST_MAX_TIME),
      speedFactor(0),
      direction(0),
      prevDistance(0),
      lateralPos(0),
      targetLateralPos(0),
      lateralSpeed(0),
      lateralForce(0),
      lateralCornerForce(0),
      leftWall(-WALL),
      rightWall(WALL),
      prevLateralPos(0),
      laneTarget(0),
      prevGear(0),
      currentGear(0),
      numGears(1),
      gearMin(0),
      gearMax(0),
      gearTimer(0),
      currentLapTime(0),
      cumulativeLapTimes(0),
      lapsCompleted(-1),
      racePos(0),
      prevNode(0),
      distanceFromPlayer(0),
      actionTimer(0),
      laneHoldTimer(-1),
      difficulty(0),
      eventSkill(0),
      startBoostTime(0),
      lateralDelay(0),
      avoidSide(0),
      racerProximity(nullptr),
      civilianProximity(nullptr),
      avoidTarget(nullptr),
      targetCar(nullptr),
      targetCloseTime(0),
      attackTime(0),
      health(FULL_HEALTH),
      damageFactor(ONE),
      timeSinceCollision(0),
      latestCollisionObject(nullptr),
      collisionCooldown(0),
      collisionAnim(-1),
      collisionYaw(0),
      collisionPitch(0),
      collisionRoll(0),
      collisionYTrans(0),
      collisionClock(0),
      collisionDecel(0),
      collisionStopFrom(0),
      collisionStopAt(-1),
      collisionSide(0),
      wasColliding(false),
      ragdollYaw(0),
      yawTarget(0),
      rollOffset(0),
      rollSlope(0),
      rollSteer(0),
      cornerRoll(0),
      steeringYaw(0),
      chaseOffset(0),
      objectRefId(-1),
      objectYaw(0),
      miniMapNode(new MiniMapNode()),
      aiParams{},
      aiBoostCooldown(0),
      aiBoostRetry(0),
      followerHeight(0),
      policeGroup(-1),
      siren(-1),
      sirenCount(0),
      sirenRepeats(0),
      flashTime(0),
      hornCooldown(0) {
  spline = scene ? scene->getTrackSpline() : nullptr;
  if (spline) {
    // Holds a reference for as long as the tracker id is in use; the destructor gives it back.
    spline->_incRef();
    tracker = spline->startTracking();
  }
}

TrackObject::~TrackObject() {
  // Has to run first: destroy still uses the animation player, the car model and the scene, which
  // must therefore outlive this object. The setters below then release the references.
  destroy();
  setCarModel(nullptr);
  setAnimPlayer3D(nullptr);
  heldNodes.removeAllElements();
  nodes = midp::array<m3g::Node*>();
  gearAccel = midp::array<int>();
  gearMinSpeed = midp::array<int>();
  gearMaxSpeed = midp::array<int>();
  delete miniMapNode;
  miniMapNode = nullptr;
  if (spline) midp::DECREF(spline);
  spline = nullptr;
}

// Resets the slot to neutral values, then lets the type override them, so a case only sets what
// differs. Counters and sounds of a previous life are given back by destroy, not here, so a live
// slot needs destroy before it is initialised again.
bool TrackObject::init(int newType) {
  // A refused type still ends the slot's previous life: destroy runs while the old type is in
  // place and gives back what it had counted.
  if (newType < 0 || newType == TYPE_REJECTED || newType > TYPE_OBSTACLE_EXTRA) {
    destroy();
    return false;
  }
  AppEngine* e = engine();
  type = newType;
  state = 0;
  stateTime = 0;
  lifeTime = 0;
  nodes = midp::array<m3g::Node*>();
  heldNodes.removeAllElements();
  speed = targetSpeed = acceleration = 0;
  brakeStart = BRAKE_START_DEFAULT;
  brakeRamp = BRAKE_RAMP_DEFAULT;
  brakeDecel = NOT_BRAKING;
  speedFactor = direction = prevDistance = 0;
  lateralPos = targetLateralPos = lateralSpeed = lateralForce = lateralCornerForce = prevLateralPos = 0;
  currentGear = prevGear = 0;
  boostTime = SceneGameServices::BOOST_MAX_TIME;
  appearance = -1;
  numGears = 1;
  gearAccel = midp::array<int>();
  gearMinSpeed = midp::array<int>();
  gearMaxSpeed = midp::array<int>();
  gearMin = gearMax = gearTimer = 0;
  currentLapTime = cumulativeLapTimes = 0;
  lapsCompleted = -1;
  racePos = 0;
  prevNode = distanceFromPlayer = flags = actionTimer = 0;
  laneHoldTimer = -1;
  difficulty = startBoostTime = avoidSide = 0;
  racerProximity = nullptr;
  targetCar = nullptr;
  // The AI's memory of a previous life in this slot.
  civilianProximity = avoidTarget = nullptr;
  laneTarget = aiBoostCooldown = aiBoostRetry = targetCloseTime = attackTime = flashTime = 0;
  health = FULL_HEALTH;
  collisionCooldown = 0;
  collisionAnim = -1;
  collisionYaw = collisionPitch = collisionRoll = collisionYTrans = collisionClock = 0;
  collisionStopFrom = collisionStopAt = collisionSide = 0;
  ragdollYaw = yawTarget = 0;
  rollOffset = rollSlope = rollSteer = cornerRoll = 0;
  steeringYaw = chaseOffset = objectYaw = 0;
  objectRefId = -1;
  resetWalls();
  // Read before the switch, because the tutorial enemy's speeds and the chasers' target are taken
  // from it.
  playerCar = scene ? scene->getPlayerCar() : nullptr;
  const int m = e ? e->getObjectHealthMultiplier(type) : ONE;
  // Roughly the inverse of the multiplier: 2.0 gives about 0.5. A multiplier of 0 gives 0 instead
  // of a division by zero.
  damageFactor = m == 0 ? 0 : MathExt::Fdiv(0xFFFF, m);

  const auto civilianCar = [&] { return e ? CIVILIAN_CARS[e->rand(0, 3)] : CIVILIAN_CARS[0]; };
  const int playerSpeed = playerCar ? playerCar->speed : 0;

  // From here on only TYPE_COP is stored, so the switch and the counter and sound handling in
  // destroy see a single cop type. The health multiplier above was already looked up with the type
  // as requested.
  if (type == TYPE_COP_ALT) {
    type = TYPE_COP;
    targetCloseTime = 0;
  }

  switch (type) {
    case TYPE_PLAYER: {
      flags = FLAG_CAR | FLAG_VISIBLE;
      if (e) {
        const Event* ev = e->getCurrentEvent();
        appearance = ev && ev->type == eventdata::TYPE_HOT_CAR ? ev->playerCar : e->rmsGetActiveCarIndex();
      }
      // Needs `appearance` from the lines above. freePlayerSounds looks the engine sounds up again
      // from the same field, so changing it between init and destroy would free other sounds than
      // the ones loaded here.
      if (MediaManager* mm = media()) {
        mm->loadMedia(PLAYER_SOUND_GROUP, e->getCarEngineSoundHi(appearance), 1);
        mm->loadMedia(PLAYER_SOUND_GROUP, e->getCarEngineSoundMed(appearance), 1);
        mm->loadMedia(PLAYER_SOUND_GROUP, e->getCarEngineSoundLo(appearance), 1);
        mm->loadMedia(PLAYER_SOUND_GROUP, SOUND_SKID, 1);
        mm->loadMedia(PLAYER_SOUND_GROUP, SOUND_GEAR_UP, 1);
        mm->loadMedia(PLAYER_SOUND_GROUP, SOUND_GEAR_DOWN, 1);
      }
      playerCar = this;
      break;
    }
    case TYPE_TUTORIAL_ENEMY:
      flags = FLAG_CAR | FLAG_RACER | FLAG_AI;
      // Starts faster than the player and aims higher still: with the player at 10.0 the speed is
      // 11.25 and the target 11.875. Without a player car both build on 0.
      speed = playerSpeed + fixed(1.25);
      targetSpeed = playerSpeed + fixed(1.875);
      break;
    case TYPE_PLAIN:
      break;
    case TYPE_RACER:
      flags = FLAG_CAR | FLAG_RACER | FLAG_AI | FLAG_START_ADVANTAGE;
      lateralDelay = e ? e->rand(2000, 3000) : 2000;
      lateralPos = -CIVILIAN_LANE;
      startBoostTime = RACER_START_BOOST_TIME;
      brakeStart = RACER_BRAKE_START;
      break;
    case TYPE_REMOTE_RACER:
      flags = FLAG_CAR | FLAG_RACER;
      break;
    case TYPE_CIVILIAN:
    case TYPE_CIVILIAN_ONCOMING:
      appearance = civilianCar();
      flags = FLAG_CAR | FLAG_CIVILIAN | FLAG_AI | FLAG_RAGDOLL;
      // Starts at cruising speed with the target already met, so there is no run-up.
      speed = targetSpeed = gearMax = CIVILIAN_SPEED;
      acceleration = CIVILIAN_ACCEL;
      actionTimer = CIVILIAN_LANE_TIME;
      if (type == TYPE_CIVILIAN) {
        lateralPos = targetLateralPos = CIVILIAN_LANE;
        brakeStart = 5 << 16;
        brakeRamp = 8 << 16;
      } else {
        // Oncoming traffic takes the mirrored lane at -CIVILIAN_LANE and keeps the default brake
        // values set above.
        direction = 1;
        lateralPos = targetLateralPos = -CIVILIAN_LANE;
        lateralSpeed = fixed(0.2);
      }
      break;
    case TYPE_PARKED:
    // Parked cars get no FLAG_AI, keep speed 0 and are left out of the scene's civilian counts,
    // both here and in destroy.
    case TYPE_PARKED_AGAINST:
      appearance = civilianCar();
      flags = FLAG_CAR | FLAG_CIVILIAN | FLAG_RAGDOLL;
      brakeStart = 5 << 16;
      brakeRamp = 8 << 16;
      if (type == TYPE_PARKED_AGAINST) direction = 1;
      break;
    case TYPE_CIVILIAN_CROSSING:
      appearance = civilianCar();
      flags = FLAG_CAR | FLAG_CIVILIAN | FLAG_AI | FLAG_RAGDOLL;
      // Neither 0 nor 1, so isOppositeDirection is false for this car against any other, and
      // causesSlipstream refuses it. The forward speed stays 0; only lateralSpeed is set.
      direction = 3;
      lateralSpeed = e ? e->rand(2 << 16, 3 << 16) : 2 << 16;
      gearMax = CIVILIAN_SPEED;
      acceleration = CIVILIAN_ACCEL;
      brakeStart = 5 << 16;
      brakeRamp = 8 << 16;
      break;
    case TYPE_FOLLOWER:
      state = 10;
      break;
    case TYPE_EFFECT:
      flags = FLAG_EFFECT;
      break;
    default:
      // Cops and attackers share this set-up. Only a cop is counted, gets police sounds and
      // carries FLAG_COP; destroy undoes the count by testing for TYPE_COP.
      if (type == TYPE_COP || (type >= TYPE_ATTACKER_FIRST && type <= TYPE_ATTACKER_LAST)) {
        const bool cop = type == TYPE_COP;
        if (cop && scene) scene->increaseCopCounter();
        appearance = cop ? COP_APPEARANCE : (e ? e->getObjectCarType(type) : -1);
        targetCar = playerCar;
        flags = FLAG_CAR | FLAG_AI | FLAG_CROSSED_LINE | FLAG_CHASER | (cop ? FLAG_COP : 0);
        lateralPos = targetLateralPos = CIVILIAN_LANE;
        brakeStart = COP_BRAKE_START;
        chaseBrakeStart = COP_CHASE_BRAKE_START;
        chaseBrakeRamp = 0;
        const Event* ev = e ? e->getCurrentEvent() : nullptr;
        eventSkill = clampUnit(ev ? ev->skill : 0);
        if (cop) loadPoliceSounds();
        // Must follow the assignments above, since it replaces targetLateralPos with 0xB333 and
        // sets targetSpeed. The state is still 0 here, so no leaving step of stateTransition
        // overwrites the brakeStart just chosen.
        stateTransition(2);
      } else {
        // 19-41 and 44: static obstacles.
        speed = 0;
        flags = FLAG_OBSTACLE;
      }
      break;
  }

  // These counts are paired with the decrements in destroy, which tests the same types. A type
  // added to one side needs the other side too.
  if (scene) {
    if (isRacer()) {
      scene->incRacerCount();
    } else if (type == TYPE_CIVILIAN || type == TYPE_CIVILIAN_ONCOMING) {
      scene->incCivCount();
    } else if (type == TYPE_CIVILIAN_CROSSING) {
      scene->incLatCivCount();
    }
  }
  return true;
}

void TrackObject::freePlayerSounds() {
  AppEngine* e = engine();
  MediaManager* mm = media();
  if (!e || !mm) return;
  mm->freeMedia(PLAYER_SOUND_GROUP, e->getCarEngineSoundHi(appearance));
  mm->freeMedia(PLAYER_SOUND_GROUP, e->getCarEngineSoundMed(appearance));
  mm->freeMedia(PLAYER_SOUND_GROUP, e->getCarEngineSoundLo(appearance));
  mm->freeMedia(PLAYER_SOUND_GROUP, SOUND_SKID);
  mm->freeMedia(PLAYER_SOUND_GROUP, SOUND_GEAR_UP);
  mm->freeMedia(PLAYER_SOUND_GROUP, SOUND_GEAR_DOWN);
}

// Gives back what the type took, then marks the slot free. The tests depend on the old type and
// flags, so both are cleared only after them. The spline and the tracker stay with the object for
// the next init.
void TrackObject::destroy() {
  if (animPlayer) {
    animPlayer->setAnimating(false);
    animPlayer->setAnimTime(0);
  }
  if (carModel) carModel->animRigReset();
  if (scene) {
    if (type == TYPE_CIVILIAN || type == TYPE_CIVILIAN_ONCOMING) {
      scene->decCivCount();
    } else if (type == TYPE_CIVILIAN_CROSSING) {
      scene->decLatCivCount();
    } else if (isInitialised() && isRacer()) {
      scene->decRacerCount();
    }
  }
  if (type == TYPE_COP) {
    if (scene) scene->decreaseCopCounter();
    if (policeGroup != -1) {
      // The group's media are freed while the group is still held; once it is handed back the
      // scene may lend it to another cop.
      if (MediaManager* mm = media()) mm->freeMedia(policeGroup, -1);
      if (scene) scene->setFreePoliceGroup(policeGroup);
    }
  }
  // A slot reused later must not stop a sound in a group lent to another.
  policeGroup = -1;
  siren = -1;
  if (type == TYPE_PLAYER) freePlayerSounds();
  type = TYPE_FREE;
  state = 0;
  latestCollisionObject = nullptr;
  flags = 0;
  // Called last, so the scene finds the type already TYPE_FREE and the flags 0 and cannot tell
  // from them what the object was.
  if (scene) scene->destroyTrackObjectAssets(this);
}

// Takes the new reference before dropping the old, so passing the current model again cannot
// release its last reference; it is switched off and on again and ends active. Null just detaches
// the model.
void TrackObject::setCarModel(CarModel* model) {
  if (carModel) carModel->setActive(false);
  if (model) model->_incRef();
  if (carModel) midp::DECREF(carModel);
  carModel = model;
  if (carModel) carModel->setActive(true);
}

// Same order as setCarModel, for the same reason; null releases the current player.
void TrackObject::setAnimPlayer3D(AnimPlayer3D* player) {
  if (player) player->_incRef();
  if (animPlayer) midp::DECREF(animPlayer);
  animPlayer = player;
}

void TrackObject::setNodes(const midp::array<m3g::Node*>& list) {
  // Hold the new nodes before letting go of the old ones: they may overlap.
  midp::VectorSE<midp::Object> next(list.length > 0 ? list.length : 1, 10);
  for (int i = 0; i < list.length; ++i)
    if (list[i]) next.addElement(list[i]);
  // `nodes` keeps the list's indices, null entries included, while heldNodes gets only the
  // non-null ones. The two therefore need not match index for index.
  nodes = list;
  heldNodes.removeAllElements();
  for (int i = 0; i < next.size(); ++i) heldNodes.addElement(next.elementAt(i));
}

// Moves the lateral target along with the position, so no sideways move towards an old target is
// left over. The tracker wraps the distance only once, so it must lie within one lap of the
// track's range.
void TrackObject::setLocation(int distance, int lateral) {
  if (spline) spline->setTrackingDistance(tracker, distance);
  lateralPos = lateral;
  targetLateralPos = lateral;
}

// Has to come after init, which sets the difficulty back to 0. The clamp comes first, so
// initEnemyVars finds a value from 0 to 1.0.
void TrackObject::setDifficulty(int d) {
  difficulty = clampUnit(d);
  initEnemyVars();
}

void TrackObject::reset() {
  blinkTime = 0;
  setVisible(true);
  if (carModel) carModel->resetChassisYF();
}

// Makes the last step zero, so a movement taken from the two positions does not include a jump.
void TrackObject::resetPrevWorldPosF() {
  for (int i = 0; i < 3; ++i) prevWorldPos[i] = worldPos[i];
}

// The pursuit flag is cleared once the pursuit is stopped, so a second call does not stop it
// again, though signalCopDied is sent on each call. FLAG_CRASHING is set after the scene's
// callbacks have run.
void TrackObject::copDied() {
  if (getFlags(FLAG_IN_PURSUIT) && scene) scene->stopPursuit(this);
  unsetFlags(FLAG_IN_PURSUIT);
  if (scene) scene->signalCopDied(this);
  setFlags(FLAG_CRASHING);
}

void TrackObject::startAnimRig(int anim, int mode) {
  unsetFlags(START_RIG_CLEARS);
  if (carModel) carModel->animRigStart(anim, mode);
}

void TrackObject::stateTransition(short s) {
  stateTime = 0;
  if (state == 4) {
    brakeStart = 10 << 16;
    brakeRamp = ONE;
  }
  if (state == 8) targetCloseTime = 0;
  switch (s) {
    case 2:
      targetSpeed = CIVILIAN_SPEED;
      // 0xB333 is 45875 / 65536, about 0.7 in 16.16.
      targetLateralPos = 0xB333;
      break;
    case 4:
      actionTimer = 3000;
      laneHoldTimer = 4000;
      break;
    case 7:
      speed = 0;
      // Aiming at the present position cancels a lane change in progress. canCollide refuses an
      // object in this state.
      targetLateralPos = lateralPos;
      break;
    case 8:
      // Copied once on entry, so this line does not follow later moves of the target. Without a
      // target the old value stays.
      if (targetCar) targetLateralPos = targetCar->lateralPos;
      break;
    case 9:
      attackTime = 0;
      break;
    default:
      break;
  }
  state = s;
}

// Only the pair 0 and 1 counts, in either order; a crossing car with direction 3 gives false. Both
// pointers must be valid.
bool TrackObject::isOppositeDirection(TrackObject* a, TrackObject* b) {
  return (a->direction == 0 && b->direction == 1) || (a->direction == 1 && b->direction == 0);
}

namespace {

// An empty list or a null first entry counts as not hidden, which leaves the decision to the car
// model test in canCollide.
bool firstNodeHidden(const midp::array<m3g::Node*>& nodes) {
  return nodes.length > 0 && nodes[0] && !nodes[0]->isRenderingEnabled();
}

}  // namespace

bool TrackObject::canCollide() const {
  if (getFlags(FLAG_EFFECT) || !isInitialised()) return false;
  if (type == TYPE_FOLLOWER || type == TYPE_OBSTACLE_EXTRA) return false;
  if (state == 7 || !isVisible()) return false;
  if (firstNodeHidden(nodes)) return false;
  if (carModel && !carModel->getVisibilityAll()) return false;
  // Only obstacles drop out during a canned animation; other objects with that flag can still
  // collide.
  if (getFlags(FLAG_OBSTACLE) && getFlags(FLAG_CANNED_ANIM)) return false;
  return true;
}

// The speed must be strictly above the threshold. A first node alone decides visibility when there
// is one, and the car model is asked only without it; canCollide, by contrast, lets either of them
// veto. With neither there is no slipstream.
bool TrackObject::causesSlipstream() const {
  if (!getFlags(FLAG_CAR) || isPlayerCar() || speed <= SLIPSTREAM_SPEED || direction != 0) return false;
  if (nodes.length > 0 && nodes[0]) return nodes[0]->isRenderingEnabled();
  return carModel && carModel->getVisibilityAll();
}

// Uses x and z only, so a difference in height does not count.
int TrackObject::worldDistTo(const TrackObject* o) const {
  return MathExt::Fmag2(o->worldPos[0] - worldPos[0], o->worldPos[2] - worldPos[2]);
}

int TrackObject::getSplineDistance() const { return spline ? spline->getTrackingDistance(tracker) : 0; }

void TrackObject::setSplineDistance(int d) {
  if (spline) spline->setTrackingDistance(tracker, d);
}

// Both ids are looked up in this object's spline, so the two objects must share it. Positive means
// o is ahead by the shorter way: on a 1000.0 lap, from 990.0 to 10.0 is 20.0.
int TrackObject::getSplineDistanceTo(const TrackObject* o) const {
  return spline ? spline->getTrackingRelativeDistance(tracker, o->tracker) : 0;
}

// Takes the rating of the tracker's node as it is, without blending towards the next, so the value
// changes in steps along the track.
int TrackObject::getSplineCurvature() const {
  return spline ? spline->getNodeCornerRating(spline->getTrackingNode(tracker)) : 0;
}

int TrackObject::getSplineSection() const {
  return spline ? spline->getSectionAtNode(spline->getTrackingNode(tracker)) : 0;
}

// wasColliding is read but not updated here, so repeated calls with true keep FLAG_JUST_COLLIDED
// set until other code updates it. False clears both flags.
void TrackObject::setColliding(bool b) {
  if (b) {
    setFlags(FLAG_COLLIDING);
    setFlag(FLAG_JUST_COLLIDED, !wasColliding);
  } else {
    unsetFlags(FLAG_COLLIDING | FLAG_JUST_COLLIDED);
  }
}

// A 16.16 product: speed 10.0 with factor 0.5 gives 5.0. After init the factor is 0, and so is the
// result.
int TrackObject::getSpeedFactor() const { return MathExt::Fmul(speed, speedFactor); }

// Any gear reads 0 while the table is empty, as init leaves it.
int TrackObject::getGearMaxSpeed(int g) const {
  return g >= 0 && g < gearMaxSpeed.length ? gearMaxSpeed[g] : 0;
}

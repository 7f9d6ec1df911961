// Anything that stands or moves on the track during a race: the player's
// car, opponents, traffic, police and other chasers, obstacles and one-shot
// effects. The race scene makes a pool of 40 at its start and keeps them for
// the race; init(type) takes a free one into use and destroy() frees it.
//
// A position is a distance along the race's spline, through the object's
// own tracker, plus a signed lateral offset across the road. Positions,
// speeds, forces and angles are 16.16 fixed point (angles in radians unless
// said otherwise); times are milliseconds, and t = dt << 6 is a frame's time
// in 16.16 seconds of 1,024 ms. Frame thread only.
#pragma once

#include <cstdint>

#include "iphone/common/track/SceneGameServices.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/MiniMapNode.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/generic/AnimPlayer3D.h"
#include "iphone/microedition/VectorSE.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Node.h"

// A decimal as 16.16, truncated toward zero (1.3 = 0x14CCC, -0.7 = -45875).
constexpr int toFixed16(double v) { return static_cast<int>(v * 65536.0); }

class TrackObject {
 public:
  static constexpr int fixed(double v) { return toFixed16(v); }

  static constexpr int ONE = 1 << 16;

  // Types.
  static constexpr int TYPE_FREE = -1;
  static constexpr int TYPE_PLAYER = 0;
  static constexpr int TYPE_TUTORIAL_ENEMY = 1;
  static constexpr int TYPE_PLAIN = 2;
  static constexpr int TYPE_RACER = 3;
  static constexpr int TYPE_REMOTE_RACER = 4;
  static constexpr int TYPE_CIVILIAN = 5;
  static constexpr int TYPE_CIVILIAN_ONCOMING = 6;
  static constexpr int TYPE_PARKED = 7;
  static constexpr int TYPE_PARKED_AGAINST = 8;
  static constexpr int TYPE_CIVILIAN_CROSSING = 9;
  static constexpr int TYPE_FOLLOWER = 10;
  static constexpr int TYPE_COP = 11;
  static constexpr int TYPE_COP_ALT = 12;
  static constexpr int TYPE_ATTACKER_FIRST = 13;
  static constexpr int TYPE_ATTACKER_LAST = 18;
  static constexpr int TYPE_OBSTACLE_FIRST = 19;
  static constexpr int TYPE_OBSTACLE_LAST = 41;
  static constexpr int TYPE_REJECTED = 42;
  static constexpr int TYPE_EFFECT = 43;
  static constexpr int TYPE_OBSTACLE_EXTRA = 44;

  // Flag bits.
  static constexpr int FLAG_CAR = 0x1;
  static constexpr int FLAG_CIVILIAN = 0x2;
  static constexpr int FLAG_COP = 0x4;
  static constexpr int FLAG_RACER = 0x8;
  static constexpr int FLAG_OBSTACLE = 0x10;
  static constexpr int FLAG_VISIBLE = 0x40;
  static constexpr int FLAG_AI = 0x80;
  static constexpr int FLAG_START_ADVANTAGE = 0x100;
  static constexpr int FLAG_ACCELERATING = 0x200;
  static constexpr int FLAG_BRAKING = 0x400;
  static constexpr int FLAG_OFF_ROAD = 0x800;
  static constexpr int FLAG_FAR_OFF_ROAD = 0x1000;
  static constexpr int FLAG_BOOSTING = 0x2000;
  static constexpr int FLAG_FINISHED = 0x4000;
  static constexpr int FLAG_PROXIMITY = 0x8000;
  static constexpr int FLAG_COLLIDING = 0x10000;
  static constexpr int FLAG_CRASHING = 0x20000;
  static constexpr int FLAG_CANNED_ANIM = 0x40000;
  static constexpr int FLAG_RECENTERING = 0x80000;
  static constexpr int FLAG_IN_PURSUIT = 0x200000;
  static constexpr int FLAG_EFFECT = 0x400000;
  static constexpr int FLAG_RAGDOLL = 0x800000;
  static constexpr int FLAG_RAMMING = 0x1000000;
  static constexpr int FLAG_RANDOM_LANE = 0x2000000;
  static constexpr int FLAG_RIG_ANIM = 0x4000000;
  static constexpr int FLAG_CROSSED_LINE = 0x8000000;
  static constexpr int FLAG_JUST_COLLIDED = 0x10000000;
  static constexpr int FLAG_CHASER = 0x20000000;
  // What startAnimRig clears: accelerating, braking, boosting, colliding,
  // canned and rig animation.
  static constexpr int START_RIG_CLEARS = 0x4052600;

  // Constants the race scene reads.
  static constexpr int CIV_MAX_SPEED_RIGHT_F = 245760;      // 3.75
  static constexpr int LAT_FORCE_KILL_MAGNITUDE_F = 98304;  // 1.5
  static constexpr int FROM_SLOW_SPEED = 163840;            // 2.5
  static constexpr int FROM_FAST_SPEED = 5 << 16;
  static constexpr float SOUND3D_REF_DIST = 2.5f;

  // Lateral limits.
  static constexpr int ROAD_EDGE = 89784;      // 1.37
  static constexpr int PLAYER_LIMIT = 115998;  // 1.77
  static constexpr int WALL = 135658;          // 2.07

  // Set-up values.
  static constexpr int BRAKE_START_DEFAULT = 6 << 16;
  static constexpr int BRAKE_RAMP_DEFAULT = ONE;
  // An opponent racer's first braking deceleration.
  static constexpr int RACER_BRAKE_START = 6 << 16;
  static constexpr int NOT_BRAKING = -1;
  static constexpr int FULL_HEALTH = 100 << 16;
  static constexpr int CIVILIAN_SPEED = 245760;        // 3.75
  static constexpr int CIVILIAN_ACCEL = 40960;         // 0.625
  static constexpr int CIVILIAN_LANE = toFixed16(0.7);  // 45875
  static constexpr int CIVILIAN_LANE_TIME = 3000;
  static constexpr int SLIPSTREAM_SPEED = toFixed16(5.625);
  static constexpr int RACER_START_BOOST_TIME = 2000;
  static constexpr int COP_APPEARANCE = 20;
  static constexpr int COP_BRAKE_START = 10 << 16;
  static constexpr int COP_CHASE_BRAKE_START = toFixed16(0.3);

  // Sounds of the player's car, in group 3.
  static constexpr int PLAYER_SOUND_GROUP = 3;
  static constexpr int SOUND_SKID = 49;
  static constexpr int SOUND_GEAR_UP = 47;
  static constexpr int SOUND_GEAR_DOWN = 48;

  static constexpr int POOL_SIZE = 40;
  static constexpr int AI_PARAM_COUNT = 16;

  // The cars civilians are drawn from.
  static const int CIVILIAN_CARS[4];

  // A free object of the scene: a tracker on the scene's spline and a new
  // minimap marker.
  explicit TrackObject(SceneGameServices* scene);
  // destroy(), then the arrays, the held nodes and the marker released.
  virtual ~TrackObject();
  TrackObject(const TrackObject&) = delete;
  TrackObject& operator=(const TrackObject&) = delete;

  // ---- Life cycle ----

  // Takes a free object into use as `type`; false (the object destroyed and
  // left free) for 42, types above 44 and negative ones.
  bool init(int type);
  // Back to the pool: clip player rewound, rig reset, the scene's counters
  // lowered, a cop's siren group handed back, the player's sounds freed;
  // then the scene releases the assets. The tracker stays.
  void destroy();
  void setCarModel(CarModel* model);
  void setAnimPlayer3D(AnimPlayer3D* player);
  // `nodes` shares the array; each non-null element is held once.
  void setNodes(const midp::array<m3g::Node*>& list);
  void setLocation(int distance, int lateral);
  void setDifficulty(int d);
  void reset();
  void resetPrevWorldPosF();
  void copDied();
  void startAnimRig(int anim, int mode);
  // Entry and exit actions of the behaviour states, then the state.
  void stateTransition(short s);
  void startDying() { stateTransition(6); }
  // The racer AI's parameters from its difficulty.
  void initEnemyVars();
  // The car rig's step of the frame: remembers the colliding flag for
  // setColliding, runs the rig's clip with the speed, motion and brake
  // lights of its windows and eases the chassis; resets the rig at the end
  // unless the clip keeps its pose or the car is out of the race.
  void updateAnimRig(int dt);

  // ---- Speed and gearbox ----

  static constexpr int GEARCHANGE_DELAY_TIME_F = 3276;           // 0.05 s
  static constexpr int GEARCHANGE_BOOSTING_DELAY_TIME_F = 3276;  // 0.05 s
  static constexpr int DEFAULT_OFFTRACK_BRAKING_F = 4 << 16;
  static constexpr int DEFAULT_FAR_OFFTRACK_BRAKING_F = 5 << 16;
  static const int CORNER_SPEED_FACTORS[4];
  // The environment model on which nobody is slowed off the road.
  static constexpr int NO_OFFROAD_ENVIRONMENT = 38;
  static constexpr int GEAR_SOUND_VOLUME = 25;

  // Shares the car table's arrays; the tutorial opponent takes doubled
  // copies. numGears is set first (setNumGears).
  void setGearData(const midp::array<int>& accel, const midp::array<int>& minSpeed,
                   const midp::array<int>& maxSpeed);
  // The gears in use: the smallest of numGears and the three lengths.
  int gearCount() const;
  // A gear outside the tables is ignored.
  void setCurrentGear(int g);
  void updateSpeed(int dt);
  // The speed at which the object advances along the spline.
  int getCornerSpeedF() const;
  void setBoosting(bool on);
  void updateMotion(int dt);

  // ---- Lateral motion and placement ----

  void updateAILateralPosition(int dt);
  void updateLateralPosition(int dt);
  void updateSpline(int dt);
  void updateWorldPos();
  void updateNodes();
  void updateRecentering(int dt);
  // The civilians' spin towards yawTarget.
  void updateRagdollSpin(int dt);
  // The yaw from the lateral motion, for AI cars.
  void updateSteeringYaw();
  // The car model's tint from the track's lighting at the tracker.
  void updateTrackLighting();

  // ---- The frame and the behaviours ----

  // One frame of the object: timers, blinking, behaviour, motion, collision
  // animation, the slipstream offer, traffic culling. Stops as soon as the
  // object is freed.
  void update(int dt);
  void updateTypePlayer(int dt);
  void updateTypeTutorialEnemy(int dt);
  void updateTypeCivilian(int dt);
  void updateTypeCivLateral(int dt);
  void updateTypeFollower();
  void updateTypeEffect();
  // The player's body roll in corners and with steering.
  void updateCornerRoll(int dt);
  void updateWheelRotation(int dt);
  // The player's tyre smoke, dust and skid sounds.
  void updateWheelSmoke(int dt);
  // The minimap marker: placed, turned and coloured for the player, racers
  // and chasers, hidden for the rest.
  void updateMiniMapNodes();

  static constexpr int FOLLOWER_LEAD = 10 << 16;
  static constexpr int BLINK_PERIOD = 360;
  static constexpr int BLINK_TIME = 1080;
  static constexpr int SOUND_LIT_STRETCH = 136;
  static constexpr int SOUND_HORN = 147;
  static constexpr int LIGHTING_LIT_MASK = 0x1C0;

  // ---- Engine and siren sounds ----

  static constexpr float PITCH_LOW_LIMIT = 0.95f;
  static constexpr float PITCH_HIGH_LIMIT = 2.2f;
  static constexpr float PITCH_LOW_FACTOR = 24.0f;
  static constexpr float PITCH_HIGH_FACTOR = 10.0f;
  static constexpr int ENGINEVOL_LOW_LIMIT = 90;
  static constexpr int TURBOVOL_LOW_LIMIT = 10;
  static constexpr int SOUND_TURBO = 49;
  static constexpr int SOUND_SIREN_FIRST = 122;
  static constexpr int SOUND_SIREN_LAST = 126;
  static constexpr int ENGINE_FADE_TIME = 800;

  // The nitro's extra engine pitch, one for all objects (0 to 0.2).
  static float m_boostPitch;
  static void resetBoostPitch() { m_boostPitch = 0.0f; }

  // The race's start: the three engine layers and the turbo looped and
  // faded in.
  void fadeInEngineSound();
  // The player's engine layers, pitch and turbo from its place in the gear
  // band, and its sounds' 3D position.
  void updateEngineSound(int dt);
  // A cop's sirens, in a sound group the scene lends it (none: silent).
  void loadPoliceSounds();
  void activateSiren(int dt);
  void updateSiren(int dt);
  void pickNewSirenSound();
  void deactivateSiren();

  // ---- Racer and chaser AI ----

  void updateTypeEnemy(int dt);
  void updateAIBoost(int dt);
  // The lateral position that passes the nearest proximity object on
  // avoidSide (chosen here); may lower targetSpeed and set braking. Without
  // a proximity object, lateralPos.
  int updateAvoidance(int dt);
  void updateTypeAttacker(int dt);
  void updateTargetChase(int dt, bool aggressive);
  void updateToOffset(int dt, int reach);
  void updateTypeAttackerForward();
  void updateTargetCarProximityTimer(int dt);

  // ---- Collisions and damage ----

  static constexpr int CANIM_ROWS = 20;
  static constexpr int CANIM_STRIDE = 66;
  // Keyframes of six ints: duration (16.16 s), pitch, yaw, roll (16.16
  // radians), lateral speed (per second) and height; a row of length 1
  // holds the car rig's clip instead.
  static const int CANIMS[CANIM_ROWS][CANIM_STRIDE];
  static const int CANIMS_LENGTHS[CANIM_ROWS];
  static constexpr int COLLISION_COOLDOWN = 1000;
  static constexpr int RIG_SPEED = 128;
  static constexpr int SOUND_GROUPS = 12;

  // Starts collision animation `row`; side 0 mirrors it.
  void playBumpAnim(int row, int side);
  void hitObstacle(int side);
  void startDramaticCrash(int row);
  void updateCollision(int dt);
  void updateCannedCollision(int t);
  void onCollision(TrackObject* other);
  void inflictDamage(int d);
  // The full extents across and along the track of the car's box turned by
  // the collision yaw.
  int getRotatedWidth() const;
  int getRotatedLength() const;

  // ---- Queries ----

  static bool isCivilian(int type) { return type == 5 || type == 6 || type == 9; }
  static bool isOppositeDirection(TrackObject* a, TrackObject* b);
  bool isInitialised() const { return type != TYPE_FREE; }
  bool isPlayerCar() const { return type == TYPE_PLAYER; }
  bool isRacer() const { return type == TYPE_PLAYER || (flags & FLAG_RACER) != 0; }
  bool canCollide() const;
  bool causesSlipstream() const;
  int worldDistTo(const TrackObject* o) const;

  int getSplineDistance() const;
  void setSplineDistance(int d);
  // Positive when o is ahead.
  int getSplineDistanceTo(const TrackObject* o) const;
  int getSplineCurvature() const;
  int getSplineSection() const;
  NonUniformSpline* getSpline() const { return spline; }

  // ---- Accessors ----

  bool getFlags(int m) const { return (flags & m) != 0; }
  bool getNotFlags(int m) const { return (flags & m) == 0; }
  void setFlags(int m) { flags |= m; }
  void unsetFlags(int m) { flags &= ~m; }
  void setFlag(int m, bool on) { on ? setFlags(m) : unsetFlags(m); }

  bool isVisible() const { return getFlags(FLAG_VISIBLE); }
  void setVisible(bool b) { setFlag(FLAG_VISIBLE, b); }
  bool isBraking() const { return getFlags(FLAG_BRAKING); }
  void setBraking(bool b) { setFlag(FLAG_BRAKING, b); }
  void setAccelerating(bool b) { setFlag(FLAG_ACCELERATING, b); }
  bool isBoosting() const { return getFlags(FLAG_BOOSTING); }
  bool hasFinishedRace() const { return getFlags(FLAG_FINISHED); }
  void setFinishedRace() { setFlags(FLAG_FINISHED); }
  void crossedLine() { setFlags(FLAG_CROSSED_LINE); }
  bool isColliding() const { return getFlags(FLAG_COLLIDING); }
  bool justCollided() const { return getFlags(FLAG_JUST_COLLIDED); }
  bool isCrashing() const { return getFlags(FLAG_CRASHING); }
  bool isAnimatingCollision() const { return getFlags(FLAG_CANNED_ANIM); }
  void setColliding(bool b);
  bool isAnimatingRearSpinOutOrSlide() const {
    return getFlags(FLAG_CANNED_ANIM) && (collisionAnim == 2 || collisionAnim == 3 || collisionAnim == 4);
  }
  bool isSpinningOut() const { return collisionAnim == 3 || collisionAnim == 4; }

  int getCollisionYawF() const { return collisionYaw + (getFlags(FLAG_RAGDOLL) ? ragdollYaw : 0); }
  int getCollisionPitchF() const { return collisionPitch; }
  void resetCollisionPitchF() { collisionPitch = 0; }
  int getCollisionRollF() const { return collisionRoll; }
  void resetCollisionRollF() { collisionRoll = 0; }
  int getCollisionYTransF() const { return collisionYTrans; }
  int getCollisionAnim() const { return collisionAnim; }
  int getTimeSinceLastCollision() const { return timeSinceCollision; }
  TrackObject* getLatestCollisionObject() const { return latestCollisionObject; }
  int getRagdollYawF() const { return ragdollYaw; }
  void setRagdollYawF(int y) { ragdollYaw = y; }
  void setYawTarget(int y) { yawTarget = y; }
  int getSteeringYawF() const { return type == TYPE_CIVILIAN_ONCOMING ? -steeringYaw : steeringYaw; }

  int getSpeedF() const { return speed; }
  void setSpeedF(int s) { speed = s; }
  void setTargetSpeedF(int s) { targetSpeed = s; }
  int getSpeedFactor() const;
  int getCurrentGear() const { return currentGear; }
  void setNumGears(signed char n) { numGears = n; }

  int getLateralPosF() const { return lateralPos; }
  void setLateralPosF(int x) { lateralPos = x; }
  int getPrevLateralPosF() const { return prevLateralPos; }
  int getLateralSpeedF() const { return lateralSpeed; }
  void setLateralSpeedF(int v) { lateralSpeed = v; }
  int getLateralForceF() const { return lateralForce; }
  void setLateralForceF(int f) { lateralForce = f; }
  void setLateralCornerForceF(int f) { lateralCornerForce = f; }
  int getLeftWallF() const { return leftWall; }
  int getRightWallF() const { return rightWall; }
  void resetWalls() {
    leftWall = -WALL;
    rightWall = WALL;
  }
  int latDistanceToOther(const TrackObject* o) const { return o->lateralPos - lateralPos; }
  int latDistanceToPlayer() const { return playerCar ? playerCar->lateralPos - lateralPos : -lateralPos; }
  int getPrevPosF() const { return prevDistance; }
  int getDistanceFromPlayerF() const { return distanceFromPlayer; }
  int distanceToPlayer() const { return -distanceFromPlayer; }

  int getWorldXF() const { return worldPos[0]; }
  int getWorldYF() const { return worldPos[1]; }
  int getWorldZF() const { return worldPos[2]; }
  int getPrevWorldXF() const { return prevWorldPos[0]; }
  int getPrevWorldYF() const { return prevWorldPos[1]; }
  int getPrevWorldZF() const { return prevWorldPos[2]; }
  int getOrientationXF() const { return orientation[0]; }
  int getOrientationZF() const { return orientation[2]; }

  int getHealthPercentageF() const { return health; }
  bool hasZeroHealth() const { return health < 1; }

  int getCornerRollF() const { return cornerRoll; }
  void resetCornerRoll() { cornerRoll = 0; }
  void setRollOffset(int v) { rollOffset = v; }
  void setRollSlope(int v) { rollSlope = v; }
  void setRollSteer(int v) { rollSteer = v; }

  int getCurrentLapTime() const { return currentLapTime; }
  void setCurrentLapTime(int ms) { currentLapTime = ms; }
  int getCumulativeLapTimes() const { return cumulativeLapTimes; }
  void setCumulativeLapTimes(int ms) { cumulativeLapTimes = ms; }
  int getNumLapsCompleted() const { return lapsCompleted; }
  void setNumLapsCompleted(int n) { lapsCompleted = n; }
  void incNumLapsCompleted() { ++lapsCompleted; }
  int getRacePos() const { return racePos; }
  void setRacePos(int p) { racePos = p; }

  int getID() const { return id; }
  void setID(int i) { id = i; }
  int getObjectType() const { return type; }
  short getState() const { return state; }
  int getAppearance() const { return appearance; }
  void setAppearance(int a) { appearance = a; }
  short getObjectRefId() const { return objectRefId; }
  void setObjectRefId(short i) { objectRefId = i; }
  int getObjectYaw() const { return objectYaw; }
  void setObjectYaw(int y) { objectYaw = y; }
  int getDirection() const { return direction; }
  void setDirection(int d) { direction = d; }

  CarModel* getCarModel() const { return carModel; }
  AnimPlayer3D* getAnimPlayer3D() const { return animPlayer; }
  const midp::array<m3g::Node*>& getNodes() const { return nodes; }
  MiniMapNode* getMiniMapNode() const { return miniMapNode; }
  TrackObject* getTargetCar() const { return targetCar; }

  TrackObject* getRacerProximity() const { return racerProximity; }
  TrackObject* getCivilianProximity() const { return civilianProximity; }
  void setRacerProximity(TrackObject* o) {
    racerProximity = o;
    setFlags(FLAG_PROXIMITY);
  }
  void setCivilainProximity(TrackObject* o) {
    civilianProximity = o;
    setFlags(FLAG_PROXIMITY);
  }

  // As stored: 16.16 seconds for the player, milliseconds for the AI.
  int getBoostTimeRemaining() const { return boostTime; }
  // 0 for a gear outside the tables.
  int getGearMaxSpeed(int g) const;
  int getTopGearMaxSpeed() const { return getGearMaxSpeed(numGears - 1); }

  // ---- Fields, in order ----

  int id;
  SceneGameServices* scene;  // not referenced
  TrackObject* playerCar;
  int type;
  int flags;
  short state;
  int stateTime;
  int lifeTime;
  AnimPlayer3D* animPlayer;  // referenced
  CarModel* carModel;        // referenced
  // Element 1 is the node the object moves.
  midp::array<m3g::Node*> nodes;
  // One reference to each node of `nodes`.
  midp::VectorSE<midp::Object> heldNodes;
  int appearance;
  int blinkTime;
  int wheelAngle;  // degrees
  NonUniformSpline* spline;  // referenced
  int tracker;
  midp::array<int> worldPos;
  midp::array<int> prevWorldPos;
  // The spline tangent at the tracker, not normalised.
  midp::array<int> orientation;
  int speed;  // distance per 1,024 ms
  int targetSpeed;
  int acceleration;
  int brakeStart;
  int brakeRamp;
  int brakeDecel;  // NOT_BRAKING
  int chaseBrakeStart;
  int chaseBrakeRamp;
  int boostTime;  // 16.16 s for the player, ms for the AI
  int speedFactor;
  int direction;
  int prevDistance;
  int lateralPos;
  int targetLateralPos;
  int lateralSpeed;
  int lateralForce;
  int lateralCornerForce;
  int leftWall;
  int rightWall;
  int prevLateralPos;
  int laneTarget;
  int prevGear;
  int currentGear;
  signed char numGears;
  midp::array<int> gearAccel;
  midp::array<int> gearMinSpeed;
  midp::array<int> gearMaxSpeed;
  int gearMin;
  int gearMax;
  int gearTimer;
  int currentLapTime;
  int cumulativeLapTimes;
  int lapsCompleted;
  int racePos;
  int prevNode;
  int distanceFromPlayer;  // positive: ahead of the player
  int actionTimer;
  int laneHoldTimer;
  int difficulty;
  int eventSkill;
  int startBoostTime;
  int lateralDelay;
  int avoidSide;
  TrackObject* racerProximity;
  TrackObject* civilianProximity;
  TrackObject* avoidTarget;
  TrackObject* targetCar;
  int targetCloseTime;
  int attackTime;
  int health;  // percent
  int damageFactor;
  int timeSinceCollision;
  TrackObject* latestCollisionObject;
  int collisionCooldown;
  int collisionAnim;  // -1 none
  int collisionYaw;
  int collisionPitch;
  int collisionRoll;
  int collisionYTrans;
  int collisionClock;  // 16.16 s
  int collisionDecel;
  int collisionStopFrom;
  int collisionStopAt;  // -1 none
  int collisionSide;    // 0: mirrored
  bool wasColliding;
  int ragdollYaw;
  int yawTarget;
  int rollOffset;
  int rollSlope;
  int rollSteer;
  int cornerRoll;
  int steeringYaw;
  int chaseOffset;
  short objectRefId;
  // Radians for direction 4; degrees for a placed node object (the unit
  // the track data gives it).
  int objectYaw;
  MiniMapNode* miniMapNode;  // owned
  int aiParams[AI_PARAM_COUNT];
  int aiBoostCooldown;
  int aiBoostRetry;
  int followerHeight;
  int policeGroup;  // -1 none
  int siren;        // -1 none
  int sirenCount;
  int sirenRepeats;
  int flashTime;
  int hornCooldown;

 private:
  void freePlayerSounds();
  void updatePlayerSpeed(int t);
  void updateAISpeed(int t);
  // The braking ramp's deceleration of this frame.
  int brakingStep(int t);
  void updateGears(int t);
  void applyCornerDrag(int t);
  void offerSlipstream();
  // True when the object was culled.
  bool cullTraffic();
  void clearProximity();
  void runDownSpeed(int t);
  // The chasers' engage check of states 1 and 2.
  void engageTarget(int dt);
  // The chasers' decision between ramming and riding alongside.
  void attackerDecision();
  // avoidance applied to targetLateralPos on the chosen side.
  void applyAvoidance(int dt);
};

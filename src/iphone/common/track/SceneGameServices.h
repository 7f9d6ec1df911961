// What the race scene offers its track objects: the operations, fields and
// constants they call and read. The race scene implements it; the track
// tests and benchmarks implement it with SceneGameStandIn. Frame thread only.
#pragma once

#include "iphone/microedition/array.h"

class NonUniformSpline;
class TrackObject;

class SceneGameServices {
 public:
  // 16.16 distances and times.
  static constexpr int TRAFFIC_AHEAD_DIST = 19 << 16;
  static constexpr int TRAFFIC_BEHIND_DIST = 7 << 16;
  static constexpr int SLIPSTREAM_MAXDIST = 4 << 16;
  static constexpr int SLIPSTREAM_MAXLATDIST = 26214;  // 0.4
  static constexpr int NOCOLLISION_BEHIND_DIST = 5 << 16;
  static constexpr int BOOST_MAX_TIME = 3 << 16;  // seconds
  static constexpr int MAX_VISIBLE_HEALTH_DISTANCE = 4 << 16;

  // The race's main (racing) state.
  static constexpr int MAIN_STATE = 6;
  // Drift mini-game states in which no drift runs.
  static constexpr int DRIFT_NONE = 0;
  static constexpr int DRIFT_ENDED = 5;
  // Sound groups lent to cops for their sirens.
  static constexpr int FIRST_POLICE_GROUP = 6;
  static constexpr int POLICE_GROUPS = 4;
  static constexpr int PURSUER_SLOTS = 4;
  // Steering masks: one per direction, each the other's opposite.
  static constexpr int STEER_MASK_A = 7;
  static constexpr int STEER_MASK_B = 56;

  virtual ~SceneGameServices() = default;

  virtual TrackObject* getPlayerCar() = 0;
  virtual NonUniformSpline* getTrackSpline() = 0;
  virtual int getEventType() = 0;
  // Bit 1: an open (not looped) track.
  virtual int getTrackFlags() = 0;
  virtual bool inMainState() = 0;

  virtual bool isSlipstreaming() = 0;
  virtual bool isSlipstreamBoosting() = 0;
  virtual void startSlipstreaming(TrackObject* o) = 0;
  virtual void stopSlipstreaming() = 0;
  virtual bool isDriftBoosting() = 0;
  virtual int getBoostAnimTime() = 0;
  virtual void playerStoppedBoost() = 0;

  virtual int getPlayerCarSteeringAngleF() const = 0;
  virtual bool isSteering(int mask) = 0;

  virtual void startPursuit(TrackObject* o) = 0;
  virtual void stopPursuit(TrackObject* o) = 0;
  // The four pursuer slots, sharing the scene's storage; empty slots null.
  virtual midp::array<TrackObject*> getPursuers() = 0;
  virtual bool isOtherAttackerAttacking(TrackObject* target, TrackObject* self) = 0;
  virtual void signalCopDied(TrackObject* o) = 0;

  // The first free sound group of 6-9 (taken), or -1; a group handed back.
  virtual int getFreePoliceGroup() = 0;
  virtual void setFreePoliceGroup(int g) = 0;

  virtual void increaseCopCounter() = 0;
  virtual void decreaseCopCounter() = 0;
  virtual void incCivCount() = 0;
  virtual void decCivCount() = 0;
  virtual void incLatCivCount() = 0;
  virtual void decLatCivCount() = 0;
  virtual void incRacerCount() = 0;
  virtual void decRacerCount() = 0;

  virtual int addBountyScore(int type) = 0;
  virtual void setStaticSoundPositions(float px, float py, float pz, float vx, float vy, float vz) = 0;
  virtual void updatePlayerCarSkidSoundEffects(int dt, bool spin, bool smokeA, bool smokeB, bool dustLow,
                                               bool dustHigh) = 0;

  virtual void destroyTrackObjectAssets(TrackObject* o) = 0;
  virtual TrackObject* createObject(int type, int appearance, int distance, int lateral) = 0;

  // Fields the track objects read: the drift mini-game state, the tilt
  // steering value (16.16, signed) and the player car's yaw (16.16 radians).
  virtual int getDriftState() const = 0;
  virtual int getTiltSteering() const = 0;
  virtual int getPlayerCarYaw() const = 0;

  // A drift mini-game runs (neither none nor ended).
  bool isDrifting() const {
    const int s = getDriftState();
    return s != DRIFT_NONE && s != DRIFT_ENDED;
  }
};

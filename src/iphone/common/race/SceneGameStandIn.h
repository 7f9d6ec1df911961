// The least race scene its track objects need: the pool of 40 objects on
// one spline, createObject, the counters, the pursuer slots, the police
// sound groups, the slipstream record and settable answers for the rest.
// Tests subclass it to record calls; benchmarks and drives use it as it is.
#pragma once

#include <functional>

#include "iphone/common/track/SceneGameServices.h"
#include "iphone/common/track/TrackObject.h"

class SceneGameStandIn : public SceneGameServices {
 public:
  static constexpr int SLIPSTREAM_PHASE_TIME = 3500;
  static constexpr int DEFAULT_CIVILIAN_LIMIT = 8;
  static constexpr int BOUNTY_COMBO_TIME = 1000;

  // Takes a reference to the spline (which may be null) and makes the pool:
  // objects 0-39 with trackers 0-39 when the spline has them free.
  explicit SceneGameStandIn(NonUniformSpline* spline);
  // Destroys and deletes the pool, then releases the spline.
  ~SceneGameStandIn() override;
  SceneGameStandIn(const SceneGameStandIn&) = delete;
  SceneGameStandIn& operator=(const SceneGameStandIn&) = delete;

  TrackObject* object(int i) const { return i >= 0 && i < pool.length ? pool[i] : nullptr; }

  // ---- SceneGameServices ----

  TrackObject* getPlayerCar() override { return playerCar; }
  NonUniformSpline* getTrackSpline() override { return spline; }
  int getEventType() override { return eventType; }
  int getTrackFlags() override { return trackFlags; }
  bool inMainState() override { return mainState == MAIN_STATE; }

  bool isSlipstreaming() override { return slipstreamPhase != 0; }
  bool isSlipstreamBoosting() override { return slipstreamPhase == 2; }
  void startSlipstreaming(TrackObject* o) override;
  void stopSlipstreaming() override;
  bool isDriftBoosting() override { return driftBoosting; }
  int getBoostAnimTime() override { return boostAnimTime; }
  void playerStoppedBoost() override { ++boostStops; }

  int getPlayerCarSteeringAngleF() const override { return steeringAngle; }
  bool isSteering(int mask) override;

  void startPursuit(TrackObject* o) override;
  void stopPursuit(TrackObject* o) override;
  midp::array<TrackObject*> getPursuers() override { return pursuers; }
  bool isOtherAttackerAttacking(TrackObject* target, TrackObject* self) override;
  void signalCopDied(TrackObject* o) override;

  int getFreePoliceGroup() override;
  void setFreePoliceGroup(int g) override;

  void increaseCopCounter() override {
    ++copCount;
    ++copsToTakeDown;
  }
  void decreaseCopCounter() override {
    --copCount;
    copCountChanged = true;
  }
  void incCivCount() override { ++civCount; }
  void decCivCount() override { --civCount; }
  void incLatCivCount() override { ++latCivCount; }
  void decLatCivCount() override { --latCivCount; }
  void incRacerCount() override { ++racerCount; }
  void decRacerCount() override { --racerCount; }

  int addBountyScore(int type) override;
  void setStaticSoundPositions(float, float, float, float, float, float) override {}
  void updatePlayerCarSkidSoundEffects(int, bool, bool, bool, bool, bool) override {}

  // The object's car model, clip player and nodes let go.
  void destroyTrackObjectAssets(TrackObject* o) override;
  TrackObject* createObject(int type, int appearance, int distance, int lateral) override;

  int getDriftState() const override { return driftState; }
  int getTiltSteering() const override { return tilt; }
  int getPlayerCarYaw() const override { return playerYaw; }

  // ---- State ----

  NonUniformSpline* spline;  // referenced
  midp::array<TrackObject*> pool;  // owned
  // Set by the driver (createObject does not pick the player).
  TrackObject* playerCar = nullptr;
  // Gives a new object its assets (car model, clip player, nodes); none
  // when empty.
  std::function<void(TrackObject*)> loadAssets;

  // Settable answers.
  int eventType = 0;
  int trackFlags = 0;
  int mainState = MAIN_STATE;
  int driftState = DRIFT_NONE;
  bool driftBoosting = false;
  int tilt = 0;
  int steeringMask = 0;
  int steeringAngle = 0;
  int boostAnimTime = 0;
  int playerYaw = 0;
  int civilianLimit = DEFAULT_CIVILIAN_LIMIT;

  // Counters.
  int copCount = 0;
  int copsToTakeDown = 0;
  int copsTakenDown = 0;
  bool copCountChanged = false;
  int civCount = 0;
  int latCivCount = 0;
  int racerCount = 0;
  int boostStops = 0;

  midp::array<TrackObject*> pursuers;
  int pursuerCount = 0;
  bool policeGroupTaken[POLICE_GROUPS] = {false, false, false, false};

  // The slipstream record.
  int slipstreamPhase = 0;
  int slipstreamTime = 0;
  TrackObject* slipstreamGiver = nullptr;

  // The bounty score.
  int bountyScore = 0;
  int bountyHits = 0;
  int bountyCombo = 0;
  int bountyComboTime = 0;
};

// The race scene: one event from loading to the hand-back to the menus. It
// loads on a thread of its own (one step per call of updateLoadingState),
// runs the race states 0-16 frame by frame and answers its track objects'
// queries. Frame thread except run() and the loading steps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "iphone/common/engine/Scene.h"
#include "iphone/common/track/SceneGameServices.h"
#include "iphone/generic/AnimPlayer3D.h"
#include "iphone/generic/AnimationManager3D.h"
#include "iphone/microedition/array.h"

class NonUniformSpline;
class SignalFilter;
class TrackObject;
namespace m3g {
class Background;
class Camera;
class Fog;
class Image2D;
class Node;
class Transform;
class World;
}  // namespace m3g

class SceneGame : public Scene, public SceneGameServices {
 public:
  static constexpr int POOL_SIZE = 40;
  static constexpr int LOAD_STEPS = 13;
  static constexpr int LOADER_NAP_MS = 1000;
  static constexpr int LOADER_FRAME_SLEEP_MS = 40;
  static constexpr int STATE_COUNT = 17;
  // Loader status.
  static constexpr int LOADER_RUNNING = 0;
  static constexpr int LOADER_PAUSED = 1;
  static constexpr int LOADER_FINISHED = 2;
  // Race outcome.
  static constexpr int OUTCOME_RUNNING = 0;
  static constexpr int OUTCOME_WON = 1;
  static constexpr int OUTCOME_LOST = 2;
  // The start lights' clip and its beeps (sound 33 of group 2).
  static constexpr int START_LIGHTS_CLIP = 39;
  static constexpr int BEEP_SOUND = 33;
  static constexpr int BEEP_TIMES[4] = {150, 1375, 2600, 3825};
  static constexpr int NITRO_METER_MESH = 33;
  static constexpr int NITRO_METER_TEXTURES[5] = {24, 25, 26, 27, 28};
  static constexpr int FADE_STEP = 394758;
  static constexpr float TRACK_FOG_START = 10.0f;
  static constexpr float TRACK_FOG_END = 55.0f;
  static constexpr int SCALE_TENTH = 6553;

  SceneGame(AppEngine* engine, AnimationManager3D& clips);
  // Stops and joins a running loader, then frees the pool and the world.
  ~SceneGame() override;
  MIDP_OBJECT_CLASS

  // ---- Scene ----
  void run() override;
  void start(int param) override;
  void pause() override;
  void resume() override;
  void end() override;
  void render(midp::Graphics* g) override;
  void processKeys(int, int) override {}
  void pointerDragged(int, int, int) override {}
  void pointerPressed(int, int, int, int) override {}
  void pointerReleased(int, int, int) override {}
  void update(int dt) override;

  void setGameSoundEnabled(bool on);
  void initDisplayDimensionsAndOffsets();

  // ---- Loading ----
  void updateLoadingState(int dt);
  void updateLoading(int dt);
  void doneLoading();
  void initLoadingScreen();
  // Steps the loading inline, one step per state-0 update, with no thread:
  // the same frames every run.
  bool lockstepLoading = false;
  // Called on the loading thread before each step, with the step (tests
  // hold a step with it).
  std::function<void(int step)> beforeLoadStep;

  // ---- States ----
  void stateTransition(int state);
  void endState();
  void updateIntroReving(int dt);
  void updateIntroObjects(int dt);
  void updateCutscene(int dt);
  bool updateStartLights(int dt);
  // The menu state the race hands back when it is left.
  int menuStateOnLeave();
  void restoreTutorialCar();

  // Calls into parts of the race that are not here yet: they do nothing,
  // except that the race start enters state 3, a camera shot ends at once
  // and the simulation step runs the start lights only.
  void startRace();
  void startCameraAnim(int anim);
  void updateCameraAnim(int dt);
  void updateMain(int dt);
  void menuStateTransition(int state) { pauseMenuState = state; }
  void updateHUD(int) {}

  // ---- SceneGameServices ----
  TrackObject* getPlayerCar() override { return playerCar; }
  NonUniformSpline* getTrackSpline() override { return spline; }
  int getEventType() override { return eventType; }
  int getTrackFlags() override { return trackFlags; }
  bool inMainState() override { return raceState == MAIN_STATE; }
  bool isSlipstreaming() override { return slipstreamState != 0; }
  bool isSlipstreamBoosting() override { return slipstreamState == 2; }
  void startSlipstreaming(TrackObject*) override {}
  void stopSlipstreaming() override {}
  bool isDriftBoosting() override { return driftBoosting != 0; }
  int getBoostAnimTime() override { return boostAnim ? boostAnim->animTime : 0; }
  void playerStoppedBoost() override {}
  int getPlayerCarSteeringAngleF() const override { return playerSteeringAngle; }
  bool isSteering(int mask) override;
  void startPursuit(TrackObject*) override {}
  void stopPursuit(TrackObject*) override {}
  midp::array<TrackObject*> getPursuers() override { return pursuers; }
  bool isOtherAttackerAttacking(TrackObject*, TrackObject*) override { return false; }
  void signalCopDied(TrackObject*) override {}
  int getFreePoliceGroup() override;
  void setFreePoliceGroup(int group) override;
  void increaseCopCounter() override {
    ++copsAlive;
    ++copsSinceTakedown;
  }
  void decreaseCopCounter() override {
    --copsAlive;
    copDied = 1;
  }
  void incCivCount() override { ++civilianCount; }
  void decCivCount() override { --civilianCount; }
  void incLatCivCount() override { ++crossingCivilianCount; }
  void decLatCivCount() override { --crossingCivilianCount; }
  void incRacerCount() override { ++racerCount; }
  void decRacerCount() override { --racerCount; }
  int addBountyScore(int) override { return 0; }
  void setStaticSoundPositions(float, float, float, float, float, float) override {}
  void updatePlayerCarSkidSoundEffects(int, bool, bool, bool, bool, bool) override {}
  void destroyTrackObjectAssets(TrackObject*) override {}
  TrackObject* createObject(int, int, int, int) override { return nullptr; }
  int getDriftState() const override { return driftState; }
  int getTiltSteering() const override { return tiltSteering; }
  int getPlayerCarYaw() const override { return playerCarYaw; }
  int getRaceDuration() const;

  // ---- Members ----
  AnimationManager3D& clips;

  // Display metrics.
  int displayHeight = 0, displayWidth = 0, viewHeight = 0, halfDisplayWidth = 0, viewAspect = 0;

  // Race flow.
  int musicRestoreTimer = 0;
  int raceState = -1;
  int pendingRaceState = -1;
  int raceOutcome = OUTCOME_RUNNING;
  bool sectorCompleted = false;
  int sectorAtStart = 0;
  int carsUnlockedAtStart = 0;
  int pauseMenuState = 0;
  int postRacePageState = 6;
  int postRaceOverRace = 1;
  int resultRows = 0;
  signed char cutscenePageAdvance = 0;
  int tutorialState = 0;

  // Event and track.
  int eventType = 0;
  signed char trackFlags = 0;
  signed char raceLaps = 0;
  int introCameraAnim = -1, winCameraAnim = -1, loseCameraAnim = -1;
  int raceStartDistance = 0, raceFinishDistance = 0;

  // 3D world.
  m3g::World* raceWorld = nullptr;
  m3g::Camera* camera = nullptr;
  m3g::Transform* cameraTransform = nullptr;
  m3g::Transform* worldToScreen = nullptr;
  m3g::Transform* hemisphereTransform = nullptr;
  m3g::Node* trackRoot = nullptr;
  m3g::Fog* trackFog = nullptr;
  m3g::Node* skyDome = nullptr;  // held by the world
  m3g::Image2D* effectsImage = nullptr;
  m3g::Image2D* reflectionImage = nullptr;
  m3g::Node* cameraRig = nullptr;
  m3g::Node* cameraRigTarget = nullptr;  // held by the rig
  m3g::Node* cameraRigEye = nullptr;     // held by the rig
  AnimPlayer3D cameraRigAnim;

  // Special nodes.
  m3g::Node* startLightsNode = nullptr;
  AnimPlayer3D startLightsAnim;
  m3g::Node* chopperNode = nullptr;
  AnimPlayer3D chopperAnim;
  signed char chopperAnimating = 0;
  m3g::Node* rainNode = nullptr;
  AnimPlayer3D rainAnim;
  m3g::Node* lightning[4][2] = {};
  int lightningTimer = 0;
  bool cameraAnimActive = false;
  bool cameraAnimHold = false;

  // Effects.
  AnimPlayer3D* boostAnim = nullptr;
  m3g::Node* smokeNodes[3] = {};
  m3g::Node* boostNodes[2] = {};
  m3g::Node* slipstreamNodes[2] = {};
  AnimPlayer3D slipstreamAnims[2];
  m3g::Node* sparkNodes[5] = {};
  AnimPlayer3D* sparkAnims[5] = {};

  // Filters (owned).
  SignalFilter* fovFilter = nullptr;
  SignalFilter* introRevFilter = nullptr;
  SignalFilter* driftFilterA = nullptr;
  SignalFilter* driftFilterB = nullptr;
  SignalFilter* chopperFilter = nullptr;
  float introRevTarget = 0.0f;

  // Track objects and counters.
  NonUniformSpline* spline = nullptr;  // referenced
  TrackObject* playerCar = nullptr;
  midp::array<TrackObject*> trackObjects;  // owned, 40
  midp::array<TrackObject*> trackOrder;
  midp::array<TrackObject*> pursuers;
  midp::array<midp::array<int>> collisionPairsA, collisionPairsB;
  int copsAlive = 0, copsSinceTakedown = 0;
  signed char copDied = 0;
  int policeGroupsBusy = 0;
  int civilianCount = 0, crossingCivilianCount = 0, racerCount = 0;

  // Driving state.
  int steeringBits = 0;
  int playerSteeringAngle = 0;
  int slipstreamState = 0;
  signed char driftBoosting = 0;
  int driftState = 0;
  int tiltSteering = 0;
  int playerCarYaw = 0;
  int touchDrivingMode = 0;
  int touchPointer[2] = {-1, -1};
  int touchValues[2][3] = {};

  // HUD.
  int hudRequests = 0;
  int hudPersistentRequests = 0;

  // Loading. The progress lives in Scene::loadingProgress; 100 is stored
  // last, with release, and the frame thread reads it with acquire.
  signed char chopperEnabled = 0;
  midp::Thread* loaderThread = nullptr;  // referenced
  std::atomic<int> loaderStatus{LOADER_RUNNING};
  int loadStep = -1;
  int nitroLevel = 0;
  std::mutex loaderLock;
  std::condition_variable loaderWake;
  // end() or the destructor asks a running loader to stop after its step.
  std::atomic<bool> loaderStop{false};

 private:
  void loadStep1World();
  void loadStep2Track();
  void loadStep5Effects();
  void loadStep6Smoke();
  void loadStep7Cars();
  void loadStep8Sky();
  void stopLoader();
  void setLoaderStatus(int status);
  void hideHudGroups();
  void enterState(int state);
  int eventHudGroup() const;
};

MIDP_METACLASS(SceneGameClass)

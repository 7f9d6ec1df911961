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
#include "iphone/common/engine/SceneLoader.h"
#include "iphone/common/race/StatEntry.h"
#include "iphone/common/track/MiniMap.h"
#include "iphone/common/track/SceneGameServices.h"
#include "iphone/generic/AnimPlayer3D.h"
#include "iphone/generic/AnimationManager3D.h"
#include "iphone/microedition/VectorSE.h"
#include "iphone/microedition/array.h"

class BoundingRectangle;
struct Cutscene;
class CarModel;
class NonUniformSpline;
class SignalFilter;
class TrackCollisionPolygon;
class TrackObject;
namespace m3g {
class Background;
class Camera;
class Fog;
class Graphics3D;
class Group;
class Image2D;
class Node;
class Transform;
class World;
}  // namespace m3g

class SceneGame : public Scene, public SceneGameServices, public SceneLoader {
 public:
  static constexpr int POOL_SIZE = 40;
  static constexpr int LOAD_STEPS = 13;
  static constexpr int STATE_COUNT = 17;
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
  void pointerDragged(int x, int y, int pointerId) override;
  void pointerPressed(int x, int y, int pointerId, int tapCount) override;
  void pointerReleased(int x, int y, int pointerId) override;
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


  // ---- SceneGameServices ----
  TrackObject* getPlayerCar() override { return playerCar; }
  NonUniformSpline* getTrackSpline() override { return spline; }
  int getEventType() override { return eventType; }
  int getTrackFlags() override { return trackFlags; }
  bool inMainState() override { return raceState == MAIN_STATE; }
  bool isSlipstreaming() override { return slipstreamState != 0; }
  bool isSlipstreamBoosting() override { return slipstreamState == 2; }
  void startSlipstreaming(TrackObject* target) override;
  void stopSlipstreaming() override;
  bool isDriftBoosting() override { return driftBoosting != 0; }
  int getBoostAnimTime() override { return boostAnim ? boostAnim->animTime : 0; }
  void playerStoppedBoost() override;
  int getPlayerCarSteeringAngleF() const override { return steeringAngle; }
  bool isSteering(int mask) override;
  void startPursuit(TrackObject* car) override;
  void stopPursuit(TrackObject* car) override;
  midp::array<TrackObject*> getPursuers() override { return pursuers; }
  bool isOtherAttackerAttacking(TrackObject* target, TrackObject* asking) override;
  void signalCopDied(TrackObject* car) override;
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
  int addBountyScore(int objectType) override;
  void setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) override;
  void updatePlayerCarSkidSoundEffects(int dt, bool spinning, bool skidA, bool skidB, bool sidewalkA,
                                       bool sidewalkB) override;
  void destroyTrackObjectAssets(TrackObject* object) override;
  TrackObject* createObject(int type, int appearance, int distance, int lateral) override;
  int getDriftState() const override { return driftState; }
  int getTiltSteering() const override { return tiltSteer; }
  int getPlayerCarYaw() const override { return playerWorldYaw; }
  int getRaceDuration() const;

  // ---- Track: sections, placements, visibility, object assets and outlines ----
  static constexpr int MAX_TRACK_SECTIONS = 127;
  static constexpr int VISIBLE_BEHIND = 0x50000;         // 5.0
  static constexpr int VISIBLE_BEHIND_ZOOM = 0xC0000;    // 12.0
  static constexpr int VISIBLE_AHEAD = 0x410000;         // 65.0
  static constexpr int SECTION_STRETCH = 65601;          // 1.00099
  static constexpr int OBJECT_FORWARD_EXTENT = 0x30000;  // 3.0
  static constexpr int START_LINE_TYPE = 44;
  static constexpr int TRACK_START_TYPE = 45;
  static constexpr int TRACK_FINISH_TYPE = 46;
  // Builds the sections, the spline and the placements from the track-data
  // file and the district's world; a file it refuses leaves nothing built,
  // sets trackRefused and prints one line.
  void loadTrack(int trackDataResId, int environmentResId);
  void updateTrackVisibility();
  void showTrackSection(int section);
  void hideTrackSection(int section);
  void updateAllNodes();
  void loadTrackObjectAssets(TrackObject* object);
  void loadObjectAssets(TrackObject* object);
  void loadParticleAssets(TrackObject* object);
  void calculateObjectCollisonBB(TrackObject* object, TrackCollisionPolygon* polygon);
  // Reorders four 16.16 points (x at 0, z at 2): ascending by the key axis,
  // then the extreme point on the other axis moved last.
  static void findInterestingVertsInBB(midp::array<midp::array<int> >& points, bool sortByZ, bool pickLargest);

  signed char numTrackSections = 0;
  bool trackRefused = false;
  midp::array<m3g::Group*> trackSectionGroups;         // referenced
  midp::array<BoundingRectangle*> trackSectionBounds;  // owned
  midp::array<int> placementLateral, placementDistance;
  midp::array<short> placementYaw, placementSection;
  midp::array<signed char> placementType;
  midp::array<bool> placementUsed;
  int numFlag4Placements = 0;
  int raceStartDistance = 0, raceEndDistance = 0;
  // The sections of the start and the finish (set with the race's objects).
  int raceStartSection = -1, raceEndSection = -1;
  // The outline's scratch corners (4 x 4) and transform.
  midp::array<midp::array<int> > outlineCorners;
  m3g::Transform* outlineTransform = nullptr;  // referenced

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
  signed char cutscenePageAdvance = 0;
  int tutorialState = 0;

  // Event and track.
  int eventType = 0;
  signed char trackFlags = 0;
  signed char raceLaps = 0;
  int introCameraAnim = -1, winCameraAnim = -1, loseCameraAnim = -1;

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
  int slipstreamState = 0;
  signed char driftBoosting = 0;
  int driftState = 0;

  // ---- Driving: the simulation step, touch and tilt, the player's car, race order, laps and rules ----
  static constexpr int LOGIC_DT_DIVISOR = 4;
  static constexpr int VISIBLE_DISTANCE = 35 << 16;
  static constexpr int TRAFFIC_EDGE_WINDOW = 2 << 16;
  static constexpr int STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED = 222822;  // 3.4
  static constexpr int PASS_SOUND_A = 135;
  static constexpr int PASS_SOUND_B = 139;
  static constexpr int FINISH_COUNTDOWN = 4000;
  static constexpr int TOUCH_HOLD_MOVE = 10;   // px, Manhattan
  static constexpr int TOUCH_HOLD_BRAKE = 150;  // ms
  static constexpr int SWIPE_MIN = 20;         // px
  static constexpr int NITRO_MIN_USABLE = 20 << 16;
  static constexpr int SPEEDBREAKER_MIN_SPEED = 0x46000;  // 4.375
  static constexpr int SPEEDBREAKER_MIN_USABLE_AMOUNT = 25 << 16;
  static constexpr int SPEEDBREAKER_GAUGE_MAX = 100 << 16;
  static constexpr int SPEEDBREAKER_START_SOUND = 34;
  static constexpr int SPEEDBREAKER_END_SOUND = 35;
  static constexpr int FULL_TILT_DEGREES = 30;
  static constexpr int WALL_DAMPING = 0xB333;  // 0.7
  static constexpr int LATERAL_RATE = 0x2B333;  // 2.7 per second at full steering
  static constexpr int OFF_ROAD_LATERAL = 89784;  // 1.37
  static constexpr int CORNER_PULL = 0x2B84;  // 0.17
  static constexpr int CORNER_PULL_FADE = 1500;  // ms
  static constexpr int DRIFT_YAW_RATE_SLOW = 100;  // 16.16 radians per ms
  static constexpr int DRIFT_YAW_RATE_FAST = 400;
  static constexpr int HOT_CAR_GRIND_DAMAGE_F = 0x1999A;  // 1.6 health per second of contact
  static constexpr int HOT_CAR_WARNING_SHARE = 0xAAAA;  // 2/3
  static constexpr int HOT_CAR_WARNING_ANIM = 27;
  static constexpr float M_TO_YD = 1.0936f;
  static constexpr float HIGHWAY_LEAD_YD = 50.0f;
  static constexpr int KNOCKOUT_MESSAGE_TEXT = 370;

  // The simulation step.
  void updateMain(int dt);
  void updateCarMovement(int dt);
  void updateTrackObjects(int dt);
  // The event rules of the frame (police, busted, time limit, hot car,
  // highway battle); true when one decided the race and the frame ends.
  bool updateEventRules(int dt);
  void updateLanReceive();
  void updateLanSend();
  // One LAN slot's two samples extrapolated to `now`: false when the slot
  // is skipped (t1 <= t0). Pure: the receive applies the result.
  struct LanSample {
    long long t0 = 0, t1 = 0;
    int position = 0, speed = 0;
    int lateral0 = 0, lateral1 = 0;
    int rotation0 = 0, rotation1 = 0;
  };
  struct LanPose {
    int distance = 0, lateral = 0, yaw = 0;
  };
  static bool extrapolateLanCar(const LanSample& s, long long now, int trackLength, int currentLateral,
                                LanPose* out);
  // The pass sound's volume at a lateral gap (16.16).
  static int passSoundVolume(int gap);
  // The logic time step of a frame.
  int logicDt(int dt) const;

  // Touch and tilt.
  struct TouchRecord {
    int pointerId = -1;
    int startX = 0, startY = 0;
    int dragX = 0, dragY = 0;
    int heldTime = 0;
  };
  void processPointer(int type, int x, int y, int pointerId, int tapCount);
  void processPointerDriving(int type, int x, int y, int pointerId);
  void releaseDrivingTouches();
  void updatePointerDriving(int dt);
  void updateAccelerometer();
  // The tilt filter's step on one roll reading (none: `hasRoll` false).
  void applyRoll(bool hasRoll, float roll);
  void updatePlayerCarSteering(int dt);
  // The speedbreaker switched off by a tap (sound 35).
  void endSpeedbreakerByTap();

  // The player's car.
  void updatePlayerCar(int dt);
  void updatePlayerCarLateralPos(int dt);
  void updatePlayerCarRotationAndPosition(int dt);
  // The drift blend filter's value: 0 steering, 1 the drift mini-game.
  float driftBlend() const;

  // Race order, laps and results.
  void initTrackObjectOrderArrays();
  void sortCarsTrackOrder();
  void sortCarsRaceOrder();
  void updateLaps(TrackObject* car, int distanceBefore, int distanceAfter);
  void trackObjectFinishedLap(TrackObject* car);

  // Touch and tilt state.
  int touchState = 0;
  TouchRecord touchA, touchB;
  bool touchDragged = false;
  float tiltAngle = 0.0f;   // degrees, filtered
  float instantRoll = 0.0f;  // degrees
  int tiltSteerBits = 0;
  int tiltSteer = 0;  // 16.16, -1.0 to 1.0
  int steeringAngle = 0;
  int steeringYawTarget = 0;
  int smoothedCurvature = 0;
  int curvatureRampStart = 0, curvatureRampTarget = 0;
  int lastRawCurvature = 0;
  int brakingTime = 0;  // ms braked in this lap
  int lapFlags = 0;     // 0x1 collided, 0x4 braked in this lap
  int tutorialTriggers = 0;  // the tutorial's step bits the driving sets

  // The player's car (16.16 radians, degrees for the wheels).
  int carDriftYaw = 0;
  int trackYaw = 0;
  int playerWorldYaw = 0;
  int wheelSteerAngle = 0;
  int bouncePhase = 0;
  m3g::Transform* chassisTransform = nullptr;  // owned reference
  // The drift mini-game's needle (16.16, -1.0 to 1.0) and the cornering
  // pull's fade after a cancelled drift (ms), read by the car's motion.
  int driftNeedle = 0;
  int cornerForceFadeTimer = 0;

  // The speed aids' gauges and switches the gestures use.
  int nitroGauge = 0;  // 16.16 percent
  bool speedbreakerActive = false;
  int speedbreakerGauge = SPEEDBREAKER_GAUGE_MAX;
  int speedbreakerRechargeDelay = 0;  // ms, -1 recharging

  // The frame.
  int finishCountdown = -1;  // ms, -1 not running
  int sparkCooldown = 0;     // ms
  TrackObject* nearestTargetAhead = nullptr;
  TrackObject* nearestTargetBehind = nullptr;
  TrackObject* nearestRacerAhead = nullptr;
  TrackObject* nearestRacerBehind = nullptr;
  bool trafficNearAheadEdge = false, trafficNearBehindEdge = false;
  int lastWhooshSound = 0;

  // Results.
  int bestLapTime = -1;  // ms
  int bountyScore = 0, bountyHits = 0;
  int bountyPopupTimer = 0, bountyPopupAmount = 0;
  int eventTimeLimit = 0;  // ms
  bool wrecked = false;

  // ---- HUD: gauges, minimap, message queue and the per-event panels ----
  static constexpr int HUD_MINIMAP = 0x1;
  static constexpr int HUD_LAPS = 0x100;
  static constexpr int HUD_POSITION = 0x200;
  static constexpr int HUD_PURSUIT_FLASH = 0x4000;
  static constexpr int HUD_LAP_POS_CYCLE = 4000;  // ms
  static constexpr int MESSAGE_QUEUE_SIZE = 15;
  static constexpr int MESSAGE_ANIM = 21;
  static constexpr int MESSAGE_SOUND = 143;
  static constexpr int MAX_VISIBLE_HEALTH_DISTANCE = 262144;  // 4.0
  static constexpr int LAP_KO_ROWS = 5;
  static const int LAP_KO_MIDDLE_CAR_ICONS[LAP_KO_ROWS];
  static const int LAP_KO_LOSER_CAR_ICONS[LAP_KO_ROWS];

  void updateHUD(int dt);
  void preRenderHUD();
  void renderHUD(midp::Graphics* g);
  void renderHUDNitro(midp::Graphics* g);
  void renderHUDSpeedometer(midp::Graphics* g);
  void renderMiniMap(midp::Graphics* g, int x, int y, int w, int h);
  void updateRaceIndicators();
  // The minimap's zoom at the player's speed (16.16).
  int miniMapScale() const;
  // The rev needle's target within the current gear (16.16, 0 to 1.0).
  int revNeedleTarget() const;

  // Message queue.
  void addMessage(int labelTextId, int format, int value);
  void updateMessageQueue(int dt);
  void sortMessageQueue();
  void renderMessageQueue(midp::Graphics* g);
  void clearMessageQueue();

  // Per-event panels.
  void renderHUDLaps(midp::Graphics* g);
  void renderHUDPos(midp::Graphics* g);
  void setupHUDLapKOQuads();
  void renderHUDLapKO(midp::Graphics* g);
  void setupHUDCopTakeoutQuads();
  void renderHUDCopTakeoutOrChasedown(midp::Graphics* g);
  void setupHUDHotCarQuads();
  void renderHUDHotCar(midp::Graphics* g);
  void renderHUDBounty(midp::Graphics* g);
  void renderHUDHighwayBattle(midp::Graphics* g);
  void renderHUDDriftMode(midp::Graphics* g);
  void renderBountyScore(midp::Graphics* g);
  void renderDriftScore(midp::Graphics* g);
  // The lap the counter shows, and the cop events' target count.
  int hudLapNumber() const;
  int copTakeoutTarget() const;
  // Every HUD text goes through these; onHudText, when set, sees each one
  // (the tests read the HUD with it).
  void drawHudText(midp::Graphics* g, SDKStringZel& text, int font, int x, int y, int anchor);
  void drawHudText(midp::Graphics* g, int textId, int font, int x, int y, int anchor);
  std::function<void(const SDKStringZel& text, int font, int x, int y, int anchor)> onHudText;

  int hudRequests = 0;
  int hudPersistentRequests = 0;
  int hudLapPosTimer = HUD_LAP_POS_CYCLE;
  int revNeedle = -1;  // 16.16
  midp::array<StatEntry> messageQueue{MESSAGE_QUEUE_SIZE};
  int messagesPending = 0;
  int messagesShown = 0;
  int currentMessage = 0;
  MiniMap miniMap;

  // Loading (the loader thread and its status are SceneLoader's). The
  // progress lives in Scene::loadingProgress; 100 is stored last, with
  // release, and the frame thread reads it with acquire.
  signed char chopperEnabled = 0;
  int loadStep = -1;
  int nitroLevel = 0;

  // ---- Field: the car models, the field on the grid and the race start ----
  static constexpr int MARKER_IDS[8] = {513, 514, 515, 516, 517, 518, 519, 520};
  static constexpr int NITRO_TEMPLATE_IDS[5] = {526, 527, 528, 529, 530};
  static constexpr int BRAKE_LIGHTS_ID = 512;
  static constexpr int HEADLIGHTS_ID = 522;
  static constexpr int HEALTHBAR_ID = 523;
  static constexpr int MARKER_IMAGE = 120;
  static constexpr int POLICE_CAR = 20;
  static constexpr int CAREER_BONUS = 19660;        // 0.3
  static constexpr int CHASE_START_BACK = 655360;   // 10.0
  static constexpr int CHASE_START_SPEED = 573440;  // 8.75

  // Loader thread, step 7: the effect templates, the markers and the three
  // model pools; then the player's model. Step 9: the player's effects.
  void loadCarModels();
  void loadPlayerCarModel();
  void setupPlayerCarModel();
  // The destructor's part: templates, markers (out of the overlay), pools.
  void releaseCarModels();
  // Frame thread, from loadTrackObjectAssets: driving data and a model.
  // A car whose pool has no free model is left without one.
  void loadPlayerCarAssets(TrackObject* car);
  void loadCarAssets(TrackObject* car);
  // The field of a start: the pool emptied, the player and the opponents on
  // the grid, the traffic budgets drawn.
  void createTrackObjects();
  // Every start (and restart) of the race: the field, every per-race value
  // back to its start, the fly-by entered.
  void startRace();
  void setCarParameters();
  // The chasedown's racers at their start speed, the last one the hidden
  // target.
  void startChase();
  // The grid slot's spline distance and lateral position (16.16).
  void gridSlot(int slot, int* distance, int* lateral) const;

  m3g::Node* brakeLightsTemplate = nullptr;  // referenced
  m3g::Node* headlightsTemplate = nullptr;   // referenced
  m3g::Node* healthbarTemplate = nullptr;    // referenced
  midp::array<m3g::Node*> nitroTemplates;    // each referenced
  midp::array<m3g::Node*> carMarkerNodes;    // each referenced, in the overlay
  CarModel* playerCarModel = nullptr;        // referenced
  midp::VectorSE<CarModel>* trafficCarModels = nullptr;  // referenced
  midp::VectorSE<CarModel>* racerCarModels = nullptr;    // referenced
  midp::VectorSE<CarModel>* objectCarModels = nullptr;   // referenced
  // The LAN opponents by LAN slot (8), only in the LAN race.
  midp::array<TrackObject*> lanOpponentCars;
  midp::array<TrackObject*> raceOrderCars;
  int eventTrafficDensity = 0;  // 16.16
  int maxCivilians = 0;
  TrackObject* chaseTarget = nullptr;
  int steerRate = 0, steerMax = 0, steerCentreRate = 0;  // 16.16
  midp::array<int> gearLowerSpeeds;
  midp::array<int> gearRevFactors;

  // ---- Contacts: collisions, damage and takedowns, traffic and the police ----
  // collisionPairsA is this frame's pair list, collisionPairsB the previous
  // frame's; a row is {idA, idB, kind}, a list ends at a negative idA.
  static constexpr int MAX_COLLISION_PAIRS = 20;
  static constexpr int COLLISION_NEIGHBOURS = 5;
  // Pair kinds: new, A left of / right of / behind / ahead of B.
  static constexpr int CONTACT_NEW = 0x1;
  static constexpr int CONTACT_LEFT = 0x2;
  static constexpr int CONTACT_RIGHT = 0x4;
  static constexpr int CONTACT_BEHIND = 0x8;
  static constexpr int CONTACT_AHEAD = 0x10;
  static constexpr int CONTACT_SIDE = CONTACT_LEFT | CONTACT_RIGHT;
  static constexpr int CONTACT_HEADON = CONTACT_BEHIND | CONTACT_AHEAD;
  static constexpr int COLLISION_LATERAL_REACH = 0x18000;  // 1.5
  static constexpr int COLLISION_ALONG_REACH = 5 << 16;
  static constexpr int COP_CRASH_ANIMS[8] = {18, 18, 16, 17, 19, 19, 16, 17};
  static constexpr int COLLISION_SHAKE_TOPSPEED_INV = 8738;  // 0.1333
  static constexpr int CROSSING_LATERAL = 0x35EB8;           // 3.37
  static constexpr int BUSTED_LIMIT = 9000;                  // ms
  static constexpr int BUSTED_FLASH_FROM = 6750;             // ms
  static constexpr int CHOPPER_CYCLE = 10000;                // ms
  static constexpr int TAKEDOWN_MESSAGE_TEXT = 230;

  // Detection and separation.
  void updateCollisionsAndProximity();
  bool collisionCheck(TrackObject* a, TrackObject* b);
  void registerCollisionPair(TrackObject* a, TrackObject* b);
  void resolveCollisionPairs();
  void separateCollisionPair(TrackObject* a, TrackObject* b, int kind);
  // Response and damage.
  void collisionResponseCar2Car(TrackObject* a, TrackObject* b, int kind);
  void resolveCar2CarDamage(TrackObject* a, TrackObject* b, int kind);
  bool carCanBeDamaged(TrackObject* car, bool headOn);
  bool causesFlip(TrackObject* other);
  void resolveHeadonCollision(TrackObject* a, TrackObject* b, int kind);
  void resolveSideCollision(TrackObject* a, TrackObject* b, int kind);
  void determineHeadonVisuals(TrackObject* a, TrackObject* b, int kind);
  void determineSideVisuals(TrackObject* a, TrackObject* b, int kind);
  void doRagdollVisuals(TrackObject* car, TrackObject* other, bool gentle);
  void collisionResponseCar2Obstacle(TrackObject* car, TrackObject* obstacle);
  void resolveObject2CarDamage(TrackObject* car, TrackObject* obstacle);
  // A collision shake of an amount (16.16, clamped to 0..1.0) when the last
  // one has run out.
  void startCollisionShake(int amount);
  // Traffic and the police.
  void updateTrafficSpawners(int dt);
  void updateBustedTimer(int dt);
  bool chopperShowAvailable();

  int collisionPairCount = 0;
  TrackCollisionPolygon* collisionPolygonA = nullptr;  // owned
  TrackCollisionPolygon* collisionPolygonB = nullptr;  // owned
  // Set per race with the field: traffic budget scale (16.16) and mask
  // (0x1 no lane traffic, 0x2 no crossing traffic).
  int trafficDensity = 1 << 16;
  int trafficMask = 0;
  // Oncoming ahead, same direction ahead, same direction behind.
  int laneSpawnTimers[3] = {0, 0, 0};     // ms
  int laneSpawnDistances[3] = {0, 0, 0};  // 16.16
  int crossingSection = -1;
  int crossingSpawnTimers[2] = {0, 0};  // ms
  int pursuerCount = 0;
  short takedowns = 0;
  bool copAlertShown = false;
  int bustedTimer = 0;  // ms
  int chopperTimer = 0;  // ms
  bool chopperShown = false;

  // ---- Camera: the chase camera and its shots, the race view, race sounds and effects ----
  static constexpr int ZOOM_FOCUS_YOFFSET = 9830;              // 0.15
  static constexpr int CAMERA_HEIGHT = 20971;                  // 0.32
  static constexpr int CAMERA_DISTANCE = 47185;                // 0.72
  static constexpr int MAX_VISIBLE_CAR_DISTANCE_INV = 1872;    // about 1/35
  static constexpr int CAMERA_RIG_SCALE = 838;                 // about 0.0128
  static constexpr int ROLL_BLEND_RATE = 45;                   // 16.16 per ms
  static constexpr int SPARK_SLOTS = 5;
  static constexpr int SPARK_CLIP = 13;
  static constexpr int SPARK_OBJECT_TYPE = 43;
  static constexpr int SPARK_COOLDOWN = 200;  // ms
  static constexpr int CHOPPER_CLIP = 41;
  static constexpr int RAIN_CLIP = 42;
  static constexpr int ROTOR_MAIN_SOUND = 120;
  static constexpr int ROTOR_TAIL_SOUND = 121;
  static constexpr int LIGHTNING_FLASH = 70;  // ms per frame of a strike

  // The camera of the frame: chase, zoom-focus, shot or shake, then the
  // listener, the roll, the sky dome and the field of view.
  void updateCamera(int dt);
  void updateCameraFOV(int dt);
  void updateCollisionShake(int dt);
  // Steps of updateCamera on eye and target (16.16, three each, in place).
  void updateCameraGetZoom(int* eye, int* target);
  void getCameraRigPositions(int* eye, int* target);
  void updateCameraGetAnimation(int* eye, int* target);
  void updateCameraGetSplineOffset(int* eye, int* target);

  // Shots: the fly-by, the won and lost shots and the dramatic crash.
  void startCameraAnim(int clip);
  void updateCameraAnim(int dt);
  void renderCameraAnim(midp::Graphics* g);
  void startDramaticCrash();
  void setupWantedFailureCars();

  // The race view.
  void render3D(midp::Graphics* g);
  void renderTrackObjects(m3g::Graphics3D* g3d);
  // The light and marker scales, level of detail and reflection of the AI
  // car in slot id; returns the level of detail chosen.
  int renderAICar(m3g::Graphics3D* g3d, int id);
  // An AI car's light and marker scales at distance d ahead of the player
  // (16.16) under the field of view (degrees, 16.16), and its level of
  // detail (all 0 during a zoom-focus shot).
  static void aiCarScales(int d, int fovF, int* light, int* marker);
  static int aiCarLevelOfDetail(int d, bool zoomFocus);
  // The grey level (255 untouched, 0 full) of a fade window of the rig's
  // clip at a frame: flag 1 from white, flag 2 to black 3 frames early.
  static int cameraFadeLevel(int frame, int start, int end, int flags);

  // Sounds and effects.
  void loadSounds();
  void unloadSounds();
  void updateHornSound(int dt);
  void updateAmbient(int dt);
  void triggerSparks(int speed, int distance, int lateral);
  void resetEffects();
  void resetEffectsForCrash();
  void setLightningState(int state);
  void updateLightning(int dt);

  // Chase camera (16.16 radians and units).
  int cameraYaw = 0;
  int cameraTargetYaw = 0;
  int cameraRollBlend = 0;
  int cameraEye[3] = {};
  int cameraTarget[3] = {};
  int previousEye[3] = {};
  // The listener velocity last given (units per second).
  float listenerVelocity[3] = {};
  // The pursuit flash's time left (ms): the police code sets it, the HUD
  // reads it, the camera counts it down.
  int pursuitFlashTimer = 0;
  // Collision shake: time left in units of 1,024 ms, amplitude, offset.
  int shakeTime = 0;
  int shakeStrength = 0;
  int shakeOffset[3] = {};
  // Zoom-focus shot on a police car, phases 0-4.
  bool zoomFocusActive = false;
  TrackObject* zoomFocusTarget = nullptr;
  int zoomFocusState = 0;
  int zoomFocusTimer = 0;  // ms
  int zoomFocusYOffset = ZOOM_FOCUS_YOFFSET;
  int zoomFocusHold = 0;  // ms
  // Shots: the clip playing on the rig, the blend back to the chase camera
  // (-1 none) and the spline anchor (-1 follows the player's car).
  int cameraAnimClip = -1;
  int cameraBlendTimer = -1;
  int cameraBlendDuration = 0;
  int cameraAnchorDistance = -1;
  // The honking car and its horn (set by the near-miss code), lightning.
  TrackObject* hornCar = nullptr;
  int hornSoundId = 0;
  int lightningState = 0;
  int lightningElapsed = 0;  // ms, or calls in state 0
  int lightningDuration = 0;  // ms
  int lightningStrike = -1;

  // ---- Style: nitro, speedbreaker and slipstream; style points and the drift mini-game; the tutorial ----
  static constexpr int NITRO_DRAIN = 0x10A8F5;      // 16.66 per second
  static constexpr int NITRO_REFILL = 0x8CCC;       // 0.55 per second
  static constexpr int NITRO_CAP_FULL = 100 << 16;
  static constexpr int NITRO_CAP_HALF = 50 << 16;
  static constexpr int NITRO_READY_CUE = 3000;      // ms
  static constexpr int SPEEDBREAKER_DRAIN = 1835;   // 0.028 per ms
  static constexpr int SPEEDBREAKER_REFILL = 327;   // 0.005 per ms
  static constexpr int SPEEDBREAKER_RECHARGE_DELAY = 1000;  // ms
  static constexpr int SLIPSTREAM_MIN_SPEED = 0x28000;  // 2.5
  static constexpr int SLIPSTREAM_FOLLOW_TIME = 3500;   // ms
  static constexpr int SLIPSTREAM_BOOST_TIME = 3000;    // ms
  static constexpr int SLIPSTREAM_SOUND = 138;
  static constexpr int STYLE_CATEGORIES = 9;
  static constexpr int DRIFT_MIN_SPEED = 0x3C000;  // 3.75
  static constexpr int DRIFT_PAY_TIME = 1500;      // ms
  static constexpr int DRIFT_FLICK_DEGREES = 23;
  static constexpr int DRIFT_TRIGGER_COOLDOWN = 400;  // ms
  static constexpr int DRIFT_CORNER_AHEAD = 4 << 16;
  static constexpr int DRIFT_ZONE_REACH = 0x48000;    // 4.5
  static constexpr int DRIFT_END_STOP_TIME = 700;     // ms
  static constexpr int DRIFT_SCORE_ANIM = 22;
  static constexpr int TUTORIAL_PANEL_MIN = 35;        // px
  static constexpr int TUTORIAL_SLIDE = 4587520;       // 70.0 px per 1,024 ms
  static constexpr int TUTORIAL_SLIDE_FAST = 9175040;  // 140.0
  static constexpr int TUTORIAL_TILT_ANIM = 24;

  // Nitro, speedbreaker and slipstream.
  void updateBoost(int dt);
  // The speedbreaker gauge's step of a frame (real dt).
  void updateSpeedbreaker(int dt);
  void updateSlipstreaming(int dt);
  // The nitro gauge's cap for this race and car.
  int nitroCap() const;

  // Style points and the drift mini-game.
  // A category's row, label and points (the lead share and the drift score
  // come from the race); row -1 for a category outside the table.
  struct StyleAward {
    int row = -1, label = 0, points = 0;
  };
  StyleAward styleAward(int category) const;
  // The drift row's points of this race.
  int driftStylePoints() const;
  void registerStylePoints(int category);
  void resolveStylePointsOnFinishedLap();
  void setNearMissTarget(TrackObject* car);
  void updateNearMissStylePoints();
  void updateDriftTriggering(int dt);
  void startDriftMiniGame();
  void updateDriftMiniGame(int dt);
  void updateDriftMiniGameNeedle(int dt);
  void endDriftMiniGame();
  void cancelDriftMiniGame();
  void startDriftMiniGameDisplaySlide();
  // The car at a corner (the flick's test) and within a zone of a change of
  // corner direction, at spline distance d.
  bool driftAtCorner(int d) const;
  bool driftZoneAt(int d) const;

  // The tutorial.
  void tutorialStateTransition(int step);
  void updateTutorial(int dt);
  void updateTutorialMessage(int dt);
  void renderTutorialMessage(midp::Graphics* g);
  // The panel's height (px) for the wrapped message.
  int tutorialPanelHeight();
  void showTutorialMessage(int textId);
  // The race start's values of the speed aids, the style points and the
  // tutorial.
  void startStyleAndTutorial();

  // Nitro and slipstream state.
  bool boostStarted = false;
  int nitroReadyTimer = 0;  // ms
  AnimPlayer3D boostEffectAnim{clips};
  TrackObject* slipstreamTarget = nullptr;
  int slipstreamTimer = 0;    // ms
  int slipstreamElapsed = 0;  // ms

  // Style points and the drift mini-game (driftFilterA smooths the wobble,
  // driftFilterB blends steering into the drift).
  int raceStylePoints = 0;
  TrackObject* nearMissTarget = nullptr;
  int driftTriggerCooldown = 0;  // ms
  int driftTime = 0;             // ms
  int driftTiltAtStart = 0;      // 16.16
  int driftNoiseTimer = 0;       // ms
  bool driftInZone = false;
  int driftEndStopTime = 0;  // ms
  int driftScore = 0;        // 16.16
  int tyreSpinLevel = 0, tyreSkidLevel = 0, tyreAsphaltLevel = 0, tyreSidewalkLevel = 0;  // 16.16

  // The tutorial.
  int tutorialTimer = 2000;  // ms, negative expired
  bool tutorialStepDone = false;
  TrackObject* tutorialOpponent = nullptr;
  int tutorialMessage = -1;
  int tutorialNextMessage = -1;
  int tutorialPanelY = 0;  // 16.16 px
  int tutorialPanelPhase = 0;  // 0 rising, 1 up, 2 sinking


  // ---- Pages: the pause menu, results and event over, the post-race pages, the pages without an entry path ----
  // The style-point rows of a race and the state of their count on the
  // style-points page.
  struct StylePointStats {
    static constexpr int ROWS = 8;
    static constexpr int TALLY_DONE = 8;
    midp::array<StatEntry> entries{ROWS};
    int tallied = 0;
    int tallyIndex = 0;
    int tallyDelay = 750;  // ms
    // Every row back to 0, listed by the event type.
    void init(int eventType);
    int listedCount() const;
    int listedSum() const;
    // Rows without points unlisted.
    void unlistEmpty();
  };
  // Post-race page bits.
  static constexpr int PAGE_RESULTS = 1;
  static constexpr int PAGE_RECORD = 2;
  static constexpr int PAGE_STYLE = 4;
  static constexpr int PAGE_MESSAGES = 8;
  static constexpr int PAGE_MOVIE = 16;
  static constexpr int PAGE_SECTOR = 32;
  static constexpr int PAGE_CARS = 64;
  static constexpr int LOGIN_BUFFER = 100;
  static constexpr int LOGIN_MAX_CHARS = 17;

  // The pause menu (menu states 0 closed, 1 menu, 2 help, 4 options,
  // 5 volumes, 6 leave, 7 restart).
  void menuStateTransition(int state);
  void initMainMenu();
  void initOptionsMenu();
  void updateRotateMenu(midp::array<short>& menu, int dt);
  void processMenuSelect(midp::array<short>& menu);
  void processMenuBack();
  void processPointerReleasedMenu(int x, int y, int pointer);
  void renderMenu(midp::Graphics* g);
  // The frame's menu step while the menu is open.
  void updateMenu(int dt);

  // Results and event over.
  void getResultStats(int titleTextId, bool won);
  void eventOver(bool won);

  // Post-race pages.
  // Entering race state 11: the result sound and the pages to show.
  void initPostRacePages();
  // The event's post-race text cut-scene (null: none).
  Cutscene* postRaceCutscene() const;
  void updatePostRace(int dt);
  // Next page when the current one is finished; none left ends the state.
  void updatePostRaceSequence();
  void processPointerPostRace(int type, int x, int y);
  void updatePostRaceStylepoints(int dt);
  void renderPostRace(midp::Graphics* g);
  void renderRaceStats(midp::Graphics* g);
  void renderNewRecord(midp::Graphics* g);
  void renderStylePointsTally(midp::Graphics* g);
  void renderUnlockedPrompt(midp::Graphics* g);

  // Pages without an entry path (race states 2, 14, 15, 16).
  void renderPreraceStats(midp::Graphics* g);
  void renderUpload(midp::Graphics* g);
  void renderLogin(midp::Graphics* g);
  void renderLoginError(midp::Graphics* g);
  void processPointerPages(int type, int x, int y);
  // The login texts live for the program, in memory only; the buffers are
  // wiped when it ends.
  static char* email;
  static char* password;
  static signed char email_selected;
  static signed char caps;
  static int keybd_pressed;
  static int keybd_anim;
  static const char* const qwerty;
  static const char* const qwerty2;
  static void createLoginBuffers();

  int menuNextState = 0;
  midp::array<short> pauseMenuItems;
  midp::array<int> pauseMenuIcons;
  midp::array<short> optionsMenuItems;
  midp::array<int> optionsMenuIcons;

  StylePointStats stylePointStats;
  int resultTitleTextId = 0;
  midp::array<StatEntry> resultStats;
  int newRecordTitleTextId = 0;
  midp::array<StatEntry> newRecordStats;
  int eventPrize = 0;
  int carsNewlyUnlocked = 0;

  int postRacePages = 0;
  int postRacePage = 0;
  signed char messageNextPressed = 0;
  // The record title's wrapped lines (page 2).
  int newRecordTitleLines = 0;

  midp::array<short> preraceStatLabels;
  midp::array<SDKStringZel> preraceStatValues;

 private:
  void loadStep1World();
  void loadStep2Track();
  void loadStep5Effects();
  void loadStep6Smoke();
  void loadStep7Cars();
  void loadStep8Sky();
  void hideHudGroups();
  void enterState(int state);
  int eventHudGroup() const;
};

MIDP_METACLASS(SceneGameClass)

// The menu scene, scene 0: the front end. It loads the menu's resources on a
// loader thread of its own (ten steps, each publishing a percentage) and
// runs every page as one numbered state of a three-phase cycle (0 entering,
// 1 active, 2 leaving): a page asks for the next state with
// stateTransitionOut, and its update enters it with stateTransitionIn once
// its exit animation or fade is over.
//
// The scene spans a few source files:
//   SceneMenu.cpp          construction, start, end, pause and resume, sounds
//   SceneMenuLoading.cpp   the loader thread and its ten steps
//   SceneMenuStates.cpp    update, state changes, soft keys, drawing, LAN lobby
//   SceneMenuMain.cpp      main menu, options, volumes, help, More Games
//   SceneMenuMessages.cpp  text messages
//   SceneMenuLeaderboard.cpp  the leaderboard and the game-complete page
//   SceneMenuInput.cpp     touch input
//   SceneMenuChoices.cpp   choices, going back and the confirms
//   SceneMenuStartup.cpp   logo, intro and its flashes, notices, new career
//   SceneMenuCareer.cpp    career map, event select, the race start
//   SceneMenuCarSelect.cpp the car window, car select, dealer, garage menu
//   SceneMenuTuner.cpp     the tuner shop and its visual pages
//   SceneMenuPaint.cpp     the paint job
// Frame thread, except run() and the loading steps, and pause and resume
// (the thread that delivers the application's lifecycle calls).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "iphone/common/engine/Scene.h"
#include "iphone/common/engine/SceneLoader.h"
#include "iphone/common/menu/SceneMenuGarage.h"
#include "iphone/microedition/array.h"
#include "iphone/zel_sdk/SDKStringZel.h"

class FlashingEffects;
class MoreGamesTask;
namespace midp {
class Thread;
class Timer;
}  // namespace midp
namespace m3g {
class Background;
class Camera;
class Mesh;
class Transform;
}  // namespace m3g

class SceneMenu : public Scene, public SceneLoader {
 public:
  // ---- Numbers ----

  static constexpr int STATE_COUNT = 45;
  static constexpr int LOAD_STEPS = 10;
  static constexpr int FADE_STEP = 394758;  // 0x060606
  // Step 4's percentage stops short of step 5's.
  static constexpr int SMOOTH_LOAD_PROGRESS_LIMIT = 59;
  static constexpr int SMOOTH_LOAD_MESHES = 4;
  static constexpr int SMOOTH_LOAD_GROUPS = 5;
  static const int SMOOTH_LOAD_QUADS[SMOOTH_LOAD_GROUPS];
  static constexpr int MENU_QUAD_GROUP = 13;
  // Step 4's looping animations, and step 5's cached resources (id, kind).
  static const int LOADING_LOOP_ANIMS[5];
  static const int WARM_CACHE[6][2];
  // Image groups: 2 and 4 loaded, 4 unloaded by end.
  static constexpr unsigned long long IMAGE_GROUP_A = 2;
  static constexpr unsigned long long IMAGE_GROUP_B = 4;
  // The menu's sounds of group 1.
  static constexpr int SOUND_GROUP = 1;
  static constexpr int MENU_SOUND_COUNT = 17;
  static const int MENU_SOUNDS[MENU_SOUND_COUNT];
  static constexpr int TEXT_BUFFERS = 12;
  static constexpr int PRICE_TEXT = 6;
  static constexpr int MONEY_TEXT = 11;
  // The price label: text 130, text 107 and a space.
  static constexpr int PRICE_LABEL_TEXT_A = 130;
  static constexpr int PRICE_LABEL_TEXT_B = 107;
  // Soft-key commands: 1 and 4 back, 2 select or next, 8 buy, 16 leaderboard.
  static constexpr int KEY_BACK = 1;
  static constexpr int KEY_NEXT = 2;
  static constexpr int KEY_BACK_MAP = 4;
  static constexpr int KEY_BUY = 8;
  static constexpr int KEY_LEADERBOARD = 16;
  // Overlay animations of the state changes.
  static constexpr int LEADERBOARD_OUT_ANIM = 121;
  static constexpr int CAR_PAGE_ANIM = 93;
  static constexpr int PADLOCK_ANIM = 38;
  static constexpr int PAINT_PAGE_ANIM = 94;
  static constexpr int SUSPENSION_ANIM = 92;
  static constexpr int LOGO_IMAGE = 328;
  static constexpr int NEW_CAREER_VIDEO = 539;
  static constexpr int LAN_SECTOR = 4;
  // The career map's line (state 34).
  static constexpr int MAP_TEXT = 37;
  static constexpr int MAP_TEXT_FONT = 10;
  static constexpr int MAP_OVERLAY_SCOPE = 64;
  // The camera still moves while a value differs by more than this (16.16).
  static constexpr int CAMERA_SETTLED = 32;
  static constexpr int CAMERA_INTERPOLATING = 4;

  explicit SceneMenu(AppEngine* engine);
  // Stops and joins a loader that still runs, then releases the car
  // window, the paint bars and quad group 13.
  ~SceneMenu() override;
  MIDP_OBJECT_CLASS

  // ---- Scene ----
  void run() override;
  void start(int param) override;
  void pause() override;
  void resume() override;
  void end() override;
  void render(midp::Graphics* g) override;
  void processKeys(int, int) override {}
  void pointerDragged(int x, int y, int id) override;
  void pointerPressed(int x, int y, int id, int taps) override;
  void pointerReleased(int x, int y, int id) override;
  void update(int dt) override;
  int getState() const { return state; }

  // ---- Loading (SceneMenuLoading.cpp) ----
  void updateLoadingState(int unused);
  void updateLoading(int dt);
  void doneLoading();
  // Runs the steps inline on the frame thread, one per updateLoading, with
  // no thread: the same frames every run.
  bool lockstepLoading = false;
  // Called before each step with the step, on the thread that runs it.
  std::function<void(int step)> beforeLoadStep;
  // What a step leaves to the frame thread: stopping the fade (step 0) and
  // starting the looping animations (step 4).
  static constexpr int FRAME_WORK_STOP_FADE = 1;
  static constexpr int FRAME_WORK_LOOP_ANIMS = 2;
  // Step 6's scene work (garage, car window, new career, car pages): the
  // loader thread waits for the frame thread to do it.
  static constexpr int FRAME_WORK_CAR_SELECT = 4;
  void doFrameWork();
  void loadCarSelect();

  // ---- Set-up ----
  void initValues();
  void initLanguageDependantValues();
  void loadSounds();
  void unloadSounds();

  // ---- The state machine (SceneMenuStates.cpp) ----
  void stateTransitionOut(signed char s);
  // The dimmed change: a fade to black from the dimmed level.
  void stateTransitionOutDim(signed char s);
  void stateTransitionIn();
  void setupSoftkeys();
  void startTransitionOutAnimations();
  // The generic phase handler: phase 0 to 1, phase 2 enters the next state.
  void updateGenericPhase();
  // The entry action, update and drawing of the current state.
  void enterState();
  void updateState(int dt);
  void renderState(midp::Graphics* g);
  // State 41.
  void updateLanRaceStart(int dt);
  void renderLanLobby(midp::Graphics* g);
  // The showroom camera moves to the map (states 34 and 35).
  bool cameraMovingToMap() const;
  void fillBlack(midp::Graphics* g, bool opaque);

  // ---- Start-up pages ----
  void updateZELLogo(int dt);
  // Black with image 328 in the middle, once it has been loaded.
  void renderZELLogo(midp::Graphics* g);
  void initIntro();
  void updateIntro(int dt);
  void renderPSA(midp::Graphics* g);
  void updatePSA(int dt);
  void renderCallToAction(midp::Graphics* g);
  void updateCallToAction(int dt);
  void transitionToNextStartupState();
  void startNewCareer();
  void updateNewCareerTransition(int dt);

  // ---- Main menu, options, help, More Games (SceneMenuMain.cpp) ----
  static constexpr int MENU_ROOM = 6;
  static constexpr int MENU_BOTTOM_MARGIN = 40;
  // Main menu rows (item text, icon texture); the bonus events only after
  // more than 23 cleared career events.
  static constexpr int MAIN_MENU_ROWS = 6;
  static const int MAIN_MENU_ITEMS[MAIN_MENU_ROWS][2];
  static constexpr int ITEM_MORE_GAMES = 29;
  static constexpr int ITEM_CAREER = 33;
  static constexpr int ITEM_BONUS_EVENTS = 477;
  static constexpr int ITEM_GARAGE = 30;
  static constexpr int ITEM_OPTIONS = 24;
  static constexpr int ITEM_HELP = 27;
  static constexpr int BONUS_CLEARED_EVENTS = 23;
  // Options items.
  static constexpr int ITEM_CAR_MARKERS = 89;
  static constexpr int ITEM_UNITS = 465;
  static constexpr int ITEM_SOUND = 87;
  static constexpr int ITEM_PROLOGUE = 90;
  static constexpr int ITEM_NEW_CAREER = 233;
  static constexpr int ITEM_ABOUT = 26;
  static constexpr int SOUND_BACK_FROM_MAP = 10;
  static constexpr int TAP_MARKER_ANIM = 124;
  static constexpr int TAP_MARKER_GROUP = 56;
  static constexpr int MORE_GAMES_DELAY_MS = 50;
  void initMenuMain();
  void initStateMainMenu();
  void updateMainMenu(int dt);
  void initStateOptions();
  void updateOptions(int dt);
  void updateOptionsSound(int dt);
  void updateHelpAbout(int dt);
  void initMoreGames();
  void updateMoreGames(int dt);
  // An icon menu page's update (13, 14): `ready` lets phase 2 enter the
  // next state once the menu has closed.
  void updateIconMenuPage(int dt, bool ready);
  // The module is starting or shown.
  bool moreGamesActive() const;
  // Cancels the launch timer and drops the task and the timer.
  void releaseMoreGames();

  // ---- Career map and event select ----
  void initMapScreen();
  void initSectorSelect();
  void updateSectorSelect(int dt);
  void initEventSelect();
  void updateEventSelect(int dt);
  void renderEventSelect(midp::Graphics* g);
  void setEventSelectWindowValues();
  void resetEventSelectTrackDisplay();
  void updateEventSelectPlayMovie(int dt);
  void startRace(int type, bool resume);
  // (SceneMenuCareer.cpp) Start-point textures: career sectors, sector 3.
  static constexpr int QUAD_STARTPOINT_CLEARED[2] = {110, 112};
  static constexpr int QUAD_STARTPOINT_INCOMPLETE[2] = {104, 107};
  static constexpr int EVENTS_PER_SECTOR_GROUP = 8;
  static constexpr int BONUS_SECTOR = 3;
  static constexpr int PROLOGUE_SECTOR = 4;
  static constexpr int PROLOGUE_CAR = 17;
  // Whether career sector i is open.
  bool sectorOpen(int sector) const;
  // The sector's remembered event slot (sectors 0-3), else null.
  int* rememberedEvent(int sector);
  // Where the map and event pages are in their entry or exit animations.
  int careerStep = 0;

  // ---- Text messages (SceneMenuMessages.cpp), leaderboard, game complete ----
  // The message window's page-turn animation.
  static constexpr int SMS_PAGE_ANIM = 98;
  // True while a text-message window is active.
  bool updateSMS(int dt);
  void checkSmsMessage(int k);
  void showSms(int textId, int a, int b);
  void updateBuyCarInitialSms(int dt);
  // (SceneMenuLeaderboard.cpp) The leaderboard: eight rows a page, in the
  // table's panel mesh; page 3 is the bonus sector's.
  static constexpr int LEADERBOARD_ROWS = 8;
  static constexpr int LEADERBOARD_PANEL_MESH = 361;
  static constexpr int LEADERBOARD_IN_ANIM = 120;
  static constexpr int LEADERBOARD_KEYS_ANIM = 96;
  static constexpr int LEADERBOARD_BONUS_SECTOR = 3;
  // Game complete: the text panel slides in at 900 pixels per 1024 ms.
  static constexpr int GAME_COMPLETE_GROUP = 12;
  static constexpr int GAME_COMPLETE_PANEL_MESH = 80;
  static constexpr int GAME_COMPLETE_PANEL_Y = 10;  // raw 16.16
  static constexpr int GAME_COMPLETE_ANIM = 34;
  static constexpr int GAME_COMPLETE_TEXT = 497;
  static constexpr int GAME_COMPLETE_FONT = 11;
  static constexpr int GAME_COMPLETE_WRAP = 340;
  static constexpr int GAME_COMPLETE_SPEED = 900 << 16;
  static constexpr int GAME_COMPLETE_WAIT_MS = 1000;
  static constexpr int GAME_COMPLETE_KEY_WAIT_MS = 700;
  // The events the leaderboard lists, and the (sector, event) of one.
  int leaderboardEventCount() const;
  bool leaderboardEvent(int index, int* sector, int* event) const;
  void placeGameCompletePanel(int x);
  void initLeaderboard();
  void updateLeaderboard(int dt);
  void renderLeaderboard(midp::Graphics* g);
  void initGameComplete();
  void updateGameComplete(int dt);
  void renderGameComplete(midp::Graphics* g);
  void uninitGameComplete();

  // ---- Touch input, choices and confirms ----
  // (SceneMenuInput.cpp, SceneMenuChoices.cpp)
  // Touches outside these margins reach free look and the previews.
  static constexpr int TOUCH_TOP_MARGIN = 90;
  static constexpr int TOUCH_BOTTOM_MARGIN = 50;
  // An event marker is hit within this many pixels of its centre.
  static constexpr int EVENT_MARKER_REACH = 25;
  // The suspension drag starts between the slider's two ends, which the
  // page places (310 and 314 are the soft keys' buttons).
  static constexpr int SUSPENSION_TRACK_TOP_MESH = 290;
  static constexpr int SUSPENSION_TRACK_BOTTOM_MESH = 291;
  // The paint page's handles: hue, saturation, value.
  static constexpr int PAINT_JOB_SLIDER_IDS[3] = {304, 306, 308};
  // Confirms: the text of each id (-1 none); 7 opens a decline window.
  static constexpr int CONFIRM_COUNT = 18;
  static const short CONFIRM_TEXTS[CONFIRM_COUNT];
  static constexpr int CONFIRM_Y = 64;
  static constexpr int CONFIRM_HEIGHT_MARGIN = 119;
  static constexpr int SOUND_PAID = 22;
  static constexpr int PAID_SOUND_DELAY_MS = 500;
  void processPointer(int type, int x, int y, int id, int taps);
  // The tap marker at a point.
  void showTapMarker(int x, int y);
  // The preview of states 30, 32 and 33: the next value other than the
  // installed one (with fewer than two items the value stays).
  void previewNextVisualValue(int x, int y);
  // Drags of the paint handles and the suspension (the tuner pages).
  void processPointerDragPaintJob(int x, int y);
  void processPointerDragSusHeight(int x, int y);
  void processMenuRight();
  void processMenuLeft();
  void processMenuSelect();
  void processMenuBack();
  void confirm(signed char id);
  void updateConfirm(int dt);
  void processActionConfirm(bool handled, bool yes);

  // ---- Car select, buying and selling ----
  void initializeCarSelect();
  void initStateCarSelect();
  void initMenuCarSelect();
  void initMenuCareerBuyCar();
  void initStateCareerBuyCar();
  void initStateCareerGarage();
  void setCarPrice(signed char car);
  void updateCarSelect(int dt);
  void updateCareerGarage(int dt);
  void updateBuyCar(int dt);
  void updateSellCar(int dt);
  void updateQuickRaceCarSelect(int dt);
  void renderCarWindow(midp::Graphics* g);
  void renderCarSelect(midp::Graphics* g);
  // (SceneMenuCarSelect.cpp) The carousel pages' money and price line.
  void renderCarPurseCostTextOnBacking(midp::Graphics* g);
  // The tuner pages' money line, and their item and cost line: secondText
  // 2 is none; cost -2 shows installedText, other negative costs nothing.
  void renderPurseCostTextOnBacking(midp::Graphics* g, int titleText, int secondText, int cost);
  // The line under a locked car: 495 while it is short of style points,
  // else 496 naming its unlock event; 0 for an unlocked car, -1 when the
  // event is not in the tables (no line).
  int carLockedLine(int car, SDKStringZel* out);
  // The buy (buy set) and sell pages' update.
  void updateCarPage(int dt, bool buy);

  // ---- Tuner shop and paint job ----
  void initCareerTunerShop();
  void initCareerTunerShopSubMenu();
  void initTunerShopPerformanceUpgrade();
  void initCareerTunerShopBodyKit();
  void initCareerTunerShopPaintJob();
  void initCareerTunerShopSpoiler();
  void initCareerTunerShopSusHeight();
  void initCareerTunerShopVinyls();
  void initCareerTunerShopWheels();
  void updateTunerShop(int dt);
  void updateTunerShopSubmenu(int dt);
  void updateTunerShopPerformanceUpgrade(int dt);
  void updateTunerShopVisualsMenu(int dt);
  void updateTunerShopPaintJob(int dt);
  void renderTunerShopPerformanceUpgrade(midp::Graphics* g);
  void renderCareerTunerShopVisualsCommon(midp::Graphics* g, int group, int value);
  void renderCareerTunerShopPaintJob(midp::Graphics* g);
  // (SceneMenuTuner.cpp) The upgrade pages' shared entry.
  void initCareerTunerShopUpgradeCommon();
  // (SceneMenuPaint.cpp) Integer conversions that truncate: h 0-359 (360
  // reads as 0), s and v 0-100, r, g, b 0-255.
  static void convertHSVtoRGB(int out[3], int h, int s, int v);
  static void convertRGBtoHSV(int out[3], int r, int g, int b);
  // The sliders' travel: top and bottom of a handle's centre (pixels).
  void paintJobSliderRange(int* top, int* bottom);
  // The colour the three handles give, as h, s, v.
  void paintJobSlidersHSV(int hsv[3]);
  void applyCarColorToPaintJobSliders();
  void applyCarColorToLastTunershopValue();
  void applyPaintJobSlidersToCarColor();
  void applyCarColorToSaturationBar();

  // ---- Garage ----
  // What the state machine asks of the 3D garage: its ready flag and
  // transition state (1 parked), its load, environment and drive-in.
  bool garageReady() const;
  int garageTransitionState() const;
  void garageLoad();
  void garageSetEnvironment(int environment);
  void garageDriveIn();

  // ---- Showroom camera ----
  // (SceneMenuCamera.cpp) A camera is six 16.16 values, look-from x, y, z
  // and look-at x, y, z, in the garage's units; the render transform scales
  // them by 8.
  static constexpr int CARCAMERA_POINTS = 11;
  static const int CARCAMERA_ANIMS[CARCAMERA_POINTS][6];
  // Modes (3 is not used).
  static constexpr int CAMERA_ORBIT = 0;
  static constexpr int CAMERA_FIXED = 1;
  static constexpr int CAMERA_FREE_LOOK = 2;
  static constexpr int CAMERA_LINEAR = 4;
  static constexpr int CAMERA_AROUND = 5;
  static constexpr int CAMERA_OVER = 6;
  static constexpr int CAMERA_ORBIT_RATE = 6;  // 16.16 radians per ms
  static constexpr int CAMERA_FILTER_RATE = 983;
  static constexpr int CAMERA_RENDER_SCALE = 8;
  // Point 10, the wheel view: aimed at the car's locator 32 (x 0.128, y
  // lifted by 5.2 x 0.1 first), or at the fallback without one.
  static constexpr int CAMERA_WHEEL_POINT = 10;
  static constexpr int CAMERA_WHEEL_LOCATOR = 32;
  static constexpr int CAMERA_LOCATOR_SCALE = 8388;
  static constexpr int CAMERA_LOCATOR_LIFT = 340787;
  static constexpr int CAMERA_WHEEL_FALLBACK[3] = {-9830, 3276, 17039};
  // Both ends beyond these on one side of the car: the linear path.
  static constexpr int CAMERA_SIDE_X = 16384;
  static constexpr int CAMERA_SIDE_Z = 32768;
  static constexpr int CAMERA_MS_PER_UNIT_LINEAR = 200 << 16;
  static constexpr int CAMERA_MIN_LINEAR_MS = 200;
  static constexpr int CAMERA_AROUND_MS = 750;
  static constexpr int CAMERA_MS_PER_UNIT_OVER = 500 << 16;
  static constexpr int CAMERA_OVER_LIFT = 1258240;    // 19.2
  static constexpr int CAMERA_OVER_DIVISOR = 983040;  // 15.0
  // Free look: distances, elevations (degrees), gains and filter rates.
  static constexpr int FREE_LOOK_NEAR = 43253;
  static constexpr int FREE_LOOK_FAR = 81920;
  static constexpr int FREE_LOOK_TOGGLE = 62585;
  static constexpr int FREE_LOOK_TARGET_Y = 9830;
  static constexpr int FREE_LOOK_LOW = 5 << 16;
  static constexpr int FREE_LOOK_HIGH = 45 << 16;
  static constexpr int FREE_LOOK_SPIN_GAIN = 24 << 16;
  static constexpr int FREE_LOOK_TILT_GAIN = 4 << 16;
  static constexpr int FREE_LOOK_SPIN_MAX = 40 << 16;
  static constexpr int FREE_LOOK_SPIN_RATE = 163;
  static constexpr int FREE_LOOK_TILT_RATE = 9830;
  static constexpr int FREE_LOOK_DISTANCE_RATE = 98;
  static constexpr int FREE_LOOK_AIM_RATE = 98;

  // Advances the mode, filters the rendered camera towards the target and
  // builds carCameraTransform (turned 90 degrees about z) and
  // carViewTransform (made when missing).
  void updateCamera(int dt);
  // Orbits the car; nothing when already orbiting with these values.
  void cameraRotate(bool immediate, int height, int lookHeight, int radius);
  // A point outside the table leaves the camera as it is.
  void cameraMoveToFixedPoint(int point, bool immediate);
  void cameraFreeLook();
  void updateCameraFreeLookInput(int dt);
  void updateCameraFreeLook(int dt);
  void initInterpolation();
  void initInterpolationLinear();
  void initInterpolationAround();
  void initInterpolationOver();
  void updateCameraInterpolatingLinear(int a, int b);
  void updateCameraInterpolatingAround(int a, int b);
  void updateCameraInterpolatingOver(int a, int b);
  static void calculateRotationPositionFromAzimuth(midp::array<int>& camera, int azimuth, int radius);
  static void convertLookFromToAngles(midp::array<int>& camera);
  static void convertLookAtToAngles(midp::array<int>& camera);
  bool isInFreeLookMenu();

  // ---- Car statistics ----
  // Slide-in animation of panel 0 and panel 1.
  static constexpr int CAR_STAT_TRANS_ANIM[2] = {51, 72};
  static constexpr int CAR_STAT_CLOSED = 0;
  static constexpr int CAR_STAT_OPENING = 1;
  static constexpr int CAR_STAT_OPEN = 2;
  static constexpr int CAR_STAT_CLOSING = 3;
  // (SceneMenuCarStats.cpp) Per panel: the overlay group, the mesh the
  // texts and bars are placed against, the bars' x offset from its left
  // edge and the bars' groups; the bar anims by panel x 20 + bar x 5 + k.
  static constexpr int CAR_STAT_BARS = 4;
  static constexpr int CAR_STAT_GROUP[2] = {19, 20};
  static constexpr int CAR_STAT_ORIENTATION_MESH[2] = {92, 125};
  static constexpr int CAR_STAT_X_OFFSET[2] = {102, 124};
  static constexpr int CAR_STAT_BAR_GROUPS[2][CAR_STAT_BARS] = {{25, 26, 27, 28}, {29, 30, 31, 32}};
  static constexpr int CAR_STAT_BEST = 0;
  static constexpr int CAR_STAT_STOCK = 1;
  static constexpr int CAR_STAT_FITTED = 2;
  static constexpr int CAR_STAT_PREVIEW = 3;
  static constexpr int CAR_STAT_HIGHLIGHT = 4;
  static constexpr int CAR_STAT_BAR_ANIMS[40] = {
      39, 40, 41, -1, -1, 42, 43, 44, -1, -1, 45, 46, 47, -1, -1, 48, 49, 50, -1, -1,
      52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71};
  // The bars' groups sit at these offsets from the mesh's y (anchor 18).
  static constexpr int CAR_STAT_BAR_Y[CAR_STAT_BARS] = {-20, -6, 8, 22};
  static constexpr int CAR_STAT_BAR_ANCHOR = 18;
  // The labels, top down, 15 right of the mesh's left edge.
  static constexpr int CAR_STAT_LABELS[CAR_STAT_BARS] = {300, 301, 303, 302};
  static constexpr int CAR_STAT_LABEL_Y[CAR_STAT_BARS] = {-16, -2, 12, 26};
  static constexpr int CAR_STAT_LABEL_X = 15;
  static constexpr int CAR_STAT_FONT = 1;
  static constexpr int CAR_STAT_LABEL_ANCHOR = 65;
  static constexpr int TUNER_TYPES = 2;
  // The performance page previews the next level; state 40 shows no padlock.
  static constexpr int STATE_PERFORMANCE_UPGRADE = 27;
  static constexpr int STATE_NO_PADLOCK = 40;

  // Poses every bar of the current panel for the car.
  void setCarStatsCar(int car);
  // Opens panel 1 for the performance page (refreshes it when open).
  void initCarUpgradeStats(int car);
  void updateCarStats(int dt);
  void renderCarStats(midp::Graphics* g);
  bool isCurrentCarOwned();
  // The padlock keyframe: 1 when the garage's car is locked (not in state 40).
  int showPadlock();
  bool selectedUpgradesLeft();
  // The group selected in the type's item list (-1 outside the types).
  int tunerSelectedGroup(int type) const;
  // Bar anim k of a bar on the current panel posed to a 16.16 fraction.
  void snapCarStatBar(int bar, int k, int value);

  // ---- Members ----

  // The two fingers on the free-look camera page: down, x, y of each, and
  // the first finger's press x, y and tap count.
  bool touchDown0 = false;
  int touchX0 = 0, touchY0 = 0;
  bool touchDown1 = false;
  int touchX1 = 0, touchY1 = 0;
  int pressX0 = 0, pressY0 = 0, pressTaps0 = 0;
  midp::array<short> mainMenu;
  midp::array<int> mainMenuIcons;
  midp::array<short> optionsMenu;
  midp::array<int> optionsMenuIcons;
  midp::array<short> garageMenu;
  midp::array<int> garageMenuIcons;
  // The carousel's list shares the array of one of the other two.
  midp::array<short> carList;
  midp::array<short> ownedCarList;
  midp::array<short> dealerCarList;
  midp::array<short> tunerShopMenu;
  midp::array<int> tunerShopMenuIcons;
  int phase = -1;
  int carBeforeFreeLook = 0;
  int state = -1;
  int nextState = -1;
  int prevState = -1;
  int stateTime = 0;
  int confirmId = -1;
  int pendingConfirmId = -1;
  int loadStep = -1;
  int startParam = 0;
  // Pool strings: 0-5 and 7-10 the event window's, 6 the price, 11 the money.
  SDKStringZel textBuffers[TEXT_BUFFERS];
  SDKStringZel installedText;
  // Made by the intro's entry, gone when the intro ends or the scene does.
  struct FlashingEffectsDelete {
    void operator()(FlashingEffects* f) const;
  };
  std::unique_ptr<FlashingEffects, FlashingEffectsDelete> flashingEffects;
  int priceLabelLength = 0;
  bool dealerEmpty = false;
  // The car window (referenced).
  m3g::Camera* carCamera = nullptr;
  m3g::Transform* carCameraTransform = nullptr;
  m3g::Transform* carViewTransform = nullptr;
  m3g::Background* carBackground = nullptr;
  int carViewport[4] = {0, 0, 0, 0};
  int carAspect = 0;
  int smoothLoadIndex = 0;
  bool logoQuadsLoaded = false;
  // The promotion module's launch (referenced).
  MoreGamesTask* moreGamesTask = nullptr;
  midp::Timer* moreGamesTimer = nullptr;
  bool smsPageTurned = false;
  // The showroom camera: six values each.
  midp::array<int> cameraCurrent;
  midp::array<int> cameraTarget;
  midp::array<int> interpStart;
  midp::array<int> interpEnd;
  int cameraAzimuth = 0;
  int cameraHeight = 0;
  int cameraLookHeight = 0;
  int curveQuadratic = 0;
  int curveLinear = 0;
  int freeLookSpin = 0;
  int freeLookSpinTarget = 0;
  int cameraRadius = 74711;
  int cameraMode = 1;
  int cameraNextMode = 1;
  int cameraTime = 0;
  int cameraDuration = 0;
  int cameraFixedPoint = 0;
  // The car statistic ranges (16.16): top speed, acceleration, handling.
  int topSpeedMin = 0, topSpeedMax = 0;
  int accelMin = 0, accelMax = 0;
  int handlingMin = 0, handlingMax = 0;
  int leaderboardPage = 0;
  int leaderboardPageCount = 0;
  bool smsOpen = false;
  int firstPointerId = -1;
  int carStatPanelState = CAR_STAT_CLOSED;
  int carStatPanel = 0;
  int tunerType = 0;
  int paintJobSlider = -1;
  // Referenced, and children of the overlay world.
  midp::array<m3g::Mesh*> paintJobBars;
  int suspensionDragY = -1;
  int suspensionDragStart = -1;
  int tunerValue = 0;
  int delayedSoundId = -1;
  int delayedSoundTime = 0;
  midp::array<int> eventPerSector;
  int gameCompleteStep = 0;
  int gameCompleteTime = 0;
  // The 3D garage; its destructor waits for a running car load.
  SceneMenuGarage garage;
  bool currentCarOwned = false;
  bool carMenuDragged = false;
  // What free look saw of the fingers last: their down flags, the first
  // finger's position and the distance between them.
  bool freeLookSeenDown0 = false;
  bool freeLookSeenDown1 = false;
  int freeLookLastX = 0, freeLookLastY = 0;
  float freeLookFingerDistance = 0.0f;
  // Each upgrade type's item list (the icon menu of its groups), made by
  // the tuner shop.
  midp::array<short> tunerTypeMenus[TUNER_TYPES];

  // Bit 4: the first-run prologue race has been started.
  static int m_startupStatesDone;

 private:
  std::atomic<int> frameWorkDue{0};
  std::atomic<bool> carSelectLoaded{false};
  // The loader was started (a thread made, or the inline steps begun).
  bool loaderStarted = false;
  // next_race of an announcement state 41 refused, so that it is told once.
  long long lanRefused = 0;
  bool stringsReleased = false;
};

MIDP_METACLASS(SceneMenuClass)

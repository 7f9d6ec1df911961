// The game's one canvas and the owner of everything the scenes share: the
// engine services (resources, 2D and 3D animations, the overlay quads, the
// tint overlay, sound and music), the data tables, the saved records and the
// current scene. The frame thread (AppEngineThread) drives it; the platform's
// main thread starts, pauses and ends it and delivers the pointer events.
//
// Every other class reaches it through AppEngine::getCanvas().
//
// The engine spans a few source files, one per concern:
//   AppEngine.cpp            construction, start-up, end, destruction, scenes
//   AppEngineFrame.cpp       the frame: update, paint, pause and resume
//   AppEngineInput.cpp       pointer queue, keys and swipes
//   AppEngineFades.cpp       fades and dimming
//   AppEngineUtils.cpp       random numbers and array helpers
//   AppEngineSceneGraph.cpp  scene-graph operations and the appearance library
//   AppEngineAudio.cpp       volumes, interface sounds, movies and their notice
//   AppEngineSettings.cpp    the settings record
//   AppEngineStrings.cpp     string buffers and formatters
//   AppEngineText.cpp        fonts, wrapped text and drawing text
//   AppEngineLoading.cpp     image groups and the loading screen
//   AppEngineSoftKeys.cpp    soft keys, the title bar and the tickers
//   AppEngineWindows.cpp     the dialog window
//   AppEngineLists.cpp       item lists
//   AppEngineIconMenu.cpp    the icon menu
//   AppEngineCarousel.cpp    the car carousel
// and the data areas add their own (the tables' loaders and getters).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/generic/AnimPlayer.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/AnimationManager3D.h"
#include "iphone/generic/JukeboxBGM.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/PostEffects.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/Canvas.h"
#include "iphone/microedition/JRandom.h"
#include "iphone/microedition/VectorSE.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/media/Player.h"
#include "iphone/zel_sdk/SDKStringZel.h"

class AppEngineThread;
class MovieListener;
class Scene;
class SceneMenu;
class TarvoApp;

class AppEngine : public midp::Canvas, public midp::PlayerListener {
 public:
  // Scene ids.
  static constexpr int SCENE_MENU = 0;
  static constexpr int SCENE_GAME = 1;

  // Resources read at start-up.
  static constexpr int VERSION_RESOURCE = 0;  // "version.bin"
  // Overlay groups loaded with the version text.
  static constexpr int STARTUP_QUAD_GROUP_A = 14;
  static constexpr int STARTUP_QUAD_GROUP_B = 15;

  // Input queues.
  static constexpr int POINTER_BUFFER_SIZE = 50;
  static constexpr int KEY_QUEUE_SIZE = 8;
  // Pointer event types.
  static constexpr int POINTER_PRESSED = 0;
  static constexpr int POINTER_DRAGGED = 1;
  static constexpr int POINTER_RELEASED = 2;
  // Key bits of the soft keys (a release of one clears keyCommands).
  static constexpr int KEY_SOFT_1 = 0x80000;
  static constexpr int KEY_SOFT_2 = 0x100000;
  static constexpr int KEY_SOFT_3 = 0x200000;

  // Fades.
  static constexpr int FADE_CLEAR = 0xFFFFFF;
  static constexpr int FADE_DIM_START = 0xAAAAAA;
  static constexpr int BACKGROUND_DIM = 0x888888;
  static constexpr int MAX_FRAME_DT = 135;

  // Makes a scene for an id, or null for none; tests install one to record
  // what the engine does. Without one the engine makes its own two scenes.
  using SceneFactory = std::function<Scene*(AppEngine* engine, int id)>;

  // ---- The MIDlet's engine (construction, start-up, end) ----

  // Makes the engine for the MIDlet and stores it in AppEngine_instance.
  // Called once, by the MIDlet's constructor.
  static void createAppEngine(TarvoApp* midlet);
  // The engine, or null before createAppEngine.
  static AppEngine* getCanvas();

  explicit AppEngine(TarvoApp* midlet);
  ~AppEngine() override;
  AppEngine(const AppEngine&) = delete;
  AppEngine& operator=(const AppEngine&) = delete;

  // The start-up loading sequence; run once by the first startApp, before
  // the frame thread exists (main thread).
  void start();
  // Reads the version text and loads the first overlay groups, once.
  void doStartupLoading();
  // Stops the game for good: no further frame, the scene ended, the records
  // saved, the media freed (main thread).
  void end();
  // Stops the frame thread, waits for it and drops the references between
  // the thread and the engine, so that the engine is destroyed on the
  // calling (main) thread. Called by the MIDlet before it lets the engine go.
  void shutdown();

  // ---- The frame (AppEngineFrame.cpp) ----

  // Sets running; makes the frame thread once (and starts it unless frames
  // are run by hand).
  void startThread();
  // One frame of the loop as the frame thread runs it after its timing:
  // nothing unless running and not paused; then the key buffer, update(dt),
  // the released keys cleared, and the paint unless running was cleared.
  void runFrame(int dt);
  void update(int dt);
  void paint(midp::Graphics* g) override;
  void pauseGame();
  void resumeGame();
  void showNotify() override;
  void hideNotify() override;
  bool isPaused() const { return paused.load(); }
  // Stops every sound and clears running (the frame loop goes on idle).
  void endGame();
  // Hooks the scenes call around their work; they do nothing.
  void timerBegin() {}
  void timerEnd(const char*) {}
  void timerEnd(const midp::String&) {}
  void requestGC(bool) {}

  // While set (before the first startApp), startThread makes the frame
  // thread but does not start it: a test runs the passes (and frames) itself.
  static void setManualFrames(bool manual);
  static bool manualFrames();

  // ---- Scenes ----

  // Asks for a switch at the start of the next update; a later request
  // replaces an earlier one.
  void changeScene(int id, int param);
  void changeScene(int id) { changeScene(id, -1); }
  // The switch itself (update only): the old scene ended and released, the
  // fade reset, the new scene made, referenced and started, keys cleared.
  void performChangeScene(int id, int param);
  // The current scene when it is the menu, else null.
  SceneMenu* getSceneMenu() const;
  // The factory of every engine's scenes (an empty one: the game's own).
  // Set it while no frame runs, before the launch.
  static void setSceneFactory(SceneFactory factory);

  // ---- Input (AppEngineInput.cpp) ----

  void pointerPressed(int x, int y, int pointer, int taps) override;
  void pointerDragged(int x, int y, int pointer) override;
  void pointerReleased(int x, int y, int pointer) override;
  // Queues one event (main thread); the 51st event of a buffer is dropped.
  void addPointerEvent(int type, int x, int y, int pointer, int taps);
  // Replays the queued events to the current scene (frame thread).
  void processPointerEvents();
  // Drops every queued event; a replay in progress ends after the current one.
  void clearPointerEvents();
  void keyPressed(int code) override;
  void keyReleased(int code) override;
  // Folds the queued releases into keysHeld and keyCommands; returns the
  // bits released.
  int updateKeyBuffer();
  // The bit of a key code, 0 for none.
  int keyBit(int code) const;
  void swipePress(int x, int y, int pointer);
  // 1 left, 2 right, 3 up, 4 down, 0 none.
  int swipeDrag(int x, int y, int pointer, int maxSlope, int minDx, int minDy);
  void swipeRelease(int x, int y, int pointer);
  void swipeReset() { swipePointer = -1; }
  bool isCheckingSwipe() const { return swipePointer != -1; }

  // ---- Fades (AppEngineFades.cpp) ----

  void startFadeOut();
  void startFadeOutDim();
  void startFadeIn();
  void stopFade();
  void setFadeStep(int step) { fadeStep = step; }
  bool isFading() const { return fading && !fadeReached; }
  bool isFadedOut() const { return (!fading || fadeReached) && fadeDirection == -1; }
  bool isFadedIn() const { return (!fading || fadeReached) && fadeDirection == 1; }
  bool fadeColourReached() const { return fadeReached; }
  // The fade's advance by one update, and its overlay and end test in paint.
  void advanceFade(int dt);
  void paintFade(midp::Graphics* g);
  // Draws the overlay once, now (the rectangle is not used).
  void renderFade(midp::Graphics* g, int blending, int colour, int x, int y, int w, int h);
  void renderBackgroundDim(midp::Graphics* g, bool unused);

  // ---- Utilities (AppEngineUtils.cpp) ----

  // min to max inclusive; min when max < min.
  int rand(int min, int max);
  // 0 to 99.
  int randPercent();
  // The first index from `start` whose element equals value, else -1.
  static int indexOf(int value, const midp::array<int>& a, int start);
  static int indexOf(int value, const midp::array<short>& a, int start);
  static int indexOf(int value, const midp::array<signed char>& a, int start);
  static int indexOf(int value, const midp::array<short>& a);
  static int indexOf(int value, const midp::array<signed char>& a);
  // Every element set to value, from the last down.
  static void fillArray(midp::array<int>& a, int value);
  static void fillArray(midp::array<short>& a, int value);
  static void fillArray(midp::array<signed char>& a, int value);
  static void fillArray(midp::array<bool>& a, bool value);
  // A new array with a copy of the elements.
  static midp::array<int> copyArray(const midp::array<int>& src);

  // ---- Scene-graph operations (AppEngineSceneGraph.cpp) ----
  // 16.16 arguments go to the scene-graph call of the same name unchanged.
  // The recursive operations visit every mesh below a node (the node
  // included), groups' children in order, and pass over other nodes, meshes
  // without an appearance on submesh 0 and missing textures.

  static constexpr int APPEARANCE_LIBRARY_RESOURCE = 6;  // "appearance_library.m3g"
  // Library entries: the object appearances by blending, the parts all cars
  // share, and car 0's four (car c's copies follow at + 4c).
  static constexpr int OBJECT_APPEARANCE_OPAQUE = 15;
  static constexpr int OBJECT_APPEARANCE_ADDITIVE = 16;
  static constexpr int OBJECT_APPEARANCE_ALPHA = 17;
  static constexpr int CAR_SHARED_FIRST = 18;
  static constexpr int CAR_SHARED_LAST = 24;
  static constexpr int CAR_APPEARANCE_FIRST = 29;
  static constexpr int CAR_APPEARANCES = 4;
  // 0.1 in 16.16, as the car models are scaled.
  static constexpr int CAR_SCALE = 6553;

  static void postRotatex(m3g::Transform* t, int angle, int ax, int ay, int az);
  static void postTranslatex(m3g::Transform* t, int x, int y, int z);
  static void postScalex(m3g::Transform* t, int sx, int sy, int sz);
  static void setScalex(m3g::Transformable* o, int s);
  // Nothing for a null.
  static void setScaleSafex(m3g::Transformable* o, int s);
  static void setScalex(m3g::Transformable* o, int sx, int sy, int sz);
  static void setOrientationx(m3g::Transformable* o, int angle, int ax, int ay, int az);
  static void setTranslationx(m3g::Transformable* o, int x, int y, int z);
  static void setPerspectivex(m3g::Camera* c, int fovy, int aspect, int near, int far);
  // CAR_SCALE on all three axes; nothing for a null.
  static void setScaleSafeByJSR184_CAR_SCALE(m3g::Transformable* o);
  m3g::Graphics3D* getGraphics3D() const { return graphics3D; }
  // t maps camera space to world space for a camera at the eye looking at
  // the target, world y up (16.16). Looking straight up or down, x is the
  // camera's side.
  static void helperCreateLookAtTransform(m3g::Transform* t, int ex, int ey, int ez, int tx, int ty, int tz);
  // The 4-component 16.16 vector v transformed in place.
  static void transformx(m3g::Transform* t, midp::array<int>& v);
  // v from the space of `from` to that of `to` (an ancestor or descendant).
  static void getTransformedPointx(m3g::Node* from, m3g::Node* to, midp::array<int>& v);
  // out = the camera's projection x inverse(camTransform x a -90 degree turn
  // about z): world to the landscape screen.
  static void helperWorldToScreenPrepTrans(m3g::Camera* cam, m3g::Transform* camTransform, m3g::Transform* out);
  // Loads the library (start-up, after the cars): the file's appearances by
  // index, then car c's copies of entries 29-32 for each further car.
  static void initAppearanceLibrary();
  // Takes the textures of both units off every library appearance.
  static void flushAppearanceLibrary();
  // Submesh 0 of every mesh gets the appearance, which takes over the old
  // one's unit-0 texture.
  static void helperApplyAppearance(m3g::Node* n, m3g::Appearance* a);
  static void helperApplyAppearance(m3g::Node* n, int index);
  // Entries 18-24 as they are, others the car's own copy.
  static void helperApplyCarAppearance(m3g::Node* n, int index, int car);
  // One copy of the entry, shared by every mesh below n.
  static void helperApplyUniqueAppearance(m3g::Node* n, int index);
  // Entry 15, 16 or 17 by the old appearance's blending (none, REPLACE;
  // ALPHA_ADD; ALPHA); other blendings are left alone.
  static void helperApplyObjectAppearance(m3g::Node* n);
  static void helperApplyColor(m3g::Node* n, int colour);
  static void helperApplyAlphax(m3g::Node* n, int alpha);
  // Every appearance but additive ones.
  static void helperApplyFog(m3g::Node* n, m3g::Fog* fog);
  static void helperApplyTexture(m3g::Node* n, m3g::Texture2D* tex);
  // A new modulating texture of the image; a null image removes unit 0's.
  static void helperApplyTexture(m3g::Node* n, m3g::Image2D* img);
  // The texture on unit 1; byte normals become its coordinates.
  static void helperApplyHemisphereMappedTexture(m3g::Node* n, m3g::Texture2D* tex);
  static void helperTransformHemisphereMap(m3g::Texture2D* tex, m3g::Transform* t);
  // Unit 0's texture of submesh 0 translated to (0, offset, 0).
  static void helperAdjustTextureCoords(m3g::Node* n, float offset);
  static void helperCommitMesh(m3g::Node* n);
  // n taken out of its group; returns n, which lives at least until the
  // next painted frame.
  static m3g::Node* helperOrphan(m3g::Node* n);
  // Held by paint for the whole frame and by every change above.
  static std::recursive_mutex& sceneGraphLock();
  // Keeps a reference to o until after the next painted frame (any thread).
  void releaseLater(midp::Object* o);
  void releaseDeferred();
  void releaseAppearanceLibrary();

  // ---- Audio and video (AppEngineAudio.cpp) ----

  // The interface sounds: media indices of sound group 1, in loading order.
  static constexpr int INTERFACE_SOUND_GROUP = 1;
  static constexpr int INTERFACE_SOUND_COUNT = 9;
  static const int INTERFACE_SOUNDS[INTERFACE_SOUND_COUNT];
  // The music reaches the sound manager at this share of musicVolume.
  static constexpr float MUSIC_VOLUME_SHARE = 0.75f;
  // Text of the notice shown once after a movie that ended while another
  // application's audio had been playing.
  static constexpr int NOTICE_TEXT = 424;
  // A cut-scene's movie starts after this pause (frame clock).
  static constexpr int CUTSCENE_MOVIE_DELAY_MS = 500;

  // Makes the player of a movie from its bundle file name (the caller's
  // reference), or null. Tests install one; an empty one restores
  // midp::Manager::createPlayer. Set it while no frame runs.
  using MoviePlayerFactory = std::function<midp::Player*(const char* fileName)>;
  static void setMoviePlayerFactory(MoviePlayerFactory factory);

  // musicVolume = v, the sound manager's music at v x 0.75.
  void setMusicVolume(float v);
  // soundVolume = v, the sound manager's effects at v.
  void setSoundVolume(float v);
  void loadSounds();
  void unloadSounds();
  void vibrate(int) {}
  void setVibrationEnabled(bool on) { vibrationEnabled = on; }
  // Suspends the music, stops every sound and starts the movie of the
  // resource; returns once the player has been started (frame thread).
  void playVideo(int resId);
  // A movie or its notice is on.
  bool isVideoPlaying() const { return videoPlaying.load() || noticeUp.load(); }
  // Plays the first movie step of cut-scene k of the event now raced, after
  // the pause; with onlyUnplayed, only a step not yet shown (which is then
  // marked shown). False, at once, when there is none.
  bool checkPlayCutsceneVideo(int k, bool onlyUnplayed);
  // The movie player's events (main thread): a "stopped" of the movie held
  // is handed to the next update.
  void playerUpdate(const midp::Player* player, const char* event, midp::Object* data) override;
  // Black over the whole canvas and the notice over it.
  void renderVideoNotification(midp::Graphics* g);
  // The frame's movie steps: the stop's work after a "stopped" (update,
  // first), the restart of a movie a pause stopped before it began (update),
  // and that stop (pauseGame).
  void finishStoppedMovie();
  void restartPendingMovie();
  void stopMovieForPause();
  // Closes and lets go of a movie still held (the end of the game).
  void releaseMovie();

  // ---- Settings ("gamesett", AppEngineSettings.cpp) ----

  static constexpr int SETTINGS_VERSION = 57;
  static constexpr int SETTINGS_RECORD_SIZE = 17;
  static constexpr float DEFAULT_SOUND_VOLUME = 0.7f;
  static constexpr float DEFAULT_MUSIC_VOLUME = 0.5f;
  // The text whose first letter, k or K, makes kilometres the default.
  static constexpr int UNITS_TEXT = 466;

  // The saved settings, or the defaults (then saved) when the record is
  // missing, of another version or not 17 bytes long.
  void loadRMSAppSettings();
  // True when the record reached the disk; else saveFailed is set.
  bool saveRMSAppSettings();
  // The defaults, handed to the sound manager; nothing is saved.
  void resetRMSAppSettings();
  bool areUnitsMiles() const { return unitsMiles; }
  void setUnitsMiles(bool miles) { unitsMiles = miles; }
  bool areCarMarkersEnabled() const { return carMarkersEnabled; }
  void setCarMarkersEnabled(bool on) { carMarkersEnabled = on; }
  bool isVibrationEnabled() const { return vibrationEnabled; }

  // ---- Game data (the data areas add their loaders and getters here) ----

  // Data tables (AppEngineData.cpp). Filled by start before the frame thread
  // exists, then only read. A missing or damaged file leaves its tables
  // empty (one line names it); an index outside a table answers 0, -1 or an
  // empty array, and the record getters a shared default record.

  void loadTrackData();
  void loadSplineData();
  void loadCarData();
  void loadObjectData();
  void loadEventSectorData();
  // Prints the sizes of the data tables, once per engine.
  void printDataTableSizes();

  // Cars.
  int getNumCars() const { return carTable.count(); }
  short getCarMakeStringID(short c) const;
  short getCarDescriptionStringID(int c) const;
  short getCarMeshChassisResID(int c) const;
  short getCarTextureResID(int c) const;
  short getCarTextureBodykitResID(int c) const;
  short getCarUnlockSector(int c) const;
  short getCarUnlockEvent(int c) const;
  int getRequiredStylePointsForCar(int c) const;
  int getCarPrice(int c) const;
  // True when (flags & mask) is not 0.
  bool getCarFlags(int c, int mask) const;
  int getCarDefaultColor(int c) const;
  int getCarDefaultWheelMeshId(int c) const;
  int getCarChassisYMinF(int c, bool bodyKit) const;
  int getCarChassisYMaxF(int c, bool bodyKit) const;
  int getCarParamSteeringInc(int c) const;
  int getCarParamRollOffset(int c) const;
  int getCarParamRollSlope(int c) const;
  int getCarParamRollSteer(int c) const;
  signed char getCarNumGears(int c) const;
  // The gear count of the career's active car.
  signed char getCarNumGears() const;
  int getCarGearAccel(int c, signed char g) const;
  int getCarGearMaxSpeed(int c, signed char g) const;
  // The car table's own arrays (shared): copy before changing.
  midp::array<int> getCarGearAccelData(int c) const;
  midp::array<int> getCarGearMaxSpeedData(int c) const;
  midp::array<int> getCarGearMinSpeedData(int c) const;
  int getCarEngineSoundHi(int c) const;
  int getCarEngineSoundMed(int c) const;
  int getCarEngineSoundLo(int c) const;

  // Sectors, events and cut-scenes.
  Sector* getSector(int s) const;
  Sector* getCurrentSector() const;
  Event* getEvent(int s, int e) const;
  Event* getCurrentEvent() const;
  int getCurrentEventType() const { return getCurrentEvent()->type; }
  signed char getEventCount(int s) const;
  Cutscene* getEventCutscene(int s, int e, int k) const;
  Cutscene* getCurrentEventCutscene(int k) const;
  static bool isRaceEvent(int type) { return eventdata::isRaceEvent(type); }
  static int getEventName(int type) { return eventdata::eventName(type); }
  // The once-per-type hint flags (types 0-9; false and nothing outside).
  bool getEventTypeHintShown(int type) const;
  void setEventTypeHintShown(int type);

  // Tracks, splines and track objects.
  void loadTrack(int t) { currentTrack = t; }
  int getCurrentTrack() const { return currentTrack; }
  int getTrackEnvironment() const;
  int getTrackEnvironmentResID() const;
  int getTrackEnvironmentMapResID() const;
  int getTrackSkyDomeGeomResID() const;
  int getTrackSkyDomeTextureResID() const;
  int getTrackFogColor() const;
  int getTrackDataResID() const;
  int getTrackFlags(int t) const;
  int getTrackDistance(int t) const;
  midp::array<midp::array<int> > getSplineNodes(int i) const;
  midp::array<int> getSplineBoundingBox(int i) const;
  int getObjectCarType(int i) const;
  int getObjectMesh(int i) const;
  int getObjectFlags(int i) const;
  int getObjectCost(int i) const;
  int getObjectWeight(int i) const;
  int getObjectHealthMultiplier(int i) const;
  int getObjectColor(int i) const;
  // The cache group of a resource (ResourceManager's cache asks for it, on
  // any thread).
  int getCacheFlags(int resourceId) const;

  // The tuner shop (AppEngineCareer.cpp). Indices outside the tables answer
  // 0 (levels, prices) or 1.0 (adjustments); changes then do nothing.
  void loadTunershopData();
  signed char getCarAccessoryLevel(int car, int type, int group) const;
  signed char getTunershopCurrentGroupLevel(int type, int group) const;
  int rmsGetCurrentCarBodyKit() const;
  int rmsGetCurrentCarWheelIndex() const;
  int getCarAccessoryCost(int car, int type, int group, int item) const;
  // Charges the item the level names and fits the level; a level naming no
  // item (level 0 in type 0 or group 0, or past the items) changes nothing.
  void purchaseCareerTunerAccessory(int car, int type, int group, signed char level);
  void sellBodyKit();
  int getCareerAccessoryAdjustment(int group, int car) const;
  int getMaxCareerAccessoryAdjustment(int group) const;
  int rmsGetCurrentCarSusHeight() const;
  bool rmsGetCurrentCarSusHeightSet() const;
  void rmsSetCurrentCarSusHeight(int height);

  // The career record.
  // The tables the record is laid out by.
  CareerData careerData();
  void resetRMSGameData();
  // True when the record reached the disk; else saveFailed is set. False,
  // writing nothing, before the default career exists.
  bool saveRMSGameData();
  // The saved career over the default one; a record that fails its checks
  // is kept in "gamedata.bak" and replaced by the defaults.
  void loadRMSGameData();
  bool rmsGameExists() const { return career.gameExists; }
  void rmsSetGameExists(bool exists) { career.gameExists = exists; }
  int rmsGetActiveCarIndex() const { return career.activeCar; }
  void rmsSetActiveCarIndex(signed char car) { career.activeCar = car; }
  int rmsGetCareerMoney() const { return career.money; }
  int rmsGetCareerStylepoints() const { return career.stylePoints; }
  bool rmsRaceInProgress() const { return career.raceInProgress != 0; }
  void rmsSetRaceInProgress(bool inProgress) { career.raceInProgress = inProgress ? 1 : 0; }

  // Career rules (AppEngineCareerRules.cpp). A sector, event, track, car or
  // slot outside its table answers 0, false or -1, and a change does
  // nothing.
  static const int CAREER_PROGRESSION[4 * 8];
  bool isEventUnlocked(int s, int e) const;
  int getEventClearedStatus(int s, int e) const;
  bool eventsCompletedInSector(int s) const;
  // Cleared events over the career sectors.
  int getEventClearedCount() const;
  // The first uncleared event of sector s (count - 1 when all are).
  int getEventClearedCount(int s) const;
  short getTotalEvents() const;
  short getTotalEventsAndDrift() const;
  int getNumSectorsInCareer() const { return sectors.length - 3; }
  int getNumSectorsInCareerIncludingBonuses() const { return sectors.length - 2; }
  int getCurrentIncompleteSectorIndex() const;
  int getFirstIncompleteEventIndex(int s) const;
  bool isGameFinished() const { return getEventClearedCount() > 23; }
  // Clears the event, adds the style points and saves the career.
  void setEventCleared(int s, int e, int stylePoints);
  int getCurrentRaceSectorIndex() const { return career.currentRaceSector; }
  // The sector; an event the new sector lacks becomes event 0.
  void setCurrentRaceSectorIndex(int s);
  int getCurrentRaceEventIndex() const { return career.currentRaceEvent; }
  // An event of the current sector.
  void setCurrentRaceEventIndex(int e);
  void setNextRaceNumLaps(int laps) { nextRaceLaps = static_cast<signed char>(laps); }
  int getNextRaceNumLaps() const { return nextRaceLaps; }
  // A cleared career event at random (event (0, 0) when none is).
  void setRandomCurrentRaceEvent();
  // The LAN race's opponent in a slot of event 0 of sector 4.
  void setMultiplayerOpponent(int slot, int car);
  // The purse; a quarter on a repeat until event (2, 7) is cleared.
  int getEventPurse(int s, int e) const;
  // Adds to the money, which stays at most 99999999.
  void awardCareerPrizeMoney(int amount);
  static bool isRecordBeaten(int type, int oldRecord, int newRecord);
  int getRecordForEvent(int s, int e) const;
  void submitBestLapTime(int ms);
  void submitBestRaceTime(int ms);
  void submitBestRaceSpeed(int value);
  void submitStylepoints(int points);
  void submitDriftEventScore(int score);
  int rmsGetTrackBestLapTime(int t) const;
  int rmsGetTrackBestRaceTime(int t) const;
  int rmsGetTrackBiggestStylepoints(int t) const;
  int rmsGetDriftEventScore(int i) const;

  // The garage and dealer. A purchase needs the car at the dealer and a
  // free garage slot, a sale an owned car; else nothing changes.
  bool careerCarOwned(signed char car) const;
  int getNthOwnedCar(signed char n) const;
  int getCareerNumCarsOwned() const { return career.ownedCount; }
  int getNumCarsBuyable() const;
  bool isCarUnlocked(int car) const;
  int numCarsUnlocked() const;
  void purchaseCareerCar(signed char car);
  void sellCareerCar(signed char car);
  int getCareerCarWorth(int car) const;
  // Removes the last occurrence, shifting the rest down; -1 at the end.
  static void removeCarFromList(midp::array<short>& list, signed char car);

  // The car now racing: the active car's steering and nitro, scaled by its
  // handling and nitro upgrades except in a hot-car event.
  void setRaceParameters(int mode);
  void setCarNowRacingParameters();
  bool isCurrentRaceCareer() const { return career.raceMode == 2; }
  int getCarNowRacingParamSteeringInc() const { return nowRacingSteeringInc; }
  int getCarNowRacingParamSteeringRecentreInc() const { return nowRacingSteeringRecentreInc; }
  int getCarNowRacingParamSteeringMax() const { return nowRacingSteeringMax; }
  int getCarNowRacingNitroExtra() const { return nowRacingNitroExtra; }
  signed char getCarNowRacingAccessoryLevel(int group) const;
  // 0 in a hot-car event.
  signed char getCarNowRacingNitroLevel() const;
  // 1.0 at level 0 or below, else item level - 1's adjustment (the last
  // item's past the items).
  int getUpgradeAdjustment(int group, int level) const;

  // ---- Members: the engine ----

  TarvoApp* midlet;  // not referenced
  AppEngineThread* thread;  // referenced
  // The hand-over between the main thread and the frame thread.
  std::atomic<bool> running;
  std::atomic<bool> updating;
  std::atomic<bool> painting;
  std::atomic<bool> paused;
  // Set by end: later pauses, resumes and shows reach neither the scene nor
  // the media.
  std::atomic<bool> ended;
  m3g::Graphics3D* graphics3D;
  midp::VectorSE<midp::Object> retainedObjects;

  // The embedded services, in construction order.
  ResourceManager resourceManager;
  AnimationManagerData animationData;
  AnimationManager3D animationManager3D;
  MediaManager* mediaManager;  // owned; made by start
  JukeboxBGM* jukebox;         // owned; made by start
  QuadEffectManager quadEffectManager;
  midp::JRandom random;

  SDKStringZel versionText;
  bool startupLoadingDone;
  PostEffects postEffects;

  // Scenes (frame thread).
  Scene* currentScene;  // referenced
  int currentSceneId;
  int pendingSceneId;
  int pendingSceneParam;

  // Pointer queue: filled on the main thread, replayed on the frame thread.
  // inputLock covers each append, the flip, the clearing and the key queue.
  std::mutex inputLock;
  int pointerWriteBuffer;
  std::atomic<int> pointerCounts[2];
  int pointerTypes[2][POINTER_BUFFER_SIZE];
  int pointerXs[2][POINTER_BUFFER_SIZE];
  int pointerYs[2][POINTER_BUFFER_SIZE];
  int pointerIds[2][POINTER_BUFFER_SIZE];
  int pointerTaps[2][POINTER_BUFFER_SIZE];
  // Keys: release entries (-bit), folded each frame.
  int keyQueue[KEY_QUEUE_SIZE];
  int keyQueueCount;
  int keysHeld;
  int keyCommands;
  // Swipes (frame thread).
  int swipePointer;
  int swipeStartX;
  int swipeStartY;

  // Fades (frame thread).
  bool fading;
  int fadeLevel;
  int fadeDirection;
  int fadeStep;
  bool fadeReached;

  float soundVolume;
  float musicVolume;

  // Movie state: the movie player held, and the post-movie notice, during
  // which pointer events reach no scene. movieLock covers the player and
  // the remembered flags, so that a stop's work, a pause's stop and a
  // pending restart never run together.
  std::recursive_mutex movieLock;
  midp::Player* moviePlayer;  // referenced
  std::atomic<bool> noticeUp;
  // What the movie players report to: it forwards to the engine until the
  // engine lets go of it, so that no player keeps the engine alive.
  MovieListener* movieListener = nullptr;  // referenced
  std::atomic<bool> videoPlaying{false};
  // Raised by playerUpdate for the movie held; the next update does the rest.
  std::atomic<bool> movieStopped{false};
  bool moviePending = false;
  int movieResId = -1;
  bool musicWasPlaying = false;
  bool savedMusicWasPlaying = false;
  bool otherAudioWasPlaying = false;
  bool noticeShown = false;
  // The notice window's text, -1 while none was opened.
  int noticeText = -1;

  // Settings (the volumes above are the other two).
  bool vibrationEnabled = true;
  bool carMarkersEnabled = true;
  bool unitsMiles = true;
  bool psaPageShown = false;
  int callToActionCount = 0;

  // The shared appearances, one reference each (null where the file has
  // none).
  midp::array<m3g::Appearance*> appearanceLibrary;
  // What releaseLater keeps.
  std::mutex laterLock;
  midp::VectorSE<midp::Object> laterReleases;

  // ---- Members: game data (the data areas add theirs here) ----

  CarTable carTable;
  TrackTable trackTable;
  SplineTable splineTable;
  ObjectTable objectTable;
  midp::array<Sector> sectors;
  // Answered for a sector, event or cut-scene outside the tables.
  Sector defaultSector;
  Event defaultEvent;
  Cutscene defaultCutscene;
  int currentTrack = 0;
  bool dataTableSizesPrinted = false;
  // The tuner catalogue, with every car's fitted levels.
  midp::array<UpgradeType> upgradeTypes;
  // The career ("gamedata"), with the current race and the hint flags.
  CareerRecord career;
  // Set by a save of either record that could not reach the disk.
  bool saveFailed = false;
  // Set when a failing career record could not be backed up: the career is
  // not saved in this run, so the old record stays.
  bool careerSaveBlocked = false;
  // The active car kept while the prologue race runs with car 17; the race
  // puts it back when the prologue ends.
  int savedCar = 0;
  signed char nextRaceLaps = 0;
  // The car now racing (all 0 until setCarNowRacingParameters).
  int nowRacingSteeringInc = 0;
  int nowRacingSteeringRecentreInc = 0;
  int nowRacingSteeringMax = 0;
  int nowRacingNitroExtra = 0;
  // The active car's gear tables with its top-speed and acceleration
  // upgrades, and its minimum speeds.
  midp::array<int> nowRacingGearAccel;
  midp::array<int> nowRacingGearMaxSpeed;
  midp::array<int> nowRacingGearMinSpeed;

  // ---- Text: string buffers and formatters (AppEngineStrings.cpp) ----

  static constexpr int STRING_POOL_SIZE = 25;
  static constexpr int STRING_POOL_CAPACITY = 75;
  static constexpr int NUMBER_STRING_CAPACITY = 12;
  static constexpr int TEXT_RING_SIZE = 10;
  // Texts of the formatters.
  static constexpr int TEXT_NO_RECORD = 105;
  static constexpr int TEXT_TIME_SEPARATOR = 106;
  static constexpr int TEXT_MONEY = 371;
  static constexpr int TEXT_THOUSANDS = 372;
  static constexpr int TEXT_DECIMAL_MARK = 488;

  // The pool of 25 writable strings of 75 characters and the 12-character
  // scratch string; once, at start-up.
  static void initTempStringBuffers();
  // A pool string, emptied; null while all 25 are lent.
  static SDKStringZel* getStringBuffer();
  // Returns the pool string sharing s's text data; any other string is
  // ignored.
  static void releaseStringBuffer(SDKStringZel& s);
  // Text id in the current language, in the next of ten ring slots: valid
  // until ten more calls. Ids 0 and 1 are the language's header strings.
  SDKStringZel getString(int textId);
  void copyString(SDKStringZel& out, int textId);
  // Appends what fits out's capacity (a read-only out takes nothing).
  void appendString(SDKStringZel& out, SDKStringZel& s);
  void appendString(SDKStringZel& out, const char* s);
  void appendString(SDKStringZel& out, int textId);
  // out = the decimal text (with text 372 after the billions, millions and
  // thousands digits when separators is set).
  void intToSDKString(int value, bool separators, SDKStringZel& out);
  void appendInt(SDKStringZel& out, int value);
  // Right-aligned in 3 characters, padded with spaces.
  void appendInt000(SDKStringZel& out, int value);
  // out = ["-"] text 371 with the amount (separated) in its placeholder.
  void moneyToSDKString(int amount, SDKStringZel& out);
  // out = [-][hh:]mm:ss[.f] with 0 to 3 decimals (more count as 3, fewer
  // as 0); empty when no pool string is free.
  void timeToSDKString(int ms, int decimals, SDKStringZel& out);
  // A saved record by event type: a time, money, points or text 105.
  void setRecordToString(SDKStringZel& out, int eventType, int record);
  void setRecordForEventToString(SDKStringZel& out, int sector, int event);

  // ---- Text: fonts and wrapped text (AppEngineText.cpp) ----

  static constexpr int FONT_COUNT = 15;
  static constexpr int TEXT_HEADER_RESOURCE = 537;  // "hdr"
  static constexpr int WRAP_TABLE_SIZE = 255;
  static constexpr int WRAP_CHUNKS = 4;
  static constexpr int WRAP_CHUNK_TABLE_SIZE = 10;
  // The text whose placeholder shows the version text.
  static constexpr int TEXT_VERSION = 34;
  // 0.35 in 16.16: font 12 is font 11's image dimmed by it.
  static constexpr int FONT_DIM_FACTOR = 22938;
  // Image and descriptor resources of each font (-1: another font's image).
  static const short FONT_IMAGES[FONT_COUNT];
  static const short FONT_DESCRIPTORS[FONT_COUNT];

  // Every byte of a resource file; empty when it cannot be opened.
  midp::array<signed char> loadBlock(short resourceId);
  // The text bank's header, language 0, the 15 fonts, chunk 1.
  void loadTextSDKStrings();
  void initWraps();
  // Wraps text textId (text 34 with the version text) into wrapText; lines
  // of `width` pixels, '|' breaking. The number of lines; 0 and nothing
  // changed for an id of 0 or less.
  int wrapString(int textId, int font, int width);
  short getNumWrappedLines() const;
  void drawWrappedString(midp::Graphics* g, int font, int x, int y, int anchor);
  // At most maxLines lines after line firstLine; anchor bit 16 centres the
  // block vertically on y.
  void drawPartWrappedString(midp::Graphics* g, int font, int x, int y, int anchor, int firstLine, int maxLines);
  // The same into chunk slot 0-3 (no version text).
  int wrapStringChunk(int chunk, int textId, int font, int width);
  short getNumWrappedLinesChunk(int chunk) const;
  void drawWrappedStringChunk(int chunk, midp::Graphics* g, int font, int x, int y, int anchor);
  // One line; anchor bit 16 centres the glyphs' height on y. A string
  // without storage, or a negative id, draws nothing.
  void drawString(midp::Graphics* g, SDKStringZel& text, int font, int x, int y, int anchor);
  void drawString(midp::Graphics* g, int textId, int font, int x, int y, int anchor);
  int getLineHeight(int font);
  int getLineHeightAllCaps(int font);
  // Makes font 0-14 current (another number keeps the current one).
  void setFont(int font);
  // The destructor's part: the font table emptied (the wrappers go with
  // retainedObjects) and the pool's strings deleted.
  void releaseText();

  // ---- Image groups and loading screens (AppEngineLoading.cpp) ----

  static constexpr int LOADING_GROUP = 71;
  static constexpr int LOADING_BAR_MESH = 377;
  static constexpr int LOADING_BAR_SCOPE = 128;
  static constexpr int LOADING_OVER_BAR_SCOPE = 256;
  static constexpr int LOADING_TIP_COUNT = 13;
  static constexpr int LOADING_SHOW_MS = 4000;
  static constexpr int LOADING_FADE_MS = 1000;
  static constexpr int LOADING_TEXT_FONT = 1;
  static constexpr int LOADING_TEXT_WIDTH = 200;
  // A call for an image the 2D layer does not know is tried this often.
  static constexpr int IMAGE_LOAD_ATTEMPTS = 3;
  // (image resource id, load-group mask) pairs, ended by a lone -1.
  static const long long IMAGE_IDS[];
  // (tip picture mesh, tip text id) of each tip.
  static const int LOADING_TUTES[LOADING_TIP_COUNT][2];

  void loadImages(unsigned long long mask);
  void unloadImages(unsigned long long mask);
  // Every image whose mask is not exactly 2.
  void unloadSceneGame();
  // A new image (the caller's): every channel, alpha too, times factor
  // (16.16, at most 1.0). Null for a null or empty image.
  midp::Image* copyImageDimmed(midp::Image* image, int factor);
  void initLoadingFixed(int textId);
  void initLoadingCycling(int tip);
  // From a random tip.
  void initLoadingCycling();
  void updateLoading(int dt);
  void renderLoading(midp::Graphics* g, int percent, int unused);
  void renderLoading(midp::Graphics* g, int percent) { renderLoading(g, percent, 0); }
  void doneLoading();

  // ---- Members: text and loading screens ----

  // The string pool (frame thread).
  SDKStringZel* tempStringBuffers[STRING_POOL_SIZE] = {};
  bool tempStringBufferInUse[STRING_POOL_SIZE] = {};
  int tempStringBufferNextFree = 0;
  SDKStringZel tempNumberString;
  SDKStringZel textRing[TEXT_RING_SIZE];
  int textRingIndex = 0;
  // The fonts by number; their wrappers in retainedObjects own them.
  void* fontTable[FONT_COUNT] = {};
  SDKStringZel wrapText;
  midp::array<short> wrapLineBreaks;
  SDKStringZel wrapChunkTexts[WRAP_CHUNKS];
  midp::array<short> wrapChunkLineBreaks[WRAP_CHUNKS];
  // The loading screen.
  int loadingTextId = 2;
  int loadingTip = -1;
  int loadingShowTimer = 0;
  int loadingFadeTimer = 0;

  // ---- UI: soft keys, title bar and tickers (AppEngineSoftKeys.cpp) ----
  // Soft-key commands are the bits 1, 2, 4, 8 and 16 (0 none); any other
  // value has no button: it shows nothing and hits nothing.

  static constexpr int SOFT_KEY_COMMANDS = 5;
  // Per command 1, 2, 4, 8, 16: slide (keyframe 1 shown, 0 hidden) and press
  // animations, touch mesh and press sound of group 1.
  static const int SOFT_KEY_SLIDE_ANIMS[SOFT_KEY_COMMANDS];
  static const int SOFT_KEY_PRESS_ANIMS[SOFT_KEY_COMMANDS];
  static const int SOFT_KEY_MESHES[SOFT_KEY_COMMANDS];
  static const int SOFT_KEY_SOUNDS[SOFT_KEY_COMMANDS];
  static constexpr int TITLE_GROUP = 55;
  static constexpr int TITLE_EMPTY_GROUP = 69;
  static constexpr int TITLE_ONLY_GROUP = 70;
  static constexpr int TITLE_TWO_LINE_MESH = 368;
  static constexpr int TITLE_ANCHOR_MESH = 371;
  static constexpr int TITLE_SLIDE_ANIM = 123;
  static constexpr int TITLE_FONT = 10;
  static constexpr int SUBTITLE_FONT = 9;
  static constexpr int TICKERS = 2;
  static constexpr int TICKER_DELAY_MS = 1500;
  static constexpr int TICKER_GAP = 20;

  // The index 0-4 of a command, -1 for a value without a button.
  static int softKeyIndex(int command);
  // Records the request and applies it.
  void setSoftKeys(int first, int second);
  // Leaves text-message mode (keys: nothing and 2) and applies the request.
  void unsetSMSKeys();
  void setSMSKeys();
  // Slides the buttons of the shown commands out and those wanted in; a key
  // whose press animation runs keeps its buttons until the press ends.
  void setRealSoftKeys();
  // Ends finished presses (and makes a swap deferred by one).
  void updateSoftKeys(int dt);
  bool isSoftKeysAnimating();
  // The command whose shown button lies under (x, y), its press started;
  // 0 for none, while a button slides or while its press runs.
  int getSoftKeyCommandIDAt(int x, int y);

  // Text ids; 2 = none.
  void initTitle(int title, int subtitle);
  void clearTitle();
  // Hides group 55 whenever the slide rests at keyframe 0.
  void updateTitle(int dt);
  void renderTitle(midp::Graphics* g);
  // Advances the two tickers (nothing draws them).
  void updateScrollers(long long dt);

  // The overlay's animation player, or null.
  AnimPlayerQuad* quadAnim(int anim);
  bool isQuadAnimPlaying(int anim);
  // The keyframe the player last reached or left (0 without a player).
  int quadAnimKeyframe(int anim);
  // stopMedia then playMedia at 100 of an interface sound.
  void restartInterfaceSound(int sound);
  void playInterfaceSound(int sound);

  // ---- Members: soft keys, title bar and tickers ----

  int softKeyRequested1 = 0;
  int softKeyRequested2 = 0;
  int softKeyShown1 = 0;
  int softKeyShown2 = 0;
  int softKeyPressed1 = 0;
  int softKeyPressed2 = 0;
  bool smsSoftKeys = false;
  int titleText = 2;
  int subtitleText = 2;
  // Text id (-1: the entry's own text), text, elapsed ms, width and offset
  // in pixels.
  int tickerTextId[TICKERS] = {-1, -1};
  SDKStringZel tickerText[TICKERS];
  long long tickerElapsed[TICKERS] = {};
  int tickerWidth[TICKERS] = {};
  int tickerOffset[TICKERS] = {};

  // ---- UI: the dialog window (AppEngineWindows.cpp) ----

  static constexpr int WINDOW_CLOSED = 0;
  static constexpr int WINDOW_OPEN = 1;
  static constexpr int WINDOW_OPENING = 2;
  static constexpr int WINDOW_CLOSING = 3;
  static constexpr int WINDOW_PORTRAIT_ENTERING = 4;
  static constexpr int WINDOW_MESSAGE_SHOWN = 5;
  static constexpr int WINDOW_PORTRAIT_LEAVING = 6;
  static constexpr int WINDOW_BUTTON_PRESSED = 7;
  // Flags of initWindow.
  static constexpr int WINDOW_WRAP = 1;
  static constexpr int WINDOW_PAGED = 2;
  static constexpr int WINDOW_COUNTER = 4;
  static constexpr int WINDOW_YES_BUTTON = 8;
  static constexpr int WINDOW_NO_BUTTON = 16;
  static constexpr int WINDOW_TITLE_STRIP = 32;
  static constexpr int WINDOW_EXTRA = 64;
  static constexpr int WINDOW_LAYER = 4;
  static constexpr int WINDOW_EXTRA_MESH = 352;
  static constexpr int WINDOW_BACKING_MESH = 353;
  static constexpr int WINDOW_TITLE_MESH = 354;
  static constexpr int WINDOW_YES_MESH = 355;
  static constexpr int WINDOW_NO_MESH = 358;
  static constexpr int WINDOW_YES_GROUP = 67;
  static constexpr int WINDOW_NO_GROUP = 68;
  static constexpr int PANEL_HEADER_MESH = 25;
  static constexpr int WINDOW_OPEN_ANIM = 119;
  static constexpr int WINDOW_YES_PRESS_ANIM = 117;
  static constexpr int WINDOW_NO_PRESS_ANIM = 118;
  static constexpr int WINDOW_FONT = 1;
  static constexpr int TEXT_PAGE = 110;
  static constexpr int TEXT_PAGE_OF = 111;
  static constexpr int PORTRAIT_LEAVE_ANIM = 16;
  static constexpr int PORTRAIT_ENTER_ANIM = 17;
  static constexpr int PORTRAIT_CHANGE_MS = 4000;
  static constexpr int SOUND_MESSAGE_OPEN = 19;
  static constexpr int SOUND_MESSAGE_NEXT = 20;
  static constexpr int SOUND_YES = 4;
  static constexpr int SOUND_NO = 5;
  // The page strings' room: more pages show 99.
  static constexpr int PAGE_DIGITS = 2;

  // Opens the window over (x, y, w, h) (the first two ints are not used);
  // text id 2: no text. A step list of which no step would be shown opens
  // nothing.
  void initWindow(int, int, int textId, const midp::array<CutsceneStep>& steps, int flags, int x, int y, int w, int h,
                  int textAnchor);
  // The openers.
  void initWindowSms(const midp::array<CutsceneStep>& steps, int ignored, bool skipRead);
  void initWindowMultiPageText(int a, int b, int textId);
  void initWindowMessageBox(int textId);
  void initWindowConfirm(int textId, int y, int h);
  void initWindowDecline(int textId, int y, int h);
  void initWindowStatsTitled(int lines, int font, int extra);
  void initWindowCarsUnlocked(int textId);
  void updateWindow(int dt);
  void renderWindow(midp::Graphics* g);
  // A release on a button of an open window.
  void windowPointerReleased(int x, int y);
  // The next page (cycling), or the next message.
  void nextPage();
  void clearWindow(bool immediate);
  // The first step from `from` a text-message window would show, else -1.
  static int findWindowStep(const midp::array<CutsceneStep>& steps, int from, bool skipRead);

  // ---- Members: the window ----

  int windowState = WINDOW_CLOSED;
  int windowAnswer = 0;
  int windowTextX = 0, windowTextY = 0, windowTextW = 0, windowTextH = 0;
  int windowTextAnchor = 0;
  int windowTextPointX = -1, windowTextPointY = -1;
  int windowCounterX = -1, windowCounterY = -1;
  int windowPage = -1, windowPageCount = -1, windowLinesPerPage = -1;
  SDKStringZel windowPageText;
  SDKStringZel windowPageCountText;
  midp::array<CutsceneStep> windowSteps;
  int windowStep = 0;
  int windowStepTimer = 0;
  bool windowSkipRead = false;
  int windowPortraitX = 0, windowPortraitY = 0;
  AnimPlayer windowPortrait;

  // ---- UI: item lists (AppEngineLists.cpp) ----
  // A list is capacity + 8 shorts: count, toggleable mask, toggled mask, 0,
  // selection, first visible row, rows, direction of the last move, then
  // the items (text ids, perhaps negated as a mark). Toggle states exist for
  // items 0-15; an append past the capacity does nothing, and moving the
  // selection of an empty list does nothing.

  static constexpr int MENU_HEADER = 8;
  static constexpr int MENU_COUNT = 0;
  static constexpr int MENU_TOGGLEABLE = 1;
  static constexpr int MENU_TOGGLED = 2;
  static constexpr int MENU_SELECTION = 4;
  static constexpr int MENU_FIRST_VISIBLE = 5;
  static constexpr int MENU_ROWS = 6;
  static constexpr int MENU_DIRECTION = 7;
  static constexpr int MENU_TOGGLE_BITS = 16;

  static midp::array<short> menuMake(int capacity);
  // Keeps the toggled mask.
  static void menuClear(midp::array<short>& list);
  static void menuAppendItem(midp::array<short>& list, int textId, bool toggleable, bool toggled);
  static void menuAppendItem(midp::array<short>& list, int textId);
  // Also stores value in element n of values (when it has one).
  static void menuAppendItem(midp::array<short>& list, int textId, midp::array<int>& values, int value);
  static short menuGetLength(const midp::array<short>& list);
  static short menuGetSelection(const midp::array<short>& list);
  // The selected item's absolute value (0 when the selection holds none).
  static short menuGetSelectedItem(const midp::array<short>& list);
  // Item i as stored (0 outside the list).
  static short menuGetItem(const midp::array<short>& list, int i);
  static void menuSetSelection(midp::array<short>& list, short index);
  static void menuSelectNext(midp::array<short>& list);
  static void menuSelectPrev(midp::array<short>& list);
  // The last item equal to textId as stored, else item 0.
  static void menuSelectFromString(midp::array<short>& list, short textId);
  static int menuItemIsToggled(const midp::array<short>& list, int i);
  static void menuSetItemToggled(midp::array<short>& list, int i, bool on);

  // ---- UI: the icon menu (AppEngineIconMenu.cpp) ----

  static constexpr int ICON_MENU_SLOTS = 6;
  static const int ICON_MENU_BUTTON_GROUPS[ICON_MENU_SLOTS];
  static const int ICON_MENU_BUTTON_MESHES[ICON_MENU_SLOTS];
  static const int ICON_MENU_ICON_MESHES[ICON_MENU_SLOTS];
  // By the number of buttons, 1-6 (-1 none).
  static const int ICON_MENU_SLIDE_ON_ANIMS[ICON_MENU_SLOTS];
  static const int ICON_MENU_SLIDE_OFF_ANIMS[ICON_MENU_SLOTS];
  static constexpr int ICON_MENU_CLOSED = 0;
  static constexpr int ICON_MENU_IDLE = 1;
  static constexpr int ICON_MENU_OPENING = 2;
  static constexpr int ICON_MENU_CLOSING = 3;
  static constexpr int ICON_MENU_CHOSEN = 4;
  static constexpr int ICON_MENU_PRESSED = 5;
  static constexpr int ICON_MENU_PRESSED_OFF = 6;
  static constexpr int ICON_MENU_GROUP = 51;
  static constexpr int ICON_MENU_STRIP_MESH = 329;
  static constexpr int ICON_MENU_HIGHLIGHT_GROUP = 57;
  static constexpr int ICON_MENU_BUBBLE_GROUP = 65;  // and 66, the second style
  static constexpr int ICON_MENU_RING_MESH = 330;    // and 331
  static constexpr int ICON_MENU_TAIL_MESH = 332;    // and 333
  static constexpr int ICON_MENU_BUBBLE_LEFT = 334;
  static constexpr int ICON_MENU_BUBBLE_MIDDLE = 335;
  static constexpr int ICON_MENU_BUBBLE_RIGHT = 336;
  static constexpr int ICON_MENU_BUBBLE_ANIM = 105;
  static constexpr int ICON_MENU_BACKDROP_ANIM = 106;
  static constexpr int ICON_MENU_FONT = 14;
  // The item whose highlight takes the second style.
  static constexpr int ICON_MENU_SECOND_STYLE_TEXT = 29;
  static constexpr int ICON_BUTTON_TEXTURE = 158;
  static constexpr int ICON_BUTTON_TEXTURE_ALT = 160;
  static constexpr int ICON_TEXTURE_ALT = 170;
  static constexpr int SOUND_ICON_NAVIGATE = 7;
  static constexpr int SOUND_ICON_OPEN = 14;
  static constexpr int SOUND_ICON_CLOSE = 15;

  // Opens the menu on the list's first 6 items, centred on row y (no items:
  // nothing opens).
  void initIconMenu(midp::array<short>& items, midp::array<int>& iconTextures, int y);
  // 1 in the one update that reports the chosen item (the selection).
  int updateIconMenu(int dt);
  void renderIconMenu(midp::Graphics* g);
  void iconMenuPressed(int x, int y, int pointer);
  void iconMenuDragged(int x, int y, int pointer);
  void iconMenuReleased(int x, int y, int pointer);
  // Highlights the button under (x, y) and lays out its bubble.
  void iconMenuProcessPointer(int x, int y);
  void clearIconMenu(int alsoBackdrop);

  // ---- UI: the car carousel (AppEngineCarousel.cpp) ----

  static constexpr int CAR_MENU_IDLE = 0;
  static constexpr int CAR_MENU_OPENING = 1;
  static constexpr int CAR_MENU_CLOSING = 2;
  static constexpr int CAR_MENU_CHOSEN = 3;
  static constexpr int CAR_MENU_CHOSEN_CLOSING = 4;
  static constexpr int CAR_MENU_ARMED = 5;
  static constexpr int CAR_MENU_DRAGGING = 6;
  static constexpr int CAR_MENU_SLIDING = 7;
  static constexpr int CAR_MENU_GROUP = 17;
  static constexpr int CAR_MENU_SELECT_MESH = 82;
  static constexpr int CAR_MENU_AREA_MESH = 84;
  static constexpr int CAR_MENU_SLIDE_ANIM = 35;
  static constexpr int CAR_MENU_SELECT_ANIM = 36;
  static constexpr int CAR_MENU_FLASH_ANIM = 37;
  static constexpr int CAR_MENU_TOP_SCOPE = 4096;
  static constexpr int CAR_MENU_DRAG_START = 15;
  static constexpr int CAR_MENU_AREA_PAD = 15;
  static constexpr int CAR_MENU_EASE = 327;

  // The slot spacing as drawn and slid, and as flung.
  int carMenuSpacing();
  int carMenuFlingSpacing();
  void initCarMenu(midp::array<short>& items, bool selectable);
  // 1 in the update in which a car has been chosen.
  int updateCarMenu(int dt);
  void renderCarMenu(midp::Graphics* g);
  // The cars drawn (at most 4) and their x, left to right; centre is the
  // slot of the selected car, -1 while the row moves.
  int carMenuRow(int cars[4], int xs[4], int* centre);
  void carMenuPressed(int x, int y, int pointer);
  void carMenuDragged(int x, int y, int pointer);
  // 0 nothing, 1 select tapped, 3 a drag ended.
  int carMenuReleased(int x, int y, int pointer);
  void carMenuSlideLeft();
  void carMenuSlideRight();
  void enableCarSelectButton(bool enable);
  void clearCarMenu();

  // ---- Members: lists, icon menu, carousel ----

  int iconMenuState = ICON_MENU_CLOSED;
  midp::array<short> iconMenuItems;
  int iconMenuPointer = -1;
  // The buttons shown (at most 6).
  int iconMenuCount = 0;
  int carMenuState = CAR_MENU_IDLE;
  midp::array<short> carMenuItems;
  int carMenuOffset = 0;
  int carMenuTarget = 0;
  int carMenuPointer = -1;
  int carMenuPressX = 0;
  bool carMenuSelectable = false;

 private:
  // The constructor's part of the data areas: the cache flags function.
  void initGameData();
  bool eventExists(int s, int e) const;
  static int cacheFlagsOfCanvas(int resourceId);
  void resetFade();
  Scene* makeScene(int id);
};

// The single engine, null until createAppEngine (and after its destruction).
extern AppEngine* AppEngine_instance;

// The game's two scenes, made in their own folders (menu/, race/), which the
// engine does not include.
Scene* newSceneMenu(AppEngine* engine);
Scene* newSceneGame(AppEngine* engine, AnimationManager3D& clips);
// The scene as the menu scene, or null when it is another.
SceneMenu* toSceneMenu(Scene* scene);

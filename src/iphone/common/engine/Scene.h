// The base of the game's two scenes, the menus (id 0) and the race (id 1).
// The engine drives whichever is current on its frame thread: it starts,
// pauses, resumes and ends it, hands it the held keys and the queued pointer
// events, updates it and has it render. A scene is the runnable of its own
// loader thread.
#pragma once

#include <atomic>

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/Thread.h"

class AppEngine;

class Scene : public midp::Runnable {
 public:
  // Not referenced: the engine outlives its scenes.
  explicit Scene(AppEngine* engine);
  ~Scene() override = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The loader thread's work; nothing here.
  void run() override {}
  MIDP_OBJECT_CLASS

  virtual void start(int param) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void end() = 0;
  virtual void render(midp::Graphics* g) = 0;
  virtual void processKeys(int keysHeld, int keyCommands) = 0;
  virtual void pointerDragged(int x, int y, int pointer) = 0;
  virtual void pointerPressed(int x, int y, int pointer, int taps) = 0;
  virtual void pointerReleased(int x, int y, int pointer) = 0;
  virtual void update(int dt) = 0;

  // ---- The volume sliders' overlay (SceneVolumes.cpp, frame thread) ----

  static constexpr int VOLUME_GROUP = 54;
  static constexpr int VOLUME_SLIDE_ANIM = 122;
  static constexpr int VOLUME_TITLE_GROUP = 55;
  static constexpr int VOLUME_TITLE_TEXT = 87;
  static constexpr int VOLUME_SUBTITLE_TEXT = 24;
  static constexpr int MUSIC_ROW_MESH = 362;
  static constexpr int MUSIC_BAR_MESH = 364;
  static constexpr int MUSIC_LABEL_TEXT = 455;
  static constexpr int SOUND_ROW_MESH = 365;
  static constexpr int SOUND_BAR_MESH = 367;
  static constexpr int SOUND_LABEL_TEXT = 454;
  static constexpr int VOLUME_BAR_SCOPE = 0x2000;
  // The band a press must land in, and where the sound slider's half begins.
  static constexpr int VOLUME_TOP = 224;
  static constexpr int VOLUME_BOTTOM = 300;
  static constexpr int VOLUME_SOUND_FROM = 262;
  // A slider's track: silent at x 203, full at 343.
  static constexpr int VOLUME_TRACK_LEFT = 203;
  static constexpr int VOLUME_TRACK_LENGTH = 140;
  // A bar is drawn in 20 steps of 7 pixels.
  static constexpr int VOLUME_STEPS = 20;
  static constexpr int VOLUME_STEP_WIDTH = 7;
  static constexpr int VOLUME_LABEL_FONT = 9;
  static constexpr int VOLUME_LABEL_X = 162;
  static constexpr int VOLUME_LABEL_ANCHOR = 18;
  // Sounds of group 1: the sample of a new effects level, the clicks.
  static constexpr int SOUND_SAMPLE = 23;
  static constexpr int SOUND_SELECT = 4;
  static constexpr int SOUND_NAVIGATE = 7;

  // Opens the overlay: group 54 shown, sliding in, with its title bar.
  void initVolumesState();
  // Closes it: sliding out, the title bar cleared; updateVolumes hides the
  // group once both have gone.
  void clearVolumesState();
  // type: AppEngine::POINTER_PRESSED, _DRAGGED or _RELEASED.
  void processPointerVolumes(int type, int x, int y, int pointer);
  void updateVolumes(int dt);
  void renderVolumes(midp::Graphics* g);
  // The slider level of a pointer at x: 0 to 1 along the track.
  static float volumeAt(int x);
  // The width of a bar at a volume: whole steps of 7 pixels.
  static int volumeBarWidth(float volume);
  // The labels show while the overlay does not slide.
  bool volumeLabelsShown() const;
  void playSoundSelect();
  void playSoundNavigate();

  AppEngine* engine;
  // Percentage published by the loader thread while it runs, read by the
  // frame thread.
  std::atomic<int> loadingProgress;
  // The volume sliders' overlay: the pointer holding a slider (-1 none),
  // which one (false music, true sound effects) and where it is.
  int volumePointer;
  bool volumeSlider;
  int volumeSliderX;
};

MIDP_METACLASS(SceneClass)

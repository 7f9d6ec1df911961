// The program's scene 1 until the race draws its world: it logs its lifecycle, fades
// in when it starts and shows the cycling loading screen while its loader
// thread steps a short simulated load; then it draws its backdrop with the
// current event's title, type, purse and record. A released touch fades it
// out and asks for the menu scene.
#pragma once

#include <atomic>

#include "iphone/common/engine/Scene.h"
#include "iphone/generic/AnimationManager3D.h"

class SceneGameDrive : public Scene {
 public:
  static constexpr int BACKDROP = 0x306030;
  static constexpr int BAND = 0x90C060;

  // The simulated load: one step after each update, so that it lasts the
  // same number of frames however fast the machine is.
  static constexpr int LOAD_STEPS = 15;
  // The event's texts: centred lines from this height down.
  static constexpr int EVENT_TEXT_TOP = 110;
  static constexpr int EVENT_TEXT_STEP = 28;
  static constexpr int EVENT_TEXT_ANCHOR = 2;  // centred on x, top on y
  // Fonts: large white title, medium grey type, medium orange purse, small
  // white record.
  static constexpr int TITLE_FONT = 11;
  static constexpr int TYPE_FONT = 6;
  static constexpr int PURSE_FONT = 5;
  static constexpr int RECORD_FONT = 1;
  // Once loaded, the event's lines stand in a statistics panel; the back
  // soft key (command 1) asks before the race is left.
  static constexpr int PANEL_LINES = 4;
  static constexpr int PANEL_FONT = 1;
  static constexpr int KEY_BACK = 1;
  static constexpr int LEAVE_QUESTION_TEXT = 435;
  static constexpr int CONFIRM_Y = 60;
  static constexpr int CONFIRM_HEIGHT = 200;

  SceneGameDrive(AppEngine* engine, AnimationManager3D& clips);
  // Waits for the loader thread.
  ~SceneGameDrive() override;
  MIDP_OBJECT_CLASS

  // The loader thread's work: the load's steps, publishing loadingProgress.
  void run() override;

  void start(int param) override;
  void pause() override;
  void resume() override;
  void end() override;
  void render(midp::Graphics* g) override;
  void processKeys(int, int) override {}
  void pointerDragged(int, int, int) override {}
  void pointerPressed(int, int, int, int) override {}
  void pointerReleased(int x, int y, int pointer) override;
  void update(int dt) override;

  AnimationManager3D& clips;
  // A release started the fade-out towards the menu scene.
  bool leaving;
  // The loader thread (referenced) until the frame that sees it done.
  midp::Thread* loader = nullptr;
  bool loaded = false;
  // The leave question is up.
  bool asking = false;
  // Updates seen by the loader thread, and its stop request.
  std::atomic<int> updatesSeen{0};
  std::atomic<bool> stopLoading{false};

 private:
  void joinLoader();
};

MIDP_METACLASS(SceneGameDriveClass)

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

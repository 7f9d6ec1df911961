// The race scene, scene 1. For now a stand-in: it draws its backdrop, logs
// its lifecycle, fades in when it starts, and a released touch fades it out
// and asks for the menu scene.
#pragma once

#include "iphone/common/engine/Scene.h"
#include "iphone/generic/AnimationManager3D.h"

class SceneGame : public Scene {
 public:
  static constexpr int BACKDROP = 0x306030;
  static constexpr int BAND = 0x90C060;

  SceneGame(AppEngine* engine, AnimationManager3D& clips);
  MIDP_OBJECT_CLASS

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
};

MIDP_METACLASS(SceneGameClass)

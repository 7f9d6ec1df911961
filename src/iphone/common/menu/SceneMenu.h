// The menu scene, scene 0. For now a stand-in: it draws its backdrop, logs
// its lifecycle, fades in when it starts, and a released touch fades it out
// and asks for the race scene.
#pragma once

#include "iphone/common/engine/Scene.h"

class SceneMenu : public Scene {
 public:
  static constexpr int BACKDROP = 0x203060;
  static constexpr int BAND = 0x5070B0;

  explicit SceneMenu(AppEngine* engine);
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

  // A release started the fade-out towards the race scene.
  bool leaving;
};

MIDP_METACLASS(SceneMenuClass)

// The module's view controller: its own window and GL view over the host's.
#pragma once

#include <cstdint>

#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "platform/gl/GLContext.h"
#include "platform/window/Window.h"

namespace moregames {

// Run-state bits.
enum : uint8_t {
  kMoreGames_StateShown = 1,
  kMoreGames_StateExit = 2,
  kMoreGames_StateTerminate = 4,
};

class MoreGames_Controller {
 public:
  MoreGames_Controller() = default;
  ~MoreGames_Controller();
  MoreGames_Controller(const MoreGames_Controller&) = delete;
  MoreGames_Controller& operator=(const MoreGames_Controller&) = delete;

  // Builds window and view for the host's frame; fatal when called twice
  // or when they cannot be made.
  bool initWithFrame(const platform::Rect& frame);
  // Key and visible, alpha 0.02, state cleared, the tick scheduled.
  void Enter();
  void Show();
  void Exit() { uiStateFlags |= kMoreGames_StateExit; }
  void Terminate() { uiStateFlags |= kMoreGames_StateTerminate; }
  void SwapBuffers();
  // Releases view and window and stops observing the application.
  void Release();
  void setMoreGamesContext();
  // The view's rotation for a device orientation, in radians.
  void setOrientation(int orientation);
  bool shouldAutorotateToInterfaceOrientation(int) const { return false; }

  platform::Window* oWindow = nullptr;
  MoreGames_AppEvents* opAppEvents = nullptr;  // owned by the window
  uint8_t bExitRequested = 0;
  uint8_t uiStateFlags = 0;
  float fRotation = 0;
  float fRotationDelta = 0;
  int oOrientation = 0;
  platform::gl::Context* oldContext = nullptr;

  // The view's opacity and clipping (the platform's views draw whole).
  float fViewAlpha = 1.0f;
  bool bClips = false;
  float fViewRotation = 0;  // radians

  // Called by Enter to schedule the tick; the lifecycle installs it.
  static void (*gTickScheduler)(MoreGames_Controller* controller);

 private:
  uint64_t m_activeObserver = 0;
};

}  // namespace moregames

/*
 * Holds the one controller of the module and forwards window calls to it. Setup creates the
 * controller; activation, deactivation, buffer swaps, bounds and point conversion then work on it
 * or on its view until Cleanup deletes it. Calls that need a window raise a fatal alert without
 * one, while Cleanup, MakeCurrent and the plain getters accept its absence.
 */
#include "MoreGames/Source/App/MoreGames_Window.h"

#include <cmath>

#include "MoreGames/Source/App/MoreGames_Controller.h"
#include "MoreGames/Source/Core/Core_Fatal.h"

namespace moregames {

namespace {
MoreGames_Controller* g_controller = nullptr;
bool g_fullScreen = false;

// Returns false only when an installed fatal handler comes back, since the default one exits;
// callers must still bail out then.
bool haveWindow(const char* text) {
  if (g_controller) return true;
  Core_FatalAlert(text);
  return false;
}
}  // namespace

void MoreGames_Window_Setup(const platform::Rect& frame, int orientation) {
  if (g_controller) {
    Core_FatalAlert("MoreGames_Window_Setup: expected uninitialized state");
    return;
  }
  const platform::Rect screen = platform::mainScreenBounds();
  // Areas are compared, not sides, so a rotated frame also matches: 480 x 320 and 320 x 480 both
  // give 153600.
  g_fullScreen = std::fabs(frame.width * frame.height) == std::fabs(screen.width * screen.height);
  g_controller = new MoreGames_Controller;
  // Stored ahead of initWithFrame so that the orientation is already set while the controller
  // initialises.
  g_controller->oOrientation = orientation;
  g_controller->initWithFrame(frame);
}

void MoreGames_Window_Cleanup() {
  if (!g_controller) return;
  // The global pointer stays valid during Release and is cleared last, so the getters still find
  // the controller while it releases.
  g_controller->Release();
  delete g_controller;
  g_controller = nullptr;
}

void MoreGames_Window_Activate() {
  if (haveWindow("MoreGames_Window_Activate: expected initialized state")) g_controller->Enter();
}

void MoreGames_Window_Deactivate(bool terminate) {
  if (!haveWindow("MoreGames_Window_Deactivate: expected initialized state")) return;
  if (terminate)
    g_controller->Terminate();
  else
    g_controller->Exit();
}

void MoreGames_Window_SwapBuffers() {
  if (haveWindow("MoreGames_Window_SwapBuffers: expected initialized state")) g_controller->SwapBuffers();
}

platform::Point MoreGames_Window_PointToView(const platform::Point& p) {
  if (!haveWindow("MoreGames_Window_PointToView: expected initialized state")) return {};
  // Without a view the bounds are zero and each coordinate scales to zero.
  const platform::Rect b = g_controller->opAppEvents ? g_controller->opAppEvents->bounds() : platform::Rect{};
  // The axes swap: Y, out of 320, gives the view's x and X, out of 480, its y. With a 320 x 480
  // view, (240, 40) becomes (-40, 240) for orientation 1 and (280, 240) for the default case.
  const double w = b.width, h = b.height, X = p.x, Y = p.y;
  switch (g_controller->oOrientation) {
    case 0:
    case 1: return {-w * Y / 320.0, h * X / 480.0};
    case 2: return {w * (320.0 - Y) / 320.0, -h * (480.0 - X) / 480.0};
    case 4: return {-w * Y / 320.0, -h * (480.0 - X) / 480.0};
    default: return {w * (320.0 - Y) / 320.0, h * X / 480.0};
  }
}

bool MoreGames_Window_IsFullScreen() { return g_fullScreen; }

platform::Rect MoreGames_Window_GetBounds() {
  if (!haveWindow("MoreGames_Window_GetBounds: expected initialized state")) return {};
  return g_controller->opAppEvents ? g_controller->opAppEvents->bounds() : platform::Rect{};
}

void MoreGames_Window_MakeCurrent() {
  if (g_controller && g_controller->opAppEvents) g_controller->opAppEvents->setCurrentContext();
}

MoreGames_Controller* MoreGames_Window_GetController() { return g_controller; }

MoreGames_AppEvents* MoreGames_Window_GetView() { return g_controller ? g_controller->opAppEvents : nullptr; }

}  // namespace moregames

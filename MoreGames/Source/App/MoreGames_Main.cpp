/*
 * Runs the module's life from start to close. MoreGames_Start stores the callback, sets up the
 * subsystems, loads the data and activates the window; a repeating timer then calls
 * MoreGames_Simulate, which moves the fade and runs MoreGames_Update under the module's GL
 * context. Stopping sends the closing event and asks for deactivation, and a later tick that finds
 * the terminate bit does the cleanup. The callback is cleared last, because the module counts as
 * active while it is stored.
 */
#include "MoreGames/Source/App/MoreGames_Main.h"

#include <algorithm>

#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/App/MoreGames_Carousel.h"
#include "MoreGames/Source/App/MoreGames_Controller.h"
#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Events.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Fonts.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Networking.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"
#include "platform/app/RunLoop.h"

namespace moregames {

namespace {

platform::TimerId g_tick = 0;
uint32_t g_bytesAtClose = 0;

void scheduleTick(MoreGames_Controller*) {
  // Drops an earlier timer first, so entering twice does not tick at double rate.
  if (g_tick) platform::RunLoop::main().invalidateTimer(g_tick);
  g_tick = platform::RunLoop::main().addTimer(kMoreGames_TickSeconds, true, [](platform::TimerId) { MoreGames_Simulate(); });
}

}  // namespace

bool MoreGames_Start(MoreGames_Callback callback, const char* dataPath, const platform::Rect& frame, int orientation,
                     uint16_t optionFlags, void* userData) {
  if (!callback || MoreGames_Events_GetCallback()) return false;
  MoreGames_Events_SetCallback(callback, userData);
  // Must follow the storing of the callback, or the host would miss this event.
  MoreGames_Events_Send(MoreGames_EventStarted, userData);
  MoreGames_Carousel().internet = false;
  MoreGames_ResetCarousel();
  MoreGames_Controller::gTickScheduler = scheduleTick;

  MoreGames_Window_Setup(frame, orientation);
  // Both ways out below put this context back, so the host's GL state is not left on the module's
  // context.
  platform::gl::Context* previous = platform::gl::Context::current();
  MoreGames_Window_MakeCurrent();
  Core_InitHandler();
  Core_Strings_Setup();
  Core_Rendering_Setup();
  Core_Fonts_ResetState();
  Core_Fonts_Setup();
  Core_StringViewSetup();
  MoreGames_Rendering_Setup();
  Core_NetworkingSetup();
  MoreGames_Carousel().internet = Core_NetworkingIsReady();

  const bool loaded = MoreGames_LoadResources(dataPath, optionFlags);
  // A load can succeed without its texture pack, so the textures are looked up by name. This needs
  // the pack to be in place when the load returns.
  const bool textures = loaded && Core_GetTexture("default") && Core_GetTexture("glow");
  if (!textures) {
    // Data never ends the program: missing interface textures fail the start.
    if (MoreGames_Resources_ErrorCount() == 0) MoreGames_Events_Send(MoreGames_EventError, nullptr);
    MoreGames_Events_Send(MoreGames_EventClosing, nullptr);
    MoreGames_Cleanup(false);
    MoreGames_Events_Send(MoreGames_EventClosed, nullptr);
    MoreGames_Events_SetCallback(nullptr, nullptr);
    if (previous)
      previous->makeCurrent();
    else
      platform::gl::Context::clearCurrent();
    return false;
  }
  MoreGames_SetupButtons();
  MoreGames_Window_Activate();
  if (previous)
    previous->makeCurrent();
  else
    platform::gl::Context::clearCurrent();
  return true;
}

void MoreGames_Update(float dt) {
  if (!MoreGames_Resources_IsReady()) return;
  MoreGames_HandleEvents(dt);
  if (!MoreGames_Resources_IsReady()) return;  // an action closed the module
  MoreGames_SimulateImages(dt);
  MoreGames_SimulateButtons(dt);
  MoreGames_Render();
  MoreGames_Window_SwapBuffers();
}

void MoreGames_Stop() {
  MoreGames_Events_Send(MoreGames_EventClosing, nullptr);
  if (MoreGames_Window_GetController()) MoreGames_Window_Deactivate(false);
}

void MoreGames_Terminate() {
  MoreGames_Events_Send(MoreGames_EventClosing, nullptr);
  if (MoreGames_Window_GetController()) MoreGames_Window_Deactivate(true);
}

void MoreGames_Cleanup(bool keepOnLink) {
  // The link is handed over first; the module then goes whole (the
  // desktop does not switch away from the game).
  (void)keepOnLink;
  MoreGames_ClearPendingLink(true);
  // Freeing textures needs the module's context current, and the window goes only after they are
  // freed.
  MoreGames_Window_MakeCurrent();
  MoreGames_FreeButtons();
  Core_NetworkingCleanUp();
  MoreGames_UnloadResources();
  Core_Strings_Cleanup();
  Core_Rendering_Cleanup();
  Core_StringViewCleanup();
  Core_Fonts_Cleanup();
  MoreGames_Window_Cleanup();
  // Must be read before the pool closes; what is still in use here was not returned by the cleanup
  // above.
  g_bytesAtClose = gCrs_MemMgr ? gCrs_MemMgr->inUse() : 0;
  if (g_bytesAtClose) Core_Log("MoreGames: %u bytes of the pool not returned\n", g_bytesAtClose);
  Core_MemoryClose();
  Core_ClearEvents();
}

void MoreGames_Simulate() {
  MoreGames_Controller* c = MoreGames_Window_GetController();
  if (!c) return;
  const float dt = kMoreGames_TickSeconds;
  // Tested before the exit bit, so a terminate request skips the fade.
  if (c->uiStateFlags & kMoreGames_StateTerminate) {
    if (g_tick) platform::RunLoop::main().invalidateTimer(g_tick);
    g_tick = 0;
    platform::gl::Context* old = c->oldContext;
    // Read before the cleanup, which zeroes the option flags and takes the window down.
    const bool restore = (MoreGames_GetOptionFlags() & kMoreGames_OptionRestoreContext) && old;
    MoreGames_Cleanup(!(c->uiStateFlags & kMoreGames_StateExit));
    if (restore && !old->makeCurrent()) MoreGames_Events_Send(MoreGames_EventError, nullptr);
    if (!restore) platform::gl::Context::clearCurrent();
    MoreGames_Events_Send(MoreGames_EventClosed, nullptr);
    // Comes after the closed event, which could not reach the host otherwise; from here a new
    // start is accepted.
    MoreGames_Events_SetCallback(nullptr, nullptr);
    return;
  }
  if (c->uiStateFlags & kMoreGames_StateExit) {
    // Loses 5/36 per tick, so a full view is gone after 8 ticks; the clamp makes the test against
    // 0 exact. The cleanup then waits for the next tick.
    c->fViewAlpha = std::max(c->fViewAlpha - 5 * dt, 0.0f);
    if (c->fViewAlpha == 0) c->uiStateFlags |= kMoreGames_StateTerminate;
  } else {
    // Gains 1/9 per tick: from 0.02 the view is full after 9 ticks, a quarter of a second. The
    // shown bit keeps the event from being sent again.
    if (c->fViewAlpha < 1.0f) c->fViewAlpha = std::min(c->fViewAlpha + 4 * dt, 1.0f);
    if (c->fViewAlpha == 1.0f && !(c->uiStateFlags & kMoreGames_StateShown)) {
      c->uiStateFlags |= kMoreGames_StateShown;
      MoreGames_Events_Send(MoreGames_EventShown, nullptr);
    }
  }
  MoreGames_Window_MakeCurrent();
  Core_StringViewUpdate(c->opAppEvents);
  MoreGames_Update(dt);
  platform::gl::Context::clearCurrent();
}

uint32_t MoreGames_BytesInUseAtLastClose() { return g_bytesAtClose; }

float MoreGames_GetAlpha() {
  MoreGames_Controller* c = MoreGames_Window_GetController();
  return c ? c->fViewAlpha : 0.0f;
}

}  // namespace moregames

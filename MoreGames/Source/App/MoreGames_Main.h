// The module's entry points for its host: start, the tick, stop and the
// events it sends.
#pragma once

#include <cstdint>

#include "MoreGames/Source/App/MoreGames_Events.h"
#include "platform/window/Geometry.h"

namespace moregames {

// Starts the module over the host: false when refused (no callback, or
// already active) or when the catalogue cannot be loaded.
bool MoreGames_Start(MoreGames_Callback callback, const char* dataPath, const platform::Rect& frame, int orientation,
                     uint16_t optionFlags, void* userData);
// One tick: events, carousel, buttons, rendering, present.
void MoreGames_Update(float dt);
// Event 5 and the fade-out exit.
void MoreGames_Stop();
// Event 5 and a close on the next tick without a fade.
void MoreGames_Terminate();
// Opens a stored link, then frees everything the module holds. keepOnLink
// is accepted for the host's calls but the module always cleans up fully.
void MoreGames_Cleanup(bool keepOnLink);

// The controller's tick (every 1/36 s with that fixed dt).
constexpr float kMoreGames_TickSeconds = 1.0f / 36.0f;
void MoreGames_Simulate();
// The pool's bytes in use when the last run closed it.
uint32_t MoreGames_BytesInUseAtLastClose();
// The module's view opacity (fades in and out).
float MoreGames_GetAlpha();

}  // namespace moregames

#include "iphone/zel_sdk/MoreGamesZel.h"

#include "MoreGames/Source/App/MoreGames_Main.h"

namespace {

// The game listens to none of the module's events.
void handleEvent(moregames::MoreGames_EventID, void*) {}

}  // namespace

bool MoreGamesZel_start() {
  return moregames::MoreGames_Start(handleEvent, "moregames", platform::Rect{0, 0, 320, 480}, 3, 6, nullptr);
}

bool MoreGamesZel_isActive() { return moregames::MoreGames_IsActive(); }

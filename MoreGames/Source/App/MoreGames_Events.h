// The events the module sends to its host, and the stored host callback:
// the module is active exactly while one is stored.
#pragma once

namespace moregames {

enum MoreGames_EventID {
  MoreGames_EventStarted = 1,
  MoreGames_EventShown = 2,
  MoreGames_EventMovieStart = 3,
  MoreGames_EventMovieEnd = 4,
  MoreGames_EventClosing = 5,
  MoreGames_EventClosed = 6,
  MoreGames_EventButton = 7,
  MoreGames_EventCardFlip = 8,
  MoreGames_EventCarouselMove = 9,
  MoreGames_EventLink = 10,
  MoreGames_EventError = 11,
};

using MoreGames_Callback = void (*)(MoreGames_EventID event, void* userData);

// A non-null userData replaces the stored one; then the callback (when one
// is stored) gets the event and the stored user data.
void MoreGames_Events_Send(MoreGames_EventID event, void* userData);
// True while a callback is stored; safe from any thread.
bool MoreGames_IsActive();
// Stores (or with null clears) the callback and the user data.
void MoreGames_Events_SetCallback(MoreGames_Callback callback, void* userData);
MoreGames_Callback MoreGames_Events_GetCallback();

}  // namespace moregames

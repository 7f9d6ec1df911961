// Full-screen movies from the bundle, one at a time.
#pragma once

#include "MoreGames/Source/Core/Core_FileIO.h"

namespace moregames {

// Plays the bundle's movie at `path` (a relative path) on the platform's
// movie player. False, and nothing else, while a movie plays. A missing
// file calls back 1 and gives false. At the end of playback the player goes
// and the callback gets 1 when the movie could not be played, else 0.
bool Core_PlayMovie(const char* path, Core_FileIOCallback callback);

// A movie player exists.
bool Core_IsMoviePlaying();

}  // namespace moregames

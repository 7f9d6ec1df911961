/*
 * Plays one bundle movie at a time, with g_movie both owning the player and marking that one
 * exists. Core_PlayMovie builds the controller, hooks movieDidFinish to the player and starts it;
 * movieDidFinish takes the controller down and passes the result to the caller's callback.
 */
#include "MoreGames/Source/Core/Core_Movie.h"

#include <memory>
#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/media/MoviePlayer.h"

namespace moregames {

namespace {

struct MoreGames_MovieController {
  std::unique_ptr<platform::media::MoviePlayer> opMoviePlayer;
  Core_FileIOCallback pCompletedCallback = nullptr;
};

MoreGames_MovieController* g_movie = nullptr;

void movieDidFinish(platform::media::MovieFinish why) {
  MoreGames_MovieController* m = g_movie;
  if (!m) return;
  // Cleared before the callback runs, so that the callback can start the next movie; otherwise
  // Core_PlayMovie would refuse it.
  g_movie = nullptr;
  Core_FileIOCallback callback = m->pCompletedCallback;
  delete m;  // the player's handler was copied before it was called
  if (callback) callback(why == platform::media::MovieFinish::Failed ? Core_FileIO_Failed : Core_FileIO_Complete);
}

}  // namespace

bool Core_PlayMovie(const char* path, Core_FileIOCallback callback) {
  if (g_movie) return false;
  const std::string file = (path && *path) ? platform::fs::pathInFolder(platform::fs::bundleFolder(), path) : "";
  if (file.empty() || !platform::fs::isFile(file)) {
    if (callback) callback(Core_FileIO_Failed);
    return false;
  }
  g_movie = new MoreGames_MovieController;
  g_movie->pCompletedCallback = callback;
  g_movie->opMoviePlayer = std::make_unique<platform::media::MoviePlayer>(file);
  g_movie->opMoviePlayer->setDidFinishHandler(movieDidFinish);
  g_movie->opMoviePlayer->play();
  return true;
}

bool Core_IsMoviePlaying() { return g_movie != nullptr; }

}  // namespace moregames

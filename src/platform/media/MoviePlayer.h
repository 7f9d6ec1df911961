// Full-screen movies: a movie file decoded with FFmpeg on a thread of its
// own, paced by its frame times, its current picture shown over the game at
// every present (window and headless alike) and its sound played on an
// output queue. A tap ends it. Its end, a stop, a tap or a failure is told
// once, on the main run loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/app/Clock.h"

namespace platform::media {

enum class MovieFinish { Ended, Stopped, Tapped, Failed };

class MoviePlayer {
 public:
  // A player for the movie file at `path`; the file is opened by play().
  explicit MoviePlayer(std::string path);
  // Stops playback; nothing is told afterwards.
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Called on the main run loop once the playing has finished.
  void setDidFinishHandler(std::function<void(MovieFinish)> handler);
  // Takes the screen (black until the first picture) and starts decoding.
  // A movie that cannot be played finishes with Failed. Once per player.
  void play();
  // Ends the playing (Stopped); nothing when it is not playing.
  void stop();
  // From play() until it has finished.
  bool isPlaying() const;
  // Pictures shown so far.
  int framesShown() const;

  // The time that paces every movie; null restores the system clock.
  static void setClock(Clock* clock);
  // A touch while a movie is on the screen belongs to the movie, and a
  // touch that ends (a tap) ends it. True when the touch was taken.
  static bool takeTouch(bool ended);
  // A movie is on the screen.
  static bool isShowing();

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace platform::media

// Full-screen movies; the only exclusive player. While it is started the
// registry pauses every other player and destroys the shared OpenAL context,
// and the movie does not begin before that context is gone. The movie itself
// belongs to the main thread: the player drives a small platform object,
// PlayerIPhone2, whose methods run there.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "iphone/microedition/media/Player.h"

namespace platform::media {
class MoviePlayer;
}

namespace midp {

class PlayerIPhoneVideo;

// The platform side of a movie (main thread). It holds a reference on its
// PlayerIPhoneVideo until it closes; the PlayerIPhoneVideo owns it.
class PlayerIPhone2 : public std::enable_shared_from_this<PlayerIPhone2> {
 public:
  // Keeps the movie's path and takes a reference on the player.
  static std::shared_ptr<PlayerIPhone2> initWithCppInterface(const std::string& url, PlayerIPhoneVideo* player);
  // Releases the player when it still holds it.
  ~PlayerIPhone2();
  PlayerIPhone2(const PlayerIPhone2&) = delete;
  PlayerIPhone2& operator=(const PlayerIPhone2&) = delete;

  // Makes the movie controller and listens for its end.
  void init();
  // Plays full screen over the game.
  void play();
  void stop();
  // Frees the controller; the first close tells the player "endOfMedia"
  // and "stopped" and releases it.
  void close();
  void moviePlayBackDidFinish();

  std::string resourceURL;

 private:
  PlayerIPhone2() = default;
  std::atomic<PlayerIPhoneVideo*> m_playeriphone{nullptr};
  std::unique_ptr<platform::media::MoviePlayer> mMoviePlayer;
};

class PlayerIPhoneVideo : public Player {
 public:
  // The movie file's path.
  explicit PlayerIPhoneVideo(const std::string& path);
  ~PlayerIPhoneVideo() override;

  // None: null for every name.
  Control* getControl(String* name) const override;
  bool isExclusive() const override { return true; }
  void update(bool) override {}
  // Drops the platform object; the state stays.
  void close() override;
  long long getDuration() const override { return 0; }
  long long getMediaTime() const override { return 0; }
  void prefetch() override;
  void realize() override;
  long long setMediaTime(long long) override { return 0; }
  // Raises "started" and returns at once; the movie begins on the main
  // thread once the shared OpenAL context is gone.
  void start() override;
  void stop() override;

  // The platform object raises its events through this.
  virtual void notifyListeners(const char* event, Object* data) const;

  // From start until the movie begins (or is given up because the player
  // was stopped meanwhile).
  std::atomic<bool> waiting;

 private:
  std::shared_ptr<PlayerIPhone2> movie() const;
  // On the main thread: plays, or closes a player stopped meanwhile; false
  // while the OpenAL context is still there.
  bool beginWhenAudioIsGone(const std::shared_ptr<PlayerIPhone2>& movie);

  mutable std::mutex m_movieLock;
  std::shared_ptr<PlayerIPhone2> movieObject;
};

}  // namespace midp

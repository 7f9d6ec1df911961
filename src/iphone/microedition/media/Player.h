// Media players: the five-state life cycle, listeners and named controls.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/VectorSE.h"
#include "iphone/microedition/media/Control.h"

namespace midp {

class Player;

class Controllable : public virtual Object {
 public:
  ~Controllable() override = default;
  // The player itself seen as the named control (no reference taken), or
  // null. The name is referenced for the call.
  virtual Control* getControl(String* name) const = 0;
};

class PlayerListener : public virtual Object {
 public:
  static const char* const STARTED;
  static const char* const STOPPED;
  static const char* const END_OF_MEDIA;
  static const char* const VOLUME_CHANGED;

  ~PlayerListener() override = default;
  // `event` is one of the four constants (the same pointer); `data` may be
  // null and is only valid during the call.
  virtual void playerUpdate(const Player* player, const char* event, Object* data) = 0;
};

class Player : public Controllable {
 public:
  static constexpr int UNREALIZED = 100;
  static constexpr int REALIZED = 200;
  static constexpr int PREFETCHED = 300;
  static constexpr int STARTED = 400;
  static constexpr int CLOSED = 0;

  Player();
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // True for a player that needs the audio hardware to itself.
  virtual bool isExclusive() const = 0;
  // Every 100 ms from the registry; the flag is true while some started
  // player is exclusive.
  virtual void update(bool exclusivePlaying) = 0;
  MIDP_OBJECT_CLASS
  virtual void close() = 0;
  // Microseconds.
  virtual long long getDuration() const = 0;
  virtual long long getMediaTime() const = 0;
  // Realizes an unrealized player.
  virtual void prefetch();
  virtual void realize() = 0;
  virtual void setLoopCount(int count);
  virtual int getLoopCount() const;
  // Returns the media time now in force.
  virtual long long setMediaTime(long long micros) = 0;
  // Prefetches an unrealized or realized player.
  virtual void start();
  // Realizes an unrealized player, then leaves the player REALIZED.
  virtual void stop();

  // Stores the state without checks or notifications.
  void stateTransition(int s) { state.store(s); }
  void setContentType(String* type);
  // Calls every listener's playerUpdate in order on the calling thread.
  void notifyListeners(const char* event, Object* data) const;
  // The same listener added twice is notified twice.
  void addPlayerListener(PlayerListener* listener);

  // Read directly by the registry and the sound manager from other threads.
  std::atomic<int> state;
  // 0 plays once, n > 0 n further times, negative without end.
  std::atomic<int> loopCount;
  String* contentType;
  VectorSE<PlayerListener> listeners;

 private:
  mutable std::mutex m_listenersLock;
};

MIDP_METACLASS(PlayerClass)

}  // namespace midp

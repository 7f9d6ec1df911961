// The game's sound manager: numbered groups of player slots, one slot per
// media index, with combined volumes, 3D placement, pitch and volume fades.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/Thread.h"
#include "iphone/microedition/VectorSE.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/media/Player.h"

class MediaManager;

class MediaManagerFadeListener {
 public:
  virtual ~MediaManagerFadeListener() = default;
  // On the fade's thread once the fade is over; `volume` is the target
  // truncated to an int.
  virtual void soundFadedTo(MediaManager* manager, int group, int media, int volume) = 0;
};

// The time base of fades: the wall clock and sleeping. Tests replace it.
class MediaFadeClock {
 public:
  virtual ~MediaFadeClock() = default;
  virtual long long currentTimeMillis() = 0;
  virtual void sleep(long ms) = 0;
  // The wall clock and the calling thread's sleep: what fades and the
  // jukebox use unless a test sets its own.
  static MediaFadeClock& system();
};

// One volume fade on a thread of its own, in 50 ms steps.
class MediaFadeThread : public midp::Thread {
 public:
  static constexpr int KIND_MASTER = 0;
  static constexpr int KIND_GROUP = 1;
  static constexpr int KIND_MEDIA = 2;

  MediaFadeThread(MediaManager* manager, int kind, int group, int media, float target, int duration,
                  MediaManagerFadeListener* listener);
  ~MediaFadeThread() override;
  void run() override;

  // The clock every fade uses; null restores the system clock.
  static void setClock(MediaFadeClock* clock);

  MediaManager* manager;
  int kind;
  int group;
  int media;
  float target;
  int duration;  // milliseconds
  MediaManagerFadeListener* listener;
};

class MediaManager {
 public:
  // Slots per group: the size of the media table.
  static constexpr int MEDIA_COUNT = 148;

  explicit MediaManager(int groups);
  // Frees every group's media, after waiting for the fades it started.
  virtual ~MediaManager();
  MediaManager(const MediaManager&) = delete;
  MediaManager& operator=(const MediaManager&) = delete;

  // g is a group (0 <= g < groups), m a media index (0 <= m < 148); where
  // noted, m = -1 means every slot of the group. Indexes are not checked.

  // A disabled group refuses playMedia.
  virtual void setGroupEnabled(int g, bool enabled);
  virtual bool isGroupEnabled(int g);
  // Makes the player of medium m in slot (g, m); true when it exists afterwards.
  virtual bool loadMedia(int g, int m, int unused);
  // (m or -1) closes and drops the players.
  virtual void freeMedia(int g, int m);
  // Starts medium m at `volume` (0..100) unless it is playing or the group is disabled.
  virtual void playMedia(int g, int m, int volume);
  // (m or -1) stops a playing sound; the stored volume becomes 0.
  virtual void pauseMedia(int g, int m);
  // (m or -1) stops a playing sound, sets its volume to 0 and rewinds it.
  virtual void stopMedia(int g, int m);
  virtual void freeAllMedia();
  virtual void pauseAllMedia();
  virtual void stopAllMedia();
  virtual void suspend() {}
  virtual void resume() {}
  virtual bool isMediaPlaying(int g, int m) const;
  virtual bool isMediaQueued(int g, int m) const;
  virtual bool isMediaPlayingOrQueued(int g, int m) const;
  // Master volume, 0..1.
  virtual void setVolume(float v);
  virtual float getVolume() const;
  // Group volume, 0..1.
  virtual void setGroupVolume(int g, float v);
  virtual float getGroupVolume(int g) const;
  // (m or -1) one sound's volume, 0..100.
  virtual void setMediaVolume(int g, int m, int v);
  virtual int getMediaVolume(int g, int m) const;
  // The class volumes, 0..1: music for the music group, SFX for the others.
  virtual void setMusicVolume(float v);
  virtual void setSFXVolume(float v);
  // (m or -1)
  virtual void setLoopCount(int g, int m, int count);
  // Microseconds; 0 for an empty slot.
  virtual long long getMediaTime(int g, int m) const;
  virtual long long getDuration(int g, int m) const;
  virtual void setMediaTime(int g, int m, long long micros) const;
  // (m or -1) through each player's position and pitch controls.
  virtual void setMediaPosition(int g, int m, float x, float y, float z);
  virtual void setMediaVelocity(int g, int m, float x, float y, float z);
  virtual void setMediaPositionAndVelocity(int g, int m, float x, float y, float z, float vx, float vy, float vz);
  virtual void setMediaPitchFactor(int g, int m, float factor);
  // Fades on threads of their own; earlier fades are not cancelled. A
  // duration of 0 or less sets the target at once.
  virtual void fadeVolumeTo(float target, int duration, MediaManagerFadeListener* listener);
  virtual void fadeGroupVolumeTo(int g, float target, int duration, MediaManagerFadeListener* listener);
  virtual void fadeMediaVolumeTo(int g, int m, float target, int duration, MediaManagerFadeListener* listener);

  void setMusicGroup(int g);
  int groupCount() const { return m_groups; }

  // The file name of medium m (0..147), or null when it has none: the
  // resource table's name for the medium's resource id
  // (ResourceManager::getMediaFileName) unless a test installs another
  // lookup; null restores the table's.
  using MediaFileNameLookup = const char* (*)(int media);
  static void setMediaFileNameLookup(MediaFileNameLookup lookup);
  static const char* mediaFileName(int media);

  std::atomic<float> masterVolume;
  std::atomic<float> musicVolume;
  std::atomic<int> musicGroup;
  std::atomic<float> sfxVolume;
  // The tables below are guarded by m_slotLock.
  midp::array<float> groupVolumes;
  midp::array<midp::array<int> > mediaVolumes;
  midp::VectorSE<midp::VectorSE<midp::Player> >* groupPlayers;
  midp::array<bool> groupEnabled;
  midp::String* volumeControlName;
  midp::String* positionControlName;
  midp::String* pitchControlName;
  // Serialises the three volume setters.
  midp::ThreadMutex* mutex;

 protected:
  // Puts `player` into slot (g, m) with one reference for the slot and
  // releases the slot's previous player.
  void storePlayer(int g, int m, midp::Player* player);

 private:
  friend class MediaFadeThread;

  // Players held for one operation on a range of slots.
  struct Held;
  // The loaded players of slot m (or every slot for -1) of group g, each
  // with a reference the caller releases; taken under m_slotLock.
  void holdPlayers(int g, int m, Held& out) const;
  midp::Player* holdPlayer(int g, int m) const;
  // Slot (g, m) exists; ids outside the tables name no player.
  bool validSlot(int g, int m) const;
  midp::Player* slotPlayer(int g, int m) const;
  float classVolume(int g) const;
  // Sets the loaded players of group g to the levels of the stored master,
  // group, class and media volumes; called with `mutex` held.
  void applyGroupVolume(int g);

  int m_groups;
  // Guards the slot tables, the stored volumes and the group switches. Held
  // only while they are read or written, never across a call to a player
  // or a listener.
  mutable std::recursive_mutex m_slotLock;
  // Fade threads started by this manager that have not ended yet.
  std::atomic<int> m_liveFades;
};

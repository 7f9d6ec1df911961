// The background music: a playlist of tracks of the sound manager's music
// group, played one after another without end from a random first one. Each
// track fades in over 1.5 s and, 1.5 s before its end, fades out; then the
// next starts. Suspending remembers the track and where it was; resuming
// starts it again there 500 ms later. A streamed track takes about 100 ms to
// start, so each start runs on a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/JRandom.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/VectorSE.h"

class JukeboxTrack : public midp::Object {
 public:
  JukeboxTrack(MediaManager* manager, int group, int media);
  // Stops and frees a started track.
  ~JukeboxTrack() override;
  MIDP_OBJECT_CLASS

  // Loads the track, seeks to `offset` microseconds (when not 0), plays it
  // at volume 0 and fades it in; only when it is not started. A start whose
  // request (`ticket`, from requestStart) was cancelled does nothing: the
  // track stays free. Ticket 0 starts unconditionally.
  void startTrack(int offset, int ticket = 0);
  // Stops and frees a started track.
  void stopTrack();

  // A ticket for a start to come.
  int requestStart();
  // Every start requested so far is dropped (when it has not begun).
  void cancelStarts();
  // Starts requested whose thread has not finished.
  int pendingStarts() const { return m_pendingStarts.load(); }

  MediaManager* manager;
  int group;
  int media;
  std::atomic<bool> started;
  std::atomic<int> duration;  // microseconds, -1 until known

  // Held around every start and stop of any track.
  static std::atomic<bool> m_threadLock;

 private:
  friend class TrackStartThread;
  std::atomic<int> m_requested{0};
  std::atomic<int> m_cancelled{0};
  std::atomic<int> m_pendingStarts{0};
};

MIDP_METACLASS(JukeboxTrackClass)

// Starts one track on a thread of its own; made, started and forgotten.
class TrackStartThread : public midp::Thread {
 public:
  // Holds a reference on the track until it is gone.
  TrackStartThread(JukeboxTrack* track, int offset);
  ~TrackStartThread() override;
  void run() override;

  JukeboxTrack* track;
  int offset;  // microseconds
  int ticket;
};

class JukeboxFadeRelay;

class JukeboxBGM : public MediaManagerFadeListener {
 public:
  // Suspended with an empty playlist: nothing plays until the first resume.
  JukeboxBGM(MediaManager* manager, int group);
  // Waits for track starts under way, then stops the playing track.
  ~JukeboxBGM() override;
  JukeboxBGM(const JukeboxBGM&) = delete;
  JukeboxBGM& operator=(const JukeboxBGM&) = delete;

  // The end of a fade (a fade thread).
  void soundFadedTo(MediaManager* manager, int group, int media, int volume) override;
  // Stops the playing track and remembers it and its position.
  virtual void suspend();
  // Starts the remembered track (or a random one) 500 ms from now.
  virtual void resume();

  // A track for that media index of the group.
  void addTrack(int media);
  // The playing track, or null.
  JukeboxTrack* getCurrentTrack() const;
  // Every frame (frame thread).
  void update();
  void nextTrack();
  void startNextTrack();

  // The time every jukebox uses (milliseconds); null restores the wall clock.
  static void setClock(MediaFadeClock* clock);

  // Guarded by m_lock.
  MediaManager* manager;
  midp::JRandom random;
  int group;
  midp::VectorSE<midp::Object> tracks;
  int currentIndex;
  JukeboxTrack* currentTrack;
  int nextIndex;
  bool suspended;
  int queuedIndex;
  int startOffset;  // microseconds
  long long switchTime;
  bool fading;

 private:
  static long long now();
  JukeboxTrack* trackAt(int index) const;
  void stopCurrentLocked();

  // The jukebox's one lock, always taken before the track spin lock.
  mutable std::recursive_mutex m_lock;
  bool m_destroying = false;
  // Fades report through it, so that a fade ending after the jukebox is gone
  // finds nobody.
  JukeboxFadeRelay* m_relay;
};

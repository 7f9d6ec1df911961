// The engine's audio and video: the two volumes, the interface sounds, the
// full-screen movies with the music's suspension around them, and the notice
// shown once after a movie that ended over another application's audio.
//
// The movie player reports its stop on the main thread; playerUpdate only
// raises movieStopped there, and the next update (frame thread) releases the
// player and resumes the music or opens the notice. movieLock keeps that
// work, a pause's stop of a movie that has not begun and its restart apart.
#include <atomic>
#include <cstdio>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"

const int AppEngine::INTERFACE_SOUNDS[INTERFACE_SOUND_COUNT] = {23, 4, 5, 7, 6, 19, 20, 14, 15};

// Forwards a movie player's events to the engine it was made for, until the
// engine detaches it. The player holds the relay, not the engine.
class MovieListener : public midp::PlayerListener {
 public:
  explicit MovieListener(AppEngine* engine) : m_engine(engine) {}
  midp::Class* getClass() const override { return nullptr; }
  void playerUpdate(const midp::Player* player, const char* event, midp::Object* data) override {
    if (AppEngine* e = m_engine.load()) e->playerUpdate(player, event, data);
  }
  void detach() { m_engine.store(nullptr); }

 private:
  std::atomic<AppEngine*> m_engine;
};

namespace {

AppEngine::MoviePlayerFactory& moviePlayerFactory() {
  static AppEngine::MoviePlayerFactory factory;
  return factory;
}

midp::Player* makeMoviePlayer(const char* name) {
  if (!name) return nullptr;
  if (moviePlayerFactory()) return moviePlayerFactory()(name);
  return midp::Manager::createPlayer(new midp::String(name));
}

}  // namespace

void AppEngine::setMoviePlayerFactory(MoviePlayerFactory factory) { moviePlayerFactory() = std::move(factory); }

// ---- Volumes and sounds ----

void AppEngine::setMusicVolume(float v) {
  musicVolume = v;
  if (mediaManager) mediaManager->setMusicVolume(v * MUSIC_VOLUME_SHARE);
}

void AppEngine::setSoundVolume(float v) {
  soundVolume = v;
  if (mediaManager) mediaManager->setSFXVolume(v);
}

void AppEngine::loadSounds() {
  if (!mediaManager) return;
  for (int m : INTERFACE_SOUNDS) mediaManager->loadMedia(INTERFACE_SOUND_GROUP, m, 1);
}

void AppEngine::unloadSounds() {
  if (!mediaManager) return;
  for (int m : INTERFACE_SOUNDS) mediaManager->freeMedia(INTERFACE_SOUND_GROUP, m);
}

// ---- Movies ----

void AppEngine::playVideo(int resId) {
  std::lock_guard<std::recursive_mutex> hold(movieLock);
  musicWasPlaying = jukebox && jukebox->getCurrentTrack() != nullptr;
  otherAudioWasPlaying = midp::Manager::isOtherAudioPlaying();
  if (jukebox) jukebox->suspend();
  if (mediaManager) mediaManager->stopAllMedia();

  // A movie still held (a second start before the first stopped) goes.
  if (moviePlayer) moviePlayer->close();
  midp::releaseRef(moviePlayer);
  movieStopped.store(false);
  moviePlayer = makeMoviePlayer(ResourceManager::getFileName(resId));
  videoPlaying.store(true);
  moviePending = false;
  movieResId = resId;
  if (!moviePlayer) {
    // Nothing to play: it ends at once, as a player that fails would.
    char line[96];
    std::snprintf(line, sizeof line, "AppEngine: the movie of resource %d cannot be played", resId);
    midp::System::println(line);
    movieStopped.store(true);
    return;
  }
  if (!movieListener) midp::setRef(movieListener, new MovieListener(this));
  moviePlayer->addPlayerListener(movieListener);
  // Raises "started" and returns; the movie shows on the main thread.
  moviePlayer->start();
}

bool AppEngine::checkPlayCutsceneVideo(int k, bool onlyUnplayed) {
  Cutscene* scene = getCurrentEventCutscene(k);
  int movie = -1;
  for (int i = 0; i < scene->steps.length; ++i) {
    CutsceneStep& step = scene->steps[i];
    if (step.kind != CutsceneStep::KIND_MOVIE || step.text == -1) continue;
    if (onlyUnplayed) {
      if (step.shown) continue;
      step.shown = true;
    }
    movie = step.text;
    break;
  }
  if (movie == -1) return false;
  AppEngineThread::clock().sleep(CUTSCENE_MOVIE_DELAY_MS);
  playVideo(movie);
  return true;
}

void AppEngine::playerUpdate(const midp::Player* player, const char* event, midp::Object*) {
  std::string line = "AppEngine::playerUpdate: ";
  line += event ? event : "";
  midp::System::println(line.c_str());
  if (event != midp::PlayerListener::STOPPED) return;
  std::lock_guard<std::recursive_mutex> hold(movieLock);
  // A player a pause let go may still report its stop: only the movie held
  // counts.
  if (player && player == moviePlayer) movieStopped.store(true);
}

void AppEngine::finishStoppedMovie() {
  if (!movieStopped.load()) return;
  std::lock_guard<std::recursive_mutex> hold(movieLock);
  if (!movieStopped.exchange(false)) return;
  midp::releaseRef(moviePlayer);
  if (musicWasPlaying) {
    if (jukebox) jukebox->resume();
  } else if (otherAudioWasPlaying && !noticeShown) {
    noticeText = NOTICE_TEXT;
    initWindowMessageBox(NOTICE_TEXT);
    resetFade();
    noticeUp.store(true);
    noticeShown = true;
  }
  videoPlaying.store(false);
}

void AppEngine::restartPendingMovie() {
  std::lock_guard<std::recursive_mutex> hold(movieLock);
  if (!moviePending) return;
  // The jukebox is suspended by now: playVideo would record no music.
  const bool music = savedMusicWasPlaying;
  playVideo(movieResId);
  musicWasPlaying = music;
}

void AppEngine::stopMovieForPause() {
  std::lock_guard<std::recursive_mutex> hold(movieLock);
  // Only a movie that has not begun to show (the shared OpenAL context is
  // still there) starts again; one showing plays on over the pause.
  if (!moviePlayer || !midp::PlayerIPhoneOpenAL::doesSharedContextExist()) return;
  moviePlayer->stop();
  videoPlaying.store(false);
  midp::releaseRef(moviePlayer);
  // Its stop, reported or not, is no longer the engine's business.
  movieStopped.store(false);
  moviePending = true;
  savedMusicWasPlaying = musicWasPlaying;
}

void AppEngine::renderVideoNotification(midp::Graphics* g) {
  g->setColor(0x000000);
  g->fillRect(0, 0, getWidth(), getHeight());
  renderWindow(g);
}

void AppEngine::releaseMovie() {
  std::lock_guard<std::recursive_mutex> hold(movieLock);
  if (movieListener) movieListener->detach();
  midp::releaseRef(movieListener);
  if (moviePlayer) moviePlayer->close();
  midp::releaseRef(moviePlayer);
  movieStopped.store(false);
  moviePending = false;
  videoPlaying.store(false);
}

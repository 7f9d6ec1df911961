#include "iphone/microedition/media/iphone/PlayerIPhoneVideo.h"

#include <functional>

#include "iphone/microedition/String.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "platform/app/Application.h"
#include "platform/app/RunLoop.h"
#include "platform/media/MoviePlayer.h"

namespace midp {

namespace {

// Runs `task` on the main thread: at once when called there, else posted.
// Nobody waits for the main thread here: it may itself be waiting for the
// caller (a pause or an end of the game during a movie start).
void onMain(std::function<void()> task) {
  platform::RunLoop& loop = platform::RunLoop::main();
  if (loop.isLoopThread())
    task();
  else
    loop.post(std::move(task));
}

// How often the main thread looks whether the OpenAL context has gone.
constexpr double kStartPollSeconds = 0.005;

}  // namespace

// ---- PlayerIPhone2

std::shared_ptr<PlayerIPhone2> PlayerIPhone2::initWithCppInterface(const std::string& url, PlayerIPhoneVideo* player) {
  std::shared_ptr<PlayerIPhone2> m(new PlayerIPhone2());
  m->resourceURL = url;
  if (player) player->_incRef();
  m->m_playeriphone.store(player);
  return m;
}

PlayerIPhone2::~PlayerIPhone2() {
  mMoviePlayer.reset();
  if (PlayerIPhoneVideo* p = m_playeriphone.exchange(nullptr)) DECREF(p);
}

void PlayerIPhone2::init() {
  if (mMoviePlayer) return;
  mMoviePlayer = std::make_unique<platform::media::MoviePlayer>(resourceURL);
  // No status bar to hide here. The picture is shown unscaled and a tap
  // ends the movie.
  std::weak_ptr<PlayerIPhone2> self = weak_from_this();
  mMoviePlayer->setDidFinishHandler([self](platform::media::MovieFinish) {
    if (std::shared_ptr<PlayerIPhone2> s = self.lock()) s->moviePlayBackDidFinish();
  });
}

void PlayerIPhone2::play() {
  if (platform::Application* app = platform::Application::shared()) app->setIdleTimerDisabled(false);
  init();
  mMoviePlayer->play();
}

void PlayerIPhone2::stop() {
  if (mMoviePlayer) mMoviePlayer->stop();
}

void PlayerIPhone2::moviePlayBackDidFinish() { close(); }

void PlayerIPhone2::close() {
  mMoviePlayer.reset();  // and with it the end notification
  if (platform::Application* app = platform::Application::shared()) app->setIdleTimerDisabled(false);
  if (PlayerIPhoneVideo* p = m_playeriphone.exchange(nullptr)) {
    p->notifyListeners(PlayerListener::END_OF_MEDIA, nullptr);
    p->notifyListeners(PlayerListener::STOPPED, nullptr);
    DECREF(p);
  }
}

// ---- PlayerIPhoneVideo

PlayerIPhoneVideo::PlayerIPhoneVideo(const std::string& path)
    : waiting(false), movieObject(PlayerIPhone2::initWithCppInterface(path, this)) {}

PlayerIPhoneVideo::~PlayerIPhoneVideo() { close(); }

std::shared_ptr<PlayerIPhone2> PlayerIPhoneVideo::movie() const {
  std::lock_guard<std::mutex> hold(m_movieLock);
  return movieObject;
}

void PlayerIPhoneVideo::notifyListeners(const char* event, Object* data) const { Player::notifyListeners(event, data); }

Control* PlayerIPhoneVideo::getControl(String* name) const {
  if (name) {
    name->_incRef();
    DECREF(name);
  }
  return nullptr;
}

void PlayerIPhoneVideo::realize() {
  if (state.load() != UNREALIZED) return;
  state.store(REALIZED);
  setContentType(new String("video/mp4"));
}

void PlayerIPhoneVideo::prefetch() {
  Player::prefetch();
  if (state.load() != REALIZED) return;
  if (std::shared_ptr<PlayerIPhone2> m = movie()) onMain([m] { m->init(); });
  state.store(PREFETCHED);
}

void PlayerIPhoneVideo::start() {
  int before = state.load();
  Player::start();
  if (before == STARTED) return;
  state.store(STARTED);
  notifyListeners(PlayerListener::STARTED, nullptr);
  std::shared_ptr<PlayerIPhone2> m = movie();
  if (!m) return;  // closed: there is nothing to show
  waiting.store(true);

  // The registry destroys the OpenAL context at its next update on the main
  // thread (within 100 ms) because this player is now started and
  // exclusive; the main thread then plays the movie.
  platform::RunLoop* loop = &platform::RunLoop::main();
  if (loop->isLoopThread() && beginWhenAudioIsGone(m)) return;
  _incRef();
  std::shared_ptr<PlayerIPhoneVideo> self(this, [](PlayerIPhoneVideo* p) { DECREF(p); });
  loop->post([self, m, loop] {
    if (self->beginWhenAudioIsGone(m)) return;
    loop->addTimer(kStartPollSeconds, true, [self, m, loop](platform::TimerId id) {
      if (self->beginWhenAudioIsGone(m)) loop->invalidateTimer(id);
    });
  });
}

bool PlayerIPhoneVideo::beginWhenAudioIsGone(const std::shared_ptr<PlayerIPhone2>& m) {
  if (state.load() != STARTED) {
    // Stopped while it waited: the platform object closes instead of playing.
    m->close();
  } else if (PlayerIPhoneOpenAL::doesSharedContextExist()) {
    return false;
  } else {
    m->play();
  }
  waiting.store(false);
  return true;
}

void PlayerIPhoneVideo::stop() {
  if (state.load() == STARTED) {
    if (std::shared_ptr<PlayerIPhone2> m = movie()) onMain([m] { m->stop(); });
  }
  Player::stop();
}

void PlayerIPhoneVideo::close() {
  std::shared_ptr<PlayerIPhone2> m;
  {
    std::lock_guard<std::mutex> hold(m_movieLock);
    m.swap(movieObject);
  }
  // Its last owner frees it, and with it its reference on this player.
}

}  // namespace midp

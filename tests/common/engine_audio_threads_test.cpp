// Movies between the engine's own frame thread and the main thread: stop
// events raised on the main thread while frames run, and pauses while a
// movie is held (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeMovie.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/microedition/media/Player.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "support/GameHarness.h"

namespace {

using enginetest::FakeMovie;

// Starts a movie in its update when asked (the frame thread).
class MovieScene : public Scene {
 public:
  explicit MovieScene(AppEngine* e) : Scene(e) {}
  void start(int) override {}
  void pause() override {}
  void resume() override {}
  void end() override {}
  void render(midp::Graphics*) override {}
  void processKeys(int, int) override {}
  void pointerPressed(int, int, int, int) override {}
  void pointerDragged(int, int, int) override {}
  void pointerReleased(int, int, int) override {}
  void update(int) override {
    if (wanted.exchange(false)) engine->playVideo(539);
    ++updates;
  }
  static std::atomic<bool> wanted;
  static std::atomic<int> updates;
};
std::atomic<bool> MovieScene::wanted{false};
std::atomic<int> MovieScene::updates{0};

template <typename F>
bool waitFor(F done) {
  for (int i = 0; i < 4000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace

TEST(EngineAudioThreads, StopEventsAndPausesWhileTheFrameThreadRuns) {
  std::mutex lock;
  std::vector<FakeMovie*> movies;
  AppEngine::setMoviePlayerFactory([&](const char*) -> midp::Player* {
    FakeMovie* m = new FakeMovie();
    m->_incRef();  // the engine's
    m->_incRef();  // the test's
    std::lock_guard<std::mutex> hold(lock);
    movies.push_back(m);
    return m;
  });
  AppEngine::setSceneFactory([](AppEngine* e, int) -> Scene* { return new MovieScene(e); });
  auto latest = [&]() -> FakeMovie* {
    std::lock_guard<std::mutex> hold(lock);
    return movies.empty() ? nullptr : movies.back();
  };
  auto count = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return movies.size();
  };
  {
    testsupport::GameHarness game(false);
    ASSERT_TRUE(game.launch());
    AppEngine* e = game.engine();
    ASSERT_TRUE(waitFor([] { return MovieScene::updates.load() > 0; }));
    midp::PlayerIPhoneOpenAL::createShared();
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      const size_t before = count();
      MovieScene::wanted.store(true);
      ASSERT_TRUE(waitFor([&] { return count() == before + 1 && e->isVideoPlaying(); }));
      if (i % 2 == 0) {
        // A pause before the movie has begun: the next update starts it again.
        game.resignActive();
        game.becomeActive();
        ASSERT_TRUE(waitFor([&] { return count() == before + 2 && e->isVideoPlaying(); }));
        // The stopped one's late report changes nothing.
        FakeMovie* stopped;
        {
          std::lock_guard<std::mutex> hold(lock);
          stopped = movies[before];
        }
        stopped->notifyListeners(midp::PlayerListener::STOPPED, nullptr);
      }
      latest()->notifyListeners(midp::PlayerListener::STOPPED, nullptr);
      ASSERT_TRUE(waitFor([&] { return !e->isVideoPlaying(); }));
    }
    game.terminate();
  }
  for (FakeMovie* m : movies) midp::DECREF(m);
  AppEngine::setMoviePlayerFactory(nullptr);
}

/*
 * Paces the engine's frames against a replaceable clock. run() repeats pass() until a stop is
 * requested; pass() takes its dt from schedule(), which may sleep first, and gives it to the
 * engine if one is still held.
 */
#include "iphone/common/engine/AppEngineThread.h"

#include <chrono>

#include "iphone/common/engine/AppEngine.h"

namespace {

class SystemFrameClock : public FrameClock {
 public:
  long long currentTimeMillis() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep(long ms) override { midp::Thread::sleep(ms); }
};

}  // namespace

FrameClock& FrameClock::system() {
  static SystemFrameClock clock;
  return clock;
}

std::atomic<FrameClock*> AppEngineThread::s_clock{nullptr};

void AppEngineThread::setClock(FrameClock* c) { s_clock.store(c); }

FrameClock& AppEngineThread::clock() {
  FrameClock* c = s_clock.load();
  return c ? *c : FrameClock::system();
}

AppEngineThread::AppEngineThread(AppEngine* e)
    : lastFrameTime(clock().currentTimeMillis()), engine(nullptr), stopRequested(false) {
  midp::setRef(engine, e);
}

AppEngineThread::~AppEngineThread() { releaseEngine(); }

void AppEngineThread::releaseEngine() { midp::releaseRef(engine); }

void AppEngineThread::run() {
  // The thread's own reference keeps the object alive through the loop. The release at the end may
  // delete it, so no member may be used after that.
  _incRef();
  while (!stopRequested.load()) pass();
  midp::DECREF(this);
}

int AppEngineThread::schedule() {
  FrameClock& c = clock();
  const long long now = c.currentTimeMillis();
  const int elapsed = static_cast<int>(now - lastFrameTime);
  if (elapsed <= 0) {
    c.sleep(FRAME_MS - 1);
  } else if (elapsed < FRAME_MS) {
    c.sleep(FRAME_MS - elapsed);
  } else {
    lastFrameTime = now;
    return elapsed;
  }
  // Moves on from the planned time, not the waking time, so late wake-ups do not add up: from
  // 1000, a call at 1010 sleeps 23 ms and plans 1033.
  lastFrameTime += FRAME_MS;
  return FRAME_MS;
}

void AppEngineThread::pass() {
  const int dt = schedule();
  if (engine) engine->runFrame(dt);
}

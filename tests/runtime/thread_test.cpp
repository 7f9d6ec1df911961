/*
 * Runs midp::Thread on real threads and checks its lifetime, restarts, sleeping, mutex and class,
 * and that an ended thread lets go of its GL context. Most lifetime tests share a Gate of flags
 * with a GatedThread, which reports that run began and then waits, so a test can look at the
 * thread at a known point before letting it end. The flags live outside the thread object, so its
 * destruction can still be seen after it is freed.
 */
#include "iphone/microedition/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "iphone/microedition/String.h"
#include "platform/gl/GLContext.h"
#include "platform/thread/NativeThread.h"

namespace {

using midp::Thread;

// Waits for a flag with 1 ms sleeps; gives up (fails the test) after 10 s.
bool eventually(const std::atomic<bool>& flag) {
  for (int i = 0; i < 10000 && !flag.load(); ++i) Thread::yield();
  return flag.load();
}

struct Gate {
  std::atomic<bool> open{false};
  std::atomic<bool> entered{false};
  std::atomic<bool> destroyed{false};
};

// A thread whose run waits until the test opens its gate.
struct GatedThread : Thread {
  explicit GatedThread(Gate& g) : gate(g) {}
  ~GatedThread() override { gate.destroyed = true; }
  void run() override {
    gate.entered = true;
    while (!gate.open) Thread::yield();
  }
  // A reference, so the gate must outlive the thread object, whose destructor writes to it.
  Gate& gate;
};

TEST(ThreadLifetime, ReleasedRightAfterStartLivesUntilRunReturns) {
  Gate gate;
  auto* t = new GatedThread(gate);
  t->_incRef();
  t->start();
  // Holds as soon as start returns, whether or not run has been entered yet.
  EXPECT_TRUE(t->isAlive());
  midp::DECREF(t);  // the owner lets go at once
  ASSERT_TRUE(eventually(gate.entered));
  // The gate is still closed, so run cannot have returned and the thread must stay alive without
  // the owner's reference.
  EXPECT_FALSE(gate.destroyed);
  gate.open = true;
  EXPECT_TRUE(eventually(gate.destroyed));
}

TEST(ThreadLifetime, NeverHeldAtAllStillRunsAndIsFreed) {
  Gate gate;
  // Opened beforehand, so run returns as soon as it is entered; with no pointer kept, the gate
  // alone shows the end.
  gate.open = true;
  (new GatedThread(gate))->start();
  EXPECT_TRUE(eventually(gate.destroyed));
}

TEST(ThreadLifetime, JoinWaitsForRunAndReturnsAtOnceWhenNeverStarted) {
  Gate gate;
  GatedThread never(gate);
  never.join();
  EXPECT_FALSE(never.isAlive());

  auto* t = new GatedThread(gate);
  t->_incRef();
  t->start();
  std::atomic<bool> joined{false};
  std::thread joiner([&] {
    t->join();
    joined = true;
  });
  ASSERT_TRUE(eventually(gate.entered));
  EXPECT_FALSE(joined);
  gate.open = true;
  joiner.join();
  // The joiner ends only after t->join() has returned, so the thread must be dead by now.
  EXPECT_FALSE(t->isAlive());
  midp::DECREF(t);
}

TEST(ThreadLifetime, RunsItsTargetAndCanStartAgain) {
  struct Counter : midp::Runnable {
    midp::Class* getClass() const override { return nullptr; }
    void run() override { ++runs; }
    std::atomic<int> runs{0};
  };
  auto* target = new Counter();
  target->_incRef();
  {
    Thread* t = new Thread(target);
    t->_incRef();
    // One reference is the test's, the other the thread's own.
    EXPECT_EQ(target->getRefCount(), 2);
    for (int i = 1; i <= 3; ++i) {
      t->start();
      t->join();
      EXPECT_EQ(target->runs.load(), i);
    }
    midp::DECREF(t);
  }
  // The thread's reference on its target goes with the thread.
  for (int i = 0; i < 10000 && target->getRefCount() != 1; ++i) Thread::yield();
  EXPECT_EQ(target->getRefCount(), 1);
  midp::DECREF(target);

  // With no target, a run has nothing to call but must still end so that join returns.
  Thread* empty = new Thread(nullptr);
  empty->_incRef();
  empty->start();
  empty->join();
  EXPECT_FALSE(empty->isAlive());
  midp::DECREF(empty);
}

TEST(ThreadLifetime, FailedCreationLeavesTheThreadDeadAndReleased) {
  Gate gate;
  gate.open = true;
  auto* t = new GatedThread(gate);
  t->_incRef();
  platform::failNextThreadCreations(1);
  testing::internal::CaptureStdout();
  t->start();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Thread::start: cannot create a thread: Resource temporarily unavailable\n");
  EXPECT_FALSE(t->isAlive());
  EXPECT_FALSE(gate.entered);
  // Only the test's reference is left: a failed start must not keep the one that holds a running
  // thread.
  EXPECT_EQ(t->getRefCount(), 1);
  t->join();  // returns: the thread is not alive
  // The next start works again.
  t->start();
  t->join();
  EXPECT_TRUE(gate.entered);
  midp::DECREF(t);
  EXPECT_TRUE(eventually(gate.destroyed));
}

TEST(ThreadSleep, MillisecondsToTimespecDoNotOverflow) {
  struct Case {
    long long ms;
    long long sec;
    long nsec;
  };
  // Whole seconds are split off first: 1500 ms gives 1 s and 500 * 1000000 ns. The last row
  // divides before it multiplies, so the expected values fit too.
  const Case cases[] = {
      {-5, 0, 0},
      {0, 0, 0},
      {1, 0, 1000000},
      {1500, 1, 500000000},
      {2147484, 2147, 484000000},  // beyond 2^31 microseconds
      {INT_MAX, 2147483, 647000000},
      {LLONG_MAX, LLONG_MAX / 1000, (LLONG_MAX % 1000) * 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    timespec ts = platform::millisToTimespec(c.ms);
    EXPECT_EQ(ts.tv_sec, c.sec);
    EXPECT_EQ(ts.tv_nsec, c.nsec);
  }
}

TEST(ThreadSleep, SleepsAtLeastTheTimeAsked) {
  using Clock = std::chrono::steady_clock;
  Thread::sleep(0);  // return at once
  Thread::sleep(-1);
  auto t1 = Clock::now();
  Thread::sleep(5);
  auto t2 = Clock::now();
  Thread::yield();
  auto t3 = Clock::now();
  // Only lower bounds are checked, since a busy machine may stretch a sleep.
  EXPECT_GE(t2 - t1, std::chrono::milliseconds(5));
  // eventually() counts on this: 10000 yields of at least 1 ms make its 10 s.
  EXPECT_GE(t3 - t2, std::chrono::milliseconds(1));
}

TEST(ThreadMutex, ExcludesOtherThreads) {
  std::unique_ptr<midp::ThreadMutex> m(Thread::createMutex());
  long counter = 0;  // guarded by m only
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 10000; ++j) {
        m->lock();
        ++counter;
        m->unlock();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(ThreadClass, NamesItsPackage) {
  Thread t;
  midp::Class* c = t.getClass();
  c->_incRef();
  midp::String* name = c->getName();
  EXPECT_STREQ(name->c_str(), "java.util.Thread");
  delete name;
  EXPECT_EQ(c->newInstance(), nullptr);
  midp::DECREF(c);
}

}  // namespace

// A GL context that a thread made current and kept when its run ended is let
// go with the thread: another thread can make it current, and it can be freed.
TEST(ThreadLifetime, AnEndedThreadLetsGoOfTheGLContextItMadeCurrent) {
  std::unique_ptr<platform::gl::Context> context(platform::gl::Context::create(32, 32));
  ASSERT_TRUE(context) << "no OpenGL ES 1.1 context through EGL";
  // A context can be current on one thread at a time, so the test thread lets go before the drawer
  // takes it.
  ASSERT_TRUE(platform::gl::Context::clearCurrent());
  struct Drawer : Thread {
    explicit Drawer(platform::gl::Context* c) : context(c) {}
    void run() override { madeCurrent = context->makeCurrent(); }
    platform::gl::Context* context;
    std::atomic<bool> madeCurrent{false};
  };
  auto* t = new Drawer(context.get());
  t->_incRef();
  t->start();
  t->join();
  EXPECT_TRUE(t->madeCurrent);
  midp::DECREF(t);
  EXPECT_TRUE(context->makeCurrent());
  EXPECT_EQ(platform::gl::Context::current(), context.get());
  // Lets go before the unique_ptr frees the context.
  platform::gl::Context::clearCurrent();
}

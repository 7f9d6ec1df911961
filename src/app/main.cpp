// The program: for now it runs a small MIDlet on the runtime's main loop
// until the MIDlet leaves.
#include "iphone/microedition/MIDlet.h"
#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/Timer.h"
#include "platform/app/RunLoop.h"

namespace {

class TickTask : public midp::TimerTask {
 public:
  explicit TickTask(midp::MIDlet* owner) : m_owner(owner) {}
  void run() override {
    ++m_ticks;
    midp::System::println(midp::String("tick ") + midp::String(m_ticks));
    if (m_ticks == 3) {
      cancel();
      m_owner->notifyDestroyed();
    }
  }

 private:
  midp::MIDlet* m_owner;
  int m_ticks = 0;
};

class DemoMIDlet : public midp::MIDlet {
 public:
  void startApp() override {
    midp::System::println("startApp");
    auto* timer = new midp::Timer();
    timer->schedule(new TickTask(this), 100, 100);
  }
  void pauseApp() override { midp::System::println("pauseApp"); }
  void destroyApp(bool) override { midp::System::println("destroyApp"); }
};

}  // namespace

midp::MIDlet* implementation_getMIDlet() { return new DemoMIDlet(); }

int main() {
  midp::Runtime* runtime = midp::Runtime::getRuntime();
  runtime->_incRef();
  runtime->setMIDlet(implementation_getMIDlet(), nullptr);
  runtime->startMIDlet();
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.addTimer(0.1, true, [&](platform::TimerId) {
    if (!runtime->eventLoop()) loop.quit();
  });
  loop.run();
  midp::DECREF(runtime);
  return 0;
}

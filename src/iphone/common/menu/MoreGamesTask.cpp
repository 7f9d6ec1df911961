/*
 * Launches the promotion module from a timer task through a replaceable bridge: run asks the
 * current bridge to start it and leaves the outcome in two atomics for the frame thread.
 */
#include "iphone/common/menu/MoreGamesTask.h"

#include "iphone/microedition/String.h"
#include "iphone/zel_sdk/MoreGamesZel.h"

MIDP_CLASS_IMPL(MoreGamesTask, MoreGamesTaskClass, "game.MoreGamesTask", nullptr)

namespace {

class ModuleBridge : public MoreGamesBridge {
 public:
  bool start() override { return MoreGamesZel_start(); }
  bool isActive() override { return MoreGamesZel_isActive(); }
};

std::atomic<MoreGamesBridge*> s_bridge{nullptr};

}  // namespace

void MoreGamesBridge::set(MoreGamesBridge* bridge) { s_bridge.store(bridge); }

MoreGamesBridge& MoreGamesBridge::current() {
  static ModuleBridge module;
  MoreGamesBridge* b = s_bridge.load();
  return b ? *b : module;
}

void MoreGamesTask::run() {
  failed.store(!MoreGamesBridge::current().start());
  // Stored after failed, so a reader that sees done set also sees the final outcome.
  done.store(true);
  midp::TimerTask::run();
}

/*
 * Checks the rules of the base player through FakePlayer, which needs no audio and logs each
 * operation it runs. The state table puts a player into a state, runs one operation and compares
 * both the log and the state reached. The remaining tests cover defaults, listeners, names and the
 * content type. Reference counts are read before and after the player's scope, which shows what it
 * holds and that its destructor lets go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakePlayer.h"
#include "iphone/microedition/Number.h"

namespace {

using mediatest::FakePlayer;
using midp::Player;

// States are plain rising numbers: 100 unrealized, 200 realized, 300 prefetched, 400 started. As
// an example, prefetch from 100 first runs realize and ends at 300.
struct Transition {
  int from;
  const char* op;
  std::vector<std::string> calls;  // what the operation ran, itself first
  int to;
};

void PrintTo(const Transition& t, std::ostream* os) { *os << t.op << " from " << t.from; }

class StateTable : public ::testing::TestWithParam<Transition> {};

TEST_P(StateTable, OperationMovesStateOnlyForward) {
  const Transition& t = GetParam();
  FakePlayer p;
  // Sets the state directly without running an operation, so the log is still empty when the
  // tested call begins.
  p.stateTransition(t.from);
  std::string op = t.op;
  if (op == "realize")
    p.realize();
  else if (op == "prefetch")
    p.prefetch();
  else if (op == "start")
    p.start();
  else
    p.stop();
  // An operation logs itself before the ones it calls, so the order shows the nesting.
  EXPECT_EQ(p.log, t.calls);
  EXPECT_EQ(p.state.load(), t.to);
}

// Realize from 300 and prefetch from 400 leave the state alone: an operation never pulls a player
// back. Only stop lowers it, to 200.
INSTANTIATE_TEST_SUITE_P(
    Player, StateTable,
    ::testing::Values(Transition{100, "realize", {"realize"}, 200}, Transition{300, "realize", {"realize"}, 300},
                      Transition{100, "prefetch", {"prefetch", "realize"}, 300},
                      Transition{200, "prefetch", {"prefetch"}, 300}, Transition{400, "prefetch", {"prefetch"}, 400},
                      Transition{100, "start", {"start", "prefetch", "realize"}, 400},
                      Transition{200, "start", {"start", "prefetch"}, 400}, Transition{300, "start", {"start"}, 400},
                      // A started player is not prefetched again.
                      Transition{400, "start", {"start"}, 400},
                      // Stop realizes an unrealized player and always leaves it REALIZED.
                      Transition{100, "stop", {"stop", "realize"}, 200},
                      Transition{300, "stop", {"stop", "realize"}, 200},
                      Transition{400, "stop", {"stop", "realize"}, 200}));

TEST(Player, StartsUnrealizedWithNoLoopsAndStoresStatesUnchecked) {
  FakePlayer p;
  EXPECT_EQ(p.state.load(), Player::UNREALIZED);
  EXPECT_EQ(p.getLoopCount(), 0);
  EXPECT_EQ(p.contentType, nullptr);
  p.setLoopCount(-1);
  EXPECT_EQ(p.getLoopCount(), -1);
  // No such state exists, yet it is stored. Callers must pass a valid one themselves.
  p.stateTransition(12345);
  EXPECT_EQ(p.state.load(), 12345);
}

// Writes to a vector owned by the test, which must outlive the player, since the player may hold
// the last reference to a listener.
class RecordingListener : public midp::PlayerListener {
 public:
  RecordingListener(std::vector<std::string>* calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
  midp::Class* getClass() const override { return nullptr; }
  void playerUpdate(const Player* player, const char* event, midp::Object* data) override {
    lastPlayer = player;
    lastEvent = event;
    // Missing data is recorded as -1. Other data is taken to be a Long without a check.
    long long v = data ? static_cast<midp::Long*>(data)->value : -1;
    m_calls->push_back(m_name + ":" + event + ":" + std::to_string(v));
  }
  const Player* lastPlayer = nullptr;
  const char* lastEvent = nullptr;

 private:
  std::vector<std::string>* m_calls;
  std::string m_name;
};

TEST(Player, ListenersAreCalledInOrderOncePerEntry) {
  std::vector<std::string> calls;
  auto* a = new RecordingListener(&calls, "a");
  auto* b = new RecordingListener(&calls, "b");
  // The test's own hold on a, so its count can still be read after the player is gone. There is
  // none on b, which must not be touched after that.
  a->_incRef();
  {
    FakePlayer p;
    p.notifyListeners(midp::PlayerListener::STOPPED, nullptr);  // nobody to tell
    p.addPlayerListener(a);
    p.addPlayerListener(nullptr);  // skipped
    p.addPlayerListener(b);
    p.addPlayerListener(a);  // twice: told twice
    // One reference from the test and one for each of the two entries. The null listener added no
    // entry.
    EXPECT_EQ(a->getRefCount(), 3);

    midp::Long time(1500000);
    p.notifyListeners(midp::PlayerListener::END_OF_MEDIA, &time);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a:endOfMedia:1500000", "b:endOfMedia:1500000", "a:endOfMedia:1500000"}));
    EXPECT_EQ(a->lastPlayer, &p);
    // Compares pointers, not text, so listeners may tell events apart by address.
    EXPECT_EQ(a->lastEvent, midp::PlayerListener::END_OF_MEDIA);  // the constant itself
  }
  // The destroyed player released its references; b had no other holder.
  EXPECT_EQ(a->getRefCount(), 1);
  midp::DECREF(a);
}

TEST(Player, EventTextsAndClassName) {
  EXPECT_STREQ(midp::PlayerListener::STARTED, "started");
  EXPECT_STREQ(midp::PlayerListener::STOPPED, "stopped");
  EXPECT_STREQ(midp::PlayerListener::END_OF_MEDIA, "endOfMedia");
  EXPECT_STREQ(midp::PlayerListener::VOLUME_CHANGED, "volumeChanged");
  FakePlayer p;
  std::unique_ptr<midp::Class> c(p.getClass());
  std::unique_ptr<midp::String> name(c->getName());
  EXPECT_STREQ(name->c_str(), "javax.microedition.media.Player");
  EXPECT_EQ(c->newInstance(), nullptr);
  // The qualified call skips virtual dispatch and reaches Control's own getClass(), which the
  // player's version would otherwise hide.
  std::unique_ptr<midp::Class> cc(static_cast<midp::VolumeControl&>(p).midp::Control::getClass());
  std::unique_ptr<midp::String> controlName(cc->getName());
  EXPECT_STREQ(controlName->c_str(), "javax.microedition.media.Control");
}

TEST(Player, ContentTypeIsHeld) {
  auto* type = new midp::String("audio/x-wav");
  type->_incRef();
  {
    FakePlayer p;
    p.setContentType(type);
    EXPECT_EQ(type->getRefCount(), 2);
    p.setContentType(type);  // the same string again
    // Still the test's reference plus one from the player: setting the same string again must
    // neither add a second hold nor free the string on the way.
    EXPECT_EQ(type->getRefCount(), 2);
  }
  EXPECT_EQ(type->getRefCount(), 1);
  midp::DECREF(type);
}

}  // namespace

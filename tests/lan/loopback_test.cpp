// The transport on real sockets bound to 127.0.0.1, plain sockets on other
// loopback addresses as the other devices. Nothing leaves the loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LanHarness.h"
#include "LoopbackPeer.h"

namespace {

using namespace lantest;
using namespace std::chrono_literals;

// Every test gets a free port and its own settings, which bind the transport to kLoopTransport and
// send broadcasts to kLoopPeerA, so a LoopbackPeer at that address hears what would otherwise go
// to a whole network. Transport and peers share one port number and differ only by address.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    port = freeLoopbackPort();
    Harness::clearKept();
    LanSettings s;
    s.port = port;
    s.bindAddress = kLoopTransport;
    s.overrideBroadcast = true;
    s.broadcastAddress = kLoopPeerA;
    setLanSettings(s);
  }
  void TearDown() override {
    // Tests that have already stopped the transport come through here too, so shutMeDown has to
    // bear a second call.
    shutMeDown();
    setLanSettings(LanSettings{});
  }
  // startMeUp and wait for the receiver thread's bind.
  void startBound() {
    startMeUp();
    ASSERT_TRUE(waitUntil([] { return myUDP.load() != nullptr && myUDP.load()->socket.isOpen(); }));
  }
  uint16_t port = 0;
};

TEST_F(Loopback, HostWelcomesUntilConfirmedTakesPositionsAndBroadcastsState) {
  LoopbackPeer client(kLoopPeerA, port);
  ASSERT_TRUE(client.bound());
  startBound();
  lanBecomeHost();
  lan::Join join;
  join.look.appearance = 5;
  client.sendTo(kLoopTransport, port, encoded(join));

  // The join is answered at once; the host loop sends the welcome again
  // about every 255 ms while unconfirmed, at its own pace.
  auto first = client.receiveType(lan::kWelcome, 2000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->address, kLoopTransport);
  EXPECT_EQ(first->port, port);
  EXPECT_EQ(first->bytes.size(), 10u);
  // The byte after the type is the slot. The first client gets 1, because slot 0 carries the
  // host's own sample, as the state check further down shows.
  EXPECT_EQ(first->bytes[1], 1);
  auto second = client.receiveType(lan::kWelcome, 2000);
  ASSERT_TRUE(second);
  auto third = client.receiveType(lan::kWelcome, 2000);
  ASSERT_TRUE(third);
  // Measured from the second to the third welcome, because the first answers the join directly and
  // can fall anywhere in the host loop's period.
  EXPECT_GE(third->at - second->at, 200ms);
  EXPECT_EQ(nw_appearances[1], 5);

  client.sendTo(kLoopTransport, port, encoded(lan::Confirm{1}));
  ASSERT_TRUE(waitUntil([] { return nw_confirmed[1] == 1; }));
  client.collect(50);  // a welcome already on its way
  // 600 ms spans more than two resend periods (2 x 255 = 510), so a host that still repeated its
  // welcome would be noticed.
  for (const Datagram& d : client.collect(600)) EXPECT_NE(d.type(), lan::kWelcome);

  client.sendTo(kLoopTransport, port, encoded(lan::Position{1, {3 << 16, 4, 5, 6, 777, 1, 2, 0}}));
  // Reading the position after this wait relies on it being stored by the time the new timestamp
  // shows.
  ASSERT_TRUE(waitUntil([] { return nw_timestamps[1] == 777; }));
  EXPECT_EQ(nw_positions[1], 3 << 16);

  sendPositionUpdate(9 << 16, 0, 0, 0, 0, 0, 888, 0);
  auto state = client.receiveType(lan::kState, 2000);
  ASSERT_TRUE(state);
  lan::State m;
  ASSERT_TRUE(lan::decode(state->bytes.data(), static_cast<int>(state->bytes.size()), m));
  EXPECT_EQ(m.slots[0].position, 9 << 16);
  // The host's own sample carries 888 and the client's 777, so these checks tell the two slots
  // apart.
  EXPECT_EQ(m.slots[0].time, 888);
  EXPECT_EQ(m.slots[1].time, 777);
  auto next = client.receiveType(lan::kState, 2000);
  ASSERT_TRUE(next);
  // The position was posted only once, so a second state shows that the host loop repeats the
  // broadcast by itself.
  EXPECT_LT(next->at - state->at, 500ms);
}

TEST_F(Loopback, ClientJoinsConfirmsCalibratesAndFollowsTheHost) {
  // This peer sits on the configured broadcast address, so it hears the join of a client that
  // knows no host yet.
  LoopbackPeer host(kLoopPeerA, port);
  ASSERT_TRUE(host.bound());
  startBound();
  sendReady(4, 0x00102030, 1, 2, 3, 4, 5);
  auto join = host.receiveType(lan::kJoin, 2000);
  ASSERT_TRUE(join);
  EXPECT_EQ(join->bytes.size(), 43u);
  EXPECT_EQ(join->bytes[2], 4);
  ASSERT_TRUE(host.receiveType(lan::kJoin, 2000));  // repeated until welcomed

  host.sendTo(kLoopTransport, port, encoded(lan::Welcome{3, currentTimeMillis() + 5000}));
  auto confirm = host.receiveType(lan::kConfirm, 2000);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->bytes, (Bytes{7, 3}));
  // The confirm's arrival is the signal that the welcome has been handled, so these values are
  // read without another wait.
  EXPECT_EQ(nw_id, 3);
  EXPECT_EQ(host_addr, static_cast<int>(kLoopPeerA));
  EXPECT_EQ(host_port, port);
  // Calibration is host time minus local time. The welcome claimed a clock 5000 ms ahead, and the
  // tolerance covers transit and scheduling.
  EXPECT_NEAR(static_cast<double>(calibration), 5000.0, 200.0);
  host.collect(50);
  for (const Datagram& d : host.collect(600)) EXPECT_NE(d.type(), lan::kJoin);

  sendPositionUpdate(1 << 16, 2, 3, 4, 1, 0, 4242, 0);
  auto position = host.receiveType(lan::kPosition, 2000);
  ASSERT_TRUE(position);
  // Message order differs from argument order: the time 4242 is the seventh argument but the fifth
  // field, and the 1 passed fifth arrives as the seventh field.
  EXPECT_EQ(position->bytes, encoded(lan::Position{3, {1 << 16, 2, 3, 4, 4242, 0, 1, 0}}));

  lan::State state;
  state.slots[0] = {6 << 16, 1, 2, 3, 5000, 1, 0, 0};
  host.sendTo(kLoopTransport, port, encoded(state));
  ASSERT_TRUE(waitUntil([] { return nw_timestamps[0] == 5000; }));
  EXPECT_EQ(nw_positions[0], 6 << 16);

  host.sendTo(kLoopTransport, port, encoded(lan::RaceStart{123456, 1, 3, {}}));
  // next_race holds the announced host time as sent; the calibration of about 5000 is not applied
  // to it.
  ASSERT_TRUE(waitUntil([] { return next_race == 123456; }));
  EXPECT_EQ(nw_opponents, 3);
}

TEST_F(Loopback, ARestartedTransportGetsTheTrafficAndTheOldSocketIsGone) {
  for (uint32_t peer : {kLoopPeerA, kLoopPeerB, kLoopPeerA + 10, kLoopPeerA + 11}) {
    SCOPED_TRACE(peer);
    LoopbackPeer client(peer, port);
    ASSERT_TRUE(client.bound());
    // From the second pass on the previous transport is still running, so startMeUp has to replace
    // it. An old socket left on the port could take the join, and no welcome would come.
    startBound();
    lanBecomeHost();
    client.sendTo(kLoopTransport, port, encoded(lan::Join{}));
    EXPECT_TRUE(client.receiveType(lan::kWelcome, 2000));
  }
  shutMeDown();
  // Nothing is bound any more: the port can be bound without reuse.
  LoopbackPeer again(kLoopTransport, port);
  EXPECT_TRUE(again.bound());
}

TEST_F(Loopback, BindFailureIsReportedAndLeavesTheSocketClosed) {
  LanSettings s = lanSettings();
  s.bindAddress = 0xC0000201;  // 192.0.2.1: not an address of this machine
  setLanSettings(s);
  testing::internal::CaptureStdout();
  startMeUp();
  // A failed bind gives no state change to wait for, so the receiver thread gets a fixed time to
  // try.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(myUDP.load()->socket.isOpen());
  lanBecomeHost();
  sendReady();   // nothing to send through
  shutMeDown();  // the receiver thread has ended
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\r\n\r\nkCFSocketSuccess != good\r\n\r"), std::string::npos) << out;
  // Position 0 means that the reset line is the very first output.
  EXPECT_EQ(out.find("reset\r"), 0u);
}

// Start and stop again and again while datagrams of every type arrive and
// the frame thread posts and reads; run under the sanitizers.
TEST_F(Loopback, RepeatedStartAndStopWithTrafficIsClean) {
  LoopbackPeer peer(kLoopPeerA, port);
  ASSERT_TRUE(peer.bound());
  std::atomic<bool> done{false};
  std::thread noise([&] {
    lan::State state;
    lan::RaceStart start{1, 1, 2, {}};
    int n = 0;
    while (!done) {
      ++n;
      for (auto& s : state.slots) s.time = n;
      for (const Bytes& b : {encoded(lan::Join{}), encoded(lan::Position{1, {n, n, n, n, n, 1, 1, 1}}),
                             encoded(lan::Confirm{1}), encoded(lan::Welcome{2, n}), encoded(state), encoded(start)})
        peer.sendTo(kLoopTransport, port, b);
      peer.collect(1);
    }
  });
  long long sum = 0;
  for (int cycle = 0; cycle < 30; ++cycle) {
    startMeUp();
    if (cycle % 2 == 0) lanBecomeHost();
    // Run times step through 5, 10 and so on to 35 ms, so stops fall at different moments of the
    // traffic: cycle 9 gives 9 % 7 = 2 and runs 15 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 + cycle % 7 * 5);
    while (std::chrono::steady_clock::now() < end) {
      sendPositionUpdate(cycle, 1, 2, 3, 0, 0, currentTimeMillis(), 0);
      for (int i = 0; i < lan::kSlots; ++i) sum += nw_positions[i] + nw_timestamps[i] + nw_colors[i];
      sum += lanPlayerName(1).size();
      std::this_thread::sleep_for(1ms);
    }
    // Every third cycle also sends right before the stop, in both roles: cycle 0 as host, cycle 3
    // as client.
    if (cycle % 3 == 0) sendReady();
    shutMeDown();
  }
  // Must come before the join, since the noise thread loops until it sees this flag.
  done = true;
  noise.join();
  EXPECT_EQ(myUDP.load(), nullptr);
  EXPECT_FALSE(enableServerThread);
  (void)sum;
}

}  // namespace

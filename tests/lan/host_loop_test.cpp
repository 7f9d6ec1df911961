// The host loop's cadence, the race start's timing, the shared clock and
// what a second startMeUp keeps, on a wall clock the test moves.
#include <gtest/gtest.h>

#include "LanHarness.h"

namespace {

using namespace lantest;

// Drives hostLoopPass by hand on the test's clock, so the intervals are exact and no real time
// passes.
class HostLoop : public LanTest {
 protected:
  // Runs passes (each followed by its pause) for ms of wall-clock time.
  void run(long long ms) {
    // A pass moves the clock by its naps, and its return value is the pause to add. The last pass
    // may run beyond the end: run(700) with passes of 260 ms stops at 780.
    const long long end = harness.wall + ms;
    while (harness.wall < end) harness.wall += hostLoopPass(*myUDP.load());
  }
  // (time since start, slot) of each welcome sent, (time, type) otherwise.
  std::vector<std::pair<long long, int>> sends(long long start) {
    std::vector<std::pair<long long, int>> out;
    // Welcomes show their slot as a positive number and other messages their type as a negative
    // one, so a join is -5 and can't be mistaken for slot 5.
    for (const Sent& s : harness.takeSent()) out.emplace_back(s.at - start, s.type() == 2 ? s.bytes[1] : -s.type());
    return out;
  }
};

TEST_F(HostLoop, WithoutClientsOrOwnSampleTheHostOnlySleeps) {
  lanBecomeHost();
  // The pass returns its pause instead of sleeping through it, which lets the caller decide how to
  // wait.
  EXPECT_EQ(hostLoopPass(*myUDP), 250);
  run(2000);
  EXPECT_TRUE(harness.sent().empty());
}

TEST_F(HostLoop, WelcomesRepeatEvery250MsPlus5MsEachUntilConfirmed) {
  lanBecomeHost();
  lan::Join join;
  receive(kClientA, encoded(join));
  receive(kClientB, encoded(join));
  harness.takeSent();
  const long long t0 = harness.wall;
  run(700);
  // Slot 1, 5 ms, slot 2, 5 ms, then 250 ms: a pass every 260 ms.
  EXPECT_EQ(sends(t0),
            (std::vector<std::pair<long long, int>>{{0, 1}, {5, 2}, {260, 1}, {265, 2}, {520, 1}, {525, 2}}));
  for (const Sent& s : harness.sent()) EXPECT_EQ(s.port, kPort);

  // Only slot 2 is still unconfirmed, so a pass now takes 5 + 250 = 255 ms.
  receive(kClientA, encoded(lan::Confirm{1}));
  const long long t1 = harness.wall;
  run(600);
  EXPECT_EQ(sends(t1), (std::vector<std::pair<long long, int>>{{0, 2}, {255, 2}, {510, 2}}));
}

TEST_F(HostLoop, OwnSampleTurnsWelcomesIntoStateEvery30Ms) {
  lanBecomeHost();
  receive(kClientA, encoded(lan::Join{}));
  harness.takeSent();
  // This sample switches the loop from welcomes to state broadcasts, although slot 1 hasn't
  // confirmed yet.
  sendPositionUpdate(7 << 16, 1, 2, 3, 0x102, -1, 1234, 2);
  const long long t0 = harness.wall;
  run(100);
  const auto sent = harness.takeSent();
  // Sends fall at 0, 30, 60 and 90 ms; the next pass would start at 120, after the end.
  ASSERT_EQ(sent.size(), 4u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].at - t0, 30 * static_cast<long long>(i));
    EXPECT_EQ(sent[i].address, kBroadcast);
    EXPECT_EQ(sent[i].port, kPort);
  }
  lan::State state;
  ASSERT_TRUE(lan::decode(sent[0].bytes.data(), static_cast<int>(sent[0].bytes.size()), state));
  EXPECT_EQ(state.slots[0], (lan::Sample{7 << 16, 1, 2, 3, 1234, 2, 2, -1}));  // flags go as their low byte
  // A has joined but sent no position, so its record goes out with time 0. That isn't newer than a
  // fresh client's 0, and such a client ignores it.
  EXPECT_EQ(state.slots[1].time, 0);
}

TEST_F(HostLoop, ClientRepeatsItsJoinUntilWelcomed) {
  // The call sends the first join at once, and that one is discarded. The loop then repeats it
  // every 250 ms.
  sendReady(1, 0, 0, 0, 0, 0, 0);
  harness.takeSent();
  const long long t0 = harness.wall;
  run(600);
  EXPECT_EQ(sends(t0), (std::vector<std::pair<long long, int>>{{0, -5}, {250, -5}, {500, -5}}));
  receive(kHost, encoded(lan::Welcome{1, kWallStart}));
  // Drops the confirm that answered the welcome, so any later send would be a join that hadn't
  // stopped.
  harness.takeSent();
  run(1000);
  EXPECT_TRUE(harness.sent().empty());
}

TEST_F(HostLoop, RaceStartIs20SecondsAheadAndTheHostStartsAtLeast10MsLater) {
  lanBecomeHost();
  // Makes the number of clock readings visible. The announced time uses the first reading and the
  // host's own start the second, so they differ by 3 + 10 = 13 ms.
  harness.tick = 3;  // every clock reading takes 3 ms
  const long long before = harness.wall;
  sendReady();
  const auto sent = harness.sent();
  ASSERT_EQ(sent.size(), 1u);
  lan::RaceStart m;
  ASSERT_TRUE(lan::decode(sent[0].bytes.data(), static_cast<int>(sent[0].bytes.size()), m));
  EXPECT_EQ(m.startTime, before + 20000);
  EXPECT_EQ(next_race, before + 3 + 20010);
  EXPECT_GE(next_race - m.startTime, 10);

  // A client takes the announced time exactly.
  harness.stop();
  harness.start();
  // The restarted transport is a client that knows no host yet, so it takes a race start from any
  // sender.
  receive(kHost, sent[0].bytes);
  EXPECT_EQ(next_race, m.startTime);
  EXPECT_EQ(next_track, 1);
}

TEST_F(HostLoop, SharedClockFollowsTheNewestWelcome) {
  EXPECT_EQ(currentTimeMillis(), kWallStart);  // calibration 0
  receive(kHost, encoded(lan::Welcome{1, kWallStart + 5000}));
  EXPECT_EQ(currentTimeMillis(), kWallStart + 5000);
  harness.wall += 100;
  EXPECT_EQ(currentTimeMillis(), kWallStart + 5100);
  // The local clock is at +100 and the message says -150, so the calibration falls to -250. The
  // shared clock may jump backwards: it follows the latest welcome without smoothing.
  receive(kHost, encoded(lan::Welcome{1, kWallStart + 100 - 250}));  // now 250 ms behind
  EXPECT_EQ(calibration, -250);
  EXPECT_EQ(currentTimeMillis(), kWallStart - 150);
}

TEST_F(HostLoop, SecondStartMeUpKeepsTheHostTheClockAndTheSamplesAsTheyWere) {
  receive(kHost, encoded(lan::Welcome{2, kWallStart + 5000}), 40002);
  lan::State m;
  for (int i = 0; i < lan::kSlots; ++i) m.slots[i] = {10 + i, 20 + i, 30 + i, 40 + i, 50 + i, 3, 1, 5};
  receive(kHost, encoded(m));
  // The second state is newer in every slot, so the first moves to the previous samples. Each
  // value differs by slot and by field, which shows exactly what survives the restart.
  for (int i = 0; i < lan::kSlots; ++i) m.slots[i] = {60 + i, 70 + i, 80 + i, 90 + i, 100 + i, 4, 2, 6};
  receive(kHost, encoded(m));
  receive(kHost, encoded(lan::RaceStart{kWallStart + 30000, 1, 3, {}}));
  sendReady(2, 0, 0, 0, 0, 0, 0);  // a pending join

  // Called directly rather than through the harness, whose start() would first clear the values
  // this test expects to be kept.
  startMeUp();
  EXPECT_EQ(host_addr, kHost);
  EXPECT_EQ(host_port, 40002);
  EXPECT_EQ(calibration, 5000);
  for (int i = 0; i < lan::kSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nw_speeds[i], 70 + i);
    EXPECT_EQ(nw_laps[i], 4);
    EXPECT_EQ(nw_flags[i], 2);
    EXPECT_EQ(nw_anims[i], 6);
    EXPECT_EQ(nw_positions2[i], 10 + i);
    EXPECT_EQ(nw_laterals2[i], 30 + i);
    EXPECT_EQ(nw_rotations2[i], 40 + i);
    EXPECT_EQ(nw_timestamps2[i], 50 + i);
    // The current position, lateral, rotation and time are cleared, though the speed and the
    // previous sample stay. With the time back at 0, any positive sample time counts as newer
    // again.
    EXPECT_EQ(nw_positions[i], 0);
    EXPECT_EQ(nw_laterals[i], 0);
    EXPECT_EQ(nw_rotations[i], 0);
    EXPECT_EQ(nw_timestamps[i], 0);
    EXPECT_EQ(nw_colors[i], 0);
    EXPECT_EQ(host_addrs[i], -1);
  }
  EXPECT_EQ(nw_id, -1);
  EXPECT_EQ(next_race, 0);
  EXPECT_EQ(nw_opponents, 0);
  EXPECT_FALSE(server);

  // No join repeats after the restart, and the next welcome names a new host.
  my_broadcastaddress = kBroadcast;
  harness.takeSent();
  run(600);
  EXPECT_TRUE(harness.sent().empty());
  // host_addr still names the old host, but nw_id is back to -1. A client without a slot accepts a
  // welcome from a different host.
  receive(kStranger, encoded(lan::Welcome{4, kWallStart + 1000}), 40003);
  EXPECT_EQ(host_addr, kStranger);
  EXPECT_EQ(host_port, 40003);
  EXPECT_EQ(nw_id, 4);
}

TEST_F(HostLoop, StartMeUpOnARunningTransportReplacesIt) {
  UDP* first = myUDP;
  ASSERT_NE(first, nullptr);
  startMeUp();
  // Only non-null is checked: a new object may be given the same address as the old one, so
  // comparing it with first would prove nothing.
  EXPECT_NE(myUDP.load(), nullptr);
  shutMeDown();
  EXPECT_EQ(myUDP.load(), nullptr);
  // TearDown shuts down once more after this, so the call has to accept a transport that is
  // already gone.
  shutMeDown();  // twice is harmless
  EXPECT_FALSE(enableServerThread);
}

}  // namespace

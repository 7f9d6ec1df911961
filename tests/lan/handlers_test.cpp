// What a device does with each received datagram, on a transport whose sends
// are recorded.
#include <gtest/gtest.h>

#include <limits>

#include "LanHarness.h"

namespace {

using namespace lantest;

// Copies at most 32 bytes and stops at the terminator. The three colour bytes make up 0x123456
// once a host has packed them.
lan::Join joinMessage(int appearance, const char* name) {
  lan::Join j;
  j.look = {appearance, 0x12, 0x34, 0x56, 1, 2, 3, 4, 5};
  for (int i = 0; name[i] != 0 && i < lan::kNameBytes; ++i) j.name[i] = static_cast<unsigned char>(name[i]);
  return j;
}

// A freshly started transport is a client: nw_id and host_addr are -1 until a welcome arrives.
class Client : public LanTest {};
// The role is taken after the transport starts, because startMeUp clears it. The host itself holds
// slot 0.
class Host : public LanTest {
 protected:
  void SetUp() override {
    LanTest::SetUp();
    lanBecomeHost();
  }
  // Clients A and B join, in that order (slots 1 and 2).
  void joinTwo() {
    // Slots are given out in order of arrival, so this order decides who owns 1 and 2. The two
    // welcomes are dropped from the record, leaving each test only its own sends.
    receive(kClientA, encoded(joinMessage(3, "Ann")));
    receive(kClientB, encoded(joinMessage(4, "Bob")));
    harness.takeSent();
  }
};

// --- welcome ---------------------------------------------------------------

TEST_F(Client, WelcomeNamesTheHostCalibratesAndIsConfirmed) {
  // The sender's port differs from kPort, which shows that the client answers the port the welcome
  // came from.
  receive(kHost, encoded(lan::Welcome{3, kWallStart + 5000}), 40000);
  EXPECT_EQ(nw_id, 3);
  EXPECT_EQ(host_addr, kHost);
  EXPECT_EQ(host_port, 40000);
  EXPECT_FALSE(server);
  // The calibration is the host's time minus the local wall clock at receipt.
  EXPECT_EQ(calibration, 5000);
  const auto sent = harness.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, kHost);
  EXPECT_EQ(sent[0].port, 40000);
  EXPECT_EQ(sent[0].bytes, (Bytes{7, 3}));
}

TEST_F(Client, RepeatedWelcomeFromTheHostCalibratesAgainOthersAreIgnored) {
  receive(kHost, encoded(lan::Welcome{3, kWallStart + 5000}));
  harness.wall += 100;
  // The local clock is at +100 and the host's at +5140, so the calibration becomes 5140 - 100 =
  // 5040.
  receive(kHost, encoded(lan::Welcome{3, kWallStart + 5000 + 100 + 40}));
  EXPECT_EQ(calibration, 5040);
  const Snapshot before = Snapshot::take();
  // Once welcomed, the client listens only to its host. Otherwise another host on the network
  // could move it to slot 5 and change its clock.
  receive(kStranger, encoded(lan::Welcome{5, kWallStart}));
  EXPECT_EQ(Snapshot::take(), before);
  EXPECT_EQ(harness.sent().size(), 2u);  // one confirm per accepted welcome
}

TEST_F(Client, WelcomeSlotsOutsideOneToSevenAndOwnAddressAreIgnored) {
  // Slot 0 belongs to the host, and slots end at 7. A welcome's slot is decoded as an unsigned
  // byte, so 255 arrives as 255 and not as -1.
  for (int slot : {0, 8, 255}) {
    SCOPED_TRACE(slot);
    const Snapshot before = Snapshot::take();
    receive(kHost, encoded(lan::Welcome{slot, kWallStart + 1}));
    EXPECT_EQ(Snapshot::take(), before);
  }
  // A welcome carrying the device's own address is dropped even though its slot is valid. nw_id
  // stays -1, meaning no slot assigned.
  receive(kSelf, encoded(lan::Welcome{1, kWallStart + 1}));
  EXPECT_EQ(nw_id, -1);
  EXPECT_TRUE(harness.sent().empty());
  // 1 and 7 are client slots.
  receive(kHost, encoded(lan::Welcome{7, kWallStart}));
  EXPECT_EQ(nw_id, 7);
}

// The sanitizer build tells an overflow from a wrap.
TEST_F(Client, WelcomeWithAnExtremeTimeWrapsTheClockInsteadOfOverflowing) {
  // Both welcomes come from the same sender, so the second is accepted as a repeat and calibrates
  // again.
  for (long long t : {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}) {
    SCOPED_TRACE(t);
    receive(kHost, encoded(lan::Welcome{1, t}));
    // The calibration is t minus the wall clock, modulo 2^64. Adding the wall clock back gives
    // exactly t, even if the difference didn't fit.
    EXPECT_EQ(currentTimeMillis(), t);
    sendReady();
    // The expected value is computed unsigned because signed overflow is undefined. For the
    // largest t the result wraps to the smallest value plus 20009.
    EXPECT_EQ(next_race, static_cast<long long>(static_cast<uint64_t>(t) + 20010));
  }
}

TEST_F(Host, AHostIgnoresWelcomes) {
  const Snapshot before = Snapshot::take();
  receive(kStranger, encoded(lan::Welcome{1, kWallStart + 9000}));
  EXPECT_EQ(Snapshot::take(), before);
  EXPECT_TRUE(server);
  EXPECT_EQ(nw_id, 0);
}

// --- join ------------------------------------------------------------------

TEST_F(Host, JoinTakesTheFirstFreeSlotIsWelcomedAndLeavesItsLook) {
  harness.wall += 7;
  // Port 41000 is there to be ignored: unlike a client, the host doesn't answer the port a
  // datagram came from.
  receive(kClientA, encoded(joinMessage(-2, "Ann")), 41000);
  EXPECT_EQ(nw_opponents, 1);
  EXPECT_EQ(host_addrs[1], kClientA);
  EXPECT_EQ(nw_appearances[1], -2);
  EXPECT_EQ(nw_colors[1], 0x00123456);  // alpha 0
  EXPECT_EQ(nw_wheels[1], 1);
  EXPECT_EQ(nw_spoilers[1], 2);
  EXPECT_EQ(nw_vinyls[1], 3);
  EXPECT_EQ(nw_bodykits[1], 4);
  EXPECT_EQ(nw_susheights[1], 5);
  EXPECT_EQ(lanPlayerName(1), "Ann");
  const auto sent = harness.takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, kClientA);
  EXPECT_EQ(sent[0].port, kPort);  // the transport's port, not the sender's
  lan::Welcome w;
  ASSERT_TRUE(lan::decode(sent[0].bytes.data(), static_cast<int>(sent[0].bytes.size()), w));
  // The welcome carries the host's clock at the moment of the join, from which the client derives
  // its calibration.
  EXPECT_EQ(w, (lan::Welcome{1, kWallStart + 7}));

  receive(kClientB, encoded(joinMessage(0, "Bob")));
  EXPECT_EQ(host_addrs[2], kClientB);
  EXPECT_EQ(nw_opponents, 2);
}

TEST_F(Host, RepeatedJoinEighthJoinerAndOwnJoinChangeNothing) {
  joinTwo();
  Snapshot before = Snapshot::take();
  // An address that already has a slot keeps its first look and name, and gets no immediate second
  // welcome. Repeating unconfirmed welcomes is the host loop's work.
  receive(kClientA, encoded(joinMessage(9, "Again")));
  receive(kSelf, encoded(joinMessage(9, "Me")));
  EXPECT_EQ(Snapshot::take(), before);
  EXPECT_TRUE(harness.takeSent().empty());

  // Gives five further distinct addresses, none equal to the host's own or to those of A and B.
  // They fill slots 3 to 7, the last free ones.
  for (int i = 3; i <= 7; ++i) receive(kClientA + 10 * i, encoded(joinMessage(i, "x")));
  EXPECT_EQ(nw_opponents, 7);
  harness.takeSent();
  before = Snapshot::take();
  receive(kStranger, encoded(joinMessage(1, "Eighth")));
  EXPECT_EQ(Snapshot::take(), before);
  EXPECT_TRUE(harness.sent().empty());
}

TEST_F(Host, NamesAreCutAtThirtyTwoBytesAndCleaned) {
  lan::Join full = joinMessage(1, "");
  for (int i = 0; i < lan::kNameBytes; ++i) full.name[i] = static_cast<unsigned char>('a' + i % 26);
  receive(kClientA, encoded(full));
  // The alphabet plus six letters uses all 32 bytes with no terminator, so reading must stop at
  // the field's end.
  EXPECT_EQ(lanPlayerName(1), "abcdefghijklmnopqrstuvwxyzabcdef");

  lan::Join odd = joinMessage(1, "");
  const unsigned char raw[] = {'O', 0x1B, 'k', '\n', 0x7F, 0xC3, 0xA9, 0, 'h', 'i'};
  std::copy(std::begin(raw), std::end(raw), odd.name.begin());
  receive(kClientB, encoded(odd));
  // Control bytes, 0x7F and bytes above it become a question mark each, so the two bytes C3 A9
  // give two. The zero ends the name, and "hi" is never shown.
  EXPECT_EQ(lanPlayerName(2), "O?k????");
  // A free slot and an index outside 0 to 7 both give an empty name instead of an error.
  EXPECT_EQ(lanPlayerName(3), "");
  EXPECT_EQ(lanPlayerName(-1), "");
  EXPECT_EQ(lanPlayerName(8), "");
}

TEST_F(Client, AClientIgnoresJoins) {
  const Snapshot before = Snapshot::take();
  receive(kClientA, encoded(joinMessage(1, "Ann")));
  EXPECT_EQ(Snapshot::take(), before);
  EXPECT_TRUE(harness.sent().empty());
}

// --- position --------------------------------------------------------------

TEST_F(Host, PositionFromTheSlotOwnerIsStoredAsSent) {
  joinTwo();
  // The stored time is later than the message's 1000, yet the sample is taken. On the host the
  // last arrival wins, while a client compares times.
  nw_timestamps[2] = 5000;  // no test of the sample time
  const lan::Position m{2, {65536, 0, -65536, 0, 1000, 1, 3, 255}};
  receive(kClientB, encoded(m));
  EXPECT_EQ(nw_positions[2], 65536);
  EXPECT_EQ(nw_laterals[2], -65536);
  EXPECT_EQ(nw_timestamps[2], 1000);
  EXPECT_EQ(nw_laps[2], 1);
  EXPECT_EQ(nw_flags[2], 3);
  // The byte 255 is sign-extended to -1 when decoded.
  EXPECT_EQ(nw_anims[2], -1);
  EXPECT_EQ(nw_timestamps2[2], 0);  // the host keeps no previous sample
}

TEST_F(Host, PositionsForOtherSlotsOrFromOtherSendersAreIgnored) {
  joinTwo();
  struct Case {
    int address;
    int slot;
  };
  // A owns slot 1 only. Here it claims the host's slot, slots out of range, the free slot 3 and
  // B's slot 2; a position's slot is a signed byte, so -1 and 255 are the same on the wire. The
  // stranger names a valid slot it doesn't own, and the host's own address can't write slot 0 this
  // way either.
  for (Case c : {Case{kClientA, 0}, Case{kClientA, 8}, Case{kClientA, -1}, Case{kClientA, 255}, Case{kClientA, 3},
                 Case{kClientA, 2}, Case{kStranger, 1}, Case{kSelf, 0}}) {
    SCOPED_TRACE(testing::Message() << c.address << " slot " << c.slot);
    const Snapshot before = Snapshot::take();
    receive(c.address, encoded(lan::Position{c.slot, {1, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_EQ(Snapshot::take(), before);
  }
}

TEST_F(Client, AClientIgnoresPositions) {
  const Snapshot before = Snapshot::take();
  receive(kHost, encoded(lan::Position{1, {1, 2, 3, 4, 5, 6, 7, 8}}));
  EXPECT_EQ(Snapshot::take(), before);
}

// --- confirm ---------------------------------------------------------------

TEST_F(Host, ConfirmCountsOnlyFromTheSlotOwner) {
  joinTwo();
  // Includes B confirming A's slot: being a known client isn't enough, the sender must own that
  // very slot. A false confirm would stop the welcomes A still needs.
  for (auto [address, slot] :
       {std::pair{kClientA, 2}, {kClientA, 0}, {kClientA, 8}, {kClientA, -1}, {kStranger, 1}, {kClientB, 1}}) {
    SCOPED_TRACE(slot);
    const Snapshot before = Snapshot::take();
    receive(address, encoded(lan::Confirm{slot}));
    EXPECT_EQ(Snapshot::take(), before);
  }
  receive(kClientB, encoded(lan::Confirm{2}));
  EXPECT_EQ(nw_confirmed[2], 1);
  EXPECT_EQ(nw_confirmed[1], 0);
}

TEST_F(Client, AClientIgnoresConfirms) {
  receive(kHost, encoded(lan::Confirm{1}));
  EXPECT_EQ(nw_confirmed[1], 0);
}

// --- state -----------------------------------------------------------------

TEST_F(Client, StateRecordsCountOnlyWhenStrictlyNewer) {
  // Makes kHost the known host and gives this client slot 2, which the own-slot case below relies
  // on.
  receive(kHost, encoded(lan::Welcome{2, kWallStart}));
  for (int i = 0; i < lan::kSlots; ++i) {
    nw_positions[i] = 10;
    nw_speeds[i] = 11;
    nw_laterals[i] = 12;
    nw_rotations[i] = 13;
    nw_timestamps[i] = 1000;
  }
  lan::State m;
  // All records start with the stored time 1000. An equal time isn't newer, so slots 1, 4, 5 and 6
  // must be left alone.
  for (int i = 0; i < lan::kSlots; ++i) m.slots[i] = {100 + i, 200 + i, 300 + i, 400 + i, 1000, 2, 0x81, 0xFF};
  m.slots[0].time = 1001;  // a millisecond newer
  m.slots[7].time = 1001;  // beyond nw_opponents: taken all the same
  m.slots[2].time = 1001;  // the client's own slot: taken all the same
  m.slots[3].time = -5;    // older
  receive(kHost, encoded(m));

  for (int i : {0, 2, 7}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nw_positions[i], 100 + i);
    EXPECT_EQ(nw_speeds[i], 200 + i);
    EXPECT_EQ(nw_laterals[i], 300 + i);
    EXPECT_EQ(nw_rotations[i], 400 + i);
    EXPECT_EQ(nw_timestamps[i], 1001);
    EXPECT_EQ(nw_laps[i], 2);
    // Flags and animation are decoded as signed bytes: 0x81 is -127 and 0xFF is -1.
    EXPECT_EQ(nw_flags[i], -127);
    EXPECT_EQ(nw_anims[i], -1);
    // Before the new sample is written, the old position, lateral, rotation and time move to the
    // second set. The client then holds two consecutive samples per car.
    EXPECT_EQ(nw_positions2[i], 10);
    EXPECT_EQ(nw_laterals2[i], 12);
    EXPECT_EQ(nw_rotations2[i], 13);
    EXPECT_EQ(nw_timestamps2[i], 1000);
  }
  for (int i : {1, 3, 4, 5, 6}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nw_positions[i], 10);
    EXPECT_EQ(nw_speeds[i], 11);
    EXPECT_EQ(nw_timestamps[i], 1000);
    // A refused record must not shift either, or both sets would hold the same sample.
    EXPECT_EQ(nw_timestamps2[i], 0);
  }
}

TEST_F(Client, StateFromAnotherSenderThanTheHostIsIgnored) {
  lan::State m;
  for (auto& s : m.slots) s.time = 50;
  // Before any welcome a state counts from anyone.
  receive(kStranger, encoded(m));
  // With host_addr still -1 there is no host to compare with. Taking the state doesn't make its
  // sender the host, since the welcome from kHost is still accepted below.
  EXPECT_EQ(nw_timestamps[4], 50);
  receive(kHost, encoded(lan::Welcome{1, kWallStart}));
  // 60 is newer than the stored 50, so only the sender can be the reason for a refusal.
  for (auto& s : m.slots) s.time = 60;
  const Snapshot before = Snapshot::take();
  receive(kStranger, encoded(m));
  EXPECT_EQ(Snapshot::take(), before);
  receive(kHost, encoded(m));
  EXPECT_EQ(nw_timestamps[4], 60);
}

TEST_F(Host, AHostIgnoresStateBroadcastsIncludingItsOwn) {
  sendPositionUpdate(1, 2, 3, 4, 5, 6, 7, 8);
  lan::State m;
  // Far newer than the host's own sample time of 7, so the times alone would let these records in.
  // A broadcast can come back to its sender, and it must not overwrite what the host collected.
  for (auto& s : m.slots) s.time = 1 << 20;
  const Snapshot before = Snapshot::take();
  receive(kSelf, encoded(m));
  receive(kStranger, encoded(m));
  EXPECT_EQ(Snapshot::take(), before);
}

// --- race start ------------------------------------------------------------

lan::RaceStart raceStart(int opponents) {
  lan::RaceStart m{kWallStart + 20000, -3, opponents, {}};
  for (int i = 0; i < lan::kSlots; ++i) {
    // Appearance, the last colour byte and the wheels depend on the slot, so a look stored in the
    // wrong slot is noticed.
    m.looks[i] = {-1 - i, 0x12, 0x34, static_cast<unsigned char>(i), static_cast<unsigned char>(i + 1), 0, 0, 1, 9};
  }
  return m;
}

TEST_F(Client, RaceStartAnnouncesTheRaceAndEveryCarsLook) {
  receive(kHost, encoded(lan::Welcome{1, kWallStart}));
  receive(kHost, encoded(raceStart(2)));
  EXPECT_EQ(next_race, kWallStart + 20000);
  EXPECT_EQ(next_track, -3);
  EXPECT_EQ(nw_opponents, 2);
  // All eight looks are stored, although only two opponents are announced.
  for (int i = 0; i < lan::kSlots; ++i) {
    EXPECT_EQ(nw_appearances[i], -1 - i);
    // A race start sets alpha to 0xFF, where a join leaves it 0. Slot 5 gives 0xFF123405.
    EXPECT_EQ(static_cast<uint32_t>(nw_colors[i].load()), 0xFF123400u + i);  // alpha 0xFF
    EXPECT_EQ(nw_wheels[i], i + 1);
    EXPECT_EQ(nw_bodykits[i], 1);
    EXPECT_EQ(nw_susheights[i], 9);
  }
}

TEST_F(Client, RaceStartWithABadOpponentCountOrFromAStrangerIsIgnored) {
  // No host is known yet, so the sender can't be the cause and only the count is wrong. The whole
  // message is dropped rather than the count being limited to 7.
  for (int n : {8, -1, 127}) {
    SCOPED_TRACE(n);
    const Snapshot before = Snapshot::take();
    receive(kHost, encoded(raceStart(n)));
    EXPECT_EQ(Snapshot::take(), before);
  }
  receive(kHost, encoded(lan::Welcome{1, kWallStart}));
  const Snapshot before = Snapshot::take();
  receive(kStranger, encoded(raceStart(1)));
  EXPECT_EQ(Snapshot::take(), before);
  receive(kHost, encoded(raceStart(7)));
  EXPECT_EQ(nw_opponents, 7);
}

TEST_F(Host, AHostIgnoresRaceStarts) {
  const Snapshot before = Snapshot::take();
  receive(kStranger, encoded(raceStart(1)));
  EXPECT_EQ(Snapshot::take(), before);
}

// --- malformed datagrams ---------------------------------------------------

// Every type one byte short, on a host with two clients and on a welcomed
// client, and datagrams of unknown types, change nothing and send nothing.
TEST_F(Host, ShortAndUnknownDatagramsChangeNothing) {
  joinTwo();
  lan::State state;
  // Newer than any stored time, so a state that slipped through would change the snapshot.
  for (auto& s : state.slots) s.time = 1 << 30;
  const std::vector<Bytes> full = {encoded(lan::Welcome{1, kWallStart + 1}),
                                   encoded(lan::Position{1, {1, 2, 3, 4, 5, 6, 7, 8}}),
                                   encoded(state),
                                   encoded(joinMessage(1, "Cy")),
                                   encoded(raceStart(1)),
                                   encoded(lan::Confirm{1})};
  auto check = [&](int sender) {
    for (const Bytes& b : full) {
      SCOPED_TRACE(testing::Message() << "type " << int(b[0]));
      const Snapshot before = Snapshot::take();
      // Tries each shorter length, from an empty datagram to one byte short. The buffer still
      // holds the complete message, so a handler that ignored the length would read valid fields
      // and change something.
      for (size_t n = 0; n < b.size(); ++n) processUDP(sender, kPort, b.data(), static_cast<int>(n));
      EXPECT_EQ(Snapshot::take(), before);
    }
    const Snapshot before = Snapshot::take();
    for (int type : {0, 1, 8, 9, 128, 255}) {
      // 300 bytes are more than any known message needs, so only the type can lead to a refusal.
      Bytes b(300, 0x01);
      b[0] = static_cast<unsigned char>(type);
      processUDP(sender, kPort, b.data(), static_cast<int>(b.size()));
    }
    // A null pointer with a plausible length must be refused at both entry points.
    processUDP(sender, kPort, nullptr, 10);
    processNetworkData(sender, nullptr, 10);
    EXPECT_EQ(Snapshot::take(), before);
    EXPECT_TRUE(harness.takeSent().empty());
  };
  // A owns slot 1, so its whole position and confirm would be accepted. Only their shortness stops
  // them.
  check(kClientA);  // the host's side: position, join, confirm
  // The restart also gives up the host role, since only SetUp calls lanBecomeHost. From here the
  // same fixture acts as a client.
  harness.stop();
  harness.start();
  receive(kHost, encoded(lan::Welcome{1, kWallStart}));
  harness.takeSent();
  check(kHost);  // the client's side: welcome, state, race start
}

// --- sending ---------------------------------------------------------------

TEST_F(Host, HostsOwnSampleGoesIntoSlotZeroAndTurnsOnTheStateBroadcast) {
  sendPositionUpdate(65536, 2, 3, 4, 0x1FF, 0x180, 99, -2);
  EXPECT_EQ(nw_positions[0], 65536);
  EXPECT_EQ(nw_flags[0], 0x1FF);  // the full int, not a byte
  EXPECT_EQ(nw_anims[0], 0x180);
  EXPECT_EQ(nw_laps[0], -2);
  EXPECT_EQ(nw_timestamps[0], 99);
  // The call only stores the sample and raises the flag. The broadcast itself comes from the host
  // loop's next pass.
  EXPECT_TRUE(sendServerUpdates);
  EXPECT_TRUE(harness.sent().empty());
}

TEST_F(Client, ClientSendsItsSampleToTheHostOnceItKnowsOne) {
  sendPositionUpdate(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_TRUE(harness.sent().empty());  // host_addr still -1
  receive(kHost, encoded(lan::Welcome{2, kWallStart}), 40001);
  harness.takeSent();
  // The arguments end with flags, animation, time, laps, whereas lan::Sample ends with time, laps,
  // flags, animation. Mixing up the two orders compiles without an error.
  sendPositionUpdate(65536, 0, -65536, 0, 3, 255, 1000, 1);
  const auto sent = harness.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, kHost);
  EXPECT_EQ(sent[0].port, 40001);
  EXPECT_EQ(sent[0].bytes, encoded(lan::Position{2, {65536, 0, -65536, 0, 1000, 1, 3, 255}}));
  EXPECT_FALSE(sendServerUpdates);
}

TEST_F(Host, RaceStartCarriesTheSlotsLooks) {
  joinTwo();
  // With arguments, sendReady on a host stores its own look. Without arguments it broadcasts the
  // race start, so the look has to be set first to be included.
  sendReady(6, 0x00ABCDEF, 1, 2, 3, 1, 4);  // the host's own look: slot 0
  EXPECT_EQ(nw_colors[0], 0x00ABCDEF);
  harness.takeSent();
  sendReady();
  const auto sent = harness.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, kBroadcast);
  EXPECT_EQ(sent[0].port, kPort);
  lan::RaceStart m;
  ASSERT_TRUE(lan::decode(sent[0].bytes.data(), static_cast<int>(sent[0].bytes.size()), m));
  EXPECT_EQ(m.eventIndex, 1);
  EXPECT_EQ(m.opponents, 2);
  EXPECT_EQ(m.looks[0], (lan::CarLook{6, 0xAB, 0xCD, 0xEF, 1, 2, 3, 1, 4}));
  EXPECT_EQ(m.looks[1], (lan::CarLook{3, 0x12, 0x34, 0x56, 1, 2, 3, 4, 5}));
  EXPECT_EQ(m.looks[2].appearance, 4);
  EXPECT_EQ(next_track, 1);
}

TEST_F(Client, JoinIsBroadcastWithTheLookAndAnEmptyName) {
  sendReady(-3, 0x7F102030, 1, 2, 3, 4, 5);
  const auto sent = harness.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, kBroadcast);
  EXPECT_EQ(sent[0].port, kPort);
  lan::Join expected;
  // The colour's top byte 0x7F isn't sent; 0x102030 is split into three bytes.
  expected.look = {-3, 0x10, 0x20, 0x30, 1, 2, 3, 4, 5};
  EXPECT_EQ(sent[0].bytes, encoded(expected));
}

}  // namespace

/*
 * Pins the wire format of the LAN messages, from type byte to last field. Some tests compare
 * encoded bytes with literal values, which catches a moved field or a changed byte order that
 * encoder and decoder might share. The round trips then check that decoding restores what was
 * encoded, and that a short buffer is refused without touching the output. The sample and look
 * builders derive distinct field values from a seed, so swapped fields or slots show up as a
 * mismatch.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LanHarness.h"
#include "iphone/common/lan/LanMessages.h"

namespace {

using lantest::Bytes;
using lantest::encoded;

// The four ints sit near their limits or carry a sign. The last three fields travel as one byte
// each and are sign-extended on decoding, so they must stay within -128 to 127 to compare equal
// afterwards: seed 9 gives -9, -1 and -119.
lan::Sample sample(int seed) {
  return {0x10000 * seed + 1,          -0x20000 - seed,
          0x7FFFFFFF - seed,           -0x7FFFFFFF + seed,
          0x0123456789ABCDEFLL + seed, static_cast<signed char>(-seed),
          seed % 2 ? -1 : 3,           -128 + seed};
}

// Only the appearance is signed; the other fields are unsigned bytes, so 0x80 and 255 must come
// back positive. Seed 4 gives -4, 204, 4, 0x80, 5, 6, 7, 8, 255.
lan::CarLook look(int seed) {
  return {-seed,
          static_cast<unsigned char>(200 + seed),
          static_cast<unsigned char>(seed),
          0x80,
          static_cast<unsigned char>(seed + 1),
          static_cast<unsigned char>(seed + 2),
          static_cast<unsigned char>(seed + 3),
          static_cast<unsigned char>(seed + 4),
          255};
}

TEST(LanCodec, PositionMessageIsTheDocumentedTwentyNineBytes) {
  const lan::Position m{2, {65536, 0, -65536, 0, 1000, 1, 3, 255}};
  // Type and slot, four big-endian 4-byte ints, an 8-byte time, then laps, flags and animation: 2
  // + 16 + 8 + 3 = 29. The time 1000 is 0x03E8.
  const Bytes golden = {0x03, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x01, 0x03, 0xFF};
  EXPECT_EQ(encoded(m), golden);
  lan::Position back;
  ASSERT_TRUE(lan::decode(golden.data(), static_cast<int>(golden.size()), back));
  EXPECT_EQ(back.slot, 2);
  EXPECT_EQ(back.sample.flags, 3);
  EXPECT_EQ(back.sample.anim, -1);  // sign-extended
  EXPECT_EQ(back.sample.lateral, -65536);
  EXPECT_EQ(back.sample.time, 1000);
}

TEST(LanCodec, SmallMessagesKeepTheirFieldOffsets) {
  EXPECT_EQ(encoded(lan::Welcome{7, 0x0102030405060708LL}),
            (Bytes{0x02, 0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
  EXPECT_EQ(encoded(lan::Confirm{-1}), (Bytes{0x07, 0xFF}));

  lan::State state;
  state.slots[5].time = 0x1122;
  state.slots[7].anim = 0x81;
  const Bytes s = encoded(state);
  // After the type byte each slot takes 27 bytes, and its time fills bytes 16 to 23 of them. Slot
  // 5 starts at 1 + 135 = 136, so its time ends at 159.
  EXPECT_EQ(s[1 + 27 * 5 + 22], 0x11);  // slot 5's time, last two bytes
  EXPECT_EQ(s[1 + 27 * 5 + 23], 0x22);
  EXPECT_EQ(s[216], 0x81);  // slot 7's animation is the last byte

  lan::RaceStart start;
  start.startTime = 20000;
  start.eventIndex = 1;
  start.opponents = 2;
  start.looks[7] = look(1);
  const Bytes r = encoded(start);
  EXPECT_EQ(r[7], 0x4E);  // 20000 = 0x4E20
  EXPECT_EQ(r[8], 0x20);
  EXPECT_EQ(r[9], 1);
  EXPECT_EQ(r[10], 2);
  // Looks start at byte 11 and take nine bytes each, so slot 7 starts at 11 + 63 = 74.
  EXPECT_EQ(Bytes(r.begin() + 74, r.end()), (Bytes{0xFF, 201, 1, 0x80, 2, 3, 4, 5, 255}));

  lan::Join join;
  join.look = look(4);
  join.name[0] = 'A';
  join.name[31] = 'Z';
  const Bytes j = encoded(join);
  // The look fills bytes 2 to 10 and the 32 name bytes fill 11 to 42, without a length or a
  // terminator.
  EXPECT_EQ(Bytes(j.begin() + 2, j.begin() + 11), (Bytes{0xFC, 204, 4, 0x80, 5, 6, 7, 8, 255}));
  EXPECT_EQ(j[11], 'A');
  EXPECT_EQ(j[42], 'Z');
}

// Encode, check type and length, decode back; one byte short is refused,
// extra bytes are not read.
template <typename M>
void roundTrip(const M& m, int type, int length) {
  Bytes b = encoded(m);
  ASSERT_EQ(static_cast<int>(b.size()), length);
  EXPECT_EQ(b[0], type);
  EXPECT_EQ(lan::messageLength(type), length);
  M back;
  ASSERT_TRUE(lan::decode(b.data(), length, back));
  EXPECT_EQ(back, m);
  // A refused decode must leave its output at the default values, not half filled.
  M untouched;
  EXPECT_FALSE(lan::decode(b.data(), length - 1, untouched));
  EXPECT_EQ(untouched, M{});
  b.push_back(0xEE);
  M longer;
  ASSERT_TRUE(lan::decode(b.data(), length + 1, longer));
  EXPECT_EQ(longer, m);
}

TEST(LanCodec, EveryTypeRoundTripsAtItsLength) {
  lan::State state;
  for (int i = 0; i < lan::kSlots; ++i) state.slots[i] = sample(i + 1);
  lan::Join join;
  join.look = look(3);
  // Includes a zero first byte and values above 127, so the name has to travel as raw bytes rather
  // than as text.
  for (int i = 0; i < lan::kNameBytes; ++i) join.name[i] = static_cast<unsigned char>(i * 9);
  lan::RaceStart start{-5, -1, 7, {}};
  for (int i = 0; i < lan::kSlots; ++i) start.looks[i] = look(i);

  // A failed ASSERT in roundTrip leaves only that call, so the remaining cases still run. The name
  // tells which one failed.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"welcome",
       [] {
         roundTrip(lan::Welcome{255, -1}, 2, 10);
       }},
      {"position",
       [] {
         roundTrip(lan::Position{-3, sample(9)}, 3, 29);
       }},
      {"state", [&] { roundTrip(state, 4, 217); }},
      {"join", [&] { roundTrip(join, 5, 43); }},
      {"race start", [&] { roundTrip(start, 6, 83); }},
      {"confirm", [] { roundTrip(lan::Confirm{7}, 7, 2); }},
  };
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    run();
  }
}

TEST(LanCodec, DecodersRefuseAnotherTypeAndUnknownTypesHaveNoLength) {
  const Bytes welcome = encoded(lan::Welcome{1, 2});
  lan::Confirm c;
  // The ten welcome bytes are more than a confirm needs, so only the type byte can cause the
  // refusal.
  EXPECT_FALSE(lan::decode(welcome.data(), static_cast<int>(welcome.size()), c));
  EXPECT_FALSE(lan::decode(nullptr, 10, c));
  for (int type : {0, 1, 8, 255}) EXPECT_EQ(lan::messageLength(type), 0) << type;
}

}  // namespace

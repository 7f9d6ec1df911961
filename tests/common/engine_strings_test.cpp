// The engine's string pool, text ring and formatters on the generated
// bundle's English texts (":" between time fields, "." before the fraction,
// "," between thousands, "$\0" for money, "None" for no record).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/GameHarness.h"

namespace {

using testsupport::text;

// Each test runs with one pool buffer already lent as out, which matters to any test that counts
// free buffers. The buffer goes back in TearDown, while game is still alive.
struct EngineStrings : ::testing::Test {
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    out = AppEngine::getStringBuffer();
    ASSERT_NE(out, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp has failed, so out may still be null.
    if (out) AppEngine::releaseStringBuffer(*out);
  }
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  SDKStringZel* out = nullptr;
};

TEST_F(EngineStrings, IntegersWithAndWithoutSeparators) {
  struct Case {
    int value;
    bool separators;
    const char* expected;
  } cases[] = {
      {0, true, "0"},
      {0, false, "0"},
      {1000, true, "1,000"},
      {1000, false, "1000"},
      {-45, false, "-45"},
      {-45, true, "-45"},
      {999, true, "999"},
      {1234567, true, "1,234,567"},
      {1000000, true, "1,000,000"},
      {-1000000000, true, "-1,000,000,000"},
      {INT_MAX, true, "2,147,483,647"},
      {INT_MIN, false, "-2147483648"},
      {INT_MIN, true, "-2,147,483,648"},
  };
  // The same buffer serves every case without being cleared, so each conversion must replace the
  // old text. INT_MIN is included because its magnitude, 2147483648, does not fit an int.
  for (const Case& c : cases) {
    engine->intToSDKString(c.value, c.separators, *out);
    EXPECT_EQ(text(*out), c.expected) << c.value;
  }
}

TEST_F(EngineStrings, AppendedIntegersAndPaddedFields) {
  engine->appendString(*out, "at ");
  engine->appendInt(*out, -308);
  EXPECT_EQ(text(*out), "at -308");
  struct Case {
    int value;
    const char* expected;
  } cases[] = {{7, "P  7"}, {42, "P 42"}, {999, "P999"}, {1234, "P1234"}, {-5, "P -5"}, {0, "P  0"}};
  // The number is padded on the left with spaces to three characters. The sign counts towards the
  // width, so -5 gives " -5", and a longer number such as 1234 is written whole.
  for (const Case& c : cases) {
    // appendInt000 adds to what is there, so the previous case's text has to go first.
    engine->copyString(*out, 2);  // the empty text
    engine->appendString(*out, "P");
    engine->appendInt000(*out, c.value);
    EXPECT_EQ(text(*out), c.expected) << c.value;
  }
}

TEST_F(EngineStrings, TimesMoneyAndRecords) {
  // 83456 ms is 1 min 23 s 456 ms. The fraction is cut, not rounded: one decimal gives .4 and two
  // give .45. More than three decimals count as three, and a negative number as none. Hours appear
  // only when there are some: INT_MIN is 596 h 31 min 23.648 s below zero.
  struct Time {
    int ms, decimals;
    const char* expected;
  } times[] = {
      {83456, 1, "01:23.4"},   {3723000, 0, "01:02:03"}, {5, 3, "00:00.005"},  {83456, 5, "01:23.456"},
      {83456, 2, "01:23.45"},  {83456, -2, "01:23"},     {59999, 0, "00:59"},  {-83456, 1, "-01:23.4"},
      {0, 1, "00:00.0"},       {36000000, 0, "10:00:00"}, {INT_MIN, 3, "-596:31:23.648"},
  };
  for (const Time& t : times) {
    engine->timeToSDKString(t.ms, t.decimals, *out);
    EXPECT_EQ(text(*out), t.expected) << t.ms << " ms, " << t.decimals;
  }

  // The minus sign goes before the currency sign, and thousands are always separated.
  struct Money {
    int amount;
    const char* expected;
  } money[] = {{-1500, "-$1,500"}, {1500, "$1,500"}, {0, "$0"}, {99999999, "$99,999,999"}};
  for (const Money& m : money) {
    engine->moneyToSDKString(m.amount, *out);
    EXPECT_EQ(text(*out), m.expected) << m.amount;
  }

  // The type picks the format: 0, 5 and 7 are times with one decimal, 6 is money and 8 a separated
  // integer. A record of -1 means none, shown as "None" for type 2 but as "0" for type 8. Type 9
  // gives "None" even with a value.
  struct Record {
    int type, record;
    const char* expected;
  } records[] = {
      {8, -1, "0"},         {2, -1, "None"},       {0, 83456, "01:23.4"}, {7, 65000, "01:05.0"},
      {6, 2500, "$2,500"},  {8, 12345, "12,345"},  {9, 100, "None"},      {5, 0, "00:00.0"},
  };
  for (const Record& r : records) {
    engine->setRecordToString(*out, r.type, r.record);
    EXPECT_EQ(text(*out), r.expected) << "type " << r.type << ", record " << r.record;
  }

  // The career's first event has no record yet: a time event shows "None".
  engine->setRecordForEventToString(*out, 0, 0);
  EXPECT_EQ(text(*out), "None");
}

TEST_F(EngineStrings, CapacitiesDropTheExcess) {
  SDKStringZel small(4, 0);
  engine->intToSDKString(123456, true, small);
  // "123,456" is cut at the fourth character, even just after a separator. The string is then
  // full, so the append below adds nothing.
  EXPECT_EQ(text(small), "123,");
  engine->appendString(small, "zz");
  EXPECT_EQ(text(small), "123,");

  // 75 characters and no more.
  for (int i = 0; i < 20; ++i) engine->appendString(*out, "abcd");
  // Twenty appends offer 80 characters. Eighteen fit whole, making 72, and the nineteenth is cut
  // to "abc"; the digit appended next is dropped.
  EXPECT_EQ(text(*out).size(), 75u);
  engine->appendInt(*out, 5);
  std::string expected;
  for (int i = 0; i < 18; ++i) expected += "abcd";
  EXPECT_EQ(text(*out), expected + "abc");

  // A read-only string takes nothing.
  SDKStringZel fixed("abc");
  engine->intToSDKString(9, false, fixed);
  engine->appendString(fixed, "d");
  EXPECT_EQ(text(fixed), "abc");
}

TEST_F(EngineStrings, AnExhaustedPoolGivesAnEmptyTime) {
  std::vector<SDKStringZel*> lent;
  while (SDKStringZel* s = AppEngine::getStringBuffer()) lent.push_back(s);
  EXPECT_EQ(lent.size(), 24u);  // the fixture holds one
  // Leftover text shows that the formatter empties its output on failure instead of leaving it
  // untouched.
  engine->appendString(*out, "stale");
  // The formatter borrows a pool buffer of its own while it works, so with none free it can only
  // give an empty text.
  engine->timeToSDKString(83456, 1, *out);
  EXPECT_EQ(text(*out), "");
  for (SDKStringZel* s : lent) AppEngine::releaseStringBuffer(*s);
  engine->timeToSDKString(83456, 1, *out);
  EXPECT_EQ(text(*out), "01:23.4");
}

TEST(EnginePool, LendsReturnsAndKeepsItsHint) {
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  SDKStringZel* lent[AppEngine::STRING_POOL_SIZE];
  for (int i = 0; i < AppEngine::STRING_POOL_SIZE; ++i) {
    lent[i] = AppEngine::getStringBuffer();
    ASSERT_NE(lent[i], nullptr) << i;
    // On a freshly launched engine the buffers are lent in slot order.
    EXPECT_EQ(lent[i], engine->tempStringBuffers[i]);
    engine->appendString(*lent[i], "dirty");
  }
  EXPECT_EQ(AppEngine::getStringBuffer(), nullptr);
  // The hint is the index of the next free slot, or -1 when all are lent.
  EXPECT_EQ(engine->tempStringBufferNextFree, -1);

  // A returned buffer is lent next, emptied; a copy returns it too.
  SDKStringZel copy(*lent[13]);
  // The copy is a different object from the pool's own, so a release cannot go by the object's
  // address.
  AppEngine::releaseStringBuffer(copy);
  SDKStringZel* again = AppEngine::getStringBuffer();
  EXPECT_EQ(again, lent[13]);
  EXPECT_EQ(text(*again), "");
  EXPECT_EQ(AppEngine::getStringBuffer(), nullptr);

  // Slot 3 as the hint survives returning 7.
  AppEngine::releaseStringBuffer(*lent[3]);
  // With the hint at -1, the first slot returned becomes the hint. A later return leaves a valid
  // hint alone, so slot 3 is lent before slot 7.
  EXPECT_EQ(engine->tempStringBufferNextFree, 3);
  AppEngine::releaseStringBuffer(*lent[7]);
  EXPECT_EQ(engine->tempStringBufferNextFree, 3);
  EXPECT_EQ(AppEngine::getStringBuffer(), lent[3]);
  // The search for the next free slot goes on from the one lent.
  EXPECT_EQ(engine->tempStringBufferNextFree, 7);
  EXPECT_EQ(AppEngine::getStringBuffer(), lent[7]);

  // A string from outside the pool changes nothing.
  SDKStringZel foreign(75, 0);
  // The foreign string has the pool buffers' capacity of 75, so its size alone must not make it
  // pass for one of them.
  AppEngine::releaseStringBuffer(foreign);
  SDKStringZel empty;
  AppEngine::releaseStringBuffer(empty);
  EXPECT_EQ(engine->tempStringBufferNextFree, -1);
  EXPECT_EQ(AppEngine::getStringBuffer(), nullptr);
  // Slots 13, 3 and 7 were lent again above, so every entry is out at this point and goes back
  // once.
  for (SDKStringZel* s : lent) AppEngine::releaseStringBuffer(*s);
}

TEST_F(EngineStrings, TheEleventhFetchRefillsTheFirstSlot) {
  SDKStringZel first = engine->getString(87);
  EXPECT_EQ(text(first), "Volume");
  // Keeps the address of the text data to recognise the slot when the ring comes round to it.
  SDKStringData* slot = first.data;
  // Header strings 0 and 1, then nine more texts.
  EXPECT_EQ(text(engine->getString(0)), "English");
  EXPECT_EQ(text(engine->getString(1)), "EN");
  for (int i = 0; i < 7; ++i) engine->getString(24);
  EXPECT_EQ(text(first), "Volume");
  SDKStringZel eleventh = engine->getString(455);
  // The ring has ten slots and this is the eleventh fetch counting from first. The fetched string
  // shares its slot's data, so first now reads "Music": a fetched text is good for nine further
  // fetches and must be copied to last longer.
  EXPECT_EQ(eleventh.data, slot);
  EXPECT_EQ(text(first), "Music");
  // Refilling reuses each slot's storage: no new text data.
  SDKStringData* before[AppEngine::TEXT_RING_SIZE];
  for (int i = 0; i < AppEngine::TEXT_RING_SIZE; ++i) before[i] = engine->textRing[i].data;
  // Thirty fetches go round the ten slots three times, so each one is refilled before its data
  // pointer is compared.
  for (int i = 0; i < 30; ++i) engine->getString(24 + i % 3);
  for (int i = 0; i < AppEngine::TEXT_RING_SIZE; ++i) EXPECT_EQ(engine->textRing[i].data, before[i]) << i;
  // An id beyond the bank gives the empty text.
  EXPECT_EQ(text(engine->getString(9999)), "");
  EXPECT_EQ(text(engine->getString(299)), "Text 299");
}

}  // namespace

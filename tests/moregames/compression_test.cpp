// The run-length compression: the reader's bounds on both sides, and the
// writer's blocks read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "MoreGames/Source/Core/Core_Compression.h"

namespace {

using namespace moregames;
using Bytes = std::vector<uint8_t>;

// Builds a block by hand: 8 magic bytes, the announced size in 4 bytes with the lowest first (5
// becomes 5, 0, 0, 0), then the pairs. The size need not match the pairs, which lets a test
// announce a wrong one.
Bytes block(uint32_t announced, const Bytes& pairs) {
  Bytes b(kCore_CompressionMagic, kCore_CompressionMagic + 8);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(announced >> (8 * i)));
  b.insert(b.end(), pairs.begin(), pairs.end());
  return b;
}

// A pair (n, v) with n above 0 writes v n times; (0, n) is followed by n literal bytes. So 3, 7,
// 0, 2, 1, 2 unpacks to 7 7 7 1 2.
TEST(MoreGamesCompression, BoundedOnBothSides) {
  struct Case {
    const char* what;
    Bytes data;
    size_t capacity;
    bool ok;
    Bytes out;
  };
  const std::vector<Case> cases = {
      {"the example", block(5, {3, 7, 0, 2, 1, 2}), 5, true, {7, 7, 7, 1, 2}},
      {"fewer bytes than announced", block(8, {3, 7}), 8, true, {7, 7, 7}},
      {"nothing after the head", block(4, {}), 4, true, {}},
      {"an empty literal", block(2, {0, 0, 2, 9}), 2, true, {9, 9}},
      {"a pair cut in half", block(5, {3, 7, 0}), 5, false, {}},
      {"a literal past the end", block(5, {3, 7, 0, 3, 1, 2}), 5, false, {}},
      {"a run past the announced size", block(4, {3, 7, 3, 7}), 8, false, {}},
      {"a literal past the announced size", block(4, {0, 5, 1, 2, 3, 4, 5}), 8, false, {}},
      {"an announced size past the destination", block(6, {3, 7}), 5, false, {}},
      {"a huge announced size", block(0xFFFFFFFFu, {255, 1}), 1 << 20, false, {}},
      {"a head cut short", Bytes(kCore_CompressionMagic, kCore_CompressionMagic + 8), 16, false, {}},
      {"no magic", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 5, 0, 0, 0, 3, 7}, 16, false, {}},
  };
  for (const Case& c : cases) {
    // Four bytes beyond the capacity given to the reader hold a marker, so a write past the end
    // shows.
    Bytes out(c.capacity + 4, 0xEE);
    size_t got = 99;
    const bool ok = Core_UncompressInto(c.data.data(), c.data.size(), out.data(), c.capacity, &got);
    EXPECT_EQ(ok, c.ok) << c.what;
    // For refused input only the result counts; the buffer may hold part of the output.
    if (!c.ok) continue;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + got), c.out) << c.what;
    // Nothing is written past what was unpacked.
    for (size_t i = got; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << c.what << " byte " << i;
  }
}

TEST(MoreGamesCompression, IntoAPoolBlockOfTheAnnouncedSizeWithinALimit) {
  Core_MemoryInit(1 << 20);
  const Bytes data = block(5, {3, 7, 0, 2, 1, 2});
  EXPECT_EQ(Core_IsDataCompressed(data.data(), data.size()), 5u);
  // One byte short of the 12-byte head, so the size cannot be read and the answer is 0.
  EXPECT_EQ(Core_IsDataCompressed(data.data(), 11), 0u);
  void* out = nullptr;
  size_t size = 0;
  ASSERT_TRUE(Core_UncompressData(data.data(), data.size(), &out, &size, 5));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(gCrs_MemMgr->GetMemSize(out), 5u);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + 5), (Bytes{7, 7, 7, 1, 2}));
  // Freed before the refused calls, so the final check of the pool shows whether those left a
  // block behind.
  Core_MemFree(out);
  // The limit is inclusive: 5 bytes pass with a limit of 5 and are refused with 4.
  EXPECT_FALSE(Core_UncompressData(data.data(), data.size(), &out, &size, 4));
  const Bytes bad = block(5, {3, 7, 0});
  EXPECT_FALSE(Core_UncompressData(bad.data(), bad.size(), &out, &size, 5));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(gCrs_MemMgr->inUse(), 0u);
  Core_MemoryClose();
}

TEST(MoreGamesCompression, WrittenBlocksReadBack) {
  // The fixed seed gives the same input on every run.
  std::mt19937 random(7);
  // (An empty block announces 0, which reads as not compressed.)
  std::vector<Bytes> inputs = {{1}, {1, 1}, {1, 1, 1}, Bytes(1000, 9), Bytes(256, 0)};
  Bytes mixed;
  for (int i = 0; i < 5000; ++i) {
    // About a quarter of the rounds add up to 599 equal bytes, more than the 255 a one-byte count
    // can hold, so the writer has to split them.
    const int run = random() % 4 == 0 ? static_cast<int>(random() % 600) : 1;
    mixed.insert(mixed.end(), run, static_cast<uint8_t>(random() % 3 == 0 ? 0 : random()));
  }
  inputs.push_back(mixed);
  for (const Bytes& in : inputs) {
    const Bytes packed = writer::compress(in);
    // The extra byte is not offered to the reader, whose capacity is exactly the input's size.
    Bytes out(in.size() + 1);
    size_t got = 0;
    ASSERT_TRUE(Core_UncompressInto(packed.data(), packed.size(), out.data(), in.size(), &got)) << in.size();
    EXPECT_EQ(Bytes(out.begin(), out.begin() + got), in);
  }
  // 1000 equal bytes need four runs of at most 255, so 8 bytes of pairs and the 12-byte head would
  // do.
  EXPECT_LT(writer::compress(Bytes(1000, 9)).size(), 40u);
}

}  // namespace

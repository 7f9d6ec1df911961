// Data files written byte by byte from the file layouts, with no help from
// the module's own writers, and read back by the module's readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MoreGames/Source/Core/Core_Compression.h"

namespace {

using namespace moregames;

// Little-endian byte appender.
struct Le {
  std::vector<uint8_t> b;
  Le& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Le& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Le& bytes(std::initializer_list<uint8_t> v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

TEST(FormatFixtures, CompressedBlockFromItsLayout) {
  Le f;
  f.bytes({0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24});
  f.u32(0x00000009);  // unpacked size
  f.bytes({4, 0xAB});  // a run of four
  f.bytes({0, 3, 0x10, 0x20, 0x30});  // a literal of three
  f.bytes({2, 0x05});  // a run of two
  const std::vector<uint8_t> expected = {0xAB, 0xAB, 0xAB, 0xAB, 0x10, 0x20, 0x30, 0x05, 0x05};

  EXPECT_EQ(Core_IsDataCompressed(f.b.data(), f.b.size()), 9u);
  std::vector<uint8_t> out(16, 0xEE);
  size_t outSize = 0;
  ASSERT_TRUE(Core_UncompressInto(f.b.data(), f.b.size(), out.data(), out.size(), &outSize));
  ASSERT_EQ(outSize, expected.size());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9), expected);
  EXPECT_EQ(out[9], 0xEE);

  // The size is little-endian: the same bytes read the other way round
  // would announce far more than the buffer holds.
  Le big;
  big.bytes({0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24}).bytes({0, 0, 0, 9});
  EXPECT_EQ(Core_IsDataCompressed(big.b.data(), big.b.size()), 0x09000000u);

  // One changed magic byte makes the block plain data.
  for (size_t i = 0; i < 8; ++i) {
    std::vector<uint8_t> bad = f.b;
    bad[i] ^= 0x01;
    EXPECT_EQ(Core_IsDataCompressed(bad.data(), bad.size()), 0u) << "magic byte " << i;
    EXPECT_FALSE(Core_UncompressInto(bad.data(), bad.size(), out.data(), out.size(), &outSize));
  }
}

}  // namespace

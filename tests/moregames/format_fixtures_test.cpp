// Data files written byte by byte from the file layouts, with no help from
// the module's own writers, and read back by the module's readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/Core/Core_Compression.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"
#include "MoreGames/Source/OpenGLSupport/Core_Texture.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;

// Little-endian byte appender.
struct Le {
  std::vector<uint8_t> b;
  Le& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Le& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Le& f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  // NUL-terminated 8-bit text.
  Le& str8(const char* s) {
    b.insert(b.end(), s, s + std::strlen(s) + 1);
    return *this;
  }
  // UTF-16 units, then a 0 unit.
  Le& str16(std::initializer_list<uint16_t> units) {
    for (uint16_t u : units) u16(u);
    return u16(0);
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
  // A block is 8 magic bytes, the unpacked size as a u32, then the packed data. A non-zero count n
  // is followed by one byte to repeat n times; a 0 is followed by a length and that many literal
  // bytes. Here 4 + 3 + 2 gives the 9 bytes announced.
  f.bytes({0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24});
  f.u32(0x00000009);  // unpacked size
  f.bytes({4, 0xAB});  // a run of four
  f.bytes({0, 3, 0x10, 0x20, 0x30});  // a literal of three
  f.bytes({2, 0x05});  // a run of two
  const std::vector<uint8_t> expected = {0xAB, 0xAB, 0xAB, 0xAB, 0x10, 0x20, 0x30, 0x05, 0x05};

  // The result is the announced unpacked size, with 0 meaning plain data, so one call both
  // recognises a block and tells how much room it needs.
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

// Two entries; the first shows for English and German, the second for
// English and Japanese.
struct Catalogue {
  std::vector<uint8_t> b;
  size_t firstEnd;  // file offset just past entry 0
};
Catalogue catalogueFile(uint16_t options) {
  // The file starts with three u16: entry count, bytes of entry data, options. An entry is two
  // UTF-16 texts, four u32 and three 8-bit strings, with no padding between them. The first entry
  // takes 52 bytes and the second 28, so the size field is 80.
  Le e;
  e.str16({0x0142, 'b'});         // title: a unit whose bytes differ by order
  e.str16({0x00E9});              // description
  e.u32(1 | 4).u32(3).u32(0x01020304).u32(7);  // languages, flags, front, back
  e.str8("http://a.invalid/x").str8("").str8("x.MOV");
  const size_t first = e.b.size();
  e.str16({'Z'}).str16({});
  e.u32(1 | 2).u32(0).u32(26).u32(0xFFFFFFFF);
  e.str8("i").str8("s").str8("p");
  Le f;
  f.u16(2).u16(static_cast<uint16_t>(e.b.size())).u16(options);
  f.b.insert(f.b.end(), e.b.begin(), e.b.end());
  return {f.b, 6 + first};
}

std::vector<uint16_t> units(const Core_UTF16* p) {
  std::vector<uint16_t> u;
  for (; *p; ++p) u.push_back(*p);
  return u;
}

TEST(FormatFixtures, CatalogueEntriesFromTheirLayout) {
  const Catalogue c = catalogueFile(0);
  ASSERT_EQ(c.firstEnd, 6u + 6 + 4 + 16 + 19 + 1 + 6);
  MoreGames_Entry entries[2];
  Core_UTF16 texts[32];
  // Bit 1 is in both masks, 5 and 3, so both entries are taken. Their texts come to 5 and 3 units
  // with the closing zeros, within the 32 units of room passed in.
  ASSERT_EQ(MoreGames_ParseCatalogue(c.b.data(), c.b.size(), 1, entries, 2, texts, 32), 2u);
  const MoreGames_Entry& a = entries[0];
  EXPECT_EQ(units(a.title), (std::vector<uint16_t>{0x0142, 'b'}));
  EXPECT_EQ(units(a.text), (std::vector<uint16_t>{0x00E9}));
  EXPECT_EQ(a.languageMask, 5u);
  EXPECT_EQ(a.flags, 3u);
  EXPECT_EQ(a.frontImage, 0x01020304u);
  EXPECT_EQ(a.backImage, 7u);
  EXPECT_STREQ(a.infoLink, "http://a.invalid/x");
  EXPECT_STREQ(a.secondLink, "");
  EXPECT_STREQ(a.playLink, "x.MOV");
  EXPECT_EQ(a.frontTexture, nullptr);
  EXPECT_EQ(a.backTexture, nullptr);
  const MoreGames_Entry& z = entries[1];
  EXPECT_EQ(units(z.title), (std::vector<uint16_t>{'Z'}));
  EXPECT_TRUE(units(z.text).empty());
  EXPECT_EQ(z.languageMask, 3u);
  EXPECT_EQ(z.flags, 0u);
  EXPECT_EQ(z.frontImage, 26u);
  EXPECT_EQ(z.backImage, 0xFFFFFFFFu);
  EXPECT_STREQ(z.infoLink, "i");
  EXPECT_STREQ(z.secondLink, "s");
  EXPECT_STREQ(z.playLink, "p");

  // The language masks pick the entries.
  ASSERT_EQ(MoreGames_ParseCatalogue(c.b.data(), c.b.size(), 4, entries, 2, texts, 32), 1u);
  EXPECT_EQ(entries[0].frontImage, 0x01020304u);
  // An entry that is filtered out leaves no gap: for Japanese the file's second entry arrives at
  // index 0.
  ASSERT_EQ(MoreGames_ParseCatalogue(c.b.data(), c.b.size(), 2, entries, 2, texts, 32), 1u);
  EXPECT_EQ(entries[0].frontImage, 26u);

  // The header's size bounds the entry data: one byte less loses entry 1.
  std::vector<uint8_t> shorter = c.b;
  // 80 becomes 79. The buffer still holds the last byte, so it is the header's size that cuts off
  // the final NUL of entry 1.
  shorter[2] = static_cast<uint8_t>(shorter[2] - 1);
  EXPECT_EQ(MoreGames_ParseCatalogue(shorter.data(), shorter.size(), 1, entries, 2, texts, 32), 1u);
  // And its count: one entry announced, one read.
  std::vector<uint8_t> one = c.b;
  one[0] = 1;
  EXPECT_EQ(MoreGames_ParseCatalogue(one.data(), one.size(), 1, entries, 2, texts, 32), 1u);
}

TEST(FormatFixtures, CatalogueCutShortKeepsOnlyWholeEntries) {
  const Catalogue c = catalogueFile(0);
  MoreGames_Entry entries[2];
  Core_UTF16 texts[32];
  // The full length is left out, since it would give 2. Below 58 bytes the first entry is
  // incomplete and the count is 0; from 58 to 85 it is kept and the partial second one is dropped
  // without losing the first.
  for (size_t n = 0; n < c.b.size(); ++n) {
    const unsigned want = n < c.firstEnd ? 0 : 1;
    EXPECT_EQ(MoreGames_ParseCatalogue(c.b.data(), n, 1, entries, 2, texts, 32), want) << n << " bytes";
  }
}

// The loader takes count, size and option flags from the header's offsets
// and ORs the host's flags in.
class FormatFixturesLoad : public mgtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    REQUIRE_GL();
    Core_Rendering_Setup();
    writeDemo();
  }
};

TEST_F(FormatFixturesLoad, CatalogueHeaderFromItsLayout) {
  put("mgtoc.dat", catalogueFile(0x0100).b);
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 6));
  // 0x0100 from the file ORed with 6 from the call gives 0x0106.
  EXPECT_EQ(MoreGames_GetOptionFlags(), 0x0106);
  ASSERT_EQ(MoreGames_GetEntryCount(), 2u);
  EXPECT_STREQ(MoreGames_GetEntry(1)->playLink, "p");
  EXPECT_TRUE(mgtest::events().empty());
}

// A pool for the parsers that take their blocks from it.
class FormatFixturesPool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Core_MemoryInit(kCore_MemoryBudget)); }
  void TearDown() override {
    // This has to come before the pool is closed. A block that a parser or a test didn't give
    // back, even after a refused file, fails the test here.
    EXPECT_EQ(gCrs_MemMgr->inUse(), 0u) << "pool blocks left";
    Core_MemoryClose();
  }
  // A copy in a pool block, as the loader holds a file.
  uint8_t* pooled(const std::vector<uint8_t>& bytes) {
    // An empty file still asks for one byte, so the cut to 0 bytes has a block to pass and to
    // free. The copy is skipped then, because data() of an empty vector may be null.
    auto* p = static_cast<uint8_t*>(Core_MemAlloc(bytes.size() ? bytes.size() : 1));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }
};

// Two strings: "Hi" (6 bytes), then "Ok" stored with an odd length 7 that
// occupies 6 bytes.
std::vector<uint8_t> stringBankFile() {
  Le f;
  f.u16(0xBEEF).u16(2).u32(2 * 12 + 6 + 6);
  // The two u32 fields hold filler here and zeros in the next record, yet both texts must come out
  // right, so the reader can't take the text positions from them.
  f.u16(0x1111).u16(6).u32(0xAAAAAAAA).u32(0xBBBBBBBB);
  f.u16(0x2222).u16(7).u32(0).u32(0);
  f.str16({'H', 0x0169});
  f.str16({'O', 'k'});
  return f.b;
}

TEST_F(FormatFixturesPool, StringBankFromItsLayout) {
  const std::vector<uint8_t> file = stringBankFile();
  ASSERT_EQ(file.size(), 8u + 24 + 12);
  Core_StringBank bank{};
  bool oom = true;
  uint8_t* block = pooled(file);
  ASSERT_TRUE(Core_ParseStringBank(block, file.size(), &bank, &oom));
  EXPECT_FALSE(oom);
  ASSERT_EQ(bank.count, 2);
  EXPECT_EQ(bank.records[0].byteLength, 6);
  EXPECT_EQ(units(bank.records[0].text16), (std::vector<uint16_t>{'H', 0x0169}));
  EXPECT_EQ(std::string(bank.records[0].text8).substr(0, 1), "H");
  EXPECT_EQ(std::strlen(bank.records[0].text8), 2u);
  EXPECT_EQ(bank.records[1].byteLength, 7);
  EXPECT_EQ(units(bank.records[1].text16), (std::vector<uint16_t>{'O', 'k'}));
  EXPECT_STREQ(bank.records[1].text8, "Ok");
  // On success the block belongs to the bank: the test frees the bank and nothing else, and
  // TearDown expects an empty pool.
  Core_FreeStringBank(&bank);
}

TEST_F(FormatFixturesPool, StringBankCutShortIsRefused) {
  const std::vector<uint8_t> file = stringBankFile();
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
    Core_StringBank bank{};
    uint8_t* block = pooled(cut);
    EXPECT_FALSE(Core_ParseStringBank(block, n, &bank, nullptr)) << n << " bytes";
    // A refused block stays with the caller. The parser must also have given back whatever else it
    // took, or TearDown would see it.
    Core_MemFree(block);
  }
}

// Two textures: a raw 2 x 1 RGBA 4444 block, then a 1 x 2 RGB 565 block
// compressed.
std::vector<uint8_t> texturePackFile() {
  Le raw;
  raw.bytes({0x12, 0x34, 0x56, 0x78});
  Le packed;
  packed.bytes({0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24}).u32(4).bytes({4, 0x5A});
  Le f;
  // The header holds the texture count and the size of the pixel data, 4 + 14 = 18. The records of
  // 48 bytes come next, then the pixel blocks in the same order.
  f.u32(2).u32(static_cast<uint32_t>(raw.b.size() + packed.b.size()));
  auto name = [&](const char* n) {
    char buf[32] = {};
    std::strcpy(buf, n);
    f.b.insert(f.b.end(), buf, buf + 32);
  };
  name("First");
  f.u32(static_cast<uint32_t>(raw.b.size())).u16(2).u16(4 | 16).u16(2).u16(1).u32(0xDEADBEEF);
  name("second_one");
  // The size field counts stored bytes, 14 for the compressed block, not the 4 it unpacks to.
  f.u32(static_cast<uint32_t>(packed.b.size())).u16(4).u16(8).u16(1).u16(2).u32(0);
  f.b.insert(f.b.end(), raw.b.begin(), raw.b.end());
  f.b.insert(f.b.end(), packed.b.begin(), packed.b.end());
  return f.b;
}

struct TakenTexture {
  std::string name;
  uint32_t size;
  int16_t format;
  uint16_t flags, width, height;
  std::vector<uint8_t> pixels;
};

std::vector<TakenTexture> parsePack(const std::vector<uint8_t>& file, size_t size, bool* ok) {
  // The lambda captures nothing, so it reaches the local list through this static pointer, which
  // is set anew on every call.
  static std::vector<TakenTexture>* out;
  std::vector<TakenTexture> list;
  out = &list;
  *ok = Core_ParseTexturePack(
      file.data(), size,
      [](const Core_TexturePackEntry& e, void*) {
        // The pixels are copied during the callback, so the checks don't depend on how long the
        // parser keeps its buffer. e.size is the unpacked size and so the right length for both
        // kinds.
        out->push_back({e.name, e.size, e.format, e.flags, e.width, e.height,
                        std::vector<uint8_t>(e.pixels, e.pixels + e.size)});
      },
      nullptr);
  return list;
}

TEST_F(FormatFixturesPool, TexturePackFromItsLayout) {
  const std::vector<uint8_t> file = texturePackFile();
  ASSERT_EQ(file.size(), 8u + 2 * 48 + 4 + 14);
  bool ok = false;
  const std::vector<TakenTexture> t = parsePack(file, file.size(), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].name, "First");
  EXPECT_EQ(t[0].size, 4u);
  EXPECT_EQ(t[0].format, 2);
  EXPECT_EQ(t[0].flags, 4 | 16);
  EXPECT_EQ(t[0].width, 2);
  EXPECT_EQ(t[0].height, 1);
  EXPECT_EQ(t[0].pixels, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(t[1].name, "second_one");
  EXPECT_EQ(t[1].size, 4u);  // the unpacked size
  EXPECT_EQ(t[1].format, 4);
  // The file says 8; the reader adds 32 to the compressed texture, while the raw one keeps its 4 |
  // 16.
  EXPECT_EQ(t[1].flags, 8 | 32);
  EXPECT_EQ(t[1].width, 1);
  EXPECT_EQ(t[1].height, 2);
  EXPECT_EQ(t[1].pixels, (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST_F(FormatFixturesPool, TexturePackCutShortIsRefused) {
  const std::vector<uint8_t> file = texturePackFile();
  for (size_t n = 0; n < file.size(); ++n) {
    bool ok = true;
    // Nothing is handed out unless the whole pack can be read: with just the last byte gone the
    // first texture is complete, but still no callback may run.
    EXPECT_TRUE(parsePack(file, n, &ok).empty()) << n << " bytes";
    EXPECT_FALSE(ok) << n << " bytes";
  }
}

// A 2 x 1 card image, raw, and a 1 x 2 one compressed.
std::vector<uint8_t> cardImageFile(bool compressed) {
  Le f;
  if (compressed) {
    // The header has 20 bytes: stored pixel bytes, width, height, then two floats equal to width
    // and height over 256. The width's upper 16 bits hold filler here and the height's do in the
    // raw form, so a reader that kept them would report wrong sizes.
    f.u32(12 + 2).u32(0xABCD0001).u32(2).f32(1.0f / 256).f32(2.0f / 256);
    f.bytes({0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24}).u32(4).bytes({4, 0x77});
  } else {
    f.u32(4).u32(2).u32(0xFFFF0001).f32(2.0f / 256).f32(1.0f / 256);
    f.u16(0xF800).u16(0x07E0);
  }
  return f.b;
}

TEST(FormatFixtures, CardImageFromItsLayout) {
  std::vector<uint8_t> out(kMoreGames_SlotBytes, 0);
  const std::vector<uint8_t> raw = cardImageFile(false);
  ASSERT_EQ(raw.size(), 24u);
  MoreGames_CardImage image{};
  ASSERT_TRUE(MoreGames_ParseCardImage(raw.data(), raw.size(), out.data(), &image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);  // low 16 bits
  EXPECT_FLOAT_EQ(image.u, 2.0f / 256);
  EXPECT_FLOAT_EQ(image.v, 1.0f / 256);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 4), (std::vector<uint8_t>{0x00, 0xF8, 0xE0, 0x07}));

  const std::vector<uint8_t> packed = cardImageFile(true);
  ASSERT_TRUE(MoreGames_ParseCardImage(packed.data(), packed.size(), out.data(), &image));
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 2);
  EXPECT_FLOAT_EQ(image.u, 1.0f / 256);
  EXPECT_FLOAT_EQ(image.v, 2.0f / 256);
  // Compressed pixels are unpacked into the caller's buffer, so image.pixels stays valid as long
  // as out does, and another image unpacked into the same buffer overwrites them.
  EXPECT_EQ(image.pixels, out.data());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{0x77, 0x77, 0x77, 0x77}));

  // Cut short anywhere, either form is refused.
  for (const auto& file : {raw, packed})
    for (size_t n = 0; n < file.size(); ++n)
      EXPECT_FALSE(MoreGames_ParseCardImage(file.data(), n, out.data(), &image)) << n << " bytes";
}

}  // namespace

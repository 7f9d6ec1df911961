// The catalogue's load chain and its failure table, the image slots, and
// the demo's files cut short and damaged at every offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;
using testsupport::Bytes;
namespace w = moregames::writer;

// Loads the catalogue, string bank, texture pack and card images from a demo bundle written anew
// for each test, and checks what remains after each outcome. A missing or damaged file is reported
// as event 11 and replaced by something usable, such as an empty entry or the default texture,
// while a pool too small fails the load. Card images are then loaded into a fixed set of slots,
// shared by the fronts except for the last, which is for backs. The sweeps at the end send the
// same files through the same loaders, cut or with one byte inverted, and demand the same
// outcomes.
std::string title(const MoreGames_Entry* e) {
  std::string s;
  for (const Core_UTF16* p = e->title; *p; ++p) s += static_cast<char>(*p);
  return s;
}

// Lets a test compare the whole catalogue, with its order, in one step. title() keeps the low byte
// of each unit, which is enough for the ASCII titles used here.
std::vector<std::string> titles() {
  std::vector<std::string> list;
  for (unsigned i = 0; i < MoreGames_GetEntryCount(); ++i) list.push_back(title(MoreGames_GetEntry(i)));
  return list;
}

class MoreGamesResources : public mgtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    REQUIRE_GL();
    // Rendering is set up before any load, because texture packs and card images end up as GL
    // textures.
    Core_Rendering_Setup();
    writeDemo();
  }
  bool isEmptyEntry() {
    const MoreGames_Entry* e = MoreGames_GetEntry(0);
    return MoreGames_GetEntryCount() == 1 && e && e->title[0] == 0 && e->text[0] == 0 && *e->infoLink == 0 &&
           *e->playLink == 0 && e->languageMask == 1 && e->flags == 0 && e->frontImage == 0;
  }
  // A catalogue of `n` English cards, card i with front image i (the demo's
  // first eight image files) and every other one with a back side.
  void putCards(unsigned n, uint16_t options = 0) {
    std::vector<w::CatalogueEntry> list;
    for (unsigned i = 0; i < n; ++i) {
      w::CatalogueEntry e;
      e.title = u"Card " + std::u16string(1, static_cast<char16_t>('A' + i));
      e.frontImage = i % 8;
      e.backImage = 1;
      // The flag decides whether a card has a back. Every card gets a back image number, but only
      // the odd ones can load it.
      e.flags = i % 2 ? uint32_t{kMoreGames_EntryHasBack} : 0u;
      list.push_back(e);
    }
    put("mgtoc.dat", w::catalogue(list, options));
  }
  // Lists the owning entry of each slot in slot order, with -1 for a free one. The last number
  // belongs to the slot for backs.
  std::vector<int> owners() {
    std::vector<int> list;
    for (int s = 0; s < kMoreGames_SlotCount; ++s) list.push_back(MoreGames_GetImageSlot(s)->owner);
    return list;
  }
};

TEST_F(MoreGamesResources, TheDemoLoadsForEnglish) {
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 6));
  // The load is complete when the call returns; the tests need no ticks to wait for it.
  EXPECT_TRUE(MoreGames_Resources_IsReady());
  EXPECT_FALSE(MoreGames_Resources_IsLoading());
  EXPECT_TRUE(mgtest::events().empty());
  EXPECT_EQ(titles(), (std::vector<std::string>{"Neon Drift", "Harbour Run", "Sky Courier", "Pocket Circuit"}));
  EXPECT_EQ(MoreGames_GetOptionFlags(), 6);
  const MoreGames_Entry* neon = MoreGames_GetEntry(0);
  EXPECT_STREQ(neon->infoLink, "http://example.invalid/neon-drift");
  EXPECT_STREQ(neon->playLink, "trailer.mov");
  EXPECT_EQ(neon->flags, 1u);
  EXPECT_EQ(MoreGames_GetEntry(1)->flags, 3u);
  EXPECT_STREQ(MoreGames_GetEntry(2)->playLink, "");
  EXPECT_EQ(MoreGames_GetEntry(3)->backImage, 26u);
  // An index past the last entry gives null.
  EXPECT_EQ(MoreGames_GetEntry(4), nullptr);
  ASSERT_EQ(Core_GetStringCount(), 4);
  EXPECT_STREQ(Core_GetString(0), "More Games");
  EXPECT_STREQ(MoreGames_Resources_MoviePath(), "moregames/Movies/");
  for (const char* name : {"default", "glow", "arrow", "play", "info", "exit"}) {
    const Core_Texture* t = Core_GetTexture(name);
    // Stops the test before a missing texture is dereferenced on the next lines.
    ASSERT_NE(t, nullptr) << name;
    EXPECT_NE(t->glName, 0u) << name;
    EXPECT_TRUE(t->flags & kCore_TexOwnsGL) << name;
  }
  EXPECT_EQ(Core_GetTexture("glow")->meta, &gsCore_TexMeta8888);
  EXPECT_EQ(Core_GetTexture("info")->meta, &gsCore_TexMetaL8A8);
  // Flags are compared as a whole, so an extra flag fails as well as a missing one.
  EXPECT_EQ(Core_GetTexture("info")->flags, kCore_TexOwnsGL | kCore_TexNearest);
  EXPECT_EQ(Core_GetTexture("default")->flags, kCore_TexOwnsGL | kCore_TexClamp | kCore_TexUnpacked);
  EXPECT_EQ(Core_GetTexture("arrow")->flags, kCore_TexOwnsGL | kCore_TexClamp);
  // Loading the resources fills no image slot; cards are loaded one by one on request.
  for (int s = 0; s < kMoreGames_SlotCount; ++s) EXPECT_EQ(MoreGames_GetImageSlot(s)->owner, -1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MoreGamesResources, LanguagesPickEntriesAndBanks) {
  struct Case {
    const char* language;
    std::vector<std::string> titles;
    // The language bits the entries were picked by. Japanese has bit 2 but no entry of its own in
    // the demo, so English is added: 2 | 1 = 3. Portuguese has no bit and gets English alone, 1.
    uint32_t bits;
    const char* firstString;  // null: no bank
    std::vector<int> events;
  };
  // "Sky Courier" is in both the German and the English list: an entry's languages are a mask, not
  // a single choice.
  const std::vector<Case> cases = {
      {"de", {"Sky Courier", "Bergpass"}, 4, "Mehr Spiele", {}},
      {"fr", {"Rallye de Nuit"}, 8, nullptr, {11}},  // no French bank: the chain goes on
      {"ja", {"Neon Drift", "Harbour Run", "Sky Courier", "Pocket Circuit"}, 3, "More Games", {}},
      {"pt", {"Neon Drift", "Harbour Run", "Sky Courier", "Pocket Circuit"}, 1, "More Games", {}},
  };
  for (const Case& c : cases) {
    mgtest::events().clear();
    // Strings of the previous case are dropped, so that a missing bank shows as null and not as
    // the old text.
    Core_Strings_Cleanup();
    Core_SetSystemLanguageOverride(c.language);
    ASSERT_TRUE(MoreGames_LoadResources("moregames", 0)) << c.language;
    EXPECT_EQ(titles(), c.titles) << c.language;
    EXPECT_EQ(MoreGames_GetLanguageBits(), c.bits) << c.language;
    EXPECT_STREQ(Core_GetString(0), c.firstString) << c.language;
    EXPECT_EQ(mgtest::events(), c.events) << c.language;
  }
}

TEST_F(MoreGamesResources, AGermanUserOfAnEnglishCatalogueGetsTheEnglishBank) {
  putCards(3);
  Core_SetSystemLanguageOverride("de");
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 0));
  EXPECT_EQ(MoreGames_GetEntryCount(), 3u);
  // German, 4, finds no entry, so English is added: 4 | 1 = 5. The bank follows the language that
  // supplied the cards, or English cards would come with German strings.
  EXPECT_EQ(MoreGames_GetLanguageBits(), 5u);
  EXPECT_STREQ(Core_GetString(0), "More Games");
}

TEST_F(MoreGamesResources, EachFailureRow) {
  const Bytes toc = mgtest::demoFile(folders.bundle, "mgtoc.dat");
  Bytes noEntries = toc;
  // The first two bytes of the catalogue hold the number of entries.
  noEntries[0] = noEntries[1] = 0;
  Bytes emptyBank = mgtest::demoFile(folders.bundle, "mgstrbnken.dat");
  emptyBank[2] = emptyBank[3] = 0;
  Bytes emptyPack = mgtest::demoFile(folders.bundle, "mgtexture.dat");
  std::memset(emptyPack.data(), 0, 4);
  Bytes flagged = toc;
  // A value different from the 6 passed to the load, so the table can tell which of the two
  // sources reached the result.
  flagged[4] = 8;  // the catalogue's own option flags
  Bytes flaggedNoEntries = flagged;
  flaggedNoEntries[0] = flaggedNoEntries[1] = 0;
  // One byte is missing at the end, so the header is still read in full and the entries fail.
  Bytes flaggedShort(flagged.begin(), flagged.end() - 1);
  std::vector<w::CatalogueEntry> japanese(1);
  japanese[0].title = u"x";
  // Bit 2 without bit 1: the only entry suits neither the English user nor the fallback to
  // English.
  japanese[0].languages = 2;

  struct Case {
    const char* what;
    const char* file;
    Bytes bytes;  // empty: the file is removed
    bool emptyEntry;
    // A failed catalogue also skips the string bank but not the texture pack. A failed bank or
    // pack costs only itself.
    bool strings;
    bool textures;
    // The result shows how far the load came. Failing in state 1 leaves out the caller's 6: an
    // unreadable header gives 0, a header without entries its own 8. Past the header both are
    // combined, 8 | 6 = 14.
    uint16_t options;
  };
  const std::vector<Case> cases = {
      {"no catalogue (2, state 1)", "mgtoc.dat", {}, true, false, true, 0},
      {"no entries (2, state 1)", "mgtoc.dat", flaggedNoEntries, true, false, true, 8},
      {"short catalogue header (2, state 1)", "mgtoc.dat", Bytes(toc.begin(), toc.begin() + 5), true, false, true, 0},
      {"short catalogue (2, state 2)", "mgtoc.dat", flaggedShort, true, false, true, 8 | 6},
      {"no entry for the language or English (2, state 2)", "mgtoc.dat", w::catalogue(japanese, 0), true, false,
       true, 6},
      {"no string bank (2, state 3)", "mgstrbnken.dat", {}, false, false, true, 6},
      {"an empty string bank (2, state 3)", "mgstrbnken.dat", emptyBank, false, false, true, 6},
      {"no texture pack (2, state 4)", "mgtexture.dat", {}, false, true, false, 6},
      {"an empty texture pack (2, state 4)", "mgtexture.dat", emptyPack, false, true, false, 6},
  };
  for (const Case& c : cases) {
    // All files are restored first, so that each row has one fault only.
    writeDemo();
    if (c.bytes.empty())
      remove(c.file);
    else
      put(c.file, c.bytes);
    mgtest::events().clear();
    // Textures and strings of the previous row would otherwise hide that this one loaded none.
    Core_ReleaseAllTextures();
    Core_Strings_Cleanup();
    ASSERT_TRUE(MoreGames_LoadResources("moregames", 6)) << c.what;
    // The module counts as ready after each of these failures and is back in the idle state.
    EXPECT_TRUE(MoreGames_Resources_IsReady()) << c.what;
    EXPECT_EQ(MoreGames_Resources_GetState(), MoreGames_ResIdle) << c.what;
    // One failure gives one event, even where it makes the load skip another file.
    EXPECT_EQ(mgtest::events(), std::vector<int>{11}) << c.what;
    EXPECT_EQ(isEmptyEntry(), c.emptyEntry) << c.what;
    if (!c.emptyEntry) {
      EXPECT_EQ(MoreGames_GetEntryCount(), 4u) << c.what;
    }
    EXPECT_EQ(Core_GetStringCount() > 0, c.strings) << c.what;
    EXPECT_EQ(Core_GetTexture("default") != nullptr, c.textures) << c.what;
    EXPECT_EQ(MoreGames_GetOptionFlags(), c.options) << c.what;
    // The image slots exist whatever was lost, so cards can be asked for afterwards.
    EXPECT_NE(MoreGames_GetImageSlot(5), nullptr) << c.what;
  }
}

TEST_F(MoreGamesResources, APoolTooSmallFailsTheLoad) {
  struct Case {
    const char* what;
    // The six slots hold 256 x 256 pixels of two bytes each, 6 x 128 KiB = 768 KiB, so 600 KiB
    // cannot hold them.
    uint32_t budget;
  };
  // Slots need 768 KiB; a pack that announces more than the pool holds.
  for (const Case& c : {Case{"the slots", 600 * 1024}, Case{"the texture pack", 16 * 1024}}) {
    // Everything taken from the old pool is given back before a new one is made.
    MoreGames_UnloadResources();
    Core_ReleaseAllTextures();
    Core_Strings_Cleanup();
    Core_Rendering_Cleanup();
    Core_MemoryInit(c.budget);
    Core_Rendering_Setup();
    mgtest::events().clear();
    EXPECT_FALSE(MoreGames_LoadResources("moregames", 6)) << c.what;
    EXPECT_EQ(MoreGames_Resources_GetState(), MoreGames_ResFailed) << c.what;
    EXPECT_EQ(mgtest::events(), std::vector<int>{11}) << c.what;
    // After a failed load a card image is refused and no slot is touched.
    EXPECT_FALSE(MoreGames_LoadImageData(0, true)) << c.what;
  }
  MoreGames_UnloadResources();
  Core_Rendering_Cleanup();
  Core_Strings_Cleanup();
  // The failed loads must have returned all they took before the pool is replaced.
  EXPECT_EQ(gCrs_MemMgr->inUse(), 0u);
  // The usual budget and rendering are put back for the fixture's own teardown.
  Core_MemoryInit(kCore_MemoryBudget);
  Core_Rendering_Setup();
}

TEST_F(MoreGamesResources, CardImagesFillTheirSlot) {
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 0));
  // Entry 0's front is image 0 ("mgimagez.dat", compressed), its back image 1 (raw).
  ASSERT_TRUE(MoreGames_LoadImageData(0, true));
  // False means that nothing was done: the entry already has its front texture.
  EXPECT_FALSE(MoreGames_LoadImageData(0, true)) << "already loaded";
  MoreGames_ImageSlot* slot = MoreGames_GetImageInfo(0, true);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(MoreGames_GetEntry(0)->frontTexture, slot->texture);
  EXPECT_EQ(slot->texture->width, 160);
  EXPECT_EQ(slot->texture->height, 240);
  // The image fills only part of a 256 x 256 texture, so the coordinates stop at 160 / 256 = 0.625
  // and 240 / 256 = 0.9375.
  EXPECT_FLOAT_EQ(slot->u, 160 / 256.0f);
  EXPECT_FLOAT_EQ(slot->v, 240 / 256.0f);
  // The frame's colour at the first stored pixel, the fill inside it.
  EXPECT_EQ(slot->pixels[0] | slot->pixels[1] << 8, 0xDEDE);
  // Row 120, column 20, in rows of 160 pixels with two bytes each, low byte first: offset 38440.
  const size_t middle = (120 * 160 + 20) * 2;
  EXPECT_EQ(slot->pixels[middle] | slot->pixels[middle + 1] << 8, 0x5252);

  ASSERT_TRUE(MoreGames_LoadImageData(0, false));
  MoreGames_ImageSlot* back = MoreGames_GetImageInfo(0, false);
  // Backs go into the last slot, so loading one never pushes out a front.
  EXPECT_EQ(back, MoreGames_GetImageSlot(5));
  EXPECT_EQ(back->owner, 0);
  EXPECT_EQ(back->texture->width, 64);
  EXPECT_EQ(MoreGames_GetEntry(0)->backTexture, back->texture);
  // An entry without a back side never loads one; another back takes the slot.
  EXPECT_FALSE(MoreGames_LoadImageData(2, false));
  ASSERT_TRUE(MoreGames_LoadImageData(3, false));  // image 26: "mgimagezy.dat"
  EXPECT_EQ(back->owner, 3);
  // The entry that lost the slot must lose its pointer too, or it would show the back of another
  // card.
  EXPECT_EQ(MoreGames_GetEntry(0)->backTexture, nullptr);
  EXPECT_EQ(MoreGames_GetEntry(3)->backTexture, back->texture);
  EXPECT_EQ(back->texture->width, 64);
  // The demo has four entries; an index past them is refused without an event.
  EXPECT_FALSE(MoreGames_LoadImageData(9, true));
  EXPECT_TRUE(mgtest::events().empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MoreGamesResources, TheFarthestFrontIsEvictedAndTiesGoToTheLaterSlot) {
  putCards(8);
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 0));
  // Five fronts fill slots 0 to 4 in the order of loading. The sixth slot stays free, since it is
  // not given to fronts.
  for (unsigned i : {1u, 2u, 5u, 6u, 7u}) ASSERT_TRUE(MoreGames_LoadImageData(i, true));
  EXPECT_EQ(owners(), (std::vector<int>{1, 2, 5, 6, 7, -1}));
  // Entry 4: entries 1 and 7 are both 3 away; the later slot goes.
  ASSERT_TRUE(MoreGames_LoadImageData(4, true));
  EXPECT_EQ(owners(), (std::vector<int>{1, 2, 5, 6, 4, -1}));
  // The evicted entry is cleared as well, so it can be loaded again later.
  EXPECT_EQ(MoreGames_GetEntry(7)->frontTexture, nullptr);
  EXPECT_EQ(MoreGames_GetImageInfo(7, true), nullptr);
  EXPECT_EQ(MoreGames_GetEntry(4)->frontTexture, MoreGames_GetImageSlot(4)->texture);
  EXPECT_NE(MoreGames_GetEntry(1)->frontTexture, nullptr);
  // Entry 7 comes back and takes the slot of entry 1, the farthest.
  ASSERT_TRUE(MoreGames_LoadImageData(7, true));
  // From entry 7 the distances are 6, 5, 2, 1 and 3 in slot order, so slot 0 with entry 1 goes.
  EXPECT_EQ(owners(), (std::vector<int>{7, 2, 5, 6, 4, -1}));
  EXPECT_EQ(MoreGames_GetEntry(1)->frontTexture, nullptr);
  EXPECT_TRUE(mgtest::events().empty());
}

TEST_F(MoreGamesResources, FailedCardImagesFallBackByState) {
  // One pixel over the width limit of 256, with everything else in order.
  Bytes wide = w::cardImage(257, 1, std::vector<uint16_t>(257, 0), false);
  Bytes shortPixels = w::cardImage(16, 16, std::vector<uint16_t>(256, 0), false);
  shortPixels.resize(shortPixels.size() - 2);
  // The file is two bytes shorter and its size field is set to match: 530 - 20 = 510, where 16 x
  // 16 pixels need 512. Without this the case would fail for a size past the end of the file
  // instead.
  shortPixels[0] = static_cast<uint8_t>(shortPixels.size() - 20);  // P no longer holds 16 x 16 x 2
  shortPixels[1] = static_cast<uint8_t>((shortPixels.size() - 20) >> 8);
  Bytes hugeClaim = w::cardImage(16, 16, std::vector<uint16_t>(256, 0), false);
  // Sets the highest byte of the size, which then claims about 2 GB.
  hugeClaim[3] = 0x7F;
  Bytes packedTooBig = w::cardImage(16, 16, std::vector<uint16_t>(256, 0), true);
  packedTooBig[28] = 0x03;  // announces 128 KiB + 512
  packedTooBig[29] = 0x02;
  packedTooBig[30] = 0x02;
  // The 200 pixels unpack to 400 bytes, short of the 512 that 16 x 16 needs.
  Bytes packedShort = w::cardImage(16, 16, std::vector<uint16_t>(200, 0), true);
  packedShort[4] = 16;
  packedShort[8] = 16;
  const Bytes good = mgtest::demoFile(folders.bundle, "mgimagez.dat");
  struct Case {
    const char* what;
    Bytes bytes;  // empty: removed
    uint16_t options;
    // A file that fails in state 5 gives the default texture only if the lowest option bit is set,
    // as in 7 but not in 6. One that fails in state 6 gives it with either.
    bool isDefault;
  };
  const std::vector<Case> cases = {
      {"missing, option bit 1 clear (state 5)", {}, 6, false},
      {"missing, option bit 1 set (state 5)", {}, 7, true},
      {"shorter than its size (state 5)", Bytes(good.begin(), good.begin() + 3), 7, true},
      {"cut inside the pixels (state 6)", Bytes(good.begin(), good.end() - 1), 6, true},
      {"a size past the file (state 6)", hugeClaim, 6, true},
      {"wider than 256 (state 6)", wide, 6, true},
      {"pixels short of w x h (state 6)", shortPixels, 6, true},
      {"unpacked size past the slot (state 6)", packedTooBig, 6, true},
      {"unpacks short of w x h (state 6)", packedShort, 6, true},
  };
  for (const Case& c : cases) {
    if (c.bytes.empty())
      remove("mgimagez.dat");
    else
      put("mgimagez.dat", c.bytes);
    mgtest::events().clear();
    // Loading the resources again frees the slots, so each case finds its image in slot 0.
    ASSERT_TRUE(MoreGames_LoadResources("moregames", c.options)) << c.what;
    // True even though the file is bad: the request was handled and the entry owns a slot,
    // whatever texture it shows.
    ASSERT_TRUE(MoreGames_LoadImageData(0, true)) << c.what;
    EXPECT_EQ(MoreGames_Resources_GetState(), MoreGames_ResIdle) << c.what;
    EXPECT_EQ(mgtest::events(), std::vector<int>{11}) << c.what;
    EXPECT_EQ(MoreGames_GetEntry(0)->frontTexture, c.isDefault ? Core_GetTexture("default") : nullptr) << c.what;
    EXPECT_EQ(MoreGames_GetImageInfo(0, true), MoreGames_GetImageSlot(0)) << c.what;
  }
  // Without its front texture the entry is tried again, in the next slot.
  remove("mgimagez.dat");
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 6));
  ASSERT_TRUE(MoreGames_LoadImageData(0, true));
  ASSERT_TRUE(MoreGames_LoadImageData(0, true));
  // An entry without a texture does not count as loaded, so each try takes another slot and both
  // name entry 0 as owner.
  EXPECT_EQ(owners(), (std::vector<int>{0, 0, -1, -1, -1, -1}));
}

// Every generated file cut at every offset and with every byte flipped:
// each load ends in the failure table's outcome and the pool drains.
class MoreGamesDamage : public MoreGamesResources {
 protected:
  // The sweeps rewrite files tens of thousands of times: in memory when the
  // system has a memory file system.
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char name[] = "/dev/shm/mgdamage-XXXXXX";
    if (std::filesystem::is_directory("/dev/shm") && mkdtemp(name)) {
      memoryFolder = name;
      // Both the test's path and the platform's bundle folder must point to the new folder before
      // the base SetUp writes the demo there.
      folders.bundle = memoryFolder;
      platform::fs::setBundleFolder(memoryFolder);
    }
    MoreGamesResources::SetUp();
  }
  void TearDown() override {
    // The module is taken down while its files still exist; the folder is removed after that.
    MoreGamesResources::TearDown();
    std::error_code ec;
    if (!memoryFolder.empty()) std::filesystem::remove_all(memoryFolder, ec);
  }
  std::string memoryFolder;

  // One loop makes both kinds of damage. For a file of 100 bytes, n = 30 leaves the first 30
  // bytes, and n = 130 keeps the full length and inverts byte 30. The check gets the damaged file
  // already in place and an empty event list.
  template <typename Check>
  void sweep(const std::string& name, Check check) {
    const Bytes original = mgtest::demoFile(folders.bundle, name);
    ASSERT_FALSE(original.empty()) << name;
    for (size_t n = 0; n < 2 * original.size(); ++n) {
      const bool cut = n < original.size();
      Bytes bytes = original;
      if (cut)
        bytes.resize(n);
      else
        bytes[n - original.size()] ^= 0xFF;
      put(name, bytes);
      mgtest::events().clear();
      check(cut, n, bytes);
      ASSERT_TRUE(mgtest::fatals().empty()) << name << (cut ? " cut at " : " flipped at ") << n % original.size();
      // An ASSERT inside the check leaves only the lambda, so the loop has to look for the failure
      // and stop by itself.
      if (HasFailure()) return;
    }
    // The next sweep or load finds the file whole again.
    put(name, original);
  }
};

TEST_F(MoreGamesDamage, Catalogue) {
  sweep("mgtoc.dat", [&](bool cut, size_t n, const Bytes&) {
    // No damage to the catalogue may fail the load; at worst there is one empty entry.
    ASSERT_TRUE(MoreGames_LoadResources("moregames", 6)) << n;
    ASSERT_TRUE(MoreGames_Resources_IsReady()) << n;
    ASSERT_GE(MoreGames_GetEntryCount(), 1u) << n;
    // A cut must be noticed at every length. An inverted byte can still give a valid catalogue, so
    // for that only the general rules are checked.
    if (cut) {
      ASSERT_TRUE(isEmptyEntry()) << n;
      ASSERT_EQ(mgtest::events(), std::vector<int>{11}) << n;
    }
    for (unsigned i = 0; i < MoreGames_GetEntryCount(); ++i) {
      const MoreGames_Entry* e = MoreGames_GetEntry(i);
      // The results are not used: the calls walk each string to its terminator, which has to be
      // there even in a damaged entry.
      Core_StrUTF16ToStr(e->title, nullptr);
      Core_StrUTF16ToStr(e->text, nullptr);
      ASSERT_LE(std::strlen(e->infoLink) + std::strlen(e->secondLink) + std::strlen(e->playLink), 1056u);
    }
  });
}

TEST_F(MoreGamesDamage, StringBank) {
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 6));
  sweep("mgstrbnken.dat", [&](bool cut, size_t n, const Bytes&) {
    Core_Strings_Cleanup();
    int result = -1;
    // The callback is a plain function pointer and its lambda cannot capture, so the result
    // travels through a static pointer, set anew on each pass.
    static int* out;
    out = &result;
    Core_AddStringBank("moregames/mgstrbnken.dat", [](int r) { *out = r; });
    // Still -1 would mean that the callback had not run by the time the call returned.
    ASSERT_NE(result, -1) << n;
    if (cut) {
      ASSERT_EQ(result, 1) << n;
    }
    // It is all or nothing: strings are present exactly when the bank reports 0.
    ASSERT_EQ(Core_GetStringCount() > 0, result == 0) << n;
    for (int i = 0; i < Core_GetStringCount(); ++i) {
      ASSERT_NE(Core_GetString(i), nullptr);
      // Even in a damaged bank the narrow copy of a string is never longer than its UTF-16 form.
      ASSERT_LE(std::strlen(Core_GetString(i)), Core_StrLen(Core_GetStringUTF16(i)));
    }
  });
}

TEST_F(MoreGamesDamage, TexturePack) {
  // An 8-byte header and six entries of 48 bytes, 296 in all; the pixel data starts after that.
  const size_t directory = 8 + 48 * 6;
  sweep("mgtexture.dat", [&](bool cut, size_t n, const Bytes& bytes) {
    // Cuts take the full path at every length, since they must be refused before any texture is
    // made.
    if (!cut && n % bytes.size() >= directory) {
      // Damaged pixels change no GL call: the parser (and its unpacking)
      // sees them without the uploads.
      static int taken;
      taken = 0;
      Core_ParseTexturePack(bytes.data(), bytes.size(), [](const Core_TexturePackEntry&, void*) { ++taken; }, nullptr);
      ASSERT_LE(taken, 6) << n;
      return;
    }
    // Textures and pack data of the previous pass are dropped, so the count below is due to this
    // pass alone.
    Core_ReleaseAllTextures();
    Core_TexturePack_Free();
    int result = -1;
    static int* out;
    out = &result;
    Core_AddTexturePack("moregames/mgtexture.dat", [](int r) { *out = r; });
    ASSERT_NE(result, -1) << n;
    if (cut) {
      ASSERT_EQ(result, 1) << n;
      // A shortened pack leaves no textures at all, not even those whose data came before the cut.
      ASSERT_EQ(Core_GetTextureCount(), 0) << n;
    }
    ASSERT_LE(Core_GetTextureCount(), 6) << n;
    // Damaged entries may lead to GL errors; they are read out here so that they do not carry over
    // into later checks.
    while (glGetError() != GL_NO_ERROR) {
    }
  });
}

TEST_F(MoreGamesDamage, CardImages) {
  // With the lowest option bit set in 7, a failure in state 5 gives the default texture too, so
  // every cut can be checked in the same way.
  ASSERT_TRUE(MoreGames_LoadResources("moregames", 7));
  // Entry 0 shows image 0 (compressed) and its back image 1 (raw).
  for (const bool front : {true, false}) {
    const std::string name = front ? "mgimagez.dat" : "mgimagey.dat";
    sweep(name, [&](bool cut, size_t n, const Bytes&) {
      MoreGames_Entry* e = MoreGames_GetEntry(0);
      (front ? e->frontTexture : e->backTexture) = nullptr;
      // With the texture pointer cleared and all slots free, the entry counts as not loaded, and
      // each pass really reads the file.
      for (int s = 0; s < kMoreGames_SlotCount; ++s) MoreGames_GetImageSlot(s)->owner = -1;
      ASSERT_TRUE(MoreGames_LoadImageData(0, front)) << n;
      ASSERT_EQ(MoreGames_Resources_GetState(), MoreGames_ResIdle) << n;
      Core_Texture* t = front ? e->frontTexture : e->backTexture;
      if (cut) {
        ASSERT_EQ(t, Core_GetTexture("default")) << n;
        ASSERT_EQ(mgtest::events(), std::vector<int>{11}) << n;
      } else {
        // Inverted pixel data can still make a readable image, so either texture is right;
        // anything else would be a stale pointer.
        ASSERT_TRUE(t == Core_GetTexture("default") || t == MoreGames_GetImageInfo(0, front)->texture) << n;
      }
      ASSERT_LE(MoreGames_GetImageInfo(0, front)->texture->width, 256) << n;
      while (glGetError() != GL_NO_ERROR) {
      }
    });
  }
}

}  // namespace

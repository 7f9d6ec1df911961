// The settings record "gamesett": the first run's store file byte for byte,
// records that give the defaults, the fields' round trips and failing saves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "support/DataFiles.h"
#include "support/GameHarness.h"
#include "zel_sdk/TextFixtures.h"

using testsupport::Bytes;
using testsupport::storeFile;

namespace {

// Writes the float's bit pattern at byte offset at, most significant byte first whatever the
// host's byte order: 0.5f is 0x3F000000 and becomes 3F 00 00 00. memcpy takes the bits without an
// aliasing cast, and at() throws if the four bytes would run past the end.
void putFloat(Bytes& b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(u >> (24 - 8 * i));
}

// A record of version 57 with the given fields.
Bytes record(float sound, float music, int cta = 0, int version = 57) {
  // The layout is fixed at 17 bytes: version in 0 to 3, sound in 4 to 7, music in 8 to 11, then
  // five single bytes. The four flag bytes are each the opposite of the default, so a field that
  // was not read shows up in the checks.
  Bytes b(17, 0);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(static_cast<unsigned>(version) >> (24 - 8 * i));
  putFloat(b, 4, sound);
  putFloat(b, 8, music);
  b[12] = 0;  // vibration off
  b[13] = 0;  // markers off
  b[14] = 0;  // kilometres
  b[15] = 1;  // the PSA page shown
  b[16] = static_cast<unsigned char>(cta);
  return b;
}

// Eight bytes come before the 17-byte record, and the second word, 0x11, is that record's length.
// The record follows: version 0x39 (57), 0x3F333333 for 0.7, 0x3F000000 for 0.5, then the five
// single bytes.
const Bytes kFirstRun = {0, 0, 0, 1, 0, 0, 0, 0x11, 0, 0, 0, 0x39, 0x3F, 0x33, 0x33,
                         0x33, 0x3F, 0, 0, 0, 1, 1, 1, 0, 0};

std::string storePath(const testsupport::GameHarness& game) { return game.documentsFolder() + "/gamesett"; }

void expectDefaults(AppEngine* e) {
  EXPECT_FLOAT_EQ(e->soundVolume, 0.7f);
  EXPECT_FLOAT_EQ(e->musicVolume, 0.5f);
  EXPECT_TRUE(e->isVibrationEnabled());
  EXPECT_TRUE(e->areCarMarkersEnabled());
  EXPECT_TRUE(e->areUnitsMiles());
  EXPECT_FALSE(e->psaPageShown);
  EXPECT_EQ(e->callToActionCount, 0);
  EXPECT_FLOAT_EQ(e->mediaManager->sfxVolume.load(), 0.7f);
  // The media manager holds the music volume scaled by 0.75, so 0.5 becomes 0.375; the effects
  // volume is passed on unscaled.
  EXPECT_FLOAT_EQ(e->mediaManager->musicVolume.load(), 0.375f);
}

}  // namespace

TEST(EngineSettings, TheFirstRunWritesTheDefaultRecord) {
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  expectDefaults(game.engine());
  EXPECT_EQ(testsupport::readFile(storePath(game)), kFirstRun);
  EXPECT_FALSE(game.engine()->saveFailed);
}

TEST(EngineSettings, RecordsOfAnotherVersionOrLengthGiveTheDefaults) {
  const Bytes full = record(0.2f, 0.3f);
  Bytes longer = full;
  longer.push_back(0);
  // In order: a full-length record of version 56, one cut inside the music volume, one without its
  // last byte, one with a byte too many, and an empty one. All carry or begin with volumes that
  // differ from the defaults, so a partial read would be noticed.
  const Bytes cases[] = {record(0.2f, 0.3f, 0, 56), Bytes(full.begin(), full.begin() + 10), Bytes(full.begin(), full.end() - 1),
                         longer, Bytes{}};
  for (const Bytes& r : cases) {
    SCOPED_TRACE(r.size());
    testsupport::GameHarness game;
    game.copyBundle(DEMO_BUNDLE_PATH);
    // The store file has to be in place before launch, which reads it, so the folder is made here
    // first.
    std::filesystem::create_directories(game.documentsFolder());
    ASSERT_TRUE(testsupport::writeFile(storePath(game), storeFile(r)));
    ASSERT_TRUE(game.launch());
    expectDefaults(game.engine());
    // The defaults are saved over it.
    EXPECT_EQ(testsupport::readFile(storePath(game)), kFirstRun);
  }
}

TEST(EngineSettings, ASavedRecordIsReadBackFieldByField) {
  testsupport::GameHarness game;
  std::filesystem::create_directories(game.documentsFolder());
  ASSERT_TRUE(testsupport::writeFile(storePath(game), storeFile(record(0.25f, 0.8f, 12))));
  ASSERT_TRUE(game.launch());
  AppEngine* e = game.engine();
  EXPECT_FLOAT_EQ(e->soundVolume, 0.25f);
  EXPECT_FLOAT_EQ(e->musicVolume, 0.8f);
  EXPECT_FLOAT_EQ(e->mediaManager->sfxVolume.load(), 0.25f);
  // 0.8 * 0.75 = 0.6, the same scaling as for the default volume.
  EXPECT_FLOAT_EQ(e->mediaManager->musicVolume.load(), 0.6f);
  EXPECT_FALSE(e->isVibrationEnabled());
  EXPECT_FALSE(e->areCarMarkersEnabled());
  EXPECT_FALSE(e->areUnitsMiles());
  EXPECT_TRUE(e->psaPageShown);
  EXPECT_EQ(e->callToActionCount, 12);
  // Saved unchanged by the end.
  game.terminate();
  EXPECT_EQ(testsupport::readFile(storePath(game)), storeFile(record(0.25f, 0.8f, 12)));
}

TEST(EngineSettings, TheCallToActionCountKeepsItsLowSignedByte) {
  // Only the low byte is stored and it is read back as signed: 300 is 0x12C, which leaves 0x2C =
  // 44, while 200 is 0xC8 and returns as 200 - 256 = -56.
  for (auto [count, byte, back] : {std::tuple{300, 44, 44}, {200, 0xC8, -56}, {255, 0xFF, -1}, {-1, 0xFF, -1}}) {
    SCOPED_TRACE(count);
    testsupport::GameHarness game;
    ASSERT_TRUE(game.launch());
    AppEngine* e = game.engine();
    e->callToActionCount = count;
    ASSERT_TRUE(e->saveRMSAppSettings());
    const auto file = testsupport::readFile(storePath(game));
    // Stops here if the file is missing or short, since the next line reads index 24, the record's
    // last byte after the eight leading ones.
    ASSERT_TRUE(file && file->size() == 25u);
    EXPECT_EQ((*file)[24], byte);
    // Cleared so that the value checked below can only come from the file.
    e->callToActionCount = 0;
    e->loadRMSAppSettings();
    EXPECT_EQ(e->callToActionCount, back);
  }
}

TEST(EngineSettings, VolumesAreHeldToTheirRangeAndNaNGivesTheDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float sound, music, wantSound, wantMusic;
  } cases[] = {{nan, nan, 0.7f, 0.5f}, {2.0f, 2.0f, 1.0f, 1.0f}, {-0.5f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wantSound);
    testsupport::GameHarness game;
    std::filesystem::create_directories(game.documentsFolder());
    ASSERT_TRUE(testsupport::writeFile(storePath(game), storeFile(record(c.sound, c.music))));
    ASSERT_TRUE(game.launch());
    AppEngine* e = game.engine();
    EXPECT_FLOAT_EQ(e->soundVolume, c.wantSound);
    EXPECT_FLOAT_EQ(e->musicVolume, c.wantMusic);
    EXPECT_FLOAT_EQ(e->mediaManager->musicVolume.load(), c.wantMusic * 0.75f);
    // The rest of the record still counts.
    EXPECT_TRUE(e->psaPageShown);
  }
}

TEST(EngineSettings, TheUnitsTextChoosesTheDefaultUnit) {
  // A text beginning with k in either case gives kilometres. Anything else gives miles, including
  // the empty text and " km", whose leading space hides the k.
  for (auto [unit, miles] : {std::pair{"km/h", false}, {"KPH", false}, {"mph", true}, {"", true}, {" km", true}}) {
    SCOPED_TRACE(unit);
    testsupport::GameHarness game;
    ASSERT_TRUE(game.launch());
    // A bank whose text 466 is the unit.
    texttest::resetTextState();
    textdata::TextBank bank;
    bank.languages.push_back({"en", 1, 0, {"h0", "h1"}});
    textdata::BankChunk chunk;
    chunk.strings.resize(1);
    // The two header strings take ids 0 and 1, so the chunk's first string is id 2 and id 466 lies
    // at index 464.
    for (int id = 2; id <= 470; ++id) chunk.strings[0].push_back(id == AppEngine::UNITS_TEXT ? unit : "x");
    bank.chunks.push_back(chunk);
    ASSERT_EQ(texttest::installBank(bank), 1);
    SDKTextUtils::setCurrentLanguage(0);
    SDKTextUtils::loadStringsChunk(1);
    AppEngine* e = game.engine();
    // Starts from the opposite unit, so the reset has to change it for the check to pass.
    e->setUnitsMiles(!miles);
    e->resetRMSAppSettings();
    EXPECT_EQ(e->areUnitsMiles(), miles);
    // The text state is static and outlives the harness, so it is cleared before the next case
    // launches a new game.
    texttest::resetTextState();
    SDKTextUtils::s_openResource = nullptr;
  }
}

TEST(EngineSettings, ASaveThatCannotReachTheDiskReportsIt) {
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* e = game.engine();
  const std::string file = storePath(game);
  // The first run has already written a regular file here, and a directory cannot be created over
  // it.
  std::filesystem::remove(file);
  // A folder where the store's file would go.
  std::filesystem::create_directories(file);
  e->setSoundVolume(0.1f);
  EXPECT_FALSE(e->saveRMSAppSettings());
  EXPECT_TRUE(e->saveFailed);
  // A failed save leaves the value in memory as it was set.
  EXPECT_FLOAT_EQ(e->soundVolume, 0.1f);
  // remove() also deletes an empty folder, which frees the path so that the next save can succeed
  // and clear saveFailed.
  std::filesystem::remove(file);
  EXPECT_TRUE(e->saveRMSAppSettings());
  EXPECT_FALSE(e->saveFailed);
}

// What the race's loading builds by event and track, the loading screen it
// opens, and loading with any one of its files missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "iphone/common/engine/TunerShop.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

// Plain values copied out of the scene, because the harness that owns the scene ends when loadRace
// returns and its pointers must not outlive it.
struct Loaded {
  bool chopper, rain, lightning;
  int nitro, meterTexture, meterTextureBefore;
};

// Picks the event and track in the launch callback, so the choice stands before the loading steps
// run, then loads and copies out what was built. A nitroLevel of -1 leaves the installed upgrade
// alone.
Loaded loadRace(int type, bool stormy, int nitroLevel = -1) {
  RaceHarness h;
  Loaded out{};
  bool picked = false;
  EXPECT_TRUE(h.launch([&](AppEngine* e) {
    out.meterTextureBefore = e->quadEffectManager.meshes[SceneGame::NITRO_METER_MESH].texture;
    picked = testsupport::pickEventOfType(e, type) && testsupport::pickTrackInEnvironment(e, 4, !stormy);
    if (nitroLevel >= 0) {
      // The active car indexes the levels array below, so a negative "no car" index is first
      // replaced by 0.
      if (e->career.activeCar < 0) e->career.activeCar = 0;
      e->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[tunershop::GROUP_NITRO].levels[e->career.activeCar] =
          static_cast<signed char>(nitroLevel);
    }
  }));
  EXPECT_TRUE(picked) << "type " << type;
  EXPECT_TRUE(h.load());
  SceneGame* s = h.race();
  // EXPECT does not stop the run, so a missing scene returns here with the flags still false
  // instead of being dereferenced.
  if (!s) return out;
  out.chopper = s->chopperNode != nullptr;
  out.rain = s->rainNode != nullptr;
  out.lightning = s->lightning[0][0] != nullptr && s->lightning[3][1] != nullptr;
  out.nitro = s->nitroLevel;
  out.meterTexture = h.game.engine()->quadEffectManager.meshes[SceneGame::NITRO_METER_MESH].texture;
  return out;
}

}  // namespace

// Rain is expected with type 9 alone, while lightning follows the stormy track: type 1 on a stormy
// track has lightning but neither chopper nor rain.
TEST(RaceLoading, TheChopperRainAndLightningLoadOnlyWhereTheyBelong) {
  struct Case {
    int type;
    bool stormy, chopper, rain;
  } cases[] = {{0, false, false, false}, {3, false, true, false}, {5, true, true, false},
               {9, false, true, true},   {1, true, false, false}};
  for (const Case& c : cases) {
    const Loaded l = loadRace(c.type, c.stormy);
    EXPECT_EQ(l.chopper, c.chopper) << "type " << c.type;
    EXPECT_EQ(l.rain, c.rain) << "type " << c.type;
    EXPECT_EQ(l.lightning, c.stormy) << "type " << c.type;
  }
}

TEST(RaceLoading, TheNitroLevelAndItsMeterTexture) {
  struct Case {
    int type, installed, level, texture;
  } cases[] = {{0, 0, 0, -1},  // level 0 leaves the meter as it was
               {0, 3, 3, 27},
               {5, 4, 1, 25},  // a hot car always has level 1
               {9, 0, 1, 25}};  // the tutorial never races without nitro
  for (const Case& c : cases) {
    const Loaded l = loadRace(c.type, false, c.installed);
    EXPECT_EQ(l.nitro, c.level) << "type " << c.type << " installed " << c.installed;
    // A texture of -1 stands for "unchanged" and is compared with the value read before loading.
    // Otherwise the expected texture is 24 plus the level in use: level 3 gives 27, level 1 gives
    // 25.
    EXPECT_EQ(l.meterTexture, c.texture < 0 ? l.meterTextureBefore : c.texture) << "type " << c.type << " installed " << c.installed;
  }
}

// The race's files, a case each: each missing in turn still loads.
class FileMissing : public ::testing::TestWithParam<int> {};

TEST_P(FileMissing, TheRaceStillLoads) {
  RaceHarness h;
  const std::string name = ResourceManager::RESOURCE_FILENAMES_LIST[GetParam()];
  // The file has to go before launch, so that neither the launch nor the loading finds it.
  std::remove((h.game.bundleFolder() + "/" + name).c_str());
  ASSERT_TRUE(h.launch([](AppEngine* e) {
    testsupport::pickEventOfType(e, 9);
    testsupport::pickTrackInEnvironment(e, 4);
  })) << name;
  EXPECT_TRUE(h.load()) << name;
  // The tutorial flies by, then opens its messages.
  EXPECT_TRUE(h.runUntil(4, 300)) << name;
}

// The values are indices into RESOURCE_FILENAMES_LIST, so reordering that list changes which files
// are tested.
INSTANTIATE_TEST_SUITE_P(RaceLoading, FileMissing,
                         ::testing::Values(2, 4, 39, 40, 47, 54, 57, 62, 63, 66, 110, 111, 284, 289, 290, 44));

TEST(RaceLoading, TheLoadingScreenShowsTheTypesHintUntilItHasBeenShown) {
  for (int type : {0, 8}) {
    for (bool shown : {false, true}) {
      RaceHarness h;
      ASSERT_TRUE(h.launch([&](AppEngine* e) {
        testsupport::pickEventOfType(e, type);
        if (shown) e->setEventTypeHintShown(type);
      }));
      AppEngine* e = h.game.engine();
      // Of the four combinations only type 0 with its hint not yet shown expects text 457 and no
      // tip. Type 8 must not give that pair, whether marked as shown or not.
      const bool fixed = type != 8 && !shown;
      EXPECT_EQ(e->loadingTextId == 457 && e->loadingTip == -1, fixed) << "type " << type << " shown " << shown;
    }
  }
}

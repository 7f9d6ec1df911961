// The start-up pages on the generated bundle: the page after the intro on a
// first and a later run, the save-failure and resume questions, the intro's
// flashes holding the loading back, and the two timed notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/FlashingEffects.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

// Records the movies asked for; none plays.
struct Movies {
  // The factory holds a pointer to this object. The tests declare it before the harness, so it is
  // destroyed after it and the factory stays valid while the engine lives.
  Movies() {
    AppEngine::setMoviePlayerFactory([this](const char* name) -> midp::Player* {
      names.push_back(name ? name : "");
      return nullptr;
    });
  }
  ~Movies() { AppEngine::setMoviePlayerFactory(nullptr); }
  std::vector<std::string> names;
};

// Gives an animation keyframes of `ms` each.
void shape(AppEngine* e, int anim, int keyframes, int ms) {
  // An animation the bundle lacks is left alone. The last keyframe gets no duration, as nothing
  // follows it: 2 keyframes of 500 ms play for 500 ms in all.
  AnimPlayerQuad* p = e->quadAnim(anim);
  if (!p) return;
  p->setNumKeyframes(keyframes);
  for (int k = 0; k + 1 < keyframes; ++k) p->durations[k] = ms;
}

// A first-run count of 1 keeps the prologue from being offered. A car of -1 means that the player
// owns none yet.
void laterRun(AppEngine* e, int car) {
  e->rmsSetGameExists(true);
  e->career.firstRunCounter = 1;
  e->career.activeCar = static_cast<signed char>(car);
}

// The start-up bits are static and outlive a test, so they are cleared here; a bit 4 left by
// another test would skip the prologue. In the list of states, -100 marks the start of the race.
TEST(MenuStartup, AFirstRunPlaysTheVideoAndStartsThePrologueKeepingTheActiveCar) {
  SceneMenu::m_startupStatesDone = 0;
  Movies movies;
  MenuHarness h;
  ASSERT_TRUE(h.launch(-1));
  ASSERT_TRUE(h.runUntil([&] { return !h.raceStarts.empty(); }, 800));
  EXPECT_EQ(h.states(), (std::vector<int>{1, 2, 39, -100}));
  const auto& race = h.raceStarts[0];
  EXPECT_EQ(race.sector, SceneMenu::PROLOGUE_SECTOR);
  EXPECT_EQ(race.event, 0);
  EXPECT_EQ(race.mode, 0);
  EXPECT_FALSE(race.raceInProgress);
  AppEngine* e = h.engine();
  EXPECT_EQ(e->rmsGetActiveCarIndex(), SceneMenu::PROLOGUE_CAR);
  // A fresh career has no car: that is what the race puts back.
  EXPECT_EQ(e->savedCar, -1);
  EXPECT_EQ(e->career.firstRunCounter, 1);
  EXPECT_TRUE(e->rmsGameExists());
  EXPECT_EQ(movies.names.size(), 1u);
  EXPECT_NE(SceneMenu::m_startupStatesDone & 4, 0);
  // The count reached the saved career.
  CareerRecord saved;
  career::reset(saved, e->careerData());
  auto bytes = h.record("gamedata");
  ASSERT_TRUE(bytes.has_value());
  // The store's 8-byte header comes first.
  midp::array<signed char> record(static_cast<int>(bytes->size()) - 8);
  for (int i = 0; i < record.length; ++i) record[i] = static_cast<signed char>((*bytes)[i + 8]);
  ASSERT_TRUE(career::read(record, saved, e->careerData()));
  EXPECT_EQ(saved.firstRunCounter, 1);
}

// Either mark alone must hold the prologue back: the first two cases have only the career's count,
// the last two only start-up bit 4. The car then decides the page, 7 without one and 13 with one.
TEST(MenuStartup, ALaterRunLandsOnTheFirstCarPageOrTheMainMenu) {
  struct Case {
    int car;
    int firstRuns;
    int startupBits;
    int want;
  };
  // The prologue is offered once per run and once per career.
  for (const Case& c : {Case{-1, 1, 0, 7}, Case{2, 1, 0, 13}, Case{-1, 0, 4, 7}, Case{2, 0, 4, 13}}) {
    SCOPED_TRACE(testing::Message() << c.car << " " << c.firstRuns << " " << c.startupBits);
    SceneMenu::m_startupStatesDone = c.startupBits;
    Movies movies;
    MenuHarness h;
    ASSERT_TRUE(h.launch(-1, [&](AppEngine* e) {
      laterRun(e, c.car);
      // Replaces the count of 1 that laterRun has just set.
      e->career.firstRunCounter = c.firstRuns;
    }));
    ASSERT_TRUE(h.runUntil([&] { return h.state() > 2; }, 800));
    EXPECT_EQ(h.states(), (std::vector<int>{1, 2, c.want}));
    EXPECT_TRUE(h.raceStarts.empty());
    EXPECT_TRUE(movies.names.empty());
  }
}

TEST(MenuStartup, AFailedSaveAsksConfirm12AndARaceLeftRunningAsksConfirm13) {
  for (bool failed : {true, false}) {
    SCOPED_TRACE(failed);
    MenuHarness h;
    // Set before the launch, so that the hook is in place when the menu begins its loading steps.
    // The failure is raised just before step 9, and only in the failed case; the other case has
    // only the race flag, so each question is tied to one cause.
    h.configureMenu = [&](SceneMenu* menu) {
      menu->beforeLoadStep = [menu, failed](int step) {
        if (step == 9 && failed) menu->engine->saveFailed = true;
      };
    };
    ASSERT_TRUE(h.launch(-1, [&](AppEngine* e) {
      laterRun(e, 2);
      if (!failed) e->rmsSetRaceInProgress(true);
    }));
    ASSERT_TRUE(h.runUntil([&] { return h.state() > 2 && h.phase() == 1; }, 800));
    EXPECT_EQ(h.state(), failed ? 3 : 4);
    EXPECT_EQ(h.confirmId(), failed ? 12 : 13);
  }
}

// Follows the intro through three stretches: flashes starting, the last ones running out, and the
// loading that may begin only after them. The menu drops its effects object on the way, which
// decides how the loops are written.
TEST(MenuStartup, FlashesStartOnlyWhileActiveNeverRestartARunningSlotAndHoldTheLoading) {
  MenuHarness h;
  // The generated intro: its animation runs for seconds, each flash for a
  // few hundred milliseconds.
  ASSERT_TRUE(h.launch(-1, [](AppEngine* e) { laterRun(e, 2); }));
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 2; }, 200));
  SceneMenu* m = h.menu();
  AppEngine* e = h.engine();
  ASSERT_GE(e->quadAnim(0)->durations.length, 3);
  for (int id : FlashingEffects::ANIMATION_IDS) ASSERT_GE(e->quadAnim(id)->durations.length, 2) << id;
  ASSERT_TRUE(m->flashingEffects);
  FlashingEffects& f = *m->flashingEffects;
  EXPECT_TRUE(f.active);
  EXPECT_EQ(f.first, 0);
  // Only slots 0 to 11 take part in the intro, so the loop below expects those from 12 on to stay
  // still.
  EXPECT_EQ(f.count, 12);
  auto playing = [&] {
    int n = 0;
    for (int id : FlashingEffects::ANIMATION_IDS)
      if (e->isQuadAnimPlaying(id)) ++n;
    return n;
  };
  int most = 0;
  while (h.state() == 2 && f.active) {
    // No loading while the flashes may still start.
    EXPECT_EQ(m->loadingProgress.load(), 0);
    h.frame();
    // The frame may have released the object that f refers to, so the pointer is checked before f
    // is read again.
    if (!m->flashingEffects) break;
    EXPECT_EQ(f.running, playing());
    for (int i = 12; i < FlashingEffects::SLOTS; ++i) EXPECT_FALSE(e->isQuadAnimPlaying(FlashingEffects::ANIMATION_IDS[i]));
    most = std::max(most, f.running);
    if (h.frameNo > 2000) break;
  }
  // Without this the loop could pass with no flash ever having played.
  EXPECT_GT(most, 0);
  ASSERT_TRUE(m->flashingEffects);
  // Ended: the running flashes finish, none starts, then the loading runs.
  while (m->flashingEffects && f.running > 0) {
    const int before = f.running;
    h.frame();
    if (!m->flashingEffects) break;
    EXPECT_LE(f.running, before);
    if (f.running > 0) {
      EXPECT_EQ(m->loadingProgress.load(), 0);
    }
  }
  ASSERT_TRUE(h.runUntil([&] { return h.state() != 2; }, 800));
  EXPECT_FALSE(m->flashingEffects);
  EXPECT_EQ(h.state(), 13);
}

// Uses an effects object of its own on the main menu, where the intro's is gone. Its update alone
// moves the slot's animation; no frames are run.
TEST(MenuStartup, ARunningFlashSlotIsNotRestarted) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13));
  AppEngine* e = h.engine();
  FlashingEffects f(e->quadEffectManager);
  shape(e, FlashingEffects::ANIMATION_IDS[0], 2, 500);
  AnimPlayerQuad* slot = e->quadAnim(FlashingEffects::ANIMATION_IDS[0]);
  ASSERT_NE(slot, nullptr);
  f.start(0, 0, 1);
  // dt 64: a flash is tried every update, always in slot 0.
  ASSERT_TRUE([&] {
    // A try need not start a flash, so up to ten updates are allowed.
    for (int i = 0; i < 10; ++i) {
      f.update(64, e);
      if (f.running == 1) return true;
    }
    return false;
  }());
  const int time = slot->time, current = slot->current;
  f.update(1, e);
  EXPECT_EQ(f.running, 1);
  // The time may begin again at a new keyframe, so a later keyframe counts as progress too.
  EXPECT_TRUE(slot->current > current || slot->time > time);
  f.end();
  // A 500 ms flash needs about 8 updates of 64 ms to finish; the bound of 1000 only stops an
  // endless loop.
  for (int i = 0; i < 1000 && f.running > 0; ++i) f.update(64, e);
  EXPECT_EQ(f.running, 0);
  for (int i = 0; i < 50; ++i) f.update(64, e);
  EXPECT_FALSE(slot->playing);
}

TEST(MenuStartup, TheNoticesKeepTheirTimesAndWriteTheSettings) {
  for (int page : {5, 6}) {
    SCOPED_TRACE(page);
    MenuHarness h;
    ASSERT_TRUE(h.launch(page, [](AppEngine* e) { laterRun(e, 2); }));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == page && h.phase() == 1; }, 800));
    AppEngine* e = h.engine();
    // The last millisecond each page may still stay. The loop stops when one more frame would pass
    // it, so the page must be active there and leaving after the next frame.
    const int limit = page == 5 ? 5999 : 2999;
    const int count = e->callToActionCount;
    while (h.menu()->stateTime + MenuHarness::DT <= limit) h.frame();
    EXPECT_EQ(h.phase(), 1);
    EXPECT_FALSE(page == 5 && e->psaPageShown);
    h.frame();
    EXPECT_EQ(h.phase(), 2);
    EXPECT_EQ(h.menu()->nextState, 13);
    // Read straight after that frame, so the settings must be saved as the page leaves, not at
    // some later save.
    auto settings = h.record("gamesett");
    ASSERT_TRUE(settings.has_value());
    // After the store's 8-byte header.
    ASSERT_EQ(settings->size(), size_t(8 + AppEngine::SETTINGS_RECORD_SIZE));
    if (page == 5) {
      EXPECT_TRUE(e->psaPageShown);
      EXPECT_EQ((*settings)[8 + 15], 1);
    } else {
      EXPECT_EQ(e->callToActionCount, count + 1);
      // Byte 16 of the record holds the count, next to the shown flag in byte 15.
      EXPECT_EQ((*settings)[8 + 16], count + 1);
    }
  }
}

}  // namespace

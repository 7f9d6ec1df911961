// The post-race pages: the page set by outcome, the tally's rates and
// sounds, one release finishing the count and closing the page, a
// movie-only cut-scene, and the login page's keyboard.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

// A race brought as far as racing, with the player's place and the outcome already set. It is not
// ended yet: each test moves on to the pages (state 11) itself, through endState() or
// stateTransition(). Check ok before using s or e, which stay null when the launch fails.
struct EndedRace {
  explicit EndedRace(int outcome, bool career = false) {
    // The callback writes ok while launch() runs, and the && after it reads that value, so a
    // missing event of type 0 fails the whole setup. The order of the operands matters: reading ok
    // before launch() would always give false.
    ok = h.launch([&](AppEngine* e) {
      ok = testsupport::pickEventOfType(e, 0);
      e->setRaceParameters(career ? 2 : 1);
    }) && ok && h.runUntil(SceneGame::MAIN_STATE, 400);
    if (!ok) return;
    s = h.race();
    e = h.game.engine();
    // Places count from 0, so a win is place 0 and any other outcome puts the player fourth.
    s->playerCar->setRacePos(outcome == SceneGame::OUTCOME_WON ? 0 : 3);
    s->raceOutcome = outcome;
  }
  RaceHarness h;
  bool ok = false;
  // Points at the scene without owning it. Loops that run until the race is over ask h.race()
  // instead, which is null once the scene has gone.
  SceneGame* s = nullptr;
  AppEngine* e = nullptr;
};

using testsupport::textOf;

}  // namespace

TEST(PostRacePages, TheBankHoldsTheTextsOfThePagesAndThePauseMenu) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  // Pause menu items, questions and options; result labels and titles;
  // record, tally and unlocked pages; the login page's pre-race rows.
  const int ids[] = {7,   9,   10,  11,  24,  27,  35,  87,  89,  98,  99,  107, 113, 116, 118, 120,
                     121, 220, 228, 229, 240, 242, 243, 244, 245, 247, 248, 256, 266, 267, 359, 360,
                     361, 362, 363, 365, 366, 367, 369, 422, 433, 434, 435, 465, 475, 498, 501, 502,
                     503, 504, 505, 506, 507, 508};
  for (int id : ids) {
    const std::string t = textOf(id);
    EXPECT_FALSE(t.empty()) << id;
    // A text that only spells out its own number counts as missing from the bank.
    EXPECT_NE(t, "Text " + std::to_string(id)) << id;
  }
  // The unlocked page shows 434 for one car and 435 for several. If they were equal, the next test
  // could not tell which one was chosen.
  EXPECT_NE(textOf(434), textOf(435));
}

TEST(PostRacePages, TheUnlockedPagesSayWhatOpened) {
  struct Case {
    int page, cars, text;
  };
  for (const Case c : {Case{SceneGame::PAGE_SECTOR, 1, 475}, Case{SceneGame::PAGE_CARS, 1, 434},
                       Case{SceneGame::PAGE_CARS, 2, 435}}) {
    EndedRace r(SceneGame::OUTCOME_WON);
    ASSERT_TRUE(r.ok);
    SceneGame* s = r.s;
    // The number of cars decides the wording, so it is set before the pages are entered.
    s->carsNewlyUnlocked = c.cars;
    s->stateTransition(11);
    // The transition fills in its own set of pages, so the set is replaced only afterwards,
    // leaving the one page under test.
    s->postRacePages = c.page;
    // State 3 is a page fully open and waiting for the player, when its text is in the window.
    for (int i = 0; i < 200 && !(s->postRacePage == c.page && s->postRacePageState == 3); ++i) r.h.frame();
    ASSERT_EQ(s->postRacePageState, 3) << c.text;
    // Over black, with the prompt's own text in the window.
    EXPECT_EQ(s->postRaceOverRace, 0);
    SDKStringZel shown = r.e->wrapText;
    std::string text;
    // Without a string the text stays empty, and the comparison below fails instead of the loop
    // reading through a null pointer.
    if (const SDKString* str = shown.getString())
      for (int i = 0; i < str->length; ++i) text += char(str->charCodeAt(i));
    EXPECT_EQ(text, textOf(c.text)) << c.text;
  }
}

TEST(PostRacePages, ALossShowsTheResultsAloneThenAsksToRetry) {
  EndedRace r(SceneGame::OUTCOME_LOST);
  ASSERT_TRUE(r.ok);
  // A loss with points on the board: the tally page must still be left out.
  r.s->stylePointStats.entries[4].value = 400;
  r.s->endState();
  ASSERT_TRUE(r.h.runUntil(11, 200));
  EXPECT_EQ(r.h.media->count(2, 18), 1);
  std::vector<int> pages;
  // Called as the frames run. A page is noted while its state is still 0, before passPages() moves
  // it on, so the list gives each page in the order it opened.
  r.h.controller = [&](RaceHarness& h) {
    SceneGame* s = h.race();
    if (s && s->raceState == 11 && s->postRacePageState == 0) pages.push_back(s->postRacePage);
    h.passPages(2);
  };
  for (int i = 0; i < 400 && r.h.race(); ++i) r.h.frame();
  EXPECT_EQ(pages, (std::vector<int>{SceneGame::PAGE_RESULTS}));
  // The scene's end stops the tally's loop.
  EXPECT_EQ(r.h.media->stops(2, 146), 1);
  std::vector<int> seen = r.h.states();
  EXPECT_EQ(std::vector<int>(seen.end() - 4, seen.end()), (std::vector<int>{11, 12, 13, -100}));
}

TEST(PostRacePages, AWinShowsResultsRecordAndStylePointsInOrder) {
  EndedRace r(SceneGame::OUTCOME_WON);
  ASSERT_TRUE(r.ok);
  r.s->stylePointStats.entries[4].value = 400;
  // The event's record is the raced track's.
  r.e->getCurrentEvent()->track = static_cast<signed char>(r.e->getCurrentTrack());
  // A best time of 999999 is beaten by the 60000 set next, which brings in the record page.
  r.e->career.bestRace[r.e->getCurrentTrack()] = 999999;
  r.s->playerCar->setCumulativeLapTimes(60000);
  r.s->endState();
  ASSERT_TRUE(r.h.runUntil(11, 300));
  EXPECT_EQ(r.h.media->count(2, 17), 1);
  std::vector<int> pages;
  r.h.controller = [&](RaceHarness& h) {
    SceneGame* s = h.race();
    if (s && s->raceState == 11 && s->postRacePageState == 0) pages.push_back(s->postRacePage);
    h.passPages();
  };
  for (int i = 0; i < 600 && r.h.race(); ++i) r.h.frame();
  // Other pages may follow these three, so only the start of the list is compared.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(std::vector<int>(pages.begin(), pages.begin() + 3),
            (std::vector<int>{SceneGame::PAGE_RESULTS, SceneGame::PAGE_RECORD, SceneGame::PAGE_STYLE}));
  EXPECT_EQ(r.h.race(), nullptr);
}

TEST(PostRacePages, TheTallyCountsAtItsRatesWithItsSounds) {
  EndedRace r(SceneGame::OUTCOME_WON);
  ASSERT_TRUE(r.ok);
  SceneGame* s = r.s;
  struct Case {
    int value, dt, counted;
  };
  // 500 points count at 1.5 a ms, 10000 at 4.5.
  for (const Case& c : {Case{500, 100, 150}, Case{10000, 100, 450}}) {
    s->stylePointStats.init(0);
    s->stylePointStats.entries[4].value = c.value;
    // With 1 ms of delay left, the first update only uses up the pause, selects row 4 and starts
    // the loop sound. The second one counts: 100 ms at 1.5 give 150 points, at 4.5 they give 450.
    s->stylePointStats.tallyDelay = 1;
    const int loops = r.h.media->count(2, 146);
    s->updatePostRaceStylepoints(1);
    EXPECT_EQ(s->stylePointStats.tallyIndex, 4);
    EXPECT_EQ(r.h.media->count(2, 146) - loops, 1);
    s->updatePostRaceStylepoints(c.dt);
    EXPECT_EQ(s->stylePointStats.tallied, c.counted) << c.value;
    EXPECT_EQ(s->stylePointStats.entries[4].value, c.value - c.counted);
  }
  // The row's end: sound 145, the next row after a pause, the end with none.
  const int counted = r.h.media->count(2, 145);
  // Goes on from the second case, with 9550 points left in the row. The last step may take only
  // what remains, or the total would pass 10000.
  for (int i = 0; i < 100 && s->stylePointStats.entries[4].value > 0; ++i) s->updatePostRaceStylepoints(100);
  EXPECT_EQ(r.h.media->count(2, 145) - counted, 1);
  EXPECT_EQ(s->stylePointStats.tallyIndex, 5);
  EXPECT_EQ(s->stylePointStats.tallyDelay, 500);
  EXPECT_EQ(s->stylePointStats.tallied, 10000);
  // Exactly the pause of 500 ms. No later row has points, so the tally goes straight to its end.
  s->updatePostRaceStylepoints(500);
  EXPECT_EQ(s->stylePointStats.tallyIndex, SceneGame::StylePointStats::TALLY_DONE);
}

TEST(PostRacePages, OneReleaseOnTheForwardKeyFinishesTheCountAndClosesThePage) {
  EndedRace r(SceneGame::OUTCOME_WON);
  ASSERT_TRUE(r.ok);
  r.s->stylePointStats.entries[4].value = 9000;
  r.s->stylePointStats.entries[5].value = 800;
  r.s->endState();
  ASSERT_TRUE(r.h.runUntil(11, 300));
  SceneGame* s = r.s;
  // Every page but the tally is passed, so nothing cuts the count short before the release below.
  r.h.controller = [](RaceHarness& h) {
    SceneGame* g = h.race();
    if (g && g->postRacePage != SceneGame::PAGE_STYLE) h.passPages();
  };
  for (int i = 0; i < 300 && !(s->postRacePage == SceneGame::PAGE_STYLE && s->postRacePageState == 3); ++i)
    r.h.frame();
  ASSERT_EQ(s->postRacePageState, 3);
  for (int i = 0; i < 40; ++i) r.h.frame();  // counting
  // The count must still be running here, or the release would have nothing to finish.
  ASSERT_LT(s->stylePointStats.tallyIndex, SceneGame::StylePointStats::TALLY_DONE);
  const int stops = r.h.media->stops(2, 146);
  ASSERT_TRUE(r.h.releaseOnSoftKey(2));
  EXPECT_EQ(s->stylePointStats.tallyIndex, SceneGame::StylePointStats::TALLY_DONE);
  // 9000 + 800: the release adds what is left of the current row and also the row not yet reached.
  EXPECT_EQ(s->stylePointStats.tallied, 9800);
  EXPECT_EQ(r.h.media->stops(2, 146) - stops, 1);
  EXPECT_EQ(s->postRacePageState, 4);
}

TEST(PostRacePages, AMovieOnlyCutsceneOpensNoWindow) {
  EndedRace r(SceneGame::OUTCOME_WON);
  ASSERT_TRUE(r.ok);
  Cutscene* c = r.e->getCurrentEventCutscene(1);
  ASSERT_NE(c, nullptr);
  // The event's own steps are replaced before the transition, which looks at the cut-scene when it
  // chooses the pages.
  c->steps = midp::array<CutsceneStep>(1);
  c->steps[0].kind = CutsceneStep::KIND_MOVIE;
  SceneGame* s = r.s;
  s->stateTransition(11);
  EXPECT_NE(s->postRacePages & SceneGame::PAGE_MESSAGES, 0);
  r.e->clearWindow(true);
  // Puts the page back to its start by hand, with no other page left to follow and the window
  // known to be closed, so a window seen after the update could only come from this page.
  s->postRacePages = 0;
  s->postRacePage = SceneGame::PAGE_MESSAGES;
  s->postRacePageState = 0;
  s->updatePostRace(33);
  EXPECT_EQ(r.e->windowState, AppEngine::WINDOW_CLOSED);
  s->updatePostRace(33);
  s->updatePostRace(33);
  EXPECT_EQ(s->postRacePageState, 6);
}

TEST(LoginPage, TheKeyboardTypesRemovesAndToggles) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 400));
  SceneGame* s = h.race();
  s->stateTransition(15);
  // The buffers are static and outlive a scene, so they are emptied by hand: a zero in the first
  // byte makes each an empty string.
  SceneGame::createLoginBuffers();
  SceneGame::email[0] = 0;
  SceneGame::password[0] = 0;
  SceneGame::email_selected = 1;
  SceneGame::caps = 0;
  const auto press = [&](int x, int y) { s->processPointer(0, x, y, 0, 0); };
  struct Case {
    int x, y;
    const char* email;
    int pressed;
  };
  // The expected key is x / 48 + 10 * ((y - 100) / 48), with division rounding towards zero. (20,
  // 160) is column 0 of row 1, key 10. At y 60 the row is still 0, so the press counts as key 0,
  // while y 40 gives row -1 and a negative key, reported as -1. The cases build on each other's
  // text, so their order matters.
  const Case cases[] = {
      {10, 130, "1", 0},     // key 0 below the top strip types
      {60, 121, "12", 1},    // y 121 types
      {60, 120, "12", 1},    // y 120 changes nothing
      {60, 110, "1", 1},     // the top strip removes the last character
      {10, 60, "", 0},       // so does the strip above the keyboard
      {10, 40, "", -1},      // k below 0: nothing left to remove
      {20, 160, "q", 10},    // row 1: key 10
  };
  for (const Case& c : cases) {
    press(c.x, c.y);
    EXPECT_STREQ(SceneGame::email, c.email) << c.x << "," << c.y;
    EXPECT_EQ(SceneGame::keybd_pressed, c.pressed) << c.x << "," << c.y;
  }
  press(9 * 48 + 5, 100 + 3 * 48 + 20);  // key 39: the password field
  EXPECT_EQ(SceneGame::email_selected, 0);
  press(8 * 48 + 5, 100 + 3 * 48 + 20);  // key 38: capitals
  EXPECT_EQ(SceneGame::caps, 1);
  // Two passes over the ten keys of row 1, 20 presses in all, of which the password takes 17. The
  // e-mail field must not change meanwhile.
  for (int i = 0; i < 20; ++i) press(5 + (i % 10) * 48, 160);
  EXPECT_EQ(std::strlen(SceneGame::password), 17u);  // the 18th is refused
  EXPECT_EQ(SceneGame::password[0], 'Q');
  EXPECT_STREQ(SceneGame::email, "q");
  press(8 * 48 + 5, 100 + 3 * 48 + 20);
  EXPECT_EQ(SceneGame::caps, 0);
  // The page draws the password as stars only.
  for (int i = 0; i < 3; ++i) h.frame();
  EXPECT_EQ(s->raceState, 15);
  // Emptied again because the static buffers would carry this text into later tests.
  SceneGame::password[0] = 0;
  SceneGame::email[0] = 0;
}

TEST(LoginPage, ATypedPasswordShowsNowhereButInItsBuffer) {
  const std::string marker = "zq8xv3kp";
  // A character's position in this table is the number of its key, so find() turns the marker into
  // presses. Each marker character must occur in the table.
  const std::string table = SceneGame::qwerty2;
  int files = 0;
  // Capturing starts before the harness exists, so that whatever the launch prints is searched
  // too.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    // The harness lives in a block of its own, so that output from its destruction is also
    // captured before the text is read back.
    RaceHarness h;
    // No assertion returns before the output is given back.
    const bool racing = h.launch() && h.runUntil(SceneGame::MAIN_STATE, 400);
    EXPECT_TRUE(racing);
    SceneGame* s = racing ? h.race() : nullptr;
    if (!s) {
      testing::internal::GetCapturedStdout();
      testing::internal::GetCapturedStderr();
      return;
    }
    s->stateTransition(15);
    SceneGame::createLoginBuffers();
    SceneGame::email[0] = 0;
    SceneGame::password[0] = 0;
    SceneGame::email_selected = 1;
    SceneGame::caps = 0;
    // Turns a key number back into a point: key 39 is column 9, row 3, at (437, 274). The 30 down
    // from the row's top matters in row 0, where a press at y 120 or above does not type, and the
    // marker's digits need that row.
    const auto key = [&](int k) { s->processPointer(0, (k % 10) * 48 + 5, 100 + (k / 10) * 48 + 30, 0, 0); };
    key(39);  // the password field
    for (char c : marker) key(static_cast<int>(table.find(c)));
    for (int i = 0; i < 5; ++i) h.frame();
    // Proves that the password was really typed. Otherwise the searches below would find nothing
    // and pass without meaning.
    EXPECT_EQ(std::string(SceneGame::password), marker);
    // The race leaves for the pages; the career is saved on the way.
    s->raceOutcome = SceneGame::OUTCOME_LOST;
    s->stateTransition(11);
    for (int i = 0; i < 200 && h.race(); ++i) {
      h.passPages(2);
      h.frame();
    }
    // Saved once more explicitly, so that the files searched next are written after the password
    // was typed.
    h.game.engine()->saveRMSGameData();
    // Nothing the program keeps holds it.
    for (const auto& f : std::filesystem::recursive_directory_iterator(h.game.documentsFolder())) {
      if (!f.is_regular_file()) continue;
      ++files;
      // Read as raw bytes, so the marker is also found inside files that are not text.
      std::ifstream in(f.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.find(marker), std::string::npos) << f.path();
    }
  }
  // Nor anything it printed.
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find(marker), std::string::npos);
  // With no files at all the search above would pass without having looked at anything.
  EXPECT_GT(files, 0);
  SceneGame::password[0] = 0;
}

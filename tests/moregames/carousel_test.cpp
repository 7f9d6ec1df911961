// The carousel's rules, step by step: drags, ends, jumps, taps, buttons,
// the flip, the preload order and the buttons' states and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_Carousel.h"
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "MoreGames/Source/Core/Core_Events.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;
using Events = std::vector<int>;
namespace w = moregames::writer;

// One tick of 1/36 second: half a second is 18 ticks, and a glide of 8 x dt covers about 0.22 of
// the remaining distance.
constexpr float kDt = 1.0f / 36;

// Image requests in the order they came, as (card index, front side).
std::vector<std::pair<unsigned, bool>> g_loads;
// Only its address matters: it marks an image slot as filled without any real texture behind it.
Core_Texture g_fakeTexture;

// Stands in for the image loader. Filling the slot makes the card count as loaded, so the
// preloader moves on to the next one instead of asking again.
bool recordLoad(unsigned index, bool front) {
  g_loads.emplace_back(index, front);
  MoreGames_Entry* e = MoreGames_GetEntry(index);
  if (e) (front ? e->frontTexture : e->backTexture) = &g_fakeTexture;
  return true;
}

// Runs the carousel without real images: the catalogue is written by load(), touches are queued by
// tick(), and image requests end up in g_loads.
class MoreGamesCarousel : public mgtest::ModuleTest {
 protected:
  void SetUp() override {
    // Comes first because it sets up the memory pool and the recorders that the later steps work
    // with.
    ModuleTest::SetUp();
    REQUIRE_GL();
    Core_Rendering_Setup();
    writeDemo();
    Core_ClearEvents();
    MoreGames_ResetCarousel();
    g_loads.clear();
    MoreGames_SetImageLoader(recordLoad);
    MoreGames_Carousel().internet = true;
  }
  void TearDown() override {
    // The slots point to a static object, so they are emptied before the base class unloads the
    // catalogue. The buttons and the pending link go before it as well, since the base class then
    // expects an empty pool.
    for (unsigned i = 0; i < MoreGames_GetEntryCount(); ++i) {
      MoreGames_GetEntry(i)->frontTexture = nullptr;
      MoreGames_GetEntry(i)->backTexture = nullptr;
    }
    MoreGames_SetImageLoader(nullptr);
    MoreGames_FreeButtons();
    MoreGames_ClearPendingLink(false);
    Core_ClearEvents();
    ModuleTest::TearDown();
  }
  // n English cards, every odd one with a back side; the links of card i
  // are the i-th of `plays`.
  void load(unsigned n, uint16_t options = 6, std::vector<std::string> plays = {}) {
    // Replaces the catalogue that writeDemo() put in the bundle. Odd cards carry flag 1, the back
    // side, so tests that flip use card 1, and card 2 serves as one that cannot.
    std::vector<w::CatalogueEntry> list;
    for (unsigned i = 0; i < n; ++i) {
      w::CatalogueEntry e;
      e.title = u"Card";
      e.flags = i % 2 ? 1u : 0u;
      e.infoLink = "http://example.invalid/info";
      e.playLink = i < plays.size() ? plays[i] : "";
      list.push_back(e);
    }
    put("mgtoc.dat", w::catalogue(list, 0));
    ASSERT_TRUE(MoreGames_LoadResources("moregames", options));
    MoreGames_SetupButtons();
  }
  // Sets position and target together, so no glide is left over. The cast cuts off fractions, so
  // pass whole card numbers.
  void at(float index) {
    MoreGames_Carousel().curIndex = index;
    MoreGames_Carousel().destination = static_cast<unsigned>(index);
  }
  // One tick with one touch event (kind 0: none).
  void tick(uint32_t kind, float x = 0, float y = 160) {
    if (kind) {
      Core_EventInfo e = {};
      e.uiKind = kind;
      e.fX = x;
      e.fY = y;
      Core_AddEvent(e);
    }
    MoreGames_HandleEvents(kDt);
    MoreGames_SimulateImages(kDt);
    MoreGames_SimulateButtons(kDt);
  }
};

TEST_F(MoreGamesCarousel, DragsMoveTheTargetOneCardPer100Points) {
  load(8);
  at(2);
  // The position under the finger is the start card plus the distance to the left divided by 100,
  // and the target is the nearest card. Event 9 comes only when the target changes, so the move to
  // 3.4 adds none.
  tick(kCore_EventPress, 300);
  tick(kCore_EventMove, 240);  // 60 points left: position 2.6
  EXPECT_EQ(MoreGames_Carousel().destination, 3u);
  EXPECT_EQ(mgtest::events(), Events{9});
  tick(kCore_EventMove, 160);  // 140: 3.4
  EXPECT_EQ(MoreGames_Carousel().destination, 3u);
  tick(kCore_EventMove, 149);  // 151: 3.51
  EXPECT_EQ(MoreGames_Carousel().destination, 4u);
  EXPECT_EQ(mgtest::events(), (Events{9, 9}));
  // A tick without an event keeps the slide.
  tick(0);
  EXPECT_TRUE(MoreGames_Carousel().tracking);
  // The position glides 8 x dt of the way a tick.
  const float before = MoreGames_Carousel().curIndex;
  tick(0);
  EXPECT_NEAR(MoreGames_Carousel().curIndex, before + (4 - before) * kDt * 8, 1e-5);
}

TEST_F(MoreGamesCarousel, TheTargetStaysWithinTheEnds) {
  load(4);
  at(0);
  tick(kCore_EventPress, 100);
  tick(kCore_EventMove, 190);  // 90 right of the first card: -0.9
  EXPECT_EQ(MoreGames_Carousel().destination, 0u);
  // The first drag is released and a new press made after this jump, so the second drag counts
  // from card 3: 3 + 180 / 100 = 4.8, held at 3.
  at(3);
  tick(kCore_EventRelease, 190);
  tick(kCore_EventPress, 300);
  tick(kCore_EventMove, 120);  // 180 left of the last: 4.8
  EXPECT_EQ(MoreGames_Carousel().destination, 3u);
  EXPECT_TRUE(mgtest::events().empty());
}

TEST_F(MoreGamesCarousel, AJumpOver200StopsTheSlide) {
  load(8);
  at(2);
  // From 400 to 199 is 201 points, one over the limit, so the move is dropped and the target stays
  // at 2. The later move of exactly 200 gives 2 + 2 = 4.
  tick(kCore_EventPress, 400);
  tick(kCore_EventMove, 199);
  EXPECT_FALSE(MoreGames_Carousel().tracking);
  EXPECT_EQ(MoreGames_Carousel().destination, 2u);
  EXPECT_TRUE(mgtest::events().empty());
  // 200 exactly is a drag.
  tick(kCore_EventRelease, 199);
  tick(kCore_EventPress, 400);
  tick(kCore_EventMove, 200);
  EXPECT_TRUE(MoreGames_Carousel().tracking);
  EXPECT_EQ(MoreGames_Carousel().destination, 4u);
}

TEST_F(MoreGamesCarousel, TapsFlipButtonsAndMovesCancel) {
  load(4);
  at(1);  // card 1 has a back side
  struct Case {
    const char* what;
    // The kinds are plain numbers here: 1 presses, 2 releases, 3 moves. The strip that does not
    // flip begins around y 230, so 229 flips and 231 does not. The touch on the disabled button
    // falls through to the card, which is why it gives 8.
    std::vector<std::array<float, 3>> touches;  // kind, x, y
    Events events;
  };
  const std::vector<Case> cases = {
      {"a tap on the card flips it", {{1, 240, 160}, {2, 240, 160}}, {8}},
      {"the bottom 90 points do not flip", {{1, 240, 231}, {2, 240, 231}}, {}},
      {"just above them flips", {{1, 240, 229}, {2, 240, 229}}, {8}},
      {"a move cancels the pressed exit", {{1, 21, 299}, {3, 22, 299}, {2, 22, 299}}, {}},
      {"a release on another button: 7 and nothing else", {{1, 21, 299}, {2, 443, 283}}, {7}},
      {"a disabled button is never pressed", {{1, 459, 160}, {2, 459, 160}}, {8}},
  };
  for (const Case& c : cases) {
    mgtest::events().clear();
    // Ends a flip left running by the previous case. It has to leave the current card alone, since
    // later cases flip card 1 again.
    MoreGames_ResetCarousel();
    for (const auto& t : c.touches) tick(static_cast<uint32_t>(t[0]), t[1], t[2]);
    EXPECT_EQ(mgtest::events(), c.events) << c.what;
    EXPECT_EQ(MoreGames_GetPendingLink(), nullptr) << c.what;
  }
  // A card without a back side does not flip.
  at(2);
  mgtest::events().clear();
  MoreGames_ResetCarousel();
  tick(kCore_EventPress, 240, 160);
  tick(kCore_EventRelease, 240, 160);
  EXPECT_TRUE(mgtest::events().empty());
}

TEST_F(MoreGamesCarousel, TheFlipTakesHalfASecondAndChangesSideEdgeOn) {
  load(2);
  at(1);
  tick(kCore_EventPress, 240, 160);
  tick(kCore_EventRelease, 240, 160);
  ASSERT_TRUE(MoreGames_Carousel().flipInProgress);
  int ticks = 0, edgeOn = 0;
  float last = 0;
  // The limit of 40 ticks turns a flip that never ends into a failed check instead of a hang.
  while (MoreGames_Carousel().flipInProgress && ticks < 40) {
    const bool frontBefore = MoreGames_Carousel().frontVisible;
    tick(0);
    ++ticks;
    const float r = MoreGames_Carousel().rotation;
    EXPECT_GE(r, last) << ticks;
    last = r;
    // The visible side may change only once, in a tick whose rotation is exactly 0.5, when the
    // card is seen from its edge and the swap cannot be noticed.
    if (frontBefore != MoreGames_Carousel().frontVisible) {
      ++edgeOn;
      EXPECT_EQ(r, 0.5f) << "held edge-on as the side changes";
    }
  }
  EXPECT_EQ(edgeOn, 1);
  // Half a second is 18 ticks; the two extra ones leave room for the stop at 0.5 and for rounding.
  EXPECT_GE(ticks, 18);
  EXPECT_LE(ticks, 20);
  EXPECT_EQ(MoreGames_Carousel().rotation, 1.0f);
  EXPECT_FALSE(MoreGames_Carousel().frontVisible);
  EXPECT_FALSE(MoreGames_Carousel().flipTowardsBack);
  // The back image was asked for once, while flipping.
  EXPECT_EQ(std::count(g_loads.begin(), g_loads.end(), std::make_pair(1u, false)), 1);
  // The next tap flips it back.
  tick(kCore_EventPress, 240, 160);
  tick(kCore_EventRelease, 240, 160);
  for (int i = 0; i < 40 && MoreGames_Carousel().flipInProgress; ++i) tick(0);
  EXPECT_EQ(MoreGames_Carousel().rotation, 0.0f);
  EXPECT_TRUE(MoreGames_Carousel().frontVisible);
}

TEST_F(MoreGamesCarousel, PreloadsTheCentreThenItsNeighboursOneATick) {
  load(8);
  at(3);
  // Five images are wanted, in the order centre, +1, -1, +2, -2. The two spare ticks show that
  // nothing further away is requested.
  for (int i = 0; i < 7; ++i) tick(0);
  EXPECT_EQ(g_loads, (std::vector<std::pair<unsigned, bool>>{{3, true}, {4, true}, {2, true}, {5, true}, {1, true}}));
  // At the first card the neighbours to the left are skipped.
  g_loads.clear();
  // Empties the slots so that the cards count as not loaded and are requested again.
  for (unsigned i = 0; i < MoreGames_GetEntryCount(); ++i) MoreGames_GetEntry(i)->frontTexture = nullptr;
  at(0);
  for (int i = 0; i < 5; ++i) tick(0);
  EXPECT_EQ(g_loads, (std::vector<std::pair<unsigned, bool>>{{0, true}, {1, true}, {2, true}}));
}

TEST_F(MoreGamesCarousel, ButtonsEnableByLinkAndConnection) {
  // A movie link plays without a connection, whatever the case of its ending; a web link needs
  // one; an empty link never enables play. The info button depends on the connection for these
  // cards.
  load(3, 6, {"Trailer.MOV", "http://example.invalid/play", ""});
  struct Case {
    unsigned card;
    bool internet;
    bool play, info;
  };
  for (const Case& c : {Case{0, true, true, true}, Case{0, false, true, false}, Case{1, true, true, true},
                        Case{1, false, false, false}, Case{2, true, false, true}}) {
    at(static_cast<float>(c.card));
    MoreGames_Carousel().internet = c.internet;
    // Called directly, without a full tick, so no event or glide can alter the state just set.
    MoreGames_SimulateButtons(kDt);
    EXPECT_EQ(MoreGames_GetButton(kMoreGames_ButtonPlay)->enabled, c.play) << c.card << " " << c.internet;
    EXPECT_EQ(MoreGames_GetButton(kMoreGames_ButtonInfo)->enabled, c.info) << c.card << " " << c.internet;
    EXPECT_EQ(MoreGames_GetButton(kMoreGames_ButtonExit)->enabled, 1);
    EXPECT_EQ(MoreGames_GetButton(0)->enabled + MoreGames_GetButton(1)->enabled + MoreGames_GetButton(4)->enabled, 0);
  }
}

TEST_F(MoreGamesCarousel, OptionBit4MakesTheInfoButtonLarge) {
  struct Case {
    uint16_t options;
    float infoX0, infoY0, size, playX0;
  };
  // 6 has bit 4 set and 2 does not. The info button keeps its right edge at 475 (411 + 64 or 443 +
  // 32), and play moves with it to keep a gap of 6: 373 + 32 = 405, then 411.
  for (const Case& c : {Case{6, 411, 251, 64, 373}, Case{2, 443, 283, 32, 405}}) {
    load(2, c.options, {"a.mov"});
    at(0);
    MoreGames_SimulateButtons(kDt);
    const MoreGames_Button* info = MoreGames_GetButton(kMoreGames_ButtonInfo);
    const MoreGames_Button* play = MoreGames_GetButton(kMoreGames_ButtonPlay);
    EXPECT_EQ(info->x0, c.infoX0) << c.options;
    EXPECT_EQ(info->y0, c.infoY0) << c.options;
    EXPECT_EQ(info->x1 - info->x0, c.size) << c.options;
    EXPECT_EQ(play->x0, c.playX0) << c.options;
    EXPECT_EQ(play->y0, 283) << c.options;
    EXPECT_EQ(play->x1 - play->x0, 32) << c.options;
    const MoreGames_Button* exit = MoreGames_GetButton(kMoreGames_ButtonExit);
    EXPECT_EQ(exit->x0, 5);
    EXPECT_EQ(exit->y1, 315);
  }
}

TEST_F(MoreGamesCarousel, TheInfoGlowPulsesAndRisesWhilePressed) {
  load(2);
  at(0);
  MoreGames_Carousel().infoTimer = 0;
  // The glow follows 0.5 + 0.5 * cos(2 * timer), so half a second gives cos(1) and about 0.77.
  MoreGames_SimulateButtons(0.5f);
  EXPECT_NEAR(MoreGames_Carousel().infoOpacity, 0.5f + 0.5f * std::cos(1.0f), 1e-5);
  MoreGames_GetButton(kMoreGames_ButtonInfo)->pressed = 1;
  const float before = MoreGames_Carousel().infoOpacity;
  // While pressed, the glow rises by 1 a second, here by 0.1, and the timer is held at 0, where
  // the pulse has its peak.
  MoreGames_SimulateButtons(0.1f);
  EXPECT_NEAR(MoreGames_Carousel().infoOpacity, before + 0.1f, 1e-5);
  EXPECT_EQ(MoreGames_Carousel().infoTimer, 0.0f);
  MoreGames_GetButton(kMoreGames_ButtonInfo)->pressed = 0;
}

// The ending needs its dot, so "mov" alone is no movie. A plain name may hold no slash of either
// kind, no control character such as a newline, and no two dots in a row, even in the middle.
TEST(MoreGamesLinksOfCards, MovieNamesAndPlainFileNames) {
  EXPECT_TRUE(MoreGames_IsMovieLink("trailer.mov"));
  EXPECT_TRUE(MoreGames_IsMovieLink("A.MoV"));
  EXPECT_FALSE(MoreGames_IsMovieLink("http://example.invalid/x"));
  EXPECT_FALSE(MoreGames_IsMovieLink("mov"));
  EXPECT_FALSE(MoreGames_IsMovieLink(""));
  EXPECT_TRUE(MoreGames_IsPlainFileName("trailer.mov"));
  for (const char* bad : {"", "../trailer.mov", "a/b.mov", "a\\b.mov", "a..b.mov", "a\nb.mov"})
    EXPECT_FALSE(MoreGames_IsPlainFileName(bad)) << bad;
}

}  // namespace

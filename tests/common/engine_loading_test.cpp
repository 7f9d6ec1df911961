// The image groups and the loading screen on the generated bundle: the
// progress bar's cover on a recording target, the tips' cross-fade and
// half-way re-wrap, and which images each mask loads and unloads.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/microedition/JRandom.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/GameHarness.h"

namespace midp {
// Hands out the generator's seed by reference, so a test can give a second generator the same
// state and predict the next draw.
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};
}  // namespace midp

namespace {

using testsupport::RecordingGraphics;
// The movie notice: the longest text of the bank.
constexpr int kNotice = 424;
// 1.0 in 16.16 fixed point, the scale of the mesh alphas below: a quarter is 16384.
constexpr int kOne = 1 << 16;

using testsupport::text;

// Skips the call's name, then reads integers until a token is not a number: "fillRect 0 0 480 320"
// gives {0, 0, 480, 320}.
std::vector<int> argsOf(const std::string& call) {
  std::istringstream in(call);
  std::string name;
  in >> name;
  std::vector<int> v;
  for (int x; in >> x;) v.push_back(x);
  return v;
}

// Keeps the drawing order, which the bar test relies on to tell the backdrop from the cover. The
// space in the prefix stops a longer call name from matching.
std::vector<std::vector<int> > fillRects(const std::vector<std::string>& calls) {
  std::vector<std::vector<int> > out;
  for (const std::string& c : calls)
    if (c.rfind("fillRect ", 0) == 0) out.push_back(argsOf(c));
  return out;
}

struct Loading : ::testing::Test {
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    // A fatal failure here makes the test framework skip the test body, so the tests can use the
    // engine pointer unchecked.
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    game.frame();
  }
  int alpha(int mesh) { return engine->quadEffectManager.getMesh(mesh)->alpha; }
  std::vector<std::string> render(int percent) {
    auto* g = new RecordingGraphics();
    g->_incRef();
    engine->renderLoading(g, percent);
    // The calls are copied out before the reference is dropped, because that release can destroy
    // the recorder.
    std::vector<std::string> calls = g->calls;
    midp::DECREF(g);
    return calls;
  }
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

TEST_F(Loading, TheBarIsCoveredPastItsShare) {
  QuadEffectManager& q = engine->quadEffectManager;
  ASSERT_EQ(q.getMeshWidth(AppEngine::LOADING_BAR_MESH), 230);
  // The mesh position is the bar's centre, so half of the asserted width of 230 gives the left
  // edge.
  const int left = q.getMeshX(AppEngine::LOADING_BAR_MESH) - 115;
  const int bh = q.getMeshHeight(AppEngine::LOADING_BAR_MESH);
  const int top = q.getMeshY(AppEngine::LOADING_BAR_MESH) - bh / 2;
  engine->initLoadingCycling(0);
  ASSERT_TRUE(q.getGroupVisible(AppEngine::LOADING_GROUP));
  // The fill runs over 200 pixels inside a 15 pixel border, two per percent, and the cover takes
  // the rest up to 215. At 25 it starts at 15 + 50 = 65 and is 215 - 65 = 150 wide. At 99 it
  // starts at 212, one pixel before the exact 213, and is still 3 wide to end at 215.
  struct Case {
    int percent;
    int coverFrom, coverWidth;  // from the bar's left edge; width -1: no cover
  } cases[] = {{50, 115, 100}, {0, 15, 200}, {25, 65, 150}, {99, 212, 3}, {100, 0, -1}, {130, 0, -1}};
  for (const Case& c : cases) {
    const std::vector<std::vector<int> > fills = fillRects(render(c.percent));
    ASSERT_GE(fills.size(), 1u) << c.percent;
    // The first fill blanks the whole screen; a cover, if there is one, comes second.
    EXPECT_EQ(fills[0], (std::vector<int>{0, 0, 480, 320})) << c.percent;
    if (c.coverWidth < 0) {
      EXPECT_EQ(fills.size(), 1u) << c.percent;
      continue;
    }
    ASSERT_EQ(fills.size(), 2u) << c.percent;
    EXPECT_EQ(fills[1], (std::vector<int>{left + c.coverFrom, top, c.coverWidth, bh})) << c.percent;
  }
  // The cover is black.
  const std::vector<std::string> calls = render(50);
  // Finds the index of the second fillRect. Zero means there was none, and the assertion after the
  // loop also keeps cover - 1 in range.
  size_t cover = 0;
  for (size_t i = 0, n = 0; i < calls.size(); ++i)
    if (calls[i].rfind("fillRect ", 0) == 0 && ++n == 2) cover = i;
  ASSERT_GT(cover, 0u);
  EXPECT_EQ(calls[cover - 1], "setColor 0 0 0");
  engine->doneLoading();
  EXPECT_FALSE(q.getGroupVisible(AppEngine::LOADING_GROUP));
}

TEST_F(Loading, TipsCrossFadeAndTheTextChangesHalfWay) {
  // Tip 12 is the last of the thirteen, so the step after it must wrap round to tip 0.
  engine->initLoadingCycling(12);
  EXPECT_EQ(alpha(389), kOne);
  for (int m = 379; m <= 388; ++m) EXPECT_EQ(alpha(m), 0) << m;
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(411)));

  // Shown for 4000 ms, then tip 0 fades in over 1000 ms.
  engine->updateLoading(3999);
  EXPECT_EQ(engine->loadingTip, 12);
  // Reaching exactly 4000 ms starts the fade with its full 1000 ms; the frame that starts it takes
  // nothing off the fade timer.
  engine->updateLoading(1);
  EXPECT_EQ(engine->loadingTip, 0);
  EXPECT_EQ(engine->loadingTextId, 446);
  EXPECT_EQ(engine->loadingFadeTimer, 1000);
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(411)));  // not yet
  engine->updateLoading(250);
  EXPECT_EQ(alpha(389), 3 * kOne / 4);
  EXPECT_EQ(alpha(386), kOne / 4);
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(411)));
  // 500 ms are left, exactly half, and that already counts as half-way for the new text.
  engine->updateLoading(250);
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(446)));
  // The fade has 500 ms left, so this frame overshoots by 100. The alphas stop at their end
  // values, and the surplus is not taken from the next tip's 4000 ms.
  engine->updateLoading(600);
  EXPECT_EQ(alpha(389), 0);
  EXPECT_EQ(alpha(386), kOne);
  EXPECT_EQ(engine->loadingFadeTimer, 0);
  EXPECT_EQ(engine->loadingShowTimer, 4000);
}

TEST_F(Loading, TipsSharingAPictureOnlyChangeTheText) {
  // Tips 7 and 8 both use mesh 385. Fading one out and the other in would write two alphas to the
  // same mesh, so it has to stay opaque throughout.
  engine->initLoadingCycling(7);
  EXPECT_EQ(alpha(385), kOne);
  engine->updateLoading(4000);
  ASSERT_EQ(engine->loadingTip, 8);
  // A 400 ms frame stays before half-way; the 600 ms one crosses it.
  engine->updateLoading(400);
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(418)));
  engine->updateLoading(200);
  EXPECT_EQ(engine->loadingFadeTimer, 400);
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(419)));
  EXPECT_EQ(alpha(385), kOne);
  for (int m : {379, 380, 381, 382, 383, 384, 386, 387, 388, 389}) EXPECT_EQ(alpha(m), 0) << m;

  // One 600 ms frame from the start of a fade re-wraps too.
  engine->initLoadingCycling(1);
  engine->updateLoading(4000);
  // The timer jumps from 1000 to 400 without landing on 500, so the text change must depend on
  // crossing the middle, not on meeting it.
  engine->updateLoading(600);
  EXPECT_EQ(engine->loadingFadeTimer, 400);
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(415)));
}

TEST_F(Loading, AFixedTextShowsNoTip) {
  engine->initLoadingCycling(3);
  engine->initLoadingFixed(kNotice);
  EXPECT_EQ(engine->loadingTip, -1);
  // The first column of the tip table is the picture's mesh; the one shown for tip 3 must be
  // hidden again too.
  for (const auto& tip : AppEngine::LOADING_TUTES) EXPECT_EQ(alpha(tip[0]), 0) << tip[0];
  EXPECT_EQ(text(engine->wrapText), text(engine->getString(kNotice)));
  // Longer than a whole show and fade, yet with tip -1 neither the tip nor the timer moves.
  engine->updateLoading(9000);
  EXPECT_EQ(engine->loadingTip, -1);
  EXPECT_EQ(engine->loadingShowTimer, 4000);

  // The random start is the engine's next draw of 13.
  midp::JRandom mirror;
  // The seed has to be copied before the engine draws, as the draw advances it.
  midp::JRandomTestAccess::seed(mirror) = midp::JRandomTestAccess::seed(engine->random);
  engine->initLoadingCycling();
  EXPECT_EQ(engine->loadingTip, mirror.nextInt(13));
}

// The image ids loaded now, of the eleven the 2D layer knows.
std::set<int> loadedImages(AppEngine* engine) {
  std::set<int> ids;
  // A slot counts as loaded when its image pointer is set; the slot's resource id is what gets
  // reported.
  for (int i = 0; i < AnimationManagerData::IMAGE_COUNT; ++i)
    if (engine->animationData.images[i]) ids.insert(ResourceManager::IMAGE_RES_IDS[i]);
  return ids;
}

TEST(ImageGroups, MasksLoadAndUnloadTheirImages) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  // Start-up loads group 1.
  EXPECT_EQ(loadedImages(engine), (std::set<int>{55}));
  const std::set<int> characters = {331, 332, 333, 334, 335, 336, 337, 338};
  std::set<int> all = characters;
  all.insert({55, 58});

  // The steps run in order on one engine, so each expected set includes what earlier steps left
  // loaded. Bit 1 stands for image 55, bit 2 for the characters 331 to 338 and bit 4 for image 58;
  // bit 8 changes none of them.
  struct Step {
    bool load;
    unsigned long long mask;  // 0 with load false: unloadSceneGame
    std::set<int> after;
  } steps[] = {
      {true, 4, {55, 58}},
      {false, 4, {55}},
      {true, 2, {}},
      {false, 1, {}},
      {false, 2, {}},
      {true, 6, {}},
      {false, 0, characters},
      {true, ~0ULL, all},
      {false, 8, all},
      {false, ~0ULL, {}},
  };
  // These sets are filled in by index, so a step inserted above them shifts the numbers used here.
  steps[2].after = characters;
  steps[2].after.insert(55);
  steps[3].after = characters;
  steps[5].after = characters;
  steps[5].after.insert(58);
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const Step& s = steps[i];
    if (s.load)
      engine->loadImages(s.mask);
    else if (s.mask == 0)
      engine->unloadSceneGame();
    else
      engine->unloadImages(s.mask);
    EXPECT_EQ(loadedImages(engine), s.after) << "step " << i;
  }
}

}  // namespace

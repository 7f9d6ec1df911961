// The soft keys, the title bar and the tickers on the generated overlay,
// driven with frames of a fixed dt.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "iphone/generic/AnimPlayerQuad.h"

namespace {

using widgettest::WidgetTest;

// The commands that have a button, each a single bit. Their order matches the entries of slides(),
// so a request for 1 and 4 rests as {1, 0, 1, 0, 0}.
constexpr int kCommands[5] = {1, 2, 4, 8, 16};

class SoftKeys : public WidgetTest {
 protected:
  // The keyframe each command's slide rests at (1 shown), -1 while it plays.
  std::vector<int> slides() {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
      const int anim = AppEngine::SOFT_KEY_SLIDE_ANIMS[i];
      out.push_back(engine->isQuadAnimPlaying(anim) ? -1 : engine->quadAnimKeyframe(anim));
    }
    return out;
  }
  // ASSERT_TRUE leaves only this helper when it fails: the test is marked failed, but its body
  // goes on.
  void settle() { ASSERT_TRUE(framesUntil([&] { return !engine->isSoftKeysAnimating(); })); }
  // The centre of a command's touch mesh.
  int touch(int command) {
    // softKeyIndex gives -1 for a value without a button, which would index before the array. Pass
    // only values from kCommands here and to pressRuns.
    const int mesh = AppEngine::SOFT_KEY_MESHES[AppEngine::softKeyIndex(command)];
    return engine->getSoftKeyCommandIDAt(engine->quadEffectManager.getMeshX(mesh),
                                         engine->quadEffectManager.getMeshY(mesh));
  }
  bool pressRuns(int command) {
    return engine->isQuadAnimPlaying(AppEngine::SOFT_KEY_PRESS_ANIMS[AppEngine::softKeyIndex(command)]);
  }
};

TEST_F(SoftKeys, ASecondRequestSwapsOnlyTheKeyThatChanged) {
  engine->setSoftKeys(1, 4);
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{1, 0, 1, 0, 0}));
  engine->setSoftKeys(1, 8);
  // Command 1 stays where it is; 4 leaves and 8 comes.
  EXPECT_FALSE(engine->isQuadAnimPlaying(95));
  // In this test 95, 99 and 101 are the slides of commands 1, 4 and 8; the unchanged key must not
  // replay its own.
  EXPECT_TRUE(engine->isQuadAnimPlaying(99));
  EXPECT_TRUE(engine->isQuadAnimPlaying(101));
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{1, 0, 0, 1, 0}));
  EXPECT_EQ(engine->softKeyShown1, 1);
  EXPECT_EQ(engine->softKeyShown2, 8);
}

TEST_F(SoftKeys, ATouchAnswersTheShownCommandWithItsSoundButNotDuringASlideOrAPress) {
  engine->setSoftKeys(1, 8);
  game.frame();
  ASSERT_TRUE(engine->isSoftKeysAnimating());
  EXPECT_EQ(touch(1), 0);
  settle();
  // take() also empties the log, so the next one holds nothing but the sounds of the touch.
  sounds->take();
  EXPECT_EQ(touch(1), 1);
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop 1 5", "play 1 5 100"}));
  EXPECT_EQ(engine->softKeyPressed1, 1);
  // The press still runs: a second touch is refused and plays nothing.
  EXPECT_EQ(touch(1), 0);
  EXPECT_TRUE(sounds->take().empty());
  // A running press blocks its own key only, so the second key still answers while the first is
  // refused.
  EXPECT_EQ(touch(8), 8);
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop 1 4", "play 1 4 100"}));
  ASSERT_TRUE(framesUntil([&] { return !pressRuns(1) && !pressRuns(8); }));
  // The pressed fields are read one frame after both press animations have stopped, and must be
  // back at 0 before a new touch can count.
  game.frame();
  EXPECT_EQ(engine->softKeyPressed1, 0);
  EXPECT_EQ(engine->softKeyPressed2, 0);
  EXPECT_EQ(touch(1), 1);
  // Far from both buttons, and on a hidden command's button.
  EXPECT_EQ(engine->getSoftKeyCommandIDAt(240, 160), 0);
  EXPECT_EQ(touch(4), 0);
}

TEST_F(SoftKeys, AChangeDuringAPressWaitsForThePressOnThatKeyOnly) {
  engine->setSoftKeys(1, 8);
  settle();
  ASSERT_EQ(touch(1), 1);
  // The first key goes from 1 to 4 during its press, the second from 8 to 16 while idle.
  // softKeyShown1 becomes 4 at once although neither slide of that key has started, so the field
  // gives the target and not what is on screen.
  engine->setSoftKeys(4, 16);
  // The second key swaps at once; the first keeps command 1's button.
  EXPECT_EQ(engine->softKeyShown1, 4);
  EXPECT_FALSE(engine->isQuadAnimPlaying(95));
  EXPECT_FALSE(engine->isQuadAnimPlaying(99));
  EXPECT_TRUE(engine->isQuadAnimPlaying(101));
  EXPECT_TRUE(engine->isQuadAnimPlaying(103));
  ASSERT_TRUE(framesUntil([&] { return !pressRuns(1); }));
  game.frame();
  EXPECT_EQ(engine->softKeyPressed1, 0);
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{0, 0, 1, 0, 1}));
}

TEST_F(SoftKeys, TextMessageModeOnlyRecordsARequestUntilItEnds) {
  engine->setSMSKeys();
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{0, 1, 0, 0, 0}));
  engine->setSoftKeys(1, 4);
  // The request is kept in its own pair of fields while the slides stay at {0, 1, 0, 0, 0}; ending
  // the mode then brings in 1 and 4 without a second setSoftKeys call.
  EXPECT_EQ(engine->softKeyRequested1, 1);
  EXPECT_EQ(engine->softKeyRequested2, 4);
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{0, 1, 0, 0, 0}));
  engine->unsetSMSKeys();
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(SoftKeys, ACommandWithoutAButtonShowsAndHitsNothing) {
  // 3 is two command bits together and 32 lies past the last button, so neither has a slide to
  // start.
  engine->setSoftKeys(3, 32);
  EXPECT_FALSE(engine->isSoftKeysAnimating());
  settle();
  EXPECT_EQ(slides(), (std::vector<int>{0, 0, 0, 0, 0}));
  for (int c : kCommands) EXPECT_EQ(touch(c), 0) << c;
  for (int c : {0, 3, 5, 32, -1}) EXPECT_EQ(AppEngine::softKeyIndex(c), -1) << c;
  game.frames(10);
  EXPECT_EQ(engine->softKeyPressed1, 0);
  EXPECT_TRUE(sounds->take().empty());
}

class TitleBar : public WidgetTest {
 protected:
  void updateTitleUntilRest() {
    // Drives the title alone, without frames. The cap of 100 updates ends the loop if the slide
    // never finishes.
    for (int i = 0; i < 100 && engine->isQuadAnimPlaying(AppEngine::TITLE_SLIDE_ANIM); ++i) engine->updateTitle(33);
  }
};

TEST_F(TitleBar, EachFormShowsItsOwnBar) {
  QuadEffectManager& q = engine->quadEffectManager;
  // Text id 2 counts as no text: {2, 2} gives the empty bar, {87, 2} the title alone and {87, 24}
  // both lines.
  const struct {
    int title, subtitle;
    bool empty, titleOnly, twoLines;
  } cases[] = {{2, 2, true, false, false}, {87, 2, false, true, false}, {87, 24, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.title) + " " + std::to_string(c.subtitle));
    engine->initTitle(c.title, c.subtitle);
    EXPECT_TRUE(q.getGroupVisible(AppEngine::TITLE_GROUP));
    EXPECT_EQ(q.getGroupVisible(AppEngine::TITLE_EMPTY_GROUP), c.empty);
    EXPECT_EQ(q.getGroupVisible(AppEngine::TITLE_ONLY_GROUP), c.titleOnly);
    EXPECT_EQ(q.getMeshVisible(AppEngine::TITLE_TWO_LINE_MESH), c.twoLines);
    EXPECT_TRUE(engine->isQuadAnimPlaying(AppEngine::TITLE_SLIDE_ANIM));
    updateTitleUntilRest();
    EXPECT_EQ(engine->quadAnimKeyframe(AppEngine::TITLE_SLIDE_ANIM), 1);
  }
}

TEST_F(TitleBar, TheBarIsHiddenByTheUpdateThatEndsTheSlideOut) {
  QuadEffectManager& q = engine->quadEffectManager;
  engine->initTitle(87, 24);
  updateTitleUntilRest();
  engine->clearTitle();
  int updates = 0;
  // Visibility is checked before each update, so the last pass still sees the bar and the update
  // that stops the animation must also hide it.
  while (engine->isQuadAnimPlaying(AppEngine::TITLE_SLIDE_ANIM) && updates < 100) {
    EXPECT_TRUE(q.getGroupVisible(AppEngine::TITLE_GROUP)) << updates;
    engine->updateTitle(33);
    ++updates;
  }
  EXPECT_GT(updates, 1);
  EXPECT_FALSE(q.getGroupVisible(AppEngine::TITLE_GROUP));
  // Shown again by the next opening, whatever it rested at.
  engine->initTitle(2, 2);
  engine->updateTitle(33);
  EXPECT_TRUE(q.getGroupVisible(AppEngine::TITLE_GROUP));
}

TEST_F(TitleBar, TickersStartAfterTheDelayAndWrapAfterTheGap) {
  engine->tickerTextId[0] = 87;
  engine->tickerWidth[0] = 100;
  // Nothing moves for the first 1500 ms. Then 1024 ms give 20 pixels and 512 ms give 10 more,
  // making 30. Another 4608 ms add 90, reaching 120, which is the width of 100 plus a gap of 20,
  // so the offset returns to 0. The last step moves at once: the delay is not repeated after a
  // wrap.
  const struct {
    int dt;
    int offset;
  } steps[] = {{1000, 0}, {500, 0}, {1024, 20}, {512, 30}, {4608, 0}, {1024, 20}};
  for (const auto& s : steps) {
    engine->updateScrollers(s.dt);
    EXPECT_EQ(engine->tickerOffset[0], s.offset) << s.dt;
  }
  // The second entry has neither an id nor a text of its own.
  EXPECT_EQ(engine->tickerElapsed[1], 0);
  EXPECT_EQ(engine->tickerOffset[1], 0);
}

}  // namespace

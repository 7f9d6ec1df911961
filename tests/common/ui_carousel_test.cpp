// The car carousel on the generated overlay and car texts, driven with
// pointer callbacks and frames of a fixed dt; and frames of a fling.
#include <vector>

#include "WidgetFixture.h"
#include "iphone/generic/AnimPlayerQuad.h"

namespace {

using widgettest::WidgetTest;

// Drives the engine's car menu through the scene's hooks. Each update adds what updateCarMenu
// returns to reports, so reports counts the choices handed out, however many frames pass.
class Carousel : public WidgetTest {
 protected:
  void SetUp() override {
    // The base sets scene and engine, so it has to run before the hooks are hung on them.
    WidgetTest::SetUp();
    scene->onUpdate = [this](int dt) { reports += engine->updateCarMenu(dt); };
    scene->onRender = [this](midp::Graphics* g) { engine->renderCarMenu(g); };
  }
  void open(int cars, bool selectable = true) {
    // The engine works on this same list: tests read the selection from items after a fling, and
    // setting it there moves the row. Car ids equal their positions.
    items = AppEngine::menuMake(8);
    for (int c = 0; c < cars; ++c) AppEngine::menuAppendItem(items, c);
    engine->initCarMenu(items, selectable);
  }
  bool idle() {
    return framesUntil([&] { return engine->carMenuState == AppEngine::CAR_MENU_IDLE; });
  }
  // Idle with the select button at rest.
  bool settled() {
    return framesUntil([&] {
      return engine->carMenuState == AppEngine::CAR_MENU_IDLE &&
             !engine->isQuadAnimPlaying(AppEngine::CAR_MENU_SELECT_ANIM);
    });
  }
  std::vector<int> row() {
    int cars[4], xs[4], centre;
    const int n = engine->carMenuRow(cars, xs, &centre);
    return std::vector<int>(cars, cars + n);
  }
  int areaY() { return engine->quadEffectManager.getMeshY(AppEngine::CAR_MENU_AREA_MESH); }
  int selectX() { return engine->quadEffectManager.getMeshX(AppEngine::CAR_MENU_SELECT_MESH); }
  int selectY() { return engine->quadEffectManager.getMeshY(AppEngine::CAR_MENU_SELECT_MESH); }
  // A press on the car area and a drag by dx.
  void drag(int dx) {
    // The press lands mid-screen, 240 of 480, and is not released here: pointer 1 stays held until
    // the test calls carMenuReleased.
    engine->carMenuPressed(240, areaY(), 1);
    engine->carMenuDragged(240 + dx, areaY(), 1);
  }

  midp::array<short> items;
  int reports = 0;
};

TEST_F(Carousel, TheSpacingIsThreeEighthsOfTheWidth) {
  EXPECT_EQ(engine->carMenuSpacing(), 180);
  EXPECT_EQ(engine->carMenuFlingSpacing(), 180);
}

// The release adds twice the lag, target minus offset, to the target and moves by the nearest
// whole slot of 180. Offset 40 gives 50 + 2 x 10 = 70, under half a slot, so the car stays. Offset
// 25 gives 50 + 2 x 25 = 100, over 90: one slot right, and the selection wraps from 0 to 4.
TEST_F(Carousel, AFlingKeepsOrMovesTheSelectionByHowFarTheRowLags) {
  const struct {
    int offset;
    int selection;
    int offsetAfter;
  } cases[] = {{40, 0, 40}, {25, 4, 25 - 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    open(5);
    ASSERT_TRUE(idle());
    drag(50);
    ASSERT_EQ(engine->carMenuState, AppEngine::CAR_MENU_DRAGGING);
    EXPECT_EQ(engine->carMenuTarget, 50);
    // Set by hand, so the lag is known and does not depend on how fast the row follows the finger.
    engine->carMenuOffset = c.offset;
    EXPECT_EQ(engine->carMenuReleased(290, areaY(), 1), 3);
    EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_SLIDING);
    EXPECT_EQ(AppEngine::menuGetSelection(items), c.selection);
    // The offset shifts back by the slot the selection moved, so the cars stay where they were
    // drawn and then slide to target 0.
    EXPECT_EQ(engine->carMenuOffset, c.offsetAfter);
    EXPECT_EQ(engine->carMenuTarget, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(engine->carMenuOffset, 0);
    EXPECT_EQ(engine->quadAnimKeyframe(AppEngine::CAR_MENU_SELECT_ANIM), 0);
  }
}

TEST_F(Carousel, AFlingLeftSelectsTheNextCars) {
  open(5);
  ASSERT_TRUE(idle());
  drag(-120);
  engine->carMenuOffset = -20;
  // Target -120 - 200 = -320: two slots.
  EXPECT_EQ(engine->carMenuReleased(120, areaY(), 1), 3);
  // 320 / 180 is 1.78, which rounds to two slots, and the selection goes from 0 to 2.
  EXPECT_EQ(AppEngine::menuGetSelection(items), 2);
  EXPECT_EQ(engine->carMenuOffset, -20 + 360);
}

TEST_F(Carousel, ATapOnSelectChoosesTheCarUnlessSelectIsOff) {
  open(5);
  ASSERT_TRUE(idle());
  // 15 pixels are too few to start a drag, while the 50 of the fling test are enough: the press
  // stays armed and can still end as a tap.
  drag(15);
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_ARMED);
  EXPECT_EQ(engine->carMenuReleased(selectX(), selectY(), 1), 1);
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_CHOSEN);
  ASSERT_TRUE(idle());
  EXPECT_EQ(reports, 1);
  game.frames(5);
  EXPECT_EQ(reports, 1);

  engine->enableCarSelectButton(false);
  game.frames(10);
  drag(5);
  EXPECT_EQ(engine->carMenuReleased(selectX(), selectY(), 1), 0);
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_IDLE);
  game.frames(20);
  EXPECT_EQ(reports, 1);
  // Off the select button nothing is chosen either.
  engine->enableCarSelectButton(true);
  drag(0);
  EXPECT_EQ(engine->carMenuReleased(20, 20, 1), 0);
}

TEST_F(Carousel, OnlyTheHeldPointerMovesTheRow) {
  open(5);
  ASSERT_TRUE(idle());
  engine->carMenuPressed(240, areaY(), 1);
  engine->carMenuPressed(100, areaY(), 2);
  EXPECT_EQ(engine->carMenuPressX, 240);
  engine->carMenuDragged(400, areaY(), 2);
  // Pointer 2 is now 160 pixels from the held press, enough for a drag if it counted.
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_ARMED);
  EXPECT_EQ(engine->carMenuReleased(selectX(), selectY(), 2), 0);
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_ARMED);
  // Away from the car area a press arms nothing.
  engine->carMenuReleased(0, 0, 1);
  engine->carMenuPressed(240, 20, 3);
  EXPECT_EQ(engine->carMenuPointer, -1);
}

TEST_F(Carousel, SlidesAreIgnoredWhileOpeningOrClosing) {
  open(5);
  engine->carMenuSlideLeft();
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_OPENING);
  EXPECT_EQ(engine->carMenuOffset, 0);
  ASSERT_TRUE(idle());
  engine->carMenuSlideLeft();
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_SLIDING);
  EXPECT_EQ(engine->carMenuOffset, 180);
  ASSERT_TRUE(idle());
  engine->carMenuSlideRight();
  EXPECT_EQ(engine->carMenuOffset, -180);
  // A press catches the sliding row.
  engine->carMenuPressed(240, areaY(), 1);
  // Unlike a press on a row at rest, which only arms, this one drags at once, without any
  // movement.
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_DRAGGING);
  engine->carMenuReleased(240, areaY(), 1);
  ASSERT_TRUE(idle());
  engine->clearCarMenu();
  engine->carMenuSlideRight();
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_CLOSING);
  ASSERT_TRUE(idle());
  // Closing ends in the idle state too, so the hidden group and the dropped list are what tell it
  // from an open menu at rest.
  EXPECT_FALSE(engine->quadEffectManager.getGroupVisible(AppEngine::CAR_MENU_GROUP));
  EXPECT_EQ(engine->carMenuItems.length, 0);
}

TEST_F(Carousel, FiveCarsFromTheFirstDrawTheLastOnTheLeft) {
  open(5);
  ASSERT_TRUE(idle());
  int cars[4], xs[4], centre;
  ASSERT_EQ(engine->carMenuRow(cars, xs, &centre), 4);
  EXPECT_EQ(std::vector<int>(cars, cars + 4), (std::vector<int>{4, 0, 1, 2}));
  // Slots are 180 apart around 240, so the fourth car, at 600, lies off the 480-pixel screen at
  // rest.
  EXPECT_EQ(std::vector<int>(xs, xs + 4), (std::vector<int>{60, 240, 420, 600}));
  EXPECT_EQ(centre, 1);
  AppEngine::menuSetSelection(items, 3);
  EXPECT_EQ(row(), (std::vector<int>{2, 3, 4, 0}));
  // Mid-slide no car counts as selected.
  engine->carMenuSlideLeft();
  engine->carMenuRow(cars, xs, &centre);
  EXPECT_EQ(centre, -1);
  // The selection is now 4, one slot right of the middle at 420, so the row begins three slots to
  // its left, with car 1.
  EXPECT_EQ(std::vector<int>(cars, cars + 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Carousel, AClearRightAfterSelectReportsTheChoiceOnceThenCloses) {
  open(5);
  ASSERT_TRUE(idle());
  drag(0);
  ASSERT_EQ(engine->carMenuReleased(selectX(), selectY(), 1), 1);
  engine->clearCarMenu();
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_CHOSEN_CLOSING);
  // The pending choice has to be handed out before the closing starts: reports is 1 by the time
  // the state is CLOSING.
  ASSERT_TRUE(framesUntil([&] { return engine->carMenuState == AppEngine::CAR_MENU_CLOSING; }));
  EXPECT_EQ(reports, 1);
  ASSERT_TRUE(idle());
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(engine->quadEffectManager.getGroupVisible(AppEngine::CAR_MENU_GROUP));
}

TEST_F(Carousel, EmptyAndOneCarLists) {
  open(0);
  ASSERT_TRUE(idle());
  EXPECT_TRUE(row().empty());
  engine->carMenuSlideLeft();
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_IDLE);
  drag(60);
  EXPECT_NE(engine->carMenuState, AppEngine::CAR_MENU_DRAGGING);
  EXPECT_EQ(engine->carMenuReleased(selectX(), selectY(), 1), 0);
  game.frames(20);
  EXPECT_EQ(reports, 0);

  open(1);
  ASSERT_TRUE(idle());
  EXPECT_EQ(row(), (std::vector<int>{0}));
  drag(60);
  // A single car has nowhere to go, so even 60 pixels leave the press armed.
  EXPECT_EQ(engine->carMenuState, AppEngine::CAR_MENU_ARMED);
  engine->carMenuReleased(300, areaY(), 1);
  engine->carMenuSlideLeft();
  engine->carMenuPressed(240, areaY(), 1);
  // With one car the press after a slide is not taken, while a sliding row of five is caught by
  // one.
  EXPECT_EQ(engine->carMenuPointer, -1);
  ASSERT_TRUE(idle());
  int cars[4], xs[4], centre;
  ASSERT_EQ(engine->carMenuRow(cars, xs, &centre), 1);
  EXPECT_EQ(xs[0], 240);
  game.frame();
}

TEST_F(Carousel, FramesOfAFlingMoveTheNamesAcross) {
  open(5);
  ASSERT_TRUE(settled());
  game.frame();
  const platform::gl::Frame rest = game.lastFrame();
  engine->carMenuSlideLeft();
  game.frames(3);
  const platform::gl::Frame moving = game.lastFrame();
  // The text band differs while the names move, and is back at rest.
  const int y0 = areaY() - 14, y1 = areaY() + 14;
  int differing = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < 480; ++x)
      if (rest.pixel(x, y) != moving.pixel(x, y)) ++differing;
  // A count, not an exact match: of the band's 480 x 28 = 13440 pixels more than 200 have to
  // change in motion, and fewer than 20 may differ at rest.
  EXPECT_GT(differing, 200);
  ASSERT_TRUE(settled());
  game.frame();
  const platform::gl::Frame again = game.lastFrame();
  int back = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < 480; ++x)
      if (rest.pixel(x, y) != again.pixel(x, y)) ++back;
  EXPECT_LT(back, 20);
}

}  // namespace

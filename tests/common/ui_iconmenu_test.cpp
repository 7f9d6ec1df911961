// The icon menu on the generated overlay and text bank, driven by touches
// and frames of a fixed dt, with a sound log; and a frame of its highlight.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/zel_sdk/SDKUtils.h"

namespace {

using widgettest::kBackdrop;
using widgettest::near;
using widgettest::WidgetTest;

// The row handed to initIconMenu. Button 0 settles with its y here, so touches meant to hit a
// button use this height, and those meant to miss use another.
constexpr int kRow = 280;

// Scene callbacks pass each update, render and touch on to the engine's icon menu, so a touch made
// through game takes effect by way of the scene. Some tests call the engine's iconMenu methods
// directly instead, when they need a given pointer number or no frame in between.
class IconMenu : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The results of updateIconMenu are summed rather than kept as a flag, so a choice reported in
    // two frames would show as 2. open() does not reset the sum.
    scene->onUpdate = [this](int dt) { reports += engine->updateIconMenu(dt); };
    scene->onRender = [this](midp::Graphics* g) { engine->renderIconMenu(g); };
    scene->onPress = [this](int x, int y, int p) { engine->iconMenuPressed(x, y, p); };
    scene->onDrag = [this](int x, int y, int p) { engine->iconMenuDragged(x, y, p); };
    scene->onRelease = [this](int x, int y, int p) { engine->iconMenuReleased(x, y, p); };
  }
  // Starts the menu with fresh arrays, so a test can call it again once the menu has closed. Entry
  // i gets icon 171 + i, which gives the third button 173. Pass at most eight texts, as icons has
  // eight elements.
  void open(std::initializer_list<int> texts) {
    items = AppEngine::menuMake(8);
    icons = midp::array<int>(8);
    int i = 0;
    for (int t : texts) {
      AppEngine::menuAppendItem(items, t);
      icons[i] = 171 + i;
      ++i;
    }
    engine->initIconMenu(items, icons, kRow);
  }
  // Runs frames until the slide-in is over. Callers assert the result, since later steps read
  // button positions and press them, and a press during the opening is ignored.
  bool idle() {
    return framesUntil([&] { return engine->iconMenuState == AppEngine::ICON_MENU_IDLE; });
  }
  // Reads the live mesh and not a layout table, so the value belongs to the moment of the call.
  // Take it after idle() when a touch has to hit the button at rest.
  int buttonX(int i) { return engine->quadEffectManager.getMeshX(AppEngine::ICON_MENU_BUTTON_MESHES[i]); }
  int buttonY(int i) { return engine->quadEffectManager.getMeshY(AppEngine::ICON_MENU_BUTTON_MESHES[i]); }
  QuadEffectManager& quads() { return engine->quadEffectManager; }

  midp::array<short> items;
  midp::array<int> icons;
  int reports = 0;
};

TEST_F(IconMenu, FourItemsShowFourButtonsAndSlideInWithTheirAnimation) {
  open({87, 24, 29, 455});
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_OPENING);
  EXPECT_TRUE(engine->isQuadAnimPlaying(111));
  // Six button groups exist. With four items, groups 0 to 3 show and 4 and 5 must be hidden.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(quads().getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i]), i < 4) << i;
  EXPECT_TRUE(quads().getGroupVisible(AppEngine::ICON_MENU_GROUP));
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 1 14 100"}));
  ASSERT_TRUE(idle());
  // At rest in their slots, left to right.
  for (int i = 1; i < 4; ++i) EXPECT_GT(buttonX(i), buttonX(i - 1));
  EXPECT_EQ(buttonY(0), kRow);
  // The button textures follow the icons: 170 takes the other backing.
  EXPECT_EQ(quads().getMesh(AppEngine::ICON_MENU_ICON_MESHES[2])->texture, 173);
}

TEST_F(IconMenu, PressSlideAndReleaseChoosesTheLastButtonOnce) {
  open({87, 24, 29, 455});
  ASSERT_TRUE(idle());
  // take() also empties the log. Dropping the opening sound here leaves just the press sound for
  // the next check.
  sounds->take();
  game.touchDown(1, buttonX(2), kRow);
  game.frame();
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_PRESSED);
  EXPECT_EQ(AppEngine::menuGetSelection(items), 2);
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 1 7 100"}));
  // Within the same button: no sound.
  game.touchMove(1, buttonX(2) + 10, kRow + 5);
  game.frame();
  EXPECT_TRUE(sounds->take().empty());
  game.touchMove(1, buttonX(3), kRow);
  game.frame();
  EXPECT_EQ(AppEngine::menuGetSelection(items), 3);
  // Moving to another button stops the running sound before starting it again. The first press had
  // nothing to stop and logged a play alone.
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop 1 7", "play 1 7 100"}));
  game.touchUp(1);
  // More frames than the release needs: a choice reported again in a later frame would raise
  // reports above 1.
  game.frames(5);
  EXPECT_EQ(reports, 1);
  // The selection ended on index 3, the fourth text given to open().
  EXPECT_EQ(AppEngine::menuGetSelectedItem(items), 455);
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_IDLE);
  EXPECT_FALSE(quads().getGroupVisible(AppEngine::ICON_MENU_HIGHLIGHT_GROUP));
}

TEST_F(IconMenu, SlidingOffTheStripChoosesNothingAndSlidingBackRestoresTheHighlight) {
  open({87, 24, 29, 455});
  ASSERT_TRUE(idle());
  game.touchDown(1, buttonX(1), kRow);
  // The x stays on button 1 and just the y changes, 130 above the row, so it is the height that
  // takes the touch off the strip.
  game.touchMove(1, buttonX(1), 150);
  game.frame();
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_PRESSED_OFF);
  EXPECT_FALSE(quads().getGroupVisible(AppEngine::ICON_MENU_HIGHLIGHT_GROUP));
  // The release comes while the touch is off the strip, so the menu goes back to idle and reports
  // stays 0.
  game.touchUp(1);
  game.frames(3);
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_IDLE);
  EXPECT_EQ(reports, 0);

  game.touchDown(1, buttonX(1), kRow);
  game.touchMove(1, buttonX(1), 150);
  game.frame();
  sounds->take();
  // Comes back over button 0, not over button 1 where the touch began, so the selection must
  // follow the present position and not the first press.
  game.touchMove(1, buttonX(0), kRow);
  game.frame();
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_PRESSED);
  EXPECT_TRUE(quads().getGroupVisible(AppEngine::ICON_MENU_HIGHLIGHT_GROUP));
  EXPECT_EQ(AppEngine::menuGetSelection(items), 0);
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop 1 7", "play 1 7 100"}));
  game.touchUp(1);
  game.frame();
  // The first gesture added nothing, so this 1 comes from the second alone.
  EXPECT_EQ(reports, 1);
}

TEST_F(IconMenu, OtherPointersAndPressesWhileNotIdleAreIgnored) {
  open({87, 24, 29, 455});
  // The menu is still opening, so even a press at a button's present position must leave the state
  // unchanged.
  engine->iconMenuPressed(buttonX(0), kRow, 1);
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_OPENING);
  ASSERT_TRUE(idle());
  engine->iconMenuPressed(buttonX(0), kRow, 1);
  // Pointer 1 holds the menu. The press, drag and release of pointer 2 must neither move the
  // selection from 0 to 1 or 3 nor end the press.
  engine->iconMenuPressed(buttonX(1), kRow, 2);
  engine->iconMenuDragged(buttonX(3), kRow, 2);
  engine->iconMenuReleased(buttonX(3), kRow, 2);
  EXPECT_EQ(engine->iconMenuPointer, 1);
  EXPECT_EQ(AppEngine::menuGetSelection(items), 0);
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_PRESSED);
  // A press off the buttons takes nothing.
  engine->iconMenuReleased(0, 0, 1);
  // Lets the menu deal with pointer 1's release, made at 0, 0 and so off the buttons, before
  // pointer 3 tries a press.
  game.frame();
  engine->iconMenuPressed(240, 100, 3);
  // With no pointer holding the menu the field is -1, so a press that misses must not leave its
  // own number, 3, here.
  EXPECT_EQ(engine->iconMenuPointer, -1);
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_IDLE);
}

TEST_F(IconMenu, TheItemWithText29TakesTheSecondStyle) {
  open({87, 24, 29, 455});
  ASSERT_TRUE(idle());
  // Index 2 holds text 29. It goes first so that the step to index 1 also checks that the second
  // style is taken away again.
  for (int i : {2, 1}) {
    SCOPED_TRACE(i);
    // Places the highlight directly, without a press or a frame, so the meshes can be read at
    // once.
    engine->iconMenuProcessPointer(buttonX(i), kRow);
    const bool second = i == 2;
    // The second style's groups and meshes have the id after the first style's, hence the + 1.
    // Exactly one of each pair may show.
    EXPECT_EQ(quads().getGroupVisible(AppEngine::ICON_MENU_BUBBLE_GROUP + 1), second);
    EXPECT_EQ(quads().getGroupVisible(AppEngine::ICON_MENU_BUBBLE_GROUP), !second);
    EXPECT_EQ(quads().getMeshVisible(AppEngine::ICON_MENU_RING_MESH + 1), second);
    EXPECT_EQ(quads().getMeshVisible(AppEngine::ICON_MENU_RING_MESH), !second);
    EXPECT_EQ(quads().getMeshVisible(AppEngine::ICON_MENU_TAIL_MESH + 1), second);
    const int ring = AppEngine::ICON_MENU_RING_MESH + (second ? 1 : 0);
    EXPECT_EQ(quads().getMeshX(ring), buttonX(i));
    EXPECT_EQ(quads().getMeshY(ring), kRow);
  }
}

TEST_F(IconMenu, TheBubbleStretchesToItsTextAndStaysOnScreen) {
  // A loading tip too wide for the bubble to stay centred on an end button,
  // yet narrow enough to fit the screen.
  int longText = -1;
  // Widths depend on the current font, so the menu's own font must be set before the strings are
  // measured.
  engine->setFont(AppEngine::ICON_MENU_FONT);
  for (int id : {410, 411, 412, 413, 414, 443, 444, 445, 446}) {
    SDKStringZel s = engine->getString(id);
    const int w = SDKUtils::getStringSize(s);
    // Accepts widths from 261 to 419. If several strings qualify, the last one is used.
    if (w > 260 && w < 420) longText = id;
  }
  ASSERT_NE(longText, -1);
  // The long text sits at both ends, to press the bubble against each screen edge in turn. The
  // short one between them gives the width to compare with.
  open({longText, 24, 29, longText});
  ASSERT_TRUE(idle());
  engine->iconMenuProcessPointer(buttonX(1), kRow);
  const int shortWidth = quads().getMeshWidth(AppEngine::ICON_MENU_BUBBLE_MIDDLE);
  EXPECT_GT(shortWidth, 0);
  EXPECT_EQ(quads().getMeshX(AppEngine::ICON_MENU_BUBBLE_MIDDLE), buttonX(1));
  engine->iconMenuProcessPointer(buttonX(0), kRow);
  const int longWidth = quads().getMeshWidth(AppEngine::ICON_MENU_BUBBLE_MIDDLE);
  EXPECT_GT(longWidth, shortWidth);
  // Centring would push the bubble past the edge, so it is held 2 from the left. On the last
  // button its right side stops at 478 in the same way.
  EXPECT_EQ(quads().getMeshLeft(AppEngine::ICON_MENU_BUBBLE_LEFT), 2);
  engine->iconMenuProcessPointer(buttonX(3), kRow);
  EXPECT_EQ(quads().getMeshRight(AppEngine::ICON_MENU_BUBBLE_RIGHT), 480 - 2);
}

TEST_F(IconMenu, ClosingWithTheBackdropHidesTheMenuAndWithoutItKeepsIt) {
  // The second round opens the menu again after a full close, so it also checks that a closed menu
  // can be reused.
  for (int backdrop : {1, 0}) {
    SCOPED_TRACE(backdrop);
    open({87, 24, 29, 455});
    ASSERT_TRUE(idle());
    sounds->take();
    engine->clearIconMenu(backdrop);
    EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_CLOSING);
    EXPECT_TRUE(engine->isQuadAnimPlaying(112));
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 1 15 100"}));
    // A second call while the menu is closing must not start the sound again.
    engine->clearIconMenu(backdrop);
    EXPECT_TRUE(sounds->take().empty());
    ASSERT_TRUE(framesUntil([&] { return engine->iconMenuState == AppEngine::ICON_MENU_CLOSED; }));
    // The argument decides just whether the group stays visible. The state reaches closed and the
    // items are dropped in both rounds.
    EXPECT_EQ(quads().getGroupVisible(AppEngine::ICON_MENU_GROUP), backdrop == 0);
    EXPECT_EQ(engine->iconMenuItems.length, 0);
  }
}

TEST_F(IconMenu, SevenItemsShowTheFirstSixAndOneItemNeedsNoSlide) {
  // The list has room for eight, so all seven texts are in it and the limit of six comes from the
  // menu.
  open({87, 24, 29, 455, 454, 110, 111});
  EXPECT_EQ(engine->iconMenuCount, 6);
  // The opening animation depends on the number of buttons: six play 115 where four play 111.
  EXPECT_TRUE(engine->isQuadAnimPlaying(115));
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(quads().getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i])) << i;
  ASSERT_TRUE(idle());
  engine->clearIconMenu(1);
  ASSERT_TRUE(framesUntil([&] { return engine->iconMenuState == AppEngine::ICON_MENU_CLOSED; }));

  open({87});
  EXPECT_EQ(engine->iconMenuCount, 1);
  ASSERT_TRUE(idle());
  // A single button rests in the middle of the 480 wide screen.
  EXPECT_EQ(buttonX(0), 240);
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(quads().getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i])) << i;
  game.touchDown(1, 240, kRow);
  // Down and up come with no frame between them, and the quick tap must still count as one choice.
  game.touchUp(1);
  game.frame();
  EXPECT_EQ(reports, 1);
  engine->clearIconMenu(1);
  ASSERT_TRUE(framesUntil([&] { return engine->iconMenuState == AppEngine::ICON_MENU_CLOSED; }));
  EXPECT_FALSE(quads().getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[0]));
}

TEST_F(IconMenu, NoItemsOpenNothing) {
  // An empty list leaves the menu closed and silent, and its update reports 0.
  open({});
  EXPECT_EQ(engine->iconMenuState, AppEngine::ICON_MENU_CLOSED);
  EXPECT_TRUE(sounds->take().empty());
  EXPECT_EQ(engine->updateIconMenu(33), 0);
}

TEST_F(IconMenu, AFrameShowsTheHighlightedButtonAndItsBubble) {
  open({87, 24, 29, 455});
  ASSERT_TRUE(idle());
  game.frame();
  // Taken while idle, as the reference for the pixels compared after the press.
  const platform::gl::Frame before = game.lastFrame();
  game.touchDown(1, buttonX(1), kRow);
  game.frame();
  const platform::gl::Frame pressed = game.lastFrame();
  // Above the button the bubble now covers the backdrop.
  const int bubbleY = quads().getMeshY(AppEngine::ICON_MENU_BUBBLE_MIDDLE);
  EXPECT_TRUE(near(before.pixel(buttonX(1), bubbleY), kBackdrop)) << std::hex << before.pixel(buttonX(1), bubbleY);
  int changed = 0;
  // Looks at 40 columns around the button's centre. At least 31 must differ from the backdrop, so
  // up to nine may still match it.
  for (int x = buttonX(1) - 20; x < buttonX(1) + 20; ++x)
    if (!near(pressed.pixel(x, bubbleY), kBackdrop)) ++changed;
  EXPECT_GT(changed, 30);
  // The ring shows around the pressed button only.
  const int ringEdge = buttonX(1) - 40;
  // The same offset, 40 left of the centre, is compared on buttons 1 and 3, so a ring drawn around
  // the wrong button would show up.
  EXPECT_NE(pressed.pixel(ringEdge, kRow), before.pixel(ringEdge, kRow));
  EXPECT_EQ(pressed.pixel(buttonX(3) - 40, kRow), before.pixel(buttonX(3) - 40, kRow));
}

}  // namespace

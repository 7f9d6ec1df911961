// The dialog window on the generated overlay and text bank: buttons and
// answers, layout, pages, the text-message window with its portrait, and
// frames of both kinds read back as pixels.
#include <string>
#include <vector>

#include "GameTables.h"
#include "WidgetFixture.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"

namespace {

using widgettest::kBackdrop;
using widgettest::near;
using widgettest::WidgetTest;

constexpr int kText = 424;  // a two-line message
// The sender's number is also the animation id of the resting portrait, which is why tests compare
// windowPortrait.anim with these.
constexpr int kSenderA = 2, kSenderB = 6;

using testsupport::text;

// Builds one message; shown = true makes it count as already read.
CutsceneStep step(int sender, int textId, bool shown = false) {
  CutsceneStep s;
  s.kind = sender;
  s.nextPortrait = -1;
  s.text = textId;
  s.shown = shown;
  return s;
}

midp::array<CutsceneStep> steps(std::initializer_list<CutsceneStep> list) {
  midp::array<CutsceneStep> out(static_cast<int>(list.size()));
  int i = 0;
  for (const CutsceneStep& s : list) out[i++] = s;
  return out;
}

class Window : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The window is updated and drawn from the scene's hooks, so frames drive it and tests need
    // not call updateWindow themselves.
    scene->onUpdate = [this](int dt) { engine->updateWindow(dt); };
    scene->onRender = [this](midp::Graphics* g) { engine->renderWindow(g); };
  }
  // Stops at whatever state follows the opening, so a test that needs WINDOW_OPEN checks for it
  // separately.
  bool openFully() {
    return framesUntil([&] { return engine->windowState != AppEngine::WINDOW_OPENING; });
  }
  bool closeFully() {
    return framesUntil([&] { return engine->windowState == AppEngine::WINDOW_CLOSED; });
  }
  // Lines "1" to "n" in the wrapped text, as a window's opener without the
  // wrap flag finds them.
  void wrapLines(int n) {
    std::string s;
    // For n = 3 this builds "1|2|3". Each line is its own number, so a page's content can be told
    // from its text.
    for (int i = 1; i <= n; ++i) s += (i > 1 ? "|" : "") + std::to_string(i);
    engine->wrapText = SDKStringZel(s.c_str());
    // The font comes before wrapping and measuring, since both work with the current font.
    engine->setFont(AppEngine::WINDOW_FONT);
    // The bar character forces the breaks; 400 is wide enough that no number wraps by itself,
    // which the assertion below confirms.
    SDKUtils::wrapString(engine->wrapText, engine->wrapLineBreaks, 400, '|');
    ASSERT_EQ(engine->getNumWrappedLines(), n);
  }
  // A paged window with a counter whose text area holds `lines` lines.
  void openPaged(int textLines, int areaLines) {
    wrapLines(textLines);
    engine->setFont(AppEngine::WINDOW_FONT);
    const int line = SDKUtils::getLineSize(), leading = SDKUtils::getLeadingSpacing();
    const int counter = SDKUtils::getBaselinePosition() + 8;
    // Works back from the wanted text area to the window height: the lines without the leading
    // after the last one, 8 pixels of margin above and below, and the counter's strip. With
    // areaLines = 0 only the margins remain and the text area has no height.
    const int h = areaLines > 0 ? areaLines * line - leading + 16 + counter : 16;
    engine->initWindow(2, 2, 110, midp::array<CutsceneStep>(), AppEngine::WINDOW_PAGED | AppEngine::WINDOW_COUNTER, 0,
                       20, 480, h, 9);
  }
  QuadEffectManager& quads() { return engine->quadEffectManager; }
};

TEST_F(Window, AConfirmAnswersByTheButtonReleasedOnceOpen) {
  const struct {
    int mesh;
    int answer;
    std::string sound;
  } cases[] = {{AppEngine::WINDOW_YES_MESH, 1, "1 4"}, {AppEngine::WINDOW_NO_MESH, 2, "1 5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    engine->initWindowConfirm(kText, 60, 200);
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPENING);
    // On the second pass the answer 1 is left over from the first, so this also shows that opening
    // a window resets it.
    EXPECT_EQ(engine->windowAnswer, 0);
    // Read after the window is set up, because that is what places the button meshes.
    const int x = quads().getMeshX(c.mesh), y = quads().getMeshY(c.mesh);
    // While opening, and elsewhere once open: nothing.
    engine->windowPointerReleased(x, y);
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPENING);
    ASSERT_TRUE(openFully());
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPEN);
    engine->windowPointerReleased(240, 100);
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPEN);
    EXPECT_TRUE(sounds->take().empty());
    engine->windowPointerReleased(x, y);
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_BUTTON_PRESSED);
    EXPECT_EQ(engine->windowAnswer, c.answer);
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop " + c.sound, "play " + c.sound + " 100"}));
    // No further call is needed: the pressed state turns into closing by itself as frames pass.
    ASSERT_TRUE(framesUntil([&] { return engine->windowState == AppEngine::WINDOW_CLOSING; }));
    ASSERT_TRUE(closeFully());
    // The answer outlives the window, so a caller can still read it after the close.
    EXPECT_EQ(engine->windowAnswer, c.answer);
  }
}

TEST_F(Window, AConfirmPlacesItsButtonsApartAndADeclineOneInTheMiddle) {
  engine->initWindowConfirm(kText, 60, 200);
  const int bh = quads().getMeshHeight(AppEngine::WINDOW_YES_MESH);
  // The rectangle at 60 with height 200 has an inner area from 68 to 252. The button's lower edge
  // stays 10 above 252, and cy is its centre.
  const int cy = 68 + 184 - bh / 2 - 10;
  EXPECT_TRUE(quads().getGroupVisible(AppEngine::WINDOW_YES_GROUP));
  EXPECT_TRUE(quads().getGroupVisible(AppEngine::WINDOW_NO_GROUP));
  // The two buttons sit 115 to either side of the middle: 240 + 115 = 355 and 240 - 115 = 125.
  EXPECT_EQ(quads().getMeshX(AppEngine::WINDOW_YES_MESH), 355);
  EXPECT_EQ(quads().getMeshX(AppEngine::WINDOW_NO_MESH), 125);
  EXPECT_EQ(quads().getMeshY(AppEngine::WINDOW_YES_MESH), cy);
  // The text gives up the button's height and 10 pixels above and below it.
  EXPECT_EQ(engine->windowTextH, 184 - bh - 20);
  // The backing covers the rectangle, the text is centred in its area.
  EXPECT_EQ(quads().getMeshLeft(AppEngine::WINDOW_BACKING_MESH), 0);
  EXPECT_EQ(quads().getMeshTop(AppEngine::WINDOW_BACKING_MESH), 60);
  EXPECT_EQ(quads().getMeshWidth(AppEngine::WINDOW_BACKING_MESH), 480);
  EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_BACKING_MESH), 200);
  // The side margins are 54 each, so the centre comes to 54 + 186 = 240.
  EXPECT_EQ(engine->windowTextPointX, 54 + (480 - 108) / 2);
  EXPECT_EQ(engine->windowTextPointY, 68 + (184 - bh - 20) / 2);

  // Opened over the confirm window without closing it, so the yes button left visible by that one
  // has to be hidden here.
  engine->initWindowDecline(kText, 60, 200);
  EXPECT_FALSE(quads().getGroupVisible(AppEngine::WINDOW_YES_GROUP));
  EXPECT_TRUE(quads().getGroupVisible(AppEngine::WINDOW_NO_GROUP));
  EXPECT_EQ(quads().getMeshX(AppEngine::WINDOW_NO_MESH), 240);
  EXPECT_EQ(engine->windowTextH, 184 - bh - 20);
  ASSERT_TRUE(openFully());
  // The hidden button takes no release.
  engine->windowPointerReleased(355, cy);
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPEN);
  engine->windowPointerReleased(240, cy);
  EXPECT_EQ(engine->windowAnswer, 2);
}

TEST_F(Window, PagesCycleWithTheirCounter) {
  // 25 lines at 10 to a page make pages of 10, 10 and 5 lines.
  openPaged(25, 10);
  EXPECT_EQ(engine->windowLinesPerPage, 10);
  EXPECT_EQ(engine->windowPageCount, 3);
  EXPECT_EQ(engine->windowCounterX, 240);
  ASSERT_TRUE(openFully());
  std::vector<std::string> pages;
  for (int i = 0; i < 4; ++i) {
    // The texts are read before nextPage, so the fourth entry shows the step from the last page
    // back to the first.
    pages.push_back(text(engine->windowPageText) + "/" + text(engine->windowPageCountText));
    game.frame();
    engine->nextPage();
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"1/3", "2/3", "3/3", "1/3"}));
}

TEST_F(Window, AOnePageTextHasNoCounterAndKeepsItsHeight) {
  openPaged(10, 10);
  EXPECT_EQ(engine->windowPageCount, 1);
  EXPECT_EQ(engine->windowCounterX, -1);
  EXPECT_EQ(engine->windowCounterY, -1);
  engine->setFont(AppEngine::WINDOW_FONT);
  // With one page the strip kept for the counter goes back to the text, so the height is the whole
  // window less its 16 pixels of margin.
  EXPECT_EQ(engine->windowTextH, 10 * SDKUtils::getLineSize() - SDKUtils::getLeadingSpacing() +
                                     SDKUtils::getBaselinePosition() + 8);
  ASSERT_TRUE(openFully());
  engine->nextPage();
  EXPECT_EQ(engine->windowPage, 0);
}

TEST_F(Window, AnAreaWithoutRoomForALineStillPagesOneLineAtATime) {
  // An area of no height would hold 0 lines; the count is held at 1 or more, so three lines still
  // make three pages.
  openPaged(3, 0);
  EXPECT_EQ(engine->windowLinesPerPage, 1);
  EXPECT_EQ(engine->windowPageCount, 3);
  // With 120 pages the counter's texts stop at 99 while windowPageCount keeps the real number.
  openPaged(120, 0);
  EXPECT_EQ(engine->windowPageCount, 120);
  EXPECT_EQ(text(engine->windowPageText), "1");
  EXPECT_EQ(text(engine->windowPageCountText), "99");
  ASSERT_TRUE(openFully());
  // 119 steps from page 0 reach the last page, index 119. The index runs on past the point where
  // its text stays at 99.
  for (int i = 0; i < 119; ++i) engine->nextPage();
  EXPECT_EQ(engine->windowPage, 119);
  EXPECT_EQ(text(engine->windowPageText), "99");
  game.frame();
}

TEST_F(Window, NextOnAWindowThatIsNotPagedDoesNothing) {
  engine->initWindowConfirm(kText, 60, 200);
  ASSERT_TRUE(openFully());
  engine->nextPage();
  // -1 is the page of a window without pages, and its page text holds no string at all. The frame
  // at the end draws the window in that state.
  EXPECT_EQ(engine->windowPage, -1);
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPEN);
  EXPECT_EQ(engine->windowPageText.getString(), nullptr);
  game.frame();
}

TEST_F(Window, StatisticsPanelsTakeTheirHeightFromTheLines) {
  for (int font : {0, 1, 10}) {
    SCOPED_TRACE(font);
    engine->initWindowStatsTitled(5, font, -1);
    engine->setFont(font);
    // The panel is sized from the font given, so the expected height is measured again for each
    // font: five lines, one leading and 64 fixed pixels.
    const int h = 5 * SDKUtils::getLineSize() + SDKUtils::getLeadingSpacing() + 64;
    // 50 + 380 + 50 fills the width of 480, so the panel is centred across.
    EXPECT_EQ(quads().getMeshLeft(AppEngine::WINDOW_BACKING_MESH), 50);
    EXPECT_EQ(quads().getMeshWidth(AppEngine::WINDOW_BACKING_MESH), 380);
    EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_BACKING_MESH), h);
    // Centred in the height of 320 after 8 pixels are taken off, so it sits 4 pixels above the
    // true middle. The header follows the panel's top at a distance of 23.
    EXPECT_EQ(quads().getMeshTop(AppEngine::WINDOW_BACKING_MESH), (320 - h - 8) / 2);
    EXPECT_EQ(quads().getMeshTop(AppEngine::PANEL_HEADER_MESH), (320 - h - 8) / 2 + 23);
    // -1 means there is no place for a message text.
    EXPECT_EQ(engine->windowTextPointX, -1);
    EXPECT_FALSE(quads().getGroupVisible(AppEngine::WINDOW_YES_GROUP));
    EXPECT_FALSE(quads().getGroupVisible(AppEngine::WINDOW_NO_GROUP));
  }
  // With 0 in place of -1 as the last argument the panel grows by 27 pixels.
  engine->initWindowStatsTitled(5, 1, 0);
  engine->setFont(1);
  EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_BACKING_MESH),
            5 * SDKUtils::getLineSize() + SDKUtils::getLeadingSpacing() + 64 + 27);
}

TEST_F(Window, AnImmediateClearClosesAtOnce) {
  engine->initWindowConfirm(kText, 60, 200);
  ASSERT_TRUE(openFully());
  // The state changes within the call, without any frame, and the opening animation is put back to
  // keyframe 0 so that nothing is left playing.
  engine->clearWindow(true);
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_CLOSED);
  EXPECT_FALSE(engine->isQuadAnimPlaying(AppEngine::WINDOW_OPEN_ANIM));
  EXPECT_EQ(engine->quadAnimKeyframe(AppEngine::WINDOW_OPEN_ANIM), 0);
  // A closing clear on a closed window changes nothing.
  engine->clearWindow(false);
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_CLOSED);
}

class Messages : public Window {
 protected:
  // Next until the step or the state changes (passing extra pages).
  void next() {
    // One message can take several pages, and nextPage then changes only the page. Repeating it
    // until the step or the state changes moves on by a whole message; the cap of 20 ends the loop
    // if neither does. Outside WINDOW_MESSAGE_SHOWN this calls nothing.
    const int step = engine->windowStep;
    for (int i = 0; i < 20 && engine->windowStep == step && engine->windowState == AppEngine::WINDOW_MESSAGE_SHOWN; ++i)
      engine->nextPage();
  }
  bool until(int state) {
    return framesUntil([&] { return engine->windowState == state; });
  }
};

TEST_F(Messages, SendersEnterChangeInPlaceLeaveAndTheWindowClosesAfterTheLast) {
  // Three messages from one sender, then two from another, so the list holds both a change of text
  // in place and a change of portrait.
  midp::array<CutsceneStep> list = steps({step(kSenderA, 310), step(kSenderA, 311), step(kSenderA, 312),
                                          step(kSenderB, 313), step(kSenderB, 315)});
  engine->initWindowSms(list, 0, false);
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 1 19 100"}));
  EXPECT_TRUE(engine->smsSoftKeys);
  // The portrait starts to enter only after the window has opened; until() runs the frames of the
  // opening.
  ASSERT_TRUE(until(AppEngine::WINDOW_PORTRAIT_ENTERING));
  EXPECT_EQ(engine->windowPortrait.anim, AppEngine::PORTRAIT_ENTER_ANIM);
  ASSERT_TRUE(until(AppEngine::WINDOW_MESSAGE_SHOWN));
  EXPECT_EQ(engine->windowPortrait.anim, kSenderA);
  EXPECT_TRUE(engine->windowPortrait.loop);
  std::vector<int> shown = {engine->windowStep};
  // The same sender goes on, so steps 1 and 2 appear at once and the looping portrait is neither
  // taken out nor brought in again.
  for (int i = 0; i < 2; ++i) {
    next();
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_MESSAGE_SHOWN);
    EXPECT_EQ(engine->windowPortrait.anim, kSenderA);
    shown.push_back(engine->windowStep);
  }
  next();
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_PORTRAIT_LEAVING);
  EXPECT_EQ(engine->windowPortrait.anim, AppEngine::PORTRAIT_LEAVE_ANIM);
  // The log was last emptied at the opening, so this also shows that the portrait's entry and the
  // two changes of text made no sound.
  EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 1 20 100"}));
  // The leaving portrait hands over to the next sender's entry as frames pass, without another
  // nextPage.
  ASSERT_TRUE(until(AppEngine::WINDOW_PORTRAIT_ENTERING));
  ASSERT_TRUE(until(AppEngine::WINDOW_MESSAGE_SHOWN));
  EXPECT_EQ(engine->windowPortrait.anim, kSenderB);
  shown.push_back(engine->windowStep);
  next();
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_MESSAGE_SHOWN);
  shown.push_back(engine->windowStep);
  next();
  // After the last message the portrait leaves as it does for a change of sender, but closing
  // follows instead of an entry.
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_PORTRAIT_LEAVING);
  ASSERT_TRUE(until(AppEngine::WINDOW_CLOSING));
  EXPECT_EQ(engine->windowTextPointX, -1);
  ASSERT_TRUE(until(AppEngine::WINDOW_CLOSED));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
  // Marked in the caller's steps.
  for (int i = 0; i < list.length; ++i) EXPECT_TRUE(list[i].shown) << i;
}

TEST_F(Messages, TheTextAreaMakesRoomForThePortrait) {
  midp::array<CutsceneStep> list = steps({step(kSenderA, 310)});
  engine->initWindowSms(list, 0, false);
  const int pw = AnimationManager::getAnimFrameWidth(kSenderA, 0);
  const int ph = AnimationManager::getAnimFrameHeight(kSenderA, 0);
  // With a width of 0 the sums below would hold even without a portrait.
  ASSERT_GT(pw, 0);
  // The window's height comes from the portrait's first frame plus 8 pixels above and below, and
  // the window is centred in the height of 320.
  EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_BACKING_MESH), ph + 16);
  EXPECT_EQ(quads().getMeshTop(AppEngine::WINDOW_BACKING_MESH), (320 - ph - 16) / 2);
  EXPECT_EQ(engine->windowPortraitX, 54);
  EXPECT_EQ(engine->windowPortraitY, (320 - ph - 16) / 2 + 8);
  // The text starts 18 pixels right of the portrait and loses the portrait's width and that gap,
  // on top of the side margins of 54.
  EXPECT_EQ(engine->windowTextX, 54 + pw + 18);
  EXPECT_EQ(engine->windowTextW, 480 - 108 - pw - 18);
  EXPECT_TRUE(quads().getMeshVisible(AppEngine::WINDOW_EXTRA_MESH));
}

TEST_F(Messages, ShownMessagesArePassedOverOnlyWhenAskedTo) {
  // Steps 0 and 3 are read and step 1 has text id 2, which counts as none. With skipping the
  // window goes from 2 to 4; without it, from 0 to 2.
  const struct {
    bool skipRead;
    int first;
  } cases[] = {{true, 2}, {false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skipRead);
    midp::array<CutsceneStep> list = steps({step(kSenderA, 310, true), step(kSenderA, 2), step(kSenderA, 311),
                                            step(kSenderA, 312, true), step(kSenderA, 313)});
    engine->initWindowSms(list, 0, c.skipRead);
    EXPECT_EQ(engine->windowStep, c.first);
    ASSERT_TRUE(until(AppEngine::WINDOW_MESSAGE_SHOWN));
    next();
    // Step 1 has no message; step 3 was read.
    EXPECT_EQ(engine->windowStep, c.skipRead ? 4 : 2);
    // Closes at once so that the next pass starts from a closed window.
    engine->clearWindow(true);
  }
}

TEST_F(Messages, AListWithNothingToShowOpensNothing) {
  // Three ways to have nothing to show: no steps, steps with the text ids 2 and -1, and steps that
  // are all read. In each case neither the soft keys nor the sounds may be touched.
  const midp::array<CutsceneStep> lists[] = {
      midp::array<CutsceneStep>(), steps({step(kSenderA, 2), step(kSenderA, -1)}),
      steps({step(kSenderA, 310, true), step(kSenderB, 311, true)})};
  for (const auto& list : lists) {
    engine->initWindowSms(list, 0, true);
    EXPECT_EQ(engine->windowState, AppEngine::WINDOW_CLOSED);
    EXPECT_FALSE(engine->smsSoftKeys);
    EXPECT_TRUE(sounds->take().empty());
  }
  // Read messages are shown again without skipping.
  engine->initWindowSms(lists[2], 0, false);
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_OPENING);
}

TEST_F(Messages, NextWhileThePortraitMovesChangesNothing) {
  midp::array<CutsceneStep> list = steps({step(kSenderA, 310), step(kSenderB, 311)});
  engine->initWindowSms(list, 0, false);
  ASSERT_TRUE(until(AppEngine::WINDOW_PORTRAIT_ENTERING));
  engine->nextPage();
  // A message is marked as shown only once it is on display, not while its portrait is still
  // entering.
  EXPECT_FALSE(list[0].shown);
  ASSERT_TRUE(until(AppEngine::WINDOW_MESSAGE_SHOWN));
  next();
  ASSERT_EQ(engine->windowState, AppEngine::WINDOW_PORTRAIT_LEAVING);
  engine->nextPage();
  // The step already points at the next message while the old portrait leaves, so a second
  // nextPage here could skip it unseen. It must stay at 1 and unmarked.
  EXPECT_EQ(engine->windowStep, 1);
  EXPECT_FALSE(list[1].shown);
}

TEST_F(Messages, TheFirstEventOpensWithAConversationWhoseLastMessageTakesPages) {
  const Cutscene* c = engine->getEventCutscene(0, 0, 0);
  ASSERT_EQ(c->steps.length, 5);
  engine->initWindowSms(c->steps, 0, false);
  std::vector<int> senders, pages;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(until(AppEngine::WINDOW_MESSAGE_SHOWN)) << i;
    // Once the message is shown the portrait's animation is the sender's number, so this records
    // who is speaking.
    senders.push_back(engine->windowPortrait.anim);
    pages.push_back(engine->windowPageCount);
    next();
  }
  EXPECT_EQ(senders, (std::vector<int>{2, 2, 2, 6, 6}));
  EXPECT_EQ(pages[0], 1);
  EXPECT_GT(pages[4], 1);
  ASSERT_TRUE(until(AppEngine::WINDOW_CLOSED));
}

TEST_F(Window, TheHelpTextPagesUnderTheSoftKeys) {
  engine->initWindowMultiPageText(0, 0, demodata::DEMO_HELP_TEXT);
  EXPECT_GE(engine->getNumWrappedLines(), 25);
  EXPECT_GT(engine->windowPageCount, 1);
  EXPECT_NE(engine->windowCounterX, -1);
  const int key = AppEngine::SOFT_KEY_MESHES[0];
  // Leaves the same gap below the soft key as above it: the key's top, its height, then its top
  // again. The window then ends 8 pixels above the lower edge of 320.
  const int top = 2 * quads().getMeshTop(key) + quads().getMeshHeight(key);
  EXPECT_EQ(quads().getMeshTop(AppEngine::WINDOW_BACKING_MESH), top);
  EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_BACKING_MESH), 320 - top - 8);
  ASSERT_TRUE(openFully());
  // As many steps as there are pages lead once round to page 0, whatever number the text wraps to.
  for (int i = 0; i < engine->windowPageCount; ++i) engine->nextPage();
  EXPECT_EQ(engine->windowPage, 0);
  game.frame();
}

// ---- Frames ----

TEST_F(Window, AConfirmWindowIsDrawnOverTheBackdropAndGoesAway) {
  // Proves that the sampled point shows the plain backdrop before the window opens; the last check
  // returns to the same point.
  game.frame();
  platform::gl::Frame before = game.lastFrame();
  ASSERT_TRUE(near(before.pixel(240, 100), kBackdrop)) << std::hex << before.pixel(240, 100);
  engine->initWindowConfirm(kText, 60, 200);
  ASSERT_TRUE(openFully());
  game.frame();
  platform::gl::Frame open = game.lastFrame();
  // One sample of the window's backing and one 45 pixels left of each button's centre. All three
  // must differ from one another, so a button that was not drawn would show up as equal to the
  // backing.
  const unsigned int backing = open.pixel(240, 75), yes = open.pixel(355 - 45, 222), no = open.pixel(125 - 45, 222);
  EXPECT_FALSE(near(backing, kBackdrop)) << std::hex << backing;
  EXPECT_FALSE(near(yes, backing & 0xFFFFFF)) << std::hex << yes;
  EXPECT_FALSE(near(no, backing & 0xFFFFFF)) << std::hex << no;
  EXPECT_FALSE(near(yes, no & 0xFFFFFF)) << std::hex << yes << " " << no;
  // Outside the rectangle the backdrop shows dimmed.
  const unsigned int outside = open.pixel(240, 20);
  EXPECT_FALSE(near(outside, kBackdrop)) << std::hex << outside;
  // The text: light pixels across the middle of the text area.
  int light = 0;
  // Covers the text area, 372 pixels wide between the margins of 54. A pixel counts as light when
  // both of its two lowest colour bytes are above 192.
  for (int y = 68; y < 68 + engine->windowTextH; ++y)
    for (int x = 54; x < 426; ++x)
      if ((open.pixel(x, y) & 0xFF) > 0xC0 && ((open.pixel(x, y) >> 8) & 0xFF) > 0xC0) ++light;
  EXPECT_GT(light, 40);
  engine->windowPointerReleased(355, 222);
  ASSERT_TRUE(closeFully());
  game.frame();
  EXPECT_TRUE(near(game.lastFrame().pixel(240, 100), kBackdrop)) << std::hex << game.lastFrame().pixel(240, 100);
}

TEST_F(Messages, ATextMessageWindowShowsItsPortraitBesideTheText) {
  midp::array<CutsceneStep> list = steps({step(kSenderA, 310)});
  engine->initWindowSms(list, 0, false);
  ASSERT_TRUE(until(AppEngine::WINDOW_MESSAGE_SHOWN));
  game.frame();
  platform::gl::Frame f = game.lastFrame();
  const int pw = AnimationManager::getAnimFrameWidth(kSenderA, 0);
  const int ph = AnimationManager::getAnimFrameHeight(kSenderA, 0);
  // The portrait's place differs from the backing right of it.
  const int px = engine->windowPortraitX, py = engine->windowPortraitY;
  // Taken 8 pixels right of the portrait, inside the 18 pixel gap before the text, so neither of
  // them covers it.
  const unsigned int backing = f.pixel(px + pw + 8, py + 2);
  int portrait = 0;
  for (int y = py; y < py + ph; ++y)
    for (int x = px; x < px + pw; ++x)
      if (!near(f.pixel(x, y), backing & 0xFFFFFF, 24)) ++portrait;
  // More than a quarter of the rectangle has to differ from the backing; the picture need not fill
  // its frame.
  EXPECT_GT(portrait, pw * ph / 4);
  int light = 0;
  for (int y = py; y < py + ph; ++y)
    for (int x = engine->windowTextX; x < engine->windowTextX + engine->windowTextW; ++x)
      if ((f.pixel(x, y) & 0xFF) > 0xC0 && ((f.pixel(x, y) >> 8) & 0xFF) > 0xC0) ++light;
  EXPECT_GT(light, 20);
}

}  // namespace

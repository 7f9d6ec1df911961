// The race HUD on the real race scene, overlay and generated quads: what
// the update requests, the clip rectangles of the gauges (through a
// recording Graphics), the texts it draws, the message queue and the
// per-event panels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/RaceHarness.h"

namespace {

using testsupport::RaceHarness;
using testsupport::RecordingGraphics;

// One in 16.16 fixed point, the scale of the speeds, gauges, health and distances below.
constexpr int ONE = 1 << 16;

using testsupport::text;

// One text as the HUD hands it to onHudText, kept with its font, position and anchor so that tests
// can check placement as well as wording.
struct Text {
  std::string s;
  int font, x, y, anchor;
};

// The HUD of one event type, loaded, and held in a state with the pause
// menu closed; its texts are recorded.
class Hud : public ::testing::Test {
 protected:
  void start(int type, int state = SceneGame::MAIN_STATE) {
    // The event is picked in the launch callback, before load(), so that the scene is built for
    // that type. The race pointer is fetched only once loading has succeeded.
    ASSERT_TRUE(h.launch([type](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, type)); }));
    ASSERT_TRUE(h.load());
    s = h.race();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->eventType, type);
    s->raceState = state;
    // An open pause menu freezes the lap and position cycle, so it is closed here for tests that
    // step the HUD.
    s->pauseMenuState = 0;
    s->onHudText = [this](const SDKStringZel& t, int font, int x, int y, int anchor) {
      texts.push_back({text(t), font, x, y, anchor});
    };
    g = new RecordingGraphics();
    g->_incRef();
  }
  void TearDown() override {
    // The hook captures this fixture and writes to texts. Members are destroyed in reverse order,
    // so texts goes before the harness that owns the race; the hook is removed first so that
    // nothing can write to it afterwards.
    if (s) s->onHudText = nullptr;
    if (g) midp::DECREF(g);
  }
  AppEngine* engine() const { return h.game.engine(); }
  QuadEffectManager& quads() const { return engine()->quadEffectManager; }
  // Returns the clip calls in order and empties the whole log, other recorded calls included. Each
  // call therefore covers only what was drawn since the last one.
  std::vector<std::string> clips() {
    std::vector<std::string> out;
    for (const std::string& c : g->calls)
      if (c.rfind("setClip", 0) == 0) out.push_back(c);
    g->calls.clear();
    return out;
  }
  // Drains the recorded texts like clips() does, so a second call without drawing gives an empty
  // list.
  std::vector<std::string> strings() {
    std::vector<std::string> out;
    for (const Text& t : texts) out.push_back(t.s);
    texts.clear();
    return out;
  }
  // Builds the line in the recorder's own format, so expected and recorded clips can be compared
  // as plain strings.
  static std::string clip(int x, int y, int w, int hh) {
    std::ostringstream o;
    o << "setClip " << x << ' ' << y << ' ' << w << ' ' << hh;
    return o.str();
  }

  RaceHarness h;
  SceneGame* s = nullptr;
  RecordingGraphics* g = nullptr;
  std::vector<Text> texts;
};

// ---- Requests ----

TEST_F(Hud, TheCircuitShowsThePositionForTwoSecondsThenTheLapsAndPausingFreezesTheCycle) {
  start(0);
  s->hudLapPosTimer = SceneGame::HUD_LAP_POS_CYCLE;
  std::vector<int> shown;  // 1 position, 2 laps, per 500 ms
  for (int i = 0; i < 16; ++i) {
    // Cleared before each step, so that the bits read below come from this update alone.
    s->hudRequests = 0;
    s->updateHUD(500);
    shown.push_back((s->hudRequests & SceneGame::HUD_POSITION ? 1 : 0) | (s->hudRequests & SceneGame::HUD_LAPS ? 2 : 0));
    EXPECT_TRUE(s->hudRequests & SceneGame::HUD_MINIMAP);
  }
  // Four steps of 500 ms make the two seconds of each counter, and 16 steps cover two full cycles
  // of 4 s. A step showing both counters would give 3, one showing neither 0.
  const std::vector<int> want = {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2};
  EXPECT_EQ(shown, want);
  s->pauseMenuState = 1;
  const int held = s->hudLapPosTimer;
  s->updateHUD(1500);
  EXPECT_EQ(s->hudLapPosTimer, held);
}

TEST_F(Hud, ASprintShowsThePositionOnlyAndOtherEventsNeitherCounter) {
  start(1);
  s->updateHUD(33);
  EXPECT_EQ(s->hudRequests & (SceneGame::HUD_POSITION | SceneGame::HUD_LAPS), SceneGame::HUD_POSITION);
  EXPECT_EQ(s->hudPersistentRequests, SceneGame::HUD_POSITION);
  // The event type is switched on the loaded scene without a reload. Five updates of 1000 ms run
  // past a whole 4 s cycle, so a counter that appeared in either half would be caught.
  for (int type : {2, 3, 4, 5, 6, 7, 8, 9}) {
    s->eventType = type;
    for (int t = 0; t < 5; ++t) {
      s->hudRequests = 0;
      s->updateHUD(1000);
      EXPECT_EQ(s->hudRequests & (SceneGame::HUD_POSITION | SceneGame::HUD_LAPS), 0) << type;
    }
  }
  // Outside the HUD's states nothing is requested.
  s->eventType = 1;
  s->raceState = 3;
  s->hudRequests = 0;
  s->updateHUD(33);
  EXPECT_EQ(s->hudRequests, 0);
}

TEST_F(Hud, ThePursuitFlashAndThePersistentRequestsAreAddedAtRender) {
  start(1);
  s->hudPersistentRequests = SceneGame::HUD_POSITION;
  s->pursuitFlashTimer = 500;
  s->hudRequests = 0;
  s->preRenderHUD();
  EXPECT_EQ(s->hudRequests, SceneGame::HUD_POSITION | SceneGame::HUD_PURSUIT_FLASH);
  s->pursuitFlashTimer = 0;
  s->raceState = 3;
  // The requests are left as the first call made them, flash bit included. The expected value
  // shows that the bit is taken away here, not merely left unset.
  s->preRenderHUD();
  EXPECT_EQ(s->hudRequests, SceneGame::HUD_POSITION);
  s->hudRequests = 0;
  // Starting from no requests, this call adds none, so the persistent position request no longer
  // counts by now.
  s->preRenderHUD();
  EXPECT_EQ(s->hudRequests, 0);
}

TEST_F(Hud, TheRevNeedleMovesAtMostTwoPerSecondTowardsTheGearsShare) {
  start(0);
  TrackObject* p = s->playerCar;
  ASSERT_NE(p, nullptr);
  ASSERT_GT(s->gearLowerSpeeds.length, 0);
  p->setCurrentGear(0);
  // Half way through gear 0.
  const int lower = s->gearLowerSpeeds[0], factor = s->gearRevFactors[0];
  // The factor is a divisor in the next line, so it has to be above zero.
  ASSERT_GT(factor, 0);
  // Works back from the needle's position to a speed: the share is (speed - lower) x factor, so a
  // share of one half needs lower + 0.5 / factor.
  const int half = lower + MathExt::Fdiv(ONE / 2, factor);
  p->setSpeedF(half);
  s->revNeedle = 0;
  s->updateHUD(100);
  // 100 ms at two per second is a step of about 0.2, well short of the target of 0.5, so the limit
  // and not the target decides the result.
  EXPECT_EQ(s->revNeedle, MathExt::Fmul(MathExt::Fdiv(100, 1000), 2 * ONE));
  for (int i = 0; i < 10; ++i) s->updateHUD(100);
  // The needle passes 0.2 and 0.4, then stops at 0.5 instead of overshooting. The tolerance of 2
  // covers fixed-point rounding.
  EXPECT_NEAR(s->revNeedle, ONE / 2, 2);
  // A gear outside the tables aims at 0; a reversing car does no harm.
  p->setCurrentGear(99);
  p->setSpeedF(-3 * ONE);
  for (int i = 0; i < 10; ++i) s->updateHUD(100);
  EXPECT_EQ(s->revNeedle, 0);
}

// ---- Gauges through the clip rectangle ----

TEST_F(Hud, TheNitroBarsClipRisesFromTheBottomInTwoColours) {
  start(0);
  struct Case {
    int gauge;
    std::vector<std::string> want;
  };
  // The bar spans y 14 to 66, 52 px for 50 units. At 20 it is 20.8 px, rounded to 21, from y 45.
  // Above 50 the second colour rises from the bottom and the first keeps the rest: at 75 each has
  // 26 px, meeting at y 40. The last clip of each case is the whole screen restored.
  const Case cases[] = {
      {0, {clip(0, 66, 480, 0), clip(0, 0, 480, 320)}},
      {20, {clip(0, 45, 480, 21), clip(0, 0, 480, 320)}},
      {50, {clip(0, 14, 480, 52), clip(0, 0, 480, 320)}},
      {75, {clip(0, 14, 480, 26), clip(0, 40, 480, 26), clip(0, 0, 480, 320)}},
      {100, {clip(0, 14, 480, 0), clip(0, 14, 480, 52), clip(0, 0, 480, 320)}},
  };
  for (const Case& c : cases) {
    s->nitroGauge = c.gauge * ONE;
    s->renderHUDNitro(g);
    EXPECT_EQ(clips(), c.want) << c.gauge;
    // The quads change over just above 20; exactly 20 still shows the first one.
    EXPECT_EQ(quads().getMeshVisible(31), c.gauge <= 20) << c.gauge;
    EXPECT_EQ(quads().getMeshVisible(32), c.gauge > 20) << c.gauge;
  }
}

TEST_F(Hud, TheBustedMeterIsClippedToItsShareOfNineSecondsAndTheClipIsRestored) {
  start(3);
  const int left = quads().getMeshLeft(67), w = quads().getMeshWidth(67);
  ASSERT_GT(w, 0);
  // The timer is measured against 9000 ms: 4500 gives half the width, 12000 is held at the full
  // width and -5 at zero.
  for (const auto& [timer, width] : {std::pair{4500, w / 2}, std::pair{9000, w}, std::pair{12000, w}, std::pair{-5, 0}}) {
    s->bustedTimer = timer;
    // An unusual clip is set first, so that restoring it can be told from a reset to the whole
    // screen. The log is then cleared to drop this call itself.
    g->setClip(3, 4, 100, 200);
    g->calls.clear();
    s->renderHUD(g);
    const std::vector<std::string> c = clips();
    ASSERT_GE(c.size(), 2u) << timer;
    EXPECT_EQ(c[0], clip(left, 0, width, 320)) << timer;
    EXPECT_EQ(c[1], clip(3, 4, 100, 200)) << timer;
  }
  // Rendering uses up the requests, so the next update starts from none.
  EXPECT_EQ(s->hudRequests, 0);
}

TEST_F(Hud, TheSpeedbreakerFillFollowsItsGaugeAboveThePanelEdge) {
  start(0);
  s->speedbreakerActive = true;
  s->speedbreakerGauge = SceneGame::SPEEDBREAKER_GAUGE_MAX / 2;
  g->calls.clear();
  s->renderHUD(g);
  const int w = quads().getMeshWidth(35), hh = quads().getMeshHeight(35);
  // The quad is placed by its centre, so this puts its lower edge 5 px above the bottom of the 320
  // px screen.
  const int gaugeY = 320 - hh / 2 - 5;
  EXPECT_EQ(quads().getMeshY(35), gaugeY);
  EXPECT_TRUE(quads().getMeshVisible(35));
  const std::vector<std::string> c = clips();
  // The fill starts 61 px inside the quad's left edge and can be at most w - 105 wide; the
  // half-full gauge gives half of that. Vertically it is inset by 8 px at the top and is 17 px
  // lower than the quad is high.
  const std::string fill = clip(240 - w / 2 + 61, gaugeY - hh / 2 + 8, (w - 105) / 2, hh - 17);
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], fill);
  s->speedbreakerActive = false;
  s->renderHUD(g);
  EXPECT_FALSE(quads().getMeshVisible(35));
}

// ---- Texts ----

TEST_F(Hud, TheSpeedometerShowsZeroOutsideTheRaceAndTheSpeedInTheUnits) {
  // State 5 is outside the race, so the car's real speed of 10 is ignored and zero is drawn,
  // padded to three characters.
  start(0, 5);
  s->playerCar->setSpeedF(10 * ONE);
  s->renderHUDSpeedometer(g);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].s, "  0");
  EXPECT_EQ(texts[0].font, 4);
  EXPECT_EQ(texts[0].x, 480 - 77);
  EXPECT_EQ(texts[0].y, 96);
  EXPECT_EQ(texts[0].anchor, 66);
  texts.clear();
  s->raceState = SceneGame::MAIN_STATE;
  // The unit comes from the engine's setting, so the test accepts whichever is active. The results
  // are cut, not rounded: 162.6 reads 162.
  const bool miles = engine()->areUnitsMiles();
  // 10 units a second: 4770 x 3600 >> 16 km/h, 2960 x 3600 >> 16 mph.
  s->renderHUDSpeedometer(g);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].s, miles ? "162" : "262");
  EXPECT_EQ(texts[1].s, miles ? "mph" : "km/h");
  EXPECT_EQ(texts[1].font, 13);
  EXPECT_EQ(texts[1].y, 108);
}

TEST_F(Hud, TheMinimapZoomsFromOneAtRestToFourFromSevenAndAHalf) {
  start(0);
  // The scale is 1 + 3 x speed / 7.5, held at 4. 0x3C000 is 3.75, half way, and gives 2.5; 20 is
  // far past the end and still gives 4.
  for (const auto& [speed, scale] : {std::pair{0, ONE}, std::pair{0x3C000, ONE + ONE * 3 / 2}, std::pair{0x78000, 4 * ONE},
                                     std::pair{20 * ONE, 4 * ONE}}) {
    s->playerCar->setSpeedF(speed);
    EXPECT_NEAR(s->miniMapScale(), scale, 8) << speed;
  }
  s->raceState = 5;
  // The speed is still 20 here, so it is the state alone that brings the scale back to one.
  EXPECT_EQ(s->miniMapScale(), ONE);
}

// ---- The message queue ----

TEST_F(Hud, ThreeMessagesOfOneFrameShowInTurnEachWithItsSound) {
  start(0);
  s->clearMessageQueue();
  s->messagesPending = s->messagesShown = 0;
  // Sounds played while loading are dropped, so that the count at the end covers these three
  // messages.
  h.media->clearPlayed();
  s->addMessage(359, StatEntry::FORMAT_POINTS, 1500);
  s->addMessage(361, StatEntry::FORMAT_POINTS, 20);
  s->addMessage(370, StatEntry::FORMAT_NUMBER, 3);
  EXPECT_EQ(s->messagesPending, 3);
  std::vector<std::string> shown;
  // Runs until nothing is pending or shown; the limit of 400 steps, about 13 s, stops a queue that
  // never empties.
  for (int i = 0; i < 400 && (s->messagesPending > 0 || s->messagesShown > 0); ++i) {
    s->updateMessageQueue(33);
    texts.clear();
    s->renderMessageQueue(g);
    // A message is drawn over many frames, so a pair of title and line is noted only when it
    // differs from the last one. The list then holds each message once, in order.
    if (texts.size() == 2 && (shown.empty() || shown.back() != texts[0].s + "|" + texts[1].s))
      shown.push_back(texts[0].s + "|" + texts[1].s);
  }
  const std::string first = text(engine()->getString(359)), second = text(engine()->getString(361));
  const std::vector<std::string> want = {"Style Points|" + first + ": 1,500", "Style Points|" + second + ": 20",
                                         "Lap|3 cars left"};
  EXPECT_EQ(shown, want);
  EXPECT_EQ(h.media->count(2, SceneGame::MESSAGE_SOUND), 3);
  EXPECT_FALSE(quads().getMeshVisible(25));
}

TEST_F(Hud, ValuesAreWrittenByTheirFormat) {
  start(0);
  struct Case {
    int format, value;
    const char* want;
  };
  const Case cases[] = {{0, 1234567, "1,234,567"}, {3, 1500, "1,500"}, {1, 65432, "01:05.4"}, {1, -1, "None"},
                        {2, 2500, "$2,500"},       {4, 50, "%50"},     {7, 99, ""}};
  SDKStringZel* out = AppEngine::getStringBuffer();
  ASSERT_NE(out, nullptr);
  for (const Case& c : cases) {
    // Old text is put in first to prove that the value replaces it. Format 7 writes nothing, yet
    // the buffer must still end up empty.
    engine()->appendString(*out, "stale");
    StatEntry(1, c.value, c.format).setValueToStringBuffer(*out);
    EXPECT_EQ(text(*out), c.want) << c.format << " " << c.value;
  }
  // The buffer is borrowed from the engine's shared set and has to be handed back.
  AppEngine::releaseStringBuffer(*out);
}

TEST_F(Hud, TheSixteenthMessageIsDroppedAndClearingReturnsEveryBuffer) {
  start(0);
  s->clearMessageQueue();
  s->messagesPending = s->messagesShown = 0;
  // Counts the engine's string buffers in use. Comparing with the count taken beforehand shows a
  // leak even if something else holds a buffer.
  const auto lent = [this] {
    int n = 0;
    for (bool used : engine()->tempStringBufferInUse) n += used;
    return n;
  };
  const int before = lent();
  for (int i = 0; i < 16; ++i) s->addMessage(359, StatEntry::FORMAT_POINTS, i);
  // The queue holds 15 waiting messages; the sixteenth is refused without disturbing the others.
  EXPECT_EQ(s->messagesPending, 15);
  s->updateMessageQueue(33);
  EXPECT_EQ(s->messagesShown, 1);
  // Waiting messages hold no buffer; just the one on show does.
  EXPECT_EQ(lent(), before + 1);
  s->clearMessageQueue();
  EXPECT_EQ(lent(), before);
  for (int i = 0; i < s->messageQueue.length; ++i) EXPECT_EQ(s->messageQueue[i].state, StatEntry::FREE);
}

TEST_F(Hud, ATakedownReadsTheCountInACopTakeout) {
  start(3);
  s->clearMessageQueue();
  s->messagesPending = s->messagesShown = 0;
  s->takedowns = 2;
  // The message carries no value of its own. The line is built from the scene's takedowns and the
  // event's required count.
  s->addMessage(230, -1, -1);
  s->updateMessageQueue(33);
  s->renderMessageQueue(g);
  const int required = engine()->getCurrentEvent()->countValue;
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].s, "Takedown");
  EXPECT_EQ(texts[1].s, "Cops 2 of " + std::to_string(required));
}

TEST_F(Hud, ATakedownInAChasedownShowsTheTargetTextAndADriftHoldsTheQueue) {
  start(4);
  s->clearMessageQueue();
  s->messagesPending = s->messagesShown = 0;
  // While a drift runs the message stays pending through all ten updates; the first update after
  // it ends shows it.
  s->driftState = 1;
  s->addMessage(230, -1, -1);
  for (int i = 0; i < 10; ++i) s->updateMessageQueue(33);
  EXPECT_EQ(s->messagesShown, 0);
  EXPECT_EQ(s->messagesPending, 1);
  s->driftState = 0;
  s->updateMessageQueue(33);
  s->renderMessageQueue(g);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].s, "Takedown");
  EXPECT_EQ(texts[1].s, "Target down");
}

// ---- Panels ----

TEST_F(Hud, TheLapCounterCountsFromOneAndStopsAtTheLastLap) {
  start(0);
  s->raceLaps = 3;
  // The lap shown is the completed laps plus one, kept between 1 and raceLaps: -1 before the start
  // line reads 1, and 3 of 3 done stays at 3 instead of reading 4.
  for (const auto& [done, shown] : {std::pair{-1, "1"}, std::pair{0, "1"}, std::pair{2, "3"}, std::pair{3, "3"}}) {
    s->playerCar->lapsCompleted = done;
    s->renderHUDLaps(g);
    const std::vector<std::string> got = strings();
    const std::vector<std::string> want = {"Lap", shown, " of ", "3"};
    EXPECT_EQ(got, want) << done;
  }
}

TEST_F(Hud, TheTimeLeftBlinksInTheLastTwentySeconds) {
  start(3);
  // Below 20000 ms the time is drawn and hidden in turns of 250 ms: 19999 to 19750 shows it, 19749
  // to 19500 hides it, and 19499 shows it again. The values sit on both sides of each edge.
  for (const auto& [t, drawn] : {std::pair{30000, true}, std::pair{20001, true}, std::pair{20000, true},
                                 std::pair{19999, true}, std::pair{19750, true}, std::pair{19749, false},
                                 std::pair{19500, false}, std::pair{19499, true}}) {
    s->eventTimeLimit = t;
    s->setupHUDCopTakeoutQuads();
    s->renderHUDCopTakeoutOrChasedown(g);
    int times = 0;
    // The time is the text with a colon; the takedown counter has none, so it isn't counted.
    for (const std::string& got : strings()) times += got.find(':') != std::string::npos;
    EXPECT_EQ(times, drawn ? 1 : 0) << t;
  }
}

TEST_F(Hud, ReachingTheTakeoutTargetSwapsTheCounterForItsMark) {
  start(3);
  s->eventTimeLimit = 60000;
  const int required = engine()->getCurrentEvent()->countValue;
  // Exactly the required count is enough for the mark; one fewer, tested below, brings the counter
  // quad and its text back.
  s->takedowns = static_cast<short>(required);
  s->setupHUDCopTakeoutQuads();
  EXPECT_TRUE(quads().getMeshVisible(61));
  EXPECT_FALSE(quads().getMeshVisible(62));
  s->renderHUDCopTakeoutOrChasedown(g);
  EXPECT_EQ(strings(), std::vector<std::string>{"01:00.0"});
  s->takedowns = static_cast<short>(required - 1);
  s->setupHUDCopTakeoutQuads();
  EXPECT_FALSE(quads().getMeshVisible(61));
  EXPECT_TRUE(quads().getMeshVisible(62));
  s->renderHUDCopTakeoutOrChasedown(g);
  const std::vector<std::string> want = {std::to_string(required - 1) + " of " + std::to_string(required), "01:00.0"};
  EXPECT_EQ(strings(), want);
}

TEST_F(Hud, TheKnockoutStandingsMarkTheOutCarsAndThePlayersRow) {
  start(2);
  s->raceOrderCars = midp::array<TrackObject*>(5);
  for (int i = 0; i < 5; ++i) s->raceOrderCars[i] = s->trackObjects[i];
  // Three of the five cars are still racing, so the last two rows must use the quads for cars that
  // are out.
  s->racerCount = 3;
  s->playerCar->setRacePos(1);
  s->setupHUDLapKOQuads();
  std::vector<int> visible;
  for (int m = 51; m <= 59; ++m)
    if (quads().getMeshVisible(m)) visible.push_back(m);
  EXPECT_EQ(visible, (std::vector<int>{51, 52, 53, 58, 59}));
  // The race position counts from zero, so position 1 is the second row and the player's marker
  // takes the height of quad 52.
  EXPECT_EQ(quads().getMeshY(60), quads().getMeshY(52));
  EXPECT_EQ(quads().getMeshLeft(60), quads().getMeshRight(51) - 41);
  s->renderHUDLapKO(g);
  EXPECT_EQ(strings(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(Hud, TheHotCarsHealthBarEmptiesTowardsTheLimit) {
  start(5);
  Event* event = engine()->getCurrentEvent();
  event->hotCarHealthLimit = 40 * ONE;
  const int left = quads().getMeshLeft(47), w = quads().getMeshWidth(47);
  const int top = quads().getMeshTop(47), hh = quads().getMeshHeight(47);
  s->playerCar->health = 70 * ONE;
  s->renderHUDHotCar(g);
  // Health 70 is half way between the limit of 40 and 100, so half the bar is left. The clip
  // starts at the middle and runs to the right edge; w - w / 2 keeps the odd pixel of an uneven
  // width.
  EXPECT_EQ(clips(), (std::vector<std::string>{clip(left + w / 2, top, w - w / 2, hh), clip(0, 0, 480, 320)}));
  s->playerCar->health = 39 * ONE;
  s->renderHUDHotCar(g);
  // Below the limit no bar is drawn, so the clip isn't touched.
  EXPECT_TRUE(clips().empty());
}

TEST_F(Hud, TheBountyPopUpRisesOverItsSecondAndASecondHitAddsToIt) {
  start(6);
  s->bountyPopupTimer = 1000;
  s->bountyPopupAmount = 500;
  s->renderBountyScore(g);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].s, "$500");
  EXPECT_EQ(texts[0].y, 160);
  texts.clear();
  s->updateHUD(500);
  // The amount is raised without restarting the timer, so the pop-up keeps rising from where it
  // was: 500 ms of its 1000 have passed, which is 50 of 100 px.
  s->bountyPopupAmount += 250;  // a hit within the second
  s->renderBountyScore(g);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].s, "$750");
  EXPECT_EQ(texts[0].y, 160 - 50);
  texts.clear();
  // 500 and 600 ms together exceed the second, so the pop-up is gone.
  s->updateHUD(600);
  s->renderBountyScore(g);
  EXPECT_TRUE(texts.empty());
}

TEST_F(Hud, TheHighwayGaugesStandLevelAndMoveHalfTheirRangeAtFifty) {
  start(7);
  TrackObject* rival = s->trackObjects[1];
  const auto widths = [&](int lead) {
    rival->distanceFromPlayer = -lead;  // positive distanceToPlayer: the player leads
    s->renderHUDHighwayBattle(g);
    return std::pair{quads().getMeshWidth(69), quads().getMeshWidth(70)};
  };
  // Level cars give both gauges half their range of 100. A lead of 50 moves each by 50, emptying
  // the first and filling the second; trailing by 50 does the reverse. The tolerance of 1 allows
  // for rounding to whole pixels.
  const auto level = widths(0);
  EXPECT_EQ(level.first, level.second);
  EXPECT_NEAR(level.first, 50, 1);
  const auto ahead = widths(50 * ONE);
  EXPECT_EQ(ahead.first, 0);
  EXPECT_NEAR(ahead.second, 100, 1);
  const auto behind = widths(-50 * ONE);
  EXPECT_NEAR(behind.first, 100, 1);
  EXPECT_EQ(behind.second, 0);
}

}  // namespace

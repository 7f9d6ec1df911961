// The race scene on the generated bundle: the road from loading to racing,
// the loading steps and their thread, the state tables and the queries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/Thread.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

// The states are compared as a whole list, so an extra state on the way to racing fails as surely
// as a missing one.
TEST(RaceScene, ADemoRaceLoadsFliesByCountsDownWithFourBeepsAndRaces) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  const std::vector<int> want = {0, 3, 5, 6};
  std::vector<int> seen = h.states();
  // State 1 never lasts to the end of a frame: the race start enters 3.
  EXPECT_EQ(seen, want);
  EXPECT_EQ(h.media->count(2, SceneGame::BEEP_SOUND), 4);
  // The race has no outcome yet: it keeps racing.
  for (int i = 0; i < 30; ++i) h.frame();
  EXPECT_EQ(h.race()->raceState, 6);
  EXPECT_EQ(h.media->count(2, SceneGame::BEEP_SOUND), 4);
}

// The default harness runs the loading in step with the frames, which makes the sequence of
// progress values repeatable. The threaded loader tests pass false instead.
TEST(RaceScene, LockstepLoadingPublishesEachStepsProgressOnItsOwnFrame) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  std::vector<int> progress;
  for (int i = 0; i < 40 && h.race()->raceState == 0; ++i) {
    const int p = h.race()->loadingProgress.load();
    // Only changes are recorded, so frames that wait before the first step add nothing. Two steps
    // run in one frame would skip a value and fail the comparison.
    if (progress.empty() || progress.back() != p) progress.push_back(p);
    h.frame();
  }
  const std::vector<int> want = {0, 3, 10, 35, 40, 50, 60, 65, 85, 90, 95, 98, 99, 100};
  EXPECT_EQ(progress, want);
  EXPECT_EQ(h.race()->loaderStatus.load(), SceneGame::LOADER_FINISHED);
  EXPECT_NE(h.race()->raceWorld, nullptr);
  EXPECT_NE(h.race()->camera, nullptr);
}

// Each run gets its own harness, destroyed before the next is built, and its trace is flattened to
// plain ints so that two runs compare with ==. Randomness or real time leaking into the race would
// show here.
TEST(RaceScene, TwoRunsGiveTheSameTrace) {
  std::vector<std::vector<int>> runs;
  for (int run = 0; run < 2; ++run) {
    RaceHarness h;
    ASSERT_TRUE(h.launch());
    for (int i = 0; i < 200; ++i) h.frame();
    std::vector<int> flat;
    for (auto& r : h.trace) flat.insert(flat.end(), {r.frame, r.state, r.distance, r.lateral, r.speed});
    runs.push_back(flat);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(RaceSceneLoader, PauseStopsTheThreadAfterItsStepAndResumeGoesOn) {
  RaceHarness h(false);
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  // Step 5 waits until the test has paused the scene.
  std::atomic<bool> inStep{false}, release{false};
  // The hook is called on the loader's thread, which is why the flags it shares with the test are
  // atomic.
  s->beforeLoadStep = [&](int step) {
    if (step != 5) return;
    inStep = true;
    while (!release) midp::Thread::yield();
  };
  // The loader starts once the fade-in has ended.
  for (int i = 0; i < 200 && !inStep; ++i) h.frame();
  ASSERT_TRUE(inStep.load());
  // Pausing while step 5 is held and releasing it only afterwards makes the request arrive in the
  // middle of a step on every run.
  s->pause();
  release = true;
  // The step in progress finishes; no other follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Counting from the lockstep list, steps 0 to 5 publish 3, 10, 35, 40, 50 and 60. A value of 65
  // would mean that step 6 ran despite the pause.
  EXPECT_EQ(s->loadingProgress.load(), 60);  // step 5's
  EXPECT_EQ(s->loaderStatus.load(), SceneGame::LOADER_PAUSED);
  const auto resumed = std::chrono::steady_clock::now();
  s->resume();
  // The five-second limit turns a loader that never wakes into a failed check instead of a hanging
  // test.
  while (s->loaderStatus.load() != SceneGame::LOADER_FINISHED &&
         std::chrono::steady_clock::now() - resumed < std::chrono::seconds(5))
    midp::Thread::yield();
  EXPECT_EQ(s->loaderStatus.load(), SceneGame::LOADER_FINISHED);
  // Resume woke the loader at once, not after its nap.
  EXPECT_LT(std::chrono::steady_clock::now() - resumed, std::chrono::milliseconds(900));
  EXPECT_TRUE(h.runUntil(3, 200));
}

// Step 3 can finish only once loaderStop is set, so end() has to set the flag before it joins the
// thread. Joining first would leave both waiting for each other forever.
TEST(RaceSceneLoader, LeavingMidLoadJoinsTheLoader) {
  RaceHarness h(false);
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  std::atomic<bool> inStep{false};
  std::atomic<int> stepsRun{0};
  // Step 3 holds until the end has asked the loader to stop.
  s->beforeLoadStep = [&](int step) {
    ++stepsRun;
    if (step != 3) return;
    inStep = true;
    while (!s->loaderStop.load()) midp::Thread::yield();
  };
  for (int i = 0; i < 200 && !inStep; ++i) h.frame();
  ASSERT_TRUE(inStep.load());
  s->end();
  // The loader stopped after its step and was joined.
  EXPECT_EQ(s->loaderThread, nullptr);
  // The count is final here because the thread has been joined. A fifth step would mean the stop
  // flag was not checked between steps.
  EXPECT_EQ(stepsRun.load(), 4);  // steps 0 to 3
  EXPECT_LT(s->loadingProgress.load(), 100);
  h.game.engine()->changeScene(AppEngine::SCENE_MENU, 13);
  h.game.frame();
  EXPECT_EQ(h.race(), nullptr);
}

// Free groups are handed out from 6 to 9 in rising order, each taken until it is given back, and
// -1 means none is left.
TEST(RaceSceneQueries, PoliceGroupsSteeringAndRaceDuration) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  EXPECT_EQ(s->getFreePoliceGroup(), 6);
  EXPECT_EQ(s->getFreePoliceGroup(), 7);
  EXPECT_EQ(s->getFreePoliceGroup(), 8);
  EXPECT_EQ(s->getFreePoliceGroup(), 9);
  EXPECT_EQ(s->getFreePoliceGroup(), -1);
  // Group 5 lies outside the pool, so giving it back must not make anything available, whereas 7
  // is handed out again.
  s->setFreePoliceGroup(5);
  EXPECT_EQ(s->getFreePoliceGroup(), -1);
  s->setFreePoliceGroup(7);
  EXPECT_EQ(s->getFreePoliceGroup(), 7);

  struct Case {
    int bits, mask;
    bool steering;
  } cases[] = {{1, 7, true}, {1 | 8, 7, false}, {8, 56, true}, {8 | 2, 56, false}, {0, 7, false}, {16, 7, false}};
  // Steering needs a bit inside the mask and none outside it. With mask 7, bits 1 pass, but 1 | 8
  // = 9 fails because 8 lies outside; 0 fails for having no bit at all.
  for (const Case& c : cases) {
    s->tiltSteerBits = c.bits;
    EXPECT_EQ(s->isSteering(c.mask), c.steering) << c.bits << " " << c.mask;
  }

  // No frame has run, so an existing track object stands in as the player's car and its lap times
  // are set by hand.
  TrackObject* car = s->trackObjects[0];
  s->playerCar = car;
  car->setCurrentLapTime(700);
  car->setCumulativeLapTimes(5000);
  car->setNumLapsCompleted(0);
  s->eventType = 2;
  EXPECT_EQ(s->getRaceDuration(), 700);
  // For type 2 the cumulative time counts only after a completed lap: 700 before it, 5000 + 700 =
  // 5700 after. Type 3 uses the current lap alone, type 0 the cumulative time alone.
  car->setNumLapsCompleted(1);
  EXPECT_EQ(s->getRaceDuration(), 5700);
  s->eventType = 3;
  EXPECT_EQ(s->getRaceDuration(), 700);
  s->eventType = 0;
  EXPECT_EQ(s->getRaceDuration(), 5000);
  s->playerCar = nullptr;
}

TEST(RaceSceneStates, PendingStatesWaitForTheFadeAndLeavingKeepsTheScreenDark) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  SceneGame* s = h.race();
  AppEngine* e = h.game.engine();
  s->pendingRaceState = 13;
  e->startFadeOut();
  h.frame();
  // Still fading: nothing changed.
  EXPECT_EQ(s->raceState, 6);
  EXPECT_EQ(s->pendingRaceState, 13);
  // The pending state returns to -1 in the frame that applies it, so the loop ends just after the
  // change.
  for (int i = 0; i < 100 && s->pendingRaceState != -1; ++i) h.frame();
  // 13 asks for the menu at once; the screen stays dark.
  EXPECT_TRUE(e->isFadedOut());
  EXPECT_EQ(s->raceState, 13);
  for (int i = 0; i < 5 && h.race(); ++i) h.frame();
  EXPECT_EQ(h.race(), nullptr);
}

// Every state is forced in turn. The pause menu is reset each time, as an opened one would
// otherwise carry over and hide a state that fails to open it.
TEST(RaceSceneStates, ResumeOpensThePauseMenuOnlyWhereTheRaceWouldGoOn) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  for (int state = 0; state < SceneGame::STATE_COUNT; ++state) {
    s->raceState = state;
    s->pauseMenuState = 0;
    // A finished loader keeps resume's handling of a paused load out of the result, even for state
    // 0.
    s->loaderStatus.store(SceneGame::LOADER_FINISHED);
    s->resume();
    const bool opens = state == 3 || state == 5 || state == 6 || state == 8 || state == 9;
    EXPECT_EQ(s->pauseMenuState != 0, opens) << state;
  }
  s->raceState = 0;
  s->pauseMenuState = 0;
}

// A win goes to 8 and a loss to 9, 10 or 11 by event type, while a race still running stays in 6.
// The fade length varies with the case too, from 1000 to 3000.
TEST(RaceSceneStates, EndingARaceFadesTheGameGroupsByOutcome) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  SceneGame* s = h.race();
  struct Case {
    int type, outcome, next, time;
  } cases[] = {{0, SceneGame::OUTCOME_WON, 8, 3000}, {3, SceneGame::OUTCOME_LOST, 10, 2000},
               {5, SceneGame::OUTCOME_LOST, 10, 2000}, {9, SceneGame::OUTCOME_LOST, 11, 1000},
               {1, SceneGame::OUTCOME_LOST, 9, 1500}, {1, SceneGame::OUTCOME_RUNNING, 6, 1000}};
  for (const Case& c : cases) {
    // endState moves the state on, so each case has to start from racing again.
    s->raceState = 6;
    s->eventType = c.type;
    s->raceOutcome = c.outcome;
    h.media->fades.clear();
    s->endState();
    EXPECT_EQ(s->raceState, c.next) << c.type << " " << c.outcome;
    // This must stop the test on a wrong count, since the loop indexes the list directly: groups 2
    // to 11 are ten fades, at positions 0 to 9.
    ASSERT_EQ(h.media->fades.size(), 10u);
    for (int g = 2; g <= 11; ++g) {
      EXPECT_EQ(h.media->fades[g - 2].first, g);
      EXPECT_EQ(h.media->fades[g - 2].second, c.time);
    }
  }
}

// Both cases leave the fly-by state 3 through endState; only the event type differs, with type 3
// going straight to 6 and type 1 to the lights in 5.
TEST(RaceSceneStates, ACopTakeoutSkipsTheStartLights) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  s->raceState = 3;
  s->eventType = 3;
  s->endState();
  EXPECT_EQ(s->raceState, 6);
  s->raceState = 3;
  s->eventType = 1;
  s->endState();
  EXPECT_EQ(s->raceState, 5);
}

TEST(RaceSceneStates, AFrameCrossingTwoBeepTimesBeepsOnce) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  s->raceState = 5;
  // The clip is started by hand at its beginning, so the first update covers 0 to 1400 in one
  // step.
  s->startLightsAnim.startAnim(SceneGame::START_LIGHTS_CLIP, true, false);
  h.media->clearPlayed();
  EXPECT_TRUE(s->updateStartLights(1400));  // past 150 and 1375
  EXPECT_EQ(h.media->count(2, SceneGame::BEEP_SOUND), 1);
  // Now at 1500, with no new beep time crossed: the beep swallowed by the long frame is not made
  // up later.
  EXPECT_TRUE(s->updateStartLights(100));
  EXPECT_EQ(h.media->count(2, SceneGame::BEEP_SOUND), 1);
}

TEST(RaceSceneStates, TheMusicComesBackOnceWhenItsTimerRunsOut) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  s->raceState = 14;  // a state with no work of its own
  s->musicRestoreTimer = 100;
  h.media->volumes.clear();
  for (int i = 0; i < 10; ++i) h.frame();
  int restores = 0;
  // Only group 0 set back to full volume counts. A total of 0 would mean the music stayed down,
  // and one above 1 that the timer kept firing after it ran out.
  for (auto& v : h.media->volumes) restores += v.first == 0 && v.second == 1.0f;
  EXPECT_EQ(restores, 1);
}

// Race mode 1 leads to 13. In mode 2 an unfinished sector gives 35, and a completed one chooses by
// sector: 0 gives 38, 2 gives 44 and 3 gives 12.
TEST(RaceSceneStates, AQuickRaceReturnsToTheMainMenu) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  SceneGame* s = h.race();
  AppEngine* e = h.game.engine();
  e->career.raceMode = 1;
  s->eventType = 1;
  EXPECT_EQ(s->menuStateOnLeave(), 13);
  e->career.raceMode = 2;
  s->sectorCompleted = false;
  EXPECT_EQ(s->menuStateOnLeave(), 35);
  s->sectorCompleted = true;
  e->career.currentRaceSector = 0;
  EXPECT_EQ(s->menuStateOnLeave(), 38);
  e->career.currentRaceSector = 2;
  EXPECT_EQ(s->menuStateOnLeave(), 44);
  e->career.currentRaceSector = 3;
  EXPECT_EQ(s->menuStateOnLeave(), 12);
  // The tutorial outside the career puts back the car kept while it ran
  // (car 17 raced): the first-car message when there was none.
  e->career.raceMode = 0;
  s->eventType = 9;
  e->rmsSetActiveCarIndex(17);
  e->savedCar = -1;
  // For the tutorial this query also changes state: it makes savedCar the active car and resets
  // savedCar to 0. Both are therefore set again before the second call.
  EXPECT_EQ(s->menuStateOnLeave(), 7);
  EXPECT_EQ(e->rmsGetActiveCarIndex(), -1);
  EXPECT_EQ(e->savedCar, 0);
  e->rmsSetActiveCarIndex(17);
  e->savedCar = 2;
  EXPECT_EQ(s->menuStateOnLeave(), 13);
  EXPECT_EQ(e->rmsGetActiveCarIndex(), 2);
  EXPECT_EQ(e->savedCar, 0);
}

// Unlike 13, which leaves for the menu in the dark, state 14 stays in the race scene, so the
// screen has to come back.
TEST(RaceSceneStates, APendingStateOtherThanLeavingFadesBackIn) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  SceneGame* s = h.race();
  AppEngine* e = h.game.engine();
  s->pendingRaceState = 14;
  e->startFadeOut();
  for (int i = 0; i < 100 && s->pendingRaceState != -1; ++i) {
    h.frame();
    // While the request is still pending after a frame, the old state must hold; the change may
    // come only with the end of the fade.
    if (s->pendingRaceState != -1) {
      EXPECT_EQ(s->raceState, 6);
    }
  }
  EXPECT_EQ(s->raceState, 14);
  EXPECT_FALSE(e->isFadedOut());
  for (int i = 0; i < 100 && !e->isFadedIn(); ++i) h.frame();
  EXPECT_TRUE(e->isFadedIn());
}

TEST(RaceSceneStates, AWonCareerRaceHandsTheEventSelectBackToTheMenu) {
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) {
    // The career mode and the race-in-progress flag are set in the launch callback, so they are in
    // place before the race is loaded.
    e->setRaceParameters(2);
    e->rmsSetRaceInProgress(true);
  }));
  // The career event's text messages are read at once.
  // The pages are closed with the forward key.
  h.controller = [](RaceHarness& r) {
    if (r.race() && r.race()->raceState == 4) r.game.engine()->clearWindow(true);
    r.passPages();
  };
  ASSERT_TRUE(h.runUntil(6, 400));
  AppEngine* e = h.game.engine();
  // Kept to check later that the return to the menu leaves the same event selected.
  const int event = e->getCurrentRaceEventIndex();
  SceneGame* s = h.race();
  s->raceOutcome = SceneGame::OUTCOME_WON;
  s->endState();
  EXPECT_EQ(s->raceState, 8);
  h.media->clearPlayed();
  // The shot, the results and the pages end; the race fades out and leaves.
  for (int i = 0; i < 200 && h.race(); ++i) h.frame();
  ASSERT_EQ(h.race(), nullptr);
  auto* menu = dynamic_cast<SceneMenu*>(e->currentScene);
  ASSERT_NE(menu, nullptr);
  // This is the value menuStateOnLeave gives in mode 2 for a sector not completed, handed to the
  // menu as its start parameter.
  EXPECT_EQ(menu->startParam, 35);  // sector not completed
  // The menu clears the race-in-progress flag once it has loaded.
  for (int i = 0; i < 600 && menu->getState() == 0; ++i) h.game.frame(RaceHarness::DT);
  EXPECT_EQ(menu->getState(), 35);
  EXPECT_FALSE(e->rmsRaceInProgress());
  EXPECT_EQ(e->getCurrentRaceEventIndex(), event);
  std::vector<int> seen = h.states();
  // The won shot plays and holds its last pose; the race then asks for the
  // menu.
  const std::vector<int> tail = {4, 5, 6, 8, 11, 13, -100};
  // Guards the iterator arithmetic below, which would be undefined on a list shorter than the
  // tail. The closing -100 is what the trace records once the race scene is gone.
  ASSERT_GE(seen.size(), tail.size());
  EXPECT_EQ(std::vector<int>(seen.end() - 7, seen.end()), tail);
}

TEST(RaceSceneStates, ARetryStartsTheRaceAgainWithoutLoading) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  SceneGame* s = h.race();
  AppEngine* e = h.game.engine();
  // Kept to compare after the retry: the same world pointer, no loader thread and progress still
  // at 100 show that nothing was loaded again.
  m3g::World* world = s->raceWorld;
  s->raceOutcome = SceneGame::OUTCOME_LOST;
  s->endState();
  EXPECT_EQ(s->raceState, 9);
  // The results page is closed with the forward key.
  h.controller = [](RaceHarness& r) {
    if (r.race() && r.race()->raceState == 11) r.passPages();
  };
  ASSERT_TRUE(h.runUntil(12, 200));
  EXPECT_EQ(e->windowState != AppEngine::WINDOW_CLOSED, true);
  // The player answers yes.
  e->clearWindow(true);
  // The answer is set after the window is closed, and the outcome is put back to running because
  // the test had forced it to lost.
  e->windowAnswer = 1;
  s->raceOutcome = SceneGame::OUTCOME_RUNNING;
  ASSERT_TRUE(h.runUntil(5, 200));
  EXPECT_EQ(s->raceWorld, world);
  EXPECT_EQ(s->loaderThread, nullptr);
  EXPECT_EQ(s->loadingProgress.load(), 100);
  // The lost shot plays before the results.
  const std::vector<int> tail = {6, 9, 11, 12, 3, 5};
  std::vector<int> seen = h.states();
  // The retry goes from the question in 12 back to the fly-by in 3, never through loading state 0.
  ASSERT_GE(seen.size(), tail.size());
  EXPECT_EQ(std::vector<int>(seen.end() - 6, seen.end()), tail);
}

TEST(RaceSceneStates, WinningStopsTheBoostSound) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  SceneGame* s = h.race();
  // The race start stops it too.
  const int stopsBefore = h.media->stops(3, 38);
  s->driftBoosting = 1;
  s->raceOutcome = SceneGame::OUTCOME_WON;
  s->endState();
  EXPECT_EQ(h.media->stops(3, 38) - stopsBefore, 1);
  EXPECT_FALSE(s->isDriftBoosting());
}

TEST(RaceScene, ScriptedInputAndAResignDuringTheRaceOpenThePauseMenu) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(6, 400));
  const int at = h.frameNo;
  // Script frames are absolute, so they are offset by the current frame number. The last field
  // goes to 1 at +5 and back to 0 at +7, and ten frames are enough to play all four entries.
  h.inputs = {{at + 1, 0.3, 200, 160}, {at + 3, 0.0}, {at + 5, 0.0, -1, -1, 1}, {at + 7, 0.0, -1, -1, 0}};
  for (int i = 0; i < 10; ++i) h.frame();
  SceneGame* s = h.race();
  // Resuming in the race opens the pause menu; the race stands still.
  EXPECT_NE(s->pauseMenuState, 0);
  EXPECT_EQ(s->raceState, 6);
  const std::string png = h.game.documentsFolder() + "/race.png";
  ASSERT_TRUE(h.writePng(png));
  FILE* f = std::fopen(png.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  // A PNG file starts with the byte 0x89 followed by the letters PNG, so the P is at index 1.
  EXPECT_EQ(sig[1], 'P');
}

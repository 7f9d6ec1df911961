// The race's sounds and effects: the sound set by event type, the rotors,
// the horn, sparks, lightning and the effect resets.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "Bundle.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Node.h"
#include "race/camera_fixture.h"

namespace cameratest {

namespace {

using Sound = std::pair<int, int>;

// The race's set in loading order, rotors included.
std::vector<Sound> raceSounds(bool rotors) {
  // In each pair the first number is the sound's kind and the second its media index, the same two
  // arguments that count, volumeOf and stops take. The test compares whole vectors, so the order
  // of the entries is part of what is checked.
  std::vector<Sound> out = {{2, 34}, {2, 35}, {2, 33}, {2, 17}, {2, 18}, {3, 38}, {3, 36},
                            {3, 37}, {5, 39}, {5, 40}, {5, 41}, {5, 42}};
  // The rotors belong between the fixed head of the list and the numbered runs, so loading them
  // last would fail the comparison.
  if (rotors) out.insert(out.end(), {{2, 120}, {2, 121}});
  for (int m = 110; m <= 119; ++m) out.emplace_back(4, m);
  for (int m = 127; m <= 134; ++m) out.emplace_back(4, m);
  for (int m : {143, 144, 145, 146, 135, 139}) out.emplace_back(2, m);
  for (int m : {140, 141, 142}) out.emplace_back(10, m);
  out.emplace_back(11, 147);
  for (int m : {137, 138, 136}) out.emplace_back(2, m);
  return out;
}

// Drops the entries of kind 1 and keeps the order of the rest. The loaded and the freed lists both
// pass through it, so they are compared over the same kinds.
std::vector<Sound> withoutInterface(const std::vector<Sound>& all) {
  std::vector<Sound> out;
  for (const Sound& s : all)
    if (s.first != 1) out.push_back(s);
  return out;
}

}  // namespace

class RaceSoundSet : public RaceSceneTest, public ::testing::WithParamInterface<int> {};

// The loaded list is compared unsorted, so order counts there; the freed list is compared only
// after sorting, so sounds may be released in any order.
TEST_P(RaceSoundSet, LoadsInOrderWithRotorsOnlyInHelicopterEventsAndIsAllFreed) {
  const int type = GetParam();
  launch(type);
  const bool rotors = type == 3 || type == 5 || type == 9;
  EXPECT_EQ(withoutInterface(media->loaded), raceSounds(rotors));
  // The tyre loops run silent.
  for (int m = 39; m <= 42; ++m) EXPECT_EQ(media->volumeOf(5, m), 0) << m;
  if (!rotors) {
    // Without a helicopter the rotors never play.
    scene->updateAmbient(33);
    EXPECT_EQ(media->count(2, 120), 0);
  }
  scene->unloadSounds();
  // Sorting keeps duplicates, so a sound freed twice or not at all makes the two lists differ.
  std::vector<Sound> freed = withoutInterface(media->freed), loaded = withoutInterface(media->loaded);
  std::sort(freed.begin(), freed.end());
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(freed, loaded);
}

// Range leaves out its end, so the types run from 0 to 9.
INSTANTIATE_TEST_SUITE_P(EventTypes, RaceSoundSet, ::testing::Range(0, 10));

TEST(RaceSoundFiles, EverySoundOfTheSetIsAGeneratedFileOfItsOwn) {
  std::set<long long> sizes;
  for (const Sound& s : raceSounds(true)) {
    // The first entry of a media set's row is the resource id from which the bundle's file name is
    // found.
    const char* name = demodata::resourceName(ResourceManager::MEDIA_DATA_SETS[s.second][0]);
    ASSERT_NE(name, nullptr) << s.second;
    struct stat st {};
    ASSERT_EQ(stat((std::string(DEMO_BUNDLE_PATH) + "/" + name).c_str(), &st), 0) << name;
    // More than a header: a few milliseconds at least.
    EXPECT_GT(st.st_size, 1000) << name;
    sizes.insert(static_cast<long long>(st.st_size));
  }
  // Different sizes prove different files, but equal sizes prove nothing. The bound is therefore
  // far below the 45 entries of the full set.
  EXPECT_GT(sizes.size(), 10u);
}

class HelicopterSounds : public RaceSceneTest {
 protected:
  // Type 3 is one of the events that load the rotor sounds.
  void SetUp() override { launch(3); }
};

TEST_F(HelicopterSounds, TheRotorsStartAtOneTheTailWaitsForThirtyAndBothStopBelowOne) {
  ASSERT_NE(scene->chopperFilter, nullptr);
  // The main rotor's volume is the value capped at 70 and the tail's is the value less 30, so a
  // target of 100 leads both up to their cap.
  scene->chopperFilter->setTargetValue(100.0f);
  int startedAt = -1;
  for (int i = 0; i < 200; ++i) {
    // Values are cut to whole numbers, so 0.9 still reads as 0. Reading before and after the
    // update lets the frame of the start be told from later ones.
    const int before = static_cast<int>(scene->chopperFilter->getFilteredValue());
    scene->updateAmbient(33);
    const int now = static_cast<int>(scene->chopperFilter->getFilteredValue());
    const bool playing = media->count(2, 120) > 0;
    if (startedAt < 0 && playing) startedAt = i;
    // Both start on the first frame the value reaches 1.
    EXPECT_EQ(playing, now >= 1) << i;
    if (playing && before == 0) {
      // The tail rotor is started together with the main one although its volume is still 0 then.
      EXPECT_EQ(media->count(2, 121), 1);
    }
    if (playing) {
      // At 10 the volumes are 10 and 0, at 50 they are 50 and 20, and at 100 both are 70.
      EXPECT_EQ(media->volumeOf(2, 120), std::min(now, 70)) << i;
      EXPECT_EQ(media->volumeOf(2, 121), std::clamp(now - 30, 0, 70)) << i;
    }
  }
  // If the value never reached 1, the loop above would pass with nothing playing; this rules that
  // out.
  ASSERT_GE(startedAt, 0);
  EXPECT_EQ(media->stops(2, 120), 0);
  scene->chopperFilter->setTargetValue(0.0f);
  // Ends at the first stop or after 200 frames. Within it the stop must come on the very frame the
  // whole-number value falls to 0.
  for (int i = 0; i < 200 && media->stops(2, 120) == 0; ++i) {
    scene->updateAmbient(33);
    const int now = static_cast<int>(scene->chopperFilter->getFilteredValue());
    EXPECT_EQ(media->stops(2, 120) == 1, now == 0) << i;
  }
  // Catches a loop that ran out without a stop, and a second stop of the same sound.
  EXPECT_EQ(media->stops(2, 120), 1);
  EXPECT_EQ(media->stops(2, 121), 1);
}

TEST_F(HelicopterSounds, TheResetSilencesTheHelicopterAtOnceAndPutsTheCarAndEffectsBack) {
  TrackObject* player = placePlayer();
  // Everything the reset should clear is first set to something else. No ambient update runs
  // before the checks, so the reset alone must silence the helicopter.
  scene->chopperFilter->setSteadyState(80.0f);
  if (scene->chopperNode) scene->chopperNode->setRenderingEnable(true);
  scene->chopperAnimating = 1;
  scene->speedbreakerActive = true;
  scene->speedbreakerRechargeDelay = 300;
  scene->driftState = 3;
  scene->shakeTime = ONE;
  for (int& o : scene->shakeOffset) o = 1234;
  scene->carDriftYaw = F(0.3);
  scene->steeringAngle = F(0.5);
  player->cornerRoll = F(0.1);
  player->collisionPitch = F(0.1);
  player->collisionRoll = F(0.1);
  for (m3g::Node* n : scene->boostNodes)
    if (n) n->setRenderingEnable(true);
  for (m3g::Node* n : scene->slipstreamNodes)
    if (n) n->setRenderingEnable(true);
  if (scene->startLightsNode) scene->startLightsNode->setRenderingEnable(true);

  scene->resetEffects();
  EXPECT_FALSE(scene->speedbreakerActive);
  // This delay rests at -1, unlike the counters around it, which go back to 0.
  EXPECT_EQ(scene->speedbreakerRechargeDelay, -1);
  EXPECT_EQ(scene->driftState, 0);
  EXPECT_EQ(scene->shakeTime, 0);
  for (int o : scene->shakeOffset) EXPECT_EQ(o, 0);
  EXPECT_EQ(scene->carDriftYaw, 0);
  EXPECT_EQ(scene->steeringAngle, 0);
  EXPECT_EQ(player->getCornerRollF(), 0);
  EXPECT_EQ(player->getCollisionPitchF(), 0);
  EXPECT_EQ(player->getCollisionRollF(), 0);
  // A node the event does not have counts as hidden. The helicopter's node is asserted to exist
  // instead, so its check cannot pass by absence.
  auto hidden = [](m3g::Node* n) { return !n || !n->isRenderingEnabled(); };
  for (m3g::Node* n : scene->boostNodes) EXPECT_TRUE(hidden(n));
  for (m3g::Node* n : scene->slipstreamNodes) EXPECT_TRUE(hidden(n));
  EXPECT_TRUE(hidden(scene->startLightsNode));
  ASSERT_NE(scene->chopperNode, nullptr);
  EXPECT_FALSE(scene->chopperNode->isRenderingEnabled());
  EXPECT_EQ(scene->chopperAnimating, 0);
  // No fade: the filter is at 0 on the spot and the rotors are stopped.
  EXPECT_EQ(scene->chopperFilter->getFilteredValue(), 0.0f);
  EXPECT_EQ(media->stops(2, 120), 1);
  EXPECT_EQ(media->stops(2, 121), 1);
}

class RaceEffects : public RaceSceneTest {
 protected:
  void SetUp() override {
    launch();
    player = placePlayer();
  }
  // Counts pool objects, not busy spark slots, so a burst whose animation was switched off still
  // counts while its object remains.
  int effectObjects() const {
    int n = 0;
    for (int i = 0; i < scene->trackObjects.length; ++i)
      n += scene->trackObjects[i]->getObjectType() == TrackObject::TYPE_EFFECT;
    return n;
  }
  TrackObject* player = nullptr;
};

TEST_F(RaceEffects, FiveSparkBurstsAtMostAndOneBurstPerCoolDown) {
  for (int i = 0; i < 5; ++i) {
    // The cool-down is cleared by hand before each burst, which leaves the number of slots as the
    // only limit.
    scene->sparkCooldown = 0;
    scene->triggerSparks(F(5.0), player->getSplineDistance() + F(1.0), F(0.2));
    EXPECT_EQ(effectObjects(), i + 1);
    EXPECT_EQ(scene->sparkCooldown, SceneGame::SPARK_COOLDOWN);
  }
  for (AnimPlayer3D* a : scene->sparkAnims) EXPECT_TRUE(a && a->isAnimating());
  scene->sparkCooldown = 0;
  // The cool-down is 0 but all five animations are running, so this call finds no slot and adds no
  // object.
  scene->triggerSparks(F(5.0), player->getSplineDistance(), 0);
  EXPECT_EQ(effectObjects(), 5);
  // With the slots free again, a hit within the cool-down makes nothing.
  for (AnimPlayer3D* a : scene->sparkAnims) a->setAnimating(false);
  scene->sparkCooldown = 0;
  scene->triggerSparks(F(5.0), player->getSplineDistance(), 0);
  // Takes off part of the cool-down as passing time would. Of the two calls only the first makes a
  // burst, so the count goes from 5 to 6.
  scene->sparkCooldown -= 150;
  scene->triggerSparks(F(5.0), player->getSplineDistance(), 0);
  EXPECT_EQ(effectObjects(), 6);
  // The burst travels with the collision from where it was.
  TrackObject* last = nullptr;
  for (int i = 0; i < scene->trackObjects.length; ++i)
    if (scene->trackObjects[i]->getObjectType() == TrackObject::TYPE_EFFECT) last = scene->trackObjects[i];
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getSpeedF(), F(5.0));
  // Its spark node went into the object's inner group, with the burst.
  ASSERT_GT(last->getNodes().length, 1);
  // Node 1 of the object is its inner group. It is enough that one of the scene's spark nodes
  // hangs there, as long as that node is a group with children.
  bool placed = false;
  for (m3g::Node* n : scene->sparkNodes)
    if (n && n->getParent() == last->getNodes()[1]) {
      placed = true;
      auto* g = dynamic_cast<m3g::Group*>(n);
      ASSERT_NE(g, nullptr);
      EXPECT_GT(g->getChildCount(), 0);
    }
  EXPECT_TRUE(placed);
}

TEST_F(RaceEffects, AHornCarThatLeftThePoolIsForgottenWithItsHornLeftPlaying) {
  scene->maxCivilians = 10;
  TrackObject* car = placeObject(TrackObject::TYPE_CIVILIAN, player->getSplineDistance() + F(5.0));
  ASSERT_NE(car, nullptr);
  scene->hornCar = car;
  scene->hornSoundId = 141;
  // The car is still in the pool here and must be kept, which shows that the later null comes from
  // its removal.
  scene->updateHornSound(33);
  EXPECT_EQ(scene->hornCar, car);
  car->destroy();
  scene->updateHornSound(33);
  EXPECT_EQ(scene->hornCar, nullptr);
  // Forgetting the car must not record a stop for its horn sound.
  EXPECT_EQ(media->stops(10, 141), 0);
  // dt 0 does not divide by zero.
  scene->hornCar = placeObject(TrackObject::TYPE_CIVILIAN, player->getSplineDistance() + F(5.0));
  scene->updateHornSound(0);
}

class Lightning : public RaceSceneTest {
 protected:
  void SetUp() override { launch(0, 4); }
  // True if at least one node of one strike is shown; nodes that do not exist are skipped.
  bool flashing() const {
    for (auto& strike : scene->lightning)
      for (m3g::Node* n : strike)
        if (n && n->isRenderingEnabled()) return true;
    return false;
  }
};

TEST_F(Lightning, DuringTheFlyByAStrikeFlashesEveryHalfSecondForTwoFramesOf70Ms) {
  // Without a strike node flashing() could never be true, and the dark checks would mean nothing.
  ASSERT_NE(scene->lightning[0][0], nullptr);
  scene->raceState = 3;
  // Loading leaves strike 0 up; the second call puts it out.
  scene->updateLightning(10);
  EXPECT_TRUE(flashing());
  scene->updateLightning(10);
  EXPECT_FALSE(flashing());
  std::vector<int> runs;  // lengths of alternating dark and lit stretches, ms
  bool lit = false;
  int length = 0;
  // 5000 ms in steps of 10. A full turn takes 140 + 500 = 640 ms, so well over the eight stretches
  // required below are recorded.
  for (int t = 0; t < 5000; t += 10) {
    scene->updateLightning(10);
    // A stretch is stored when the next one begins, so the one still open at the end is left out.
    // Since lit starts false, even entries are dark and odd ones lit.
    if (flashing() != lit) {
      runs.push_back(length);
      lit = !lit;
      length = 0;
    }
    length += 10;
  }
  ASSERT_GE(runs.size(), 8u);
  // Skip the first dark stretch (state 1 passes on at once): then 140 ms
  // lit and 500 ms dark in turn.
  for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], i % 2 == 1 ? 140 : 500) << i;
}

TEST_F(Lightning, OutsideTheFlyByTheSkyStaysDarkHalfASecondToThreeSeconds) {
  scene->raceState = SceneGame::MAIN_STATE;
  // Two updates come first here too, to get past the strike that loading leaves up.
  scene->updateLightning(10);
  scene->updateLightning(10);
  std::set<int> darks;
  for (int i = 0; i < 40; ++i) {
    // Entering state 2 directly draws a new dark time without waiting for the last one to run out.
    // Forty draws must stay in range and, as checked below, give more than five different lengths.
    scene->setLightningState(2);
    darks.insert(scene->lightningDuration);
    EXPECT_GE(scene->lightningDuration, 500);
    EXPECT_LE(scene->lightningDuration, 3000);
  }
  EXPECT_GT(darks.size(), 5u);
}

}  // namespace cameratest

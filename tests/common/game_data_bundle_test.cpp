// The generated bundle's game data: the shapes the career and the race rely
// on, every stored index resolving to the value meant, and a boot that loads
// every table whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "GameTables.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TrackData.h"
#include "support/DataFiles.h"
#include "support/GameHarness.h"

using testsupport::bundleFile;
using testsupport::streamOf;

namespace {

// Reads one bundle file through the reader for its table type, which is deduced from the function
// pointer. It uses EXPECT because a function that returns a value cannot use ASSERT; the test goes
// on with whatever table came back, so callers check the counts before they index into it.
template <class Table>
Table readBundle(const char* name, bool (*read)(midp::InputStream*, Table&)) {
  Table t;
  const midp::array<signed char> bytes = bundleFile(name);
  EXPECT_GT(bytes.length, 0) << name;
  EXPECT_TRUE(read(streamOf(bytes), t)) << name;
  return t;
}

}  // namespace

TEST(GameDataBundle, CarsReadBackAsMeant) {
  const CarTable t = readBundle("cars.bin", readCarData);
  const auto& cars = demodata::demoCars();
  ASSERT_EQ(t.count(), demodata::DEMO_CAR_COUNT);
  // The expected list is checked as well, because the loop indexes it by the table's count.
  ASSERT_EQ(cars.size(), size_t(demodata::DEMO_CAR_COUNT));
  for (int c = 0; c < t.count(); ++c) {
    SCOPED_TRACE(c);
    const demodata::DemoCar& want = cars[c];
    EXPECT_EQ(t.makeText[c], want.make);
    EXPECT_EQ(t.descriptionText[c], want.description);
    EXPECT_EQ(t.chassisModel[c], want.chassis);
    EXPECT_EQ(t.bodyTexture[c], want.texture);
    EXPECT_EQ(t.bodykitTexture[c], want.bodykit);
    EXPECT_EQ(t.engineSoundHi[c], want.soundHi);
    EXPECT_EQ(t.engineSoundMed[c], want.soundMed);
    EXPECT_EQ(t.engineSoundLo[c], want.soundLo);
    EXPECT_EQ(t.unlockSector[c], want.unlockSector);
    EXPECT_EQ(t.unlockEvent[c], want.unlockEvent);
    EXPECT_EQ(t.price[c], want.price);
    EXPECT_EQ(t.requiredStylePoints[c], want.requiredStylePoints);
    // The source colour has no top byte; the table stores it with 0xFF there. 0x112233 becomes
    // 0xFF112233, which is negative as an int, so the OR is done unsigned and cast afterwards.
    EXPECT_EQ(t.defaultColor[c], static_cast<int>(0xFF000000u | static_cast<unsigned>(want.color)));
    ASSERT_EQ(t.numGears[c], static_cast<int>(want.gears.size()));

    // Shapes: sport cars for sale with rising prices, then the police car
    // and the civilians; 3 to 6 gears with rising top speeds.
    const bool buyable = c < demodata::DEMO_BUYABLE_CARS;
    // Each car holds exactly one of these values: 1 for sale, 4 for the police car, 8 for the
    // rest.
    EXPECT_EQ(t.flags[c], buyable ? 1 : c == demodata::DEMO_POLICE_CAR ? 4 : 8);
    // Car 0 has no predecessor to compare with. Prices must rise strictly, while style points and
    // unlock sectors may stay level from one car to the next.
    if (buyable && c > 0) {
      EXPECT_GT(t.price[c], t.price[c - 1]);
      EXPECT_GE(t.requiredStylePoints[c], t.requiredStylePoints[c - 1]);
      EXPECT_GE(t.unlockSector[c], t.unlockSector[c - 1]);
    }
    if (buyable) {
      EXPECT_TRUE(t.unlockSector[c] >= 0 && t.unlockSector[c] <= 2);
    }
    EXPECT_TRUE(t.numGears[c] >= 3 && t.numGears[c] <= 6);
    // Starts at gear 1 because each gear is compared with the one below it; equal top speeds would
    // fail.
    for (int g = 1; g < t.numGears[c]; ++g) EXPECT_GT(t.gearMaxSpeed[c][g], t.gearMaxSpeed[c][g - 1]);
  }
  // The menus' car and the tutorial's are sport cars; the civilians are
  // the cars the track objects pick from.
  EXPECT_EQ(t.flags[demodata::DEMO_MENU_CAR], 1);
  EXPECT_EQ(t.flags[demodata::DEMO_TUTORIAL_CAR], 1);
  for (int c : {22, 23, 24, 25}) EXPECT_EQ(t.flags[c], 8);
  // Cars unlock from the start on: at least one is free with no progress.
  EXPECT_EQ(t.unlockSector[0], 0);
  EXPECT_EQ(t.unlockEvent[0], -1);
  EXPECT_EQ(t.requiredStylePoints[0], 0);
}

TEST(GameDataBundle, SectorsAndEventsReadBackAsMeant) {
  const midp::array<Sector> got = readBundle("events.bin", readEventData);
  // The expected sectors already hold resolved values, not stored indices, so comparing them tests
  // the writer's index choice and the reader's lookup together.
  const midp::array<Sector> want = demodata::demoSectors();
  ASSERT_EQ(got.length, 6);
  ASSERT_EQ(want.length, 6);
  for (int s = 0; s < got.length; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(got[s].nameText, want[s].nameText);
    for (int q = 0; q < 9; ++q) EXPECT_EQ(got[s].mapQuads[q], want[s].mapQuads[q]);
    EXPECT_EQ(got[s].mapX, want[s].mapX);
    EXPECT_EQ(got[s].mapHeight, want[s].mapHeight);
    // A fatal check, since the inner loops index both sides by the length of the one that was
    // read. The opponent and step counts below are guarded for the same reason.
    ASSERT_EQ(got[s].events.length, want[s].events.length);
    for (int e = 0; e < got[s].events.length; ++e) {
      SCOPED_TRACE(e);
      const Event& a = got[s].events[e];
      const Event& b = want[s].events[e];
      EXPECT_EQ(a.titleText, b.titleText);
      EXPECT_EQ(a.type, b.type);
      EXPECT_EQ(a.track, b.track);
      EXPECT_EQ(a.laps, b.laps);
      EXPECT_EQ(a.prizeMoney, b.prizeMoney);
      EXPECT_EQ(a.playerCar, b.playerCar);
      EXPECT_EQ(a.playerCarColor, b.playerCarColor);
      EXPECT_EQ(a.target, b.target);
      EXPECT_EQ(a.timeLimit, b.timeLimit);
      EXPECT_EQ(a.skill, b.skill);
      EXPECT_EQ(a.countValue, b.countValue);
      for (int q = 0; q < 4; ++q) EXPECT_EQ(a.eventQuads[q], b.eventQuads[q]);
      // The three opponent arrays run in parallel: one index picks the car, the difficulty and the
      // spoiler of the same opponent.
      ASSERT_EQ(a.opponentCars.length, b.opponentCars.length);
      for (int i = 0; i < a.opponentCars.length; ++i) {
        EXPECT_EQ(a.opponentCars[i], b.opponentCars[i]);
        EXPECT_EQ(a.opponentDifficulty[i], b.opponentDifficulty[i]);
        EXPECT_EQ(a.opponentSpoiler[i], b.opponentSpoiler[i]);
      }
      for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(a.cutscenes[k].steps.length, b.cutscenes[k].steps.length) << "slot " << k;
        for (int i = 0; i < a.cutscenes[k].steps.length; ++i) {
          EXPECT_EQ(a.cutscenes[k].steps[i].kind, b.cutscenes[k].steps[i].kind);
          EXPECT_EQ(a.cutscenes[k].steps[i].nextPortrait, b.cutscenes[k].steps[i].nextPortrait);
          EXPECT_EQ(a.cutscenes[k].steps[i].text, b.cutscenes[k].steps[i].text);
        }
      }
    }
  }

  // Career sectors: eight events covering types 0-7; hot cars lend a car
  // with a colour.
  for (int s = 0; s < 3; ++s) {
    // With exactly eight events and a set of eight types expected below, each type must occur just
    // once in a sector.
    ASSERT_EQ(got[s].events.length, 8);
    std::set<int> types;
    for (int e = 0; e < 8; ++e) {
      const Event& ev = got[s].events[e];
      types.insert(ev.type);
      if (ev.type == eventdata::TYPE_HOT_CAR) {
        EXPECT_TRUE(ev.playerCar >= 0 && ev.playerCar < demodata::DEMO_BUYABLE_CARS) << s << "," << e;
        EXPECT_NE(ev.playerCarColor, 0) << s << "," << e;
      }
      // The limit of 30 is the number of tracks in tracks.bin, so every career event names a track
      // that exists.
      EXPECT_TRUE(ev.track >= 0 && ev.track < 30);
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7})) << s;
  }
  // The drift sector: five drift events with targets.
  ASSERT_EQ(got[3].events.length, 5);
  // Each drift event needs a target above 0, because 0 would leave nothing to reach.
  for (int e = 0; e < 5; ++e) {
    EXPECT_EQ(got[3].events[e].type, eventdata::TYPE_DRIFT);
    EXPECT_GT(got[3].events[e].target, 0);
  }
  // The tutorial: event 0 of sector 4, with an opponent.
  EXPECT_EQ(got[4].events[0].type, eventdata::TYPE_TUTORIAL);
  EXPECT_GE(got[4].events[0].opponentCars.length, 1);
  // Cut-scenes only in slots 0, 1, 2, 3, 5 and 7; messages from two senders
  // or more; the opening movie in slot 1 of event (0, 0).
  std::set<int> slots, senders;
  // Walks every step of every event. A slot enters the set only if it holds at least one step, so
  // empty slots do not count as used.
  for (int s = 0; s < got.length; ++s)
    for (int e = 0; e < got[s].events.length; ++e)
      for (int k = 0; k < 8; ++k)
        for (int i = 0; i < got[s].events[e].cutscenes[k].steps.length; ++i) {
          slots.insert(k);
          const CutsceneStep& step = got[s].events[e].cutscenes[k].steps[i];
          // A step's kind is either the movie marker or the sender of a message, so movies are
          // left out of the count of senders.
          if (step.kind != CutsceneStep::KIND_MOVIE) senders.insert(step.kind);
        }
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3, 5, 7}));
  EXPECT_GE(senders.size(), 2u);
  const midp::array<CutsceneStep>& opening = got[0].events[0].cutscenes[1].steps;
  // Fatal, because an empty slot would make the element access below run off the array.
  ASSERT_EQ(opening.length, 1);
  EXPECT_EQ(opening[0].kind, CutsceneStep::KIND_MOVIE);
  EXPECT_EQ(opening[0].text, 539);
}

TEST(GameDataBundle, TracksSplinesAndObjectsReadBackAsMeant) {
  const TrackTable t = readBundle("tracks.bin", readTrackData);
  const auto& envs = demodata::demoEnvironments();
  ASSERT_EQ(t.environmentCount(), 5);
  for (int e = 0; e < 5; ++e) {
    EXPECT_EQ(t.environmentModel[e], envs[e].model) << e;
    EXPECT_EQ(t.environmentMap[e], envs[e].map) << e;
    EXPECT_EQ(t.skyDomeModel[e], envs[e].skyDome) << e;
    EXPECT_EQ(t.skyDomeTexture[e], envs[e].skyTexture) << e;
    EXPECT_EQ(t.fogColor[e], envs[e].fogColor) << e;
  }
  // Environment 0: "causeway.m3g", its map, sky dome 0 and skyline.
  EXPECT_EQ(t.environmentModel[0], 38);
  EXPECT_EQ(t.environmentMap[0], 113);
  EXPECT_EQ(t.skyDomeModel[0], 0);
  EXPECT_EQ(t.skyDomeTexture[0], 287);

  const auto& tracks = demodata::demoTrackRecords();
  ASSERT_EQ(t.trackCount(), 30);
  // Both sets gather values over all the tracks, to be checked after the loop for repeats and for
  // unexpected values.
  std::set<int> dataFiles, flags;
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(t.trackEnvironment[i], tracks[i].environment) << i;
    EXPECT_EQ(t.trackDataResource[i], tracks[i].dataResource) << i;
    EXPECT_EQ(t.trackFlags[i], tracks[i].flags) << i;
    EXPECT_TRUE(t.trackEnvironment[i] >= 0 && t.trackEnvironment[i] < 5);
    dataFiles.insert(t.trackDataResource[i]);
    flags.insert(t.trackFlags[i]);
  }
  // Thirty different values from thirty tracks means no two tracks share a data file.
  EXPECT_EQ(dataFiles.size(), 30u);
  // Circuits are lapped (1), the others point to point.
  EXPECT_EQ(flags, (std::set<int>{1, TrackTable::FLAG_POINT_TO_POINT}));

  // The pieces the tracks' sections are laid from: each a straight or one
  // corner, in its box; corners of every rating among them.
  const SplineTable sp = readBundle("splines.bin", readSplineData);
  ASSERT_EQ(static_cast<size_t>(sp.count()), demodata::demoSplines().size());
  // More than eight pieces are needed because the boot test below asks for the bounding box of
  // spline 8.
  ASSERT_GT(sp.count(), 8);
  std::set<int> allRatings;
  for (int i = 0; i < sp.count(); ++i) {
    SCOPED_TRACE(i);
    const midp::array<int>& box = sp.boundingBoxes[i];
    // A piece needs two nodes to have a direction; this also keeps the ratings set from being
    // empty when its first entry is read further down.
    ASSERT_GE(sp.nodes[i].length, 2);
    ASSERT_EQ(static_cast<size_t>(sp.nodes[i].length), demodata::demoSplines()[i].nodes.size());
    std::set<int> ratings;
    for (int n = 0; n < sp.nodes[i].length; ++n) {
      const midp::array<int>& node = sp.nodes[i][n];
      // The box stores both lower limits and then both upper ones: node[0] is held between box[0]
      // and box[2], node[2] between box[1] and box[3]. node[1] has no limits here.
      EXPECT_TRUE(node[0] >= box[0] && node[0] <= box[2] && node[2] >= box[1] && node[2] <= box[3]) << n;
      ratings.insert(node[3]);
    }
    // One rating for all the nodes of a piece: a piece that mixed two would put two entries in the
    // set.
    EXPECT_EQ(ratings.size(), 1u);
    allRatings.insert(*ratings.begin());
  }
  EXPECT_EQ(allRatings, (std::set<int>{0, 1, 2, 3}));

  const ObjectTable o = readBundle("objects.bin", readObjectData);
  const auto& objects = demodata::demoObjects();
  ASSERT_EQ(o.count(), demodata::DEMO_OBJECT_TYPES);
  for (int i = 0; i < o.count(); ++i) {
    EXPECT_EQ(o.carType[i], objects[i].carType) << i;
    EXPECT_EQ(o.model[i], objects[i].model) << i;
    EXPECT_EQ(o.weight[i], objects[i].weight) << i;
    EXPECT_EQ(o.healthMultiplier[i], objects[i].healthMultiplier) << i;
  }
  // Object type 11 names the police car by its index in the car table, so moving that car in
  // cars.bin means changing the object as well.
  EXPECT_EQ(o.carType[11], demodata::DEMO_POLICE_CAR);
  EXPECT_EQ(o.model[19], 256);  // the first root of "objects.m3g"
}

TEST(GameDataBundle, BootLoadsEveryTableWhole) {
  testsupport::GameHarness game;
  // The bundle has to be in place before launch, which is when the tables are loaded.
  game.copyBundle(DEMO_BUNDLE_PATH);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  const std::string out = testing::internal::GetCapturedStdout();
  // These words end both the damaged and the missing file message, so their absence covers either
  // failure for every table.
  EXPECT_EQ(out.find("tables are empty"), std::string::npos) << out;
  AppEngine* e = game.engine();
  EXPECT_EQ(e->getNumCars(), 28);
  EXPECT_EQ(e->sectors.length, 6);
  EXPECT_EQ(e->trackTable.trackCount(), 30);
  EXPECT_EQ(static_cast<size_t>(e->splineTable.count()), demodata::demoSplines().size());
  EXPECT_EQ(e->objectTable.count(), 45);
  EXPECT_EQ(e->career.hintFlags.length, 10);

  // The getters over the loaded tables.
  EXPECT_TRUE(e->getCarFlags(20, 12));
  EXPECT_TRUE(e->getCarFlags(21, 12));
  EXPECT_FALSE(e->getCarFlags(0, 12));
  EXPECT_EQ(e->getCacheFlags(5), 16);
  // The cache flags depend on the loaded car table: body and body kit textures give 1, while the
  // resource that owns a chassis model gives 2. The chassis ID is mapped to its owner first, and
  // the owner is what is looked up.
  EXPECT_EQ(e->getCacheFlags(e->getCarTextureResID(0)), 1);
  EXPECT_EQ(e->getCacheFlags(e->getCarTextureBodykitResID(3)), 1);
  EXPECT_EQ(e->getCacheFlags(ResourceManager::getMergedM3GOwner(e->getCarMeshChassisResID(0))), 2);
  EXPECT_EQ(e->getCacheFlags(538), 3);
  // Before any choice is made, the current event is the first one of the first sector.
  EXPECT_EQ(e->getCurrentEvent(), e->getEvent(0, 0));
  EXPECT_EQ(e->getCurrentEventType(), 0);
  EXPECT_EQ(e->getEventCount(3), 5);
  EXPECT_EQ(e->getEventCutscene(0, 0, 1)->steps[0].text, 539);
  // Selects the track that the getters without an index answer for. The environment resource 38
  // below is the model of environment 0.
  e->loadTrack(8);
  EXPECT_EQ(e->getCurrentTrack(), 8);
  EXPECT_EQ(e->getTrackDataResID(), 342);
  EXPECT_EQ(e->getTrackEnvironmentResID(), 38);
  EXPECT_EQ(e->getTrackFlags(8), TrackTable::FLAG_POINT_TO_POINT);
  EXPECT_EQ(e->getSplineBoundingBox(8).length, 4);

  // Indices outside the tables: neutral answers and the shared defaults.
  EXPECT_EQ(e->getCarPrice(28), 0);
  EXPECT_EQ(e->getCarTextureResID(-1), -1);
  // Gear 9 is past the limit of six gears, so a valid car with a bad gear also gives 0.
  EXPECT_EQ(e->getCarGearMaxSpeed(0, 9), 0);
  EXPECT_EQ(e->getCarGearAccelData(99).length, 0);
  // Sector 0 has events 0 to 7 and there is no sector 9. Both misses return the same pointer, the
  // one shared default event, so a caller never gets null but must not write to it.
  EXPECT_EQ(e->getEvent(0, 8), e->getEvent(9, 0));
  EXPECT_EQ(e->getEvent(0, 8)->playerCar, -1);
  EXPECT_EQ(e->getSector(-1)->nameText, 2);
  EXPECT_EQ(e->getEventCutscene(0, 0, 8)->steps.length, 0);
  EXPECT_EQ(e->getEventCount(6), 0);
  EXPECT_EQ(e->getSplineNodes(e->splineTable.count()).length, 0);
  EXPECT_EQ(e->getObjectMesh(45), -1);
  // There are ten hint flags, so 10 is one past the last; setting it must be harmless, and setting
  // 3 must not touch 4.
  EXPECT_FALSE(e->getEventTypeHintShown(10));
  e->setEventTypeHintShown(10);
  e->setEventTypeHintShown(3);
  EXPECT_TRUE(e->getEventTypeHintShown(3));
  EXPECT_FALSE(e->getEventTypeHintShown(4));
}

TEST(GameDataBundle, DamagedOrMissingFilesBootWithEmptyTables) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  const midp::array<signed char> cars = bundleFile("cars.bin");
  // One byte short is enough: a table is taken whole or not at all, so no cars remain, rather than
  // all but the last.
  game.writeBundleFile("cars.bin", testsupport::bytesOf(testsupport::firstBytes(cars, cars.length - 1)));
  std::remove((game.bundleFolder() + "/events.bin").c_str());
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("AppEngine: cars.bin is damaged; its tables are empty"), std::string::npos) << out;
  EXPECT_NE(out.find("AppEngine: events.bin is missing; its tables are empty"), std::string::npos) << out;
  AppEngine* e = game.engine();
  EXPECT_EQ(e->getNumCars(), 0);
  EXPECT_EQ(e->sectors.length, 0);
  // Each file stands alone; the tracks still load in full beside the damaged and the missing one.
  EXPECT_EQ(e->trackTable.trackCount(), 30);
  // Without cars, a texture is in no car group.
  EXPECT_EQ(e->getCacheFlags(68), 3);
  // With no sectors loaded the current event falls back to the default, whose player car is -1.
  EXPECT_EQ(e->getCurrentEvent()->playerCar, -1);
  // Runs a few frames to show that the game keeps going with no cars and no events, beyond the
  // launch itself.
  game.frames(3);
}

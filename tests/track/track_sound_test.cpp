// The player's engine sound (layer volumes, pitch, flutter, nitro pitch,
// turbo, 3D placement) and the cops' sirens, through a recording sound
// manager at 33 ms frames.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "TrackObjectFixture.h"
#include "iphone/microedition/MathExt.h"

using namespace trackobjtest;
using TO = TrackObject;

namespace {

// Records volumes, pitches, loops, fades and positions as values, and
// answers isMediaPlaying from what was played and not yet ended.
class EngineLog : public SoundLog {
 public:
  void playMedia(int g, int m, int v) override {
    SoundLog::playMedia(g, m, v);
    playing.insert({g, m});
  }
  void stopMedia(int g, int m) override {
    SoundLog::stopMedia(g, m);
    playing.erase({g, m});
  }
  bool isMediaPlaying(int g, int m) const override { return playing.count({g, m}) != 0; }
  void setMediaVolume(int g, int m, int v) override {
    add("mvol " + str(g) + " " + str(m) + " " + str(v));
    // Keyed by the medium alone, without its group. This works for the engine layers as long as
    // their numbers differ, which the volume test asserts.
    volume[m] = v;
  }
  void setMediaPitchFactor(int g, int m, float f) override {
    // The line leaves out the factor, which carries a random flutter and could not be compared as
    // text. Tests read the value from the map instead.
    add("pitch " + str(g) + " " + str(m));
    pitch[m] = f;
  }
  void setLoopCount(int g, int m, int c) override { add("loop " + str(g) + " " + str(m) + " " + str(c)); }
  void fadeMediaVolumeTo(int g, int m, float target, int ms, MediaManagerFadeListener*) override {
    add("fade " + str(g) + " " + str(m) + " " + str(static_cast<int>(target)) + " " + str(ms));
  }
  void setMediaPositionAndVelocity(int g, int m, float x, float y, float z, float vx, float vy, float vz) override {
    add("pos " + str(g) + " " + str(m));
    last[0] = x, last[1] = y, last[2] = z, last[3] = vx, last[4] = vy, last[5] = vz;
  }
  // Lets a sound run out by itself: it no longer counts as playing, but no stop line is logged as
  // stopMedia would do.
  void end(int g, int m) { playing.erase({g, m}); }

  std::set<std::pair<int, int>> playing;
  std::map<int, int> volume;
  std::map<int, float> pitch;
  float last[6] = {};
};

// Counts the placements and keeps the last position and velocity, so a test can tell a frame that
// placed nothing from one that placed the same values again.
class PlacingScene : public RecordingScene {
 public:
  using RecordingScene::RecordingScene;
  void setStaticSoundPositions(float px, float py, float pz, float vx, float vy, float vz) override {
    ++placed;
    pos[0] = px, pos[1] = py, pos[2] = pz, pos[3] = vx, pos[4] = vy, pos[5] = vz;
  }
  int placed = 0;
  float pos[6] = {};
};

class Sound : public TrackObjectTest {
 protected:
  void SetUp() override {
    TrackObjectTest::SetUp();
    delete engine->mediaManager;
    // The old manager is deleted before its pointer is replaced. The inherited sounds pointer must
    // follow too, or it would still point at the deleted log.
    engine->mediaManager = sounds = log = new EngineLog();
    delete scene;
    scene = placing = new PlacingScene(demodata::buildDemoSpline(demodata::demoCircuit()));
    // The nitro pitch is static and outlives the player and the scene. It is reset before and
    // after each test, so that a test ending in the middle of a rise cannot shift the pitch of the
    // next.
    TO::resetBoostPitch();
  }
  void TearDown() override {
    TO::resetBoostPitch();
    TrackObjectTest::TearDown();
  }
  // The player in gear g of a band 0..4, at x of the band.
  TO* player(int gear, double x) {
    // Gear and band are written directly, without a gear change. The speed follows from x: 0.5
    // gives 2.0 in the band of 0 to 4.0, and values above 1 put it past the top.
    TO* p = makePlayer();
    p->currentGear = gear;
    p->gearMin = 0;
    p->gearMax = 4 * ONE;
    p->speed = static_cast<int>(x * 4 * ONE);
    log->take();
    return p;
  }
  int hi(TO* p) const { return engine->getCarEngineSoundHi(p->getAppearance()); }
  int med(TO* p) const { return engine->getCarEngineSoundMed(p->getAppearance()); }
  int lo(TO* p) const { return engine->getCarEngineSoundLo(p->getAppearance()); }
  // The flutter the next engine frame draws.
  float flutter() { return static_cast<float>(mirror.nextInt(983 * 2 + 1) - 983) / 65536.0f; }

  EngineLog* log = nullptr;
  PlacingScene* placing = nullptr;
};

TEST_F(Sound, LayerVolumesAndTurboAcrossTheBand) {
  struct Row {
    double x;
    int high, medium, low, turbo;
  };
  // The turbo climbs in a straight line from 10 to 40 and is cut to whole numbers, so 0.25 gives
  // 17.5 and then 17. The medium layer is loudest at the middle, where the other two are lowest.
  // The 1.5 row equals the 1.0 row because the band position is capped.
  const Row rows[] = {{0.0, 23, 16, 62, 10},  {0.25, 19, 31, 52, 17}, {0.5, 14, 48, 39, 25},
                      {0.75, 20, 36, 46, 32}, {1.0, 42, 13, 47, 40},  {1.5, 42, 13, 47, 40}};
  TO* p = player(0, 0);
  ASSERT_GE(hi(p), 0);
  ASSERT_NE(hi(p), med(p));
  for (const Row& r : rows) {
    p->speed = static_cast<int>(r.x * 4 * ONE);
    p->updateEngineSound(DT);
    EXPECT_EQ(log->volume[hi(p)], r.high) << r.x;
    EXPECT_EQ(log->volume[med(p)], r.medium) << r.x;
    EXPECT_EQ(log->volume[lo(p)], r.low) << r.x;
    EXPECT_EQ(log->volume[TO::SOUND_TURBO], r.turbo) << r.x;
  }
}

TEST_F(Sound, PitchAtTheEndsOfTheBandsWithFlutter) {
  struct Row {
    int gear;
    double x;
    float pitch;
  };
  // Both gears start at 0.95, but the top is 2.2 in gear 0 and 1.7 in gear 5. The last row is
  // twice past the top and must give the same as the top itself.
  const Row rows[] = {{0, 0.0, 0.95f}, {0, 1.0, 2.2f}, {5, 1.0, 1.7f}, {5, 0.0, 0.95f}, {0, 2.0, 2.2f}};
  for (const Row& r : rows) {
    TO* p = player(r.gear, r.x);
    seed(777);
    p->updateEngineSound(DT);
    const float f = flutter();
    EXPECT_NEAR(log->pitch[hi(p)], r.pitch + f, 1e-5) << r.gear << " " << r.x;
    EXPECT_FLOAT_EQ(log->pitch[med(p)], log->pitch[hi(p)]);
    EXPECT_FLOAT_EQ(log->pitch[lo(p)], log->pitch[hi(p)]);
    p->destroy();
  }
  // Over many frames the flutter stays within its bound and varies.
  TO* p = player(0, 0.0);
  float lowest = 10, highest = 0;
  for (int i = 0; i < 200; ++i) {
    p->updateEngineSound(DT);
    lowest = std::min(lowest, log->pitch[hi(p)]);
    highest = std::max(highest, log->pitch[hi(p)]);
  }
  EXPECT_GE(lowest, 0.95f - 983.0f / 65536.0f - 1e-6f);
  EXPECT_LE(highest, 0.95f + 983.0f / 65536.0f + 1e-6f);
  // The full span of the flutter is about 0.03, so a spread above 0.02 shows that it really varies
  // from frame to frame.
  EXPECT_GT(highest - lowest, 0.02f);
}

TEST_F(Sound, AnEmptyBandSitsAtTheTop) {
  TO* p = player(0, 0);
  // With equal ends the band has no width to divide by. A speed above it counts as the top and
  // gives the turbo 40.
  p->gearMin = p->gearMax = 2 * ONE;
  p->speed = 3 * ONE;
  p->updateEngineSound(DT);
  EXPECT_EQ(log->volume[TO::SOUND_TURBO], 40);
  // 0 / 0 is 0: the bottom of the band.
  p->speed = 2 * ONE;
  p->updateEngineSound(DT);
  EXPECT_EQ(log->volume[TO::SOUND_TURBO], 10);
}

TEST_F(Sound, NitroPitchRisesAndFalls) {
  TO* p = player(0, 0);
  p->setFlags(TO::FLAG_BOOSTING);
  int frames = 0;
  while (TO::m_boostPitch < 0.2f && frames < 100) {
    p->updateEngineSound(DT);
    ++frames;
  }
  EXPECT_FLOAT_EQ(TO::m_boostPitch, 0.2f);
  // The rise is 0.0006 per ms, so 11 frames are needed to reach the cap of 0.2. The fall is half
  // as fast, 0.0003 per ms, which is why the loop below takes 21 frames.
  EXPECT_EQ(frames, 11);  // 330 ms gives 0.198, 363 ms the cap
  seed(99);
  p->updateEngineSound(DT);
  EXPECT_NEAR(log->pitch[hi(p)], 0.95f + flutter() + 0.2f, 1e-5);
  p->unsetFlags(TO::FLAG_BOOSTING);
  frames = 0;
  while (TO::m_boostPitch > 0.0f && frames < 100) {
    p->updateEngineSound(DT);
    ++frames;
  }
  EXPECT_EQ(TO::m_boostPitch, 0.0f);
  EXPECT_EQ(frames, 21);  // 660 ms leave 0.002, 693 ms nothing
}

TEST_F(Sound, PlacementAndTheEmptyFrame) {
  TO* p = player(2, 0.5);
  p->prevWorldPos[0] = 10 * ONE;
  p->prevWorldPos[1] = ONE;
  p->prevWorldPos[2] = -4 * ONE;
  p->worldPos[0] = 10 * ONE + ONE / 4;
  p->worldPos[1] = ONE;
  p->worldPos[2] = -4 * ONE - ONE / 2;
  // A frame of 0 ms must do nothing at all, placement included, as there is no time over which a
  // speed could be worked out.
  p->updateEngineSound(0);
  EXPECT_TRUE(log->take().empty());
  EXPECT_EQ(placing->placed, 0);

  p->updateEngineSound(DT);
  EXPECT_EQ(placing->placed, 1);
  EXPECT_FLOAT_EQ(placing->pos[0], 10.25f);
  EXPECT_FLOAT_EQ(placing->pos[2], -4.5f);
  // 2.5 x the world speed in units per second.
  EXPECT_NEAR(placing->pos[3], 2.5 * 0.25 * 1000.0 / 33.0, 1e-3);
  EXPECT_FLOAT_EQ(placing->pos[4], 0.0f);
  EXPECT_NEAR(placing->pos[5], -2.5 * 0.5 * 1000.0 / 33.0, 1e-3);

  // Out of gear only the placement is made.
  log->take();
  p->currentGear = -1;
  p->updateEngineSound(DT);
  EXPECT_TRUE(log->take().empty());
  EXPECT_EQ(placing->placed, 2);
}

TEST_F(Sound, FadeInLoopsTheLayersAndTheTurbo) {
  TO* p = player(0, 0);
  // All four sounds start looped at volume 0, but only the low layer and the turbo get a fade, to
  // 90 and 10 over 800 ms. The order is part of the check, as the lines are compared as one list.
  p->fadeInEngineSound();
  const std::vector<std::string> want = {
      "play 3 " + str(hi(p)) + " 0",  "loop 3 " + str(hi(p)) + " -1", "play 3 " + str(med(p)) + " 0",
      "loop 3 " + str(med(p)) + " -1", "play 3 " + str(lo(p)) + " 0",  "loop 3 " + str(lo(p)) + " -1",
      "fade 3 " + str(lo(p)) + " 90 800", "play 3 49 0", "loop 3 49 -1", "fade 3 49 10 800"};
  EXPECT_EQ(log->take(), want);
}

// ---- Sirens ----

class Siren : public Sound {
 protected:
  void SetUp() override {
    Sound::SetUp();
    makePlayer();
    log->take();
  }
  TO* cop() {
    TO* c = scene->createObject(TO::TYPE_COP, -1, 150 * ONE, 0);
    EXPECT_NE(c, nullptr);
    return c;
  }
};

TEST_F(Siren, CopsBorrowAGroupAndGiveItBack) {
  TO* c = cop();
  EXPECT_EQ(c->policeGroup, 6);
  const std::vector<std::string> loads = {"load 6 122", "load 6 123", "load 6 124", "load 6 125", "load 6 126"};
  std::vector<std::string> got;
  for (const auto& l : log->take())
    if (l.rfind("load", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, loads);
  TO* more[3];
  // Together with the first cop these take the four groups 6 to 9. The next one finds none left
  // and is given -1, yet it must still work as an object.
  for (TO*& m : more) m = cop();
  EXPECT_EQ(more[2]->policeGroup, 9);
  TO* spare = cop();
  EXPECT_EQ(spare->policeGroup, -1);
  log->take();
  // No group, no sound: activation, updates and silencing stay quiet.
  spare->activateSiren(DT);
  for (int i = 0; i < 5; ++i) spare->updateSiren(DT);
  spare->deactivateSiren();
  spare->destroy();
  EXPECT_TRUE(log->take().empty());
  for (int g = 6; g <= 9; ++g) EXPECT_EQ(log->count("free " + str(g) + " -1"), 0);

  // Destroying the cop frees group 6, and the next cop gets that group again although 7 to 9 are
  // still taken.
  c->destroy();
  EXPECT_EQ(log->count("free 6 -1"), 1);
  EXPECT_EQ(cop()->policeGroup, 6);
}

TEST_F(Siren, PatternsFollowTheTable) {
  TO* c = cop();
  const int g = c->policeGroup;
  seed(2024);
  c->activateSiren(DT);
  EXPECT_TRUE(c->siren == 124 || c->siren == 125);
  const int first = mirror.nextInt(2) + 124;
  EXPECT_EQ(c->siren, first);
  EXPECT_EQ(log->count("play " + str(g) + " " + str(first) + " 100"), 1);
  EXPECT_EQ(c->sirenRepeats, 1);

  // Play each sound to its end and check every pick against the table.
  int picks = 0;
  std::set<int> seen;
  for (int frame = 0; frame < 400; ++frame) {
    const int before = c->siren;
    const int count = c->sirenCount;
    const int repeats = c->sirenRepeats;
    // The sound is ended by hand before each update, since the siren moves on only when the
    // current one is no longer playing.
    log->end(g, c->siren);
    log->take();
    c->updateSiren(DT);
    const auto lines = log->take();
    // Repeats are worked off before a new pick. With three repeats, counts 0 and 1 play the same
    // sound again at 100, and count 2 leads to a pick, which starts at 65.
    if (count + 1 < repeats) {
      EXPECT_EQ(c->siren, before);
      EXPECT_EQ(lines.front(), "play " + str(g) + " " + str(before) + " 100");
      continue;
    }
    ++picks;
    seen.insert(c->siren);
    EXPECT_EQ(lines.front(), "play " + str(g) + " " + str(c->siren) + " 65");
    switch (before) {
      case 122:
        EXPECT_TRUE((c->siren == 126 && c->sirenRepeats == 1) ||
                    (c->siren == 123 && c->sirenRepeats >= 7 && c->sirenRepeats <= 12));
        break;
      case 123:
        EXPECT_TRUE((c->siren == 126 && c->sirenRepeats == 1) ||
                    (c->siren == 122 && c->sirenRepeats >= 2 && c->sirenRepeats <= 3));
        break;
      case 124:
      case 125:
        EXPECT_EQ(c->siren, 122);
        EXPECT_TRUE(c->sirenRepeats >= 2 && c->sirenRepeats <= 3);
        break;
      case 126:
        EXPECT_TRUE((c->siren == 122 && c->sirenRepeats >= 2 && c->sirenRepeats <= 3) ||
                    (c->siren == 123 && c->sirenRepeats >= 7 && c->sirenRepeats <= 12));
        break;
      default:
        ADD_FAILURE() << before;
    }
  }
  EXPECT_GT(picks, 40);
  // 124 and 125 only open the pattern. No later pick leads back to them, so they must not turn up
  // among the sounds seen.
  EXPECT_EQ(seen, (std::set<int>{122, 123, 126}));

  // A sound still playing is left alone.
  log->take();
  // The last sound of the loop was started but not ended, so this update only moves it: one
  // position line and no play.
  c->updateSiren(DT);
  EXPECT_EQ(log->take(), (std::vector<std::string>{"pos " + str(g) + " " + str(c->siren)}));
}

TEST_F(Siren, TheSirenFollowsTheCopAndStops) {
  TO* c = cop();
  const int g = c->policeGroup;
  c->activateSiren(DT);
  c->prevWorldPos[0] = 3 * ONE;
  c->worldPos[0] = 3 * ONE + ONE / 8;
  c->worldPos[1] = 0;
  c->prevWorldPos[1] = 0;
  c->prevWorldPos[2] = c->worldPos[2] = 7 * ONE;
  c->updateSiren(DT);
  EXPECT_FLOAT_EQ(log->last[0], 3.125f);
  EXPECT_FLOAT_EQ(log->last[2], 7.0f);
  // The cop moved 0.125 in 33 ms, or 3.79 a second, and the factor of 2.5 makes that about 9.47.
  EXPECT_NEAR(log->last[3], 2.5 * 0.125 * 1000.0 / 33.0, 1e-3);
  EXPECT_FLOAT_EQ(log->last[5], 0.0f);
  const int s = c->siren;
  log->take();
  c->deactivateSiren();
  EXPECT_EQ(log->take(), (std::vector<std::string>{"stop " + str(g) + " " + str(s)}));
  EXPECT_EQ(c->siren, -1);
  // With the siren at -1 an update must stay silent, without even a position line, until it is
  // activated again.
  c->updateSiren(DT);
  EXPECT_TRUE(log->take().empty());
}

}  // namespace

// The track-object tests' setting: the game launched headless on the
// generated bundle (for the engine's tables and its seeded generator), a
// sound manager that records what it is asked, and a race-scene stand-in on
// a demo track that records the calls its objects make.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoTracks.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGameStandIn.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/JRandom.h"
#include "support/GameHarness.h"

namespace midp {
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};
}  // namespace midp

namespace trackobjtest {

constexpr int ONE = 1 << 16;
constexpr int F(double v) { return toFixed16(v); }
constexpr int DT = 33;
constexpr int T = DT << 6;  // 2112

inline std::string str(int a) { return std::to_string(a); }

// Records the sound calls (nothing is played).
class SoundLog : public MediaManager {
 public:
  SoundLog() : MediaManager(12) {}
  bool loadMedia(int g, int m, int) override {
    add("load " + str(g) + " " + str(m));
    return true;
  }
  void freeMedia(int g, int m) override { add("free " + str(g) + " " + str(m)); }
  void playMedia(int g, int m, int v) override { add("play " + str(g) + " " + str(m) + " " + str(v)); }
  void stopMedia(int g, int m) override { add("stop " + str(g) + " " + str(m)); }
  void setGroupVolume(int g, float v) override {
    MediaManager::setGroupVolume(g, v);
    add("volume " + str(g) + " " + str(static_cast<int>(v * 100.0f + 0.5f)));
  }
  void add(const std::string& l) { lines.push_back(l); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  int count(const std::string& l) const { return static_cast<int>(std::count(lines.begin(), lines.end(), l)); }
  std::vector<std::string> lines;
};

// The stand-in, recording the counter, pursuit and boost calls.
class RecordingScene : public SceneGameStandIn {
 public:
  explicit RecordingScene(NonUniformSpline* s) : SceneGameStandIn(s) {}
  void increaseCopCounter() override {
    add("cop+");
    SceneGameStandIn::increaseCopCounter();
  }
  void decreaseCopCounter() override {
    add("cop-");
    SceneGameStandIn::decreaseCopCounter();
  }
  void incCivCount() override {
    add("civ+");
    SceneGameStandIn::incCivCount();
  }
  void decCivCount() override {
    add("civ-");
    SceneGameStandIn::decCivCount();
  }
  void incLatCivCount() override {
    add("lat+");
    SceneGameStandIn::incLatCivCount();
  }
  void decLatCivCount() override {
    add("lat-");
    SceneGameStandIn::decLatCivCount();
  }
  void incRacerCount() override {
    add("racer+");
    SceneGameStandIn::incRacerCount();
  }
  void decRacerCount() override {
    add("racer-");
    SceneGameStandIn::decRacerCount();
  }
  void playerStoppedBoost() override {
    add("boost stopped");
    SceneGameStandIn::playerStoppedBoost();
  }
  void startSlipstreaming(TrackObject* o) override {
    add("slipstream " + str(o->getID()));
    SceneGameStandIn::startSlipstreaming(o);
  }
  void stopSlipstreaming() override {
    add("slipstream stop");
    SceneGameStandIn::stopSlipstreaming();
  }
  void stopPursuit(TrackObject* o) override {
    add("stop pursuit " + str(o->getID()));
    SceneGameStandIn::stopPursuit(o);
  }
  void signalCopDied(TrackObject* o) override {
    add("cop died " + str(o->getID()));
    SceneGameStandIn::signalCopDied(o);
  }
  int addBountyScore(int type) override {
    add("bounty " + str(type));
    return SceneGameStandIn::addBountyScore(type);
  }
  void destroyTrackObjectAssets(TrackObject* o) override {
    add("assets " + str(o->getID()));
    SceneGameStandIn::destroyTrackObjectAssets(o);
  }
  void add(const std::string& l) { lines.push_back(l); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  std::vector<std::string> lines;
};

class TrackObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { launch(); }
  void TearDown() override {
    delete scene;
    scene = nullptr;
    game.terminate();
  }

  // The game, the sound log and a stand-in on the circuit (or the sprint).
  void launch(bool circuit = true) {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    ASSERT_NE(engine, nullptr);
    delete engine->jukebox;
    engine->jukebox = nullptr;
    delete engine->mediaManager;
    engine->mediaManager = sounds = new SoundLog();
    // A car to race (a fresh career owns none), with its steering and
    // nitro as a race's start sets them.
    engine->rmsSetActiveCarIndex(0);
    engine->setCarNowRacingParameters();
    seed(12345);
    makeScene(circuit);
  }

  void makeScene(bool circuit) {
    makeScene(demodata::buildDemoSpline(circuit ? demodata::demoCircuit() : demodata::demoSprint()));
  }
  // A scene on a spline of the test's own (count 0: the scene takes it).
  void makeScene(NonUniformSpline* spline) {
    delete scene;
    scene = new RecordingScene(spline);
  }

  // An open strip along +z, a node every 10 units, with the given corner
  // ratings (a node per rating); flags and lighting by node when given.
  static NonUniformSpline* strip(const std::vector<int>& ratings, const std::vector<int>& flags = {},
                                 const std::vector<int>& lighting = {}) {
    auto* s = new NonUniformSpline();
    for (size_t i = 0; i < ratings.size(); ++i)
      s->addNode(0, 0, static_cast<int>(i) * 10 * ONE, ratings[i], i < flags.size() ? flags[i] : 0,
                 i < lighting.size() ? lighting[i] : 0, 0);
    s->buildSpline(false);
    return s;
  }

  // Gear tables of n gears.
  static midp::array<int> table(std::initializer_list<int> values) {
    midp::array<int> a(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) a[i++] = v;
    return a;
  }
  // Bands {0-4, 3-7, 6-10} with accelerations {2.0, 1.5, 1.0}.
  static void threeGears(TrackObject* o) {
    o->setNumGears(3);
    o->setGearData(table({2 * ONE, 3 * ONE / 2, ONE}), table({0, 3 * ONE, 6 * ONE}), table({4 * ONE, 7 * ONE, 10 * ONE}));
  }

  // The engine's generator and a copy of it in the same state.
  void seed(uint64_t s) {
    midp::JRandomTestAccess::seed(engine->random) = s;
    midp::JRandomTestAccess::seed(mirror) = s;
  }

  // The player's car at a distance, made through the stand-in.
  TrackObject* makePlayer(int distance = 100 << 16, int lateral = 0) {
    TrackObject* p = scene->createObject(TrackObject::TYPE_PLAYER, -1, distance, lateral);
    scene->playerCar = p;
    return p;
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  SoundLog* sounds = nullptr;
  RecordingScene* scene = nullptr;
  midp::JRandom mirror;
};

// Holds one reference for the test.
template <class T>
struct Held {
  explicit Held(T* p = nullptr) : p(p) {
    if (p) p->_incRef();
  }
  ~Held() {
    if (p) midp::DECREF(p);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
  T* p;
};

}  // namespace trackobjtest

/*
 * Drives AnimPlayerQuad through tables of calls and checks the animated value, the playing flag
 * and the current keyframe after them. Player binds one QuadMesh straight to a player, so the
 * timing rules are tested without a file, while QuadAnimations takes its players from data that
 * QuadFileWriter built and reaches them through the manager. Each Step acts on the state left by
 * the step before it, so the order within a case matters, and each case starts with a new Player.
 * Times are in milliseconds and positions in 16.16 fixed point.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QuadFixtures.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/QuadFileWriter.h"

namespace {

// One pixel in 16.16 fixed point. The poses in these tests come out as exact multiples or halves
// of it, so they are compared without a tolerance.
constexpr int PX = 1 << 16;

// One track on a quad's offset x: keyframes 0, 100 and 300 px, 200 ms from
// the first to the second and 100 ms from the second to the third.
struct Player {
  explicit Player(std::vector<int> durations = {200, 100, 0}, std::vector<int> values = {0, 100, 300})
      : quad(), player(nullptr, 7) {
    // The order matters: the attribute must exist before setupAttribute binds it to the quad, and
    // durations and values are indexed only after setNumKeyframes has been told how many there
    // are.
    player.setNumAttributes(1);
    player.setupAttribute(0, &quad, QuadMesh::OFFSET_X);
    // The durations alone decide the number of keyframes, so values must have at least as many
    // entries.
    player.setNumKeyframes(static_cast<int>(durations.size()));
    for (size_t k = 0; k < durations.size(); ++k) {
      player.durations[static_cast<int>(k)] = durations[k];
      player.attributes[0].values[static_cast<int>(k)] = values[k] * PX;
    }
  }
  // The player's attribute points at this quad. It is declared first so that it is built before
  // the player and destroyed after it.
  QuadMesh quad;
  AnimPlayerQuad player;
};

struct Step {
  std::function<void(AnimPlayerQuad&)> act;
  double px;  // offset x afterwards
  bool playing;
  int keyframe;  // getCurrentKeyframe afterwards
};

// The helpers capture their arguments by value because the lambdas run from the table, after the
// helper has returned.
auto update(int dt) {
  return [dt](AnimPlayerQuad& p) { p.update(dt); };
}
// Flag 1 loops and flag 2 restarts from the beginning of the range. With 0, a pose already inside
// the range is kept and the play stops at the range's end.
auto play(int flags) {
  return [flags](AnimPlayerQuad& p) { p.playAnim(flags); };
}
auto reverse(int flags) {
  return [flags](AnimPlayerQuad& p) { p.playAnimReverse(flags); };
}
auto playTo(int k) {
  return [k](AnimPlayerQuad& p) { p.playAnimTo(k); };
}
auto across(int flags, int a, int b) {
  return [=](AnimPlayerQuad& p) { p.playAnimAcross(flags, a, b); };
}
auto snapTime(int t) {
  return [t](AnimPlayerQuad& p) { p.snapToTime(t); };
}
auto snapFrame(int k) {
  return [k](AnimPlayerQuad& p) { p.snapToFrame(k); };
}

TEST(AnimPlayerQuad, PlaysRangesAsTheFlagsAndKeyframesSay) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In reverse the current keyframe is the one being left. From 300 px, 50 ms covers half of the
  // 100 ms segment and gives 200. The next 100 ms spend 50 reaching keyframe 1 and 50 of the 200
  // ms below it, so 100 - 25 = 75. Forwards in a loop, 350 ms is one pass of 300 plus 50, again a
  // quarter of the first segment: 25 px.
  const Case cases[] = {
      {"forward, interpolated, ends stopped on the last keyframe",
       {{play(0), 0, true, 0},
        {update(100), 50, true, 0},
        {update(100), 100, true, 1},
        {update(150), 300, false, 2},
        {update(100), 300, false, 2}}},
      {"a loop carries the overshoot into the first segment",
       {{play(1), 0, true, 0}, {update(350), 25, true, 0}, {update(200), 200, true, 1}}},
      {"a large dt walks every segment in one call",
       {{play(1), 0, true, 0},
        {update(300 * 7 + 50), 25, true, 0},
        {play(0), 25, true, 0},
        {update(10000), 300, false, 2}}},
      {"reverse from keyframe 0 jumps to the last keyframe first",
       {{reverse(0), 300, true, 2},
        {update(50), 200, true, 2},
        {update(100), 75, true, 1},
        {update(200), 0, false, 0},
        {reverse(0), 300, true, 2}}},
      {"a reverse loop carries into the last segment", {{reverse(1), 300, true, 2}, {update(350), 200, true, 2}}},
      {"to a keyframe behind a pose between keyframes",
       {{play(0), 0, true, 0},
        {update(250), 200, true, 1},
        {playTo(1), 200, true, 2},
        {update(25), 150, true, 2},
        {update(30), 100, false, 1}}},
      {"to a keyframe ahead",
       {{snapFrame(0), 0, false, 0},
        {playTo(2), 0, true, 0},
        {update(250), 200, true, 1},
        {update(60), 300, false, 2}}},
      {"to the keyframe the pose rests on only stops",
       {{play(0), 0, true, 0}, {update(200), 100, true, 1}, {playTo(1), 100, false, 1}, {update(50), 100, false, 1}}},
      {"playing forwards turns a reverse play round where it is",
       {{reverse(0), 300, true, 2},
        {update(50), 200, true, 2},
        {play(0), 200, true, 1},
        {update(50), 300, false, 2},
        {reverse(0), 300, true, 2},
        {play(2), 0, true, 0}}},
      {"across a range: a pose inside stays, restart jumps",
       {{play(0), 0, true, 0},
        {update(250), 200, true, 1},
        {across(0, 2, 0), 200, true, 2},
        {update(25), 150, true, 2},
        {across(2, 2, 0), 300, true, 2},
        {across(0, 0, 1), 0, true, 0},
        {update(300), 100, false, 1},
        {across(0, 1, 1), 100, false, 1}}},
      {"snapping to a negative time measures from the range's end",
       {{snapTime(-50), 200, false, 1},
        {snapTime(250), 200, false, 1},
        {snapTime(0), 0, false, 0},
        {snapTime(-1000), 0, false, 0}}},
      {"keyframes that do not exist are ignored",
       {{snapFrame(3), 0, false, 0},
        {playTo(-1), 0, false, 0},
        {across(0, 0, 3), 0, false, 0},
        {snapFrame(2), 300, false, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    int i = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(i++);
      s.act(p.player);
      // Each px in the table is a whole number, so the product is exact and the cast drops
      // nothing.
      EXPECT_EQ(p.quad.offsetX, static_cast<int>(s.px * PX));
      EXPECT_EQ(p.player.playing, s.playing);
      EXPECT_EQ(p.player.getCurrentKeyframe(), s.keyframe);
    }
  }
}

TEST(AnimPlayerQuad, SnappingToATimeKeepsTheRangeAndDirection) {
  Player p;
  // The range runs from keyframe 2 down to 0, so 50 ms before its end lies in the 200 ms segment,
  // a quarter of the way up from 0 px. Measuring from keyframe 2 instead would give 200 px.
  p.player.playAnimAcross(AnimPlayerQuad::RESTART, 2, 0);
  p.player.snapToTime(-50);  // 50 ms from the range's end, keyframe 0
  EXPECT_EQ(p.quad.offsetX, 25 * PX);
  EXPECT_TRUE(p.player.playing);
  EXPECT_TRUE(p.player.reverse);
  EXPECT_EQ(p.player.from, 2);
  EXPECT_EQ(p.player.to, 0);
}

TEST(AnimPlayerQuad, DegenerateTimingsAndSizesEnd) {
  // With no time in the whole range a loop could never use up dt, so the player has to end on the
  // last keyframe of its direction: 300 px forwards, 0 px in reverse.
  Player zero({0, 0, 0});
  zero.player.playAnim(1);
  zero.player.update(10);
  EXPECT_FALSE(zero.player.playing) << "a loop that lasts no time";
  EXPECT_EQ(zero.quad.offsetX, 300 * PX);
  zero.player.playAnimReverse(1);
  zero.player.update(10);
  EXPECT_FALSE(zero.player.playing);
  EXPECT_EQ(zero.quad.offsetX, 0);

  // A single keyframe has no segment to play: its value is applied by playAnim itself and the
  // player does not start, even with the loop flag.
  Player one({100}, {42});
  one.player.playAnim(1);
  EXPECT_FALSE(one.player.playing);
  EXPECT_EQ(one.quad.offsetX, 42 * PX);

  QuadMesh quad{};
  // With an attribute but no keyframes there is no value to apply, so each call must return
  // without reading one and leave alpha at its initial 0.
  AnimPlayerQuad none(nullptr, 0);
  none.setNumAttributes(1);
  none.setupAttribute(0, &quad, QuadMesh::ALPHA);
  none.playAnim(1);
  none.playAnimReverse(3);
  none.playAnimAcross(1, 0, 0);
  none.snapToTime(-5);
  none.update(10);
  EXPECT_FALSE(none.playing);
  EXPECT_EQ(quad.alpha, 0);
}

class QuadAnimations : public ::testing::Test, public quadtest::OverlayBundle {};

TEST_F(QuadAnimations, PlayersFromTheFileRebuildTheirQuads) {
  ASSERT_TRUE(putImage(0, quadtest::imageFile(2, 2, [](int, int) { return 0xFFFFFFFFu; })));
  QuadFileWriter w;
  w.addImage(0);
  w.addTexture(0, 0, 0, 0, 0, 0);
  // Group 0 owns meshes 0 and 1 and group 1 owns mesh 2, so animation 31 drives quads in both
  // groups and one can be loaded without the other.
  w.addGroup(-1, true, 0, 0, 0, 2);
  w.addGroup(-1, true, 0, 0, 2, 1);
  for (int i = 0; i < 3; ++i) {
    QuadFileWriter::Mesh m;
    m.group = i < 2 ? 0 : 1;
    m.x = 10;
    m.y = 10;
    m.width = 4;
    m.height = 4;
    w.addMesh(m);
  }
  // Each keyframe lists its duration and then one value per attribute, in the order of the
  // attribute list. Halfway through the 100 ms, offset y is 10 px, the width 6 px and alpha one
  // half.
  w.addAnimation(31, {{0, QuadMesh::OFFSET_Y}, {2, QuadMesh::WIDTH}, {0, QuadMesh::ALPHA}},
                 {{100, {0, 4 * PX, PX}}, {0, {20 * PX, 8 * PX, 0}}});
  w.addAnimation(32, {}, {{5, {}}, {5, {}}});
  ASSERT_TRUE(load(w.toByteArray()));
  ASSERT_EQ(quads.players.length, 2);
  AnimPlayerQuad* p = quads.players[0];
  EXPECT_EQ(p->id, 31);
  EXPECT_EQ(p->manager, &quads);
  EXPECT_EQ(p->attributes[1].mesh, &quads.meshes[2]);
  EXPECT_EQ(quads.players[1]->durations.length, 2);

  quads.loadQuads(0);
  quads.playAnim(0, 0);
  quads.updateAnim(0, 50);
  const float* t = quads.meshes[0].mesh->getTranslation();
  EXPECT_FLOAT_EQ(t[1], -20.0f);  // y 10 + offset 10, down
  EXPECT_EQ(quads.meshes[0].mesh->getAlphaFactorx(), PX / 2);
  EXPECT_FALSE(quads.meshes[0].dirty);
  EXPECT_EQ(quads.meshes[2].width, 6 * PX) << "an unloaded quad's record still moves";
  EXPECT_TRUE(quads.meshes[2].dirty);
  // Loading builds the mesh from the record as it stands, so the width animated earlier, 6, shows
  // without another update.
  quads.loadQuads(1);
  EXPECT_FLOAT_EQ(quads.meshes[2].mesh->getScale()[0], 6.0f);

  quads.stopAnim(0);
  quads.updateAnim(0, 50);
  EXPECT_EQ(quads.meshes[0].offsetY, 10 * PX);
  quads.playAnimTo(0, 1);
  quads.updateAnim(0, 50);
  EXPECT_EQ(quads.meshes[0].offsetY, 20 * PX);
  quads.playAnimReverse(0, 0);
  // Flag 2 restarts at keyframe 1, the start of this range, so the offset is 20 px before any time
  // passes.
  quads.playAnimAcross(0, 2, 1, 0);
  EXPECT_EQ(quads.meshes[0].offsetY, 20 * PX);

  // Reused on another quad.
  p->setMesh(&quads.meshes[1]);
  // The current pose reaches the new quad inside setMesh, with no update call: keyframe 1 holds
  // offset 20 px and alpha 0.
  EXPECT_EQ(quads.meshes[1].offsetY, 20 * PX);
  EXPECT_EQ(quads.meshes[1].alpha, 0);

  // Two players exist, so -1 and 2 are the nearest indices outside the array. The calls must do
  // nothing; there is no result to check beyond returning normally.
  for (int bad : {-1, 2}) {
    quads.playAnim(bad, 0);
    quads.playAnimReverse(bad, 0);
    quads.playAnimTo(bad, 0);
    quads.playAnimAcross(bad, 0, 0, 1);
    quads.updateAnim(bad, 10);
    quads.stopAnim(bad);
  }
}

}  // namespace

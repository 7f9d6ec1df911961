/*
 * Checks the 3D clip table and the player that runs on it. The first tests write clips to bytes,
 * read them back and feed in damaged input; the Player tests start and step clips and look at the
 * times that reach a RecordingNode. Clips are given in frames and the player works in time units
 * of 40 a frame, so frames 10-20 run from 400 to 800. The player starts only clips found in its
 * table, so the fixture reads the clip file before the player is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "iphone/generic/Anim3DFileWriter.h"
#include "iphone/generic/AnimPlayer3D.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Group.h"
#include "support/AppFolders.h"

namespace {

// A node that records the world time of every animate call: its one track
// samples the identity ramp value = time into a property it keeps.
class RecordingNode : public m3g::Group {
 public:
  // The property serves only to carry the sampled time back to the node.
  static constexpr int PROPERTY = m3g::AnimationProperty::ALPHA;

  // Two linear keyframes, 0 at time 0 and 1000000 at time 1000000, make the sampled value equal to
  // the time. The controller is needed because a track without one is inactive.
  RecordingNode() {
    auto* sequence = new m3g::KeyframeSequence();
    sequence->setInterpolation(m3g::KeyframeSequence::LINEAR);
    sequence->m_repeatMode = m3g::KeyframeSequence::CONSTANT;
    sequence->setKeyframeSize(2, 1);
    sequence->setDuration(1000000);
    sequence->setValidRange(0, 1);
    midp::array<float> v(1);
    v[0] = 0;
    sequence->setKeyframe(0, 0, v);
    v[0] = 1000000;
    sequence->setKeyframe(1, 1000000, v);
    auto* track = new m3g::AnimationTrack();
    track->setKeyframeSequence(sequence);
    track->setController(new m3g::AnimationController());
    track->setProperty(PROPERTY);
    addAnimationTrack(track);
  }

  void updateAnimationProperty(int property, const midp::array<float>& value) override {
    // The sample is a float, so it is rounded to the nearest whole time. It is not passed to the
    // base class; the node's own alpha stays as it was.
    if (property == PROPERTY) times.push_back(static_cast<int>(std::lround(value[0])));
  }

  std::vector<int> times;
};

// Clip 0: frames 10-20; clip 1: frames 0-9 with windows 0-5 (flags 1) and
// 4-9 (flags 6); clip 2: frame 5 alone; clip 3: frames 2-3 with a window of
// flags -128.
midp::array<signed char> clipFile() {
  Anim3DFileWriter w;
  w.addClip(10, 20);
  w.addClip(0, 9);
  w.addWindow(0, 5, 1);
  w.addWindow(4, 9, 6);
  w.addClip(5, 5);
  w.addClip(2, 3);
  w.addWindow(2, 2, 0x80);
  return w.toByteArray();
}

// A length shorter than the array presents the file as cut off at that byte.
bool read(AnimationManager3D& clips, midp::array<signed char>& bytes, int length) {
  return clips.readAnimFile(new midp::ByteArrayInputStream(bytes.elements(), length));
}

// The fixture holds one reference to the player, and the player holds the only one to node. Once a
// test gives the player another node, the node pointer must not be used again. TearDown runs
// before the members are destroyed, so clips outlives the player.
class Player : public testing::Test {
 protected:
  void SetUp() override {
    midp::array<signed char> bytes = clipFile();
    ASSERT_TRUE(read(clips, bytes, bytes.length));
    node = new RecordingNode();
    player = new AnimPlayer3D(clips);
    player->_incRef();
    player->setNode(node);
  }
  void TearDown() override { midp::DECREF(player); }

  AnimationManager3D clips;
  RecordingNode* node = nullptr;
  AnimPlayer3D* player = nullptr;
};

}  // namespace

TEST(Anim3DFile, WriterAndReaderAgree) {
  midp::array<signed char> bytes = clipFile();
  // Two bytes count the clips. Each of the 4 clips takes 6, for first frame, last frame and window
  // count, and each of the 3 windows takes 5, for first, last and one byte of flags: 41 in all.
  EXPECT_EQ(bytes.length, 2 + 4 * 6 + 3 * 5);
  AnimationManager3D clips;
  ASSERT_TRUE(read(clips, bytes, bytes.length));
  ASSERT_EQ(clips.getClipCount(), 4);
  struct Clip {
    int first, last;
    std::vector<int> windows;  // first, last, flags per window
  } expected[] = {{10, 20, {}}, {0, 9, {0, 5, 1, 4, 9, 6}}, {5, 5, {}}, {2, 3, {2, 2, -128}}};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(clips.clipStarts[c], expected[c].first);
    EXPECT_EQ(clips.clipEnds[c], expected[c].last);
    // Three numbers describe a window, so the six of clip 1 stand for two windows.
    int w = static_cast<int>(expected[c].windows.size()) / 3;
    ASSERT_EQ(clips.windowStarts[c].length, w);
    ASSERT_EQ(clips.windowEnds[c].length, w);
    ASSERT_EQ(clips.windowFlags[c].length, w);
    for (int i = 0; i < w; ++i) {
      EXPECT_EQ(clips.windowStarts[c][i], expected[c].windows[3 * i]);
      EXPECT_EQ(clips.windowEnds[c][i], expected[c].windows[3 * i + 1]);
      EXPECT_EQ(clips.windowFlags[c][i], expected[c].windows[3 * i + 2]);
    }
  }
}

TEST(Anim3DFile, DamagedFilesLeaveTheTableAlone) {
  midp::array<signed char> bytes = clipFile();
  AnimationManager3D clips;
  ASSERT_TRUE(read(clips, bytes, bytes.length));
  // Each shorter length is tried, so the cut falls in the middle of every kind of value, and the
  // four clips read before must survive each time.
  for (int length = 0; length < bytes.length; ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(read(clips, bytes, length));
    EXPECT_EQ(clips.getClipCount(), 4);
    EXPECT_EQ(clips.windowStarts[1].length, 2);
  }
  struct Case {
    const char* what;
    std::vector<signed char> file;
    bool ok;
    // Counts and frames are two bytes with the high byte first: 0, 1 is one clip, and 0x7F, 0x7F
    // claims 32639 entries where only a few bytes follow. An empty table is valid and replaces the
    // old one.
    int clips;
  } cases[] = {
      {"no clips", {0, 0}, true, 0},
      {"trailing bytes are ignored", {0, 1, 0, 1, 0, 2, 0, 0, 9, 9}, true, 1},
      {"negative clip count", {-1, -1}, false, 4},
      {"negative window count", {0, 1, 0, 1, 0, 2, -1, -1}, false, 4},
      {"window count beyond the bytes", {0, 1, 0, 1, 0, 2, 0x7F, 0x7F, 0, 0, 0, 0, 0}, false, 4},
      {"clip count beyond the bytes", {0x7F, 0x7F, 0, 1, 0, 2, 0, 0}, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table with four clips for each case tells the results apart: a refused file leaves 4,
    // an accepted one leaves its own count.
    AnimationManager3D fresh;
    ASSERT_TRUE(read(fresh, bytes, bytes.length));
    midp::array<signed char> file(static_cast<int>(c.file.size()));
    for (size_t i = 0; i < c.file.size(); ++i) file[static_cast<int>(i)] = c.file[i];
    EXPECT_EQ(read(fresh, file, file.length), c.ok);
    EXPECT_EQ(fresh.getClipCount(), c.clips);
  }
  EXPECT_FALSE(clips.readAnimFile(nullptr));
}

TEST(Anim3DFile, LoadsResourceOne) {
  testsupport::AppFolders folders;
  midp::array<signed char> bytes = clipFile();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.elements());
  ResourceManager rm;
  AnimationManager3D clips;
  // The file does not exist yet, so the first load has to fail.
  EXPECT_FALSE(clips.loadAnimFile(rm));
  ASSERT_TRUE(testsupport::writeFile(folders.bundle + "/anim3d.bin", testsupport::Bytes(p, p + bytes.length)));
  EXPECT_TRUE(clips.loadAnimFile(rm));
  EXPECT_EQ(clips.getClipCount(), 4);
}

TEST_F(Player, NewPlayerAndClass) {
  AnimPlayer3D fresh(clips);
  EXPECT_EQ(fresh.clip, -1);
  EXPECT_EQ(fresh.frameTime, 40);
  EXPECT_EQ(fresh.animTime, 0);
  EXPECT_EQ(fresh.speed, 128);
  EXPECT_EQ(fresh.flags, AnimPlayer3D::FLAG_VALID);
  EXPECT_EQ(fresh.node, nullptr);
  EXPECT_EQ(fresh.getWindowIndex(), -1);
  EXPECT_EQ(fresh.getWindowFlags(), 0);
  // With no clip started, time does not advance.
  fresh.updateAnim(100);
  EXPECT_EQ(fresh.animTime, 0);

  midp::Class* meta = player->getClass();
  // The class object is held while it is used and released at the end; the name is the caller's to
  // delete.
  meta->_incRef();
  midp::String* name = meta->getName();
  EXPECT_STREQ(name->c_str(), "game.AnimPlayer3D");
  delete name;
  EXPECT_EQ(meta->newInstance(), nullptr);
  midp::DECREF(meta);
}

TEST_F(Player, StartAnim) {
  struct Case {
    const char* what;
    int clip;
    bool restart, loop;
    int presetTime;  // animTime before the call, -1 to leave it
    int clipAfter, startTime, endTime, animTime, flags;
    // The cases run in order on one player, so each builds on the clip left by the one before. A
    // kept time is clamped to the clip: 900 becomes 800 and 100 becomes 400. Looping adds 4 to the
    // flags, 3 becoming 7, and a refused clip changes nothing, not even the loop setting.
    bool animates;
  } cases[] = {
      {"clip 0", 0, true, false, -1, 0, 400, 800, 400, 3, true},
      {"same clip without restart keeps the time", 0, false, true, 600, 0, 400, 800, 600, 7, true},
      {"same clip without restart clamps high", 0, false, false, 900, 0, 400, 800, 800, 3, true},
      {"same clip without restart clamps low", 0, false, false, 100, 0, 400, 800, 400, 3, true},
      {"same clip with restart", 0, true, true, 600, 0, 400, 800, 400, 7, true},
      {"another clip without restart starts it", 1, false, false, 600, 1, 0, 360, 0, 3, true},
      {"clip past the table", 4, true, true, 123, 1, 0, 360, 123, 3, false},
      {"negative clip", -1, true, true, 123, 1, 0, 360, 123, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.presetTime >= 0) player->animTime = c.presetTime;
    node->times.clear();
    player->startAnim(c.clip, c.restart, c.loop);
    EXPECT_EQ(player->clip, c.clipAfter);
    EXPECT_EQ(player->startTime, c.startTime);
    EXPECT_EQ(player->endTime, c.endTime);
    EXPECT_EQ(player->animTime, c.animTime);
    EXPECT_EQ(player->flags, c.flags);
    // A successful start animates the node once at the resulting time; a refused one leaves it
    // alone.
    EXPECT_EQ(node->times, c.animates ? std::vector<int>{c.animTime} : std::vector<int>{});
  }
  player->startAnim(0, true, false);
  // getAnimTime counts from the clip's start, so 400 reads as 0.
  EXPECT_EQ(player->getAnimTime(), 0);
}

TEST_F(Player, Playback) {
  struct Case {
    const char* what;
    int clip;
    bool loop;
    int speed;
    int from;  // animTime before the updates
    std::vector<int> dts;
    std::vector<int> animated;  // times given to the node
    // A step is dt * speed / 128, so 33 at speed 64 moves 16, from 400 to 416. A loop takes off
    // the clip's length of 400 once it is past the end: 790 + 30 = 820 becomes 420, while exactly
    // 800 stays. A step of 400 or more rests on the end. Without looping, the update that would
    // pass 800 animates there and stops, so later updates add no time.
    bool animating;
  } cases[] = {
      {"normal speed", 0, false, 128, 400, {33, 33}, {433, 466}, true},
      {"half speed", 0, false, 64, 400, {33}, {416}, true},
      {"double speed", 0, false, 256, 400, {10}, {420}, true},
      {"loop wraps past the end", 0, true, 128, 790, {30}, {420}, true},
      {"loop lands on the end", 0, true, 128, 790, {10}, {800}, true},
      {"loop step just under the clip", 0, true, 128, 790, {399}, {789}, true},
      {"loop step of the whole clip rests on the end", 0, true, 128, 790, {400, 1000}, {800, 800}, true},
      {"single-frame loop rests", 2, true, 128, 200, {50}, {200}, true},
      {"no loop stops on the last frame", 0, false, 128, 790, {30, 30}, {800}, false},
      {"no loop reaching the end exactly stops on the next update", 0, false, 128, 790, {10, 5}, {800, 800}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->startAnim(c.clip, true, c.loop);
    player->speed = c.speed;
    player->animTime = c.from;
    // startAnim has recorded a time of its own, which is dropped so that only the updates are
    // compared.
    node->times.clear();
    for (int dt : c.dts) player->updateAnim(dt);
    EXPECT_EQ(node->times, c.animated);
    EXPECT_EQ(player->isAnimating(), c.animating);
    // The last expected time is read here, so every case must list at least one.
    EXPECT_EQ(player->animTime, c.animated.back());
  }

  // Paused: no time passes and the node is left alone; resumed it goes on.
  player->startAnim(0, true, true);
  player->setAnimating(false);
  node->times.clear();
  player->updateAnim(100);
  EXPECT_TRUE(node->times.empty());
  player->setAnimating(true);
  player->updateAnim(100);
  EXPECT_EQ(node->times, std::vector<int>{500});

  node->times.clear();
  // setAnimTime counts from the clip's start, 400 + 40 = 440, whereas setAnimWorldTime takes 7 as
  // it is, without clamping it to the clip.
  player->setAnimTime(40);
  player->setAnimWorldTime(7);
  EXPECT_EQ(node->times, (std::vector<int>{440, 7}));
  EXPECT_EQ(player->getAnimTime(), 7 - 400);
}

TEST_F(Player, Windows) {
  struct Case {
    int clip;
    int time;
    int index, flags;
  } cases[] = {
      {1, 0, 0, 1},     {1, 159, 0, 1},   // frame 3
      {1, 160, 0, 7},                     // frame 4: both windows
      {1, 239, 0, 7},   {1, 240, 1, 6},   // frame 6
      {1, 360, 1, 6},   {1, 400, -1, 0},  // frame 10: past both
      {0, 500, -1, 0},                    // a clip without windows
      {3, 80, 0, -128},                   // flags are sign-extended
      {3, 120, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clip) + " at " + std::to_string(c.time));
    player->startAnim(c.clip, true, false);
    player->animTime = c.time;
    EXPECT_EQ(player->getWindowIndex(), c.index);
    EXPECT_EQ(player->getWindowFlags(), c.flags);
  }
  // On an invalid player the flags answer is -1, which differs from the 0 of a valid player
  // outside any window. getAnimTime gives 0 although the last case left it 40 past its clip's
  // start.
  player->flags = 0;  // not valid
  EXPECT_EQ(player->getWindowIndex(), -1);
  EXPECT_EQ(player->getWindowFlags(), -1);
  EXPECT_EQ(player->getAnimTime(), 0);
}

// The player takes one reference to its node and gives it up when the node is replaced or cleared.
// Setting the same node twice must leave the count at 2, one for the test and one for the player.
TEST_F(Player, NodeReferences) {
  EXPECT_EQ(node->getRefCount(), 1);
  auto* other = new RecordingNode();
  other->_incRef();
  player->setNode(other);
  EXPECT_EQ(other->getRefCount(), 2);
  player->setNode(other);
  EXPECT_EQ(other->getRefCount(), 2);
  player->setNode(nullptr);
  EXPECT_EQ(other->getRefCount(), 1);
  player->startAnim(0, true, false);  // animates nothing, harmlessly
  midp::DECREF(other);
}

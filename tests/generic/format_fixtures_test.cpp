// The engine's data files written byte by byte from their layouts, without
// the project's writers, and read by the project's readers: every field is
// checked, so a field that writer and reader both swap or misread shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/AnimationManager3D.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"
#include "support/BytesStream.h"

namespace {

// Big-endian bytes, written by hand.
struct Fixture {
  std::vector<unsigned char> bytes;
  // Keeps the low eight bits, so negative values go out in two's complement: -3 becomes 0xFD. Each
  // writer returns the fixture so that a record can be chained in file order.
  Fixture& u8(int v) {
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    return *this;
  }
  // The high byte goes first: -7 is written as 0xFF, 0xF9. Values from 0x8000 to 0xFFFF pass
  // through the same way, and whether they are signed is up to the reader.
  Fixture& s16(int v) { return u8(v >> 8).u8(v); }
  Fixture& s32(int v) { return u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); }
  Fixture& s16s(std::initializer_list<int> vs) {
    for (int v : vs) s16(v);
    return *this;
  }
  // Each call allocates a new stream, which the tests hand straight to a reader and do not keep.
  midp::InputStream* stream() const { return new testsupport::BytesStream(testsupport::arrayOf(bytes)); }
};

// Widening to int keeps the sign and lets arrays be compared with plain lists. For signed char it
// also makes a failure print numbers instead of characters.
std::vector<int> shorts(const midp::array<short>& a) { return std::vector<int>(a.elements(), a.elements() + a.length); }
std::vector<int> bytes(const midp::array<signed char>& a) {
  return std::vector<int>(a.elements(), a.elements() + a.length);
}

}  // namespace

// ---- "quads.bin"

class QuadFileFixture : public ::testing::Test, public testsupport::AppFolders {
 protected:
  QuadFileFixture() : quads(resources) {}
  // Declared before quads, which is constructed from it; members are built in this order and
  // destroyed in reverse.
  ResourceManager resources;
  QuadEffectManager quads;
};

// Sections follow one another without markers, so a field read with the wrong width shifts
// everything after it. Neighbouring fields mostly hold different values, some of them negative, so
// that a swap or a lost sign fails a check.
TEST_F(QuadFileFixture, EveryFieldOfEverySection) {
  Fixture f;
  // Only the number of modes is in the file; which blending each gets follows from its position,
  // ALPHA first and ALPHA_ADD second.
  f.u8(2);                                  // compositing modes
  // The count comes first, then one table index per image. The reader turns 5 and 188 into the
  // resource ids 154 and 325 checked below.
  f.s16(2).s16(5).s16(188);                 // images: QUAD_TEXTURE entries
  f.s16(2);                                 // textures: image, compositing, filter, u, v, uSpan, vSpan
  f.s16s({1, 1, 0, 3, 4, -5, 6});
  f.s16s({0, 0, 0, 700, -8, 9, -10});
  f.s16(3);                                 // groups: parent, visible, first child, children, first mesh, meshes
  // The visible byte is a flag: 1 and the 7 two lines down both read as true, 0 as false. Parent
  // -1 marks a group without a parent.
  f.s16(-1).u8(1).s16s({1, 2, 0, 1});
  f.s16(0).u8(0).s16s({3, 0, 1, 2});
  f.s16(0).u8(7).s16s({0, 0, 3, 0});
  f.s16(3);                                 // meshes
  // A mesh is nine 16-bit fields (group, texture, scope, layer, x, y, width, height, rotation), a
  // 32-bit alpha, an anchor byte and a visible byte. The anchor is not kept as a field to check
  // here; it shows in the final x and y.
  f.s16s({0, 1, 0x0102, -3, 0, 10, 101, -1, 45}).s32(0x00012345).u8(2).u8(1);
  f.s16s({1, 0, -1, 7, -20, -30, -1, 51, -90}).s32(65536).u8(4 | 32).u8(0);
  f.s16s({1, 1, 4, 0, 5, -6, 8, 9, 0}).s32(-1).u8(16).u8(9);
  f.s16(2);                                 // animations
  // The id and the attribute count, then a mesh index and an attribute code for each attribute,
  // here mesh 2 with ALPHA (4) and mesh 0 with ROTATION (5), and last the number of keyframes in
  // the next line's first byte.
  f.s16(0x1234).u8(2).s16(2).u8(4).s16(0).u8(5);
  // Two keyframes, each a duration followed by one value per attribute: 100, 65536, -5 and then
  // 0x01020304, 7, 0x7FFFFFFF.
  f.u8(2).s32(100).s32(65536).s32(-5).s32(0x01020304).s32(7).s32(0x7FFFFFFF);
  f.s16(-2).u8(0).u8(3).s32(1).s32(2).s32(3);  // no attributes: durations only
  // The screen size is needed while reading, because anchored positions and full-screen sizes are
  // resolved to pixels there.
  ASSERT_TRUE(quads.loadQuadData(f.stream(), 480, 320));

  ASSERT_EQ(quads.compositingModes.length, 2);
  EXPECT_EQ(quads.compositingModes[0]->getBlending(), m3g::CompositingMode::ALPHA);
  EXPECT_EQ(quads.compositingModes[1]->getBlending(), m3g::CompositingMode::ALPHA_ADD);

  ASSERT_EQ(quads.images.length, 2);
  EXPECT_EQ(quads.images[0].resourceId, 154);
  EXPECT_EQ(quads.images[1].resourceId, 325);
  for (int i = 0; i < 2; ++i) {
    // Reading the data loads no picture: the pointer is null, the use count zero, and the size and
    // repeat fields hold their initial values.
    EXPECT_EQ(quads.images[i].image, nullptr);
    EXPECT_EQ(quads.images[i].useCount, 0);
    EXPECT_EQ(quads.images[i].texelScale, 0.0f);
    EXPECT_EQ(quads.images[i].maxSide, -1);
    EXPECT_EQ(quads.images[i].repeatX, -1);
    EXPECT_EQ(quads.images[i].repeatY, -1);
  }

  // The filter is written as 0 in the file but 209 is expected, so this field is translated by the
  // reader, while the others are kept as written.
  struct TextureFields {
    int image, compositing, filter, u, v, uSpan, vSpan;
  } textures[] = {{1, 1, 209, 3, 4, -5, 6}, {0, 0, 209, 700, -8, 9, -10}};
  ASSERT_EQ(quads.textures.length, 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QuadTexture& t = quads.textures[i];
    const TextureFields& e = textures[i];
    EXPECT_EQ(t.image, e.image);
    EXPECT_EQ(t.compositing, e.compositing);
    EXPECT_EQ(t.filter, e.filter);
    EXPECT_EQ(t.u, e.u);
    EXPECT_EQ(t.v, e.v);
    EXPECT_EQ(t.uSpan, e.uSpan);
    EXPECT_EQ(t.vSpan, e.vSpan);
    EXPECT_EQ(t.useCount, 0);
  }

  struct GroupFields {
    int parent;
    bool visible;
    int firstChild, childCount, firstMesh, meshCount;
  } groups[] = {{-1, true, 1, 2, 0, 1}, {0, false, 3, 0, 1, 2}, {0, true, 0, 0, 3, 0}};
  ASSERT_EQ(quads.groups.length, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QuadGroup& g = quads.groups[i];
    const GroupFields& e = groups[i];
    // Only the record is filled in by loadQuadData; no scene group exists yet.
    EXPECT_EQ(g.group, nullptr);
    EXPECT_EQ(g.parent, e.parent);
    EXPECT_EQ(g.visible, e.visible);
    EXPECT_EQ(g.firstChild, e.firstChild);
    EXPECT_EQ(g.childCount, e.childCount);
    EXPECT_EQ(g.firstMesh, e.firstMesh);
    EXPECT_EQ(g.meshCount, e.meshCount);
  }

  // Positions in 16.16: anchor 2 centres x (240, less 0.5 for the odd width
  // 101); 4 | 32 measure from the right and bottom (460, 290 less 0.5 for
  // the odd height 51); 16 centres y (154 less 0.5). A width or height of -1
  // is the whole screen.
  struct MeshFields {
    // Rotation is widened to 16.16 like the sizes, so 45 becomes 45 << 16. Alpha is already 32
    // bits in the file and is taken unchanged, even when it is -1.
    int group, texture, scope, layer, x, y, width, height, rotation, alpha;
    bool visible;
  } meshes[] = {
      {0, 1, 0x0102, -3, 15695872, 655360, 101 << 16, 320 << 16, 45 << 16, 0x00012345, true},
      {1, 0, -1, 7, 460 << 16, 18972672, 480 << 16, 51 << 16, -90 * 65536, 65536, false},
      {1, 1, 4, 0, 5 << 16, 10059776, 8 << 16, 9 << 16, 0, -1, true},
  };
  ASSERT_EQ(quads.meshes.length, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QuadMesh& m = quads.meshes[i];
    const MeshFields& e = meshes[i];
    EXPECT_EQ(m.mesh, nullptr);
    EXPECT_EQ(m.group, e.group);
    EXPECT_EQ(m.texture, e.texture);
    // The pointer and the index must name the same texture, so the textures array has to stay in
    // place while meshes refer to it.
    EXPECT_EQ(m.textureRecord, &quads.textures[e.texture]);
    EXPECT_EQ(m.scope, e.scope);
    EXPECT_EQ(m.layer, e.layer);
    EXPECT_EQ(m.x, e.x);
    EXPECT_EQ(m.y, e.y);
    EXPECT_EQ(m.offsetX, 0);
    EXPECT_EQ(m.offsetY, 0);
    EXPECT_EQ(m.width, e.width);
    EXPECT_EQ(m.height, e.height);
    EXPECT_EQ(m.alpha, e.alpha);
    EXPECT_EQ(m.rotation, e.rotation);
    EXPECT_EQ(m.visible, e.visible);
  }

  ASSERT_EQ(quads.players.length, 2);
  const AnimPlayerQuad* a = quads.players[0];
  EXPECT_EQ(a->id, 0x1234);
  ASSERT_EQ(a->attributes.length, 2);
  EXPECT_EQ(a->attributes[0].mesh, &quads.meshes[2]);
  EXPECT_EQ(a->attributes[0].attribute, QuadMesh::ALPHA);
  EXPECT_EQ(a->attributes[1].mesh, &quads.meshes[0]);
  EXPECT_EQ(a->attributes[1].attribute, QuadMesh::ROTATION);
  ASSERT_EQ(a->durations.length, 2);
  EXPECT_EQ(a->durations[0], 100);
  EXPECT_EQ(a->durations[1], 0x01020304);
  ASSERT_EQ(a->attributes[0].values.length, 2);
  ASSERT_EQ(a->attributes[1].values.length, 2);
  // The file groups values by keyframe but the player stores them by attribute, so attribute 0
  // gets the second number of each keyframe (65536, 7) and attribute 1 the third (-5, 0x7FFFFFFF).
  EXPECT_EQ(a->attributes[0].values[0], 65536);
  EXPECT_EQ(a->attributes[1].values[0], -5);
  EXPECT_EQ(a->attributes[0].values[1], 7);
  EXPECT_EQ(a->attributes[1].values[1], 0x7FFFFFFF);
  const AnimPlayerQuad* b = quads.players[1];
  EXPECT_EQ(b->id, -2);
  EXPECT_EQ(b->attributes.length, 0);
  ASSERT_EQ(b->durations.length, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b->durations[k], k + 1);
}

// ---- "animdata.bin", "image.bin" and "color.bin"

class AnimFileFixture : public ::testing::Test {
 protected:
  // Runs before each test so that the static AnimationManager calls that take no data argument,
  // such as animGetNumFrames, answer from this object.
  void SetUp() override { AnimationManager::constructAnimationManager(data); }
  AnimationManagerData data;
};

TEST_F(AnimFileFixture, AnimationsFramesAndEveryPrimitivePayload) {
  Fixture f;
  // Animation 0: two frames.
  f.u8(2);
  // A frame starts with a 16-bit duration and a byte that counts its primitives, ten here. Each
  // primitive is a type byte whose value decides how many 16-bit words or bytes follow, so one
  // wrong payload length would misread the rest of the file.
  f.s16(258).u8(10);
  f.u8(0).s16s({5, 10, -20});          // sub-image 5 at (10, -20)
  f.u8(10).u8(200);                    // palette index, unsigned
  f.u8(4).s16s({1, 2, 3, 4});
  f.u8(7).s16s({-7, 0x7FFF});
  f.u8(9);                             // no payload
  f.u8(13);                            // unknown type: no payload
  f.u8(12).s16s({11, 12, 13, 14});
  f.u8(11).s16s({55, 300, -300});      // mirrored sub-image 55
  f.u8(8).s16s({-1, -2, -3, -4});
  f.u8(1).s16s({21, 22, 23, 24});
  f.s16(-7).u8(0);
  f.u8(0);                             // animation 1: no frames
  f.u8(1).s16(30000).u8(1).u8(6).s16s({0x0102, 0x0304, 0x0506, 0x0708});  // animation 2
  // The reader expects 24 animations with no count in front, so the empty ones must still be
  // written as a zero byte each.
  for (int a = 3; a < 23; ++a) f.u8(0);
  f.u8(1).s16(1).u8(0);  // animation 23: one empty frame
  ASSERT_TRUE(AnimationManager::readAnimFile(data, f.stream()));

  // The first frame is a running total, also for animations without frames. Animation 0 takes
  // frames 0 and 1, animation 1 is empty at 2, animation 2 takes frame 2, and from animation 3 on
  // the total is 3, which is the frame animation 23 uses.
  std::vector<int> frameCounts(24, 0), firstFrames(24, 3);
  frameCounts[0] = 2;
  frameCounts[2] = 1;
  frameCounts[23] = 1;
  firstFrames[0] = 0;
  firstFrames[1] = firstFrames[2] = 2;
  EXPECT_EQ(bytes(data.frameCounts), frameCounts);
  EXPECT_EQ(shorts(data.firstFrames), firstFrames);
  std::vector<int> durations = shorts(data.durations);
  std::vector<int> counts = bytes(data.primitiveCounts);
  std::vector<int> firsts = shorts(data.firstPrimitives);
  // The array has a fixed size, larger than the four frames in this file; the entries behind them
  // stay 0.
  ASSERT_EQ(durations.size(), 189u);
  EXPECT_EQ(std::vector<int>(durations.begin(), durations.begin() + 5), (std::vector<int>{258, -7, 30000, 1, 0}));
  EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 5), (std::vector<int>{10, 0, 1, 0, 0}));
  // These are offsets into primitiveWords, not primitive numbers. The ten primitives of frame 0
  // take 4+2+5+3+1+1+5+4+5+5 = 35 words, the empty frame 1 adds none, and the five words of frame
  // 2 bring the next start to 40.
  EXPECT_EQ(std::vector<int>(firsts.begin(), firsts.begin() + 4), (std::vector<int>{0, 35, 35, 40}));
  std::vector<int> words = shorts(data.primitiveWords);
  ASSERT_EQ(words.size(), 1502u);
  // Each primitive keeps its type as the first word. Types 0 and 11 are reordered: the file has
  // the sub-image before x and y, and the array has it after them.
  std::vector<int> expected = {
      0,  10, -20, 5,           // x, y, then the sub-image
      10, 200,                  //
      4,  1,  2,   3,  4,       //
      7,  -7, 0x7FFF,           //
      9,                        //
      13,                       //
      12, 11, 12,  13, 14,      //
      11, 300, -300, 55,        //
      8,  -1, -2,  -3, -4,      //
      1,  21, 22,  23, 24,      //
      6,  0x0102, 0x0304, 0x0506, 0x0708,
  };
  EXPECT_EQ(std::vector<int>(words.begin(), words.begin() + 40), expected);
  EXPECT_EQ(words[40], 0);
  EXPECT_EQ(AnimationManager::animGetNumFrames(0), 2);
  EXPECT_EQ(AnimationManager::animFrameGetDuration(0, 1), -7);
  EXPECT_EQ(AnimationManager::animFrameGetDuration(2, 0), 30000);
}

TEST_F(AnimFileFixture, EverySubimageRecord) {
  Fixture f;
  // The y and width values lie above 0x7FFF, so a signed read would turn them negative: 0x8000
  // must come back as 32768.
  for (int i = 0; i < 56; ++i) f.s16s({i % 11, 1000 + i, 0x8000 + i, 0xFFFF - i, 3 * i});
  ASSERT_TRUE(AnimationManager::readSubimageFile(data, f.stream()));
  for (int i = 0; i < 56; ++i) {
    SCOPED_TRACE(i);
    const AnimSubimage& s = data.subimages[i];
    EXPECT_EQ(s.slot, i % 11);
    EXPECT_EQ(s.x, 1000 + i);
    EXPECT_EQ(s.y, 0x8000 + i);  // unsigned
    EXPECT_EQ(s.width, 0xFFFF - i);
    EXPECT_EQ(s.height, 3 * i);
  }
}

TEST_F(AnimFileFixture, PaletteIsTheFileAsRead) {
  Fixture f;
  // The pattern wraps at 256, from index 37 on (262 becomes 6), so bytes above 127 and wrapped
  // ones are both covered. The masks in the checks make the comparison independent of the
  // element's sign.
  for (int i = 0; i < 402; ++i) f.u8(i * 7 + 3);
  ASSERT_TRUE(AnimationManager::readColorsFile(data, f.stream()));
  ASSERT_EQ(data.palette.length, 402);
  for (int i = 0; i < 402; ++i) EXPECT_EQ(data.palette[i] & 0xFF, (i * 7 + 3) & 0xFF) << i;
  // Colour 2 is bytes 6, 7 and 8.
  EXPECT_EQ(data.palette[6] & 0xFF, 45);
  EXPECT_EQ(data.palette[8] & 0xFF, 59);
}

// ---- "anim3d.bin"

TEST(Anim3DFileFixture, ClipsAndWindows) {
  Fixture f;
  f.s16(3);
  f.s16s({10, 20, 0});                                // no windows
  f.s16s({300, 0x1234, 2});                           // two windows
  // A window is a 16-bit start, a 16-bit end and one flags byte. The odd size means a wrong flags
  // width would throw off the second window and the clip after it.
  f.s16s({0, 5}).u8(0x81).s16s({4, 9}).u8(0x02);
  // The window runs from 7 to -1, outside the clip's order, to show that the reader stores the
  // numbers as they are and neither sorts nor clamps them.
  f.s16s({-7, 7, 1}).s16s({7, -1}).u8(0x40);
  AnimationManager3D clips;
  ASSERT_TRUE(clips.readAnimFile(f.stream()));
  ASSERT_EQ(clips.getClipCount(), 3);
  EXPECT_EQ(shorts(clips.clipStarts), (std::vector<int>{10, 300, -7}));
  EXPECT_EQ(shorts(clips.clipEnds), (std::vector<int>{20, 0x1234, 7}));
  ASSERT_EQ(clips.windowStarts.length, 3);
  // A clip without windows still has its own empty arrays, so the index of a clip is the same in
  // all the lists.
  EXPECT_EQ(clips.windowStarts[0].length, 0);
  EXPECT_EQ(clips.windowEnds[0].length, 0);
  EXPECT_EQ(clips.windowFlags[0].length, 0);
  EXPECT_EQ(shorts(clips.windowStarts[1]), (std::vector<int>{0, 4}));
  EXPECT_EQ(shorts(clips.windowEnds[1]), (std::vector<int>{5, 9}));
  EXPECT_EQ(bytes(clips.windowFlags[1]), (std::vector<int>{-127, 2}));  // signed bytes
  EXPECT_EQ(shorts(clips.windowStarts[2]), (std::vector<int>{7}));
  EXPECT_EQ(shorts(clips.windowEnds[2]), (std::vector<int>{-1}));
  EXPECT_EQ(bytes(clips.windowFlags[2]), (std::vector<int>{0x40}));
}

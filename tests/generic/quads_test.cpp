/*
 * Quads files are built with QuadFileWriter, read by a QuadEffectManager, and its records and
 * scene nodes are then inspected directly, without drawing. Reading a file only fills the tables
 * of images, textures, groups and quads; loadQuads later builds the nodes and reads images, and
 * freeQuads takes them away again. Much of the checking concerns that second stage: which nodes
 * exist, how often images are read, and how use counts fall to zero. Calls that place, show or
 * retexture a quad are tried both before and after loading, since the records outlive the nodes.
 * The last test runs loading against a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QuadFixtures.h"
#include "iphone/generic/QuadFileWriter.h"
#include "iphone/microedition/m3g/Appearance.h"

namespace {

using quadtest::OverlayBundle;
using Mesh = QuadFileWriter::Mesh;

// Places and sizes go into the file as whole pixels and come out as 16.16, so expected values are
// multiplied by ONE. Alpha is 16.16 in the file already.
constexpr int ONE = 1 << 16;

Mesh quad(int group, int texture, int x, int y, int w, int h, int anchor = 0) {
  Mesh m;
  m.group = group;
  m.texture = texture;
  m.x = x;
  m.y = y;
  m.width = w;
  m.height = h;
  m.anchor = anchor;
  return m;
}

// Images 0 (64 x 32) and 1 (16 x 16); textures 0 whole image 0, 1 a region
// of it, 2 that region mirrored both ways, 3 whole image 1 added.
void addTextures(QuadFileWriter& w) {
  w.addImage(0);
  w.addImage(1);
  w.addTexture(0, 0, 0, 0, 0, 0);
  w.addTexture(0, 0, 8, 4, 16, 8);
  w.addTexture(0, 0, 8, 4, -16, -8);
  w.addTexture(1, 1, 0, 0, 0, 0);
}

class Overlay : public ::testing::Test, public OverlayBundle {
 protected:
  void SetUp() override {
    ASSERT_TRUE(putImage(0, quadtest::imageFile(64, 32, [](int, int) { return 0xFF0000FFu; })));
    ASSERT_TRUE(putImage(1, quadtest::imageFile(16, 16, [](int, int) { return 0x00FF00FFu; })));
  }

  // Group 0 (top level, quads 0-1, child group 1), group 1 (quad 2, child
  // group 2), group 2 (quad 3), group 3 (top level, hidden, quad 4).
  midp::array<signed char> tree() {
    QuadFileWriter w;
    addTextures(w);
    // The arguments are parent, visibility, first child, child count, first quad and quad count.
    // The quads added below must follow these ranges, because a range that takes in another
    // group's quad is refused.
    w.addGroup(-1, true, 1, 1, 0, 2);
    w.addGroup(0, true, 2, 1, 2, 1);
    w.addGroup(1, true, 0, 0, 3, 1);
    w.addGroup(-1, false, 0, 0, 4, 1);
    w.addMesh(quad(0, 0, 100, 100, 100, 40));
    w.addMesh(quad(0, 1, 10, 20, 3, 5));
    w.addMesh(quad(1, 3, 50, 60, 16, 16));
    w.addMesh(quad(2, 3, 70, 80, 16, 16));
    w.addMesh(quad(3, 2, 0, 0, 10, 10));
    return w.toByteArray();
  }

  // Null while the quad is not loaded, so tests use it to see what a load or a free reached.
  m3g::Node* node(int mesh) { return quads.meshes[mesh].mesh; }
  static std::vector<float> translation(const m3g::Node* n) {
    const float* t = n->getTranslation();
    return {t[0], t[1], t[2]};
  }
  static std::vector<float> scale(const m3g::Node* n) {
    const float* s = n->getScale();
    return {s[0], s[1], s[2]};
  }
};

TEST_F(Overlay, PlacementFollowsAnchorsNegativeSizesAndOddSizes) {
  struct Case {
    const char* name;
    Mesh mesh;
    double x, y, width, height;
  };
  // Worked on a 480 x 320 screen. Right and bottom anchors add the screen size: 480 - 20 = 460 and
  // 320 - 10 = 310. Centre anchors add 240 and 160. A negative size is the screen size plus 1 plus
  // the value: 480 + 1 - 10 = 471 and 320 + 1 - 21 = 300. An odd size moves the centre back by
  // half a pixel, which is why width 471 gives x -0.5 while height 300 leaves y at 0.
  const Case cases[] = {
      {"full screen", quad(0, 0, 240, 160, -1, -1), 240, 160, 480, 320},
      {"from the right and bottom edges", quad(0, 0, -20, -10, 40, 20, 4 | 32), 460, 310, 40, 20},
      {"centred, odd width", quad(0, 0, 0, 0, 101, 20, 2 | 16), 239.5, 160, 101, 20},
      {"odd height", quad(0, 0, 5, 6, 8, 7), 5, 5.5, 8, 7},
      {"negative width counts from the screen", quad(0, 0, 0, 0, -10, -21), -0.5, 0, 471, 300},
      {"centre bits win over the edge bits", quad(0, 0, 1, 2, 2, 2, 2 | 4 | 16 | 32), 241, 162, 2, 2},
      {"other bits are ignored", quad(0, 0, 1, 2, 2, 2, 1 | 8 | 64), 1, 2, 2, 2},
  };
  QuadFileWriter w;
  addTextures(w);
  w.addGroup(-1, true, 0, 0, 0, static_cast<int>(std::size(cases)));
  for (const Case& c : cases) w.addMesh(c.mesh);
  Mesh turned = quad(0, 0, 0, 0, 2, 2);
  turned.rotation = -45;
  turned.alpha = ONE / 2;
  // This eighth quad names group 0 but lies after the group's range of seven. The load is still
  // expected to succeed, so its record can be checked too.
  w.addMesh(turned);
  ASSERT_TRUE(load(w.toByteArray()));

  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QuadMesh& m = quads.meshes[i];
    EXPECT_EQ(m.x, static_cast<int>(cases[i].x * ONE));
    EXPECT_EQ(m.y, static_cast<int>(cases[i].y * ONE));
    EXPECT_EQ(m.width, static_cast<int>(cases[i].width * ONE));
    EXPECT_EQ(m.height, static_cast<int>(cases[i].height * ONE));
    EXPECT_EQ(m.offsetX, 0);
    // The link to the texture record is already there after reading the file, before any quad is
    // loaded.
    EXPECT_EQ(m.textureRecord, &quads.textures[0]);
  }
  const QuadMesh& last = quads.meshes[std::size(cases)];
  EXPECT_EQ(last.rotation, -45 * ONE);
  EXPECT_EQ(last.alpha, ONE / 2);
}

TEST_F(Overlay, EveryShortReadAndEveryBadCountOrIndexLeavesTheOverlayEmpty) {
  midp::array<signed char> good = tree();
  // A sound file with one group and one quad. Each case adds or changes one thing in a copy of it,
  // so the refusal can be traced to that edit.
  QuadFileWriter base;
  addTextures(base);
  base.addGroup(-1, true, 0, 0, 0, 1);
  base.addMesh(quad(0, 0, 0, 0, 2, 2));

  using Edit = std::function<void(QuadFileWriter&)>;
  struct Case {
    const char* name;
    Edit edit;
  };
  const Case cases[] = {
      {"three compositing modes", [](QuadFileWriter& w) { w.setCompositingModes(3); }},
      {"negative compositing modes", [](QuadFileWriter& w) { w.setCompositingModes(-1); }},
      {"image past the table", [](QuadFileWriter& w) { w.addImage(189); }},
      {"negative image", [](QuadFileWriter& w) { w.addImage(-1); }},
      {"texture of a missing image", [](QuadFileWriter& w) { w.addTexture(2, 0, 0, 0, 0, 0); }},
      {"texture of a missing compositing mode",
       [](QuadFileWriter& w) {
         // With one mode only index 0 is left, so mode 1 no longer exists.
         w.setCompositingModes(1);
         w.addTexture(0, 1, 0, 0, 0, 0);
       }},
      {"filter past its table", [](QuadFileWriter& w) { w.addTexture(0, 0, 0, 0, 0, 0, 1); }},
      {"parent past the groups", [](QuadFileWriter& w) { w.addGroup(5, true, 0, 0, 0, 0); }},
      {"parents in a ring",
       [](QuadFileWriter& w) {
         // The new groups are 1 and 2. Each is the other's parent and only child, so the child
         // ranges agree with the parents and only the ring is wrong.
         w.addGroup(2, true, 2, 1, 0, 0);
         w.addGroup(1, true, 1, 1, 0, 0);
       }},
      {"child range past the groups", [](QuadFileWriter& w) { w.addGroup(-1, true, 1, 5, 0, 0); }},
      {"child of another parent", [](QuadFileWriter& w) { w.addGroup(-1, true, 0, 1, 0, 0); }},
      {"group outside its parent's child range", [](QuadFileWriter& w) { w.addGroup(0, true, 0, 0, 0, 0); }},
      {"negative child count", [](QuadFileWriter& w) { w.addGroup(-1, true, 0, -1, 0, 0); }},
      {"quad range past the quads", [](QuadFileWriter& w) { w.addGroup(-1, true, 0, 0, 0, 2); }},
      {"quad of another group", [](QuadFileWriter& w) { w.addGroup(-1, true, 0, 0, 0, 1); }},
      {"quad of a missing group", [](QuadFileWriter& w) { w.addMesh(quad(7, 0, 0, 0, 2, 2)); }},
      {"quad of a missing texture", [](QuadFileWriter& w) { w.addMesh(quad(0, 9, 0, 0, 2, 2)); }},
      {"animation of a missing quad",
       [](QuadFileWriter& w) {
         // The base file has only quad 0, so quad 1 is missing.
         w.addAnimation(0, {{1, 0}}, {{10, {0}}});
       }},
      {"animation of attribute 6",
       [](QuadFileWriter& w) {
         w.addAnimation(0, {{0, 6}}, {{10, {0}}});
       }},
      {"negative duration",
       [](QuadFileWriter& w) {
         w.addAnimation(0, {{0, 4}}, {{-1, {0}}, {0, {0}}});
       }},
      {"128 tracks",
       [](QuadFileWriter& w) {
         w.addAnimation(0, std::vector<QuadFileWriter::Track>(128, {0, 0}), {});
       }},
      {"128 keyframes",
       [](QuadFileWriter& w) {
         w.addAnimation(0, {}, std::vector<QuadFileWriter::Keyframe>(128, {1, {}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuadFileWriter w = base;
    c.edit(w);
    QuadEffectManager fresh(resources);
    EXPECT_FALSE(fresh.loadQuadData(new quadtest::BytesStream(w.toByteArray()), 480, 320));
    // Lengths cannot be negative, so a sum of 0 means that all four tables are empty.
    EXPECT_EQ(fresh.groups.length + fresh.meshes.length + fresh.textures.length + fresh.players.length, 0);
    // After a refused file the manager must still take calls: the load finds no group 0 and the
    // hit test answers false.
    fresh.loadQuads(0);
    EXPECT_FALSE(fresh.isPointWithinMesh(0, 0, 0, 0, 0));
  }
  // The good file is cut after every possible number of bytes, from none to all but one. Each cut
  // must be refused, so no byte at the end is optional.
  for (int n = 0; n < good.length; ++n) {
    midp::array<signed char> prefix(n);
    for (int i = 0; i < n; ++i) prefix[i] = good[i];
    QuadEffectManager fresh(resources);
    EXPECT_FALSE(fresh.loadQuadData(new quadtest::BytesStream(prefix), 480, 320)) << n << " bytes";
    EXPECT_EQ(fresh.meshes.length, 0) << n << " bytes";
  }

  // A damaged file after a good one keeps the good one, and what it loaded.
  ASSERT_TRUE(load(good));
  quads.loadQuads(0);
  EXPECT_FALSE(load(midp::array<signed char>()));
  EXPECT_EQ(quads.meshes.length, 5);
  EXPECT_NE(node(0), nullptr);
  EXPECT_FALSE(quads.loadQuadData(nullptr, 480, 320));
}

TEST_F(Overlay, LoadingAChildLoadsItsAncestorsNodesButNotTheirQuads) {
  ASSERT_TRUE(load(tree()));
  ASSERT_NE(quads.world, nullptr);
  // Group 2 sits two levels down, so the nodes of groups 1 and 0 are needed to hang it into the
  // world.
  quads.loadQuads(2);
  ASSERT_NE(quads.groups[0].group, nullptr);
  ASSERT_NE(quads.groups[1].group, nullptr);
  EXPECT_EQ(quads.groups[0].group->getParent(), quads.world);
  EXPECT_EQ(quads.groups[1].group->getParent(), quads.groups[0].group);
  EXPECT_EQ(node(0), nullptr);
  EXPECT_EQ(node(2), nullptr);
  ASSERT_NE(node(3), nullptr);
  EXPECT_EQ(node(3)->getParent(), quads.groups[2].group);

  // Loading from the top fills in the quads skipped before and goes down into the child groups,
  // but not into group 3, which is a separate top-level group.
  quads.loadQuads(0);
  for (int m = 0; m < 4; ++m) EXPECT_NE(node(m), nullptr) << m;
  EXPECT_EQ(node(4), nullptr);
  // Quads 2 and 3 share image 1, and quads 0 and 1 share image 0, so four loaded quads cost two
  // reads.
  EXPECT_EQ(quadtest::g_imageReads, 2);

  // The loaded node carries the record's place, size and alpha.
  EXPECT_EQ(translation(node(0)), (std::vector<float>{100, -100, 0}));
  EXPECT_EQ(scale(node(0)), (std::vector<float>{100, 40, 0}));
  EXPECT_EQ(node(0)->getScope(), 1);
  EXPECT_EQ(node(0)->getAlphaFactorx(), ONE);
  EXPECT_EQ(quads.meshes[0].vertexBuffer, static_cast<m3g::Mesh*>(node(0))->getVertexBuffer());

  quads.loadQuads(3);
  // Group 3 is hidden in the file while its quad is not: the two flags are kept apart, and neither
  // query combines them.
  EXPECT_FALSE(quads.getGroupVisible(3));
  EXPECT_TRUE(quads.getMeshVisible(4));
  quads.setGroupVisible(3, true);
  quads.setMeshVisible(4, false);
  EXPECT_TRUE(quads.getGroupVisible(3));
  EXPECT_FALSE(quads.getMeshVisible(4));
  // Indices outside the tables are ignored by the setters, and the query answers false.
  quads.setGroupVisible(-1, false);
  quads.setMeshVisible(99, false);
  EXPECT_FALSE(quads.getGroupVisible(99));
}

TEST_F(Overlay, ImagesAreReadOnceAndAgainOnlyAfterTheirLastQuadWasFreed) {
  ASSERT_TRUE(load(tree()));
  quads.loadQuads(0);
  quads.loadQuads(3);
  EXPECT_EQ(quadtest::g_imageReads, 2);
  // Uses are counted on two levels: an image counts its loaded textures, and a texture counts its
  // loaded quads. Texture 3 therefore has 2, from quads 2 and 3.
  EXPECT_EQ(quads.images[0].useCount, 3);  // textures 0, 1 and 2
  EXPECT_EQ(quads.textures[3].useCount, 2);
  // The longer side of the 64 x 32 image is the unit for both axes: 64 / 64 = 1 across and 64 / 32
  // = 2 down.
  EXPECT_EQ(quads.images[0].maxSide, 64);
  EXPECT_EQ(quads.images[0].repeatX, 1);
  EXPECT_EQ(quads.images[0].repeatY, 2);
  EXPECT_FLOAT_EQ(quads.images[0].texelScale, 1.0f / 64);

  quads.freeQuads(1);  // quads 2 and 3: image 1 had no other user
  EXPECT_EQ(quads.groups[1].group, nullptr);
  EXPECT_EQ(quads.groups[2].group, nullptr);
  EXPECT_EQ(quads.meshes[2].mesh, nullptr);
  EXPECT_EQ(quads.meshes[2].vertexBuffer, nullptr);
  EXPECT_EQ(quads.textures[3].texture, nullptr);
  EXPECT_EQ(quads.images[1].image, nullptr);
  EXPECT_NE(quads.images[0].image, nullptr);
  // Only the group's own two quads are left under it, as the node of group 1 was detached.
  EXPECT_EQ(quads.groups[0].group->getChildCount(), 2);

  quads.loadQuads(1);
  // Image 1 had been dropped, so it is read again, while image 0 stayed in use and is not.
  EXPECT_EQ(quadtest::g_imageReads, 3);
  quads.freeQuads(0);
  quads.freeQuads(3);
  EXPECT_EQ(quads.images[0].image, nullptr);
  EXPECT_EQ(quads.images[0].useCount, 0);
  EXPECT_EQ(quads.world->getChildCount(), 1);  // the camera
  // Freeing a group that is already free must be harmless.
  quads.freeQuads(0);
}

TEST_F(Overlay, BudgetCountsOnlyLoadsThatReadANewImage) {
  QuadFileWriter w;
  addTextures(w);
  w.addGroup(-1, true, 1, 1, 0, 4);
  w.addGroup(0, true, 0, 0, 4, 1);
  w.addMesh(quad(0, 0, 0, 0, 2, 2));  // reads image 0
  w.addMesh(quad(0, 1, 0, 0, 2, 2));  // image 0 again
  w.addMesh(quad(0, 3, 0, 0, 2, 2));  // reads image 1
  w.addMesh(quad(0, 0, 0, 0, 2, 2));
  w.addMesh(quad(1, 3, 0, 0, 2, 2));
  ASSERT_TRUE(load(w.toByteArray()));

  // The budget is one new image. Quad 0 uses it up and the call stops there, even though quad 1
  // would need no read. False means there is more to load, so the caller repeats the call.
  EXPECT_FALSE(quads.loadQuads(0, 1));
  EXPECT_NE(node(0), nullptr);
  EXPECT_EQ(node(1), nullptr);
  EXPECT_FALSE(quads.loadQuads(0, 1));  // quad 1 is free, quad 2 reads image 1
  EXPECT_NE(node(2), nullptr);
  EXPECT_EQ(node(3), nullptr);
  EXPECT_EQ(quads.groups[1].group, nullptr);
  // Both images are present now, so the rest, including the child group, loads without touching
  // the budget.
  EXPECT_TRUE(quads.loadQuads(0, 1));
  EXPECT_NE(node(3), nullptr);
  EXPECT_NE(node(4), nullptr);
  EXPECT_EQ(quadtest::g_imageReads, 2);
}

TEST_F(Overlay, TextureCoordinatesCoverTheRegionAndMirrorNegativeSpans) {
  ASSERT_TRUE(load(tree()));
  quads.loadQuads(0);
  quads.loadQuads(3);
  struct Case {
    int texture;
    std::vector<short> coords;  // (left, bottom), (right, bottom), (left, top), (right, top)
  };
  // Coordinates count in 64ths for image 0, with t growing upwards and each pixel row worth 2, as
  // the image is half as high as it is wide. Texture 1 starts at x 8, y 4 and spans 16 x 8: s runs
  // from 8 to 24, the top is 64 - 2 x 4 = 56 and the bottom is 64 - 2 x 12 = 40. Texture 2 has the
  // same numbers with left and right, and top and bottom, exchanged.
  const Case cases[] = {
      {0, {0, 0, 64, 0, 0, 64, 64, 64}},
      {1, {8, 40, 24, 40, 8, 56, 24, 56}},
      {2, {24, 56, 8, 56, 24, 40, 8, 40}},
      {3, {0, 0, 16, 0, 0, 16, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    ASSERT_NE(quads.textures[c.texture].texCoords, nullptr);
    std::vector<short> got(8);
    quads.textures[c.texture].texCoords->get(0, 4, got.data());
    EXPECT_EQ(got, c.coords);
    EXPECT_EQ(quads.textures[c.texture].texture->getImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    EXPECT_EQ(quads.textures[c.texture].texture->getLevelFilter(), m3g::Texture2D::FILTER_NEAREST);
  }
  float scaleBias[4];
  ASSERT_NE(quads.meshes[0].vertexBuffer->getTexCoords(0, scaleBias), nullptr);
  // The scale turns the largest coordinate, 64, into 1.0.
  EXPECT_FLOAT_EQ(scaleBias[0], 1.0f / 64);
}

TEST_F(Overlay, ChangingATextureSwapsRegionAndModeAndCountsUses) {
  ASSERT_TRUE(load(tree()));
  // Unloaded: only the index changes, and the load uses the new region.
  quads.setMeshTexture(4, 3);
  EXPECT_EQ(quads.meshes[4].texture, 3);
  // Uses are counted for loaded quads only, so the change has no effect on the count yet.
  EXPECT_EQ(quads.textures[3].useCount, 0);
  quads.loadQuads(3);
  EXPECT_EQ(quads.textures[3].useCount, 1);
  EXPECT_EQ(quads.textures[2].useCount, 0);
  // The record pointer does not follow the change: it still names texture 2, the one from the
  // file, while the index says 3.
  EXPECT_EQ(quads.meshes[4].textureRecord, &quads.textures[2]);

  // Loaded: texture 3 (image 1) gives way to texture 1 (image 0).
  quads.setMeshTexture(4, 1);
  // The mesh node stays the same through a swap; its appearance and vertex buffer are given new
  // contents.
  m3g::Mesh* mesh = quads.meshes[4].mesh;
  EXPECT_EQ(mesh->getAppearance(0)->getTexture(0), quads.textures[1].texture);
  EXPECT_EQ(mesh->getAppearance(0)->getCompositingMode(), quads.compositingModes[0]);
  EXPECT_EQ(quads.meshes[4].vertexBuffer->getTexCoords(0, nullptr), quads.textures[1].texCoords);
  EXPECT_EQ(quads.textures[1].useCount, 1);
  EXPECT_EQ(quads.textures[3].useCount, 0);
  // Quad 4 was the only loaded user of texture 3, so the swap also drops image 1. Changing back
  // has to read it again, which makes the third read checked at the end.
  EXPECT_EQ(quads.images[1].image, nullptr);
  quads.setMeshTexture(4, 3);
  EXPECT_EQ(mesh->getAppearance(0)->getCompositingMode(), quads.compositingModes[1]);
  EXPECT_EQ(quads.images[0].image, nullptr);
  // The textures are 0 to 3, so -1 and 4 are refused and the quad keeps texture 3; a bad quad
  // index does nothing.
  quads.setMeshTexture(4, -1);
  quads.setMeshTexture(4, 4);
  quads.setMeshTexture(-1, 0);
  EXPECT_EQ(quads.meshes[4].texture, 3);
  EXPECT_EQ(quadtest::g_imageReads, 3);
}

TEST_F(Overlay, PlacementOperationsMoveTheCentreByTheEdgesNamed) {
  ASSERT_TRUE(load(tree()));
  quads.loadQuads(0);
  struct Case {
    int anchor;
    double x, y;
  };
  // Quad 0 is 100 x 40; the point given is (10, 20).
  const Case cases[] = {
      {0, 10, 20}, {1 | 8, 60, 40}, {4 | 32, -40, 0}, {1 | 4, 60, 20}, {8 | 32, 10, 40}, {2 | 16, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    // Here the anchor names the quad's edge that lies on the point, not a screen edge as in the
    // file. Left and top (1 | 8) give 10 + 50 = 60 and 20 + 20 = 40; right and bottom (4 | 32)
    // give 10 - 50 = -40 and 20 - 20 = 0. The node's y is negated because the scene's y axis
    // points up.
    quads.setMeshPosition(0, 10 * ONE, 20 * ONE, c.anchor);
    EXPECT_EQ(quads.meshes[0].x, static_cast<int>(c.x * ONE));
    EXPECT_EQ(quads.meshes[0].y, static_cast<int>(c.y * ONE));
    EXPECT_EQ(translation(node(0)), (std::vector<float>{static_cast<float>(c.x), static_cast<float>(-c.y), 0}));
  }

  quads.setMeshBounds(0, 0, 0, 30 * ONE, 10 * ONE, 1 | 8);
  EXPECT_EQ(scale(node(0)), (std::vector<float>{30, 10, 0}));
  EXPECT_EQ(translation(node(0)), (std::vector<float>{15, -5, 0}));
  quads.setMeshAlpha(0, ONE / 4);
  EXPECT_EQ(node(0)->getAlphaFactorx(), ONE / 4);

  // A group moves its own loaded quads, each by its own size: not those of
  // its child groups, nor unloaded ones.
  quads.freeQuads(0);
  quads.loadQuads(1);
  // Anchor 1 puts left edges at 100, so the 16 wide quad 2 gets its centre at 108. Quad 3 belongs
  // to child group 2 and stays at 70.
  quads.setGroupPosition(1, 100 * ONE, 50 * ONE, 1);
  EXPECT_EQ(quads.getMeshX(2), 108);
  EXPECT_EQ(quads.getMeshX(3), 70);
  quads.setGroupPosition(0, 0, 0, 0);
  // Quad 0 keeps the 15 that setMeshBounds gave it: the record survived the free, and the group
  // call passed over the unloaded quad.
  EXPECT_EQ(quads.getMeshX(0), 15);
  // Width 3 is odd, so the centre is 9.5, and the query drops the fraction.
  EXPECT_EQ(quads.getMeshX(1), 9);
}

TEST_F(Overlay, QueriesAreWholePixelsOfTheAnimatedPlace) {
  ASSERT_TRUE(load(tree()));
  QuadMesh* m = quads.getMesh(1);  // 3 x 5 at (10, 20): centre (9.5, 19.5)
  ASSERT_NE(m, nullptr);
  // The centre becomes (10.5, 15.5) with the offset counted in. Half of 3 x 5 is 1.5 and 2.5, so
  // the edges are 9, 12, 13 and 18. They are worked out in 16.16 before rounding: using the
  // rounded centre would give other values.
  m->x = 10 * ONE + ONE / 2;
  m->offsetY = -4 * ONE;
  struct Case {
    const char* name;
    int (QuadEffectManager::*query)(int);
    int value;
  };
  const Case cases[] = {
      {"x", &QuadEffectManager::getMeshX, 10},        {"y", &QuadEffectManager::getMeshY, 15},
      {"width", &QuadEffectManager::getMeshWidth, 3}, {"height", &QuadEffectManager::getMeshHeight, 5},
      {"left", &QuadEffectManager::getMeshLeft, 9},   {"right", &QuadEffectManager::getMeshRight, 12},
      {"top", &QuadEffectManager::getMeshTop, 13},    {"bottom", &QuadEffectManager::getMeshBottom, 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((quads.*c.query)(1), c.value) << c.name;
    // There are five quads, so index 5 is the first one past the end and every query answers 0.
    EXPECT_EQ((quads.*c.query)(5), 0) << c.name;
  }
  EXPECT_EQ(quads.getMesh(-1), nullptr);
}

TEST_F(Overlay, HitTestCountsThePaddedEdgesOfShownLoadedQuads) {
  ASSERT_TRUE(load(tree()));
  // Quad 0: 100 x 40 around (100, 100), so x 50..150 and y 80..120.
  struct Case {
    int x, y, padX, padY;
    bool inside;
  };
  // Edges count on both sides, so x 50 and x 150 are both inside. Padding moves each edge
  // outwards: 5 pixels let 45 in but not 44, and 15 pixels move the top from 80 to 65.
  const Case cases[] = {
      {100, 100, 0, 0, true},  {50, 80, 0, 0, true},    {150, 120, 0, 0, true}, {49, 100, 0, 0, false},
      {100, 121, 0, 0, false}, {45, 100, 5, 0, true},   {44, 100, 5, 0, false}, {100, 65, 0, 15, true},
      {100, 64, 0, 15, false}, {151, 135, 1, 15, true},
  };
  EXPECT_FALSE(quads.isPointWithinMesh(0, 100, 100, 0, 0)) << "not loaded";
  quads.loadQuads(0);
  for (const Case& c : cases)
    EXPECT_EQ(quads.isPointWithinMesh(0, c.x, c.y, c.padX, c.padY), c.inside)
        << c.x << "," << c.y << " pad " << c.padX << "," << c.padY;
  // The hit area follows the animation offset: x now runs from 60 to 160, so 160 is in and 50 is
  // out.
  quads.meshes[0].offsetX = 10 * ONE;
  EXPECT_TRUE(quads.isPointWithinMesh(0, 160, 100, 0, 0));
  EXPECT_FALSE(quads.isPointWithinMesh(0, 50, 100, 0, 0));
  quads.setMeshVisible(0, false);
  EXPECT_FALSE(quads.isPointWithinMesh(0, 100, 100, 0, 0)) << "hidden";
  EXPECT_FALSE(quads.isPointWithinMesh(-1, 0, 0, 0, 0));
}

TEST_F(Overlay, RawChildrenJoinAndLeaveTheWorld) {
  ASSERT_TRUE(load(tree()));
  m3g::Group* raw = new m3g::Group();
  // The test holds its own reference, so the group survives leaving the world; the world's
  // reference makes it two while attached.
  raw->_incRef();
  quads.addRawChild(raw);
  EXPECT_EQ(raw->getParent(), quads.world);
  EXPECT_EQ(raw->getRefCount(), 2);
  m3g::Group* stranger = new m3g::Group();
  raw->addChild(stranger);
  quads.removeRawChild(stranger);  // not the world's child: left alone
  EXPECT_EQ(stranger->getParent(), raw);
  quads.removeRawChild(raw);
  EXPECT_EQ(raw->getParent(), nullptr);
  EXPECT_EQ(raw->getRefCount(), 1);
  midp::DECREF(raw);
}

TEST_F(Overlay, SceneIsTheParallelLandscapeView) {
  ASSERT_TRUE(load(tree()));
  ASSERT_NE(quads.camera, nullptr);
  EXPECT_EQ(quads.world->getActiveCamera(), quads.camera);
  EXPECT_EQ(quads.camera->getParent(), quads.world);
  EXPECT_EQ(quads.camera->getProjectionType(), m3g::Camera::PARALLEL);
  // The camera looks at the middle of the 480 x 320 screen, with y negated like every quad's
  // place.
  EXPECT_EQ(translation(quads.camera), (std::vector<float>{240, -160, 0}));
  // Neither colour nor depth is cleared, so what was drawn before the overlay stays visible around
  // it.
  EXPECT_FALSE(quads.world->getBackground()->isColorClearEnabled());
  EXPECT_FALSE(quads.world->getBackground()->isDepthClearEnabled());
  EXPECT_EQ(quads.polygonMode->getCulling(), m3g::PolygonMode::CULL_NONE);
  ASSERT_EQ(quads.compositingModes.length, 2);
  EXPECT_EQ(quads.compositingModes[1]->getBlending(), m3g::CompositingMode::ALPHA_ADD);
  EXPECT_FALSE(quads.compositingModes[0]->isDepthTestEnabled());
  EXPECT_FALSE(quads.compositingModes[0]->isDepthWriteEnabled());
  // Four corners of three values, in the order left bottom, right bottom, left top, right top.
  // Texture coordinates are stored in the same order, so the two must change together.
  std::vector<short> corners(12);
  quads.quadPositions->get(0, 4, corners.data());
  EXPECT_EQ(corners, (std::vector<short>{-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}));
}

}  // namespace

namespace {

// A loader thread loads and frees one group and adds raw nodes while this
// thread animates, shows, hides and hit-tests the quads.
TEST_F(Overlay, LoadingOnAnotherThreadIsSerialisedWithTheFrameThread) {
  QuadFileWriter w;
  addTextures(w);
  w.addGroup(-1, true, 0, 0, 0, 2);
  w.addGroup(-1, true, 0, 0, 2, 1);
  w.addMesh(quad(0, 0, 10, 10, 20, 20));
  w.addMesh(quad(0, 3, 40, 10, 20, 20));
  w.addMesh(quad(1, 1, 70, 10, 20, 20));
  w.addAnimation(0, {{2, QuadMesh::OFFSET_X}}, {{10, {0}}, {0, {ONE * 50}}});
  ASSERT_TRUE(load(w.toByteArray()));
  // Group 1 stays loaded throughout. Its quad 2 is the one animated, and it uses image 0, while
  // image 1 is used by group 0 alone and comes and goes with it.
  quads.loadQuads(1);

  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) {
      quads.loadQuads(0);
      m3g::Group* raw = new m3g::Group();
      raw->_incRef();
      quads.addRawChild(raw);
      quads.removeRawChild(raw);
      midp::DECREF(raw);
      quads.freeQuads(0);
    }
    done = true;
  });
  // No results are checked in the loop, because group 0 may be loaded or free at any moment; the
  // calls only have to get along with the loader.
  while (!done) {
    quads.playAnim(0, AnimPlayerQuad::LOOP);
    quads.updateAnim(0, 3);
    quads.setMeshVisible(0, true);
    quads.setGroupVisible(0, true);
    quads.isPointWithinMesh(0, 10, 10, 0, 0);
    quads.getMeshVisible(1);
  }
  // Each round of the loader ends with a free, so after the join group 0 and image 1 must both be
  // gone.
  loader.join();
  EXPECT_EQ(quads.groups[0].group, nullptr);
  EXPECT_EQ(quads.images[1].image, nullptr);
}

}  // namespace

// "quads.bin" files made to break the reader: parent chains that leave the
// group table, long chains, and 16.16 values at the ends of their range.
#include <gtest/gtest.h>

#include <climits>

#include "QuadFixtures.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/QuadFileWriter.h"

namespace {

using quadtest::OverlayBundle;
using Mesh = QuadFileWriter::Mesh;

constexpr int ONE = 1 << 16;

class HostileQuads : public ::testing::Test, public OverlayBundle {
 protected:
  void SetUp() override {
    ASSERT_TRUE(putImage(0, quadtest::imageFile(4, 4, [](int, int) { return 0xFFFFFFFFu; })));
  }
};

TEST_F(HostileQuads, ParentsOutsideTheTableAreRefusedBeforeAnyChainIsFollowed) {
  // Group 0's parent is group 1, whose parent lies past the table: the
  // chain from group 0 would read outside it.
  for (int outside : {2, 3, 32767, -2, -32768}) {
    SCOPED_TRACE(outside);
    QuadFileWriter w;
    w.setCompositingModes(0);
    w.addGroup(1, true, 0, 0, 0, 0);
    w.addGroup(outside, true, 0, 1, 0, 0);
    midp::array<signed char> file = w.toByteArray();
    EXPECT_EQ(file.length, 33);
    QuadEffectManager fresh(resources);
    EXPECT_FALSE(fresh.loadQuadData(new quadtest::BytesStream(file), 480, 320));
    EXPECT_EQ(fresh.groups.length, 0);
  }
}

TEST_F(HostileQuads, LongChainsAreCheckedOnceAndRingsAnywhereInThemAreRefused) {
  // Group i is the only child of group i - 1: a chain as long as the format
  // allows, which is sound.
  constexpr int N = 32767;
  auto chain = [](bool ring) {
    QuadFileWriter w;
    for (int i = 0; i < N; ++i) {
      bool last = i + 1 == N;
      int parent = i == 0 ? (ring ? N - 1 : -1) : i - 1;
      w.addGroup(parent, true, last ? 0 : i + 1, last && !ring ? 0 : 1, 0, 0);
    }
    return w.toByteArray();
  };
  ASSERT_TRUE(load(chain(false)));
  EXPECT_EQ(quads.groups.length, N);
  // Loading the deepest group builds every node above it; freeing the top
  // frees them all, and loading the top loads the whole chain.
  quads.loadQuads(N - 1);
  EXPECT_NE(quads.groups[0].group, nullptr);
  EXPECT_NE(quads.groups[N - 1].group, nullptr);
  quads.freeQuads(0);
  EXPECT_EQ(quads.groups[N - 1].group, nullptr);
  EXPECT_EQ(quads.groups[0].group, nullptr);
  EXPECT_TRUE(quads.loadQuads(0, 1));
  EXPECT_NE(quads.groups[N - 1].group, nullptr);
  // The last group's parent turned to the first one's: one ring of every group.
  QuadEffectManager ring(resources);
  EXPECT_FALSE(ring.loadQuadData(new quadtest::BytesStream(chain(true)), 480, 320));
  EXPECT_EQ(ring.groups.length, 0);
}

TEST_F(HostileQuads, PlacesAtTheEndsOfTheRangeSaturateInsteadOfWrapping) {
  QuadFileWriter w;
  w.addImage(0);
  w.addTexture(0, 0, 0, 0, 0, 0);
  w.addGroup(-1, true, 0, 0, 0, 3);
  Mesh right;  // 32767 px from the right edge, odd width: past INT_MAX in 16.16
  right.x = 32767;
  right.y = 32767;
  right.width = 32767;
  right.height = 32767;
  right.anchor = 4 | 32;
  right.rotation = 32767;
  w.addMesh(right);
  Mesh left;  // -32768 px from the centre
  left.x = -32768;
  left.y = -32768;
  left.width = 3;
  left.height = 3;
  left.anchor = 2 | 16;
  left.rotation = -32768;
  w.addMesh(left);
  Mesh plain;
  plain.width = 2;
  plain.height = 2;
  w.addMesh(plain);
  // Offset x of quad 2 from the most negative 16.16 value to the most
  // positive one in 100 ms.
  w.addAnimation(0, {{2, QuadMesh::OFFSET_X}}, {{100, {INT_MIN}}, {0, {INT_MAX}}});
  ASSERT_TRUE(load(w.toByteArray()));

  const QuadMesh& r = quads.meshes[0];
  EXPECT_EQ(r.x, INT_MAX);
  EXPECT_EQ(r.y, INT_MAX);
  EXPECT_EQ(r.width, 32767 * ONE);
  EXPECT_EQ(r.rotation, 32767 * ONE);
  const QuadMesh& l = quads.meshes[1];
  EXPECT_EQ(l.x, -32768 * ONE + 240 * ONE - ONE / 2);
  EXPECT_EQ(l.y, -32768 * ONE + 160 * ONE - ONE / 2);
  EXPECT_EQ(l.rotation, -32768 * ONE);

  // Offsets push the saturated place further out: sums are worked out in 64 bits.
  quads.meshes[0].offsetX = INT_MAX;
  quads.meshes[0].offsetY = INT_MAX;
  EXPECT_EQ(quads.getMeshX(0), static_cast<int>((2LL * INT_MAX) >> 16));
  EXPECT_EQ(quads.getMeshRight(0), static_cast<int>((2LL * INT_MAX + (32767LL * ONE >> 1)) >> 16));
  EXPECT_EQ(quads.getMeshLeft(0), static_cast<int>((2LL * INT_MAX - (32767LL * ONE >> 1)) >> 16));
  EXPECT_EQ(quads.getMeshBottom(0), static_cast<int>((2LL * INT_MAX + (32767LL * ONE >> 1)) >> 16));
  quads.meshes[1].offsetY = INT_MIN;
  EXPECT_EQ(quads.getMeshTop(1), static_cast<int>((static_cast<long long>(l.y) + INT_MIN - (3 * ONE >> 1)) >> 16));
  EXPECT_EQ(quads.getMeshY(1), static_cast<int>((static_cast<long long>(l.y) + INT_MIN) >> 16));

  // Loading places the nodes; the translation saturates too.
  quads.loadQuads(0);
  ASSERT_NE(quads.meshes[0].mesh, nullptr);
  const float* t = quads.meshes[0].mesh->getTranslation();
  EXPECT_FLOAT_EQ(t[0], static_cast<float>(INT_MAX) / ONE);
  EXPECT_FLOAT_EQ(t[1], -static_cast<float>(INT_MAX) / ONE);
  quads.setMeshPosition(0, INT_MAX, INT_MIN, QuadEffectManager::RIGHT | QuadEffectManager::TOP);
  EXPECT_EQ(quads.meshes[0].x, INT_MAX - (32767 * ONE >> 1));
  EXPECT_EQ(quads.meshes[0].y, INT_MIN + (32767 * ONE >> 1));
  quads.setMeshPosition(0, INT_MAX, INT_MIN, QuadEffectManager::LEFT | QuadEffectManager::BOTTOM);
  EXPECT_EQ(quads.meshes[0].x, INT_MAX);
  EXPECT_EQ(quads.meshes[0].y, INT_MIN);

  // Half way between the two ends of the range.
  quads.playAnim(0, 0);
  EXPECT_EQ(quads.meshes[2].offsetX, INT_MIN);
  quads.updateAnim(0, 50);
  EXPECT_EQ(quads.meshes[2].offsetX, -1);
  quads.updateAnim(0, 25);
  EXPECT_EQ(quads.meshes[2].offsetX, static_cast<int>(INT_MIN + ((0xFFFFFFFFLL * 49152) >> 16)));
  quads.updateAnim(0, 25);
  EXPECT_EQ(quads.meshes[2].offsetX, INT_MAX);
}

}  // namespace

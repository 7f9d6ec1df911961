/*
 * Checks how setupQuadRegion turns a 16.16 rectangle, two scale factors and an anchor into a
 * mesh's translation, scale and quarter turn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "iphone/generic/QuadEffects.h"

namespace {

constexpr int ONE = 1 << 16;

TEST(QuadRegion, AnchorPlacesTheCentreAndScalesMultiply) {
  struct Case {
    int anchor;
    float tx, ty;  // the mesh's translation: (-centre y, -centre x)
  };
  // x 100, y 40, 30 x 10.
  const Case cases[] = {
      {2 | 16, -40, -100}, {0, -45, -115}, {4 | 32, -35, -85}, {4 | 2, -45, -85}, {32 | 16, -35, -115},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    m3g::Mesh* mesh = new m3g::Mesh();
    mesh->_incRef();
    // Anchor 0 puts the centre half the unscaled size from the point: 100 + 15 = 115 and 40 + 5 =
    // 45. The scale is the size times its factor: 30 x 0.5 = 15 and 10 x 3 = 30.
    QuadEffects::setupQuadRegion(mesh, 100 * ONE, 40 * ONE, 30 * ONE, 10 * ONE, ONE / 2, 3 * ONE, c.anchor);
    EXPECT_FLOAT_EQ(mesh->getTranslation()[0], c.tx);
    EXPECT_FLOAT_EQ(mesh->getTranslation()[1], c.ty);
    EXPECT_FLOAT_EQ(mesh->getTranslation()[2], 0);
    EXPECT_FLOAT_EQ(mesh->getScale()[0], 15);
    EXPECT_FLOAT_EQ(mesh->getScale()[1], 30);
    EXPECT_FLOAT_EQ(mesh->getScale()[2], 0);
    const int* q = mesh->getOrientationx();  // a quarter turn to the right about z
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 0);
    EXPECT_NEAR(q[2] / 65536.0, -std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(q[3] / 65536.0, std::sqrt(0.5), 1e-4);
    midp::DECREF(mesh);
  }
  // A null mesh has to be accepted without a crash.
  QuadEffects::setupQuadRegion(nullptr, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

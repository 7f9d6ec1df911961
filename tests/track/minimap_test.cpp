// The minimap: the ribbon's vertices and strip from the spline, the lines
// across it, the markers given to the objects, the camera and viewport of a
// render, and a headless frame of the demo circuit's map with a field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>
#include <string>

#include "DemoTracks.h"
#include "SplineFixtures.h"
#include "common/RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGameStandIn.h"
#include "iphone/common/track/MiniMap.h"
#include "iphone/common/track/MiniMapNode.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"
#include "platform/image/Png.h"
#include "support/GameHarness.h"

namespace {

using trackfixtures::F;
using trackfixtures::fill;
using trackfixtures::SplineRef;

constexpr int ONE = 1 << 16;

// A stand-in scene's pool on the spline: the objects the markers go to.
struct Pool {
  explicit Pool(NonUniformSpline* s) : scene(s), objects(4) {
    for (int i = 0; i < objects.length; ++i) objects[i] = scene.object(i);
  }
  SceneGameStandIn scene;
  midp::array<TrackObject*> objects;
};

std::vector<short> positions(m3g::Mesh* mesh) {
  m3g::VertexArray* a = mesh->getVertexBuffer()->getPositions(static_cast<float*>(nullptr));
  std::vector<short> out(static_cast<size_t>(a->getVertexCount() * 3));
  a->get(0, a->getVertexCount(), out.data());
  return out;
}

// A square of side 40 around the origin, in four or eight nodes.
void square(NonUniformSpline* s, bool closed) {
  fill(s, {{-20, -20}, {0, -20}, {20, -20}, {20, 0}, {20, 20}, {0, 20}, {-20, 20}, {-20, 0}}, closed);
}

TEST(MiniMapRibbon, StripHasSixteenIndicesPerSegmentLessFourJoinedByDegenerates) {
  for (bool open : {false, true}) {
    const int n = 8;
    const midp::array<int> strip = MiniMap::ribbonStrip(n, open);
    const int m = open ? n - 1 : n;
    ASSERT_EQ(strip.length, 16 * m - 4) << open;
    // Segment 0: node 1's samples against node 0's, zig-zagging.
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(strip[2 * k], 6 + k);
      EXPECT_EQ(strip[2 * k + 1], k);
    }
    // The join before segment 1: the last index, node 2's first twice,
    // then node 1's first.
    EXPECT_EQ(strip[12], 5);
    EXPECT_EQ(strip[13], 12);
    EXPECT_EQ(strip[14], 12);
    EXPECT_EQ(strip[15], 6);
    EXPECT_EQ(strip[16], 12);
    // The last segment: closed joins node 7 to node 0, open ends at node 7.
    const int last = 16 * (m - 1);
    EXPECT_EQ(strip[last], open ? 6 * 7 : 0) << open;
    EXPECT_EQ(strip[last + 1], open ? 6 * 6 : 6 * 7) << open;
    EXPECT_EQ(strip[strip.length - 1], open ? 6 * 6 + 5 : 6 * 7 + 5) << open;
  }
  EXPECT_EQ(MiniMap::ribbonStrip(1, false).length, 0);
  EXPECT_EQ(MiniMap::ribbonStrip(2, true).length, 12);
}

TEST(MiniMapRibbon, VerticesCrossAStraightAtTheSampleOffsetsWithTheirColours) {
  SplineRef s;
  fill(s.get(), {{5, 0}, {5, 10}, {5, 20}, {5, 30}}, false);
  Pool pool(s.get());
  MiniMap map;
  map.create(s.get(), true, false, 0, 0, pool.objects);
  ASSERT_NE(map.roadMesh, nullptr);
  const std::vector<short> xyz = positions(map.roadMesh);
  ASSERT_EQ(xyz.size(), size_t(6 * 4 * 3));
  // Along +z the offsets lie along x: node 1 at z 10, x 5 + offset, 64 per unit.
  const int expected[6] = {-160, -70, -44, 44, 70, 160};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(xyz[size_t(3 * (6 + k))], 5 * 64 + expected[k], 1) << k;
    EXPECT_NEAR(xyz[size_t(3 * (6 + k) + 1)], 10 * 64, 1) << k;
    EXPECT_EQ(xyz[size_t(3 * (6 + k) + 2)], 0) << k;
  }
  m3g::VertexArray* colours = map.roadMesh->getVertexBuffer()->getColors();
  ASSERT_NE(colours, nullptr);
  signed char rgba[24];
  colours->get(0, 6, rgba);
  const unsigned char alpha[6] = {0, 255, 255, 255, 255, 0};
  const unsigned char grey[6] = {0x9F, 0x9F, 0x7F, 0x7F, 0x9F, 0x9F};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(static_cast<unsigned char>(rgba[4 * k]), grey[k]) << k;
    EXPECT_EQ(static_cast<unsigned char>(rgba[4 * k + 3]), alpha[k]) << k;
  }
  m3g::Appearance* look = map.roadMesh->getAppearance(0);
  EXPECT_EQ(look->getPolygonMode()->getCulling(), m3g::PolygonMode::CULL_NONE);
  EXPECT_EQ(look->getCompositingMode()->getBlending(), m3g::CompositingMode::ALPHA);
}

TEST(MiniMapRibbon, ClosedAndOpenTracksCommitTenTrianglesPerSegment) {
  for (bool open : {false, true}) {
    SplineRef s;
    square(s.get(), !open);
    Pool pool(s.get());
    MiniMap map;
    map.create(s.get(), open, false, 0, 0, pool.objects);
    ASSERT_NE(map.roadMesh, nullptr);
    EXPECT_EQ(map.roadMesh->getVertexBuffer()->getVertexCount(), 6 * 8) << open;
    // The degenerate joins are dropped on commit: 10 triangles a segment.
    EXPECT_EQ(map.roadMesh->getIndexBuffer(0)->getIndices().length, 3 * 10 * (open ? 7 : 8)) << open;
    EXPECT_TRUE(map.roadMesh->isDrawable());
  }
}

TEST(MiniMapLines, LinesAreBuiltByTheFlagsAndPlacedOnTheTrack) {
  struct Case {
    bool open, first;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SplineRef s;
    fill(s.get(), {{0, 0}, {0, 10}, {0, 20}, {0, 30}}, !c.open);
    Pool pool(s.get());
    MiniMap map;
    map.create(s.get(), c.open, c.first, 5 * ONE, 25 * ONE, pool.objects);
    EXPECT_EQ(map.firstLineMesh != nullptr, c.first) << c.open << c.first;
    EXPECT_EQ(map.secondLineMesh != nullptr, c.open) << c.open << c.first;
    if (c.first) {
      int t[3];
      map.firstLineMesh->getTranslationx(t);
      EXPECT_NEAR(t[1], 5 * ONE * 64, ONE * 64 / 100);
      // 6 across (x) by 1 along (z) a track along +z.
      const std::vector<short> xyz = positions(map.firstLineMesh);
      EXPECT_NEAR(std::abs(xyz[0] - xyz[3]), 6 * 64, 1);
      EXPECT_NEAR(std::abs(xyz[1] - xyz[7]), 64, 1);
      EXPECT_EQ(xyz[2], 128);
      EXPECT_EQ(static_cast<unsigned>(map.firstLineMesh->getVertexBuffer()->getDefaultColor()), 0xFFFFFFFFu);
    }
  }
}

TEST(MiniMapMarkers, EveryObjectGetsAMarkerOfItsOwnColour) {
  SplineRef s;
  square(s.get(), true);
  Pool pool(s.get());
  MiniMap map;
  map.create(s.get(), false, true, 0, 0, pool.objects);
  m3g::Mesh* meshes[4];
  for (int i = 0; i < 4; ++i) {
    MiniMapNode* node = pool.objects[i]->getMiniMapNode();
    ASSERT_NE(node->getMesh(), nullptr) << i;
    meshes[i] = node->getMesh();
    EXPECT_EQ(meshes[i]->getParent(), map.world) << i;
    EXPECT_EQ(meshes[i]->getAppearance(0)->getCompositingMode()->getBlending(), m3g::CompositingMode::REPLACE);
  }
  // An arrowhead along +y at depth 256.
  const std::vector<short> xyz = positions(meshes[0]);
  const std::vector<short> arrow = {-80, -80, 256, 0, 80, 256, 0, -24, 256, 80, -80, 256};
  EXPECT_EQ(xyz, arrow);
  pool.objects[0]->getMiniMapNode()->setColor(static_cast<int>(0xFFEEEE00u));
  pool.objects[1]->getMiniMapNode()->setColor(static_cast<int>(0xFFFF0000u));
  EXPECT_EQ(static_cast<unsigned>(meshes[0]->getVertexBuffer()->getDefaultColor()), 0xFFEEEE00u);
  EXPECT_EQ(static_cast<unsigned>(meshes[1]->getVertexBuffer()->getDefaultColor()), 0xFFFF0000u);
  // An object with no place in the array gets no marker.
  EXPECT_EQ(pool.scene.object(10)->getMiniMapNode()->getMesh(), nullptr);
  // Fewer than two nodes: no ribbon, the markers all the same.
  SplineRef one;
  one->addNode(0, 0, 0, 0, 0, 0, 0);
  Pool lonely(one.get());
  MiniMap bare;
  bare.create(one.get(), false, true, 0, 0, lonely.objects);
  EXPECT_EQ(bare.roadMesh, nullptr);
  EXPECT_EQ(bare.firstLineMesh, nullptr);
  EXPECT_NE(lonely.objects[0]->getMiniMapNode()->getMesh(), nullptr);
}

// ---- Rendering, on the game's GL context ----

class MiniMapFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    enginetest::recordScenes(log, &scene);
    ASSERT_TRUE(game.launch());
    game.frame();
    ASSERT_NE(scene, nullptr);
    scene->logFrames = false;
  }
  void TearDown() override { AppEngine::setSceneFactory(nullptr); }

  platform::gl::Frame frame(const std::function<void(midp::Graphics*)>& draw) {
    scene->onRender = draw;
    game.frame();
    scene->onRender = nullptr;
    platform::gl::Frame f = game.lastFrame();
    if (const char* dump = std::getenv("MINIMAP_FRAMES_DIR")) {
      static int n = 0;
      platform::image::writePngFile(std::string(dump) + "/minimap" + std::to_string(n++) + ".png", f.rgba.data(),
                                    f.width, f.height);
    }
    return f;
  }

  // What the race's 3D view leaves: the depth buffer cleared (and further
  // than the map) over the whole surface.
  static void clearDepth(midp::Graphics* g) {
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    auto* keep = new m3g::Background();
    keep->setColorClearEnable(false);
    keep->_incRef();
    g3d->bindTarget(g);
    g3d->setViewport(0, 0, 320, 480);
    g3d->clear(keep);
    g3d->releaseTarget();
    midp::DECREF(keep);
  }

  // The log outlives the game, whose scenes write to it until it ends.
  enginetest::SceneLog log;
  testsupport::GameHarness game;
  enginetest::RecordingScene* scene = nullptr;
};

TEST_F(MiniMapFrame, RenderSetsTheCameraAndRestoresTheViewport) {
  SplineRef s;
  square(s.get(), true);
  Pool pool(s.get());
  MiniMap map;
  map.create(s.get(), false, false, 0, 0, pool.objects);
  int during[4] = {};
  m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
  frame([&](midp::Graphics* g) {
    g3d->bindTarget(g);
    g3d->setViewport(1, 2, 3, 4);
    map.render(g, 2 * ONE, 10 * ONE, -5 * ONE, 30 * ONE, 10, 20, 100, 80);
    during[0] = g3d->getViewportX();
    during[1] = g3d->getViewportY();
    during[2] = g3d->getViewportWidth();
    during[3] = g3d->getViewportHeight();
    g3d->releaseTarget();
  });
  // The viewport the map used is gone again.
  EXPECT_EQ(during[0], 1);
  EXPECT_EQ(during[1], 2);
  EXPECT_EQ(during[2], 3);
  EXPECT_EQ(during[3], 4);
  // Camera: T(cx, cz, -0.5) Rz(-yaw) S(-s, s, s) Rz(90), s = 960 x scale.
  m3g::Transform expected;
  expected.postTranslate(10 * 64.0f, -5 * 64.0f, -0.5f);
  expected.postRotate(-30.0f, 0, 0, 1);
  expected.postScale(-1920.0f, 1920.0f, 1920.0f);
  expected.postRotate(90.0f, 0, 0, 1);
  m3g::Transform got;
  map.camera->getCompositeTransform(&got);
  float a[16], b[16];
  expected.get(a);
  got.get(b);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 0.05f + 0.001f * std::abs(a[i])) << i;
  // Markers take the zoom; the ribbon does not.
  EXPECT_FLOAT_EQ(pool.objects[0]->getMiniMapNode()->getMesh()->getScale()[0], 2.0f);
  EXPECT_FLOAT_EQ(map.roadMesh->getScale()[0], 1.0f);
}

// The rectangle's viewport on the portrait surface, and every pixel of the
// map inside the landscape rectangle it was given.
TEST_F(MiniMapFrame, TheDemoCircuitsMapDrawsInsideItsRectangleWithTheMarkers) {
  SplineRef s(demodata::buildDemoSpline(demodata::demoCircuit()));
  Pool pool(s.get());
  MiniMap map;
  map.create(s.get(), false, true, 0, 0, pool.objects);
  // Four markers on the track around node 10, each in a colour of its own.
  const unsigned colours[4] = {0xFF00FFB6u, 0xFFFF0000u, 0xFFEEEE00u, 0xFFEE1200u};
  midp::array<int> p(3), t(3);
  const int centre = s->getDistanceAtNode(10);
  for (int i = 0; i < 4; ++i) {
    s->getPositionAndTangent(centre + (i - 1) * 3 * ONE, p, t);
    MiniMapNode* node = pool.objects[i]->getMiniMapNode();
    node->setTranslationx(p[0], p[2]);
    node->setOrientationx(0);
    node->setColor(static_cast<int>(colours[i]));
    node->setRenderingEnable(true);
  }
  s->getPositionAndTangent(centre, p, t);
  const platform::gl::Frame before = frame(nullptr);
  const int x = 9, y = 9, w = 90, h = 90;
  const platform::gl::Frame f = frame([&](midp::Graphics* g) {
    clearDepth(g);
    map.render(g, ONE, p[0], p[2], 0, x, y, w, h);
  });
  ASSERT_EQ(f.width, 480);
  int changedOutside = 0, greyInside = 0;
  int found[4] = {};
  for (int py = 0; py < f.height; ++py)
    for (int px = 0; px < f.width; ++px) {
      const unsigned c = f.pixel(px, py) & 0xFFFFFF, was = before.pixel(px, py) & 0xFFFFFF;
      const bool inside = px >= x && px < x + w && py >= y && py < y + h;
      if (!inside) {
        changedOutside += c != was;
        continue;
      }
      const int r = int(c >> 16), gr = int((c >> 8) & 0xFF), b = int(c & 0xFF);
      if (std::abs(r - gr) < 8 && std::abs(gr - b) < 8 && r > 0x70 && r < 0xA8) ++greyInside;
      for (int i = 0; i < 4; ++i) {
        const unsigned want = colours[i] & 0xFFFFFF;
        const int dr = int(want >> 16) - r, dg = int((want >> 8) & 0xFF) - gr, db = int(want & 0xFF) - b;
        if (std::abs(dr) < 12 && std::abs(dg) < 12 && std::abs(db) < 12) ++found[i];
      }
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(greyInside, 200);
  for (int i = 0; i < 4; ++i) EXPECT_GT(found[i], 3) << std::hex << colours[i];
}

}  // namespace

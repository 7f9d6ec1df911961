// 3D and 2D in one frame, the singleton's binding to the canvas, and the
// skinned path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../m3g/Held.h"
#include "Scene3D.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/iphone/Graphics3DIPhone.h"
#include "iphone/microedition/m3g/renderer/opengles/OpenGLESRenderer.h"

using namespace m3g;
using namespace render3d;
using platform::gl::Frame;
using testsupport::sameColour;

namespace {

constexpr unsigned int kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0xFFFF00;

}  // namespace

TEST(Render3DFrame, TwoDimensionalOverlayOverTheWorld) {
  REQUIRE_GL();
  // A fogged world fills the surface; 2D then draws a white rectangle and a
  // translated yellow one, neither of which may take the fog or the 3D
  // state. The fog starts behind the eye, so that 2D drawing (at eye
  // distance 0) would be fogged too if fog stayed on.
  Held<World> world(newWorld());
  Held<Fog> fog(new Fog());
  fog->setLinear(-2.0f, 2.0f);
  fog->setColor(static_cast<int>(0xFF0000FF));
  Held<Appearance> a(look(0, CompositingMode::REPLACE));
  a->setFog(fog);
  quad(world, {-1, -1, 1, 1}, -1.0f, a, 0xFFFF0000);
  Frame f = drawWorld(world, [](midp::Graphics* g) {
    g->setColor(255, 255, 255);
    g->fillRect(10, 10, 100, 50);
    g->translate(200, 100);
    g->setColor(255, 255, 0);
    g->fillRect(0, 0, 20, 20);
  });
  ASSERT_EQ(f.width, 480);
  EXPECT_TRUE(sameColour(f.pixel(50, 30) & 0xFFFFFF, kWhite)) << std::hex << f.pixel(50, 30);
  EXPECT_TRUE(sameColour(f.pixel(210, 110) & 0xFFFFFF, kYellow)) << std::hex << f.pixel(210, 110);
  EXPECT_TRUE(sameColour(f.pixel(400, 250) & 0xFFFFFF, 0x4000BF)) << std::hex << f.pixel(400, 250);
  EXPECT_TRUE(sameColour(f.pixel(5, 5) & 0xFFFFFF, 0x4000BF)) << std::hex << f.pixel(5, 5);
}

TEST(Render3DFrame, TwoDimensionalThenThreeDimensionalThenTwo) {
  REQUIRE_GL();
  // 2D below, a 3D quad over the right half without a clear, 2D on top.
  Held<World> world(newWorld());
  Held<Appearance> a(look());
  quad(world, {-1, -1, 1, 0}, 0.0f, a, 0xFFFF0000);
  Frame f = testsupport::paintFrame([&](midp::Graphics* g) {
    g->setColor(255, 255, 255);
    g->fillRect(0, 0, 480, 320);
    Graphics3D* g3d = Graphics3D::getInstance();
    g3d->bindTarget(g);
    g3d->setCamera(nullptr, nullptr);
    g3d->render(world, nullptr);
    g3d->releaseTarget();
    g->setColor(0, 0, 0);
    g->fillRect(400, 0, 80, 320);
  });
  // The surface's lower half (y < 0) is the landscape frame's right half.
  EXPECT_TRUE(sameColour(f.pixel(100, 160) & 0xFFFFFF, kWhite));
  EXPECT_TRUE(sameColour(f.pixel(300, 160) & 0xFFFFFF, kRed));
  EXPECT_TRUE(sameColour(f.pixel(450, 160) & 0xFFFFFF, kBlack));
}

TEST(Render3DFrame, TheInstanceBindsTheCanvasGraphics) {
  REQUIRE_GL();
  Graphics3D* g3d = Graphics3D::getInstance();
  ASSERT_NE(g3d, nullptr);
  EXPECT_EQ(Graphics3D::getInstance(), g3d);
  EXPECT_NE(dynamic_cast<Graphics3DIPhone*>(g3d), nullptr);
  int renderers = 0;
  const OpenGLESRenderer* renderer = nullptr;
  testsupport::paintFrame([&](midp::Graphics* g) {
    g3d->bindTarget(g);
    EXPECT_EQ(g3d->getTarget(), g);
    renderer = dynamic_cast<const OpenGLESRenderer*>(g3d->getRenderer());
    g3d->releaseTarget();
    EXPECT_EQ(g3d->getTarget(), nullptr);
    renderers = g3d->getRendererCount();
  });
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->getTextureUnitCount(), 2);
  EXPECT_EQ(renderer->getSurfaceWidth(), 320);
  EXPECT_EQ(renderer->getSurfaceHeight(), 480);
  // The same canvas graphics on the next frame: still one renderer.
  testsupport::paintFrame([&](midp::Graphics* g) {
    g3d->bindTarget(g);
    g3d->releaseTarget();
  });
  EXPECT_EQ(g3d->getRendererCount(), renderers);
}

TEST(Render3DFrame, SkinnedDrawBlendsTheBones) {
  REQUIRE_GL();
  // A quad over the lower-left quarter; bone 0 moves right by 1, bone 1 up
  // by 1.
  Held<Transform> right(new Transform()), up(new Transform());
  right->postTranslate(1.0f, 0.0f, 0.0f);
  up->postTranslate(0.0f, 1.0f, 0.0f);
  midp::array<Transform*> bones(2);
  bones[0] = right;
  bones[1] = up;
  struct Case {
    const char* what;
    int influences;
    std::vector<signed char> indices;  // per vertex
    int weightType;
    std::vector<float> weights;  // per vertex
    std::vector<std::pair<float, float>> lit, dark;
  } cases[] = {
      {"one bone", 1, {0}, VertexArray::FLOAT, {1.0f}, {{0.5f, -0.5f}}, {{-0.5f, -0.5f}}},
      {"two bones half each", 2, {0, 1}, VertexArray::FLOAT, {0.5f, 0.5f}, {{0.0f, 0.0f}}, {{-0.9f, -0.9f}}},
      {"16-bit weights", 2, {1, 0}, VertexArray::SHORT, {1.0f, 0.0f}, {{-0.5f, 0.5f}}, {{-0.5f, -0.5f}}},
      {"a zero weight ends the influences", 2, {0, 1}, VertexArray::FLOAT, {0.0f, 1.0f}, {}, {{-0.5f, 0.5f}}},
      {"a bone the array lacks adds nothing", 1, {9}, VertexArray::FLOAT, {1.0f}, {}, {{-0.5f, -0.5f}}},
  };
  for (const Case& c : cases) {
    Held<VertexBuffer> vb(quadVertices({-1, -1, 0, 0}, 0.0f, 0xFFFFFFFF, false));
    Held<IndexBuffer> ib(quadStrip());
    Held<Appearance> a(look());
    Held<VertexArray> indices(new VertexArray(4, c.influences, VertexArray::BYTE));
    Held<VertexArray> weights(new VertexArray(4, c.influences, c.weightType));
    for (int v = 0; v < 4; ++v) {
      indices->set(v, 1, c.indices.data());
      if (c.weightType == VertexArray::FLOAT) {
        weights->set(v, 1, c.weights.data());
      } else {
        std::vector<short> w;
        for (float x : c.weights) w.push_back(static_cast<short>(static_cast<unsigned short>(x * 65535.0f)));
        weights->set(v, 1, w.data());
      }
    }
    Frame f = drawFrame([&](Graphics3D* g3d) {
      g3d->setCamera(nullptr, nullptr);
      Renderer* r = g3d->getRenderer();
      r->pushModelTransform(nullptr);
      r->render(vb, indices, weights, bones, ib, a, 1.0f);
      r->popModelTransform();
    });
    for (auto [x, y] : c.lit) EXPECT_TRUE(sameColour(at(f, x, y), kWhite)) << c.what << " at " << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_TRUE(sameColour(at(f, x, y), kBlack)) << c.what << " at " << x << "," << y;
  }

  // A plain draw of the same buffer after a skinned one uses the unskinned
  // positions again.
  Held<VertexBuffer> vb(quadVertices({-1, -1, 0, 0}, 0.0f, 0xFFFFFFFF, false));
  Held<IndexBuffer> ib(quadStrip());
  Held<Appearance> a(look());
  Held<VertexArray> indices(new VertexArray(4, 1, VertexArray::BYTE));
  Held<VertexArray> weights(new VertexArray(4, 1, VertexArray::FLOAT));
  const float one[4] = {1, 1, 1, 1};
  weights->set(0, 4, one);
  Frame f = drawFrame([&](Graphics3D* g3d) {
    g3d->setCamera(nullptr, nullptr);
    Renderer* r = g3d->getRenderer();
    r->pushModelTransform(nullptr);
    r->render(vb, indices, weights, bones, ib, a, 1.0f);
    r->popModelTransform();
    r->pushModelTransform(nullptr);
    r->render(vb, ib, a, 1.0f);
    r->popModelTransform();
  });
  EXPECT_TRUE(sameColour(at(f, 0.5f, -0.5f), kWhite));
  EXPECT_TRUE(sameColour(at(f, -0.5f, -0.5f), kWhite));
}

// Scenes built in code, rendered on Mesa at 320x480 and checked at chosen
// pixels (with the tolerance RGB565 needs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../m3g/Held.h"
#include "Scene3D.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/PolygonMode.h"

using namespace m3g;
using namespace render3d;
using platform::gl::Frame;
using testsupport::sameColour;

namespace {

constexpr unsigned int kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

CompositingMode* modeOf(Appearance* a) {
  if (!a->getCompositingMode()) a->setCompositingMode(new CompositingMode());
  return a->getCompositingMode();
}

}  // namespace

TEST(Render3D, QuadLandsWhereItsCoordinatesSay) {
  REQUIRE_GL();
  Held<World> world(newWorld());
  Held<Appearance> a(look());
  quad(world, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, a, 0xFFFF0000);
  quad(world, {-1.0f, -1.0f, 0.0f, 0.0f}, 0.0f, a, 0xFF0000FF);
  Frame f = drawWorld(world);
  expectProbes(f, {{0.5f, 0.5f, kRed}, {-0.5f, -0.5f, kBlue}, {-0.5f, 0.5f, kBlack}, {0.5f, -0.5f, kBlack}},
               "two quadrants");
  // The surface's top right is the landscape frame's top left.
  EXPECT_TRUE(sameColour(f.pixel(10, 10) & 0xFFFFFF, kRed));
  EXPECT_TRUE(sameColour(f.pixel(470, 310) & 0xFFFFFF, kBlue));
}

TEST(Render3D, BackgroundClear) {
  REQUIRE_GL();
  // The left half is white from 2D; on the right a near red quad, then the
  // clear, then a farther blue quad that shows whether depth was cleared.
  struct Case {
    const char* what;
    bool background, colourClear, depthClear, viewport;
    unsigned int left, right;
  } cases[] = {
      {"null background: opaque black, depth cleared", false, true, true, true, kBlack, kBlue},
      {"colour and depth", true, true, true, true, kBlack, kBlue},
      {"colour clear off", true, false, true, true, kWhite, kBlue},
      {"depth clear off", true, true, false, true, kBlack, kBlack},
      {"no viewport: no clear", true, true, true, false, kWhite, kRed},
  };
  for (const Case& c : cases) {
    Held<Background> background(new Background());
    background->setColorClearEnable(c.colourClear);
    background->setDepthClearEnable(c.depthClear);
    Held<World> nearWorld(newWorld()), farWorld(newWorld());
    Held<Appearance> a(look());
    quad(nearWorld, {0, -1, 1, 1}, -0.5f, a, 0xFFFF0000);
    quad(farWorld, {0, -1, 1, 1}, 0.5f, a, 0xFF0000FF);
    Frame f = testsupport::paintFrame([&](midp::Graphics* g) {
      g->fillRect(0, 0, 480, 320);
      Graphics3D* g3d = Graphics3D::getInstance();
      g3d->bindTarget(g);
      g3d->setCamera(nullptr, nullptr);
      g3d->setViewport(0, 0, 320, 480);
      g3d->render(nearWorld, nullptr);
      if (!c.viewport) g3d->setViewport(0, 0, 0, 0);
      g3d->clear(c.background ? background.get() : nullptr);
      g3d->setViewport(0, 0, 320, 480);
      g3d->render(farWorld, nullptr);
      g3d->releaseTarget();
    });
    expectProbes(f, {{-0.5f, 0.0f, c.left}, {0.5f, 0.0f, c.right}}, c.what);
  }
}

TEST(Render3D, LayersAndBlendingOrder) {
  REQUIRE_GL();
  // The scene lists the blended quad first; the queue must not.
  struct Case {
    const char* what;
    int blendedLayer, opaqueLayer;
    unsigned int expected;
  } cases[] = {
      {"opaque first within a layer: the blend mixes over red", 0, 0, 0x808000},
      {"a lower layer first even when blended: red then fails the depth test", -1, 0, 0x008000},
      {"a higher layer last even when opaque", 0, 1, 0x008000},
      {"the opaque quad's lower layer", 0, -1, 0x808000},
  };
  for (const Case& c : cases) {
    Held<World> world(newWorld());
    Held<Appearance> blended(look(c.blendedLayer, CompositingMode::ALPHA));
    Held<Appearance> opaque(look(c.opaqueLayer));
    quad(world, {-1, -1, 1, 1}, -0.5f, blended, 0x8000FF00);
    quad(world, {-1, -1, 1, 1}, 0.5f, opaque, 0xFFFF0000);
    expectProbes(drawWorld(world), {{0.0f, 0.0f, c.expected}}, c.what);
  }
}

TEST(Render3D, BlendingModes) {
  REQUIRE_GL();
  // A source quad of each mode over an opaque grey one on the layer below.
  struct Case {
    const char* what;
    int blending;
    unsigned int source;
    unsigned int expected;
  } cases[] = {
      {"ALPHA", CompositingMode::ALPHA, 0x80FF0000, 0xC04040},
      {"ALPHA_ADD", CompositingMode::ALPHA_ADD, 0x80FF0000, 0xFF8080},
      {"MODULATE", CompositingMode::MODULATE, 0xFFFF00FF, 0x800080},
      {"MODULATE_X2", CompositingMode::MODULATE_X2, 0xFF8080FF, 0x8080FF},
      {"REPLACE", CompositingMode::REPLACE, 0x80FF0000, kRed},
      {"an unknown mode replaces", 12, 0x80FF0000, kRed},
  };
  for (const Case& c : cases) {
    Held<World> world(newWorld());
    Held<Appearance> grey(look(0)), source(look(1, c.blending));
    quad(world, {-1, -1, 1, 1}, 0.5f, grey, 0xFF808080);
    quad(world, {-1, -1, 1, 1}, 0.0f, source, c.source);
    expectProbes(drawWorld(world), {{0.0f, 0.0f, c.expected}}, c.what);
  }
}

TEST(Render3D, CompositingSwitches) {
  REQUIRE_GL();
  // A red quad on layer 0, then a blue one on layer 1 at the same depth (or
  // nearer) with the switch under test.
  struct Case {
    const char* what;
    float blueDepth;
    void (*set)(CompositingMode*);
    unsigned int expected;
  } cases[] = {
      {"equal depth fails the depth test", 0.0f, [](CompositingMode*) {}, kRed},
      {"a depth offset of (-1, -2) pulls it in front", 0.0f, [](CompositingMode* m) { m->setDepthOffset(-1, -2); },
       kBlue},
      {"depth test off", 0.5f, [](CompositingMode* m) { m->setDepthTestEnable(false); }, kBlue},
      {"colour writes off", -0.5f, [](CompositingMode* m) { m->setColorWriteEnable(false); }, kRed},
      {"threshold 0.5 drops alpha 0.4", -0.5f, [](CompositingMode* m) { m->setAlphaThreshold(0.5f); }, kRed},
  };
  for (const Case& c : cases) {
    Held<World> world(newWorld());
    Held<Appearance> red(look(0)), blue(look(1));
    c.set(modeOf(blue));
    quad(world, {-1, -1, 1, 1}, 0.0f, red, 0xFFFF0000);
    quad(world, {-1, -1, 1, 1}, c.blueDepth, blue, 0x660000FF);
    expectProbes(drawWorld(world), {{0.0f, 0.0f, c.expected}}, c.what);
  }
}

TEST(Render3D, AlphaThreshold) {
  REQUIRE_GL();
  struct Case {
    float threshold;
    int alpha;  // of the default colour
    bool drawn;
  } cases[] = {
      {0.5f, 0x99, true}, {0.5f, 0x66, false}, {0.5f, 0x80, true}, {0.001f, 0x00, true}, {0.0f, 0x00, true},
  };
  for (const Case& c : cases) {
    Held<World> world(newWorld());
    Held<Appearance> a(look(0, CompositingMode::REPLACE));
    a->getCompositingMode()->setAlphaThreshold(c.threshold);
    quad(world, {-1, -1, 1, 1}, 0.0f, a, (static_cast<unsigned int>(c.alpha) << 24) | kGreen);
    expectProbes(drawWorld(world), {{0.0f, 0.0f, c.drawn ? kGreen : kBlack}},
                 "threshold " + std::to_string(c.threshold) + " alpha " + std::to_string(c.alpha));
  }
}

TEST(Render3D, CullingAndWinding) {
  REQUIRE_GL();
  // The quad's strip is counter-clockwise as seen.
  struct Case {
    const char* what;
    bool mode;
    int culling, winding;
    bool drawn;
  } cases[] = {
      {"no polygon mode culls back faces", false, 0, 0, true},
      {"CULL_BACK", true, PolygonMode::CULL_BACK, PolygonMode::WINDING_CCW, true},
      {"CULL_FRONT", true, PolygonMode::CULL_FRONT, PolygonMode::WINDING_CCW, false},
      {"CULL_NONE", true, PolygonMode::CULL_NONE, PolygonMode::WINDING_CW, true},
      {"clockwise front faces", true, PolygonMode::CULL_BACK, PolygonMode::WINDING_CW, false},
      {"clockwise, front culled", true, PolygonMode::CULL_FRONT, PolygonMode::WINDING_CW, true},
  };
  for (const Case& c : cases) {
    Held<World> world(newWorld());
    Held<Appearance> a(look());
    if (c.mode) {
      auto* pm = new PolygonMode();
      pm->setCulling(c.culling);
      pm->setWinding(c.winding);
      a->setPolygonMode(pm);
    }
    quad(world, {-1, -1, 1, 1}, 0.0f, a, 0xFFFFFFFF);
    expectProbes(drawWorld(world), {{0.0f, 0.0f, c.drawn ? kWhite : kBlack}}, c.what);
  }
}

TEST(Render3D, LinearFog) {
  REQUIRE_GL();
  // Fog from eye distance 0 to 2 in blue over red quads at distances 0.5
  // and 1 (the camera looks down -z).
  Held<World> world(newWorld());
  Held<Fog> fog(new Fog());
  fog->setMode(Fog::LINEAR);
  fog->setLinear(0.0f, 2.0f);
  fog->setColor(static_cast<int>(0xFF0000FF));
  Held<Appearance> fogged(look()), clear(look());
  fogged->setFog(fog);
  quad(world, {-1, -1, 0, 1}, -0.5f, fogged, 0xFFFF0000);
  quad(world, {0, -1, 1, 0}, -1.0f, fogged, 0xFFFF0000);
  quad(world, {0, 0, 1, 1}, -1.0f, clear, 0xFFFF0000);
  expectProbes(drawWorld(world), {{-0.5f, 0.0f, 0xBF0040}, {0.5f, -0.5f, 0x800080}, {0.5f, 0.5f, kRed}}, "linear fog");
}

TEST(Render3D, VertexColoursAgainstDefaultColourTimesAlpha) {
  REQUIRE_GL();
  // Both quads blend with alpha factor 0.5 over black: the default colour's
  // alpha is scaled, vertex colours are not.
  Held<World> world(newWorld());
  Held<Appearance> a(look(0, CompositingMode::ALPHA));
  Mesh* plain = quad(world, {-1, -1, 0, 1}, 0.0f, a, 0xFF00FF00);
  plain->setAlphaFactor(0.5f);
  auto* vb = quadVertices({0, -1, 1, 1}, 0.0f, 0xFF00FF00, false);
  auto* colours = new VertexArray(4, 4, VertexArray::BYTE);
  const signed char red[16] = {-1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1};
  colours->set(0, 4, red);
  vb->setColors(colours);
  auto* coloured = new Mesh(vb, quadStrip(), a);
  coloured->commit();
  coloured->setAlphaFactor(0.5f);
  world->addChild(coloured);
  expectProbes(drawWorld(world), {{-0.5f, 0.0f, 0x008000}, {0.5f, 0.0f, kRed}}, "alpha factor");
}

TEST(Render3D, ThreeByteShortAndHalfArrays) {
  REQUIRE_GL();
  // Arrays ES 1.1 cannot take: 3-byte colours of an uncommitted buffer,
  // short and 3-float colours, half-float positions. Each quad covers one
  // quarter of the surface.
  struct Case {
    const char* what;
    bool commit;
    int colourType, colourComponents;
    bool halfPositions;
    Rect rect;
  } cases[] = {
      {"committed 3-byte colours", true, VertexArray::BYTE, 3, false, {-1, -1, 0, 0}},
      {"uncommitted 3-byte colours", false, VertexArray::BYTE, 3, false, {0, -1, 1, 0}},
      {"short colours", true, VertexArray::SHORT, 4, false, {-1, 0, 0, 1}},
      {"3-float colours and half positions", true, VertexArray::FLOAT, 3, true, {0, 0, 1, 1}},
  };
  // Blended, so that a colour read with the wrong alpha shows.
  Held<World> world(newWorld());
  Held<Appearance> a(look(0, CompositingMode::ALPHA));
  for (const Case& c : cases) {
    auto* vb = new VertexBuffer();
    const Rect& r = c.rect;
    if (c.halfPositions) {
      // Half floats of +-1 and 0: 0x3C00, 0xBC00, 0.
      auto h = [](float v) -> short { return v > 0 ? 0x3C00 : v < 0 ? static_cast<short>(0xBC00) : 0; };
      auto* p = new VertexArray(4, 3, VertexArray::HALF);
      const short v[12] = {h(r.x0), h(r.y0), 0, h(r.x1), h(r.y0), 0, h(r.x0), h(r.y1), 0, h(r.x1), h(r.y1), 0};
      p->set(0, 4, v);
      vb->setPositions(p, 1.0f, nullptr);
    } else {
      vb->setPositions(floats(4, 3, {r.x0, r.y0, 0, r.x1, r.y0, 0, r.x0, r.y1, 0, r.x1, r.y1, 0}), 1.0f, nullptr);
    }
    auto* colours = new VertexArray(4, c.colourComponents, c.colourType);
    for (int v = 0; v < 4; ++v) {
      if (c.colourType == VertexArray::BYTE) {
        const signed char blue[3] = {0, 0, -1};
        colours->set(v, 1, blue);
      } else if (c.colourType == VertexArray::SHORT) {
        const short blue[4] = {0, 0, -1, -1};
        colours->set(v, 1, blue);
      } else {
        const float blue[3] = {0.0f, 0.0f, 1.0f};
        colours->set(v, 1, blue);
      }
    }
    vb->setColors(colours);
    auto* m = new Mesh(vb, quadStrip(), a);
    if (c.commit) m->commit();
    world->addChild(m);
  }
  Frame f = drawWorld(world);
  for (const Case& c : cases)
    expectProbes(f, {{(c.rect.x0 + c.rect.x1) / 2, (c.rect.y0 + c.rect.y1) / 2, kBlue}}, c.what);
}

TEST(Render3D, UncommittedStripsAndIndexChecks) {
  REQUIRE_GL();
  // Implicit strips of 4 and 3 from vertex 10: a quad on the left and a
  // triangle on the right; an uncommitted strip past the last vertex draws
  // nothing.
  Held<World> world(newWorld());
  Held<Appearance> a(look());
  a->setPolygonMode(new PolygonMode());
  a->getPolygonMode()->setCulling(PolygonMode::CULL_NONE);
  std::vector<float> p(17 * 3, 0.0f);
  const float corners[] = {-1, -1, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0.1f, -1, 0, 1, -1, 0, 1, 1, 0};
  for (int i = 0; i < 21; ++i) p[30 + i] = corners[i];
  auto* vb = new VertexBuffer();
  vb->setPositions(floats(17, 3, p), 1.0f, nullptr);
  vb->setDefaultColor(static_cast<int>(0xFFFFFFFF));
  midp::array<int> lengths(2);
  lengths[0] = 4;
  lengths[1] = 3;
  world->addChild(new Mesh(vb, new TriangleStripArray(10, lengths), a));
  // Three vertices in the top left and a strip of four over them: the strip
  // would read a fourth vertex that is not there.
  auto* short3 = new VertexBuffer();
  short3->setPositions(floats(3, 3, {-1, 0, 0, 0, 0, 0, -1, 1, 0}), 1.0f, nullptr);
  short3->setDefaultColor(static_cast<int>(0xFFFFFFFF));
  midp::array<int> past(1);
  past[0] = 4;
  world->addChild(new Mesh(short3, new TriangleStripArray(0, past), a));
  expectProbes(drawWorld(world), {{-0.5f, -0.5f, kWhite}, {0.9f, -0.5f, kWhite}, {-0.8f, 0.2f, kBlack}},
               "implicit strips");
}

TEST(Render3D, Viewport) {
  REQUIRE_GL();
  // The viewport's y is measured from the top of the surface.
  Held<World> world(newWorld());
  Held<Appearance> a(look());
  quad(world, {-1, -1, 1, 1}, 0.0f, a, 0xFFFFFFFF);
  Frame f = drawFrame([&](Graphics3D* g3d) {
    g3d->setViewport(0, 0, 160, 240);
    g3d->render(world.get());
  });
  expectProbes(f, {{-0.5f, 0.5f, kWhite}, {0.5f, 0.5f, kBlack}, {-0.5f, -0.5f, kBlack}}, "top-left viewport");
}

// Test helpers for scenes rendered through Graphics3D on the headless GL
// context: worlds seen through an identity projection (so scene x, y and z
// are normalised device coordinates of the 320x480 portrait surface), quads,
// textures, and frames painted through the canvas.
//
// Rendering a world in a test:
//   Held<World> world(newWorld());
//   quad(world, {-1, -1, 1, 1}, 0.0f, someAppearance, 0xFFFF0000);
//   Frame f = drawWorld(world);          // 3D, then nothing in 2D
//   EXPECT_TRUE(sameColour(at(f, 0.5f, 0.5f), 0xFF0000));
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"
#include "support/GLTestDisplay.h"

namespace render3d {

struct Rect {
  float x0, y0, x1, y1;
};

// A world whose active camera has the identity projection and sits at the
// origin. Count 0: the caller takes the reference.
inline m3g::World* newWorld(m3g::Background* background = nullptr) {
  auto* world = new m3g::World();
  auto* camera = new m3g::Camera();
  m3g::Transform identity;
  camera->setGeneric(&identity);
  world->addChild(camera);
  world->setActiveCamera(camera);
  world->setBackground(background);
  return world;
}

inline m3g::VertexArray* floats(int vertices, int components, const std::vector<float>& values) {
  auto* a = new m3g::VertexArray(vertices, components, m3g::VertexArray::FLOAT);
  a->set(0, vertices, values.data());
  return a;
}

// A vertex buffer of the rectangle's corners (bottom left, bottom right,
// top left, top right) at depth z; texture coordinates 0..1 on unit 0
// (s along x, t along y) when asked for.
inline m3g::VertexBuffer* quadVertices(Rect r, float z, unsigned int argb, bool texCoords) {
  auto* vb = new m3g::VertexBuffer();
  vb->setPositions(floats(4, 3, {r.x0, r.y0, z, r.x1, r.y0, z, r.x0, r.y1, z, r.x1, r.y1, z}), 1.0f, nullptr);
  if (texCoords) vb->setTexCoords(0, floats(4, 2, {0, 0, 1, 0, 0, 1, 1, 1}), 1.0f, nullptr);
  vb->setDefaultColor(static_cast<int>(argb));
  return vb;
}

// One strip of four vertices, counter-clockwise as seen from the camera.
inline m3g::IndexBuffer* quadStrip() {
  midp::array<int> lengths(1);
  lengths[0] = 4;
  return new m3g::TriangleStripArray(0, lengths);
}

// A committed quad mesh added to `parent`.
inline m3g::Mesh* quad(m3g::Group* parent, Rect r, float z, m3g::Appearance* a, unsigned int argb,
                       bool texCoords = false) {
  auto* m = new m3g::Mesh(quadVertices(r, z, argb, texCoords), quadStrip(), a);
  m->commit();
  parent->addChild(m);
  return m;
}

// An appearance on `layer` with a compositing mode of the given blending
// (none for -1).
inline m3g::Appearance* look(int layer = 0, int blending = -1) {
  auto* a = new m3g::Appearance();
  a->setLayer(layer);
  if (blending >= 0) {
    auto* cm = new m3g::CompositingMode();
    cm->setBlending(blending);
    a->setCompositingMode(cm);
  }
  return a;
}

// An immutable RGBA image from 0xAARRGGBB pixels, rows top first.
inline m3g::Image2D* rgbaImage(int w, int h, const std::vector<unsigned int>& pixels) {
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, w, h);
  std::vector<unsigned char> bytes;
  for (unsigned int p : pixels) {
    bytes.push_back(static_cast<unsigned char>(p >> 16));
    bytes.push_back(static_cast<unsigned char>(p >> 8));
    bytes.push_back(static_cast<unsigned char>(p));
    bytes.push_back(static_cast<unsigned char>(p >> 24));
  }
  image->commit(bytes.data());
  return image;
}

// A texture of the image drawn as it is (REPLACE), with the given filters
// and wraps.
inline m3g::Texture2D* texture(m3g::Image2D* image, int imageFilter = m3g::Texture2D::FILTER_NEAREST,
                               int levelFilter = m3g::Texture2D::FILTER_BASE_LEVEL,
                               int wrap = m3g::Texture2D::WRAP_REPEAT) {
  auto* t = new m3g::Texture2D(image);
  t->setFiltering(levelFilter, imageFilter);
  t->setWrapping(wrap, wrap);
  t->setBlending(m3g::Texture2D::FUNC_REPLACE);
  return t;
}

// One frame: the 3D part bound to the canvas's graphics with the whole
// surface as viewport, then the 2D part.
inline platform::gl::Frame drawFrame(const std::function<void(m3g::Graphics3D*)>& draw3D,
                                     const std::function<void(midp::Graphics*)>& draw2D = nullptr) {
  return testsupport::paintFrame([&](midp::Graphics* g) {
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    g3d->bindTarget(g);
    g3d->setViewport(0, 0, 320, 480);
    if (draw3D) draw3D(g3d);
    g3d->releaseTarget();
    if (draw2D) draw2D(g);
  });
}

inline platform::gl::Frame drawWorld(const m3g::World* world,
                                     const std::function<void(midp::Graphics*)>& draw2D = nullptr) {
  return drawFrame([world](m3g::Graphics3D* g3d) { g3d->render(world); }, draw2D);
}

// The presented (landscape) pixel showing device point (x, y) of the
// portrait surface: the surface's x runs up the landscape frame, its y
// runs right to left.
inline unsigned int at(const platform::gl::Frame& f, float x, float y) {
  int column = static_cast<int>((x + 1.0f) * 160.0f), row = static_cast<int>((y + 1.0f) * 240.0f);
  if (column > 319) column = 319;
  if (row > 479) row = 479;
  return f.pixel(479 - row, 319 - column) & 0xFFFFFF;
}

// A colour expected at device point (x, y) of the portrait surface.
struct Probe {
  float x, y;
  unsigned int rgb;
};

inline void expectProbes(const platform::gl::Frame& f, const std::vector<Probe>& probes, const std::string& what) {
  ASSERT_EQ(f.width, 480) << what;
  for (const Probe& p : probes) {
    unsigned int got = at(f, p.x, p.y);
    EXPECT_TRUE(testsupport::sameColour(got, p.rgb))
        << what << ": at " << p.x << "," << p.y << " got " << std::hex << got << ", expected " << p.rgb;
  }
}

}  // namespace render3d

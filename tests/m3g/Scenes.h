// A small scene of every type the loader builds, for the damage sweeps.
#pragma once

#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

namespace scenes {

// Makes a looping track of two keys, at 0 and 600 of a 1000 long sequence. The remaining 400 blend
// back to the first key: a single component reaches 0.5 at 600 and is back at 0.25 at 800. Four
// components are taken as a quaternion and use SLERP, other counts use LINEAR.
inline m3g::AnimationTrack* track(m3g::AnimationController* controller, int property, int components) {
  auto* s = new m3g::KeyframeSequence();
  s->setInterpolation(components == 4 ? m3g::KeyframeSequence::SLERP : m3g::KeyframeSequence::LINEAR);
  s->m_repeatMode = m3g::KeyframeSequence::LOOP;
  s->setDuration(1000);
  // The size comes before the keys because setKeyframe ignores an index outside the current
  // keyframes.
  s->setKeyframeSize(2, components);
  s->setValidRange(0, 1);
  midp::array<float> v(components);
  // Four components start as (0, 0, 0, 1), the quaternion of no rotation. Shorter values start at
  // zero.
  for (int c = 0; c < components; ++c) v[c] = c == 3 ? 1.0f : 0.0f;
  s->setKeyframe(0, 0, v);
  for (int c = 0; c < components; ++c) v[c] = 0.5f;
  s->setKeyframe(1, 600, v);
  auto* t = new m3g::AnimationTrack();
  t->setKeyframeSequence(s);
  t->setController(controller);
  t->setProperty(property);
  return t;
}

// A textured, animated box mesh of two submeshes (explicit and implicit
// strips) over an RGB and an RGBA image.
inline m3g::Mesh* texturedMesh(m3g::AnimationController* controller) {
  using namespace m3g;
  // The corners of a cube from -1 to 1: vertices 0 to 3 lie at z = 1 and 4 to 7 at z = -1. The
  // strips below index into this order.
  const short positions[8 * 3] = {-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1, -1, 1, 1, -1};
  const signed char normals[8 * 3] = {0, 0, 127,  0, 0, 127,  0, 0, 127,  0, 0, 127,
                                      0, 0, -127, 0, 0, -127, 0, 0, -127, 0, 0, -127};
  // The elements are signed, so a full channel of 255 is written as -1.
  const signed char colors[8 * 4] = {-1, 0, 0,  -1, 0, -1, 0,  -1, 0,   0,   -1,  -1, -1, -1, 0,  -1,
                                     -1, 0, -1, -1, 0, -1, -1, -1, 127, 127, 127, -1, 10, 20, 30, -1};
  const float coords[8 * 2] = {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1};
  auto* p = new VertexArray(8, 3, VertexArray::SHORT);
  p->set(0, 8, positions);
  auto* n = new VertexArray(8, 3, VertexArray::BYTE);
  n->set(0, 8, normals);
  auto* c = new VertexArray(8, 4, VertexArray::BYTE);
  c->set(0, 8, colors);
  auto* t = new VertexArray(8, 2, VertexArray::FLOAT);
  t->set(0, 8, coords);
  auto* vb = new VertexBuffer();
  const float bias[3] = {0.0f, 0.0f, 0.0f};
  // The scale of 0.5 shrinks the stored corners, giving a box from -0.5 to 0.5.
  vb->setPositions(p, 0.5f, bias);
  vb->setNormals(n);
  vb->setColors(c);
  vb->setTexCoords(0, t, 1.0f, nullptr);
  // Both units read the same array. The scale of 2 makes this unit's coordinates run from 0 to 2,
  // so its image repeats under the default wrapping.
  vb->setTexCoords(1, t, 2.0f, nullptr);

  auto* rgb = new Image2D();
  rgb->set(Image2D::RGB, 4, 4);
  // 64 bytes hold a 4 by 4 image at four bytes a pixel, which is enough for both images, so one
  // buffer fills the two. The pattern wraps at 256: byte 20 is 260 - 256 = 4.
  unsigned char pixels[4 * 4 * 4];
  for (int i = 0; i < 64; ++i) pixels[i] = static_cast<unsigned char>(i * 13);
  rgb->commit(pixels);
  auto* rgba = new Image2D();
  rgba->set(Image2D::RGBA, 4, 2);
  rgba->commit(pixels);

  auto* appearance = new Appearance();
  appearance->setLayer(2);
  auto* compositing = new CompositingMode();
  compositing->setBlending(CompositingMode::ALPHA);
  compositing->setAlphaThreshold(0.25f);
  appearance->setCompositingMode(compositing);
  auto* polygon = new PolygonMode();
  polygon->setCulling(PolygonMode::CULL_NONE);
  appearance->setPolygonMode(polygon);
  auto* texture = new Texture2D(rgb);
  texture->setBlending(Texture2D::FUNC_REPLACE);
  texture->addAnimationTrack(track(controller, AnimationProperty::TRANSLATION, 3));
  appearance->setTexture(0, texture);
  appearance->setTexture(1, new Texture2D(rgba));

  // The explicit strip names all eight vertices and gives six triangles. The implicit strips count
  // up from vertex 1: the first takes 1 to 4, the second 5 to 7. They end exactly at the last
  // vertex, so a longer strip or a later start would run past the arrays.
  midp::array<int> indices(8), strips(1), implicit(2);
  const int list[8] = {0, 1, 2, 3, 7, 5, 6, 4};
  for (int i = 0; i < 8; ++i) indices[i] = list[i];
  strips[0] = 8;
  implicit[0] = 4;
  implicit[1] = 3;
  auto* mesh = new Mesh();
  mesh->setVertexBuffer(vb);
  mesh->setSubmeshCount(2);
  mesh->setIndexBuffer(0, new TriangleStripArray(indices, strips));
  mesh->setAppearance(0, appearance);
  mesh->setIndexBuffer(1, new TriangleStripArray(1, implicit));
  // The same Appearance again, so the scene also holds an object that is referenced twice.
  mesh->setAppearance(1, appearance);
  mesh->addAnimationTrack(track(controller, AnimationProperty::ALPHA, 1));
  mesh->addAnimationTrack(track(controller, AnimationProperty::ORIENTATION, 4));
  return mesh;
}

// A world of a camera, a group and the textured mesh, animated by one
// controller.
inline m3g::World* everyTypeWorld() {
  using namespace m3g;
  // One controller drives all the tracks, so changing its speed or position moves the whole
  // scene's animation together.
  auto* controller = new AnimationController();
  controller->setActiveInterval(0, 5000);
  auto* world = new World();
  auto* camera = new Camera();
  camera->setPerspective(50.0f, 1.5f, 1.0f, 50.0f);
  camera->setTranslation(0.0f, 0.0f, 5.0f);
  auto* group = new Group();
  group->setOrientation(45.0f, 0.0f, 0.0f, 1.0f);
  group->addAnimationTrack(track(controller, AnimationProperty::SCALE, 3));
  group->addChild(texturedMesh(controller));
  // A second camera, with a parallel projection, sits inside the group and is never made active.
  // It puts both kinds of projection into the scene.
  auto* side = new Camera();
  side->setParallel(2.0f, 1.0f, -1.0f, 1.0f);
  group->addChild(side);
  world->addChild(group);
  world->addChild(camera);
  // The active camera is at z = 5 looking down the negative z axis, so the box around the origin
  // lies between its near plane at 1 and far plane at 50.
  world->setActiveCamera(camera);
  return world;
}

}  // namespace scenes

// Objects built in code, written by M3GWriter and read back by Loader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Held.h"
#include "M3GFiles.h"
#include "Values.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

// Declared early because the checks are mutually recursive: an object has tracks, and a track, its
// sequence and its controller are objects with tracks of their own. The recursion ends where a
// track list is empty.
void expectSameObject3D(const Object3D* a, const Object3D* b);

// In these helpers a is the original and b the loaded object. A failed ASSERT leaves only the
// helper it stands in; the caller goes on.
void expectSameSequence(const KeyframeSequence* a, const KeyframeSequence* b) {
  ASSERT_NE(b, nullptr);
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getInterpolationType(), b->getInterpolationType());
  EXPECT_EQ(a->m_repeatMode, b->m_repeatMode);
  EXPECT_EQ(a->getDuration(), b->getDuration());
  EXPECT_EQ(a->getValidRangeFirst(), b->getValidRangeFirst());
  EXPECT_EQ(a->getValidRangeLast(), b->getValidRangeLast());
  // Both counts are asserted because the loops below use a's counts to read from b as well.
  ASSERT_EQ(a->getComponentCount(), b->getComponentCount());
  ASSERT_EQ(a->getKeyframeCount(), b->getKeyframeCount());
  int n = a->getComponentCount();
  // The extra element keeps data() pointing at real storage even with zero components.
  std::vector<float> va(n + 1), vb(n + 1);
  for (int k = 0; k < a->getKeyframeCount(); ++k) {
    // Compares the times and, as a side effect, fills va and vb for the loop below.
    EXPECT_EQ(a->getKeyframe(k, va.data()), b->getKeyframe(k, vb.data())) << "keyframe " << k;
    for (int c = 0; c < n; ++c) EXPECT_EQ(va[c], vb[c]) << "keyframe " << k << " component " << c;
  }
}

void expectSameController(const AnimationController* a, const AnimationController* b) {
  ASSERT_NE(b, nullptr);
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getSpeed(), b->getSpeed());
  EXPECT_EQ(a->getWeight(), b->getWeight());
  EXPECT_EQ(a->getActiveIntervalStart(), b->getActiveIntervalStart());
  EXPECT_EQ(a->getActiveIntervalEnd(), b->getActiveIntervalEnd());
  // The reference times are compared as stored, not through a position computed from them, so two
  // errors can't cancel out.
  EXPECT_EQ(a->getRefSequenceTime(), b->getRefSequenceTime());
  EXPECT_EQ(a->getRefWorldTime(), b->getRefWorldTime());
}

void expectSameTrack(const AnimationTrack* a, const AnimationTrack* b) {
  ASSERT_NE(b, nullptr);
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getProperty(), b->getProperty());
  // Either both tracks have a sequence or neither has; after that, testing a alone is enough to
  // follow both pointers. The controller is handled the same way.
  ASSERT_EQ(a->getKeyframeSequence() != nullptr, b->getKeyframeSequence() != nullptr);
  if (a->getKeyframeSequence()) expectSameSequence(a->getKeyframeSequence(), b->getKeyframeSequence());
  ASSERT_EQ(a->getController() != nullptr, b->getController() != nullptr);
  if (a->getController()) expectSameController(a->getController(), b->getController());
}

void expectSameObject3D(const Object3D* a, const Object3D* b) {
  EXPECT_EQ(a->m_userID, b->m_userID);
  // Lists of different length stop here, before an entry is read that b doesn't have.
  ASSERT_EQ(a->getAnimationTrackCount(), b->getAnimationTrackCount());
  for (int i = 0; i < a->getAnimationTrackCount(); ++i)
    expectSameTrack(a->getAnimationTrack(i), b->getAnimationTrack(i));
}

void expectSameTransformable(const Transformable* a, const Transformable* b) {
  expectSameObject3D(a, b);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a->getTranslation()[i], b->getTranslation()[i]);
    EXPECT_EQ(a->getScale()[i], b->getScale()[i]);
  }
  // The file holds degrees about an axis; the writer picks them so that the
  // same 16.16 quaternion comes back.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->getOrientationx()[i], b->getOrientationx()[i]) << i;
  ASSERT_EQ(a->getTransform() != nullptr, b->getTransform() != nullptr);
  // The loop condition also tests the matrix, so with no general transform the body never runs.
  for (int i = 0; a->getTransform() && i < 16; ++i)
    EXPECT_EQ(a->getTransform()->elements()[i], b->getTransform()->elements()[i]);
}

void expectSameNodePart(const Node* a, const Node* b) {
  ASSERT_NE(b, nullptr);
  // The type is compared first because expectSameNode casts both nodes by the class id of a alone.
  ASSERT_EQ(a->getM3GUniqueClassID(), b->getM3GUniqueClassID());
  expectSameTransformable(a, b);
  EXPECT_EQ(a->isRenderingEnabled(), b->isRenderingEnabled());
  EXPECT_EQ(a->getAlphaFactorx(), b->getAlphaFactorx());
  EXPECT_EQ(a->getScope(), b->getScope());
}

void expectSameCamera(const Camera* a, const Camera* b) {
  expectSameNodePart(a, b);
  ASSERT_EQ(a->getProjectionType(), b->getProjectionType());
  // Comparing the finished 4 x 4 matrices serves perspective, parallel and generic cameras alike,
  // so the parameters need no separate branches.
  Transform pa, pb;
  a->getProjection(&pa);
  b->getProjection(&pb);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pa.elements()[i], pb.elements()[i]);
}

void expectSameGroup(const Group* a, const Group* b);
void expectSameMesh(const Mesh* a, const Mesh* b);

// Compares the part common to nodes, then what belongs to the type. expectSameGroup relies on this
// and looks only at children and world fields, whereas the camera and mesh checks compare the node
// part themselves and can be used alone.
void expectSameNode(const Node* a, const Node* b) {
  expectSameNodePart(a, b);
  switch (a->getM3GUniqueClassID()) {
    case ClassID::CAMERA:
      expectSameCamera(static_cast<const Camera*>(a), static_cast<const Camera*>(b));
      break;
    case ClassID::GROUP:
    case ClassID::WORLD:
      expectSameGroup(static_cast<const Group*>(a), static_cast<const Group*>(b));
      break;
    case ClassID::MESH:
      expectSameMesh(static_cast<const Mesh*>(a), static_cast<const Mesh*>(b));
      break;
    default:
      break;
  }
}

void expectSameGroup(const Group* a, const Group* b) {
  ASSERT_EQ(a->getChildCount(), b->getChildCount());
  for (int i = 0; i < a->getChildCount(); ++i) {
    expectSameNode(a->getChild(i), b->getChild(i));
    // The parent link isn't compared with the original but with b itself: it must point to the
    // loaded group.
    EXPECT_EQ(b->getChild(i)->getParent(), b);
  }
  // A plain group is done here; the casts to World below hold only after this test.
  if (a->getM3GUniqueClassID() != ClassID::WORLD) return;
  auto* wa = static_cast<const World*>(a);
  auto* wb = static_cast<const World*>(b);
  ASSERT_EQ(wa->getActiveCamera() != nullptr, wb->getActiveCamera() != nullptr);
  // The active camera is the very child the world holds.
  for (int i = 0; i < a->getChildCount(); ++i) {
    // The camera is matched by position: world() adds it as child 1, so the loaded active camera
    // must be the loaded child 1 and not a second copy of it.
    if (a->getChild(i) == wa->getActiveCamera()) {
      EXPECT_EQ(b->getChild(i), wb->getActiveCamera());
    }
  }
  EXPECT_EQ(wb->getBackground(), nullptr);
}

void expectSameCompositing(const CompositingMode* a, const CompositingMode* b) {
  // Both null counts as equal and ends the check on the next line; one null fails here, before
  // either pointer is used. The other optional parts follow the same pattern.
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getBlending(), b->getBlending());
  EXPECT_EQ(a->getAlphaThresholdx(), b->getAlphaThresholdx());
  EXPECT_EQ(a->isDepthTestEnabled(), b->isDepthTestEnabled());
  EXPECT_EQ(a->isDepthWriteEnabled(), b->isDepthWriteEnabled());
  EXPECT_EQ(a->isColorWriteEnabled(), b->isColorWriteEnabled());
  EXPECT_EQ(a->isAlphaWriteEnabled(), b->isAlphaWriteEnabled());
  EXPECT_EQ(a->getDepthOffsetFactor(), b->getDepthOffsetFactor());
  EXPECT_EQ(a->getDepthOffsetUnits(), b->getDepthOffsetUnits());
}

void expectSamePolygon(const PolygonMode* a, const PolygonMode* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getCulling(), b->getCulling());
  EXPECT_EQ(a->getShading(), b->getShading());
  EXPECT_EQ(a->getWinding(), b->getWinding());
  EXPECT_EQ(a->isTwoSidedLightingEnabled(), b->isTwoSidedLightingEnabled());
  EXPECT_EQ(a->isLocalCameraLightingEnabled(), b->isLocalCameraLightingEnabled());
  EXPECT_EQ(a->isPerspectiveCorrectionEnabled(), b->isPerspectiveCorrectionEnabled());
}

void expectSameImage(const Image2D* a, const Image2D* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getFormat(), b->getFormat());
  EXPECT_EQ(a->getWidth(), b->getWidth());
  EXPECT_EQ(a->getHeight(), b->getHeight());
  EXPECT_EQ(a->isMutable(), b->isMutable());
  // The number of levels and then each size are asserted first, so memcmp never reads past the
  // shorter buffer.
  ASSERT_EQ(a->getHeldMipMapLevels(), b->getHeldMipMapLevels());
  for (int i = 0; i < a->getHeldMipMapLevels(); ++i) {
    ASSERT_EQ(a->getMipMapDataSize(i), b->getMipMapDataSize(i)) << "level " << i;
    EXPECT_EQ(std::memcmp(a->getMipMapData(i), b->getMipMapData(i), a->getMipMapDataSize(i)), 0) << "level " << i;
  }
}

void expectSameTexture(const Texture2D* a, const Texture2D* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameTransformable(a, b);
  expectSameImage(a->getImage(), b->getImage());
  // The file keeps no alpha: a loaded blend colour has alpha 0.
  EXPECT_EQ(a->getBlendColor() & 0xFFFFFF, b->getBlendColor());
  EXPECT_EQ(a->getBlending(), b->getBlending());
  EXPECT_EQ(a->getWrappingS(), b->getWrappingS());
  EXPECT_EQ(a->getWrappingT(), b->getWrappingT());
  EXPECT_EQ(a->getLevelFilter(), b->getLevelFilter());
  EXPECT_EQ(a->getImageFilter(), b->getImageFilter());
}

void expectSameAppearance(const Appearance* a, const Appearance* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getLayer(), b->getLayer());
  expectSameCompositing(a->getCompositingMode(), b->getCompositingMode());
  expectSamePolygon(a->getPolygonMode(), b->getPolygonMode());
  for (int i = 0; i < 2; ++i) expectSameTexture(a->getTexture(i), b->getTexture(i));
  EXPECT_EQ(b->getFog(), nullptr);
  EXPECT_EQ(b->getMaterial(), nullptr);
}

// Reads both arrays as floats whatever their component type, so one comparison covers them all.
// The type is asserted first, since two types could give equal floats.
void expectSameArray(const VertexArray* a, const VertexArray* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  ASSERT_EQ(a->getComponentType(), b->getComponentType());
  ASSERT_EQ(a->getComponentCount(), b->getComponentCount());
  ASSERT_EQ(a->getVertexCount(), b->getVertexCount());
  // The second size is taken from va, which works because declarators in one statement are
  // initialised from left to right.
  std::vector<float> va(a->getVertexCount() * a->getComponentCount()), vb(va.size());
  a->get(0, a->getVertexCount(), va.data());
  b->get(0, b->getVertexCount(), vb.data());
  EXPECT_EQ(va, vb);
}

void expectSameVertexBuffer(const VertexBuffer* a, const VertexBuffer* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  EXPECT_EQ(a->getDefaultColor(), b->getDefaultColor());
  EXPECT_EQ(a->getVertexCount(), b->getVertexCount());
  float sa[4], sb[4];
  expectSameArray(a->getPositions(sa), b->getPositions(sb));
  EXPECT_EQ(std::vector<float>(sa, sa + 4), std::vector<float>(sb, sb + 4));
  expectSameArray(a->getNormals(), b->getNormals());
  expectSameArray(a->getColors(), b->getColors());
  for (int i = 0; i < 2; ++i) {
    // Starts at zero so that a texture unit without an array compares equal even if the getter
    // writes nothing.
    float ta[4] = {}, tb[4] = {};
    expectSameArray(a->getTexCoords(i, ta), b->getTexCoords(i, tb));
    EXPECT_EQ(std::vector<float>(ta, ta + 4), std::vector<float>(tb, tb + 4)) << "unit " << i;
  }
}

void expectSameIndices(const IndexBuffer* a, const IndexBuffer* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  expectSameObject3D(a, b);
  // Whatever kind of index buffer was written, the loader has to give back a strip array.
  ASSERT_EQ(b->getM3GUniqueClassID(), ClassID::TRIANGLE_STRIP_ARRAY);
  if (a->getM3GUniqueClassID() == ClassID::TRIANGLE_STRIP_ARRAY) {
    EXPECT_EQ(a->getFirstIndex(), b->getFirstIndex());
    EXPECT_EQ(list(a->getIndices()), list(b->getIndices()));
    EXPECT_EQ(list(a->getStripLengths()), list(b->getStripLengths()));
    return;
  }
  // A triangle list comes back as strips of three that merge into it.
  Held<IndexBuffer> merged(b->commitDuplicate());
  // Strip lengths are not compared for a triangle list, as they exist on the loaded side only.
  // Triangles 0 1 2 and 2 1 3 are stored as two strips of three and must merge to 0 1 2 2 1 3.
  EXPECT_EQ(merged->getPrimitiveCount(), a->getPrimitiveCount());
  EXPECT_EQ(list(merged->getIndices()), list(a->getIndices()));
}

void expectSameMesh(const Mesh* a, const Mesh* b) {
  expectSameNodePart(a, b);
  expectSameVertexBuffer(a->getVertexBuffer(), b->getVertexBuffer());
  ASSERT_EQ(a->getSubmeshCount(), b->getSubmeshCount());
  for (int i = 0; i < a->getSubmeshCount(); ++i) {
    expectSameIndices(a->getIndexBuffer(i), b->getIndexBuffer(i));
    expectSameAppearance(a->getAppearance(i), b->getAppearance(i));
  }
  // The file doesn't record that a mesh was committed, so a loaded one is editable even when the
  // original no longer was.
  EXPECT_TRUE(b->isEditable());
}

// Returns a sequence with no holder; the caller passes it to an owner.
KeyframeSequence* sequence(int interpolation, int components, int keys) {
  auto* s = new KeyframeSequence();
  s->m_userID = 19;
  s->setInterpolation(interpolation);
  s->m_repeatMode = KeyframeSequence::LOOP;
  // The keyframe times below are 1, 1001, 2001 and so on. With three keys the last is 2001 and the
  // duration 3000, so the times rise and stay inside it.
  s->setDuration(1000 * keys);
  s->setKeyframeSize(keys, components);
  s->setValidRange(0, keys - 1);
  midp::array<float> v(components);
  for (int k = 0; k < keys; ++k) {
    // Steps of a quarter are exact in a float: key 1, component 2 gives 0.25 x 9 - 1 = 1.25. The
    // factor 7 is larger than the number of components used here, so no two values in a sequence
    // are equal.
    for (int c = 0; c < components; ++c) v[c] = 0.25f * static_cast<float>(k * 7 + c) - 1.0f;
    s->setKeyframe(k, 1000 * k + 1, v);
  }
  return s;
}

AnimationController* controller() {
  auto* c = new AnimationController();
  c->m_userID = 1;
  c->setActiveInterval(100, 5000);
  c->setPosition(250.0f, 40);
  // Uses the same world time as setPosition, so the change of speed leaves sequence time 250 at
  // world time 40 as it is.
  c->setSpeed(1.5f, 40);
  c->m_weight = 0.75f;
  return c;
}

// The component count has to suit the property: the callers use 3 for translation and scale, 4 for
// orientation and 1 for alpha.
AnimationTrack* track(int property, int components) {
  auto* t = new AnimationTrack();
  t->m_userID = 2;
  t->setKeyframeSequence(sequence(KeyframeSequence::LINEAR, components, 3));
  t->setController(controller());
  t->setProperty(property);
  return t;
}

void transformed(Transformable* t) {
  t->setTranslation(1.5f, -2.0f, 30.25f);
  t->setScale(2.0f, 0.5f, 1.0f);
  // The sine and cosine of 15 degrees are not whole multiples of 1/65536, so this quaternion is
  // rounded, and the writer has to find an angle that rounds to the same one.
  t->setOrientation(30.0f, 0.0f, 1.0f, 0.0f);
}

// Each projection constant selects one setter; the position and tilt are the same for the three
// kinds.
Camera* camera(int projection) {
  auto* c = new Camera();
  c->m_userID = 5;
  c->setTranslation(0.0f, 2.0f, 10.0f);
  c->setOrientation(-15.0f, 1.0f, 0.0f, 0.0f);
  if (projection == Camera::PERSPECTIVE) c->setPerspective(60.0f, 1.5f, 0.1f, 100.0f);
  if (projection == Camera::PARALLEL) c->setParallel(8.0f, 1.5f, -1.0f, 1.0f);
  if (projection == Camera::GENERIC) {
    float m[16];
    // Runs from -3 to 4.5 in halves. It is no usable projection, but storing it needs only sixteen
    // different exact values.
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i) * 0.5f - 3.0f;
    Transform t;
    t.set(m);
    c->setGeneric(&t);
  }
  return c;
}

Group* group() {
  auto* g = new Group();
  g->m_userID = 9;
  transformed(g);
  float m[16] = {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1};
  Transform t;
  t.set(m);
  // Sets a general transform on top of translation, scale and orientation, so both optional parts
  // of the record are written together.
  g->setTransform(&t);
  g->setScope(0x0F0F);
  // The file keeps alpha in a single byte, so the test value has to be a multiple of 1/255 to come
  // back unchanged.
  g->setAlphaFactor(128 / 255.0f);
  g->setRenderingEnable(false);
  auto* inner = new Group();
  // More than 180 degrees about an axis that isn't of length one: a harder case for turning the
  // quaternion back into degrees.
  inner->setOrientation(200.0f, 1.0f, 1.0f, -1.0f);
  inner->addAnimationTrack(track(AnimationProperty::TRANSLATION, 3));
  inner->addChild(camera(Camera::PERSPECTIVE));
  g->addChild(inner);
  // A child with nothing set covers the defaults and an empty child list.
  g->addChild(new Group());
  return g;
}

World* world() {
  auto* w = new World();
  w->m_userID = 22;
  Camera* c = camera(Camera::PERSPECTIVE);
  w->addChild(group());
  // Added after the group, so it is child 1, and it is a child before it becomes the active
  // camera.
  w->addChild(c);
  w->setActiveCamera(c);
  w->addAnimationTrack(track(AnimationProperty::ALPHA, 1));
  return w;
}

Image2D* image(int format, int width, int height) {
  auto* image = new Image2D();
  image->m_userID = 10;
  image->set(format, width, height);
  // The source size depends on format and dimensions, so set() must come first. Asking for it lets
  // one builder serve plain and compressed formats.
  std::vector<unsigned char> source(static_cast<size_t>(image->getCommitSourceSize()));
  // Since 37 is odd, the bytes run through all 256 values before they repeat; i = 7 gives 270,
  // which wraps to 14.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 37 + 11);
  // RGB565 keeps 5, 6 and 5 bits: a source with no lower bits comes back whole.
  if (format == Image2D::RGB565)
    for (size_t i = 0; i < source.size(); ++i) source[i] &= i % 3 == 1 ? 0xFC : 0xF8;
  image->commit(source.data());
  return image;
}

Image2D* palettedImage() {
  auto* image = new Image2D();
  image->set(Image2D::RGBA, 4, 2);
  // Three palette entries of four bytes each, to match RGBA. The eight indices below cover 4 x 2
  // pixels and stay between 0 and 2.
  midp::array<signed char> palette(12);
  for (int i = 0; i < 12; ++i) palette[i] = static_cast<signed char>(i * 20);
  const signed char indices[8] = {0, 1, 2, 1, 0, 0, 2, 2};
  image->commit(palette, indices);
  return image;
}

// Sets only format and size and never commits pixels, unlike image().
Image2D* mutableImage() {
  auto* image = new Image2D();
  image->set(Image2D::RGB, 8, 4);
  return image;
}

Texture2D* texture(Image2D* img) {
  auto* t = new Texture2D(img);
  t->m_userID = 17;
  t->setTranslation(0.5f, 0.25f, 0.0f);
  t->setScale(2.0f, 2.0f, 1.0f);
  // The alpha 0x80 is there to be lost: the file has no room for it, and expectSameTexture masks
  // it off the original before comparing.
  t->setBlendColor(static_cast<int>(0x80102030));
  t->setBlending(Texture2D::FUNC_ADD);
  t->setWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT);
  t->setFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST);
  return t;
}

CompositingMode* compositing() {
  auto* c = new CompositingMode();
  c->m_userID = 6;
  c->setBlending(CompositingMode::ALPHA);
  // A multiple of 1/255, as the file stores the threshold in one byte.
  c->setAlphaThreshold(128 / 255.0f);
  // Depth write and alpha write are switched off and the other two flags left alone, so
  // neighbouring flags differ in the file.
  c->setDepthWriteEnable(false);
  c->setAlphaWriteEnable(false);
  c->setDepthOffset(-1.0f, 2.5f);
  return c;
}

PolygonMode* polygon() {
  auto* p = new PolygonMode();
  p->m_userID = 8;
  p->setCulling(PolygonMode::CULL_NONE);
  p->setShading(PolygonMode::SHADE_FLAT);
  p->setWinding(PolygonMode::WINDING_CW);
  // Local camera lighting, the flag between these two in the record, is left at its default.
  p->setTwoSidedLightingEnable(true);
  p->setPerspectiveCorrectionEnable(true);
  return p;
}

Appearance* appearance() {
  auto* a = new Appearance();
  a->m_userID = 3;
  a->setLayer(3);
  a->setCompositingMode(compositing());
  a->setPolygonMode(polygon());
  // Two textures use one image, so the writer meets the same object twice and the second texture
  // has to refer to it again.
  Image2D* shared = image(Image2D::RGB, 8, 8);
  a->setTexture(0, texture(shared));
  a->setTexture(1, texture(shared));
  return a;
}

// A first index of 0 or more gives implicit strips, a negative one an explicit list. The table
// passes 5, 300 and 70000, which need one, two and four bytes. The explicit list has 3 + 5 = 8
// indices, each below 256.
TriangleStripArray* strips(int first) {
  auto* t = first >= 0 ? new TriangleStripArray(first, ints({3, 4, 2, 5}))
                       : new TriangleStripArray(ints({0, 1, 2, 3, 3, 4, 5, 6}), ints({3, 5}));
  t->m_userID = 11;
  return t;
}

// 300 doesn't fit a byte, and 40000 and 65535 would turn negative if read as signed 16-bit
// numbers.
TriangleStripArray* wideStrips() { return new TriangleStripArray(ints({300, 40000, 65535, 7, 8}), ints({5})); }

// Fills the array with a pattern for its component type. The values are chosen to use the sign and
// much of the range, yet to compare exactly as floats.
VertexArray* vertexArray(int type, int components, int vertices) {
  auto* v = new VertexArray(vertices, components, type);
  v->m_userID = 20;
  int n = vertices * components;
  switch (type) {
    case VertexArray::BYTE: {
      std::vector<signed char> x(n);
      // Passes the end of the range on purpose: i = 8 gives 132, which wraps to -124, so both
      // signs occur.
      for (int i = 0; i < n; ++i) x[i] = static_cast<signed char>(i * 29 - 100);
      v->set(0, vertices, x.data());
      break;
    }
    case VertexArray::SHORT:
    case VertexArray::HALF: {
      std::vector<short> x(n);
      // With 24 components, as in vertexBuffer(), this wraps as well: i = 18 gives 34018, stored
      // as -31518.
      for (int i = 0; i < n; ++i) x[i] = static_cast<short>(i * 3001 - 20000);
      // Replaces the pattern by half-float bits that start at 0x3C00, which is 1.0. Even with 16
      // components the last is 0x4BFF, below 0x7C00 where infinities and NaNs begin; a NaN would
      // never compare equal.
      if (type == VertexArray::HALF)
        for (int i = 0; i < n; ++i) x[i] = static_cast<short>(0x3C00 + i * 0x111);
      v->set(0, vertices, x.data());
      break;
    }
    case VertexArray::FIXED: {
      std::vector<int> x(n);
      // The 20 components used reach 1576535, well below 2 to the power of 24, so a float holds
      // each one without rounding.
      for (int i = 0; i < n; ++i) x[i] = i * 98765 - 300000;
      v->set(0, vertices, x.data());
      break;
    }
    default: {
      std::vector<float> x(n);
      // Steps of three eighths are exact in binary.
      for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i) * 0.375f - 2.0f;
      v->set(0, vertices, x.data());
      break;
    }
  }
  return v;
}

VertexBuffer* vertexBuffer() {
  auto* b = new VertexBuffer();
  b->m_userID = 21;
  b->setDefaultColor(static_cast<int>(0x80FF4020));
  const float bias[3] = {1.0f, 2.0f, 3.0f};
  // The arrays given to this buffer all have 8 vertices, and the indices in mesh() stay between 0
  // and 7 to match.
  b->setPositions(vertexArray(VertexArray::SHORT, 3, 8), 0.5f, bias);
  b->setNormals(vertexArray(VertexArray::BYTE, 3, 8));
  b->setColors(vertexArray(VertexArray::BYTE, 4, 8));
  const float st[2] = {0.25f, 0.5f};
  b->setTexCoords(0, vertexArray(VertexArray::FLOAT, 2, 8), 2.0f, st);
  // The null bias covers a unit without one; after loading, the getter must report the same scale
  // and bias as before.
  b->setTexCoords(1, vertexArray(VertexArray::HALF, 2, 8), 1.0f, nullptr);
  return b;
}

Mesh* mesh(bool committed) {
  auto* m = new Mesh();
  m->m_userID = 14;
  transformed(m);
  m->setVertexBuffer(vertexBuffer());
  // Makes the two slots that the indexed setters below fill.
  m->setSubmeshCount(2);
  m->setIndexBuffer(0, new TriangleStripArray(ints({0, 1, 2, 3, 4, 5, 6, 7}), ints({4, 4})));
  m->setAppearance(0, appearance());
  // Implicit strips from index 2: 3 + 3 indices reach 7, the last vertex. This submesh gets no
  // appearance, so a null reference is written and read too.
  m->setIndexBuffer(1, new TriangleStripArray(2, ints({3, 3})));
  m->addAnimationTrack(track(AnimationProperty::SCALE, 3));
  // Committing comes last, when the mesh has all its parts.
  if (committed) m->commit();
  return m;
}

// One line of the test table. The name becomes part of the test's name, so it must be unique and
// made of letters and digits. make builds a new object with no holder on each call, and same gets
// the original first and the loaded object second.
struct Row {
  const char* name;
  std::function<Object3D*()> make;
  std::function<void(const Object3D*, const Object3D*)> same;
};

template <class T>
std::function<void(const Object3D*, const Object3D*)> as(void (*f)(const T*, const T*)) {
  // Wraps a typed check so that the table can hold them all under one signature. The pointer f is
  // captured by value because the parameter is gone when the wrapper runs.
  return [f](const Object3D* a, const Object3D* b) {
    // Guards the casts below; a loaded object of another class stops here.
    ASSERT_EQ(b->getM3GUniqueClassID(), a->getM3GUniqueClassID());
    f(static_cast<const T*>(a), static_cast<const T*>(b));
  };
}

// The table is a local static, so it is built at the first call, whenever the instantiation below
// asks for its size. The rows hold functions rather than objects, so nothing is built until a test
// runs.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"AnimationController", [] { return controller(); }, as(expectSameController)},
      {"AnimationTrack", [] { return track(AnimationProperty::ORIENTATION, 4); }, as(expectSameTrack)},
      {"KeyframeSequence", [] { return sequence(KeyframeSequence::STEP, 2, 4); }, as(expectSameSequence)},
      {"PerspectiveCamera", [] { return camera(Camera::PERSPECTIVE); }, as(expectSameNode)},
      {"ParallelCamera", [] { return camera(Camera::PARALLEL); }, as(expectSameNode)},
      {"GenericCamera", [] { return camera(Camera::GENERIC); }, as(expectSameNode)},
      {"Group", [] { return group(); }, as(expectSameNode)},
      {"World", [] { return world(); }, as(expectSameNode)},
      {"CompositingMode", [] { return compositing(); }, as(expectSameCompositing)},
      {"PolygonMode", [] { return polygon(); }, as(expectSamePolygon)},
      {"Appearance", [] { return appearance(); }, as(expectSameAppearance)},
      {"ImageRGB", [] { return image(Image2D::RGB, 8, 4); }, as(expectSameImage)},
      {"ImageRGBA", [] { return image(Image2D::RGBA, 4, 4); }, as(expectSameImage)},
      {"ImageAlpha", [] { return image(Image2D::ALPHA, 4, 2); }, as(expectSameImage)},
      {"ImageLuminanceAlpha", [] { return image(Image2D::LUMINANCE_ALPHA, 2, 2); }, as(expectSameImage)},
      {"ImageRGB565", [] { return image(Image2D::RGB565, 4, 4); }, as(expectSameImage)},
      {"ImageRGBA5551", [] { return image(Image2D::RGBA5551, 4, 4); }, as(expectSameImage)},
      {"ImageATC", [] { return image(Image2D::ATC_RGBA, 16, 16); }, as(expectSameImage)},
      {"ImagePVRTC", [] { return image(Image2D::PVRTC_RGB_4BPP, 32, 32); }, as(expectSameImage)},
      {"ImagePaletted", [] { return palettedImage(); }, as(expectSameImage)},
      {"ImageMutable", [] { return mutableImage(); }, as(expectSameImage)},
      {"Texture2D", [] { return texture(image(Image2D::RGBA, 2, 2)); }, as(expectSameTexture)},
      {"StripsImplicitByte", [] { return strips(5); }, as(expectSameIndices)},
      {"StripsImplicitShort", [] { return strips(300); }, as(expectSameIndices)},
      {"StripsImplicitInt", [] { return strips(70000); }, as(expectSameIndices)},
      {"StripsExplicitBytes", [] { return strips(-1); }, as(expectSameIndices)},
      {"StripsExplicitShorts", [] { return wideStrips(); }, as(expectSameIndices)},
      {"VertexArrayByte", [] { return vertexArray(VertexArray::BYTE, 3, 5); }, as(expectSameArray)},
      {"VertexArrayShort", [] { return vertexArray(VertexArray::SHORT, 2, 5); }, as(expectSameArray)},
      {"VertexArrayFixed", [] { return vertexArray(VertexArray::FIXED, 4, 5); }, as(expectSameArray)},
      {"VertexArrayFloat", [] { return vertexArray(VertexArray::FLOAT, 3, 5); }, as(expectSameArray)},
      {"VertexArrayHalf", [] { return vertexArray(VertexArray::HALF, 2, 5); }, as(expectSameArray)},
      {"VertexBuffer", [] { return vertexBuffer(); }, as(expectSameVertexBuffer)},
      {"Mesh", [] { return mesh(false); }, as(expectSameNode)},
      {"CommittedMesh", [] { return mesh(true); }, as(expectSameMesh)},
  };
  return table;
}

}  // namespace

// The parameter is a row's place in the table and a compression mode. A plain number is easy to
// combine and print; the row is looked up in the test.
class RoundTrip : public ::testing::TestWithParam<std::tuple<size_t, int>> {};

TEST_P(RoundTrip, WriterToLoader) {
  const Row& row = rows()[std::get<0>(GetParam())];
  Held<Object3D> original(row.make());
  // The original is the one root given to the writer; what it refers to has to be found by
  // following its references.
  Loaded loaded(M3GWriter::write({original.get()}, std::get<1>(GetParam())));
  // An inner object whose reference was lost in the file would turn up here as a second root.
  ASSERT_EQ(loaded.size(), 1);
  row.same(original, loaded[0]);
}

// Runs each row once stored and once compressed. A new row joins the suite by being added to the
// table.
INSTANTIATE_TEST_SUITE_P(Types, RoundTrip,
                         ::testing::Combine(::testing::Range<size_t>(0, rows().size()),
                                            ::testing::Values(M3GWriter::STORED, M3GWriter::ZLIB)),
                         [](const ::testing::TestParamInfo<RoundTrip::ParamType>& info) {
                           // Makes names such as WorldStored and WorldZlib, so a failure tells
                           // both the type and the mode.
                           return std::string(rows()[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) == M3GWriter::ZLIB ? "Zlib" : "Stored");
                         });

/*
 * Checks Appearance and the parts it is built from: blending and polygon modes, fog, material and
 * textures. The tests cover defaults, the fixed-point form of stored values, the order in which
 * references are listed and searched, and what duplicating copies or shares. Appearance holds
 * counted references to its parts, so many tests follow getRefCount() as setters run and scopes
 * end. There a Held accounts for one reference, and an object passed straight from new to a setter
 * is kept by the appearance alone.
 */
#include "iphone/microedition/m3g/Appearance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Held.h"
#include "Values.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Material.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"

using namespace m3g;

namespace {

// Asks twice, first with an empty array to learn the count and then with one of that size to fill.
// Both calls must report the same number. The pointers returned are borrowed from the object.
std::vector<Object3D*> references(const Object3D* o) {
  midp::array<Object3D*> none;
  int n = o->getReferences(none);
  midp::array<Object3D*> refs(n);
  EXPECT_EQ(o->getReferences(refs), n);
  return std::vector<Object3D*>(refs.elements(), refs.elements() + n);
}

// Returns the caller's own type, not Object3D, so a new object can be given an ID and passed to a
// typed setter in one expression.
template <class T>
T* withId(T* o, int id) {
  o->m_userID = id;
  return o;
}

}  // namespace

// Fog and Material have class IDs of their own but report the name of Object3D, and their
// duplicate() gives null. Code that handles duplicates has to expect that.
TEST(Appearance, ClassIdsNamesAndInstances) {
  struct Case {
    Object3D* object;
    int classID;
    const char* name;
    bool makesInstances;
  } cases[] = {
      {new Appearance(), 3, "javax.microedition.m3g.Appearance", true},
      {new CompositingMode(), 6, "javax.microedition.m3g.CompositingMode", true},
      {new Fog(), 7, "javax.microedition.m3g.Object3D", false},
      {new PolygonMode(), 8, "javax.microedition.m3g.PolygonMode", true},
      {new Image2D(), 10, "javax.microedition.m3g.Image2D", true},
      {new Material(), 13, "javax.microedition.m3g.Object3D", false},
      {new Texture2D(), 17, "javax.microedition.m3g.Texture2D", true},
  };
  for (const Case& c : cases) {
    // The objects are created together with the table, and each is released at the end of its own
    // round.
    Held<Object3D> held(c.object);
    EXPECT_EQ(c.object->getM3GUniqueClassID(), c.classID) << c.name;
    EXPECT_EQ(className(c.object), c.name) << c.classID;
    Held<Object3D> copy(c.object->duplicate());
    EXPECT_EQ(copy.get() != nullptr, c.makesInstances) << c.classID;
    if (copy) {
      EXPECT_EQ(copy->getM3GUniqueClassID(), c.classID);
    }
  }
}

TEST(Appearance, Defaults) {
  Held<Appearance> a(new Appearance());
  EXPECT_EQ(a->getLayer(), 0);
  EXPECT_EQ(a->getCompositingMode(), nullptr);
  EXPECT_EQ(a->getPolygonMode(), nullptr);
  EXPECT_EQ(a->getFog(), nullptr);
  EXPECT_EQ(a->getMaterial(), nullptr);
  EXPECT_EQ(a->getTexture(0), nullptr);
  EXPECT_EQ(a->getTexture(1), nullptr);

  Held<CompositingMode> cm(new CompositingMode());
  EXPECT_EQ(cm->getBlending(), CompositingMode::REPLACE);
  EXPECT_EQ(cm->getAlphaThresholdx(), 0);
  EXPECT_TRUE(cm->isDepthTestEnabled());
  EXPECT_TRUE(cm->isDepthWriteEnabled());
  EXPECT_TRUE(cm->isColorWriteEnabled());
  EXPECT_TRUE(cm->isAlphaWriteEnabled());
  EXPECT_EQ(cm->getDepthOffsetFactor(), 0.0f);
  EXPECT_EQ(cm->getDepthOffsetUnits(), 0.0f);

  Held<PolygonMode> pm(new PolygonMode());
  EXPECT_EQ(pm->getCulling(), PolygonMode::CULL_BACK);
  EXPECT_EQ(pm->getWinding(), PolygonMode::WINDING_CCW);
  EXPECT_EQ(pm->getShading(), PolygonMode::SHADE_SMOOTH);
  EXPECT_FALSE(pm->isTwoSidedLightingEnabled());
  EXPECT_FALSE(pm->isLocalCameraLightingEnabled());
  EXPECT_FALSE(pm->isPerspectiveCorrectionEnabled());

  Held<Fog> fog(new Fog());
  EXPECT_EQ(fog->getMode(), Fog::LINEAR);
  EXPECT_EQ(fog->getDensity(), 1.0f);
  EXPECT_EQ(fog->getNearDistance(), 0.0f);
  EXPECT_EQ(fog->getFarDistance(), 1.0f);
  EXPECT_EQ(fog->getColor(), 0);
  // Sets the two distances and nothing else: the mode and density are checked again to show they
  // stay as they were.
  fog->setLinear(10, 100);
  EXPECT_EQ(fog->getNearDistance(), 10.0f);
  EXPECT_EQ(fog->getFarDistance(), 100.0f);
  EXPECT_EQ(fog->getMode(), Fog::LINEAR);
  EXPECT_EQ(fog->getDensity(), 1.0f);

  Held<Background> bg(new Background());
  EXPECT_EQ(bg->getColor(), 0);
  EXPECT_TRUE(bg->isColorClearEnabled());
  EXPECT_TRUE(bg->isDepthClearEnabled());

  Held<Texture2D> t(new Texture2D());
  EXPECT_EQ(t->getImage(), nullptr);
  // Opaque white. The constant does not fit a signed int, hence the cast.
  EXPECT_EQ(t->getBlendColor(), static_cast<int>(0xFFFFFFFF));
  EXPECT_EQ(t->getBlending(), Texture2D::FUNC_MODULATE);
  EXPECT_EQ(t->getImageFilter(), Texture2D::FILTER_NEAREST);
  EXPECT_EQ(t->getLevelFilter(), Texture2D::FILTER_BASE_LEVEL);
  EXPECT_EQ(t->getWrappingS(), Texture2D::WRAP_REPEAT);
  EXPECT_EQ(t->getWrappingT(), Texture2D::WRAP_REPEAT);
  // The level filter comes first and the image filter second. Two different values are used so
  // that swapped arguments would show, and the wrapping check below does the same for S and T.
  t->setFiltering(209, 210);
  EXPECT_EQ(t->getLevelFilter(), 209);
  EXPECT_EQ(t->getImageFilter(), 210);
  t->setWrapping(240, 241);
  EXPECT_EQ(t->getWrappingS(), 240);
  EXPECT_EQ(t->getWrappingT(), 241);
}

TEST(Appearance, CompositingModeFixedPointTruncates) {
  struct Case {
    float in;
    int stored;
    float back;
  } cases[] = {
      {0.5f, 32768, 0.5f},    {0.99999f, 65535, 65535 / 65536.0f},     {1.0f, 65536, 1.0f},
      {-0.5f, -32768, -0.5f}, {128 / 255.0f, 32896, 32896 / 65536.0f},
  };
  for (const Case& c : cases) {
    Held<CompositingMode> cm(new CompositingMode());
    cm->setAlphaThreshold(c.in);
    EXPECT_EQ(cm->getAlphaThresholdx(), c.stored) << c.in;
    EXPECT_EQ(cm->getAlphaThreshold(), c.back) << c.in;
    // Passing the value and its negative covers both signs in every row. A floor would make the
    // two results differ in size.
    cm->setDepthOffset(c.in, -c.in);
    EXPECT_EQ(cm->getDepthOffsetFactor(), c.back) << c.in;
    // Truncation is toward zero on both sides.
    EXPECT_EQ(cm->getDepthOffsetUnits(), -c.back) << c.in;
  }
  Held<CompositingMode> cm(new CompositingMode());
  cm->setAlphaThresholdx(-7);  // stored unchecked
  EXPECT_EQ(cm->getAlphaThresholdx(), -7);
}

TEST(Appearance, ReferencesInOrder) {
  Held<Appearance> a(new Appearance());
  EXPECT_TRUE(references(a).empty());
  Held<CompositingMode> cm(new CompositingMode());
  Held<PolygonMode> pm(new PolygonMode());
  Held<Fog> fog(new Fog());
  Held<Material> mat(new Material());
  Held<Texture2D> t0(new Texture2D()), t1(new Texture2D());
  Held<AnimationTrack> track(new AnimationTrack());

  a->setCompositingMode(cm);
  a->setFog(fog);
  a->setTexture(1, t1);
  // Empty slots are skipped, so the array has no nulls and an entry's position does not tell which
  // slot it came from.
  EXPECT_EQ(references(a), (std::vector<Object3D*>{cm, fog, t1}));

  a->addAnimationTrack(track);
  a->setPolygonMode(pm);
  a->setMaterial(mat);
  a->setTexture(0, t0);
  // Tracks come first, then the parts in a fixed order. The setters ran in a different order on
  // purpose: the polygon mode after the fog, and texture 0 after texture 1.
  EXPECT_EQ(references(a), (std::vector<Object3D*>{track, cm, pm, mat, fog, t0, t1}));

  // Modes, fog, textures and images are leaves here.
  Held<Image2D> img(new Image2D());
  // The texture now has an image, yet its reference list must stay empty.
  t0->setImage(img);
  for (Object3D* leaf : std::vector<Object3D*>{cm, pm, fog, t0}) EXPECT_TRUE(references(leaf).empty());
}

// find() looks in fewer places than getReferences() lists: the compositing and polygon modes are
// never matched, even though their IDs are unique here.
TEST(Appearance, FindSkipsTheModes) {
  Held<Appearance> a(new Appearance());
  a->setCompositingMode(withId(new CompositingMode(), 5));
  a->setPolygonMode(withId(new PolygonMode(), 6));
  a->setMaterial(withId(new Material(), 7));
  a->setFog(withId(new Fog(), 8));
  a->setTexture(0, withId(new Texture2D(), 9));
  a->setTexture(1, withId(new Texture2D(), 10));
  struct Case {
    int id;
    Object3D* expected;
  } cases[] = {
      {5, nullptr},     {6, nullptr},          {7, a->getMaterial()},
      {8, a->getFog()}, {9, a->getTexture(0)}, {10, a->getTexture(1)},
  };
  for (const Case& c : cases) EXPECT_EQ(a->find(c.id), c.expected) << c.id;

  // Material first, then fog, then the textures in unit order.
  a->getTexture(0)->m_userID = 8;
  EXPECT_EQ(a->find(8), a->getFog());
  a->getMaterial()->m_userID = 8;
  EXPECT_EQ(a->find(8), a->getMaterial());
}

TEST(Appearance, SharedModeCountsAndRelease) {
  Held<CompositingMode> cm(new CompositingMode());
  Held<Texture2D> t(new Texture2D());
  {
    Held<Appearance> a(new Appearance()), b(new Appearance());
    a->setCompositingMode(cm);
    b->setCompositingMode(cm);
    // One reference from the Held and one from each of the two appearances.
    EXPECT_EQ(cm->getRefCount(), 3);
    // Setting the part already held must neither add a reference nor lose one. A setter that
    // released the old object first could destroy it when it held the last reference.
    a->setCompositingMode(cm);  // the same object again
    EXPECT_EQ(cm->getRefCount(), 3);

    struct Case {
      int unit;
      bool taken;
    } cases[] = {{-1, false}, {2, false}, {1, true}, {0, true}};
    // Units other than 0 and 1 are ignored by the setter and read as null by the getter. The count
    // is taken anew in each round because the accepted units add to it.
    for (const Case& c : cases) {
      int before = t->getRefCount();
      a->setTexture(c.unit, t);
      EXPECT_EQ(t->getRefCount(), before + (c.taken ? 1 : 0)) << c.unit;
      EXPECT_EQ(a->getTexture(c.unit), c.taken ? t.get() : nullptr) << c.unit;
    }
    a->setTexture(1, nullptr);
    // The count was 3, from the Held and both units. Clearing unit 1 leaves the Held and unit 0.
    EXPECT_EQ(t->getRefCount(), 2);
  }
  // The inner scope has ended, so both appearances are gone and only the outer Held remains.
  EXPECT_EQ(cm->getRefCount(), 1);
  EXPECT_EQ(t->getRefCount(), 1);
}

TEST(Appearance, DestructionReleasesEverything) {
  Held<Image2D> img(new Image2D());
  // Declared outside the scope so that it outlives the other appearance and still holds the shared
  // texture afterwards.
  Held<Appearance> keep(new Appearance());
  {
    Held<Appearance> a(new Appearance());
    a->setCompositingMode(new CompositingMode());
    a->setPolygonMode(new PolygonMode());
    a->setFog(new Fog());
    a->setMaterial(new Material());
    a->setTexture(0, new Texture2D(img));
    keep->setTexture(1, a->getTexture(0));
    // The image is referenced by the Held and by the texture. Sharing the texture between two
    // appearances does not count again for the image.
    EXPECT_EQ(img->getRefCount(), 2);
  }
  // The texture lives on in `keep`; everything else went with `a`
  // (the sanitizer build reports anything leaked).
  EXPECT_EQ(keep->getTexture(1)->getRefCount(), 1);
  // Drops the last reference to the texture, and its destruction in turn releases the image,
  // leaving the Held alone.
  keep->setTexture(1, nullptr);
  EXPECT_EQ(img->getRefCount(), 1);
}

// A duplicate is shallow: its own values, such as the ID and the layer, are copied, while the
// parts are the same objects with one more reference. Changing a part through the copy therefore
// changes the original as well.
TEST(Appearance, DuplicatesShareComponents) {
  Held<Appearance> a(new Appearance());
  a->m_userID = 12;
  a->setLayer(-3);
  a->setCompositingMode(new CompositingMode());
  a->setPolygonMode(new PolygonMode());
  a->setFog(new Fog());
  a->setMaterial(new Material());
  a->setTexture(0, new Texture2D());
  a->setTexture(1, new Texture2D());

  Held<Appearance> copy(static_cast<Appearance*>(a->duplicate()));
  EXPECT_EQ(copy->m_userID, 12);
  EXPECT_EQ(copy->getLayer(), -3);
  EXPECT_EQ(copy->getCompositingMode(), a->getCompositingMode());
  EXPECT_EQ(copy->getPolygonMode(), a->getPolygonMode());
  EXPECT_EQ(copy->getFog(), a->getFog());
  EXPECT_EQ(copy->getMaterial(), a->getMaterial());
  EXPECT_EQ(copy->getTexture(0), a->getTexture(0));
  EXPECT_EQ(copy->getTexture(1), a->getTexture(1));
  EXPECT_EQ(a->getCompositingMode()->getRefCount(), 2);
  EXPECT_EQ(a->getTexture(1)->getRefCount(), 2);
}

// Settings are moved away from their defaults before copying, so one that duplicate() forgot would
// show up as its default in the copy.
TEST(Appearance, ModeAndTextureDuplicatesCopyEverySetting) {
  Held<CompositingMode> cm(new CompositingMode());
  cm->setBlending(CompositingMode::ALPHA_ADD);
  cm->setAlphaThreshold(0.25f);
  cm->setDepthTestEnable(false);
  cm->setDepthWriteEnable(false);
  cm->setColorWriteEnable(false);
  cm->setAlphaWriteEnable(false);
  // Two different numbers, so that a copy with factor and units exchanged would be caught.
  cm->setDepthOffset(-1, -2);
  Held<CompositingMode> cmCopy(static_cast<CompositingMode*>(cm->duplicate()));
  EXPECT_EQ(cmCopy->getBlending(), CompositingMode::ALPHA_ADD);
  // 0.25 times 65536.
  EXPECT_EQ(cmCopy->getAlphaThresholdx(), 16384);
  EXPECT_FALSE(cmCopy->isDepthTestEnabled());
  EXPECT_FALSE(cmCopy->isDepthWriteEnabled());
  EXPECT_FALSE(cmCopy->isColorWriteEnabled());
  EXPECT_FALSE(cmCopy->isAlphaWriteEnabled());
  EXPECT_EQ(cmCopy->getDepthOffsetFactor(), -1.0f);
  EXPECT_EQ(cmCopy->getDepthOffsetUnits(), -2.0f);

  Held<PolygonMode> pm(new PolygonMode());
  pm->setCulling(PolygonMode::CULL_NONE);
  pm->setWinding(PolygonMode::WINDING_CW);
  pm->setShading(PolygonMode::SHADE_FLAT);
  pm->setTwoSidedLightingEnable(true);
  pm->setLocalCameraLightingEnable(true);
  pm->setPerspectiveCorrectionEnable(true);
  Held<PolygonMode> pmCopy(static_cast<PolygonMode*>(pm->duplicate()));
  EXPECT_EQ(pmCopy->getCulling(), PolygonMode::CULL_NONE);
  EXPECT_EQ(pmCopy->getWinding(), PolygonMode::WINDING_CW);
  EXPECT_EQ(pmCopy->getShading(), PolygonMode::SHADE_FLAT);
  EXPECT_TRUE(pmCopy->isTwoSidedLightingEnabled());
  EXPECT_TRUE(pmCopy->isLocalCameraLightingEnabled());
  EXPECT_TRUE(pmCopy->isPerspectiveCorrectionEnabled());

  Held<Image2D> img(new Image2D());
  Held<Texture2D> t(new Texture2D(img));
  t->setBlendColor(static_cast<int>(0x80FF0000));
  t->setBlending(Texture2D::FUNC_ADD);
  t->setFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
  t->setWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_CLAMP);
  // The translation belongs to the texture's transform, not its sampling settings, and must be
  // carried over too.
  t->setTranslation(0.5f, 0.25f, 0);
  Held<Texture2D> tCopy(static_cast<Texture2D*>(t->duplicate()));
  EXPECT_EQ(tCopy->getImage(), img.get());
  // The image is shared, not copied: one reference each for the Held, the texture and its
  // duplicate.
  EXPECT_EQ(img->getRefCount(), 3);
  EXPECT_EQ(tCopy->getBlendColor(), static_cast<int>(0x80FF0000));
  EXPECT_EQ(tCopy->getBlending(), Texture2D::FUNC_ADD);
  EXPECT_EQ(tCopy->getLevelFilter(), Texture2D::FILTER_LINEAR);
  EXPECT_EQ(tCopy->getImageFilter(), Texture2D::FILTER_LINEAR);
  EXPECT_EQ(tCopy->getWrappingS(), Texture2D::WRAP_CLAMP);
  EXPECT_EQ(tCopy->getWrappingT(), Texture2D::WRAP_CLAMP);
  EXPECT_EQ(tCopy->getTranslation()[0], 0.5f);
  EXPECT_EQ(tCopy->getTranslation()[1], 0.25f);
}

TEST(Appearance, TextureMatrixFollowsTheTransformableParts) {
  Held<Texture2D> t(new Texture2D());
  midp::array<float> move(3);
  move[0] = 0.5f;
  move[1] = -0.25f;
  move[2] = 0;
  // Feeds the translation in as a track would, while the scale uses a plain setter. Both must end
  // up in the same composite matrix.
  t->updateAnimationProperty(AnimationProperty::TRANSLATION, move);
  t->setScale(2, 2, 1);
  Transform m;
  t->getCompositeTransform(&m);
  float st[4] = {1, 1, 0, 1};
  m.transform(st, 4);
  // Scaling comes before moving: 1 times 2 plus 0.5 is 2.5, and 1 times 2 minus 0.25 is 1.75. The
  // other order would give 3 and 1.5.
  EXPECT_FLOAT_EQ(st[0], 2.5f);
  EXPECT_FLOAT_EQ(st[1], 1.75f);
}

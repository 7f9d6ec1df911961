// The loader's framing, object table, roots and references, and the
// records read field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Held.h"
#include "M3GFiles.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/World.h"
#include "support/ByteArrays.h"

using namespace m3g;

namespace {

using testsupport::arrayOf;

// The smallest file with a root: fileOf supplies the header, so this group has object index 2 and
// user id 7.
midp::array<signed char> oneGroup() {
  return fileOf([](M3GWriter& w) { rawGroup(w, 7); });
}

}  // namespace

// The eight bytes hold two integers back to back, so the second call also checks that the first
// consumed exactly four bytes. FE FF FF FF is 0xFFFFFFFE, which is -2 in two's complement and
// shows that the sign bit survives.
TEST(Loader, ReadIntLEReversesTheBytes) {
  std::vector<unsigned char> v = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
  midp::array<signed char> a = arrayOf(v);
  midp::DataInputStream in(new midp::ByteArrayInputStream(a));
  EXPECT_EQ(readIntLE(in), 0x12345678);
  EXPECT_EQ(readIntLE(in), -2);
}

// A load refused at the identifier returns an empty array and leaves closes at 0. Once the
// identifier has matched, the loader closes the stream even when no object comes back, as
// HeaderOnlyGivesNoRoots checks. A null stream also gives an empty array.
TEST(Loader, WrongIdentifierGivesNothingAndLeavesTheStreamOpen) {
  EXPECT_EQ(Loader::load(nullptr).length, 0);
  midp::array<signed char> good = oneGroup();
  // The loop covers the 12 identifier bytes in turn. Flipping the lowest bit is sure to change the
  // byte, whatever its value, so a comparison that skipped a position would show up under that
  // byte's number.
  for (int i = 0; i < 12; ++i) {
    midp::array<signed char> bad = prefix(good, good.length);
    bad[i] = static_cast<signed char>(bad[i] ^ 0x01);
    Loaded l(bad);
    EXPECT_EQ(l.size(), 0) << "byte " << i;
    EXPECT_EQ(l.closes, 0) << "byte " << i;
  }
  // Eleven correct bytes, one less than the identifier needs: a short read has to count as a
  // mismatch.
  Loaded shortFile(prefix(good, 11));
  EXPECT_EQ(shortFile.size(), 0);
  EXPECT_EQ(shortFile.closes, 0);
}

TEST(Loader, ReleasesAndClosesTheStream) {
  midp::array<signed char> bytes = oneGroup();
  int closes = 0;
  bool destroyed = false;
  // The stream is handed over with no reference held here, so the one the loader takes and gives
  // back is the last, and the stream is destroyed inside the call.
  midp::array<Object3D*> roots = Loader::load(new WatchedStream(bytes, &closes, &destroyed));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(closes, 1);
  ASSERT_EQ(roots.length, 1);
  // A root arrives with a single reference that belongs to the caller. That is why the test has to
  // DECREF it, here and after the second load.
  EXPECT_EQ(roots[0]->getRefCount(), 1);
  midp::DECREF(roots[0]);

  // A stream held elsewhere survives the call.
  auto* held = new WatchedStream(bytes, &closes, &destroyed);
  // Both streams report through the same flag, which the first one set to true. It must be cleared
  // before the second load or EXPECT_FALSE would see the old value.
  destroyed = false;
  // The test's own reference brings the count to 1. After the load it has to be 1 again: higher
  // would mean the loader kept a reference, and a destroyed stream that it gave back one too many.
  held->_incRef();
  roots = Loader::load(held);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(held->getRefCount(), 1);
  midp::DECREF(held);
  midp::DECREF(roots[0]);
}

// The header takes index 1 in the object table but is not handed out as a root, so a file with
// nothing else gives an empty array. The stream is still closed, since the identifier was right.
TEST(Loader, HeaderOnlyGivesNoRoots) {
  M3GWriter w;
  w.beginSection();
  w.writeHeader("test");
  w.endSection();
  Loaded l(w.toByteArray());
  EXPECT_EQ(l.size(), 0);
  EXPECT_EQ(l.closes, 1);
}

// Roots are the built objects that no accepted reference has taken, in file order. The cases write
// records by hand and use the index returned by beginObject as the reference value. Index 0 means
// no object and 1 is the header, so the first record of a body has index 2.
TEST(Loader, RootsAndReferences) {
  struct Case {
    const char* name;
    std::function<void(M3GWriter&)> body;
    std::vector<int> roots;  // user ids in order
  };
  // Writes a keyframe sequence that nothing but a track's sequence field can accept. This makes it
  // useful both as a valid target and as one of the wrong class.
  auto sequenceRecord = [](M3GWriter& w, int userID) {
    int index = w.beginObject(ClassID::KEYFRAME_SEQUENCE);
    rawObject3D(w, userID);
    // Interpolation, repeat mode and encoding. Encoding 0 means that plain floats follow, so the
    // time and the value below are really read.
    for (int v : {KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0}) w.writeUInt8(v);
    // In order: duration 1000, valid range 0 to 0, one component, one keyframe, then that
    // keyframe's time.
    for (int v : {1000, 0, 0, 1, 1, 0}) w.writeInt32(v);  // one keyframe of one component at time 0
    w.writeFloat32(0.5f);
    w.endObject();
    return index;
  };
  // The two references are sequence first, controller second. Passing 0 leaves one empty, so a
  // case can place the same index in the right field or the wrong one.
  auto trackRecord = [](M3GWriter& w, int userID, int sequence, int controller) {
    int index = w.beginObject(ClassID::ANIMATION_TRACK);
    rawObject3D(w, userID);
    w.writeInt32(sequence);
    w.writeInt32(controller);
    w.writeInt32(AnimationProperty::ALPHA);
    w.endObject();
    return index;
  };
  const std::vector<Case> cases = {
      {"unreferenced objects come back in file order",
       [](M3GWriter& w) {
         rawGroup(w, 1);
         rawGroup(w, 2);
         rawGroup(w, 3);
       },
       {1, 2, 3}},
      {"a referenced object leaves the roots",
       [](M3GWriter& w) {
         int a = rawGroup(w, 1);
         rawGroup(w, 2);
         rawGroup(w, 3, {a});
       },
       {2, 3}},
      {"an object referred to twice leaves the roots once",
       [&](M3GWriter& w) {
         // The two tracks share sequence 1. Taking it from the roots a second time must neither
         // fail nor remove a neighbour such as group 2.
         int s = sequenceRecord(w, 1);
         rawGroup(w, 2);
         trackRecord(w, 3, s, 0);
         trackRecord(w, 4, s, 0);
       },
       {2, 3, 4}},
      {"alignment targets stay roots",
       [](M3GWriter& w) {
         // With the alignment flag set, two target bytes and two references come before the child
         // count. Both references name group 1, yet it stays a root: alignment does not make it
         // part of group 2, unlike a child reference.
         int a = rawGroup(w, 1);
         w.beginObject(ClassID::GROUP);
         rawNode(w, 2, true);
         w.writeUInt8(144);
         w.writeUInt8(145);
         w.writeInt32(a);
         w.writeInt32(a);
         w.writeInt32(0);
         w.endObject();
       },
       {1, 2}},
      {"types without a reader take an index and resolve to null",
       [](M3GWriter& w) {
         // The light's data is skipped by its record length and the fog has none at all. Both
         // still use up an index, 2 and 3, or the group after them would be found under the wrong
         // number.
         w.beginObject(ClassID::LIGHT);
         w.writeInt32(99);
         w.endObject();
         w.beginObject(ClassID::FOG);
         w.endObject();
         int a = rawGroup(w, 1);
         EXPECT_EQ(a, 4);  // header, light, fog, group
         rawGroup(w, 2, {2, 3, a});
       },
       {2}},
      {"indices outside the table resolve to null",
       [](M3GWriter& w) {
         // Index 3 is the second group, which has not been read yet when the first one resolves
         // its children. A forward reference therefore gives null like -1 and 1000000 do, and
         // group 2 stays a root.
         rawGroup(w, 1, {-1, 0, 3, 1000000});
         // Index 2 is group 1, read before this record, so this reference is accepted and takes
         // group 1 from the roots.
         rawGroup(w, 2, {2});
       },
       {2}},
      {"a reference to an object of the wrong class is null and leaves it a root",
       [&](M3GWriter& w) {
         // The sequence is offered as a child of a group and as a track's controller. It is
         // neither a node nor a controller, so both references give null and it remains a root.
         int s = sequenceRecord(w, 1);
         rawGroup(w, 2, {s});
         trackRecord(w, 3, 0, s);
       },
       {1, 2, 3}},
      {"only the references of the right class take an object from the roots",
       [&](M3GWriter& w) {
         // The same index is refused as a controller first and accepted as a sequence afterwards.
         // The failed attempt must leave the object in the table for the later one.
         int s = sequenceRecord(w, 1);
         trackRecord(w, 2, 0, s);
         trackRecord(w, 3, s, 0);
       },
       {2, 3}},
      {"a node already in a group is not taken by a second one",
       [](M3GWriter& w) {
         // Group 1 leaves the roots through group 2. The repeated reference from group 3 does not
         // put it back, and group 3 itself still loads.
         int a = rawGroup(w, 1);
         rawGroup(w, 2, {a});
         rawGroup(w, 3, {a});
       },
       {2, 3}},
  };
  for (const Case& c : cases) {
    Loaded l(fileOf(c.body));
    // Comparing whole lists checks the order and catches extra roots as well as missing ones.
    EXPECT_EQ(userIDs(l), c.roots) << c.name;
  }
}

// The records get indices 2 to 6: groups a and b, the background, the camera and the world. The
// world comes last because references reach backwards only.
TEST(Loader, ReferencesAreResolvedToTheirObjects) {
  Loaded l(fileOf([](M3GWriter& w) {
    int a = rawGroup(w, 1);
    int b = rawGroup(w, 2);
    w.beginObject(ClassID::BACKGROUND);
    rawObject3D(w, 3);
    w.endObject();
    int camera = w.beginObject(ClassID::CAMERA);
    rawNode(w, 4);
    w.writeUInt8(Camera::PERSPECTIVE);
    for (float v : {60.0f, 1.0f, 1.0f, 10.0f}) w.writeFloat32(v);
    w.endObject();
    w.beginObject(ClassID::WORLD);
    rawNode(w, 5);
    w.writeInt32(3);
    // The children are listed as b, a, camera, which is not their order in the file. Child 0
    // having user id 2 shows that the world follows its list and not the table.
    for (int c : {b, a, camera}) w.writeInt32(c);
    w.writeInt32(camera);
    // This is index 4. No object is built for the background record, so the reference gives null
    // and nothing of it turns up among the roots.
    w.writeInt32(b + 1);  // the background
    w.endObject();
  }));
  auto* world = l.as<World>(0, ClassID::WORLD);
  ASSERT_NE(world, nullptr);
  ASSERT_EQ(l.size(), 1);
  ASSERT_EQ(world->getChildCount(), 3);
  EXPECT_EQ(world->getChild(0)->m_userID, 2);
  EXPECT_EQ(world->getChild(1)->m_userID, 1);
  EXPECT_EQ(world->getChild(2), world->getActiveCamera());
  EXPECT_EQ(world->getActiveCamera()->m_userID, 4);
  EXPECT_EQ(world->getBackground(), nullptr);
  EXPECT_EQ(world->getChild(0)->getParent(), world);
  // The world holds the only reference to each child.
  EXPECT_EQ(world->getChild(1)->getRefCount(), 1);
}

// A group record written field by field. The fields have no tags, so one read with the wrong width
// or in the wrong order shifts those after it. Alpha goes from a byte to 16.16 fixed point with
// rounding: 128 * 65536 / 255 is 32896.5, which gives 32897, and 255 gives exactly 65536.
TEST(Loader, NodeFields) {
  struct Case {
    std::vector<unsigned char> scope;
    int alpha;
    bool rendering;
    int expectedScope;
    int expectedAlpha;
  };
  const std::vector<Case> cases = {
      {{0xFE, 0xFF, 0xFF, 0xFF}, 255, true, -2, 65536},
      {{0x01, 0x00, 0x00, 0x00}, 128, false, 1, 32897},
      {{0x00, 0x00, 0x00, 0x80}, 0, true, -2147483647 - 1, 0},
  };
  for (const Case& c : cases) {
    Loaded l(fileOf([&](M3GWriter& w) {
      w.beginObject(ClassID::GROUP);
      rawObject3D(w, 1);
      w.writeBoolean(true);
      // Translation (1, 2, 3), scale (4, 5, 6), then an angle of 90 degrees about the axis (0, 0,
      // 2). The axis is not of unit length, so the orientation checked below comes out right only
      // if it is normalised.
      for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 90.0f, 0.0f, 0.0f, 2.0f}) w.writeFloat32(v);
      w.writeBoolean(true);
      // An identity matrix, whose diagonal lies at elements 0, 5, 10 and 15, with 7 at element 3.
      // Reading it back at row 0, column 3 shows that the file stores matrices row by row.
      for (int i = 0; i < 16; ++i) w.writeFloat32(i == 3 ? 7.0f : (i % 5 == 0 ? 1.0f : 0.0f));
      w.writeUInt8(c.rendering ? 2 : 0);  // any non-zero byte is true
      w.writeBoolean(true);
      w.writeUInt8(c.alpha);
      w.writeBytes(c.scope.data(), 4);
      w.writeBoolean(false);
      w.writeInt32(0);
      w.endObject();
    }));
    auto* g = l.as<Group>(0, ClassID::GROUP);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getScope(), c.expectedScope);
    EXPECT_EQ(g->getAlphaFactorx(), c.expectedAlpha);
    EXPECT_EQ(g->isRenderingEnabled(), c.rendering);
    EXPECT_EQ(g->getTranslation()[2], 3.0f);
    EXPECT_EQ(g->getScale()[0], 4.0f);
    // 90 degrees about z: (0, 0, sin 45, cos 45).
    EXPECT_EQ(g->getOrientationx()[0], 0);
    // sin 45 is 0.70711, and times 65536 that is 46341. The margin of 3 allows for fixed-point
    // rounding.
    EXPECT_NEAR(g->getOrientationx()[2], 46341, 3);
    EXPECT_NEAR(g->getOrientationx()[3], 46341, 3);
    ASSERT_NE(g->getTransform(), nullptr);
    EXPECT_EQ(g->getTransform()->at(0, 3), 7.0f);
  }
}

// The projection byte decides how much follows: 16 floats of a matrix for 48, four parameters for
// the others. 51 is read as a perspective camera too.
TEST(Loader, CameraProjections) {
  struct Case {
    int type;
    int expected;
  };
  for (Case c : {Case{48, Camera::GENERIC}, Case{49, Camera::PARALLEL}, Case{50, Camera::PERSPECTIVE},
                 Case{51, Camera::PERSPECTIVE}}) {
    Loaded l(fileOf([&](M3GWriter& w) {
      w.beginObject(ClassID::CAMERA);
      rawNode(w, 1);
      w.writeUInt8(c.type);
      int floats = c.type == 48 ? 16 : 4;
      for (int i = 0; i < floats; ++i) w.writeFloat32(static_cast<float>(i + 1));
      w.endObject();
      rawGroup(w, 2);
    }));
    ASSERT_EQ(userIDs(l), (std::vector<int>{1, 2})) << c.type;
    auto* camera = l.as<Camera>(0, ClassID::CAMERA);
    EXPECT_EQ(camera->getProjectionType(), c.expected);
    if (c.expected == Camera::GENERIC) {
      Transform t;
      camera->getProjection(&t);
      // The floats are 1 to 16, so the first and last elements of the matrix show that it was
      // filled from start to end.
      EXPECT_EQ(t.at(0, 0), 1.0f);
      EXPECT_EQ(t.at(3, 3), 16.0f);
    } else {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(camera->getProjectionParameters()[i], static_cast<float>(i + 1));
    }
  }
}

// The track refers to both other records, which leaves it as the single root. The controller and
// the sequence are reached through it.
TEST(Loader, AnimationRecords) {
  Loaded l(fileOf([](M3GWriter& w) {
    int controller = w.beginObject(ClassID::ANIMATION_CONTROLLER);
    rawObject3D(w, 1);
    w.writeFloat32(2.0f);  // speed
    w.writeFloat32(0.5f);  // weight
    w.writeInt32(10);      // active interval
    w.writeInt32(20);
    w.writeFloat32(300.0f);  // reference sequence time
    w.writeInt32(1000);      // reference world time
    w.endObject();
    int sequence = w.beginObject(ClassID::KEYFRAME_SEQUENCE);
    rawObject3D(w, 2);
    for (int v : {KeyframeSequence::STEP, KeyframeSequence::LOOP, 0}) w.writeUInt8(v);
    for (int v : {500, 1, 1, 2, 2}) w.writeInt32(v);  // duration, range, components, keyframes
    // The first keyframe: time 0, then the values 1 and 2. The time is an integer field, but 0.0f
    // has the same four zero bytes as the integer 0.
    for (float v : {0.0f, 1.0f, 2.0f}) w.writeFloat32(v);
    w.writeInt32(250);
    w.writeFloat32(3.0f);
    w.writeFloat32(4.0f);
    w.endObject();
    w.beginObject(ClassID::ANIMATION_TRACK);
    rawObject3D(w, 3);
    w.writeInt32(sequence);
    w.writeInt32(controller);
    w.writeInt32(AnimationProperty::SCALE);
    w.endObject();
  }));
  auto* track = l.as<AnimationTrack>(0, ClassID::ANIMATION_TRACK);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->getProperty(), AnimationProperty::SCALE);
  AnimationController* c = track->getController();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getActiveIntervalStart(), 10);
  EXPECT_EQ(c->getActiveIntervalEnd(), 20);
  EXPECT_EQ(c->getWeight(), 0.5f);
  EXPECT_EQ(c->getSpeed(), 2.0f);
  EXPECT_EQ(c->getPosition(1000), 300.0f);
  // Ten units of world time past the reference time 1000, at speed 2, add 20 to the reference
  // sequence time 300.
  EXPECT_EQ(c->getPosition(1010), 320.0f);
  KeyframeSequence* s = track->getKeyframeSequence();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getInterpolationType(), KeyframeSequence::STEP);
  EXPECT_EQ(s->m_repeatMode, KeyframeSequence::LOOP);
  EXPECT_EQ(s->getDuration(), 500);
  EXPECT_EQ(s->getValidRangeFirst(), 1);
  ASSERT_EQ(s->getKeyframeCount(), 2);
  float v[2];
  EXPECT_EQ(s->getKeyframe(1, v), 250);
  EXPECT_EQ(v[1], 4.0f);
  // A sample comes through the track's sequence.
  EXPECT_EQ(track->getSampleValue(1000).length, 2);
}

TEST(Loader, KeyframeEncodingsOtherThanFloatsReadNoKeyframes) {
  for (int encoding : {1, 2}) {
    Loaded l(fileOf([&](M3GWriter& w) {
      w.beginObject(ClassID::KEYFRAME_SEQUENCE);
      rawObject3D(w, 1);
      for (int v : {KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, encoding}) w.writeUInt8(v);
      for (int v : {800, 0, 2, 3, 3}) w.writeInt32(v);
      for (int i = 0; i < 6; ++i) w.writeFloat32(1.0f);  // bias and scale
      // Three keyframes at times 0, 100 and 200, with three components of one byte for encoding 1
      // and two bytes for encoding 2.
      for (int k = 0; k < 3; ++k) {
        w.writeInt32(k * 100);
        for (int c = 0; c < 3 * encoding; ++c) w.writeUInt8(0x7F);
      }
      w.endObject();
    }));
    auto* s = l.as<KeyframeSequence>(0, ClassID::KEYFRAME_SEQUENCE);
    ASSERT_NE(s, nullptr) << encoding;
    EXPECT_EQ(s->getDuration(), 800);
    EXPECT_EQ(s->getValidRangeLast(), 2);
    EXPECT_EQ(s->getComponentCount(), 3);
    ASSERT_EQ(s->getKeyframeCount(), 3);
    float v[3];
    // The record gives this keyframe time 200 and non-zero values. Time 0 and value 0 show that
    // the sequence was created at its full size but its keyframes were left unset.
    EXPECT_EQ(s->getKeyframe(2, v), 0);
    EXPECT_EQ(v[0], 0.0f);
  }
}

// Keyframes and vertex values of encodings that are not read: each record
// keeps its header, its data is not read (here it is not there at all), and
// the objects after it still load.
TEST(Loader, RecordsOfEncodingsNotReadKeepTheirHeaders) {
  Loaded l(fileOf([](M3GWriter& w) {
    // The encoding doubles as the user id, which is why the ids expected below begin with 1, 2, 7.
    for (int encoding : {1, 2, 7}) {
      w.beginObject(ClassID::KEYFRAME_SEQUENCE);
      rawObject3D(w, encoding);
      for (int v : {KeyframeSequence::STEP, KeyframeSequence::LOOP, encoding}) w.writeUInt8(v);
      for (int v : {800, 1, 2, 3, 4}) w.writeInt32(v);  // duration, range, components, keyframes
      w.endObject();
    }
    w.beginObject(ClassID::VERTEX_ARRAY);
    rawObject3D(w, 8);
    // Component type, three components, encoding 1, then the vertex count as two bytes, low byte
    // first: 5.
    for (int v : {VertexArray::SHORT, 3, 1, 0x05, 0x00}) w.writeUInt8(v);
    w.endObject();
    rawGroup(w, 9);
  }));
  EXPECT_EQ(userIDs(l), (std::vector<int>{1, 2, 7, 8, 9}));
  ASSERT_EQ(l.size(), 5);
  for (int i = 0; i < 3; ++i) {
    auto* s = l.as<KeyframeSequence>(i, ClassID::KEYFRAME_SEQUENCE);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->getInterpolationType(), KeyframeSequence::STEP) << i;
    EXPECT_EQ(s->m_repeatMode, KeyframeSequence::LOOP) << i;
    EXPECT_EQ(s->getDuration(), 800) << i;
    EXPECT_EQ(s->getValidRangeFirst(), 1) << i;
    EXPECT_EQ(s->getValidRangeLast(), 2) << i;
    EXPECT_EQ(s->getComponentCount(), 3) << i;
    ASSERT_EQ(s->getKeyframeCount(), 4) << i;
    // Filled with -1 so that the zero checked below must have been written by getKeyframe.
    float v[3] = {-1, -1, -1};
    EXPECT_EQ(s->getKeyframe(3, v), 0) << i;
    EXPECT_EQ(v[2], 0.0f) << i;
  }
  auto* array = l.as<VertexArray>(3, ClassID::VERTEX_ARRAY);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->getVertexCount(), 5);
  EXPECT_EQ(array->getComponentCount(), 3);
  EXPECT_EQ(array->getComponentType(), VertexArray::SHORT);
  // Five vertices of three components.
  short values[15];
  array->get(0, 5, values);
  EXPECT_EQ(std::vector<short>(values, values + 15), std::vector<short>(15, 0));
}

TEST(Loader, RecordLengthBoundsItsReader) {
  // Two user parameters of 3 and 0 bytes (23 bytes in all) are skipped; the
  // bytes after a record's fields are skipped too.
  Loaded l(fileOf([](M3GWriter& w) {
    w.beginObject(ClassID::GROUP);
    w.writeInt32(1);
    w.writeInt32(0);
    // Two user parameters, each an id, a length and that many bytes: 4 for the count, 11 for the
    // first and 8 for the second. The second has length 0, so the reader must go on without taking
    // a byte.
    w.writeInt32(2);
    w.writeInt32(10);
    w.writeInt32(3);
    w.writeBytes("abc", 3);
    w.writeInt32(11);
    w.writeInt32(0);
    w.writeBoolean(false);
    w.writeBoolean(false);
    w.writeBoolean(true);
    w.writeBoolean(true);
    w.writeUInt8(255);
    // The scope comes after the parameters, so it reads as 5 only if they were skipped by their
    // exact size.
    w.writeInt32(5);
    w.writeBoolean(false);
    w.writeInt32(0);
    // These bytes count towards the record's length but belong to no field. The next record has to
    // be found from that length and not from where the group's reader stopped.
    w.writeBytes("trailing", 8);
    w.endObject();
    rawGroup(w, 2, {1});  // the header: null
  }));
  ASSERT_EQ(userIDs(l), (std::vector<int>{1, 2}));
  EXPECT_EQ(l.as<Group>(0, ClassID::GROUP)->getScope(), 5);
  EXPECT_EQ(l.as<Group>(1, ClassID::GROUP)->getChildCount(), 0);
}

TEST(Loader, ZlibSectionsLoadLikeStoredOnes) {
  auto body = [](M3GWriter& w) {
    int a = rawGroup(w, 1);
    for (int i = 0; i < 50; ++i) rawGroup(w, 10 + i);
    rawGroup(w, 2, {a});
  };
  midp::array<signed char> stored = fileOf(body);
  midp::array<signed char> packed = fileOf(body, M3GWriter::ZLIB);
  // Makes sure the second file really is compressed. The 50 nearly identical groups give zlib
  // enough repetition to outweigh its own overhead.
  EXPECT_LT(packed.length, stored.length);
  Loaded a(stored), b(packed);
  // 52 groups are written and one of them is a child, which leaves 51 roots.
  EXPECT_EQ(a.size(), 51);
  EXPECT_EQ(userIDs(a), userIDs(b));
}

TEST(Loader, WriterLayout) {
  // Identifier; a stored section of a header; a stored section of one empty
  // group. Lengths little-endian, Adler-32 checksums over each section.
  M3GWriter w;
  w.beginSection();
  w.writeHeader("x");
  w.endSection();
  w.beginSection();
  Held<Group> g(new Group());
  // Four different bytes, so the expected 04 03 02 01 shows the byte order.
  g->m_userID = 0x01020304;
  EXPECT_EQ(w.writeObject(g), 2);
  w.endSection();
  midp::array<signed char> file = w.toByteArray();
  const std::vector<unsigned char> expected = {
      0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A,  // identifier
      0x00, 0x1F, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00,                    // section: 31 bytes, 18 of objects
      0x00, 0x0D, 0x00, 0x00, 0x00,                                            // header object, 13 bytes
      0x01, 0x00, 0x00,                                                        // version 1.0, no external refs
      0x57, 0x00, 0x00, 0x00, 0x57, 0x00, 0x00, 0x00,                          // file size 87, twice
      0x78, 0x00,                                                              // "x"
      0x66, 0x01, 0x17, 0x0C,                                                  // checksum
      0x00, 0x2C, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00,                    // section: 44 bytes, 31 of objects
      0x09, 0x1A, 0x00, 0x00, 0x00,                                            // group, 26 bytes
      0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // user id, no tracks or parameters
      0x00, 0x00,                                                              // no transforms
      0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,                          // switches, alpha, scope, no alignment
      0x00, 0x00, 0x00, 0x00,                                                  // no children
      0x76, 0x05, 0x25, 0x38,                                                  // checksum
  };
  // The sizes can be added up: a section is 9 bytes of header, its objects and a 4-byte checksum,
  // so 9 + 18 + 4 = 31 and 9 + 31 + 4 = 44. With the 12 of the identifier that makes 87, which the
  // header object states although it is written before the second section exists.
  EXPECT_EQ(std::vector<unsigned char>(file.elements(), file.elements() + file.length), expected);
}

// A file from an exporter instead of this project's writer, found through TESTDATA_DIR. The test
// fails when the variable is not set.
TEST(Loader, ExporterFile) {
  const char* dir = std::getenv("TESTDATA_DIR");
  ASSERT_NE(dir, nullptr);
  std::ifstream f(std::string(dir) + "/m3g/blender-simple.m3g", std::ios::binary);
  std::vector<unsigned char> v((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as empty, so this check also stops the test when the data
  // is missing.
  ASSERT_EQ(v.size(), 1058u);
  Loaded l(arrayOf(v));
  ASSERT_EQ(l.classIDs(), std::vector<int>{ClassID::WORLD});
  auto* world = l.as<World>(0, ClassID::WORLD);
  // Mesh, light (not built) and camera: the light leaves no child.
  ASSERT_EQ(world->getChildCount(), 2);
  EXPECT_EQ(world->getBackground(), nullptr);
  auto* mesh = m3g_cast<Mesh>(world->getChild(0));
  ASSERT_NE(mesh, nullptr);
  VertexBuffer* vertices = mesh->getVertexBuffer();
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->getVertexCount(), 24);
  float scaleBias[4];
  ASSERT_NE(vertices->getPositions(scaleBias), nullptr);
  EXPECT_EQ(vertices->getPositions(scaleBias)->getComponentType(), VertexArray::SHORT);
  ASSERT_NE(vertices->getNormals(), nullptr);
  ASSERT_EQ(mesh->getSubmeshCount(), 1);
  ASSERT_NE(mesh->getIndexBuffer(0), nullptr);
  EXPECT_EQ(mesh->getIndexBuffer(0)->getM3GUniqueClassID(), ClassID::TRIANGLE_STRIP_ARRAY);
  Appearance* appearance = mesh->getAppearance(0);
  ASSERT_NE(appearance, nullptr);
  EXPECT_NE(appearance->getPolygonMode(), nullptr);
  EXPECT_EQ(appearance->getMaterial(), nullptr);
  mesh->commit();
  EXPECT_TRUE(mesh->isDrawable());
  Camera* camera = world->getActiveCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->getProjectionType(), Camera::PERSPECTIVE);
  // The active camera is also one of the world's two children; the world refers to the same object
  // twice.
  EXPECT_EQ(camera->getParent(), world);
  EXPECT_NEAR(camera->getProjectionParameters()[0], 60.0f, 0.01f);
}

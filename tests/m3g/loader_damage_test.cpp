// Damaged files: bad framing, counts beyond the bytes present, truncation at
// every offset and flipped bytes. A damaged file ends the load with the
// objects read before the damage; nothing crashes (run under the sanitizers).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

#include "Held.h"
#include "M3GFiles.h"
#include "Scenes.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low 32 bits, low byte first. The wide parameter lets a test pass negative or
// out-of-range lengths, and going through unsigned makes -1 come out as four 0xFF bytes.
void le32(Bytes& out, long long v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned long long>(v) >> (8 * i)));
}

// The objects block of records written by `body`.
Bytes objectsOf(const std::function<void(M3GWriter&)>& body) {
  M3GWriter w;
  w.beginSection();
  body(w);
  w.endSection();
  midp::array<signed char> file = w.toByteArray();
  // Cuts away the 12-byte identifier, the 9-byte section head (compression byte and two lengths)
  // and the 4-byte checksum. This holds for a stored section, whose objects stand in the file as
  // they are.
  return Bytes(file.elements() + 21, file.elements() + file.length - 4);
}

// A section around `objects`, zlib-deflated for compression 1, with its
// lengths moved by the given amounts.
Bytes section(int compression, const Bytes& objects, long long totalDelta = 0, long long uncompressedDelta = 0) {
  Bytes payload = objects;
  if (compression == 1) {
    uLongf n = compressBound(static_cast<uLong>(objects.size()));
    payload.resize(n);
    compress(payload.data(), &n, objects.data(), static_cast<uLong>(objects.size()));
    payload.resize(n);
  }
  Bytes s = {static_cast<unsigned char>(compression)};
  // The section length counts the whole section: 1 compression byte, two 4-byte lengths and the
  // 4-byte checksum make 13 besides the payload.
  le32(s, static_cast<long long>(payload.size()) + 13 + totalDelta);
  le32(s, static_cast<long long>(objects.size()) + uncompressedDelta);
  s.insert(s.end(), payload.begin(), payload.end());
  // The checksum is left at 0; the whole sections in BadFraming are still expected to load with
  // it.
  le32(s, 0);
  return s;
}

// Identifier, a header section, a section holding group 1, then `rest`.
midp::array<signed char> fileWith(const Bytes& rest) {
  Bytes f(Loader::M3G_FILE_IDENTIFIER, Loader::M3G_FILE_IDENTIFIER + 12);
  // The header is object 1 and the group object 2, which fixes the indices that records in rest
  // can refer to.
  Bytes header = section(0, objectsOf([](M3GWriter& w) { w.writeHeader(); }));
  Bytes first = section(0, objectsOf([](M3GWriter& w) { rawGroup(w, 1); }));
  f.insert(f.end(), header.begin(), header.end());
  f.insert(f.end(), first.begin(), first.end());
  f.insert(f.end(), rest.begin(), rest.end());
  midp::array<signed char> a(static_cast<int>(f.size()));
  std::memcpy(a.elements(), f.data(), f.size());
  return a;
}

// Group 2 (index 3), then a record of `type` whose data `body` writes.
Bytes afterGroup(int type, const std::function<void(M3GWriter&)>& body) {
  // Group 2 marks how far the load got. beginObject and endObject frame what body wrote, so the
  // damage lies in the data and not in the section around it.
  return objectsOf([&](M3GWriter& w) {
    rawGroup(w, 2);
    w.beginObject(type);
    body(w);
    w.endObject();
  });
}

}  // namespace

// Each record breaks off, declares a count its bytes cannot back, or declares one that is not
// allowed. The load must keep groups 1 and 2, leave the damaged record out and close its stream
// once. The user ID 9 in the records would show in the result if one got through.
TEST(LoaderDamage, RecordsThatDoNotFitTheirData) {
  struct Case {
    const char* name;
    int type;
    std::function<void(M3GWriter&)> body;
  };
  // rest is captured by value because the returned function outlives this call.
  auto nodeThen = [](std::function<void(M3GWriter&)> rest) {
    return [rest](M3GWriter& w) {
      rawNode(w, 9);
      rest(w);
    };
  };
  // With encoding 0 each keyframe follows as an int time and one float per component. The counts
  // go in unchecked, up to 2^30 components by 2^30 keyframes, whose product 2^60 would wrap to 0
  // in 32 bits.
  auto sequenceHead = [](M3GWriter& w, int encoding, int components, int keyframes) {
    rawObject3D(w, 9);
    for (int v : {KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, encoding}) w.writeUInt8(v);
    for (int v : {100, 0, 0, components, keyframes}) w.writeInt32(v);
  };
  const std::vector<Case> cases = {
      {"a child count beyond the record", ClassID::GROUP, nodeThen([](M3GWriter& w) { w.writeInt32(0x7FFFFFFF); })},
      {"a negative child count", ClassID::GROUP, nodeThen([](M3GWriter& w) { w.writeInt32(-1); })},
      {"a child list cut short", ClassID::GROUP, nodeThen([](M3GWriter& w) {
         w.writeInt32(2);
         w.writeInt32(3);
       })},
      {"a negative track count", ClassID::GROUP,
       [](M3GWriter& w) {
         w.writeInt32(9);
         w.writeInt32(-2);
       }},
      {"a parameter length beyond the record", ClassID::GROUP,
       [](M3GWriter& w) {
         w.writeInt32(9);
         w.writeInt32(0);
         w.writeInt32(1);
         w.writeInt32(5);
         w.writeInt32(1000);
         w.writeBytes("abc", 3);
       }},
      {"a negative parameter length", ClassID::GROUP,
       [](M3GWriter& w) {
         w.writeInt32(9);
         w.writeInt32(0);
         w.writeInt32(1);
         w.writeInt32(5);
         w.writeInt32(-4);
       }},
      {"a camera without its projection", ClassID::CAMERA, nodeThen([](M3GWriter& w) {
         w.writeUInt8(Camera::PERSPECTIVE);
         w.writeFloat32(60.0f);
       })},
      {"a generic camera with four floats", ClassID::CAMERA, nodeThen([](M3GWriter& w) {
         w.writeUInt8(Camera::GENERIC);
         for (int i = 0; i < 4; ++i) w.writeFloat32(1.0f);
       })},
      {"an empty record", ClassID::WORLD, [](M3GWriter&) {}},
      {"a controller cut short", ClassID::ANIMATION_CONTROLLER,
       [](M3GWriter& w) {
         rawObject3D(w, 9);
         w.writeFloat32(1.0f);
       }},
      {"a track without its property", ClassID::ANIMATION_TRACK,
       [](M3GWriter& w) {
         rawObject3D(w, 9);
         w.writeInt32(0);
         w.writeInt32(0);
       }},
      {"a header cut short", ClassID::HEADER, [](M3GWriter& w) { w.writeUInt8(1); }},
      {"a keyframe count beyond the record", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) { sequenceHead(w, 0, 3, 0x10000000); }},
      {"keyframes cut short", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) {
         // The first keyframe is whole, time 0 and value 1; the second has its time 10 but no
         // value.
         sequenceHead(w, 0, 1, 2);
         w.writeInt32(0);
         w.writeFloat32(1.0f);
         w.writeInt32(10);
       }},
      {"negative keyframe components", ClassID::KEYFRAME_SEQUENCE, [&](M3GWriter& w) { sequenceHead(w, 0, -1, 0); }},
      {"a negative keyframe count", ClassID::KEYFRAME_SEQUENCE, [&](M3GWriter& w) { sequenceHead(w, 0, 1, -1); }},
      {"no keyframes", ClassID::KEYFRAME_SEQUENCE, [&](M3GWriter& w) { sequenceHead(w, 0, 4, 0); }},
      {"keyframes of no components", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) {
         // The one keyframe has all its bytes, a time and no values, so only the component count
         // of 0 is wrong.
         sequenceHead(w, 0, 0, 1);
         w.writeInt32(0);
       }},
      // A track sizes its samples by the component count.
      {"a huge component count and no keyframes", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) { sequenceHead(w, 0, 0x7FFFFFFF, 0); }},
      // Keyframes and vertex values that are not read take zeroed storage,
      // which a load has a budget for.
      {"16-bit keyframes beyond the budget", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) { sequenceHead(w, 2, 0x40000000, 0x40000000); }},
      {"keyframes of another encoding beyond the budget", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) { sequenceHead(w, 3, 1, 0x7FFFFFFF); }},
      {"keyframes of another encoding with negative components", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) { sequenceHead(w, 3, -1, 1); }},
      {"keyframes of another encoding with a negative count", ClassID::KEYFRAME_SEQUENCE,
       [&](M3GWriter& w) { sequenceHead(w, 1, 1, -1); }},
      {"vertex values of another encoding beyond the budget", ClassID::VERTEX_ARRAY,
       [](M3GWriter& w) {
         rawObject3D(w, 9);
         // The last two bytes are one 16-bit count, low byte first: 0x7FFF is 32767 vertices of
         // 255 components, over 8 million values asked for by five bytes.
         for (int v : {VertexArray::FLOAT, 255, 1, 0xFF, 0x7F}) w.writeUInt8(v);
       }},
  };
  for (const Case& c : cases) {
    for (int compression : {0, 1}) {
      Loaded l(fileWith(section(compression, afterGroup(c.type, c.body))));
      EXPECT_EQ(userIDs(l), (std::vector<int>{1, 2})) << c.name << ", compression " << compression;
      EXPECT_EQ(l.closes, 1) << c.name;
    }
  }
}

// Damage to a section's framing drops the whole section, so group 2 goes too and only group 1 is
// left. Damage to an object's framing inside a good section keeps the objects before it, so group
// 2 stays.
TEST(LoaderDamage, BadFraming) {
  const Bytes twoGroups = objectsOf([](M3GWriter& w) {
    rawGroup(w, 2);
    rawGroup(w, 3);
  });
  Bytes badLength = objectsOf([](M3GWriter& w) { rawGroup(w, 2); });
  Bytes negativeObject = badLength, longObject = badLength, stray = badLength;
  // After group 2 come, in turn, an object of type 9 with length -1, one with length 0x20 and a
  // single byte of data, and three bytes that are too few for the 5-byte object head.
  negativeObject.insert(negativeObject.end(), {0x09, 0xFF, 0xFF, 0xFF, 0xFF});
  longObject.insert(longObject.end(), {0x09, 0x20, 0x00, 0x00, 0x00, 0x00});
  stray.insert(stray.end(), {0x09, 0x00, 0x00});
  Bytes cut = section(0, twoGroups);
  cut.resize(cut.size() - 2);
  Bytes garbage = section(1, twoGroups);
  // Offset 15 is the seventh byte of the zlib stream, which starts at 9 and has a 2-byte head, so
  // the damage falls in the deflated data.
  garbage[15] ^= 0x55;

  struct Case {
    const char* name;
    Bytes rest;
    std::vector<int> roots;
  };
  const std::vector<Case> cases = {
      {"a whole section", section(0, twoGroups), {1, 2, 3}},
      {"a whole compressed section", section(1, twoGroups), {1, 2, 3}},
      {"a section length below 13", section(0, twoGroups, -(static_cast<long long>(twoGroups.size()) + 1)), {1}},
      {"a negative section length", section(0, twoGroups, -0x40000000LL * 2), {1}},
      {"a section length beyond the file", section(0, twoGroups, 1000), {1}},
      {"a huge section length", section(0, twoGroups, 0x7FFFFF00 - static_cast<long long>(twoGroups.size())), {1}},
      {"a section without its checksum", cut, {1}},
      {"only the compression byte", {0x00}, {1}},
      {"a section header cut short", {0x00, 0x20, 0x00}, {1}},
      {"a negative object length", section(0, negativeObject), {1, 2}},
      {"an object length beyond the section", section(0, longObject), {1, 2}},
      {"stray bytes after the last object", section(0, stray), {1, 2}},
      {"an inflated length one short", section(1, twoGroups, 0, -1), {1}},
      {"an inflated length one long", section(1, twoGroups, 0, 1), {1}},
      {"a negative inflated length", section(1, twoGroups, 0, -0x40000000LL * 2), {1}},
      {"a huge inflated length", section(1, twoGroups, 0, 0x7FFFFFF0 - static_cast<long long>(twoGroups.size())), {1}},
      {"damaged compressed data", garbage, {1}},
      {"stored bytes marked compressed",
       [&] {
         Bytes s = section(0, twoGroups);
         s[0] = 1;
         return s;
       }(),
       {1}},
      {"an unknown compression",
       [&] {
         Bytes s = section(0, twoGroups);
         // An unknown compression value is the one case that leaves nothing, not even group 1 from
         // the earlier section.
         s[0] = 2;
         return s;
       }(),
       {}},
  };
  for (const Case& c : cases) {
    Loaded l(fileWith(c.rest));
    EXPECT_EQ(userIDs(l), c.roots) << c.name;
    EXPECT_EQ(l.closes, 1) << c.name;
  }
}

namespace {

// A file of every supported type over a stored header section, a stored
// section (an appearance with its modes, textures and images) and a
// compressed one (the world that uses it).
midp::array<signed char> sweepFile() {
  Held<World> world(scenes::everyTypeWorld());
  // The casts are unchecked: the scene has to keep a group as first child of the world and a mesh
  // as first child of that group.
  auto* mesh = static_cast<Mesh*>(static_cast<Group*>(world->getChild(0))->getChild(0));
  M3GWriter w;
  w.beginSection();
  w.writeHeader("sweep");
  w.endSection();
  w.beginSection();
  // Written before the world, so that the world's section refers back to an object in an earlier
  // section.
  w.writeObject(mesh->getAppearance(0));
  w.endSection();
  w.beginSection(M3GWriter::ZLIB);
  w.writeObject(world);
  w.endSection();
  return w.toByteArray();
}

// Uses the loaded objects the way the game does: animates, searches,
// duplicates, and commits meshes.
void exercise(Object3D* o) {
  o->animate(500);
  o->find(12345);
  midp::array<Object3D*> none;
  o->getReferences(none);
  Object3D* copy = o->duplicate();
  if (copy) {
    // A reference is taken and given back so that the copy is destroyed. duplicate may give null,
    // as an IndexBuffer does.
    copy->_incRef();
    midp::DECREF(copy);
  }
  if (Group* g = m3g_cast<Group>(o))
    for (int i = 0; i < g->getChildCount(); ++i) exercise(g->getChild(i));
  if (Mesh* m = m3g_cast<Mesh>(o)) m->commit();
}

void exercise(const Loaded& l) {
  for (int i = 0; i < l.size(); ++i) exercise(l[i]);
}

}  // namespace

TEST(LoaderDamage, TruncationAtEveryOffset) {
  midp::array<signed char> file = sweepFile();
  Loaded whole(file);
  ASSERT_EQ(whole.classIDs(), std::vector<int>{ClassID::WORLD});
  // A cut inside a section drops that section: the result is the one of the
  // file cut where the section starts.
  std::vector<int> starts;
  // Walks the sections from the end of the identifier. The length sits one byte in, after the
  // compression byte, and covers the whole section, so adding it reaches the next start.
  for (int at = 12; at + 5 <= file.length;) {
    starts.push_back(at);
    int total = 0;
    std::memcpy(&total, file.elements() + at + 1, 4);
    at += total;
  }
  ASSERT_EQ(starts.size(), 3u);
  std::vector<std::vector<int>> atStart;
  for (int s : starts) atStart.push_back(Loaded(prefix(file, s)).classIDs());
  for (int n = 0; n < file.length; ++n) {
    Loaded l(prefix(file, n));
    exercise(l);
    if (n < 12) {
      EXPECT_EQ(l.size(), 0);
      continue;
    }
    // Finds the last section start at or before n, stopping at the latest at starts[0], which is
    // 12. A cut exactly at a start is not compared, since it is the reference itself.
    size_t k = starts.size() - 1;
    while (starts[k] > n) --k;
    if (n != starts[k]) {
      EXPECT_EQ(l.classIDs(), atStart[k]) << "cut at " << n;
    }
  }
  EXPECT_EQ(atStart[2], std::vector<int>{ClassID::APPEARANCE});
}

TEST(LoaderDamage, FlippedBytes) {
  // The sweep file, and the same scene stored, so that flips reach every
  // record rather than the deflated bytes.
  Held<World> world(scenes::everyTypeWorld());
  for (const midp::array<signed char>& file : {sweepFile(), M3GWriter::write({world.get()})}) {
    ASSERT_EQ(Loaded(file).classIDs(), std::vector<int>{ClassID::WORLD});
    // The identifier is left whole, since a file without it loads nothing.
    for (int i = 12; i < file.length; ++i) {
      for (int mask : {0x01, 0x80, 0xFF, 0x3C}) {
        midp::array<signed char> damaged = prefix(file, file.length);
        damaged[i] = static_cast<signed char>(damaged[i] ^ mask);
        // No result is compared, because a flip may leave a file that still loads; what matters is
        // that loading and using the objects ends normally.
        exercise(Loaded(damaged));
      }
      // As the top byte of a length or count, 0x7F gives a huge positive number and 0xFF a
      // negative one.
      for (int value : {0x00, 0x7F, 0xFF}) {
        midp::array<signed char> damaged = prefix(file, file.length);
        damaged[i] = static_cast<signed char>(value);
        exercise(Loaded(damaged));
      }
    }
  }
}

// A .m3g file written byte by byte from the format's layout (identifier,
// sections with their Adler-32, object headers, every record type the
// loader builds), without the project's writer, and read by the loader:
// every field is checked, so a field that writer and loader both swap or
// misread shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "M3GFiles.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian fields, written by hand.
struct Record {
  // Holds the body of one record only. File::add puts the type byte and the length in front, so
  // neither is written here.
  Bytes bytes;
  // Keeps the low 8 bits, so -1 and 0xFF both give the byte FF. Returning the record lets calls be
  // chained in the order the fields have in the file.
  Record& u8(int v) {
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    return *this;
  }
  Record& boolean(bool v) { return u8(v ? 1 : 0); }
  // Low byte first: 0x0102 becomes 02 01. The right shift of a negative value keeps the sign bits,
  // so -2 becomes FE FF and -32768 becomes 00 80.
  Record& i16(int v) { return u8(v).u8(v >> 8); }
  // The same order over four bytes: 1000 is 0x3E8 and becomes E8 03 00 00. Counts, lengths and
  // object references use this width.
  Record& i32(int v) { return u8(v).u8(v >> 8).u8(v >> 16).u8(v >> 24); }
  Record& f32(float v) {
    uint32_t bits;
    // The bits are copied rather than read through a cast pointer, which would break the aliasing
    // rules. 1.5f has the bits 0x3FC00000 and is written as 00 00 C0 3F.
    std::memcpy(&bits, &v, 4);
    return i32(static_cast<int>(bits));
  }
  // Writes the values with no count in front; where the format wants a count, the caller writes it
  // first.
  Record& f32s(std::initializer_list<float> vs) {
    for (float v : vs) f32(v);
    return *this;
  }
  // Takes int values so that bytes such as 0xFF can be listed without casts; u8 cuts each one
  // down.
  Record& raw(std::initializer_list<int> vs) {
    for (int v : vs) u8(v);
    return *this;
  }

  // The object part: user id, animation tracks, user parameters (id, bytes).
  Record& object(int userID, std::initializer_list<int> tracks = {},
                 std::initializer_list<std::pair<int, Bytes>> parameters = {}) {
    // Both lists have their count in front even when empty, so object(21) gives 12 bytes: the id
    // 21, then two zero counts.
    i32(userID).i32(static_cast<int>(tracks.size()));
    // The values are indices returned by File::add, so a track has to be added before the object
    // that uses it.
    for (int t : tracks) i32(t);
    i32(static_cast<int>(parameters.size()));
    // Each parameter is an id, a length and that many bytes. The pair {7, three bytes} and {8,
    // none} takes 11 + 8 = 19 bytes after the count, and a reader must step over exactly those.
    for (auto& [id, value] : parameters) {
      i32(id).i32(static_cast<int>(value.size()));
      bytes.insert(bytes.end(), value.begin(), value.end());
    }
    return *this;
  }
  // The node part after a transformable part with no transforms.
  Record& plainNode(bool rendering, int alpha, int scope) {
    // Ten bytes: no component transform, no general transform, the rendering flag, the picking
    // flag (set here), alpha, the four scope bytes and no alignment. With each optional part
    // switched off, the fields of the concrete node type follow directly.
    return boolean(false).boolean(false).boolean(rendering).boolean(true).u8(alpha).i32(scope).boolean(false);
  }
};

// Two running sums modulo 65521: a starts at 1 and adds the bytes, s adds up the values of a. For
// the bytes 1 and 2, a goes 1, 2, 4 and s goes 0, 2, 6, which gives 0x00060004. Empty input gives
// 1. Reducing at each step keeps both sums far from overflow.
uint32_t adler32(const Bytes& b) {
  uint32_t a = 1, s = 0;
  for (unsigned char c : b) {
    a = (a + c) % 65521;
    s = (s + a) % 65521;
  }
  return (s << 16) | a;
}

// Objects in sections; index 1 is the first object (the header).
class File {
 public:
  // Starts a new section for the objects added after it.
  void section() { m_sections.emplace_back(); }
  // Returns the index by which later records refer to this one. Records must therefore be added
  // from the leaves up, and since the first index is 1, the value 0 is free to mean no object.
  int add(int type, const Record& r) {
    // The first object opens a section by itself, so section() is needed only to start another
    // one.
    if (m_sections.empty()) section();
    Bytes& s = m_sections.back();
    Record head;
    // The length counts the body alone, not the five bytes of type and length written here.
    head.u8(type).i32(static_cast<int>(r.bytes.size()));
    s.insert(s.end(), head.bytes.begin(), head.bytes.end());
    s.insert(s.end(), r.bytes.begin(), r.bytes.end());
    // The count runs on across sections, so an index never starts again at 1 in a new section.
    return ++m_count;
  }
  // Puts the file together: the identifier, then each section as head, objects and checksum. It
  // changes no member, so it can be called again after more objects are added.
  midp::array<signed char> bytes() const {
    Bytes out = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Bytes& objects : m_sections) {
      Record s;
      // The first length covers the whole section: 13 more than the objects, for the compression
      // byte, two lengths and the checksum, 1 + 4 + 4 + 4. Byte 0 says that the objects are stored
      // uncompressed.
      s.u8(0).i32(static_cast<int>(objects.size()) + 13).i32(static_cast<int>(objects.size()) + 13);
      s.bytes.insert(s.bytes.end(), objects.begin(), objects.end());
      // The checksum covers the head as well as the objects, so it is worked out once both are in
      // place and before its own four bytes are appended.
      s.i32(static_cast<int>(adler32(s.bytes)));
      out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    }
    midp::array<signed char> a(static_cast<int>(out.size()));
    // The loader's array has signed elements; the cast keeps the bits, so 0xAB is stored as -85.
    for (size_t i = 0; i < out.size(); ++i) a[static_cast<int>(i)] = static_cast<signed char>(out[i]);
    return a;
  }

 private:
  // One entry for each section, holding its records back to back with their heads already in
  // front.
  std::vector<Bytes> m_sections;
  // The index given out last, over all sections.
  int m_count = 0;
};

}  // namespace

// Records are added from the leaves up to the world, then the loaded graph is walked from the
// world down. Each object has its own user id, so a wrong reference shows as a wrong id before its
// fields are compared. Neighbouring fields of the same width mostly get different values, so that
// a swap can't pass unseen.
TEST(RecordFixture, EveryRecordTypeFieldByField) {
  File f;
  // The header object: version 1.0, no external references, sizes, an
  // authoring text.
  int header = f.add(0, Record().u8(1).u8(0).boolean(false).i32(4321).i32(1234).raw({'f', 'x', 0}));
  // Closes the header's section; the remaining objects share the second one.
  f.section();
  int light = f.add(12, Record().raw({1, 2, 3, 4, 5}));  // no reader: still takes an index

  // Vertex arrays: shorts (with two user parameters of 3 and 0 bytes to
  // skip), bytes, floats.
  int positions = f.add(20, Record()
                                .object(0x01020304, {}, {{7, {0xEE, 0xEE, 0xEE}}, {8, {}}})
                                .u8(VertexArray::SHORT)
                                .u8(3)
                                .u8(0)
                                .i16(2)
                                .i16(1)
                                .i16(-2)
                                .i16(0x1234)
                                .i16(0x7FFF)
                                .i16(-32768)
                                .i16(5));
  // Two vertices of two components. The bytes FF and 80 have the top bit set, so they show whether
  // the loader keeps the sign: they must come back as -1 and -128.
  int texCoords = f.add(20, Record().object(21).u8(VertexArray::BYTE).u8(2).u8(0).i16(2).raw({0xFF, 2, 0x80, 0x7F}));
  // The value 3e5 is beyond what a 16-bit component can hold, so a loader that narrowed the floats
  // would be found out.
  int normals = f.add(20, Record().object(22).u8(VertexArray::FLOAT).u8(3).u8(0).i16(2).f32s(
                              {0.5f, -1.25f, 3e5f, 0.0f, 1.0f, -0.0625f}));
  // The vertex buffer: colour bytes 10 20 30 40, positions with bias and
  // scale, normals, no colours, one texture unit.
  int vertices = f.add(21, Record()
                               .object(23)
                               .raw({0x10, 0x20, 0x30, 0x40})
                               .i32(positions)
                               .f32s({1.5f, -2.0f, 0.25f})
                               .f32(0.125f)
                               .i32(normals)
                               .i32(0)
                               .i32(1)
                               .i32(texCoords)
                               .f32s({0.5f, 0.75f, 9.0f})
                               .f32(2.0f));
  // Strips: explicit 16-bit indices (FF FF reads -1 in the format; this
  // file keeps to valid indices), and an implicit one from a 16-bit first
  // index.
  int strips = f.add(11, Record().object(24).u8(130).i32(4).i16(1).i16(0).i16(1).i16(0).i32(1).i32(4));
  // Type byte 2 lacks the 128 that marks explicit indices in the record before, so a single 16-bit
  // start index replaces the list. Its two bytes differ, so reading them the wrong way round would
  // give 0x0201. Strips of 3 and 5 follow their count.
  int implicit = f.add(11, Record().object(25).u8(2).i16(0x0102).i32(2).i32(3).i32(5));
  // The four flags are depth test, depth write, colour write and alpha write. They alternate, so
  // exchanging two neighbours changes the result.
  int compositing = f.add(6, Record()
                                 .object(26)
                                 .boolean(false)
                                 .boolean(true)
                                 .boolean(false)
                                 .boolean(true)
                                 .u8(CompositingMode::ALPHA_ADD)
                                 .u8(128)
                                 .f32(1.5f)
                                 .f32(-3.0f));
  // The three flags at the end are two-sided lighting, local camera lighting and perspective
  // correction, again alternating.
  int polygon = f.add(8, Record()
                             .object(27)
                             .u8(PolygonMode::CULL_FRONT)
                             .u8(PolygonMode::SHADE_FLAT)
                             .u8(PolygonMode::WINDING_CW)
                             .boolean(true)
                             .boolean(false)
                             .boolean(true));
  // A 2 x 2 RGB image from its pixels (no palette).
  const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Record imageRecord;
  // After the format and the immutable flag come width, height, a palette length of 0 and a pixel
  // length of 2 x 2 x 3 = 12. The pixels are appended separately because they are also needed for
  // the comparison at the end.
  imageRecord.object(28).u8(Image2D::RGB).boolean(false).i32(2).i32(2).i32(0).i32(12);
  imageRecord.bytes.insert(imageRecord.bytes.end(), pixels.begin(), pixels.end());
  int image = f.add(10, imageRecord);
  // A mutable image ends after width and height, with neither palette nor pixels. The sizes 4 and
  // 8 differ so that an exchange shows. Nothing refers to this image, so it must come back as a
  // root.
  int mutableImage = f.add(10, Record().object(29).u8(Image2D::RGBA).boolean(true).i32(4).i32(8));
  // A texture with a component transform, blend colour bytes 10 20 30.
  int texture = f.add(17, Record()
                              .object(30)
                              .boolean(true)
                              .f32s({1.0f, -2.0f, 3.0f})
                              .f32s({0.5f, 2.0f, 4.0f})
                              .f32s({180.0f, 0.0f, 1.0f, 0.0f})
                              .boolean(false)
                              .i32(image)
                              .raw({0x10, 0x20, 0x30})
                              .u8(Texture2D::FUNC_ADD)
                              .u8(Texture2D::WRAP_CLAMP)
                              .u8(Texture2D::WRAP_REPEAT)
                              .u8(Texture2D::FILTER_NEAREST)
                              .u8(Texture2D::FILTER_LINEAR));
  // The references are compositing mode, fog, polygon mode and material, then the number of
  // textures and the texture itself. The zeros for fog and material must be read back as null.
  int appearance = f.add(
      3, Record().object(31).u8(200).i32(compositing).i32(0).i32(polygon).i32(0).i32(1).i32(texture));
  // After interpolation, repeat mode and encoding 0 for plain floats come the duration, the valid
  // range 0 to 1, three components and two keyframes. Each keyframe is its time followed by three
  // floats, so exchanging the two counts would misplace what follows.
  int sequence = f.add(19, Record()
                               .object(32)
                               .u8(KeyframeSequence::LINEAR)
                               .u8(KeyframeSequence::LOOP)
                               .u8(0)
                               .i32(1000)
                               .i32(0)
                               .i32(1)
                               .i32(3)
                               .i32(2)
                               .i32(0)
                               .f32s({1.0f, 2.0f, 3.0f})
                               .i32(500)
                               .f32s({-4.0f, 5.5f, 6.0f}));
  // Speed, weight, active interval, then the reference pair: sequence time 250 as a float and
  // world time 40 as an integer.
  int controller =
      f.add(1, Record().object(33).f32(2.0f).f32(0.5f).i32(100).i32(5000).f32(250.0f).i32(40));
  int track = f.add(2, Record().object(34).i32(sequence).i32(controller).i32(AnimationProperty::TRANSLATION));
  // A parallel camera: scope bytes 01 00 00 00.
  int camera = f.add(5, Record().object(35).plainNode(true, 255, 1).u8(Camera::PARALLEL).f32s({4.0f, 1.5f, 0.25f, 100.0f}));
  // A mesh with the track, a general transform, scope FE FF FF FF, alpha
  // 128 and an alignment on the camera.
  Record mesh;
  // No component transform, but a general one, so sixteen floats must follow these two flags.
  mesh.object(36, {track}).boolean(false).boolean(true);
  // Gives 1, -2, 3, -4 and so on: sixteen different values, so a transposed or shifted matrix
  // can't match.
  for (int i = 0; i < 16; ++i) mesh.f32(static_cast<float>(i + 1) * (i % 2 ? -1.0f : 1.0f));
  // Rendering off, picking on, alpha 128, then the scope, whose bytes read -2. The last flag
  // announces the alignment part.
  mesh.boolean(false).boolean(true).u8(128).raw({0xFE, 0xFF, 0xFF, 0xFF}).boolean(true);
  // These ten bytes have no check of their own, but a loader that didn't consume them would read
  // the mesh fields from the wrong place.
  mesh.u8(144).u8(145).i32(camera).i32(0);  // z and y targets and references
  // The vertex buffer, one submesh, then that submesh's index buffer and appearance.
  mesh.i32(vertices).i32(1).i32(strips).i32(appearance);
  int meshIndex = f.add(14, mesh);
  // The reverse of the mesh: translation, scale and orientation are given and the general
  // transform is missing. Rendering is on, picking off, alpha 0 and scope 7, and the mesh is the
  // only child.
  int group = f.add(9, Record()
                           .object(37)
                           .boolean(true)
                           .f32s({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 180.0f, 0.0f, 1.0f, 0.0f})
                           .boolean(false)
                           .boolean(true)
                           .boolean(false)
                           .u8(0)
                           .i32(7)
                           .boolean(false)
                           .i32(1)
                           .i32(meshIndex));
  // One child, the group, then the active camera and no background. The camera is not among the
  // children; the world refers to it only as the active one.
  int world = f.add(22, Record().object(38).plainNode(true, 255, -1).i32(1).i32(group).i32(camera).i32(0));
  Record generic;
  // A generic camera has sixteen matrix elements after its type byte where the other kinds have
  // four floats. Quarters are exact in binary.
  generic.object(39).plainNode(false, 51, 3).u8(Camera::GENERIC);
  for (int i = 0; i < 16; ++i) generic.f32(static_cast<float>(i) / 4.0f);
  int genericCamera = f.add(5, generic);
  int perspective =
      f.add(5, Record().object(40).plainNode(true, 255, -1).u8(51).f32s({60.0f, 0.75f, 1.0f, 50.0f}));
  // The skipped record of type 12 must count here as it does in the loader; otherwise each later
  // reference would be off by one.
  EXPECT_EQ(header, 1);
  EXPECT_EQ(light, 2);
  EXPECT_EQ(positions, 3);

  Loaded l(f.bytes());
  // Roots: what no record referred to, in file order. The camera is held
  // by the world; the alignment does not count.
  ASSERT_EQ(l.classIDs(), (std::vector<int>{ClassID::TRIANGLE_STRIP_ARRAY, ClassID::IMAGE2D, ClassID::WORLD,
                                           ClassID::CAMERA, ClassID::CAMERA}));
  // The first argument is the place among the roots, not the index in the file: 0 is the implicit
  // strips, 1 the mutable image, 2 the world, 3 the generic and 4 the perspective camera.
  auto* w = l.as<World>(2, ClassID::WORLD);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->m_userID, 38);
  EXPECT_EQ(w->getScope(), -1);
  EXPECT_EQ(w->getBackground(), nullptr);
  Camera* cam = w->getActiveCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->m_userID, 35);
  EXPECT_EQ(cam->getScope(), 1);
  // Alpha byte 255 is 1.0, which is 65536 in 16.16.
  EXPECT_EQ(cam->getAlphaFactorx(), 65536);
  EXPECT_EQ(cam->getProjectionType(), Camera::PARALLEL);
  const float* p = cam->getProjectionParameters();
  EXPECT_EQ(p[0], 4.0f);
  EXPECT_EQ(p[1], 1.5f);
  EXPECT_EQ(p[2], 0.25f);
  EXPECT_EQ(p[3], 100.0f);

  ASSERT_EQ(w->getChildCount(), 1);
  auto* g = static_cast<Group*>(w->getChild(0));
  ASSERT_EQ(g->getM3GUniqueClassID(), ClassID::GROUP);
  EXPECT_EQ(g->m_userID, 37);
  EXPECT_EQ(g->getTranslation()[0], 1.0f);
  EXPECT_EQ(g->getTranslation()[1], 2.0f);
  EXPECT_EQ(g->getTranslation()[2], 3.0f);
  EXPECT_EQ(g->getScale()[0], 4.0f);
  EXPECT_EQ(g->getScale()[1], 5.0f);
  EXPECT_EQ(g->getScale()[2], 6.0f);
  // The quaternion is the axis times the sine of half the angle, then the cosine. Half of 180 is
  // 90 degrees, so y gets 1.0, or 65536, and the last component 0.
  EXPECT_EQ(g->getOrientationx()[0], 0);
  EXPECT_EQ(g->getOrientationx()[1], 65536);  // 180 degrees about y
  EXPECT_EQ(g->getOrientationx()[2], 0);
  EXPECT_EQ(g->getOrientationx()[3], 0);
  // A missing general transform is reported as null, not as an identity matrix.
  EXPECT_EQ(g->getTransform(), nullptr);
  EXPECT_TRUE(g->isRenderingEnabled());
  EXPECT_EQ(g->getAlphaFactorx(), 0);
  EXPECT_EQ(g->getScope(), 7);

  ASSERT_EQ(g->getChildCount(), 1);
  auto* m = static_cast<Mesh*>(g->getChild(0));
  ASSERT_EQ(m->getM3GUniqueClassID(), ClassID::MESH);
  EXPECT_EQ(m->m_userID, 36);
  EXPECT_FALSE(m->isRenderingEnabled());
  // 128 x 65536 / 255 is about 32896.502. Node alpha rounds it up while the alpha threshold
  // further down cuts it to 32896, so the same byte gives two values and the conversions can't be
  // merged.
  EXPECT_EQ(m->getAlphaFactorx(), 32897);  // 128 / 255 in 16.16, rounded
  EXPECT_EQ(m->getScope(), -2);
  ASSERT_NE(m->getTransform(), nullptr);
  const float* t = m->getTransform()->elements();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], static_cast<float>(i + 1) * (i % 2 ? -1.0f : 1.0f)) << i;
  ASSERT_EQ(m->getAnimationTrackCount(), 1);
  AnimationTrack* tr = m->getAnimationTrack(0);
  EXPECT_EQ(tr->m_userID, 34);
  EXPECT_EQ(tr->getProperty(), AnimationProperty::TRANSLATION);

  KeyframeSequence* ks = tr->getKeyframeSequence();
  ASSERT_NE(ks, nullptr);
  EXPECT_EQ(ks->m_userID, 32);
  EXPECT_EQ(ks->getInterpolationType(), KeyframeSequence::LINEAR);
  EXPECT_EQ(ks->m_repeatMode, KeyframeSequence::LOOP);
  EXPECT_EQ(ks->getDuration(), 1000);
  EXPECT_EQ(ks->getValidRangeFirst(), 0);
  EXPECT_EQ(ks->getValidRangeLast(), 1);
  EXPECT_EQ(ks->getComponentCount(), 3);
  ASSERT_EQ(ks->getKeyframeCount(), 2);
  float key[3];
  // The call returns the keyframe's time and fills key with its three components.
  EXPECT_EQ(ks->getKeyframe(0, key), 0);
  EXPECT_EQ(std::vector<float>(key, key + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(ks->getKeyframe(1, key), 500);
  EXPECT_EQ(std::vector<float>(key, key + 3), (std::vector<float>{-4.0f, 5.5f, 6.0f}));

  AnimationController* ac = tr->getController();
  ASSERT_NE(ac, nullptr);
  EXPECT_EQ(ac->m_userID, 33);
  EXPECT_EQ(ac->getSpeed(), 2.0f);
  EXPECT_EQ(ac->getWeight(), 0.5f);
  EXPECT_EQ(ac->getActiveIntervalStart(), 100);
  EXPECT_EQ(ac->getActiveIntervalEnd(), 5000);
  EXPECT_EQ(ac->getRefSequenceTime(), 250.0f);
  EXPECT_EQ(ac->getRefWorldTime(), 40);
  // Sequence time is the reference time plus speed times the world time passed: 250 + 2 x 0 here
  // and 250 + 2 x (50 - 40) = 270 below.
  EXPECT_EQ(ac->getPosition(40), 250.0f);
  EXPECT_EQ(ac->getPosition(50), 270.0f);  // at speed 2

  VertexBuffer* vb = m->getVertexBuffer();
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->m_userID, 23);
  // The file has red, green, blue, alpha, while the getter puts alpha in the top byte, so 10 20 30
  // 40 becomes 0x40102030.
  EXPECT_EQ(static_cast<unsigned int>(vb->getDefaultColor()), 0x40102030u);
  float sb[4];
  VertexArray* pos = vb->getPositions(sb);
  ASSERT_NE(pos, nullptr);
  // The getter gives the scale first and then the three bias values, the reverse of the order in
  // the record.
  EXPECT_EQ(sb[0], 0.125f);
  EXPECT_EQ(sb[1], 1.5f);
  EXPECT_EQ(sb[2], -2.0f);
  EXPECT_EQ(sb[3], 0.25f);
  EXPECT_EQ(pos->m_userID, 0x01020304);
  EXPECT_EQ(pos->getComponentType(), VertexArray::SHORT);
  EXPECT_EQ(pos->getComponentCount(), 3);
  EXPECT_EQ(pos->getVertexCount(), 2);
  short sv[6];
  pos->get(0, 2, sv);
  // These values line up only if the loader stepped over both user parameters, the empty one
  // included. The largest and smallest 16-bit values check that the sign is kept.
  EXPECT_EQ(std::vector<short>(sv, sv + 6), (std::vector<short>{1, -2, 0x1234, 0x7FFF, -32768, 5}));
  // The record has three bias values but the array has two components, so the third, 9.0, is not
  // looked at.
  VertexArray* tc = vb->getTexCoords(0, sb);
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(sb[0], 2.0f);
  EXPECT_EQ(sb[1], 0.5f);
  EXPECT_EQ(sb[2], 0.75f);
  EXPECT_EQ(tc->m_userID, 21);
  EXPECT_EQ(tc->getComponentType(), VertexArray::BYTE);
  EXPECT_EQ(tc->getComponentCount(), 2);
  signed char bv[4];
  tc->get(0, 2, bv);
  EXPECT_EQ(std::vector<int>(bv, bv + 4), (std::vector<int>{-1, 2, -128, 127}));
  // The record lists one texture unit, so the second has no array.
  EXPECT_EQ(vb->getTexCoords(1, sb), nullptr);
  VertexArray* nv = vb->getNormals();
  ASSERT_NE(nv, nullptr);
  EXPECT_EQ(nv->m_userID, 22);
  EXPECT_EQ(nv->getComponentType(), VertexArray::FLOAT);
  float fv[6];
  nv->get(0, 2, fv);
  EXPECT_EQ(std::vector<float>(fv, fv + 6), (std::vector<float>{0.5f, -1.25f, 3e5f, 0.0f, 1.0f, -0.0625f}));
  EXPECT_EQ(vb->getColors(), nullptr);

  ASSERT_EQ(m->getSubmeshCount(), 1);
  IndexBuffer* ib = m->getIndexBuffer(0);
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->m_userID, 24);
  const midp::array<unsigned short>& indices = ib->getIndices();
  ASSERT_EQ(indices.length, 4);
  EXPECT_EQ(std::vector<int>(indices.elements(), indices.elements() + 4), (std::vector<int>{1, 0, 1, 0}));
  const midp::array<unsigned short>& lengths = ib->getStripLengths();
  ASSERT_EQ(lengths.length, 1);
  EXPECT_EQ(lengths[0], 4);

  Appearance* a = m->getAppearance(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_userID, 31);
  EXPECT_EQ(a->getLayer(), 200);
  EXPECT_EQ(a->getFog(), nullptr);
  EXPECT_EQ(a->getMaterial(), nullptr);
  CompositingMode* cm = a->getCompositingMode();
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->m_userID, 26);
  EXPECT_FALSE(cm->isDepthTestEnabled());
  EXPECT_TRUE(cm->isDepthWriteEnabled());
  EXPECT_FALSE(cm->isColorWriteEnabled());
  EXPECT_TRUE(cm->isAlphaWriteEnabled());
  EXPECT_EQ(cm->getBlending(), CompositingMode::ALPHA_ADD);
  EXPECT_EQ(cm->getAlphaThresholdx(), 32896);  // 128 / 255 in 16.16, truncated
  EXPECT_EQ(cm->getDepthOffsetFactor(), 1.5f);
  EXPECT_EQ(cm->getDepthOffsetUnits(), -3.0f);
  PolygonMode* pm = a->getPolygonMode();
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->m_userID, 27);
  EXPECT_EQ(pm->getCulling(), PolygonMode::CULL_FRONT);
  EXPECT_EQ(pm->getShading(), PolygonMode::SHADE_FLAT);
  EXPECT_EQ(pm->getWinding(), PolygonMode::WINDING_CW);
  EXPECT_TRUE(pm->isTwoSidedLightingEnabled());
  EXPECT_FALSE(pm->isLocalCameraLightingEnabled());
  EXPECT_TRUE(pm->isPerspectiveCorrectionEnabled());

  Texture2D* tex = a->getTexture(0);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(a->getTexture(1), nullptr);
  EXPECT_EQ(tex->m_userID, 30);
  EXPECT_EQ(tex->getTranslation()[0], 1.0f);
  EXPECT_EQ(tex->getTranslation()[1], -2.0f);
  EXPECT_EQ(tex->getTranslation()[2], 3.0f);
  EXPECT_EQ(tex->getScale()[0], 0.5f);
  EXPECT_EQ(tex->getScale()[1], 2.0f);
  EXPECT_EQ(tex->getScale()[2], 4.0f);
  EXPECT_EQ(tex->getOrientationx()[1], 65536);
  // The record has three colour bytes and no alpha, so the top byte is 0.
  EXPECT_EQ(static_cast<unsigned int>(tex->getBlendColor()), 0x00102030u);
  EXPECT_EQ(tex->getBlending(), Texture2D::FUNC_ADD);
  EXPECT_EQ(tex->getWrappingS(), Texture2D::WRAP_CLAMP);
  EXPECT_EQ(tex->getWrappingT(), Texture2D::WRAP_REPEAT);
  // The level filter comes before the image filter in the record; the two differ here so that an
  // exchange shows.
  EXPECT_EQ(tex->getLevelFilter(), Texture2D::FILTER_NEAREST);
  EXPECT_EQ(tex->getImageFilter(), Texture2D::FILTER_LINEAR);

  Image2D* img = tex->getImage();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->m_userID, 28);
  EXPECT_EQ(img->getFormat(), Image2D::RGB);
  EXPECT_EQ(img->getWidth(), 2);
  EXPECT_EQ(img->getHeight(), 2);
  EXPECT_FALSE(img->isMutable());
  // Asserted before the comparison below, which reads 12 bytes from the returned pointer.
  ASSERT_EQ(img->getMipMapDataSize(0), 12);
  ASSERT_NE(img->getMipMapData(0), nullptr);
  EXPECT_EQ(Bytes(img->getMipMapData(0), img->getMipMapData(0) + 12), pixels);

  // The roots nothing referred to.
  auto* s = l.as<TriangleStripArray>(0, ClassID::TRIANGLE_STRIP_ARRAY);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_userID, 25);
  EXPECT_EQ(s->getFirstIndex(), 0x0102);
  ASSERT_EQ(s->getStripLengths().length, 2);
  EXPECT_EQ(s->getStripLengths()[0], 3);
  EXPECT_EQ(s->getStripLengths()[1], 5);
  // An implicit strip array keeps just its start index and strip lengths; its index list is empty.
  EXPECT_EQ(s->getIndices().length, 0);
  auto* mi = l.as<Image2D>(1, ClassID::IMAGE2D);
  ASSERT_NE(mi, nullptr);
  EXPECT_EQ(mi->m_userID, 29);
  EXPECT_TRUE(mi->isMutable());
  EXPECT_EQ(mi->getFormat(), Image2D::RGBA);
  EXPECT_EQ(mi->getWidth(), 4);
  EXPECT_EQ(mi->getHeight(), 8);
  auto* gc = l.as<Camera>(3, ClassID::CAMERA);
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->m_userID, 39);
  EXPECT_FALSE(gc->isRenderingEnabled());
  // 0.2 x 65536 is 13107.2, so 13107 is the nearest step.
  EXPECT_EQ(gc->getAlphaFactorx(), 13107);  // 51 / 255 = 0.2, rounded
  EXPECT_EQ(gc->getScope(), 3);
  EXPECT_EQ(gc->getProjectionType(), Camera::GENERIC);
  Transform projection;
  // For a generic camera this hands back the stored matrix, element for element.
  gc->getProjection(&projection);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(projection.elements()[i], static_cast<float>(i) / 4.0f) << i;
  auto* pc = l.as<Camera>(4, ClassID::CAMERA);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->m_userID, 40);
  EXPECT_EQ(pc->getProjectionType(), Camera::PERSPECTIVE);  // any type but 48 and 49
  EXPECT_EQ(pc->getProjectionParameters()[0], 60.0f);
  EXPECT_EQ(pc->getProjectionParameters()[1], 0.75f);
  EXPECT_EQ(pc->getProjectionParameters()[2], 1.0f);
  EXPECT_EQ(pc->getProjectionParameters()[3], 50.0f);
  (void)implicit;
  (void)mutableImage;
  (void)world;
  (void)genericCamera;
  (void)perspective;
}

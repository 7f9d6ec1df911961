// Files the writer makes pass the loader's own checks, and every field of
// every record holds a value the format allows: each record is walked here
// field by field, apart from the loader, and must end where its fields do.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Held.h"
#include "M3GFiles.h"
#include "Scenes.h"
#include "iphone/microedition/ByteArrayInputStream.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

// A bounded little-endian reader that stops at the first read past the end.
struct Cursor {
  const unsigned char* p;
  size_t left;
  // Once false it stays false and later reads give 0, so a walk over a cut record can run on
  // without touching memory past its end.
  bool ok = true;

  // Only checks: the caller moves p and left itself. A failure sets left to 0, so loops that run
  // while bytes remain stop too.
  bool take(size_t n) {
    if (!ok || n > left) {
      ok = false;
      left = 0;
      return false;
    }
    return true;
  }
  long long le(int n) {
    if (!take(static_cast<size_t>(n))) return 0;
    unsigned long long v = 0;
    // Each byte goes in 8 bits above the one before, so bytes 01 02 give 0x0201. The result is not
    // sign-extended; i16 and i32 restore the sign by their casts.
    for (int i = 0; i < n; ++i) v |= static_cast<unsigned long long>(p[i]) << (8 * i);
    p += n;
    left -= static_cast<size_t>(n);
    return static_cast<long long>(v);
  }
  int u8() { return static_cast<int>(le(1)); }
  int i16() { return static_cast<short>(le(2)); }
  int i32() { return static_cast<int>(static_cast<unsigned int>(le(4))); }
  float f32() {
    unsigned int bits = static_cast<unsigned int>(le(4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  void skip(long long n) {
    // A negative length has to be caught before the cast, which would turn it into a huge count.
    if (n < 0 || !take(static_cast<size_t>(n))) {
      ok = false;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
};

// WORLD is left out, so a world used as a child or as an alignment reference is reported.
const std::vector<int> kNodes = {ClassID::CAMERA, ClassID::GROUP, ClassID::MESH};

// Walks the records of one file and lists every value outside its range.
class RangeCheck {
 public:
  // Checks the identifier, then walks section after section to the end of the file. The file size
  // must be set before the first section because the header record is compared with it, and the
  // entry for null must go in first so that the first object gets index 1.
  explicit RangeCheck(const midp::array<signed char>& file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.elements());
    Cursor f{bytes, static_cast<size_t>(file.length)};
    f.skip(12);
    if (!f.ok || std::memcmp(bytes, Loader::M3G_FILE_IDENTIFIER, 12) != 0) problem("no file identifier");
    m_fileSize = file.length;
    m_types.push_back(-1);  // index 0 is null
    while (f.ok && f.left > 0) section(f);
  }

  std::vector<std::string> problems;
  std::vector<int> repeatModes;  // of every keyframe sequence, in file order

 private:
  void problem(const std::string& what) {
    // The number is the index the current object will get, since its type is pushed after its
    // record is walked. A problem of the section itself carries the next object's number and the
    // type of the last object read, or -1 before the first.
    problems.push_back("object " + std::to_string(m_types.size()) + " (type " + std::to_string(m_type) + "): " + what);
  }
  void in(const char* field, long long v, std::initializer_list<int> allowed) {
    for (int a : allowed)
      if (v == a) return;
    problem(std::string(field) + " " + std::to_string(v));
  }
  // Both ends are allowed. The arguments are long long so that unsigned 32-bit sizes and width
  // times height fit.
  void between(const char* field, long long v, long long lo, long long hi) {
    if (v < lo || v > hi) problem(std::string(field) + " " + std::to_string(v));
  }
  bool boolean(Cursor& c, const char* field) {
    // A byte other than 0 or 1 is reported but still counts as true, so the walk goes on to read
    // the fields that the flag announces.
    int v = c.u8();
    in(field, v, {0, 1});
    return v != 0;
  }
  // An ObjectIndex: 0 when `nullable`, else an earlier object of one of `classes`.
  void ref(Cursor& c, const char* field, const std::vector<int>& classes, bool nullable = true) {
    int index = c.i32();
    if (index == 0) {
      if (!nullable) problem(std::string(field) + " is null");
      return;
    }
    // Only types already pushed can match, so a reference to the object itself or to a later one
    // is reported: while object 5 is walked, the list ends at index 4. This test also keeps the
    // lookup below inside the vector.
    bool known = index > 0 && index < static_cast<int>(m_types.size());
    bool fits = false;
    for (int k : classes) fits = fits || (known && m_types[static_cast<size_t>(index)] == k);
    if (!fits) problem(std::string(field) + " refers to object " + std::to_string(index));
  }
  // Any bit pattern is accepted: the floats matter here only for the length of the record.
  void floats(Cursor& c, int n) {
    for (int i = 0; i < n; ++i) c.f32();
  }

  void section(Cursor& f) {
    int compression = f.u8();
    in("section compression", compression, {0, 1});
    // This length covers the whole section: 9 bytes of compression and lengths, the payload and a
    // 4-byte checksum. A total of 113 means 100 stored bytes, with 104 still to come in the file,
    // which is what total - 9 is tested against.
    long long total = static_cast<unsigned int>(f.i32());
    long long length = static_cast<unsigned int>(f.i32());
    if (!f.ok || total < 13 || static_cast<size_t>(total - 9) > f.left) {
      problem("section framing");
      // Without a usable length the next section cannot be found, so this ends the constructor's
      // loop.
      f.ok = false;
      return;
    }
    const unsigned char* payload = f.p;
    size_t stored = static_cast<size_t>(total - 13);
    f.skip(static_cast<long long>(stored));
    unsigned int checksum = static_cast<unsigned int>(f.i32());
    uLong adler = adler32(0L, Z_NULL, 0);
    // The checksum also covers the nine bytes in front of the payload, hence the start at payload
    // - 9.
    adler = adler32(adler, payload - 9, static_cast<uInt>(stored + 9));
    if (checksum != adler) problem("section checksum");
    Bytes objects(static_cast<size_t>(length));
    if (compression == 0) {
      if (stored != objects.size()) problem("stored section length");
      std::memcpy(objects.data(), payload, std::min(stored, objects.size()));
    } else {
      // Goes in as the room in objects and comes out as the number of bytes produced, so a section
      // that inflates to less than its stated length is a problem too.
      uLongf n = static_cast<uLongf>(length);
      if (uncompress(objects.data(), &n, payload, static_cast<uLong>(stored)) != Z_OK || n != static_cast<uLongf>(length))
        problem("zlib section");
    }
    Cursor o{objects.data(), objects.size()};
    while (o.ok && o.left > 0) {
      m_type = o.u8();
      long long size = static_cast<unsigned int>(o.i32());
      if (!o.ok || static_cast<unsigned long long>(size) > o.left) {
        problem("object length");
        return;
      }
      // The record gets its own cursor, bounded by the stated length, so it cannot read into the
      // next object. The outer cursor then moves by that length whatever the record used, so one
      // bad record does not shift those after it.
      Cursor r{o.p, static_cast<size_t>(size)};
      record(r);
      if (!r.ok) problem("record shorter than its fields");
      if (r.left != 0) problem(std::to_string(r.left) + " bytes after the fields");
      o.skip(size);
      // Indexes run on across sections, because the list belongs to the whole file.
      m_types.push_back(m_type);
    }
  }

  void object3D(Cursor& c) {
    c.i32();  // user id
    int tracks = c.i32();
    between("track count", tracks, 0, 1 << 16);
    // The test of c.ok ends the loop at the first cut field, so a wrong count cannot bring up a
    // long row of false problems.
    for (int i = 0; i < tracks && c.ok; ++i) ref(c, "track", {ClassID::ANIMATION_TRACK}, false);
    int parameters = c.i32();
    between("parameter count", parameters, 0, 1 << 16);
    for (int i = 0; i < parameters && c.ok; ++i) {
      c.i32();
      int n = c.i32();
      between("parameter length", n, 0, static_cast<long long>(c.left));
      c.skip(n);
    }
  }
  void transformable(Cursor& c) {
    object3D(c);
    if (boolean(c, "has component transform")) floats(c, 10);
    if (boolean(c, "has general transform")) floats(c, 16);
  }
  void node(Cursor& c) {
    transformable(c);
    boolean(c, "rendering enabled");
    boolean(c, "picking enabled");
    c.u8();   // alpha factor
    c.i32();  // scope
    if (boolean(c, "has alignment")) {
      in("z target", c.u8(), {144, 145, 146, 147, 148});
      in("y target", c.u8(), {144, 145, 146, 147, 148});
      ref(c, "z reference", kNodes);
      ref(c, "y reference", kNodes);
    }
  }
  void children(Cursor& c) {
    int n = c.i32();
    // An index takes four bytes, so at most left / 4 children can follow. Strips, submeshes (two
    // indexes, so 8 bytes) and keyframes are bounded in the same way.
    between("child count", n, 0, static_cast<long long>(c.left / 4));
    for (int i = 0; i < n && c.ok; ++i) ref(c, "child", kNodes, false);
  }

  // Each case must read its fields in file order up to the last one, because section reports
  // whatever is left over. A field added to the writer needs a read here as well.
  void record(Cursor& c) {
    switch (m_type) {
      case ClassID::HEADER: {
        in("version major", c.u8(), {1});
        in("version minor", c.u8(), {0});
        boolean(c, "has external references");
        long long total = static_cast<unsigned int>(c.i32());
        // The header states the length of the whole file, not of its own section.
        if (total != m_fileSize) problem("total file size " + std::to_string(total));
        c.i32();  // approximate content size
        // The authoring text has no length of its own: it is the rest of the record, and its last
        // byte must be 0. Testing for an empty rest first keeps the index from going below the
        // start.
        if (c.left == 0 || c.p[c.left - 1] != 0) problem("authoring field without its terminating 0");
        c.skip(static_cast<long long>(c.left));
        break;
      }
      case ClassID::ANIMATION_CONTROLLER:
        object3D(c);
        floats(c, 2);  // speed, weight
        c.i32();
        c.i32();
        c.f32();
        c.i32();
        break;
      case ClassID::ANIMATION_TRACK:
        object3D(c);
        ref(c, "keyframe sequence", {ClassID::KEYFRAME_SEQUENCE}, false);
        ref(c, "controller", {ClassID::ANIMATION_CONTROLLER});
        between("property", c.i32(), 256, 276);
        break;
      case ClassID::APPEARANCE: {
        object3D(c);
        c.u8();  // layer
        ref(c, "compositing mode", {ClassID::COMPOSITING_MODE});
        ref(c, "fog", {ClassID::FOG});
        ref(c, "polygon mode", {ClassID::POLYGON_MODE});
        ref(c, "material", {ClassID::MATERIAL});
        int textures = c.i32();
        between("texture count", textures, 0, 2);
        for (int i = 0; i < textures && c.ok; ++i) ref(c, "texture", {ClassID::TEXTURE2D}, false);
        break;
      }
      case ClassID::CAMERA: {
        node(c);
        int projection = c.u8();
        in("projection", projection, {Camera::GENERIC, Camera::PARALLEL, Camera::PERSPECTIVE});
        // The projection read just before decides how many floats follow, so it also fixes the
        // length of the record.
        floats(c, projection == Camera::GENERIC ? 16 : 4);
        break;
      }
      case ClassID::COMPOSITING_MODE:
        object3D(c);
        for (const char* f : {"depth test", "depth write", "colour write", "alpha write"}) boolean(c, f);
        between("blending", c.u8(), CompositingMode::ALPHA, CompositingMode::REPLACE);
        c.u8();  // alpha threshold
        floats(c, 2);
        break;
      case ClassID::POLYGON_MODE:
        object3D(c);
        in("culling", c.u8(), {PolygonMode::CULL_BACK, PolygonMode::CULL_FRONT, PolygonMode::CULL_NONE});
        in("shading", c.u8(), {PolygonMode::SHADE_FLAT, PolygonMode::SHADE_SMOOTH});
        in("winding", c.u8(), {PolygonMode::WINDING_CCW, PolygonMode::WINDING_CW});
        for (const char* f : {"two-sided lighting", "local camera lighting", "perspective correction"}) boolean(c, f);
        break;
      case ClassID::GROUP:
        node(c);
        children(c);
        break;
      case ClassID::IMAGE2D: {
        object3D(c);
        int format = c.u8();
        in("image format", format,
           {Image2D::ALPHA, Image2D::LUMINANCE, Image2D::LUMINANCE_ALPHA, Image2D::RGB, Image2D::RGBA,
            Image2D::RGB565, Image2D::RGBA5551, Image2D::RGBA4444, Image2D::ATC_RGB, Image2D::ATC_RGBA,
            Image2D::PVRTC_RGB_2BPP, Image2D::PVRTC_RGBA_2BPP, Image2D::PVRTC_RGB_4BPP, Image2D::PVRTC_RGBA_4BPP});
        bool isMutable = boolean(c, "is mutable");
        int width = c.i32();
        int height = c.i32();
        between("width", width, 1, 1 << 16);
        between("height", height, 1, 1 << 16);
        // The record of a mutable image ends at its height, with no palette and no pixels.
        if (isMutable) break;
        int palette = c.i32();
        between("palette length", palette, 0, static_cast<long long>(c.left));
        c.skip(palette);
        int pixels = c.i32();
        // Bits are rounded up to whole bytes: 3 by 3 pixels at 4 bits are 36 bits, and (36 + 7) /
        // 8 = 5 bytes. With a palette each pixel takes one byte instead. Either figure is only a
        // lower bound, so longer pixel data passes.
        long long level0 = (Image2D::bitsPerPixel(format) * static_cast<long long>(width) * height + 7) / 8;
        between("pixel length", pixels, palette > 0 ? 1LL * width * height : level0, static_cast<long long>(c.left));
        c.skip(pixels);
        break;
      }
      case ClassID::TRIANGLE_STRIP_ARRAY: {
        object3D(c);
        int encoding = c.u8();
        in("index encoding", encoding, {0, 1, 2, 128, 129, 130});
        // Stays -1 for encodings below 128, which store one first index and no list, so the strip
        // lengths have nothing to add up to.
        long long indices = -1;
        if (encoding < 128) {
          between("first index", c.le(encoding == 0 ? 4 : encoding == 1 ? 1 : 2), 0, 65535);
        } else {
          indices = c.i32();
          between("index count", indices, 0, static_cast<long long>(c.left));
          // The index width follows the encoding: 4 bytes for 0 and 128, one for 1 and 129, two
          // for 2 and 130.
          for (long long i = 0; i < indices && c.ok; ++i) c.le(encoding == 128 ? 4 : encoding == 129 ? 1 : 2);
        }
        int strips = c.i32();
        between("strip count", strips, 1, static_cast<long long>(c.left / 4));
        long long sum = 0;
        for (int i = 0; i < strips && c.ok; ++i) {
          int n = c.i32();
          between("strip length", n, 3, 65535);
          sum += n;
        }
        // Strips of 4 and 3, for example, need a list of exactly 7 indices.
        if (indices >= 0 && sum != indices) problem("strip lengths add up to " + std::to_string(sum));
        break;
      }
      case ClassID::MESH: {
        node(c);
        ref(c, "vertex buffer", {ClassID::VERTEX_BUFFER}, false);
        int submeshes = c.i32();
        between("submesh count", submeshes, 1, static_cast<long long>(c.left / 8));
        for (int i = 0; i < submeshes && c.ok; ++i) {
          ref(c, "index buffer", {ClassID::TRIANGLE_STRIP_ARRAY}, false);
          ref(c, "appearance", {ClassID::APPEARANCE});
        }
        break;
      }
      case ClassID::TEXTURE2D:
        transformable(c);
        ref(c, "image", {ClassID::IMAGE2D}, false);
        c.skip(3);  // blend colour
        between("blending", c.u8(), Texture2D::FUNC_ADD, Texture2D::FUNC_REPLACE);
        in("wrapping S", c.u8(), {Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT});
        in("wrapping T", c.u8(), {Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT});
        in("level filter", c.u8(), {Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST});
        in("image filter", c.u8(), {Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST});
        break;
      case ClassID::KEYFRAME_SEQUENCE: {
        object3D(c);
        between("interpolation", c.u8(), KeyframeSequence::LINEAR, KeyframeSequence::STEP);
        int repeat = c.u8();
        // Noted before the check, so a mode outside the format still shows up in the list.
        repeatModes.push_back(repeat);
        in("repeat mode", repeat, {KeyframeSequence::CONSTANT, KeyframeSequence::LOOP});
        in("keyframe encoding", c.u8(), {0});
        between("duration", c.i32(), 0, 0x7FFFFFFF);
        int first = c.i32();
        int last = c.i32();
        int components = c.i32();
        int keyframes = c.i32();
        between("component count", components, 1, 1 << 16);
        between("keyframe count", keyframes, 1, static_cast<long long>(c.left / 4));
        // Each end only has to name an existing keyframe; a first that is greater than last is
        // accepted.
        between("valid range first", first, 0, keyframes - 1LL);
        between("valid range last", last, 0, keyframes - 1LL);
        long long previous = 0;
        for (int k = 0; k < keyframes && c.ok; ++k) {
          int time = c.i32();
          // Times may repeat but not go back: 0, 100, 100 passes, while 100, 50 is reported.
          between("keyframe time", time, previous, 0x7FFFFFFF);
          previous = time;
          floats(c, components);
        }
        break;
      }
      case ClassID::VERTEX_ARRAY: {
        object3D(c);
        int type = c.u8();
        between("component type", type, VertexArray::BYTE, VertexArray::HALF);
        int components = c.u8();
        between("component count", components, 1, 4);
        in("vertex encoding", c.u8(), {0});
        // Read as signed, so a stored count above 32767 turns negative and is reported.
        int vertices = c.i16();
        between("vertex count", vertices, 1, 32767);
        c.skip(static_cast<long long>(vertices) * components * VertexArray::componentSize(type));
        break;
      }
      case ClassID::VERTEX_BUFFER: {
        object3D(c);
        c.skip(4);  // default colour
        ref(c, "positions", {ClassID::VERTEX_ARRAY});
        // The four floats are there even when the reference is null, and the same holds for each
        // texture unit below.
        floats(c, 4);
        ref(c, "normals", {ClassID::VERTEX_ARRAY});
        ref(c, "colours", {ClassID::VERTEX_ARRAY});
        int units = c.i32();
        between("texture coordinate array count", units, 0, VertexBuffer::TEXTURE_UNITS);
        for (int i = 0; i < units && c.ok; ++i) {
          ref(c, "texture coordinates", {ClassID::VERTEX_ARRAY});
          floats(c, 4);
        }
        break;
      }
      case ClassID::WORLD:
        node(c);
        children(c);
        ref(c, "active camera", {ClassID::CAMERA});
        // A background passes this reference check, but its own record has no case in this switch
        // and is reported by the default branch.
        ref(c, "background", {ClassID::BACKGROUND});
        break;
      default:
        problem("a type the writer does not write");
        // Consuming the rest leaves one problem for an unknown type instead of a second one about
        // leftover bytes.
        c.skip(static_cast<long long>(c.left));
        break;
    }
  }

  long long m_fileSize = 0;
  int m_type = -1;
  std::vector<int> m_types;  // by ObjectIndex
};

KeyframeSequence* sequence(int repeatMode, bool setMode) {
  auto* s = new KeyframeSequence();
  s->setInterpolation(KeyframeSequence::STEP);
  // Without setMode the constructor's value stays and repeatMode is ignored. Writing the field
  // directly lets a test store 7, which is neither CONSTANT nor LOOP.
  if (setMode) s->m_repeatMode = repeatMode;
  s->setDuration(300);
  // Makes room for two keyframes of one component. Only keyframe 1 is set below, so keyframe 0 is
  // written as it was created.
  s->setKeyframeSize(2, 1);
  s->setValidRange(0, 1);
  midp::array<float> v(1);
  v[0] = 2.0f;
  s->setKeyframe(1, 100, v);
  return s;
}

}  // namespace

TEST(WriterRanges, EveryWrittenFieldIsInItsRangeAndTheLoaderReadsItAll) {
  struct Case {
    const char* name;
    // Builds, writes and releases its Held objects in one call, so only the bytes of the file
    // reach the checks.
    std::function<midp::array<signed char>()> write;
    std::vector<int> repeatModes;
  };
  const std::vector<Case> cases = {
      {"every type, stored",
       [] {
         Held<World> world(scenes::everyTypeWorld());
         return M3GWriter::write({world.get()}, M3GWriter::STORED);
       },
       {193, 193, 193, 193}},
      {"every type, deflated",
       [] {
         Held<World> world(scenes::everyTypeWorld());
         return M3GWriter::write({world.get()}, M3GWriter::ZLIB);
       },
       {193, 193, 193, 193}},
      {"a committed mesh",
       [] {
         Held<Mesh> mesh(scenes::texturedMesh(new AnimationController()));
         mesh->commit();
         return M3GWriter::write({mesh.get()});
       },
       {193, 193, 193}},
      {"a generic camera",
       [] {
         Held<Camera> camera(new Camera());
         Transform t;
         // Leads the walk into the 16-float branch of the camera record.
         camera->setGeneric(&t);
         return M3GWriter::write({camera.get()});
       },
       {}},
      // A sequence whose repeat mode was never set, or set to a value
      // other than LOOP, repeats as CONSTANT and is written so.
      {"repeat modes",
       [] {
         Held<KeyframeSequence> unset(sequence(0, false)), constant(sequence(KeyframeSequence::CONSTANT, true)),
             loop(sequence(KeyframeSequence::LOOP, true)), other(sequence(7, true));
         return M3GWriter::write({unset.get(), constant.get(), loop.get(), other.get()});
       },
       {192, 192, 193, 192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    midp::array<signed char> file = c.write();
    RangeCheck check(file);
    // Comparing with an empty list, rather than testing the size, makes a failure print each
    // problem.
    EXPECT_EQ(check.problems, std::vector<std::string>{});
    EXPECT_EQ(check.repeatModes, c.repeatModes);

    LoadReport report;
    midp::array<Object3D*> roots = Loader::loadAndReport(new midp::ByteArrayInputStream(file), &report);
    EXPECT_EQ(report.status, LoadReport::COMPLETE) << report.reason;
    EXPECT_GT(roots.length, 0);
    // The header has an entry in the report but need not become an object.
    for (const LoadReport::Entry& e : report.objects) EXPECT_TRUE(e.built || e.type == ClassID::HEADER) << e.type;
    // Each root comes back with a reference that the caller has to drop.
    for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
  }
}

TEST(WriterRanges, RepeatModeComesBackAsWritten) {
  Held<KeyframeSequence> unset(sequence(0, false)), loop(sequence(KeyframeSequence::LOOP, true));
  Loaded l(M3GWriter::write({unset.get(), loop.get()}));
  ASSERT_EQ(l.size(), 2);
  // The unset mode is written as CONSTANT, so that is what the loaded sequence holds.
  EXPECT_EQ(l.as<KeyframeSequence>(0, ClassID::KEYFRAME_SEQUENCE)->m_repeatMode, KeyframeSequence::CONSTANT);
  EXPECT_EQ(l.as<KeyframeSequence>(1, ClassID::KEYFRAME_SEQUENCE)->m_repeatMode, KeyframeSequence::LOOP);
}

// The walk above finds what it looks for.
TEST(WriterRanges, TheWalkReportsAFieldOutOfRangeAndBytesLeftOver) {
  midp::array<signed char> file = fileOf([](M3GWriter& w) {
    w.beginObject(ClassID::POLYGON_MODE);
    rawObject3D(w, 1);
    // The values follow the field order of the POLYGON_MODE case: 163 is no culling mode, the 2
    // stands where local camera lighting takes 0 or 1, and the 9 lies past the last field. The
    // others are valid, so exactly three problems are expected, in walk order.
    for (int v : {163, PolygonMode::SHADE_FLAT, PolygonMode::WINDING_CW, 0, 2, 0, 9}) w.writeUInt8(v);
    w.endObject();
  });
  EXPECT_EQ(RangeCheck(file).problems, (std::vector<std::string>{"object 2 (type 8): culling 163",
                                                                  "object 2 (type 8): local camera lighting 2",
                                                                  "object 2 (type 8): 1 bytes after the fields"}));
}

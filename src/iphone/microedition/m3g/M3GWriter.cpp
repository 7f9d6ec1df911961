/*
 * Serializes scene-graph objects into the sectioned, little-endian M3G format that Loader reads.
 * Each object becomes a record of type, length and data, and is known to later records by its
 * number in file order. writeObject drives the work: it writes the objects that the given one
 * refers to, then opens a record, remembers its index and has writeRecord fill in the fields.
 * Record bytes gather in m_record, move to m_objects when the record ends and to m_sections when
 * the section ends. toByteArray then joins the ended sections with their framing, sizes and
 * checksums, so a section has to be ended before it is called.
 */
#include "iphone/microedition/m3g/M3GWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fixed.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/LittleEndian.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"

namespace m3g {

namespace {

void appendLE32(std::vector<unsigned char>& out, uint32_t v) {
  unsigned char b[4];
  putLE32(b, v);
  out.insert(out.end(), b, b + 4);
}

// Degrees and an axis that the loader's setOrientation turns back into the
// stored 16.16 quaternion q: the angle about q's vector part, searched
// outward in steps finer than the 16.16 half-angle the sine is taken of,
// for the angle that gives q exactly (or else the nearest found).
void orientationOf(const int* q, float* out) {
  // atan2 takes the sine and w together, so a negative w still gives the right angle, above 180
  // degrees. For example q = (0, 0, 46341, 46341) has a sine of about 0.7071 and w of about
  // 0.7071, giving 90 degrees about z.
  double x = fixedToFloat(q[0]), y = fixedToFloat(q[1]), z = fixedToFloat(q[2]), w = fixedToFloat(q[3]);
  double sine = std::sqrt(x * x + y * y + z * z);
  double angle = sine == 0.0 ? 0.0 : 2.0 * std::atan2(sine, w) * 180.0 / 3.14159265358979323846;
  out[0] = static_cast<float>(angle);
  out[1] = static_cast<float>(x);
  out[2] = static_cast<float>(y);
  out[3] = static_cast<float>(z);
  // A zero vector part has no axis, and the scales below would divide by zero. Angle 0 with a zero
  // axis is returned as it stands.
  if (sine == 0.0) return;
  // The axis is tried as the vector part, scaled to a largest component of
  // 1 (as axes are usually given) and to unit length; each also negated
  // with the angle, which turns the same but rounds differently.
  double largest = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
  // For a vector part of (0, 0, 0.7071) the first scale keeps 0.7071 while the other two give 1.
  // For (0.5, 0.5, 0) the second gives (1, 1, 0) and the third (0.7071, 0.7071, 0), three inputs
  // that may round differently in setOrientation.
  const double scales[3] = {1.0, 1.0 / largest, 1.0 / sine};
  Group probe;
  long long best = -1;
  constexpr double STEP = 29.0 / 65536.0;  // about a quarter of a half-angle unit, in degrees
  // The search reaches 512 steps of 29/65536 degree, about 0.23 degrees, to either side of the
  // computed angle. Going outward from k = 0 means that among exact matches one near the computed
  // angle wins.
  for (int k = 0; k <= 512; ++k) {
    for (int sign : {1, -1}) {
      for (double scale : scales) {
        for (int flip : {1, -1}) {
          float a = static_cast<float>(flip * (angle + sign * k * STEP));
          float v[3] = {static_cast<float>(flip * x * scale), static_cast<float>(flip * y * scale),
                        static_cast<float>(flip * z * scale)};
          // The probe runs the real setOrientation, so a candidate is judged with that method's
          // own rounding. Reproducing the formula here would break the match as soon as the two
          // differed.
          probe.setOrientation(a, v[0], v[1], v[2]);
          const int* p = probe.getOrientationx();
          long long d = 0;
          // The distance is the sum of the four component differences in 16.16 units; 0 means that
          // the stored quaternion is reproduced bit for bit and the search can end.
          for (int i = 0; i < 4; ++i) d += std::llabs(static_cast<long long>(p[i]) - q[i]);
          if (best < 0 || d < best) {
            best = d;
            out[0] = a;
            for (int i = 0; i < 3; ++i) out[i + 1] = v[i];
          }
          if (d == 0) return;
        }
      }
      // At k = 0 both signs give the same angle, so the second pass is skipped.
      if (k == 0) break;
    }
  }
}

}  // namespace

// The object count starts at 0 and is incremented before use, so the first record gets index 1 and
// 0 stays free to mean "no object". A header size offset of -1 means that there is nothing to
// patch.
M3GWriter::M3GWriter()
    : m_compression(STORED),
      m_type(0),
      m_inSection(false),
      m_inRecord(false),
      m_headerSizeOffset(-1),
      m_objectCount(0) {}

// The header goes into a stored section of its own whatever compression is asked for, because its
// size fields are patched in place after the whole file's length is known. The header takes index
// 1, so the first object written after it gets 2. Listing an object that was already written
// through a reference adds no second record.
midp::array<signed char> M3GWriter::write(std::initializer_list<const Object3D*> objects, int compression) {
  M3GWriter w;
  w.beginSection(STORED);
  w.writeHeader();
  w.endSection();
  w.beginSection(compression);
  for (const Object3D* o : objects) w.writeObject(o);
  w.endSection();
  return w.toByteArray();
}

midp::array<signed char> M3GWriter::write(const midp::array<Object3D*>& objects, int compression) {
  M3GWriter w;
  w.beginSection(STORED);
  w.writeHeader();
  w.endSection();
  w.beginSection(compression);
  for (int i = 0; i < objects.length; ++i) w.writeObject(objects[i]);
  w.endSection();
  return w.toByteArray();
}

// Ends a section that is still open, so that its records are kept. The object count and the index
// map are left alone: indices run on through the whole file, and a later section can refer to
// objects of an earlier one.
void M3GWriter::beginSection(int compression) {
  if (m_inSection) endSection();
  m_inSection = true;
  m_compression = compression;
  m_objects.clear();
  m_headerSizeOffset = -1;
}

void M3GWriter::endSection() {
  if (!m_inSection) return;
  // An open record lives in m_record only, so it has to be moved into m_objects before the length
  // and the payload are taken from there.
  if (m_inRecord) endObject();
  m_inSection = false;
  Section s{m_compression, {}, m_objects.size(), -1};
  if (m_compression == ZLIB) {
    // compress2 needs a buffer of the worst-case size and puts the real length back into n, which
    // the second resize cuts the payload to.
    uLongf n = compressBound(static_cast<uLong>(m_objects.size()));
    s.payload.resize(n);
    compress2(s.payload.data(), &n, m_objects.data(), static_cast<uLong>(m_objects.size()), Z_BEST_COMPRESSION);
    s.payload.resize(n);
    s.payload.shrink_to_fit();
  } else {
    s.payload = m_objects;
    // The offset counts bytes of the uncompressed records, so it is handed on for a payload stored
    // as it is. A compressed section keeps -1 and toByteArray does not patch it.
    s.headerSizeOffset = m_headerSizeOffset;
  }
  m_sections.push_back(std::move(s));
  m_objects.clear();
}

// Opens a stored section if none is open and ends a record still in progress. The index is given
// out here, at the start of the record, and clearing m_record discards bytes put since the last
// one ended.
int M3GWriter::beginObject(int type) {
  if (!m_inSection) beginSection(STORED);
  if (m_inRecord) endObject();
  m_inRecord = true;
  m_type = type;
  m_record.clear();
  return ++m_objectCount;
}

// The length field precedes the data but is known only once the record is complete, which is why
// the fields are collected in m_record first. The length counts the data alone, without the type
// byte and the length field itself.
void M3GWriter::endObject() {
  if (!m_inRecord) return;
  m_inRecord = false;
  m_objects.push_back(static_cast<unsigned char>(m_type));
  appendLE32(m_objects, static_cast<uint32_t>(m_record.size()));
  m_objects.insert(m_objects.end(), m_record.begin(), m_record.end());
}

void M3GWriter::put(const void* bytes, size_t n) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  m_record.insert(m_record.end(), b, b + n);
}

// Keeps the low eight bits, which the wider writers rely on: writeInt16(-2) gives FE FF without
// masking.
void M3GWriter::writeUInt8(int v) { m_record.push_back(static_cast<unsigned char>(v)); }

void M3GWriter::writeBoolean(bool v) { writeUInt8(v ? 1 : 0); }

void M3GWriter::writeInt16(int v) {
  writeUInt8(v);
  writeUInt8(v >> 8);
}

void M3GWriter::writeInt32(int v) {
  unsigned char b[4];
  putLE32(b, static_cast<uint32_t>(v));
  put(b, 4);
}

// Copies the bit pattern rather than converting the value, so 1.0f, which is 0x3F800000, comes out
// as 00 00 80 3F.
void M3GWriter::writeFloat32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  writeInt32(static_cast<int>(bits));
}

void M3GWriter::writeColorRGB(int rgb) {
  writeUInt8(rgb >> 16);
  writeUInt8(rgb >> 8);
  writeUInt8(rgb);
}

// The int holds alpha in its top byte, while the file wants it last: 0x80FF4020 is written as FF
// 40 20 80.
void M3GWriter::writeColorRGBA(int argb) {
  writeColorRGB(argb);
  writeUInt8(static_cast<int>(static_cast<uint32_t>(argb) >> 24));
}

void M3GWriter::writeBytes(const void* bytes, int n) {
  if (n > 0) put(bytes, static_cast<size_t>(n));
}

// Gives 0 for null and for an object without a record, be it not yet written or refused by
// writeObject. A caller that needs a real index must therefore write the object first.
int M3GWriter::indexOf(const Object3D* o) const {
  auto it = o ? m_indices.find(o) : m_indices.end();
  return it == m_indices.end() ? 0 : it->second;
}

// The first two bytes are the format version, 1.0, and the boolean says that the file has no
// external references. The authoring text is written with its terminating zero, which the + 1
// accounts for.
int M3GWriter::writeHeader(const char* authoring) {
  int index = beginObject(ClassID::HEADER);
  writeUInt8(1);
  writeUInt8(0);
  writeBoolean(false);
  // Total file size and approximate content size, patched by toByteArray.
  m_headerSizeOffset = static_cast<long long>(m_objects.size()) + 5 + static_cast<long long>(m_record.size());
  writeInt32(0);
  writeInt32(0);
  writeBytes(authoring, static_cast<int>(std::strlen(authoring)) + 1);
  endObject();
  return index;
}

// Comes first in each record's data, since the other parts build on it. The closing zero is the
// count of user parameters, which are not written.
void M3GWriter::writeObject3DPart(const Object3D* o) {
  writeInt32(o->m_userID);
  int tracks = o->getAnimationTrackCount();
  writeInt32(tracks);
  for (int i = 0; i < tracks; ++i) writeIndex(o->getAnimationTrack(i));
  writeInt32(0);
}

void M3GWriter::writeTransformablePart(const Transformable* o) {
  writeObject3DPart(o);
  const float* t = o->getTranslation();
  const float* s = o->getScale();
  const int* q = o->getOrientationx();
  // These are the values of an identity transform: no translation, scale 1 and the quaternion (0,
  // 0, 0, 65536). When all hold, a false flag replaces the ten floats. The test uses the stored
  // fixed-point quaternion, so no rounding enters into it.
  bool moved = t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f;
  bool scaled = s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f;
  bool turned = q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 65536;
  writeBoolean(moved || scaled || turned);
  if (moved || scaled || turned) {
    for (int i = 0; i < 3; ++i) writeFloat32(t[i]);
    for (int i = 0; i < 3; ++i) writeFloat32(s[i]);
    float r[4];
    orientationOf(q, r);
    for (float v : r) writeFloat32(v);
  }
  const Transform* m = o->getTransform();
  writeBoolean(m != nullptr);
  if (m)
    for (int i = 0; i < 16; ++i) writeFloat32(m->elements()[i]);
}

void M3GWriter::writeNodePart(const Node* o) {
  writeTransformablePart(o);
  writeBoolean(o->isRenderingEnabled());
  writeBoolean(true);  // picking: not kept by nodes
  // Maps 16.16 to a byte of 255ths: 65536 gives 255 and 32768, at 127.5, rounds to 128. The file
  // therefore keeps alpha in coarser steps than the node does.
  writeUInt8(static_cast<int>(std::lround(o->getAlphaFactorx() * 255.0 / 65536.0)));
  writeInt32(o->getScope());
  // No alignment data follows.
  writeBoolean(false);
}

// Returns the object's file index, or 0 for null and for what cannot be written. A second call for
// the same object returns the first index, so shared objects stay shared in the file. While a
// record is open no other can be started, and the call only looks the index up.
int M3GWriter::writeObject(const Object3D* o) {
  if (!o) return 0;
  int known = indexOf(o);
  if (known != 0 || m_inRecord) return known;
  switch (o->getM3GUniqueClassID()) {
    case ClassID::ANIMATION_CONTROLLER:
    case ClassID::ANIMATION_TRACK:
    case ClassID::APPEARANCE:
    case ClassID::CAMERA:
    case ClassID::COMPOSITING_MODE:
    case ClassID::POLYGON_MODE:
    case ClassID::GROUP:
    case ClassID::IMAGE2D:
    case ClassID::TRIANGLE_STRIP_ARRAY:
    case ClassID::MESH:
    case ClassID::TEXTURE2D:
    case ClassID::KEYFRAME_SEQUENCE:
    case ClassID::VERTEX_BUFFER:
    case ClassID::WORLD:
      break;
    case ClassID::INDEX_BUFFER: {
      // A committed mesh's triangle list: written as strips of three, which
      // merge back into the same triangles.
      auto* b = static_cast<const IndexBuffer*>(o);
      if (b->getPrimitiveType() != IndexBuffer::TRIANGLES || b->getStripLengths().length > 0) return 0;
      // With explicit indices each triangle needs three: 4 triangles need at least 12, and a
      // shorter list would make writeRecord read past its end. The long long factor keeps a huge
      // primitive count from overflowing the product.
      if (b->getFirstIndex() < 0 && b->getIndices().length < 3LL * b->getPrimitiveCount()) return 0;
      break;
    }
    case ClassID::VERTEX_ARRAY:
      // The file's vertex count is a 16-bit signed value.
      if (static_cast<const VertexArray*>(o)->getVertexCount() > 32767) return 0;
      break;
    default:
      return 0;
  }
  // References come before the record is opened, because each gets a record of its own and
  // beginObject would end ours. It also gives them lower indices than the object that names them.
  // The type checks above come first, so a refused object leaves no orphaned children in the file.
  writeReferences(o);
  int type = o->getM3GUniqueClassID();
  int index = beginObject(type == ClassID::INDEX_BUFFER ? ClassID::TRIANGLE_STRIP_ARRAY : type);
  // Entered before the fields are written, under the original object's address even when the type
  // byte was changed to that of a strip array, so references to a plain index buffer find the
  // converted record.
  m_indices[o] = index;
  writeRecord(o);
  endObject();
  return index;
}

// Writes depth first through writeObject, which skips nulls and objects already written. An object
// type that gains a reference in writeRecord needs the matching call here, or the field has no
// index to hold.
void M3GWriter::writeReferences(const Object3D* o) {
  for (int i = 0; i < o->getAnimationTrackCount(); ++i) writeObject(o->getAnimationTrack(i));
  switch (o->getM3GUniqueClassID()) {
    case ClassID::ANIMATION_TRACK: {
      auto* t = static_cast<const AnimationTrack*>(o);
      writeObject(t->getKeyframeSequence());
      writeObject(t->getController());
      break;
    }
    case ClassID::GROUP:
    case ClassID::WORLD: {
      auto* g = static_cast<const Group*>(o);
      for (int i = 0; i < g->getChildCount(); ++i) writeObject(g->getChild(i));
      // The active camera need not be among the children just written. If it is, this call finds
      // its index and adds nothing.
      if (o->getM3GUniqueClassID() == ClassID::WORLD) writeObject(static_cast<const World*>(o)->getActiveCamera());
      break;
    }
    case ClassID::APPEARANCE: {
      auto* a = static_cast<const Appearance*>(o);
      writeObject(a->getCompositingMode());
      writeObject(a->getPolygonMode());
      for (int i = 0; i < Appearance::TEXTURE_UNITS; ++i) writeObject(a->getTexture(i));
      break;
    }
    case ClassID::TEXTURE2D:
      writeObject(static_cast<const Texture2D*>(o)->getImage());
      break;
    case ClassID::VERTEX_BUFFER: {
      auto* v = static_cast<const VertexBuffer*>(o);
      // Only the array matters here, so null is passed for the scale and bias; writeRecord asks
      // for those later.
      writeObject(v->getPositions(static_cast<float*>(nullptr)));
      writeObject(v->getNormals());
      writeObject(v->getColors());
      for (int i = 0; i < VertexBuffer::TEXTURE_UNITS; ++i)
        writeObject(v->getTexCoords(i, static_cast<float*>(nullptr)));
      break;
    }
    case ClassID::MESH: {
      auto* m = static_cast<const Mesh*>(o);
      writeObject(m->getVertexBuffer());
      for (int i = 0; i < m->getSubmeshCount(); ++i) {
        writeObject(m->getIndexBuffer(i));
        writeObject(m->getAppearance(i));
      }
      break;
    }
    default:
      break;
  }
}

namespace {

// The level-0 source that Image2D::commit(pixels) turns into the image's
// levels, rebuilt from the levels: formats 96-100 store level 0 as given;
// 101 packs it (its 5-6-5 values are widened back to 8-bit R, G, B); ATC
// levels follow 12-byte headers (written as zeros); PVRTC 4 bpp levels lie
// back to back down to the first 8 pixels wide or narrower. Other formats
// are written as their level 0. An image that holds no levels any more
// (uploaded and discarded) gives zeros.
std::vector<unsigned char> imageSource(const Image2D* image) {
  int format = image->getFormat();
  long long pixels = static_cast<long long>(image->getWidth()) * image->getHeight();
  // Rounds the bit count up to whole bytes: 3 pixels at 4 bits are 12 bits, so (12 + 7) / 8 = 2
  // bytes. The result is the least size used, even when the image reports a smaller commit source.
  long long level0 = (Image2D::bitsPerPixel(format) * pixels + 7) / 8;
  size_t size = static_cast<size_t>(std::max<long long>(level0, image->getCommitSourceSize()));
  if (format == Image2D::RGB565) size = static_cast<size_t>(3 * pixels);
  std::vector<unsigned char> out(size, 0);
  if (image->getHeldMipMapLevels() == 0 || size == 0) return out;
  switch (format) {
    case Image2D::RGB565: {
      const unsigned char* p = image->getMipMapData(0);
      for (long long i = 0; i < pixels; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        // Each component moves to the top of its byte with zeros below, so dropping the low bits
        // again gives back the same 5-6-5 value: 0xFFFF becomes 248, 252, 248.
        out[static_cast<size_t>(3 * i)] = static_cast<unsigned char>((v >> 11) << 3);
        out[static_cast<size_t>(3 * i + 1)] = static_cast<unsigned char>(((v >> 5) & 0x3F) << 2);
        out[static_cast<size_t>(3 * i + 2)] = static_cast<unsigned char>((v & 0x1F) << 3);
      }
      break;
    }
    case Image2D::ATC_RGB:
    case Image2D::ATC_RGBA: {
      size_t at = 0;
      for (int i = 0; i < image->getNumMipMapLevels(); ++i) {
        // Steps over the level's header, which keeps the zeros that the buffer was filled with.
        at += 12;
        size_t n = static_cast<size_t>(image->getMipMapDataSize(i));
        std::memcpy(out.data() + at, image->getMipMapData(i), std::min(n, out.size() - at));
        at += n;
      }
      break;
    }
    case Image2D::PVRTC_RGB_4BPP:
    case Image2D::PVRTC_RGBA_4BPP: {
      size_t at = 0;
      for (int i = 0; i < image->getNumMipMapLevels(); ++i) {
        size_t n = static_cast<size_t>(image->getMipMapDataSize(i));
        std::memcpy(out.data() + at, image->getMipMapData(i), std::min(n, out.size() - at));
        // The test follows the copy, so the first level of width 8 or less is still included and
        // the smaller ones are left out.
        if (image->getMipMapWidth(i) <= 8) break;
        at += n;
      }
      break;
    }
    default:
      std::memcpy(out.data(), image->getMipMapData(0),
                  std::min(out.size(), static_cast<size_t>(image->getMipMapDataSize(0))));
      break;
  }
  return out;
}

}  // namespace

// Fills the open record, field by field in file order; the fields carry no tags, so changing their
// order or width shifts all that follow. The shared parts come first, each calling the one it
// builds on: node, transformable, object.
void M3GWriter::writeRecord(const Object3D* o) {
  switch (o->getM3GUniqueClassID()) {
    case ClassID::ANIMATION_CONTROLLER: {
      auto* c = static_cast<const AnimationController*>(o);
      writeObject3DPart(c);
      writeFloat32(c->getSpeed());
      writeFloat32(c->getWeight());
      writeInt32(c->getActiveIntervalStart());
      writeInt32(c->getActiveIntervalEnd());
      writeFloat32(c->getRefSequenceTime());
      writeInt32(c->getRefWorldTime());
      break;
    }
    case ClassID::ANIMATION_TRACK: {
      auto* t = static_cast<const AnimationTrack*>(o);
      writeObject3DPart(t);
      writeIndex(t->getKeyframeSequence());
      writeIndex(t->getController());
      writeInt32(t->getProperty());
      break;
    }
    case ClassID::CAMERA: {
      auto* c = static_cast<const Camera*>(o);
      writeNodePart(c);
      int type = c->getProjectionType();
      writeUInt8(type);
      // The type byte decides what follows: 16 matrix floats for a generic projection, four
      // parameters for the others.
      if (type == Camera::GENERIC) {
        Transform m;
        c->getProjection(&m);
        for (int i = 0; i < 16; ++i) writeFloat32(m.elements()[i]);
      } else {
        for (int i = 0; i < 4; ++i) writeFloat32(c->getProjectionParameters()[i]);
      }
      break;
    }
    case ClassID::GROUP:
    case ClassID::WORLD: {
      auto* g = static_cast<const Group*>(o);
      writeNodePart(g);
      // The count covers all children, including those that writeObject refused, so it agrees with
      // the number of indices written below.
      writeInt32(g->getChildCount());
      for (int i = 0; i < g->getChildCount(); ++i) writeIndex(g->getChild(i));
      if (o->getM3GUniqueClassID() == ClassID::WORLD) {
        writeIndex(static_cast<const World*>(o)->getActiveCamera());
        writeInt32(0);  // backgrounds are not loaded
      }
      break;
    }
    case ClassID::KEYFRAME_SEQUENCE: {
      auto* k = static_cast<const KeyframeSequence*>(o);
      writeObject3DPart(k);
      writeUInt8(k->getInterpolationType());
      // The file knows CONSTANT and LOOP; every mode but LOOP repeats as CONSTANT.
      writeUInt8(k->m_repeatMode == KeyframeSequence::LOOP ? KeyframeSequence::LOOP : KeyframeSequence::CONSTANT);
      // Encoding 0: the key values follow as plain floats.
      writeUInt8(0);
      writeInt32(k->getDuration());
      writeInt32(k->getValidRangeFirst());
      writeInt32(k->getValidRangeLast());
      int components = k->getComponentCount();
      writeInt32(components);
      writeInt32(k->getKeyframeCount());
      // The spare element keeps the buffer non-empty when there are no components. getKeyframe
      // fills it and returns the key's time, which goes before the values.
      std::vector<float> value(static_cast<size_t>(components) + 1);
      for (int i = 0; i < k->getKeyframeCount(); ++i) {
        writeInt32(k->getKeyframe(i, value.data()));
        for (int c = 0; c < components; ++c) writeFloat32(value[static_cast<size_t>(c)]);
      }
      break;
    }
    case ClassID::APPEARANCE: {
      auto* a = static_cast<const Appearance*>(o);
      writeObject3DPart(a);
      writeUInt8(a->getLayer());
      writeIndex(a->getCompositingMode());
      writeInt32(0);  // fog: not loaded
      writeIndex(a->getPolygonMode());
      writeInt32(0);  // material: not loaded
      // The count reaches up to the last unit in use. A texture in unit 1 alone gives 2, with an
      // empty entry for unit 0, since a texture's position in the list is its unit.
      int textures = a->getTexture(1) ? 2 : a->getTexture(0) ? 1 : 0;
      writeInt32(textures);
      for (int i = 0; i < textures; ++i) writeIndex(a->getTexture(i));
      break;
    }
    case ClassID::COMPOSITING_MODE: {
      auto* c = static_cast<const CompositingMode*>(o);
      writeObject3DPart(c);
      writeBoolean(c->isDepthTestEnabled());
      writeBoolean(c->isDepthWriteEnabled());
      writeBoolean(c->isColorWriteEnabled());
      writeBoolean(c->isAlphaWriteEnabled());
      writeUInt8(c->getBlending());
      // The threshold as a byte of 255ths.
      writeUInt8(static_cast<int>(std::lround(std::clamp(c->getAlphaThresholdx(), 0, 65536) * 255.0 / 65536.0)));
      writeFloat32(c->getDepthOffsetFactor());
      writeFloat32(c->getDepthOffsetUnits());
      break;
    }
    case ClassID::POLYGON_MODE: {
      auto* p = static_cast<const PolygonMode*>(o);
      writeObject3DPart(p);
      writeUInt8(p->getCulling());
      writeUInt8(p->getShading());
      writeUInt8(p->getWinding());
      writeBoolean(p->isTwoSidedLightingEnabled());
      writeBoolean(p->isLocalCameraLightingEnabled());
      writeBoolean(p->isPerspectiveCorrectionEnabled());
      break;
    }
    case ClassID::IMAGE2D: {
      auto* image = static_cast<const Image2D*>(o);
      writeObject3DPart(image);
      writeUInt8(image->getFormat());
      writeBoolean(image->isMutable());
      writeInt32(image->getWidth());
      writeInt32(image->getHeight());
      // A mutable image's record ends with its size; neither palette nor pixels follow.
      if (image->isMutable()) break;
      writeInt32(0);  // no palette
      std::vector<unsigned char> source = imageSource(image);
      writeInt32(static_cast<int>(source.size()));
      writeBytes(source.data(), static_cast<int>(source.size()));
      break;
    }
    case ClassID::INDEX_BUFFER: {
      auto* b = static_cast<const IndexBuffer*>(o);
      writeObject3DPart(b);
      int triangles = std::max(0, b->getPrimitiveCount());
      int first = b->getFirstIndex();
      // A first index of 0 or more means that the vertices are consecutive and no index list is
      // needed. Two triangles from vertex 6 are written as encoding 0, first index 6, then two
      // strips of 3, covering vertices 6 to 8 and 9 to 11.
      if (first >= 0) {
        writeUInt8(0);
        writeInt32(first);
      } else {
        writeUInt8(130);
        writeInt32(3 * triangles);
        for (int i = 0; i < 3 * triangles; ++i) writeInt16(b->getIndices()[i]);
      }
      writeInt32(triangles);
      for (int i = 0; i < triangles; ++i) writeInt32(3);
      break;
    }
    case ClassID::TRIANGLE_STRIP_ARRAY: {
      auto* t = static_cast<const TriangleStripArray*>(o);
      writeObject3DPart(t);
      int first = t->getFirstIndex();
      if (first >= 0) {
        // Implicit: the smallest encoding that holds the first index.
        int encoding = first <= 0xFF ? 1 : first <= 0xFFFF ? 2 : 0;
        writeUInt8(encoding);
        if (encoding == 1)
          writeUInt8(first);
        else if (encoding == 2)
          writeInt16(first);
        else
          writeInt32(first);
      } else {
        const midp::array<unsigned short>& indices = t->getIndices();
        // One index above 255 makes the whole list 16-bit, as the encoding holds for all entries.
        // An empty list counts as bytes and is written as 129 with a count of 0.
        bool bytes = true;
        for (int i = 0; i < indices.length; ++i) bytes = bytes && indices[i] <= 0xFF;
        writeUInt8(bytes ? 129 : 130);
        writeInt32(indices.length);
        for (int i = 0; i < indices.length; ++i) {
          if (bytes)
            writeUInt8(indices[i]);
          else
            writeInt16(indices[i]);
        }
      }
      const midp::array<unsigned short>& strips = t->getStripLengths();
      writeInt32(strips.length);
      for (int i = 0; i < strips.length; ++i) writeInt32(strips[i]);
      break;
    }
    case ClassID::MESH: {
      auto* m = static_cast<const Mesh*>(o);
      writeNodePart(m);
      writeIndex(m->getVertexBuffer());
      writeInt32(m->getSubmeshCount());
      for (int i = 0; i < m->getSubmeshCount(); ++i) {
        writeIndex(m->getIndexBuffer(i));
        writeIndex(m->getAppearance(i));
      }
      break;
    }
    case ClassID::TEXTURE2D: {
      auto* t = static_cast<const Texture2D*>(o);
      writeTransformablePart(t);
      writeIndex(t->getImage());
      writeColorRGB(t->getBlendColor());  // the file keeps no alpha
      writeUInt8(t->getBlending());
      writeUInt8(t->getWrappingS());
      writeUInt8(t->getWrappingT());
      writeUInt8(t->getLevelFilter());
      writeUInt8(t->getImageFilter());
      break;
    }
    case ClassID::VERTEX_ARRAY: {
      auto* v = static_cast<const VertexArray*>(o);
      writeObject3DPart(v);
      int type = v->getComponentType();
      int components = v->getComponentCount();
      int vertices = v->getVertexCount();
      writeUInt8(type);
      writeUInt8(components);
      // Encoding 0: the components follow as plain values, not as differences from the previous
      // vertex.
      writeUInt8(0);
      writeInt16(vertices);
      int n = vertices * components;
      int size = VertexArray::componentSize(type);
      if (n == 0 || size == 0) break;
      // The component size selects the matching get. Single bytes can be copied in one block,
      // while wider values go through the integer writers to get the file's byte order.
      if (size == 1) {
        std::vector<signed char> values(static_cast<size_t>(n));
        v->get(0, vertices, values.data());
        writeBytes(values.data(), n);
      } else if (size == 2) {
        std::vector<short> values(static_cast<size_t>(n));
        v->get(0, vertices, values.data());
        for (short value : values) writeInt16(value);
      } else {
        midp::array<int> values(n);
        v->get(0, vertices, values);
        for (int i = 0; i < n; ++i) writeInt32(values[i]);
      }
      break;
    }
    case ClassID::VERTEX_BUFFER: {
      auto* v = static_cast<const VertexBuffer*>(o);
      writeObject3DPart(v);
      writeColorRGBA(v->getDefaultColor());
      float scaleBias[4];
      const VertexArray* positions = v->getPositions(scaleBias);
      writeIndex(positions);
      // scaleBias holds the scale first and then the three biases, while the file wants the biases
      // first. Without a position array its contents are not used, and bias 0 with scale 1 is
      // written instead.
      for (int i = 1; i < 4; ++i) writeFloat32(positions ? scaleBias[i] : 0.0f);
      writeFloat32(positions ? scaleBias[0] : 1.0f);
      writeIndex(v->getNormals());
      writeIndex(v->getColors());
      // Counted up to the last unit in use, as for an appearance's textures, so coordinates in
      // unit 1 alone still land in unit 1.
      int units = v->getTexCoords(1, static_cast<float*>(nullptr))   ? 2
                  : v->getTexCoords(0, static_cast<float*>(nullptr)) ? 1
                                                                     : 0;
      writeInt32(units);
      for (int i = 0; i < units; ++i) {
        const VertexArray* coords = v->getTexCoords(i, scaleBias);
        writeIndex(coords);
        writeFloat32(coords ? scaleBias[1] : 0.0f);
        writeFloat32(coords ? scaleBias[2] : 0.0f);
        // The file has three biases for each unit, and the third is written as 0.
        writeFloat32(0.0f);
        writeFloat32(coords ? scaleBias[0] : 1.0f);
      }
      break;
    }
    default:
      break;
  }
}

// Framing adds 13 bytes to each payload: compression byte, section length, uncompressed length and
// checksum. The total has to be known before the first section goes out because the header there
// contains it. Payloads of 18 and 0 bytes give 12 + 31 + 13 = 56.
midp::array<signed char> M3GWriter::toByteArray() const {
  long long total = 12;
  for (const Section& s : m_sections) total += 13 + static_cast<long long>(s.payload.size());
  std::vector<unsigned char> file(Loader::M3G_FILE_IDENTIFIER, Loader::M3G_FILE_IDENTIFIER + 12);
  file.reserve(static_cast<size_t>(total));
  for (const Section& s : m_sections) {
    size_t start = file.size();
    file.push_back(static_cast<unsigned char>(s.compression));
    appendLE32(file, static_cast<uint32_t>(13 + s.payload.size()));
    appendLE32(file, static_cast<uint32_t>(s.uncompressedLength));
    file.insert(file.end(), s.payload.begin(), s.payload.end());
    if (s.headerSizeOffset >= 0) {
      // Skips the 9 framing bytes before the payload; a header offset of 8 thus lies 17 bytes into
      // the section. The total is used for the approximate content size as well, since no external
      // files add to it.
      unsigned char* field = file.data() + start + 9 + s.headerSizeOffset;
      putLE32(field, static_cast<uint32_t>(total));
      putLE32(field + 4, static_cast<uint32_t>(total));
    }
    // Has to follow the patching, as the checksum covers the size fields. It runs from the
    // compression byte to the end of the payload as stored in the file, compressed or not, and
    // starts from zlib's initial Adler-32 value.
    appendLE32(file, static_cast<uint32_t>(
                         adler32(adler32(0, nullptr, 0), file.data() + start, static_cast<uInt>(file.size() - start))));
  }
  midp::array<signed char> out(static_cast<int>(file.size()));
  std::memcpy(out.elements(), file.data(), file.size());
  return out;
}

}  // namespace m3g

#include "iphone/microedition/m3g/M3GWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Fixed.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/World.h"

namespace m3g {

namespace {

void putLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void appendLE32(std::vector<unsigned char>& out, uint32_t v) {
  unsigned char b[4];
  putLE32(b, v);
  out.insert(out.end(), b, b + 4);
}

// Degrees and an axis that the loader's setOrientation turns back into the
// stored 16.16 quaternion q: the angle about q's vector part, nudged in
// 1/65536-degree steps when rounding would move the result by a unit.
void orientationOf(const int* q, float* out) {
  double x = fixedToFloat(q[0]), y = fixedToFloat(q[1]), z = fixedToFloat(q[2]), w = fixedToFloat(q[3]);
  double sine = std::sqrt(x * x + y * y + z * z);
  double angle = sine == 0.0 ? 0.0 : 2.0 * std::atan2(sine, w) * 180.0 / 3.14159265358979323846;
  out[0] = static_cast<float>(angle);
  out[1] = static_cast<float>(x);
  out[2] = static_cast<float>(y);
  out[3] = static_cast<float>(z);
  if (sine == 0.0) return;
  Group probe;
  for (int step = 0; step <= 256; ++step) {
    for (int sign : {1, -1}) {
      float a = static_cast<float>(angle + sign * step / 65536.0);
      probe.setOrientation(a, out[1], out[2], out[3]);
      const int* p = probe.getOrientationx();
      if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2] && p[3] == q[3]) {
        out[0] = a;
        return;
      }
    }
  }
}

}  // namespace

M3GWriter::M3GWriter()
    : m_compression(STORED),
      m_type(0),
      m_inSection(false),
      m_inRecord(false),
      m_headerSizeOffset(-1),
      m_objectCount(0) {}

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

void M3GWriter::beginSection(int compression) {
  if (m_inSection) endSection();
  m_inSection = true;
  m_compression = compression;
  m_objects.clear();
  m_headerSizeOffset = -1;
}

void M3GWriter::endSection() {
  if (!m_inSection) return;
  if (m_inRecord) endObject();
  m_inSection = false;
  Section s{m_compression, {}, m_objects.size(), -1};
  if (m_compression == ZLIB) {
    uLongf n = compressBound(static_cast<uLong>(m_objects.size()));
    s.payload.resize(n);
    compress2(s.payload.data(), &n, m_objects.data(), static_cast<uLong>(m_objects.size()), Z_BEST_COMPRESSION);
    s.payload.resize(n);
    s.payload.shrink_to_fit();
  } else {
    s.payload = m_objects;
    s.headerSizeOffset = m_headerSizeOffset;
  }
  m_sections.push_back(std::move(s));
  m_objects.clear();
}

int M3GWriter::beginObject(int type) {
  if (!m_inSection) beginSection(STORED);
  if (m_inRecord) endObject();
  m_inRecord = true;
  m_type = type;
  m_record.clear();
  return ++m_objectCount;
}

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

void M3GWriter::writeColorRGBA(int argb) {
  writeColorRGB(argb);
  writeUInt8(static_cast<int>(static_cast<uint32_t>(argb) >> 24));
}

void M3GWriter::writeBytes(const void* bytes, int n) {
  if (n > 0) put(bytes, static_cast<size_t>(n));
}

int M3GWriter::indexOf(const Object3D* o) const {
  auto it = o ? m_indices.find(o) : m_indices.end();
  return it == m_indices.end() ? 0 : it->second;
}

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
  writeUInt8(static_cast<int>(std::lround(o->getAlphaFactorx() * 255.0 / 65536.0)));
  writeInt32(o->getScope());
  writeBoolean(false);
}

int M3GWriter::writeObject(const Object3D* o) {
  if (!o) return 0;
  int known = indexOf(o);
  if (known != 0 || m_inRecord) return known;
  switch (o->getM3GUniqueClassID()) {
    case ClassID::ANIMATION_CONTROLLER:
    case ClassID::ANIMATION_TRACK:
    case ClassID::CAMERA:
    case ClassID::GROUP:
    case ClassID::KEYFRAME_SEQUENCE:
    case ClassID::WORLD:
      break;
    default:
      return 0;
  }
  writeReferences(o);
  int index = beginObject(o->getM3GUniqueClassID());
  m_indices[o] = index;
  writeRecord(o);
  endObject();
  return index;
}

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
      if (o->getM3GUniqueClassID() == ClassID::WORLD) writeObject(static_cast<const World*>(o)->getActiveCamera());
      break;
    }
    default:
      break;
  }
}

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
      writeUInt8(k->m_repeatMode);
      writeUInt8(0);
      writeInt32(k->getDuration());
      writeInt32(k->getValidRangeFirst());
      writeInt32(k->getValidRangeLast());
      int components = k->getComponentCount();
      writeInt32(components);
      writeInt32(k->getKeyframeCount());
      std::vector<float> value(static_cast<size_t>(components) + 1);
      for (int i = 0; i < k->getKeyframeCount(); ++i) {
        writeInt32(k->getKeyframe(i, value.data()));
        for (int c = 0; c < components; ++c) writeFloat32(value[static_cast<size_t>(c)]);
      }
      break;
    }
    default:
      break;
  }
}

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
      unsigned char* field = file.data() + start + 9 + s.headerSizeOffset;
      putLE32(field, static_cast<uint32_t>(total));
      putLE32(field + 4, static_cast<uint32_t>(total));
    }
    appendLE32(file, static_cast<uint32_t>(
                         adler32(adler32(0, nullptr, 0), file.data() + start, static_cast<uInt>(file.size() - start))));
  }
  midp::array<signed char> out(static_cast<int>(file.size()));
  std::memcpy(out.elements(), file.data(), file.size());
  return out;
}

}  // namespace m3g

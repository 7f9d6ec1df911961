#include "iphone/microedition/m3g/Loader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/World.h"

namespace m3g {

const unsigned char Loader::M3G_FILE_IDENTIFIER[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38,
                                                       0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

int readIntLE(midp::DataInputStream& in) {
  uint32_t v = static_cast<uint32_t>(in.readInt());
  return static_cast<int>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

namespace {

constexpr int COMPRESSION_NONE = 0;
constexpr int COMPRESSION_ZLIB = 1;

// Level-0 bytes that mutable images may claim in one load: their pixels are
// not in the file, so the file's size cannot bound them.
constexpr long long UNBACKED_IMAGE_BYTES = 16LL << 20;

uint32_t le32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

template <int... ids>
bool classIs(int id) {
  return ((id == ids) || ...);
}

bool isNode(int id) { return classIs<ClassID::CAMERA, ClassID::GROUP, ClassID::MESH, ClassID::WORLD>(id); }

}  // namespace

// The object table: entry 0 is null, every object of the file appends one
// entry (null for the types without a reader), each non-null entry holds a
// reference. Root flags mark the entries that no completed record referred to.
struct Loader::Table {
  Table() : m_entries(1, nullptr), m_root(1, false) {}
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() {
    for (Object3D* o : m_entries)
      if (o) midp::DECREF(o);
  }

  int size() const { return static_cast<int>(m_entries.size()); }
  Object3D* at(int index) const { return index > 0 && index < size() ? m_entries[index] : nullptr; }
  void append(Object3D* o) {
    if (o) o->_incRef();
    m_entries.push_back(o);
    m_root.push_back(o != nullptr);
  }
  void clearRoot(int index) { m_root[index] = false; }

  // The roots in file order, one new reference each.
  midp::array<Object3D*> roots() const {
    int n = 0;
    for (int i = 1; i < size(); ++i) n += m_root[i] ? 1 : 0;
    midp::array<Object3D*> result(n);
    int k = 0;
    for (int i = 1; i < size(); ++i) {
      if (!m_root[i]) continue;
      m_entries[i]->_incRef();
      result[k++] = m_entries[i];
    }
    return result;
  }

  long long unbackedImageBytes = 0;
  std::vector<Object3D*> m_entries;
  std::vector<bool> m_root;
};

namespace {

// Releases a record's object that never reached the table.
void discard(Object3D* o) {
  if (!o) return;
  o->_incRef();
  midp::DECREF(o);
}

// Fills `out` with exactly n bytes of the stream, growing it as bytes arrive,
// so a length the stream cannot back costs little more than what was there.
bool readBlock(midp::InputStream* in, long long n, std::vector<unsigned char>& out) {
  out.clear();
  size_t want = static_cast<size_t>(n);
  size_t step = 64 * 1024;
  while (out.size() < want) {
    size_t done = out.size();
    size_t chunk = std::min(want - done, std::max(step, done));
    out.resize(done + chunk);
    size_t end = done + chunk;
    while (done < end) {
      int got = in->read(reinterpret_cast<signed char*>(out.data() + done), static_cast<int>(end - done));
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
  }
  return true;
}

// Inflates a zlib stream that must give exactly `expected` bytes. The output
// grows with what the data really produces, up to the expected length.
bool inflateSection(const unsigned char* src, size_t srcLength, long long expected, std::vector<unsigned char>& out) {
  out.clear();
  if (expected < 0) return false;
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return false;
  // One byte more than expected shows data that runs past the stated length.
  size_t limit = static_cast<size_t>(expected) + 1;
  out.resize(std::min(limit, srcLength * 4 + 4096));
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = static_cast<uInt>(srcLength);
  bool ok = false;
  for (;;) {
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ok = zs.total_out == static_cast<uLong>(expected);
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    if (zs.avail_out != 0 || out.size() == limit) break;  // input used up, or too much output
    out.resize(std::min(limit, out.size() * 2));
  }
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return ok;
}

}  // namespace

// One object's data: a bounded little-endian reader that fails, and stays
// failed, at the first read past the end; and the references it resolves.
struct Loader::Reader {
  Reader(const unsigned char* data, size_t length, Table& table) : p(data), left(length), table(table) {}

  bool take(long long n) {
    if (bad || n < 0 || static_cast<unsigned long long>(n) > left) {
      bad = true;
      left = 0;
      return false;
    }
    return true;
  }
  int u8() {
    if (!take(1)) return 0;
    --left;
    return *p++;
  }
  int i8() { return static_cast<signed char>(u8()); }
  bool boolean() { return u8() != 0; }
  int u16() {
    if (!take(2)) return 0;
    int v = p[0] | (p[1] << 8);
    p += 2;
    left -= 2;
    return v;
  }
  int i16() { return static_cast<short>(u16()); }
  int i32() {
    if (!take(4)) return 0;
    uint32_t v = le32(p);
    p += 4;
    left -= 4;
    return static_cast<int>(v);
  }
  float f32() {
    uint32_t bits = static_cast<uint32_t>(i32());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  void skip(long long n) {
    if (!take(n)) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
  // A count of items of at least `itemBytes` each; the record fails when it
  // is negative or the rest of the data cannot hold that many.
  int count(int itemBytes) {
    int n = i32();
    if (!fits(n, itemBytes)) return 0;
    return n;
  }
  // Whether the rest of the data holds `extra` bytes and n items of
  // `itemBytes`; the record fails when it does not or n is negative.
  bool fits(long long n, long long itemBytes, long long extra = 0) {
    if (bad) return false;
    long long rest = static_cast<long long>(left) - extra;
    if (n < 0 || extra < 0 || rest < 0 || (itemBytes > 0 && n > rest / itemBytes)) {
      fail();
      return false;
    }
    return true;
  }
  void fail() {
    bad = true;
    left = 0;
  }

  // The entry the next ObjectIndex names, or null for index 0, an index
  // outside the table, a type without a reader or a class `accepts` refuses.
  // The entry stops being a root once the record is complete.
  template <class T>
  T* reference(bool (*accepts)(int)) {
    int index = i32();
    Object3D* o = table.at(index);
    if (!o) return nullptr;
    referenced.push_back(index);
    return accepts(o->getM3GUniqueClassID()) ? static_cast<T*>(o) : nullptr;
  }

  const unsigned char* p;
  size_t left;
  bool bad = false;
  Table& table;
  std::vector<int> referenced;
};

midp::array<Object3D*> Loader::load(midp::InputStream* stream) {
  if (!stream) return midp::array<Object3D*>();
  midp::DataInputStream* in = nullptr;
  midp::setRef(in, new midp::DataInputStream(stream));

  unsigned char id[12];
  in->readFully(reinterpret_cast<signed char*>(id), 12);
  if (in->m_error || std::memcmp(id, M3G_FILE_IDENTIFIER, 12) != 0) {
    midp::releaseRef(in);
    return midp::array<Object3D*>();
  }

  Table table;
  bool rejected = false;
  std::vector<unsigned char> block;
  std::vector<unsigned char> inflated;
  for (;;) {
    int compression = in->read();
    if (compression < 0) break;
    unsigned char lengths[8];
    in->readFully(reinterpret_cast<signed char*>(lengths), 8);
    if (in->m_error) break;
    long long total = static_cast<int>(le32(lengths));
    long long uncompressed = static_cast<int>(le32(lengths + 4));
    if (total < 13) break;
    // The objects and the checksum, which is not verified.
    if (!readBlock(in, total - 9, block)) break;
    size_t objectsLength = block.size() - 4;
    if (compression == COMPRESSION_NONE) {
      if (!loadSection(block.data(), objectsLength, table)) break;
    } else if (compression == COMPRESSION_ZLIB) {
      if (!inflateSection(block.data(), objectsLength, uncompressed, inflated)) break;
      if (!loadSection(inflated.data(), inflated.size(), table)) break;
    } else {
      rejected = true;
      break;
    }
  }
  in->close();
  midp::releaseRef(in);
  return rejected ? midp::array<Object3D*>() : table.roots();
}

bool Loader::loadSection(const unsigned char* data, size_t length, Table& table) {
  size_t pos = 0;
  while (pos < length) {
    if (length - pos < 5) return false;
    int type = data[pos];
    long long size = static_cast<int>(le32(data + pos + 1));
    pos += 5;
    if (size < 0 || static_cast<unsigned long long>(size) > length - pos) return false;
    Reader r(data + pos, static_cast<size_t>(size), table);
    Object3D* o = loadObject(type, r);
    if (r.bad) {
      discard(o);
      return false;
    }
    table.append(o);
    for (int index : r.referenced) table.clearRoot(index);
    pos += static_cast<size_t>(size);
  }
  return true;
}

Object3D* Loader::loadObject(int type, Reader& in) {
  switch (type) {
    case ClassID::HEADER:
      // Version major and minor, external-references flag, total file size
      // and approximate content size; the authoring text is not read.
      in.u8();
      in.u8();
      in.boolean();
      in.i32();
      in.i32();
      return nullptr;
    case ClassID::ANIMATION_CONTROLLER:
      return loadAnimationController(in);
    case ClassID::ANIMATION_TRACK:
      return loadAnimationTrack(in);
    case ClassID::CAMERA:
      return loadCamera(in);
    case ClassID::GROUP:
      return loadGroup(in);
    case ClassID::KEYFRAME_SEQUENCE:
      return loadKeyframeSequence(in);
    case ClassID::WORLD:
      return loadWorld(in);
    default:
      return nullptr;
  }
}

void Loader::loadObject3D(Object3D* o, Reader& in) {
  o->m_userID = in.i32();
  int tracks = in.count(4);
  for (int i = 0; i < tracks; ++i)
    o->addAnimationTrack(in.reference<AnimationTrack>(classIs<ClassID::ANIMATION_TRACK>));
  // User parameters: id, length, value; none is kept.
  int parameters = in.count(8);
  for (int i = 0; i < parameters && !in.bad; ++i) {
    in.i32();
    in.skip(in.i32());
  }
}

void Loader::loadTransformable(Transformable* o, Reader& in) {
  loadObject3D(o, in);
  if (in.boolean()) {
    float t[3], s[3], r[4];
    for (float& v : t) v = in.f32();
    for (float& v : s) v = in.f32();
    for (float& v : r) v = in.f32();
    o->setTranslation(t[0], t[1], t[2]);
    o->setScale(s[0], s[1], s[2]);
    o->setOrientation(r[0], r[1], r[2], r[3]);
  }
  if (in.boolean()) {
    float m[16];
    for (float& v : m) v = in.f32();
    Transform t;
    t.set(m);
    o->setTransform(&t);
  }
}

void Loader::loadNode(Node* o, Reader& in) {
  loadTransformable(o, in);
  bool rendering = in.boolean();
  bool picking = in.boolean();
  int alpha = in.u8();
  int scope = in.i32();
  if (in.boolean()) {
    // Alignment targets and references: read and dropped; the referenced
    // nodes keep their root status.
    in.u8();
    in.u8();
    in.i32();
    in.i32();
  }
  o->setRenderingEnable(rendering);
  o->setPickingEnable(picking);
  o->setAlphaFactor(static_cast<float>(alpha / 255.0));
  o->setScope(scope);
}

void Loader::loadGroupChildren(Group* o, Reader& in) {
  int children = in.count(4);
  for (int i = 0; i < children; ++i) {
    Node* child = in.reference<Node>(isNode);
    // A node belongs to one group: a second parent's reference is dropped.
    if (child && !child->getParent()) o->addChild(child);
  }
}

Object3D* Loader::loadAnimationController(Reader& in) {
  auto* o = new AnimationController();
  loadObject3D(o, in);
  float speed = in.f32();
  float weight = in.f32();
  int start = in.i32();
  int end = in.i32();
  float sequenceTime = in.f32();
  int worldTime = in.i32();
  o->m_weight = weight;
  o->setActiveInterval(start, end);
  o->setPosition(sequenceTime, worldTime);
  o->setSpeed(speed, worldTime);
  return o;
}

Object3D* Loader::loadAnimationTrack(Reader& in) {
  auto* o = new AnimationTrack();
  loadObject3D(o, in);
  auto* sequence = in.reference<KeyframeSequence>(classIs<ClassID::KEYFRAME_SEQUENCE>);
  auto* controller = in.reference<AnimationController>(classIs<ClassID::ANIMATION_CONTROLLER>);
  int property = in.i32();
  o->setKeyframeSequence(sequence);
  o->setProperty(property);
  o->setController(controller);
  return o;
}

Object3D* Loader::loadCamera(Reader& in) {
  auto* o = new Camera();
  loadNode(o, in);
  int projection = in.u8();
  if (projection == Camera::GENERIC) {
    float m[16];
    for (float& v : m) v = in.f32();
    Transform t;
    t.set(m);
    o->setGeneric(&t);
  } else {
    float p[4];
    for (float& v : p) v = in.f32();
    if (projection == Camera::PARALLEL)
      o->setParallel(p[0], p[1], p[2], p[3]);
    else
      o->setPerspective(p[0], p[1], p[2], p[3]);
  }
  return o;
}

Object3D* Loader::loadGroup(Reader& in) {
  auto* o = new Group();
  loadNode(o, in);
  loadGroupChildren(o, in);
  return o;
}

Object3D* Loader::loadKeyframeSequence(Reader& in) {
  auto* o = new KeyframeSequence();
  loadObject3D(o, in);
  int interpolation = in.u8();
  int repeatMode = in.u8();
  int encoding = in.u8();
  int duration = in.i32();
  int first = in.i32();
  int last = in.i32();
  int components = in.i32();
  int keyframes = in.i32();
  // Every encoding stores its keyframes in the record: a time and the
  // values as 32-bit floats (0), or a bias and a scale per component and
  // then 8-bit (1) or 16-bit (2) values. Only encoding 0 is read.
  int valueBytes = encoding == 0 ? 4 : encoding == 1 ? 1 : encoding == 2 ? 2 : 0;
  if (valueBytes == 0 || components < 0) in.fail();
  long long header = encoding == 0 ? 0 : 8LL * components;
  if (!in.fits(keyframes, 4 + static_cast<long long>(valueBytes) * components, header)) return o;
  o->setInterpolation(interpolation);
  o->m_repeatMode = repeatMode;
  o->setDuration(duration);
  o->setKeyframeSize(keyframes, components);
  o->setValidRange(first, last);
  if (encoding != 0) return o;
  midp::array<float> value(components);
  for (int k = 0; k < keyframes; ++k) {
    int time = in.i32();
    for (int c = 0; c < components; ++c) value[c] = in.f32();
    o->setKeyframe(k, time, value);
  }
  return o;
}

Object3D* Loader::loadWorld(Reader& in) {
  auto* o = new World();
  loadNode(o, in);
  loadGroupChildren(o, in);
  auto* camera = in.reference<Camera>(classIs<ClassID::CAMERA>);
  auto* background = in.reference<Background>(classIs<ClassID::BACKGROUND>);
  o->setActiveCamera(camera);
  o->setBackground(background);
  return o;
}

}  // namespace m3g

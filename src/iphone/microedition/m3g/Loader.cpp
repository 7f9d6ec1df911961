#include "iphone/microedition/m3g/Loader.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/LittleEndian.h"
#include "iphone/microedition/m3g/Material.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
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

// The objects of one section, as stored and once inflated, take at most this
// many bytes; a compressed section states at most MAX_INFLATE_RATIO times its
// compressed length, deflate's own limit. Both are checked before anything of
// that size is read or allocated.
constexpr long long MAX_SECTION_OBJECTS = 64LL << 20;
constexpr long long MAX_INFLATE_RATIO = 1032;

// Level-0 bytes that mutable images may claim in one load: their pixels are
// not in the file, so its size cannot bound them.
constexpr long long MUTABLE_IMAGE_BYTES = 16LL << 20;

// Zeroed storage that records of encodings not read (vertex values,
// keyframes) may claim in one load beyond the bytes those records hold.
constexpr long long UNREAD_DATA_BYTES = 16LL << 20;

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

  long long mutableImageBytes = 0;
  long long unreadDataBytes = 0;
  // The report's list of objects read, when a report is kept.
  std::vector<LoadReport::Entry>* read = nullptr;
  // The first fault of a section: its offset in the section's objects, the
  // failed object's index and type (0 and -1 for the framing) and reason.
  size_t faultAt = 0;
  int faultIndex = 0;
  int faultType = -1;
  const char* fault = "";
  bool failAt(size_t at, int index, int type, const char* reason) {
    faultAt = at;
    faultIndex = index;
    faultType = type;
    fault = reason;
    return false;
  }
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

// A byte block that grows without clearing what it adds.
class Block {
 public:
  unsigned char* data() const { return m_data.get(); }
  size_t size() const { return m_size; }
  void resize(size_t n) {
    if (n > m_capacity) {
      std::unique_ptr<unsigned char[]> grown(new unsigned char[n]);
      if (m_size > 0) std::memcpy(grown.get(), m_data.get(), m_size);
      m_data = std::move(grown);
      m_capacity = n;
    }
    m_size = n;
  }

 private:
  std::unique_ptr<unsigned char[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

// Fills `out` with exactly n bytes of the stream. It grows as bytes arrive
// (in one step when the stream says that many are available), so a length
// the stream cannot back costs little more than what was there.
bool readBlock(midp::InputStream* in, long long n, Block& out) {
  out.resize(0);
  size_t want = static_cast<size_t>(n);
  size_t step = std::max<size_t>(64 * 1024, static_cast<size_t>(std::max(in->available(), 0)));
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

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorFree>;

// Inflates a zlib stream that must give exactly `expected` bytes (a length
// the caller has bounded) into `out`, sized for them at once. Bytes after
// the end of the stream are ignored.
bool inflateSection(Decompressor& decompressor, const unsigned char* src, size_t srcLength, long long expected,
                    Block& out) {
  out.resize(0);
  if (expected < 0) return false;
  if (!decompressor) decompressor.reset(libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  out.resize(expected > 0 ? static_cast<size_t>(expected) : 1);
  bool ok = libdeflate_zlib_decompress(decompressor.get(), src, srcLength, out.data(), static_cast<size_t>(expected),
                                       nullptr) == LIBDEFLATE_SUCCESS;
  out.resize(ok ? static_cast<size_t>(expected) : 0);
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
    int v = static_cast<int>(le16(p));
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
  void skip(long long n) { bytes(n); }
  // The next n bytes, or null when the data holds fewer.
  const unsigned char* bytes(long long n) {
    if (!take(n)) return nullptr;
    const unsigned char* at = p;
    p += n;
    left -= static_cast<size_t>(n);
    return at;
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
    if (!o || !accepts(o->getM3GUniqueClassID())) return nullptr;
    referenced.push_back(index);
    return static_cast<T*>(o);
  }
  // Claims zeroed storage of n items of `itemBytes` for data that is not
  // read: as much as the rest of the record holds is free, the remainder
  // counts against the load's budget. The record fails when n or itemBytes
  // is negative or the budget is passed.
  bool claimUnread(long long n, long long itemBytes) {
    if (bad) return false;
    const long long held = static_cast<long long>(left);
    const long long room = UNREAD_DATA_BYTES - table.unreadDataBytes + held;
    if (n < 0 || itemBytes < 0 || (itemBytes > 0 && n > room / itemBytes)) {
      fail();
      return false;
    }
    if (n * itemBytes > held) table.unreadDataBytes += n * itemBytes - held;
    return true;
  }

  const unsigned char* p;
  size_t left;
  bool bad = false;
  Table& table;
  std::vector<int> referenced;
};

midp::array<Object3D*> Loader::load(midp::InputStream* stream) { return loadAndReport(stream, nullptr); }

midp::array<Object3D*> Loader::loadAndReport(midp::InputStream* stream, LoadReport* report) {
  if (report) *report = LoadReport();
  if (!stream) {
    if (report) report->status = LoadReport::NO_IDENTIFIER;
    return midp::array<Object3D*>();
  }
  midp::DataInputStream* in = nullptr;
  midp::setRef(in, new midp::DataInputStream(stream));

  unsigned char id[12];
  in->readFully(reinterpret_cast<signed char*>(id), 12);
  if (in->m_error || std::memcmp(id, M3G_FILE_IDENTIFIER, 12) != 0) {
    if (report) report->status = LoadReport::NO_IDENTIFIER;
    midp::releaseRef(in);
    return midp::array<Object3D*>();
  }

  Table table;
  if (report) table.read = &report->objects;
  auto stop = [&](LoadReport::Status status, long long section, long long at, const char* reason) {
    if (!report) return;
    report->status = status;
    report->sectionOffset = section;
    report->offset = at;
    report->objectIndex = table.faultIndex;
    report->objectType = table.faultType;
    report->reason = reason;
  };
  bool rejected = false;
  Block block;
  Block inflated;
  Decompressor decompressor;
  long long at = 12;  // file offset of the next section
  for (;;) {
    int compression = in->read();
    if (compression < 0) break;
    const long long section = at;
    unsigned char lengths[8];
    in->readFully(reinterpret_cast<signed char*>(lengths), 8);
    if (in->m_error) {
      stop(LoadReport::DAMAGED, section, section, "section header cut short");
      break;
    }
    long long total = static_cast<int>(le32(lengths));
    long long uncompressed = static_cast<int>(le32(lengths + 4));
    if (total < 13) {
      stop(LoadReport::DAMAGED, section, section + 1, "section length below 13");
      break;
    }
    const bool known = compression == COMPRESSION_NONE || compression == COMPRESSION_ZLIB;
    if (known && total - 13 > MAX_SECTION_OBJECTS) {
      stop(LoadReport::DAMAGED, section, section + 1, "section objects above the 64 MiB limit");
      break;
    }
    if (compression == COMPRESSION_ZLIB &&
        (uncompressed > MAX_SECTION_OBJECTS || uncompressed > MAX_INFLATE_RATIO * (total - 13))) {
      stop(LoadReport::DAMAGED, section, section + 5,
           uncompressed > MAX_SECTION_OBJECTS ? "stated inflated length above the 64 MiB limit"
                                              : "stated inflated length above 1032 times the compressed length");
      break;
    }
    // The objects and the checksum, which is not verified.
    if (!readBlock(in, total - 9, block)) {
      stop(LoadReport::DAMAGED, section, section, "section cut short");
      break;
    }
    at += total;
    size_t objectsLength = block.size() - 4;
    if (compression == COMPRESSION_NONE) {
      if (!loadSection(block.data(), objectsLength, table)) {
        stop(LoadReport::DAMAGED, section, section + 9 + static_cast<long long>(table.faultAt), table.fault);
        break;
      }
    } else if (compression == COMPRESSION_ZLIB) {
      if (!inflateSection(decompressor, block.data(), objectsLength, uncompressed, inflated)) {
        stop(LoadReport::DAMAGED, section, section, "compressed objects do not inflate to their stated length");
        break;
      }
      if (!loadSection(inflated.data(), inflated.size(), table)) {
        stop(LoadReport::DAMAGED, section, section, table.fault);
        break;
      }
    } else {
      stop(LoadReport::UNSUPPORTED_COMPRESSION, section, section, "compression scheme not supported");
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
    const size_t start = pos;
    if (length - pos < 5) return table.failAt(start, 0, -1, "object header cut short");
    int type = data[pos];
    long long size = static_cast<int>(le32(data + pos + 1));
    pos += 5;
    if (size < 0 || static_cast<unsigned long long>(size) > length - pos)
      return table.failAt(start, table.size(), type, "object runs past its section");
    Reader r(data + pos, static_cast<size_t>(size), table);
    Object3D* o = loadObject(type, r);
    if (r.bad) {
      discard(o);
      return table.failAt(start, table.size(), type, "record cut short or inconsistent");
    }
    table.append(o);
    if (table.read) table.read->push_back({type, o != nullptr});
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
    case ClassID::APPEARANCE:
      return loadAppearance(in);
    case ClassID::CAMERA:
      return loadCamera(in);
    case ClassID::COMPOSITING_MODE:
      return loadCompositingMode(in);
    case ClassID::POLYGON_MODE:
      return loadPolygonMode(in);
    case ClassID::GROUP:
      return loadGroup(in);
    case ClassID::IMAGE2D:
      return loadImage2D(in);
    case ClassID::TRIANGLE_STRIP_ARRAY:
      return loadTriangleStripArray(in);
    case ClassID::MESH:
      return loadMesh(in);
    case ClassID::TEXTURE2D:
      return loadTexture2D(in);
    case ClassID::KEYFRAME_SEQUENCE:
      return loadKeyframeSequence(in);
    case ClassID::VERTEX_ARRAY:
      return loadVertexArray(in);
    case ClassID::VERTEX_BUFFER:
      return loadVertexBuffer(in);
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
  if (encoding == 0) {
    // At least one keyframe of at least one component, each a time and the
    // values as 32-bit floats: the bytes present bound the sizes.
    if (components < 1 || keyframes < 1) in.fail();
    if (!in.fits(keyframes, 4 + 4LL * components)) return o;
  } else {
    // Keyframes of other encodings are not read: the sequence keeps its
    // header and zeroed keyframes.
    if (components < 0) in.fail();
    if (!in.claimUnread(keyframes, 4 + 4LL * components)) return o;
  }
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

Object3D* Loader::loadAppearance(Reader& in) {
  auto* o = new Appearance();
  loadObject3D(o, in);
  o->setLayer(in.u8());
  o->setCompositingMode(in.reference<CompositingMode>(classIs<ClassID::COMPOSITING_MODE>));
  o->setFog(in.reference<Fog>(classIs<ClassID::FOG>));
  o->setPolygonMode(in.reference<PolygonMode>(classIs<ClassID::POLYGON_MODE>));
  o->setMaterial(in.reference<Material>(classIs<ClassID::MATERIAL>));
  int textures = in.count(4);
  for (int i = 0; i < textures; ++i) o->setTexture(i, in.reference<Texture2D>(classIs<ClassID::TEXTURE2D>));
  return o;
}

Object3D* Loader::loadCompositingMode(Reader& in) {
  auto* o = new CompositingMode();
  loadObject3D(o, in);
  bool depthTest = in.boolean();
  bool depthWrite = in.boolean();
  bool colorWrite = in.boolean();
  bool alphaWrite = in.boolean();
  int blending = in.u8();
  int threshold = in.u8();
  float factor = in.f32();
  float units = in.f32();
  o->setDepthTestEnable(depthTest);
  o->setDepthWriteEnable(depthWrite);
  o->setColorWriteEnable(colorWrite);
  o->setAlphaWriteEnable(alphaWrite);
  o->setBlending(blending);
  o->setAlphaThreshold(static_cast<float>(threshold / 255.0));
  o->setDepthOffset(factor, units);
  return o;
}

Object3D* Loader::loadPolygonMode(Reader& in) {
  auto* o = new PolygonMode();
  loadObject3D(o, in);
  int culling = in.u8();
  int shading = in.u8();
  int winding = in.u8();
  bool twoSided = in.boolean();
  bool localCamera = in.boolean();
  bool perspective = in.boolean();
  o->setCulling(culling);
  o->setShading(shading);
  o->setWinding(winding);
  o->setTwoSidedLightingEnable(twoSided);
  o->setLocalCameraLightingEnable(localCamera);
  o->setPerspectiveCorrectionEnable(perspective);
  return o;
}

Object3D* Loader::loadImage2D(Reader& in) {
  auto* o = new Image2D();
  loadObject3D(o, in);
  int format = in.u8();
  bool isMutable = in.boolean();
  int width = in.i32();
  int height = in.i32();
  if (width < 0 || height < 0) in.fail();
  if (in.bad) return o;
  // Level 0 is at least one pixel on each side once either side is not 0;
  // any image past 2^40 pixels is beyond every limit below.
  long long pixels = width == 0 && height == 0 ? 0 : static_cast<long long>(std::max(width, 1)) * std::max(height, 1);
  long long levelBytes = pixels > (1LL << 40) ? (1LL << 45) : (Image2D::bitsPerPixel(format) * pixels + 7) / 8;
  if (isMutable) {
    // No pixels follow: the image keeps the zeroed levels set allocates.
    in.table.mutableImageBytes += levelBytes;
    if (in.table.mutableImageBytes > MUTABLE_IMAGE_BYTES) {
      in.fail();
      return o;
    }
    o->set(format, width, height);
    return o;
  }
  int paletteLength = in.count(1);
  const unsigned char* palette = in.bytes(paletteLength);
  int dataLength = in.count(1);
  const unsigned char* data = in.bytes(dataLength);
  if (in.bad) return o;
  if (paletteLength > 0) {
    // One index byte per pixel into whole palette entries.
    int entry = Image2D::paletteEntryBytes(format);
    if (dataLength < pixels || (entry > 0 && paletteLength % entry != 0)) {
      in.fail();
      return o;
    }
    if (entry > 0) {
      int entries = paletteLength / entry;
      for (long long i = 0; i < pixels; ++i)
        if (data[i] >= entries) {
          in.fail();
          return o;
        }
    }
  } else if (dataLength < levelBytes) {
    // The pixels of level 0 at least: the size the image allocates.
    in.fail();
    return o;
  }
  o->set(format, width, height);
  if (paletteLength > 0) {
    midp::array<signed char> p(paletteLength);
    std::memcpy(p.elements(), palette, static_cast<size_t>(paletteLength));
    o->commit(p, reinterpret_cast<const signed char*>(data));
  } else {
    if (dataLength < o->getCommitSourceSize()) {
      in.fail();
      return o;
    }
    o->commit(data);
  }
  return o;
}

Object3D* Loader::loadTriangleStripArray(Reader& in) {
  auto* o = new TriangleStripArray();
  loadIndexBuffer(o, in);
  return o;
}

void Loader::loadIndexBuffer(IndexBuffer* o, Reader& in) {
  loadObject3D(o, in);
  int encoding = in.u8();
  // Index values and strip lengths are 16-bit in the buffer: a value it
  // cannot hold, or a negative first index, is damage.
  auto index = [&in](long long v) {
    if (v < 0 || v > 0xFFFF) in.fail();
    return static_cast<int>(v);
  };
  switch (encoding) {
    case 0: {
      int first = in.i32();
      if (first < 0) in.fail();
      o->setFirstIndex(first);
      break;
    }
    case 1:
      o->setFirstIndex(in.u8());
      break;
    case 2:
      o->setFirstIndex(in.u16());
      break;
    case 128:
    case 129:
    case 130: {
      int size = encoding == 128 ? 4 : encoding == 129 ? 1 : 2;
      int n = in.count(size);
      midp::array<int> indices(n);
      for (int i = 0; i < n; ++i) {
        if (encoding == 128)
          indices[i] = index(in.i32());
        else if (encoding == 129)
          indices[i] = in.u8();
        else
          indices[i] = in.i16();
      }
      o->setIndices(indices);
      break;
    }
    default:
      break;
  }
  int strips = in.count(4);
  midp::array<int> lengths(strips);
  for (int i = 0; i < strips; ++i) lengths[i] = index(in.i32());
  o->setStripLengths(lengths);
}

Object3D* Loader::loadMesh(Reader& in) {
  auto* o = new Mesh();
  loadNode(o, in);
  auto* vertices = in.reference<VertexBuffer>(classIs<ClassID::VERTEX_BUFFER>);
  o->setVertexBuffer(vertices);
  int submeshes = in.count(8);
  o->setSubmeshCount(submeshes);
  for (int i = 0; i < submeshes; ++i) {
    auto* indices = in.reference<IndexBuffer>(classIs<ClassID::TRIANGLE_STRIP_ARRAY, ClassID::INDEX_BUFFER>);
    // A submesh that would draw past its vertices or its index list.
    if (indices && vertices && !indices->drawsWithin(vertices->getVertexCount())) in.fail();
    o->setIndexBuffer(i, indices);
    o->setAppearance(i, in.reference<Appearance>(classIs<ClassID::APPEARANCE>));
  }
  return o;
}

Object3D* Loader::loadTexture2D(Reader& in) {
  auto* o = new Texture2D();
  loadTransformable(o, in);
  o->setImage(in.reference<Image2D>(classIs<ClassID::IMAGE2D>));
  int red = in.u8();
  int green = in.u8();
  int blue = in.u8();
  int blending = in.u8();
  int wrapS = in.u8();
  int wrapT = in.u8();
  int levelFilter = in.u8();
  int imageFilter = in.u8();
  o->setBlendColor((red << 16) | (green << 8) | blue);
  o->setBlending(blending);
  o->setWrapping(wrapS, wrapT);
  o->setFiltering(levelFilter, imageFilter);
  return o;
}

Object3D* Loader::loadVertexArray(Reader& in) {
  auto* o = new VertexArray();
  loadObject3D(o, in);
  int type = in.u8();
  int components = in.u8();
  int encoding = in.u8();
  int vertices = in.i16();
  if (vertices < 0) in.fail();
  int size = VertexArray::componentSize(type);
  long long values = static_cast<long long>(vertices) * components;
  if (encoding != 0) {
    // Values of other encodings are not read: the array keeps its format
    // and zeroed values.
    if (in.claimUnread(values, size)) o->setFormat(vertices, components, type);
    return o;
  }
  const unsigned char* p = in.bytes(values * size);
  if (in.bad) return o;
  o->setFormat(vertices, components, type);
  if (size == 0 || values == 0) return o;
  // The new array's storage is packed and the file little-endian: on a
  // little-endian machine the values are copied as they are.
  if (std::endian::native == std::endian::little && o->getByteStride() == components * size && o->getData()) {
    std::memcpy(o->getData(), p, static_cast<size_t>(values * size));
    return o;
  }
  int n = static_cast<int>(values);
  switch (type) {
    case VertexArray::BYTE:
      o->set(0, vertices, reinterpret_cast<const signed char*>(p));
      break;
    case VertexArray::SHORT:
    case VertexArray::HALF: {
      std::vector<short> v(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<short>(le16(p + 2 * i));
      o->set(0, vertices, v.data());
      break;
    }
    case VertexArray::FIXED: {
      std::vector<int> v(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int>(le32(p + 4 * i));
      o->set(0, vertices, v.data());
      break;
    }
    case VertexArray::FLOAT: {
      std::vector<float> v(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        uint32_t bits = le32(p + 4 * i);
        std::memcpy(&v[static_cast<size_t>(i)], &bits, sizeof(float));
      }
      o->set(0, vertices, v.data());
      break;
    }
    default:
      break;
  }
  return o;
}

namespace {

// Which arrays a vertex buffer takes in each slot: positions and normals of
// 3 components, byte colours of 3 or 4, texture coordinates of 2 or 3; and
// all of one vertex count.
struct VertexSlots {
  enum Slot { POSITIONS, NORMALS, COLORS, TEXCOORDS };
  int vertices = -1;
  VertexArray* accept(VertexArray* a, Slot slot) {
    if (!a) return nullptr;
    int c = a->getComponentCount();
    bool fits = slot == COLORS      ? a->getComponentType() == VertexArray::BYTE && (c == 3 || c == 4)
                : slot == TEXCOORDS ? c == 2 || c == 3
                                    : c == 3;
    if (!fits || (vertices >= 0 && a->getVertexCount() != vertices)) return nullptr;
    vertices = a->getVertexCount();
    return a;
  }
};

}  // namespace

Object3D* Loader::loadVertexBuffer(Reader& in) {
  auto* o = new VertexBuffer();
  loadObject3D(o, in);
  int red = in.u8();
  int green = in.u8();
  int blue = in.u8();
  int alpha = in.u8();
  o->setDefaultColor(static_cast<int>((static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue));
  // An array of the wrong shape for its slot is taken as null, like one of
  // the wrong class.
  VertexSlots slots;
  auto* positions = in.reference<VertexArray>(classIs<ClassID::VERTEX_ARRAY>);
  float bias[3];
  for (float& b : bias) b = in.f32();
  float scale = in.f32();
  o->setPositions(slots.accept(positions, VertexSlots::POSITIONS), scale, bias);
  o->setNormals(slots.accept(in.reference<VertexArray>(classIs<ClassID::VERTEX_ARRAY>), VertexSlots::NORMALS));
  o->setColors(slots.accept(in.reference<VertexArray>(classIs<ClassID::VERTEX_ARRAY>), VertexSlots::COLORS));
  int units = in.count(20);
  for (int i = 0; i < units; ++i) {
    auto* coords = in.reference<VertexArray>(classIs<ClassID::VERTEX_ARRAY>);
    for (float& b : bias) b = in.f32();
    scale = in.f32();
    o->setTexCoords(i, slots.accept(coords, VertexSlots::TEXCOORDS), scale, bias);
  }
  return o;
}

}  // namespace m3g

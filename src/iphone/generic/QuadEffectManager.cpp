/*
 * Reads a table of images, textures, groups, quads and keyframe animations from a stream, and
 * builds or frees M3G nodes for parts of it on request. loadQuadData has to come first: it checks
 * the whole table before replacing the old one, and makes the world the nodes hang in. loadQuads
 * then loads groups from the top down, each quad counting a use of its texture and each texture a
 * use of its image; freeQuads undoes this. Records keep a quad's placement whether or not it is
 * loaded. The overlay lock covers changes to nodes in the scene and the drawing.
 */
#include "iphone/generic/QuadEffectManager.h"

#include <climits>
#include <utility>
#include <vector>

#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"

// The file refers to these by index, so their order is part of its format. Held::read allows at
// most two compositing modes because there are two entries here.
const short QuadEffectManager::QUAD_BLENDING[2] = {m3g::CompositingMode::ALPHA, m3g::CompositingMode::ALPHA_ADD};
const short QuadEffectManager::QUAD_FILTER[1] = {m3g::Texture2D::FILTER_LINEAR};
// Turns an image entry of the file into the resource id given to loadM3GImage2D. The entries are
// found by position, so they cannot be reordered.
const short QuadEffectManager::QUAD_TEXTURE[TEXTURE_TABLE_SIZE] = {
    217, 230, 262, 263, 274, 154, 153, 294, 295, 157, 158, 159, 160, 161, 162, 283, 131, 132, 126, 127, 125,
    124, 128, 129, 130, 307, 308, 133, 134, 143, 135, 136, 137, 138, 139, 123, 121, 122, 140, 141, 142, 151,
    152, 150, 148, 149, 144, 145, 146, 147, 309, 167, 109, 233, 260, 261, 259, 234, 218, 219, 220, 221, 222,
    223, 224, 286, 257, 211, 178, 254, 255, 253, 256, 251, 250, 252, 249, 245, 248, 246, 214, 215, 241, 240,
    244, 212, 213, 247, 243, 242, 258, 298, 299, 300, 301, 302, 303, 304, 305, 275, 276, 277, 278, 279, 280,
    281, 282, 266, 267, 268, 269, 270, 271, 272, 273, 306, 232, 235, 225, 168, 165, 164, 170, 210, 205, 226,
    227, 206, 208, 207, 209, 236, 183, 191, 184, 176, 192, 188, 180, 193, 194, 181, 182, 187, 186, 197, 201,
    171, 195, 175, 196, 202, 190, 203, 200, 172, 179, 185, 173, 174, 189, 198, 199, 177, 204, 216, 169, 166,
    231, 238, 239, 237, 229, 228, 314, 265, 156, 155, 317, 318, 319, 320, 315, 316, 321, 322, 323, 324, 325};

namespace {

// Holds the overlay lock for a scope.
class Locked {
 public:
  // Not recursive: a thread that takes the lock again while holding it spins forever. Code here
  // therefore lets it go before calling updateMesh, freeMesh or loadMesh.
  explicit Locked(std::atomic<unsigned char>& lock) : m_lock(lock) {
    unsigned char expected = 0;
    while (!m_lock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
      // A failed exchange writes the value it saw into expected; without the reset the next try
      // would succeed against a lock that is held.
      expected = 0;
      midp::Thread::yield();
    }
  }
  ~Locked() { m_lock.store(0, std::memory_order_release); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  std::atomic<unsigned char>& m_lock;
};

bool inRange(int v, int count) { return v >= 0 && v < count; }

// A count of records of at least `bytes` bytes each that the stream still
// holds: a count the bytes left cannot hold is damage, found before
// anything is allocated for it.
bool countFits(midp::DataInputStream& in, int count, int bytes) {
  // Dividing the bytes left avoids the overflow that count * bytes could have. With 30 bytes left
  // and 14 a record, 30 / 14 is 2, so a count of 3 is refused.
  return !in.m_error && count >= 0 && count <= in.available() / bytes;
}

// A 16.16 value worked out in 64 bits, held to what an int can store.
int fixedSaturated(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// [first, first + count) lies inside 0..size (an empty range anywhere).
bool rangeInside(int first, int count, int size) {
  // Subtracting count from size cannot overflow where first + count could. For size 10 and count
  // 3, first may be 7 but not 8.
  return count == 0 || (count > 0 && first >= 0 && first <= size - count);
}

}  // namespace

// Everything "quads.bin" gives, read before any of it is used.
struct QuadEffectManager::Held {
  int compositingCount = 0;
  midp::array<QuadImage> images;
  midp::array<QuadTexture> textures;
  midp::array<QuadGroup> groups;
  midp::array<QuadMesh> meshes;
  midp::array<AnimPlayerQuad*> players;

  ~Held() {
    // After a failed read this frees the players made so far; after a good one loadQuadData has
    // already taken them out.
    for (int i = 0; i < players.length; ++i) delete players[i];
  }

  bool read(midp::DataInputStream& in, QuadEffectManager* owner, int sw, int sh);
  bool consistent() const;
};

// Each section names entries of the sections before it, so most indexes are checked as they are
// read. Any failure returns false with the manager's own records untouched.
bool QuadEffectManager::Held::read(midp::DataInputStream& in, QuadEffectManager* owner, int sw, int sh) {
  compositingCount = in.readByte();
  if (in.m_error || compositingCount < 0 || compositingCount > 2) return false;

  int count = in.readShort();
  if (!countFits(in, count, 2)) return false;
  images = midp::array<QuadImage>(count);
  for (int i = 0; i < count; ++i) {
    int entry = in.readShort();
    if (in.m_error || !inRange(entry, TEXTURE_TABLE_SIZE)) return false;
    images[i] = QuadImage{nullptr, QUAD_TEXTURE[entry], 0, 0.0f, -1, -1, -1};
  }

  count = in.readShort();
  // The size given to countFits is the sum of the reads below, here seven shorts; a changed field
  // needs a changed size.
  if (!countFits(in, count, 14)) return false;
  textures = midp::array<QuadTexture>(count);
  for (int i = 0; i < count; ++i) {
    QuadTexture& t = textures[i];
    t = QuadTexture{};
    t.image = in.readShort();
    t.compositing = in.readShort();
    int filter = in.readShort();
    t.u = in.readShort();
    t.v = in.readShort();
    t.uSpan = in.readShort();
    t.vSpan = in.readShort();
    if (in.m_error || !inRange(t.image, images.length) || !inRange(t.compositing, compositingCount) ||
        !inRange(filter, 1))
      return false;
    t.filter = QUAD_FILTER[filter];
  }

  count = in.readShort();
  if (!countFits(in, count, 11)) return false;
  groups = midp::array<QuadGroup>(count);
  for (int i = 0; i < count; ++i) {
    QuadGroup& g = groups[i];
    g.group = nullptr;
    g.parent = in.readShort();
    g.visible = in.readByte() != 0;
    g.firstChild = in.readShort();
    g.childCount = in.readShort();
    g.firstMesh = in.readShort();
    g.meshCount = in.readShort();
    // The child and quad ranges cannot be checked yet, as the quad count comes later; consistent()
    // does it at the end.
    if (in.m_error) return false;
  }

  count = in.readShort();
  if (!countFits(in, count, 24)) return false;
  meshes = midp::array<QuadMesh>(count);
  for (int i = 0; i < count; ++i) {
    QuadMesh& m = meshes[i];
    m = QuadMesh{};
    m.group = in.readShort();
    m.texture = in.readShort();
    m.scope = in.readShort();
    m.layer = in.readShort();
    int x = in.readShort();
    int y = in.readShort();
    int w = in.readShort();
    int h = in.readShort();
    int rotation = in.readShort();
    m.alpha = in.readInt();
    int anchor = in.readByte();
    m.visible = in.readByte() != 0;
    if (in.m_error || !inRange(m.group, groups.length) || !inRange(m.texture, textures.length)) return false;
    // This pointer and the animation tracks below lead straight into these arrays, so their
    // storage must not be replaced while the records are in use.
    m.textureRecord = &textures[m.texture];
    // Negative sizes count back from the screen: on a screen 480 wide, -1 gives 480 and -11 gives
    // 470.
    if (w < 0) w = sw + w + 1;
    if (h < 0) h = sh + h + 1;
    long long px = static_cast<long long>(x) << 16, py = static_cast<long long>(y) << 16;
    // The anchor bits move x from the left edge of the screen to its middle (2) or right edge (4),
    // and 16 and 32 do the same for y. On a screen 480 wide, x = -10 with 4 gives 470.
    if (anchor & 2)
      px += (static_cast<long long>(sw) << 16) / 2;
    else if (anchor & 4)
      px += static_cast<long long>(sw) << 16;
    if (anchor & 16)
      py += (static_cast<long long>(sh) << 16) / 2;
    else if (anchor & 32)
      py += static_cast<long long>(sh) << 16;
    // 32768 is half a pixel in 16.16. A centre at 100 with width 5 becomes 99.5, so the edges fall
    // on whole pixels, 97 and 102.
    if (w & 1) px -= 32768;
    if (h & 1) py -= 32768;
    m.x = fixedSaturated(px);
    m.y = fixedSaturated(py);
    m.width = fixedSaturated(static_cast<long long>(w) << 16);
    m.height = fixedSaturated(static_cast<long long>(h) << 16);
    m.rotation = fixedSaturated(static_cast<long long>(rotation) << 16);
  }

  count = in.readShort();
  if (!countFits(in, count, 4)) return false;
  players = midp::array<AnimPlayerQuad*>(count);
  for (int i = 0; i < count; ++i) {
    AnimPlayerQuad* p = new AnimPlayerQuad(owner, 0);
    // Stored before anything can fail, so the destructor of Held finds and frees it.
    players[i] = p;
    p->id = in.readShort();
    int tracks = in.readByte();
    if (in.m_error || tracks < 0) return false;
    p->setNumAttributes(tracks);
    for (int k = 0; k < tracks; ++k) {
      int mesh = in.readShort();
      int attribute = in.readByte();
      if (in.m_error || !inRange(mesh, meshes.length) || !inRange(attribute, QuadMesh::ATTRIBUTE_COUNT)) return false;
      p->setupAttribute(k, &meshes[mesh], attribute);
    }
    int keys = in.readByte();
    if (in.m_error || keys < 0) return false;
    p->setNumKeyframes(keys);
    for (int k = 0; k < keys; ++k) {
      p->durations[k] = in.readInt();
      for (int a = 0; a < tracks; ++a) p->attributes[a].values[k] = in.readInt();
      if (in.m_error || p->durations[k] < 0) return false;
    }
  }
  return consistent();
}

// Every parent chain ends at the world, each group lies in its parent's
// child range, and each group's child and quad ranges name only groups and
// quads that belong to it: loading and freeing walk one tree, and freeing a
// group reaches everything loaded under it. Every index is range-checked
// before any chain is followed, and the chains are walked once each.
bool QuadEffectManager::Held::consistent() const {
  for (int i = 0; i < groups.length; ++i) {
    const QuadGroup& g = groups[i];
    if (g.parent != -1 && !inRange(g.parent, groups.length)) return false;
    if (!rangeInside(g.firstChild, g.childCount, groups.length) ||
        !rangeInside(g.firstMesh, g.meshCount, meshes.length))
      return false;
  }
  for (int i = 0; i < groups.length; ++i) {
    const QuadGroup& g = groups[i];
    if (g.parent != -1) {
      const QuadGroup& p = groups[g.parent];
      if (i < p.firstChild || i - p.firstChild >= p.childCount) return false;
    }
    // A child names one parent, so the loops below stop at the first child
    // of another and their successful steps add up to the group count.
    for (int c = 0; c < g.childCount; ++c)
      if (groups[g.firstChild + c].parent != i) return false;
    for (int m = 0; m < g.meshCount; ++m)
      if (meshes[g.firstMesh + m].group != i) return false;
  }
  // 0 not walked yet, 1 on the chain being walked, 2 known to reach the world.
  std::vector<unsigned char> state(static_cast<size_t>(groups.length), 0);
  // Climbs from i until it meets the world or a group already marked. Meeting a 1 means the chain
  // came back to itself: if 0 and 1 are each other's parent, both get marked and the walk arrives
  // at 0 again. Otherwise the chain is climbed once more to mark it 2, so later walks stop there.
  for (int i = 0; i < groups.length; ++i) {
    int p = i;
    while (p != -1 && state[p] == 0) {
      state[p] = 1;
      p = groups[p].parent;
    }
    if (p != -1 && state[p] == 1) return false;
    for (int q = i; q != p; q = groups[q].parent) state[q] = 2;
  }
  return true;
}

QuadEffectManager::QuadEffectManager(ResourceManager& resources)
    : lock(0),
      world(nullptr),
      camera(nullptr),
      polygonMode(nullptr),
      quadPositions(nullptr),
      quadIndices(nullptr),
      m_resources(&resources) {}

QuadEffectManager::~QuadEffectManager() {
  // The records go first, since releaseRecords takes nodes out of world. camera is owned by world
  // and is only cleared.
  releaseRecords();
  midp::releaseRef(world);
  camera = nullptr;
  midp::releaseRef(polygonMode);
  midp::releaseRef(quadPositions);
  midp::releaseRef(quadIndices);
}

// The new table is read in full into Held, and the old records are dropped only once it has
// passed, so a bad or null stream leaves them as they were. The scene is built in either case.
bool QuadEffectManager::loadQuadData(midp::InputStream* stream, int screenWidth, int screenHeight) {
  bool loaded = false;
  if (stream) {
    midp::DataInputStream* in = new midp::DataInputStream(stream);
    in->_incRef();
    Held held;
    loaded = held.read(*in, this, screenWidth, screenHeight);
    in->close();
    midp::DECREF(in);
    if (loaded) {
      releaseRecords();
      compositingModes = midp::array<m3g::CompositingMode*>(held.compositingCount);
      for (int i = 0; i < compositingModes.length; ++i) {
        m3g::CompositingMode* mode = new m3g::CompositingMode();
        mode->setBlending(QUAD_BLENDING[i]);
        mode->setAlphaThreshold(0.0f);
        mode->setDepthTestEnable(false);
        mode->setDepthWriteEnable(false);
        midp::setRef(compositingModes[i], mode);
      }
      images = held.images;
      textures = held.textures;
      groups = held.groups;
      meshes = held.meshes;
      players = held.players;
      // The manager owns the players now; without this Held would delete them at the end of the
      // block.
      held.players = midp::array<AnimPlayerQuad*>();
    }
  }
  buildScene();
  return loaded;
}

// Each part is made only if it is missing, so a second table reuses the scene and nodes added by
// addRawChild stay.
void QuadEffectManager::buildScene() {
  if (!world) {
    m3g::World* w = new m3g::World();
    m3g::Background* background = new m3g::Background();
    background->setColorClearEnable(false);
    background->setDepthClearEnable(false);
    w->setBackground(background);
    m3g::Camera* c = new m3g::Camera();
    // Height 480 times the aspect gives a width of 320; the quarter turn then lays the 480 along
    // x. Centred on (240, -160), the camera sees x from 0 to 480 and y from -320 to 0, so a quad
    // at pixel (x, y) sits at (x, -y).
    c->setParallel(480.0f, 0.6666667f, -10.0f, 10.0f);
    c->setOrientation(90.0f, 0.0f, 0.0f, 1.0f);
    c->setTranslation(240.0f, -160.0f, 0.0f);
    w->addChild(c);
    w->setActiveCamera(c);
    midp::setRef(world, w);
    camera = c;
  }
  if (!polygonMode) {
    m3g::PolygonMode* mode = new m3g::PolygonMode();
    // A negative width or height mirrors a quad and reverses its winding, and it must still be
    // drawn.
    mode->setCulling(m3g::PolygonMode::CULL_NONE);
    midp::setRef(polygonMode, mode);
  }
  if (!quadPositions) {
    static const short corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    m3g::VertexArray* positions = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
    positions->set(0, 4, corners);
    midp::setRef(quadPositions, positions);
  }
  if (!quadIndices) {
    midp::array<int> strips(1);
    strips[0] = 4;
    midp::setRef(quadIndices, static_cast<m3g::IndexBuffer*>(new m3g::TriangleStripArray(0, strips)));
  }
}

// Frees what is loaded and drops the records with what they hold.
void QuadEffectManager::releaseRecords() {
  // Freeing the groups without a parent reaches all the others, so every loaded node leaves the
  // world before its record goes.
  if (world)
    for (int g = 0; g < groups.length; ++g)
      if (groups[g].parent == -1) freeQuads(g);
  for (int i = 0; i < players.length; ++i) delete players[i];
  players = midp::array<AnimPlayerQuad*>();
  for (int i = 0; i < textures.length; ++i) {
    midp::releaseRef(textures[i].texture);
    midp::releaseRef(textures[i].texCoords);
  }
  for (int i = 0; i < images.length; ++i) midp::releaseRef(images[i].image);
  for (int i = 0; i < compositingModes.length; ++i) midp::releaseRef(compositingModes[i]);
  compositingModes = midp::array<m3g::CompositingMode*>();
  images = midp::array<QuadImage>();
  textures = midp::array<QuadTexture>();
  groups = midp::array<QuadGroup>();
  meshes = midp::array<QuadMesh>();
}

// ---- loading and freeing

// Chains may be as long as the file allows: the groups above are walked
// with a list of their own, then loaded from the top down.
void QuadEffectManager::loadGroup(int g) {
  std::vector<int> chain;
  // Stops at the first loaded ancestor, whose own ancestors are loaded as well. For 5 under 2
  // under 0 with nothing loaded the chain is 5, 2, 0, and the loop below makes 0, then 2, then 5.
  for (int p = g; p != -1 && !groups[p].group; p = groups[p].parent) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    QuadGroup& record = groups[*it];
    m3g::Group* node = new m3g::Group();
    node->setRenderingEnable(record.visible);
    Locked hold(lock);
    m3g::Group* parent = record.parent == -1 ? world : groups[record.parent].group;
    parent->addChild(node);
    record.group = node;
  }
}

void QuadEffectManager::ensureTextureLoaded(QuadTexture& t) {
  if (t.texture) return;
  QuadImage& image = images[t.image];
  if (!image.image) {
    image.image = m_resources->loadM3GImage2D(image.resourceId);
    // Measured once and kept when the image is freed and loaded again. An image of 256 by 128 gets
    // side 256, scale 1/256 and repeats 1 and 2.
    if (image.image && image.texelScale == 0.0f) {
      int w = image.image->getWidth(), h = image.image->getHeight();
      if (w <= 0 || h <= 0) {
        midp::releaseRef(image.image);
        return;
      }
      int side = w > h ? w : h;
      image.texelScale = 1.0f / static_cast<float>(side);
      image.maxSide = side;
      image.repeatX = side / w;
      image.repeatY = side / h;
    }
  }
  if (!image.image) return;

  m3g::Texture2D* texture = new m3g::Texture2D(image.image);
  texture->setFiltering(m3g::Texture2D::FILTER_NEAREST, t.filter);
  midp::setRef(t.texture, texture);
  ++image.useCount;

  int side = image.maxSide, rx = image.repeatX, ry = image.repeatY;
  int left = 0, right = side, bottom = 0, top = side;
  // Spans are in image pixels, stretched by the repeats so that one scale fits both axes. In that
  // 256 by 128 image, u 64 with span 32 gives 64..96. A negative span mirrors: -32 at 64 gives
  // left 96 and right 64. A span of 0 takes the whole side.
  if (t.uSpan > 0) {
    left = t.u * rx;
    right = (t.u + t.uSpan) * rx;
  } else if (t.uSpan < 0) {
    left = (t.u - t.uSpan) * rx;
    right = t.u * rx;
  }
  // The coordinates run against v, hence side minus. With ry 2, v 16 and span 32 give bottom 160
  // and top 224 of 256.
  if (t.vSpan > 0) {
    bottom = side - (t.v + t.vSpan) * ry;
    top = side - t.v * ry;
  } else if (t.vSpan < 0) {
    bottom = side - t.v * ry;
    top = side - (t.v - t.vSpan) * ry;
  }
  const short coords[8] = {static_cast<short>(left),   static_cast<short>(bottom), static_cast<short>(right),
                           static_cast<short>(bottom), static_cast<short>(left),   static_cast<short>(top),
                           static_cast<short>(right),  static_cast<short>(top)};
  m3g::VertexArray* array = new m3g::VertexArray(4, 2, m3g::VertexArray::SHORT);
  array->set(0, 4, coords);
  midp::setRef(t.texCoords, array);
}

void QuadEffectManager::placeNode(m3g::Mesh* node, const QuadMesh& m) {
  node->setOrientationx(m.rotation, 0, 0, 1 << 16);
  // Pixels run down and the world runs up, so y is negated. The sum is worked out in 64 bits
  // first, as an int sum could overflow, and so could negating the smallest int.
  node->setTranslationx(fixedSaturated(static_cast<long long>(m.x) + m.offsetX),
                        fixedSaturated(-(static_cast<long long>(m.y) + m.offsetY)), 0);
  node->setScalex(m.width, m.height, 0);
  node->setAlphaFactorx(m.alpha);
}

void QuadEffectManager::loadMesh(int index) {
  QuadMesh& m = meshes[index];
  if (m.mesh) return;
  QuadTexture& t = textures[m.texture];
  ensureTextureLoaded(t);
  // One use per loaded quad; the early return above keeps a second load from counting twice.
  ++t.useCount;

  m3g::Appearance* appearance = new m3g::Appearance();
  appearance->setCompositingMode(compositingModes[t.compositing]);
  appearance->setTexture(0, t.texture);
  appearance->setLayer(m.layer);
  appearance->setPolygonMode(polygonMode);

  m3g::VertexBuffer* vertices = new m3g::VertexBuffer();
  vertices->setDefaultColor(static_cast<int>(0xFFFFFFFFu));
  // Corners of -1 and 1 become -0.5 and 0.5, a quad of side 1, so the scale set by placeNode is
  // the size in pixels.
  vertices->setPositions(quadPositions, 0.5f, static_cast<const float*>(nullptr));
  vertices->setTexCoords(0, t.texCoords, images[t.image].texelScale, static_cast<const float*>(nullptr));

  m3g::Mesh* node = new m3g::Mesh(vertices, quadIndices, appearance);
  node->setScope(m.scope);
  node->setRenderingEnable(m.visible);
  // In place before it can be seen.
  placeNode(node, m);

  // The node is built without the lock and only attached under it, which keeps drawing from
  // waiting on an image load.
  Locked hold(lock);
  groups[m.group].group->addChild(node);
  m.mesh = node;
  m.vertexBuffer = vertices;
  m.dirty = false;
}

void QuadEffectManager::freeMesh(int index) {
  QuadMesh& m = meshes[index];
  {
    Locked hold(lock);
    if (!m.mesh) return;
    groups[m.group].group->removeChild(m.mesh);
    m.mesh = nullptr;
    m.vertexBuffer = nullptr;
  }
  freeTexture(m.texture);
}

void QuadEffectManager::freeTexture(int index) {
  QuadTexture& t = textures[index];
  if (t.useCount <= 0 || --t.useCount > 0) return;
  // A texture whose image failed to load was counted for the quad but not for the image.
  if (!t.texture) return;
  midp::releaseRef(t.texture);
  midp::releaseRef(t.texCoords);
  QuadImage& image = images[t.image];
  if (--image.useCount <= 0) {
    image.useCount = 0;
    midp::releaseRef(image.image);
  }
}

// The group, its quads, then each child's tree in order, with a stack of
// its own (trees may be as deep as the file allows).
void QuadEffectManager::loadQuads(int g) {
  if (!isGroup(g) || !world) return;
  std::vector<int> pending{g};
  while (!pending.empty()) {
    int x = pending.back();
    pending.pop_back();
    loadGroup(x);
    const QuadGroup& record = groups[x];
    for (int m = record.firstMesh; m < record.firstMesh + record.meshCount; ++m) loadMesh(m);
    // Pushed backwards because the last one in is taken first: children 3, 4, 5 go in as 5, 4, 3
    // and load as 3, 4, 5.
    for (int c = record.firstChild + record.childCount - 1; c >= record.firstChild; --c) pending.push_back(c);
  }
}

// Loads in portions. True means finished; after false the caller calls again, and quads already
// loaded are skipped at no cost. The children are loaded in one go, without a budget, once the
// group's own quads are done with some budget left.
bool QuadEffectManager::loadQuads(int g, int budget) {
  if (!isGroup(g) || !world) return true;
  loadGroup(g);
  const QuadGroup& record = groups[g];
  for (int m = record.firstMesh; m < record.firstMesh + record.meshCount && budget > 0; ++m) {
    if (meshes[m].mesh) continue;
    loadMesh(m);
    const QuadTexture* t = meshes[m].textureRecord;
    // Both counts at 1 mean this load was the first use of the image; quads sharing one are free.
    if (t->useCount == 1 && images[t->image].useCount == 1) --budget;
  }
  if (budget > 0)
    for (int c = record.firstChild; c < record.firstChild + record.childCount; ++c) loadQuads(c);
  return budget > 0;
}

// Children's trees first, then the group's quads and node, with a stack of
// its own.
void QuadEffectManager::freeQuads(int g) {
  if (!isGroup(g) || !groups[g].group) return;
  std::vector<std::pair<int, int>> path{{g, 0}};
  while (!path.empty()) {
    auto& [x, next] = path.back();
    const QuadGroup& record = groups[x];
    if (next < record.childCount) {
      int c = record.firstChild + next++;
      // A child without a node has nothing loaded below it. Pushing may move the vector's storage,
      // so x and next must not be used afterwards.
      if (groups[c].group) path.push_back({c, 0});
      continue;
    }
    // Done while the group still has its node, which freeMesh needs, and outside the lock, which
    // freeMesh takes itself.
    for (int m = record.firstMesh; m < record.firstMesh + record.meshCount; ++m) freeMesh(m);
    {
      Locked hold(lock);
      m3g::Group* node = groups[x].group;
      groups[x].group = nullptr;
      if (m3g::Group* parent = static_cast<m3g::Group*>(node->getParent())) parent->removeChild(node);
    }
    path.pop_back();
  }
}

// Hangs a node of the caller's directly in the world. Loading and freeing of records leave it
// alone; it stays until removeRawChild or until the world goes.
void QuadEffectManager::addRawChild(m3g::Node* node) {
  if (!node || !world) return;
  Locked hold(lock);
  world->addChild(node);
}

void QuadEffectManager::removeRawChild(m3g::Node* node) {
  if (!node || !world) return;
  Locked hold(lock);
  if (node->getParent() == world) world->removeChild(node);
}

// ---- visibility

void QuadEffectManager::setGroupVisible(int g, bool visible) {
  if (!isGroup(g)) return;
  Locked hold(lock);
  // Changes the node, not the record, so a group loaded again starts with the visibility from the
  // file.
  if (groups[g].group) groups[g].group->setRenderingEnable(visible);
}

void QuadEffectManager::setMeshVisible(int m, bool visible) {
  if (!isMesh(m)) return;
  Locked hold(lock);
  if (meshes[m].mesh) meshes[m].mesh->setRenderingEnable(visible);
}

bool QuadEffectManager::getGroupVisible(int g) {
  if (!isGroup(g)) return false;
  Locked hold(lock);
  return groups[g].group && groups[g].group->isRenderingEnabled();
}

bool QuadEffectManager::getMeshVisible(int m) {
  if (!isMesh(m)) return false;
  Locked hold(lock);
  return meshes[m].mesh && meshes[m].mesh->isRenderingEnabled();
}

// ---- placement and queries

void QuadEffectManager::updateMesh(QuadMesh* m) {
  if (!m) return;
  Locked hold(lock);
  // An unloaded quad keeps its new values in the record, and loadMesh places it from them.
  if (!m->mesh) return;
  placeNode(m->mesh, *m);
  m->dirty = false;
}

// x and y are 16.16 and name the edge or corner picked by anchor; the record stores the centre.
// With LEFT, x 10 and width 100 pixels the centre is at 60. Without LEFT or RIGHT, x is the centre
// itself.
void QuadEffectManager::setMeshPosition(int index, int x, int y, int anchor) {
  if (!isMesh(index)) return;
  QuadMesh& m = meshes[index];
  long long cx = x, cy = y;
  if (anchor & LEFT)
    cx += m.width >> 1;
  else if (anchor & RIGHT)
    cx -= m.width >> 1;
  if (anchor & TOP)
    cy += m.height >> 1;
  else if (anchor & BOTTOM)
    cy -= m.height >> 1;
  m.x = fixedSaturated(cx);
  m.y = fixedSaturated(cy);
  updateMesh(&m);
}

void QuadEffectManager::setGroupPosition(int g, int x, int y, int anchor) {
  if (!isGroup(g)) return;
  const QuadGroup& record = groups[g];
  for (int m = record.firstMesh; m < record.firstMesh + record.meshCount; ++m) {
    bool loaded;
    {
      Locked hold(lock);
      loaded = meshes[m].mesh != nullptr;
    }
    if (loaded) setMeshPosition(m, x, y, anchor);
  }
}

void QuadEffectManager::setMeshBounds(int index, int x, int y, int w, int h, int anchor) {
  if (!isMesh(index)) return;
  // The size is stored first because setMeshPosition works out the centre from it.
  meshes[index].width = w;
  meshes[index].height = h;
  setMeshPosition(index, x, y, anchor);
}

void QuadEffectManager::setMeshAlpha(int index, int alpha) {
  if (!isMesh(index)) return;
  meshes[index].alpha = alpha;
  updateMesh(&meshes[index]);
}

// Points into the record table, so it must not be kept across a successful loadQuadData.
QuadMesh* QuadEffectManager::getMesh(int m) { return isMesh(m) ? &meshes[m] : nullptr; }

// Whole pixels of a 16.16 sum worked out in 64 bits (the sum may pass an int).
static int pixelsOf(long long fixed) { return static_cast<int>(fixed >> 16); }

int QuadEffectManager::getMeshX(int m) {
  return isMesh(m) ? pixelsOf(static_cast<long long>(meshes[m].x) + meshes[m].offsetX) : 0;
}

int QuadEffectManager::getMeshY(int m) {
  return isMesh(m) ? pixelsOf(static_cast<long long>(meshes[m].y) + meshes[m].offsetY) : 0;
}

int QuadEffectManager::getMeshWidth(int m) { return isMesh(m) ? meshes[m].width >> 16 : 0; }

int QuadEffectManager::getMeshHeight(int m) { return isMesh(m) ? meshes[m].height >> 16 : 0; }

int QuadEffectManager::getMeshLeft(int m) {
  return isMesh(m) ? pixelsOf(static_cast<long long>(meshes[m].x) + meshes[m].offsetX - (meshes[m].width >> 1)) : 0;
}

int QuadEffectManager::getMeshRight(int m) {
  return isMesh(m) ? pixelsOf(static_cast<long long>(meshes[m].x) + meshes[m].offsetX + (meshes[m].width >> 1)) : 0;
}

int QuadEffectManager::getMeshTop(int m) {
  return isMesh(m) ? pixelsOf(static_cast<long long>(meshes[m].y) + meshes[m].offsetY - (meshes[m].height >> 1)) : 0;
}

int QuadEffectManager::getMeshBottom(int m) {
  return isMesh(m) ? pixelsOf(static_cast<long long>(meshes[m].y) + meshes[m].offsetY + (meshes[m].height >> 1))
                   : 0;
}

// Points on an unloaded or hidden quad are refused. The padding widens the box on both sides:
// width 40 with padX 5 is tested as 50. Edges count as inside, and rotation is not taken into
// account.
bool QuadEffectManager::isPointWithinMesh(int index, int x, int y, int padX, int padY) {
  if (!isMesh(index)) return false;
  const QuadMesh& m = meshes[index];
  {
    Locked hold(lock);
    if (!m.mesh || !m.mesh->isRenderingEnabled()) return false;
  }
  long long w = m.width + 2LL * (static_cast<long long>(padX) << 16);
  long long h = m.height + 2LL * (static_cast<long long>(padY) << 16);
  long long left = static_cast<long long>(m.x) + m.offsetX - (w >> 1);
  long long top = static_cast<long long>(m.y) + m.offsetY - (h >> 1);
  long long px = static_cast<long long>(x) << 16, py = static_cast<long long>(y) << 16;
  return left <= px && px <= left + w && top <= py && py <= top + h;
}

// ---- textures

void QuadEffectManager::setMeshTexture(int index, int t) {
  if (!isMesh(index) || !inRange(t, textures.length)) return;
  QuadMesh& m = meshes[index];
  if (t == m.texture) return;
  bool loaded;
  {
    Locked hold(lock);
    loaded = m.mesh != nullptr;
  }
  if (!loaded) {
    m.texture = t;
    return;
  }
  QuadTexture& next = textures[t];
  // The new texture is loaded and counted before the old one is let go. If both are cut from one
  // image, its count does not reach 0 and it is not freed and loaded again.
  ensureTextureLoaded(next);
  ++next.useCount;
  int previous = m.texture;
  {
    Locked hold(lock);
    m.vertexBuffer->setTexCoords(0, next.texCoords, images[next.image].texelScale, static_cast<const float*>(nullptr));
    m3g::Appearance* appearance = m.mesh->getAppearance(0);
    appearance->setCompositingMode(compositingModes[next.compositing]);
    appearance->setTexture(0, next.texture);
    m.texture = t;
  }
  freeTexture(previous);
}

// ---- rendering and animation

void QuadEffectManager::render(midp::Graphics* g) { render(g, 1); }

void QuadEffectManager::render(midp::Graphics* g, int scope) {
  if (!g || !world) return;
  m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
  g3d->bindTarget(g);
  camera->setScope(scope);
  {
    // Held for the whole drawing; changes to the scene from other threads wait.
    Locked hold(lock);
    g3d->render(world);
  }
  g3d->releaseTarget();
}

// a is a position in the file's list, not the player's id; one out of range is ignored.
void QuadEffectManager::playAnim(int a, int flags) {
  if (isAnim(a)) players[a]->playAnim(flags);
}

void QuadEffectManager::playAnimReverse(int a, int flags) {
  if (isAnim(a)) players[a]->playAnimReverse(flags);
}

void QuadEffectManager::playAnimTo(int a, int keyframe) {
  if (isAnim(a)) players[a]->playAnimTo(keyframe);
}

void QuadEffectManager::playAnimAcross(int a, int flags, int from, int to) {
  if (isAnim(a)) players[a]->playAnimAcross(flags, from, to);
}

void QuadEffectManager::updateAnim(int a, int dt) {
  if (isAnim(a)) players[a]->update(dt);
}

// Only the flag changes here; no quad is moved back.
void QuadEffectManager::stopAnim(int a) {
  if (isAnim(a)) players[a]->playing = false;
}

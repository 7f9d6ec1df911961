// The race's tracks: the districts' worlds ("causeway.m3g" ...), the thirty
// track-data files, the object and sky-dome meshes, the skyline textures and
// the environment maps. The spline pieces go into "splines.bin" (Tracks.cpp)
// from demoSplines(), which reads them here.
#include "RaceTracks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

#include "Areas.h"
#include "GameTables.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/common/race/TrackDataFile.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"

namespace demodata {

namespace {

constexpr double PI = std::numbers::pi;
// One unit in 16.16 fixed point, the scale of the spline's positions and distances: 12 * ONE is
// twelve units along the road.
constexpr int ONE = 0x10000;
// The loader stretches every section by 65601 / 65536; the pieces' nodes and
// boxes are stored shrunk by as much, so that the race spline runs through
// the demo tracks' own nodes. Meshes are not: neighbours overlap a little.
constexpr double STRETCH = 65601.0 / 65536.0;
// Meshes are stored at ten times the size the race shows them.
constexpr double MODEL = 10.0;
// How far a piece's box reaches beside its centre line.
constexpr double BOX_MARGIN = 2.6;
// builtTracks() makes this many and looks each up by number in demoTrackRecords() without a range
// check, so that table needs at least 30 records.
constexpr int TRACK_COUNT = 30;

// Rounds to the nearest step instead of cutting off, so a round trip through fromFixed() is at
// most 1/131072 off; 1.5 becomes 98304. Values from 32768 up do not fit in an int.
int toFixed(double v) { return static_cast<int>(std::lround(v * 65536.0)); }
double fromFixed(int v) { return v / 65536.0; }

// A fixed mix of up to three numbers: the same inputs give the same result on every run, so the
// generated files come out identical each time. Changing a constant here changes facades, grain,
// crates and skylines together.
uint32_t hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// ---- Pieces ----

DemoPiece canonical(const DemoSection& s) {
  // Drops what a layout can restore: the sign of the turn (the section is mirrored instead) and a
  // corner's length, which follows from its radius and angle. A left and a right 90-degree corner
  // of one rating and end node thus share one piece.
  return {std::abs(s.turnDegrees), std::abs(s.rating), s.turnDegrees == 0 ? s.length : 0.0, s.endNode};
}

// Lengths are compared exactly, so two straights that differ only by a rounding error count as two
// pieces, each with its own meshes and spline.
bool samePiece(const DemoPiece& a, const DemoPiece& b) {
  return a.turnDegrees == b.turnDegrees && a.rating == b.rating && a.length == b.length && a.endNode == b.endNode;
}

// Any rating other than 1 or 2 gets the tightest radius, 28. Meshes and boxes follow this radius
// while the spline's nodes come from demoPieceNodes(), so the two must agree or the cars would
// leave the drawn road.
double cornerRadius(int rating) { return rating == 1 ? 90.0 : rating == 2 ? 50.0 : 28.0; }

double pieceLength(const DemoPiece& p) {
  return p.turnDegrees == 0 ? p.length : cornerRadius(p.rating) * p.turnDegrees * PI / 180.0;
}

// A point of the piece's centre line at distance s: position and heading.
struct PathPoint {
  double x, z;
  double dx, dz;  // heading
  // At the start of a piece the heading is (0, 1), so the positive side is -x, which is the inside
  // of a corner.
  double nx() const { return -dz; }  // the positive lateral side
  double nz() const { return dx; }
};

// A piece starts at the origin heading +z, and a corner bends towards -x round the centre (-r, 0).
// The angle starts at PI / 2 so that s = 0 gives the point (0, 0). A 90-degree corner of rating 2
// ends at (-50, 50), heading -x.
PathPoint pathAt(const DemoPiece& p, double s) {
  if (p.turnDegrees == 0) return {0.0, s, 0.0, 1.0};
  const double r = cornerRadius(p.rating);
  const double a = PI / 2 + s / r;
  return {-r + r * std::sin(a), -r * std::cos(a), std::cos(a), std::sin(a)};
}

// Distances along the piece every `step` units, both ends included.
std::vector<double> stations(const DemoPiece& p, double step) {
  // `step` is an upper limit: the length is cut into equal parts so that the last station falls
  // exactly on the end. 78.54 units at step 2 give 40 parts of about 1.96. A length of zero still
  // gives two stations.
  const double length = pieceLength(p);
  const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
  std::vector<double> out;
  for (int i = 0; i <= n; ++i) out.push_back(length * i / n);
  return out;
}

// ---- Section frames ----

// A local point of the section in the world, as the loader's transform
// places it (without the stretch when `stretched` is false).
void toWorld(const DemoSectionLayout& l, double lx, double lz, double& wx, double& wz, bool stretched = true) {
  // Rotates first and flips x afterwards. The yaw that demoSectionLayout() gives a mirrored
  // section counts on this order; swapping the two steps would turn mirrored corners the wrong
  // way.
  const double a = l.yaw * PI / 180.0;
  double x = lx * std::cos(a) - lz * std::sin(a);
  double z = lx * std::sin(a) + lz * std::cos(a);
  const double s = stretched ? STRETCH : 1.0;
  x *= l.mirrored ? -s : s;
  z *= s;
  wx = l.x + x;
  wz = l.z + z;
}

// Brings an angle into -180 up to, but not including, 180: 270 becomes -90 and 180 becomes -180.
// Both corrections are needed because % keeps the sign of a negative number.
int normalisedDegrees(int d) {
  d %= 360;
  if (d >= 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// ---- Meshes ----

struct V3 {
  double x, y, z;
};

// Gathers coloured triangle strips in parallel arrays and turns them into one mesh. Push a strip's
// vertices in zigzag order, call endStrip() after each strip, and build() last: vertices of an
// unclosed strip would be stored but belong to no strip.
class Builder {
 public:
  explicit Builder(bool textured) : m_textured(textured) {}

  // Takes the colour as ARGB but stores it as R, G, B, A, the order of the vertex colours. The
  // cast to signed char keeps the bits, so 0xFF is stored as -1 and still means full intensity.
  // Coordinates are kept for every vertex, textured or not, to keep the arrays in step.
  void vertex(V3 p, uint32_t argb, double u = 0.0, double v = 0.0) {
    m_positions.insert(m_positions.end(), {static_cast<float>(p.x * MODEL), static_cast<float>(p.y * MODEL),
                                           static_cast<float>(p.z * MODEL)});
    m_colours.insert(m_colours.end(), {static_cast<signed char>((argb >> 16) & 0xFF), static_cast<signed char>((argb >> 8) & 0xFF),
                                       static_cast<signed char>(argb & 0xFF), static_cast<signed char>((argb >> 24) & 0xFF)});
    m_uvs.insert(m_uvs.end(), {static_cast<float>(u), static_cast<float>(v)});
  }
  // A strip of vertices pushed since the last end.
  void endStrip() {
    // Fewer than three vertices make no triangle. They are taken out again, not just skipped,
    // because the strips carry lengths without indices: leftover vertices would shift every later
    // strip.
    const int n = static_cast<int>(m_positions.size() / 3) - m_stripStart;
    if (n >= 3) {
      m_strips.push_back(n);
    } else {
      m_positions.resize(static_cast<size_t>(m_stripStart) * 3);
      m_colours.resize(static_cast<size_t>(m_stripStart) * 4);
      m_uvs.resize(static_cast<size_t>(m_stripStart) * 2);
    }
    m_stripStart = static_cast<int>(m_positions.size() / 3);
  }
  // A quad a, b, c, d (counter-clockwise seen from its front) of one colour.
  void quad(V3 a, V3 b, V3 c, V3 d, uint32_t argb) {
    // The last two corners swap places because a strip zigzags: a, b, d, c gives the triangles
    // a-b-d and b-c-d, while a, b, c, d would fold over itself.
    vertex(a, argb);
    vertex(b, argb);
    vertex(d, argb);
    vertex(c, argb);
    endStrip();
  }
  // An axis-aligned box's five visible faces (no bottom), facing outwards.
  void box(V3 lo, V3 hi, uint32_t side, uint32_t top) {
    // Each face has its own four vertices, 20 in all, so the top's colour does not blend into the
    // sides. `lo` must be the smaller corner on every axis or the faces turn inwards.
    quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, side);  // +z
    quad({hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, side);  // -z
    quad({hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, side);  // +x
    quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, side);  // -x
    quad({lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, top);   // +y
  }
  bool empty() const { return m_strips.empty(); }

  // The mesh (count 0) with the appearance.
  m3g::Mesh* build(m3g::Appearance* look) const {
    const int count = static_cast<int>(m_positions.size() / 3);
    auto* vb = new m3g::VertexBuffer();
    auto* pos = new m3g::VertexArray(count, 3, m3g::VertexArray::FLOAT);
    pos->set(0, count, m_positions.data());
    // The positions are plain floats already multiplied by MODEL, so they need a scale of 1 and no
    // offset.
    vb->setPositions(pos, 1.0f, static_cast<const float*>(nullptr));
    auto* col = new m3g::VertexArray(count, 4, m3g::VertexArray::BYTE);
    col->set(0, count, m_colours.data());
    vb->setColors(col);
    // Without this flag the gathered coordinates are left out of the mesh.
    if (m_textured) {
      auto* tex = new m3g::VertexArray(count, 2, m3g::VertexArray::FLOAT);
      tex->set(0, count, m_uvs.data());
      vb->setTexCoords(0, tex, 1.0f, static_cast<const float*>(nullptr));
    }
    midp::array<int> lengths(static_cast<int>(m_strips.size()));
    for (size_t i = 0; i < m_strips.size(); ++i) lengths[static_cast<int>(i)] = m_strips[i];
    // The strips are taken to lie back to back from vertex 0, so the lengths alone describe them.
    // There must be at least one, which pieceMesh() sees to with its empty() check.
    return new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), look);
  }

 private:
  bool m_textured;
  // The index of the first vertex of the strip still being filled; endStrip() moves it on.
  int m_stripStart = 0;
  std::vector<float> m_positions;
  std::vector<signed char> m_colours;
  std::vector<float> m_uvs;
  std::vector<int> m_strips;
};

V3 at(const PathPoint& p, double lateral, double y) { return {p.x + p.nx() * lateral, y, p.z + p.nz() * lateral}; }

// A band along the piece between two lateral offsets at one height (or a
// wall at one offset between two heights), of one colour.
void band(Builder& b, const DemoPiece& piece, double s0, double s1, double lat0, double lat1, double y0, double y1,
          uint32_t argb, double step = 2.0) {
  // Each station adds one vertex per edge, so the whole band is a single strip: 5 units at step 2
  // give three parts and eight vertices. In a corner the parts are chords, so bands that share an
  // edge need the same stations to meet without slivers.
  const double length = s1 - s0;
  const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
  for (int i = 0; i <= n; ++i) {
    const PathPoint p = pathAt(piece, s0 + length * i / n);
    b.vertex(at(p, lat0, y0), argb);
    b.vertex(at(p, lat1, y1), argb);
  }
  b.endStrip();
}

// District looks: facade colours, the skyline's sky and building colours.
struct District {
  uint32_t facades[4];
  uint32_t sky, horizon, skyline;
};
// Indexed by the position in demoEnvironments(), so the rows must keep that order and there can be
// no more environments than rows.
const District kDistricts[5] = {
    {{0xFF8C7A66, 0xFF6E7F8C, 0xFFA39277, 0xFF5E5A66}, 0xFF30507A, 0xFF8098B0, 0xFF1C222C},  // causeway
    {{0xFFB08A62, 0xFF8A9A6A, 0xFFC2A27E, 0xFF7A6A5A}, 0xFF4A78A8, 0xFFB0C8A8, 0xFF2A3020},  // hillside
    {{0xFF6A6A70, 0xFF8A5A48, 0xFF5A6A78, 0xFF7A7468}, 0xFF3A4250, 0xFF80808A, 0xFF18181C},  // dockside
    {{0xFF7AA0B4, 0xFFC8B890, 0xFF8AB4A0, 0xFFB09080}, 0xFF3A7AB8, 0xFF90C8E0, 0xFF203040},  // bayside
    {{0xFF5A5068, 0xFF7A6A8A, 0xFF48485A, 0xFF8A7060}, 0xFF201830, 0xFF604050, 0xFF100C14},  // downtown
};

// Builds one layer of one piece in the piece's own frame; the section's transform turns and
// mirrors it later. Only layer 0 carries texture coordinates, the others are coloured per vertex.
// `seed` matters to the facades alone, so the other layers differ between districts only where
// their colours do.
m3g::Mesh* pieceMesh(const DemoPiece& piece, int layer, const District& d, m3g::Appearance* look, uint32_t seed) {
  const double length = pieceLength(piece);
  Builder b(layer == 0);
  switch (layer) {
    case 0: {  // asphalt: u across the road, v along it, one repeat per road width
      for (double s : stations(piece, 2.0)) {
        const PathPoint p = pathAt(piece, s);
        const double v = s / (2 * DEMO_ROAD_HALF_WIDTH);
        b.vertex(at(p, -DEMO_ROAD_HALF_WIDTH, 0.0), 0xFFFFFFFF, 0.0, v);
        b.vertex(at(p, DEMO_ROAD_HALF_WIDTH, 0.0), 0xFFFFFFFF, 1.0, v);
      }
      b.endStrip();
      break;
    }
    case 1:  // kerbs in red and white, pavements, verges up to the facades
      for (double side : {-1.0, 1.0}) {
        // Each kerb stone is a band of its own, at most 2 units long, because vertices shared
        // between stones would blend red into white.
        const int n = std::max(1, static_cast<int>(std::ceil(length / 2.0)));
        for (int i = 0; i < n; ++i) {
          const uint32_t kerb = i % 2 ? 0xFFC83028 : 0xFFE8E8E8;
          band(b, piece, length * i / n, length * (i + 1) / n, side * DEMO_ROAD_HALF_WIDTH, side * 1.47, 0.04, 0.04, kerb);
        }
        // The kerb's upright face: it closes the step of 0.04 between the road at height 0 and the
        // kerb's top.
        band(b, piece, 0.0, length, side * DEMO_ROAD_HALF_WIDTH, side * DEMO_ROAD_HALF_WIDTH, 0.0, 0.04, 0xFF909090);
        band(b, piece, 0.0, length, side * 1.47, side * DEMO_PAVEMENT_HALF_WIDTH, 0.04, 0.04, 0xFFA8A49C);
        // The verge runs on under the barrier to the facades.
        band(b, piece, 0.0, length, side * DEMO_PAVEMENT_HALF_WIDTH, side * 2.55, 0.04, 0.04, 0xFF7C786E);
      }
      break;
    case 2:  // concrete barriers
      for (double side : {-1.0, 1.0}) {
        const double w = DEMO_BARRIER_HALF_WIDTH;
        // Three bands make a wall 0.08 thick: the face towards the road, the top and the face away
        // from it. The ends stay open and meet the next section's.
        band(b, piece, 0.0, length, side * w, side * w, 0.0, 0.35, 0xFFB4B2AA);
        band(b, piece, 0.0, length, side * w, side * (w + 0.08), 0.35, 0.35, 0xFFD2D0C8);
        band(b, piece, 0.0, length, side * (w + 0.08), side * (w + 0.08), 0.0, 0.35, 0xFF9A988E);
      }
      break;
    case 3: {  // facades: blocks of varied width and height on both sides
      for (double side : {-1.0, 1.0}) {
        double s = 0.0;
        int k = 0;
        // The last block is cut to what is left of the piece, and a rest of half a unit or less
        // gets no block. Of 20 units, blocks of 7 and 9 leave 4, which becomes a block 4 wide.
        while (s < length - 0.5) {
          // One hash supplies all choices from different bits: width 5 to 9, height 1.2 to 3.9 and
          // one of four colours. 0x00021A07, for example, gives a width of 5, a height of 1.8 (538
          // % 28 = 6) and colour 2. The last argument makes the two sides of the road differ.
          const uint32_t h = hash(seed, static_cast<uint32_t>(k), side > 0 ? 1u : 2u);
          const double w = std::min(length - s, 5.0 + (h % 5));
          const double height = 1.2 + (h >> 8) % 28 * 0.1;
          const uint32_t colour = d.facades[(h >> 16) % 4];
          // Halves each colour channel for the ground floor. The mask clears the lowest bit of
          // each channel first, so that the shift carries nothing into its neighbour: 0x8C7A66
          // becomes 0x463D33.
          const uint32_t shop = 0xFF000000 | ((colour & 0xFEFEFE) >> 1);
          // The front stands at 2.5 while the verge runs to 2.55, so no gap shows at the foot of
          // the wall.
          const double front = side * 2.5, back = side * 3.4;
          band(b, piece, s, s + w, front, front, 0.0, 0.7, shop);
          band(b, piece, s, s + w, front, front, 0.7, height, colour);
          // The roof takes three quarters of the facade's colour. A channel is at most 0x3F after
          // the shift and 0xBD after the product, so no channel overflows into the next.
          band(b, piece, s, s + w, front, back, height, height, 0xFF000000 | ((colour & 0xFCFCFC) >> 2) * 3);
          // Both side walls of the block, needed because a taller block shows its side above a
          // lower neighbour. There is no back wall.
          for (double end : {s, s + w}) {
            const PathPoint p = pathAt(piece, end);
            b.quad(at(p, front, 0.0), at(p, back, 0.0), at(p, back, height), at(p, front, height), colour);
          }
          s += w;
          ++k;
        }
      }
      break;
    }
    case 4:    // lamp posts with arms over the road
    case 6: {  // their glows and the pools of light under them
      int k = 0;
      // Posts and glows share this loop so that each glow sits on its post; the layer only selects
      // what is drawn. Lamps start 6 units in, stand 16 apart and change sides: a piece of 40
      // units has three, at 6, 22 and 38.
      for (double s = 6.0; s < length - 1.0; s += 16.0, ++k) {
        const double side = k % 2 ? 1.0 : -1.0;
        const PathPoint p = pathAt(piece, s);
        const V3 foot = at(p, side * 1.92, 0.0);
        const V3 head = at(p, side * 1.55, 1.65);
        if (layer == 4) {
          b.box({foot.x - 0.04, 0.0, foot.z - 0.04}, {foot.x + 0.04, 1.7, foot.z + 0.04}, 0xFF40444A, 0xFF50545A);
          // The arm spans foot to head in either direction, as the head lies on the -x side of the
          // foot on one side of the road and on the +x side on the other. min and max keep the
          // box's corners in the order box() needs.
          b.box({std::min(foot.x, head.x) - 0.03, 1.66, std::min(foot.z, head.z) - 0.03},
                {std::max(foot.x, head.x) + 0.03, 1.72, std::max(foot.z, head.z) + 0.03}, 0xFF40444A, 0xFF50545A);
        } else {
          // The top byte is the alpha, which sets how much light the additive look adds. Two
          // upright quads cross at the lamp's head so that the glow has width when seen along the
          // road as well as across it.
          const uint32_t glow = 0xA0FFD890;
          b.quad({head.x - 0.25, head.y - 0.25, head.z}, {head.x + 0.25, head.y - 0.25, head.z},
                 {head.x + 0.25, head.y + 0.25, head.z}, {head.x - 0.25, head.y + 0.25, head.z}, glow);
          b.quad({head.x, head.y - 0.25, head.z - 0.25}, {head.x, head.y - 0.25, head.z + 0.25},
                 {head.x, head.y + 0.25, head.z + 0.25}, {head.x, head.y + 0.25, head.z - 0.25}, glow);
          // The pool lies 0.02 above the asphalt so that the two surfaces do not compete for the
          // same depth.
          const V3 pool = at(p, side * 1.1, 0.02);
          b.quad({pool.x - 0.7, 0.02, pool.z + 0.7}, {pool.x + 0.7, 0.02, pool.z + 0.7},
                 {pool.x + 0.7, 0.02, pool.z - 0.7}, {pool.x - 0.7, 0.02, pool.z - 0.7}, 0x30FFE0A0);
        }
      }
      break;
    }
    case 5:  // a glass railing on the barriers
      for (double side : {-1.0, 1.0})
        band(b, piece, 0.0, length, side * DEMO_BARRIER_HALF_WIDTH, side * DEMO_BARRIER_HALF_WIDTH, 0.35, 0.6,
             0x70A8C8E0);
      break;
    case DEMO_LAYER_ROOF:  // a roof on pillars over a covered stretch
      // The roof reaches 2.3 to each side, just short of the facades at 2.5. Its pillars are wall
      // strips one unit long, one every eight units, cut off at the piece's end.
      band(b, piece, 0.0, length, -2.3, 2.3, 2.2, 2.2, 0xFF505058);
      for (double side : {-1.0, 1.0})
        for (double s = 0.0; s < length; s += 8.0) band(b, piece, s, std::min(length, s + 1.0), side * 2.3, side * 2.3, 0.0, 2.2, 0xFF6A6A72);
      break;
    default:
      break;
  }
  if (b.empty()) b.quad({0, 0, 0}, {0.01, 0, 0}, {0.01, 0, 0.01}, {0, 0, 0.01}, 0x00000000);
  return b.build(look);
}

m3g::Appearance* sectionLook(int blending, m3g::Texture2D* texture) {
  auto* a = new m3g::Appearance();
  auto* mode = new m3g::CompositingMode();
  mode->setBlending(blending);
  // Only opaque layers write depth; a railing or glow that did so would hide whatever is drawn
  // behind it afterwards.
  mode->setDepthWriteEnable(blending == m3g::CompositingMode::REPLACE);
  a->setCompositingMode(mode);
  auto* polygons = new m3g::PolygonMode();
  // Mirrored sections turn their faces round.
  polygons->setCulling(m3g::PolygonMode::CULL_NONE);
  a->setPolygonMode(polygons);
  if (texture) a->setTexture(0, texture);
  return a;
}

// 64 x 64 asphalt: grain, white edge lines, two dashed lane lines.
m3g::Image2D* asphalt() {
  std::vector<unsigned char> px(64 * 64 * 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The grain varies from 0x4A to 0x55 and comes from hash(), so the texture is the same on
      // every run.
      int g = 0x50 + static_cast<int>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % 12) - 6;
      const bool edge = x == 2 || x == 3 || x == 60 || x == 61;
      // A lane line is painted on 28 of the 64 rows, which repeats along the road as dashes with
      // longer gaps between them.
      const bool lane = (x == 21 || x == 22 || x == 42 || x == 43) && y < 28;
      if (edge || lane) g = 0xE0;
      unsigned char* p = &px[static_cast<size_t>((y * 64 + x) * 3)];
      p[0] = p[1] = p[2] = static_cast<unsigned char>(g);
    }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, 64, 64);
  image->commit(px.data());
  return image;
}

m3g::World* districtWorld(int district) {
  // Holds one group for each layer of each piece, in the order of demoPieces(), so a mesh's
  // position is piece * DEMO_MESH_LAYERS + layer. buildTrack() writes that same number into the
  // track files; both must change together. The four looks are shared by all meshes.
  auto* world = new m3g::World();
  auto* texture = new m3g::Texture2D(asphalt());
  texture->setWrapping(m3g::Texture2D::WRAP_REPEAT, m3g::Texture2D::WRAP_REPEAT);
  texture->setBlending(m3g::Texture2D::FUNC_REPLACE);
  m3g::Appearance* road = sectionLook(m3g::CompositingMode::REPLACE, texture);
  m3g::Appearance* solid = sectionLook(m3g::CompositingMode::REPLACE, nullptr);
  m3g::Appearance* alpha = sectionLook(m3g::CompositingMode::ALPHA, nullptr);
  m3g::Appearance* add = sectionLook(m3g::CompositingMode::ALPHA_ADD, nullptr);
  const std::vector<DemoPiece>& pieces = demoPieces();
  for (size_t p = 0; p < pieces.size(); ++p)
    for (int layer = 0; layer < DEMO_MESH_LAYERS; ++layer) {
      m3g::Appearance* look = layer == 0 ? road : layer == 5 ? alpha : layer == 6 ? add : solid;
      auto* holder = new m3g::Group();
      holder->addChild(pieceMesh(pieces[p], layer, kDistricts[district], look,
                                 hash(static_cast<uint32_t>(district), static_cast<uint32_t>(p))));
      world->addChild(holder);
    }
  return world;
}

// ---- Track-data files ----

// Mesh kinds with no lighting bits, one per layer, and the kinds that carry
// lighting bits (the loader's table).
constexpr int kPlainKinds[DEMO_MESH_LAYERS] = {1, 2, 4, 5, 6, 7, 8, 9};
// A mesh kind and the lighting bits a section gets from using it.
struct Lit {
  int kind, bits;
};
constexpr Lit kLitKinds[] = {{0, 0x10400}, {3, 0x800},    {24, 0x401},   {38, 0x4800}, {48, 0x2400}, {54, 0x10800},
                             {61, 0x20000}, {68, 0x8400}, {92, 0x201},   {106, 0x11000}, {112, 0x88}, {114, 0x82},
                             {116, 0x80},  {118, 0x90},   {143, 0x84},   {145, 0x9000}, {159, 0x20},  {389, 0x108},
                             {392, 0x102}, {394, 0x100},  {396, 0x110},  {536, 0x48},   {539, 0x40},  {541, 0x50}};

// Kinds whose bits together are exactly `bits`: one when one kind has them
// all, else the fewest the table order gives.
bool lightingKinds(int bits, std::vector<int>& out) {
  // An exact match wins. Otherwise the table is walked once, taking each kind that adds a wanted
  // bit and brings no unwanted one. 0x1C0 has no kind of its own and becomes 116 (0x80), 394
  // (0x100) and 539 (0x40). The result is false when some wanted bit cannot be covered, and `out`
  // then holds a partial list.
  out.clear();
  if (bits == 0) return true;
  for (const Lit& l : kLitKinds)
    if (l.bits == bits) {
      out.push_back(l.kind);
      return true;
    }
  int covered = 0;
  for (const Lit& l : kLitKinds)
    if ((l.bits & ~bits) == 0 && (l.bits & ~covered) != 0) {
      out.push_back(l.kind);
      covered |= l.bits;
    }
  return covered == bits;
}

// `ok` stays false when buildTrack() returns early; the file is then empty and the placements may
// be incomplete.
struct Built {
  std::vector<DemoPlacement> placements;
  midp::array<signed char> file;
  bool ok = false;
};

// Returns 0 when no node belongs to the section, so the caller then reads the track's first node.
int sectionFirstNode(const DemoTrack& t, int section) {
  for (size_t i = 0; i < t.nodes.size(); ++i)
    if (t.nodes[i].section == section) return static_cast<int>(i);
  return 0;
}

// The world rectangles the loader makes of the sections' boxes.
struct Rect {
  double minX, minZ, maxX, maxZ;
  // A positive margin shrinks the rectangle and a negative one grows it. Placements use 0.05 for
  // their own section and -0.05 for earlier ones, so a point near an edge is refused in both
  // cases.
  bool holds(double x, double z, double margin) const {
    return x >= minX + margin && x <= maxX - margin && z >= minZ + margin && z <= maxZ - margin;
  }
};
std::vector<Rect> sectionRects(const DemoTrack& t) {
  std::vector<Rect> rects;
  for (const DemoSection& s : t.sections) {
    const DemoSectionLayout l = demoSectionLayout(s);
    const DemoSpline& sp = demoSplines()[static_cast<size_t>(l.piece)];
    Rect r{1e9, 1e9, -1e9, -1e9};
    // The box is stored as min x, min z, max x, max z. All four corners are transformed because
    // rotation and mirroring can make any of them the new extreme.
    for (int cx : {0, 2})
      for (int cz : {1, 3}) {
        double wx, wz;
        toWorld(l, fromFixed(sp.box[cx]), fromFixed(sp.box[cz]), wx, wz);
        r.minX = std::min(r.minX, wx);
        r.minZ = std::min(r.minZ, wz);
        r.maxX = std::max(r.maxX, wx);
        r.maxZ = std::max(r.maxZ, wz);
      }
    rects.push_back(r);
  }
  return rects;
}

// What a track's events need placed, from its file's name.
struct Needs {
  bool open, cones, roadBlocks, parked, police;
};
// Looks for words in the resource's name, so renaming a track file changes which obstacles it
// gets. Only the open flag comes from the record itself.
Needs needsOf(int track) {
  const DemoTrackRecord& r = demoTrackRecords()[static_cast<size_t>(track)];
  const std::string name = resourceName(r.dataResource);
  const auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
  Needs n{};
  n.open = (r.flags & TrackTable::FLAG_POINT_TO_POINT) != 0;
  n.cones = has("sprint") || has("circuit") || has("tutorial") || has("hotcar") || has("driftmode");
  n.roadBlocks = has("chasedown") || has("hwybattle") || has("hotcar") || has("coptakeout");
  n.parked = !has("tutorial");
  n.police = has("hotcar") || has("bounty") || has("hwybattle") || has("sprint");
  return n;
}

// Makes one track's file in two passes: first a record per section with its transform, spline and
// meshes, then the objects along the road. The placements are collected before they are written,
// because demoPlacements() hands out the same list.
Built buildTrack(int track) {
  Built out;
  const DemoTrack& t = demoTrackOf(track);
  const Needs needs = needsOf(track);
  // The file stores indexes into a lookup table instead of the ids themselves; a negative index
  // means the table lacks the id, and the track is given up.
  const auto key = [](int value, const char* what) { return lookupIndex(ResourceManager::TRACK_SECTION_LOOKUPS, value, what); };

  TrackDataWriter w;
  for (size_t i = 0; i < t.sections.size(); ++i) {
    const DemoSection& s = t.sections[i];
    const DemoSectionLayout l = demoSectionLayout(s);
    // The first node speaks for the whole section: its flags and lighting bits are written once
    // per section.
    const TrackNode& first = t.nodes[static_cast<size_t>(sectionFirstNode(t, static_cast<int>(i)))];
    TrackDataWriter::Section rec{static_cast<float>(l.x), static_cast<float>(l.z), l.yaw,
                                 (l.mirrored ? 1 : 0) | first.flags, key(l.piece, "spline id"), {}};
    std::vector<int> lit;
    if (!lightingKinds(first.lightingFlags, lit)) {
      fail("no mesh kinds give the lighting 0x%x", first.lightingFlags);
      return out;
    }
    // All three bits must be set for a roof; one or two of them do not count as covered.
    const bool covered = (first.lightingFlags & 0x1C0) == 0x1C0;
    for (int layer = 0; layer < DEMO_MESH_LAYERS; ++layer) {
      if (layer == DEMO_LAYER_ROOF && !covered) continue;
      // Lighting kinds take the place of the plain kinds from layer 0 up. With 116, 394 and 539
      // the first three layers carry those and layer 3 keeps its plain kind 5. The kind does not
      // alter which mesh is shown, as that follows from piece and layer.
      const int kind = static_cast<size_t>(layer) < lit.size() ? lit[static_cast<size_t>(layer)] : kPlainKinds[layer];
      rec.meshes.push_back({key(kind, "mesh kind"), l.piece * DEMO_MESH_LAYERS + layer});
    }
    for (const auto& m : rec.meshes)
      if (m.kindKey < 0) return out;
    if (rec.splineKey < 0) return out;
    w.addSection(rec);
  }

  // Placements: beside the line of the demo track's own spline, each checked
  // to fall in the rectangle of the section it is meant for and in no
  // earlier one.
  NonUniformSpline* spline = buildDemoSpline(t);
  // Keeps the spline alive for the lambdas below until releaseRef() further down.
  spline->_incRef();
  const std::vector<Rect> rects = sectionRects(t);
  midp::array<int> pos(3), tan(3);
  const int sections = static_cast<int>(t.sections.size());
  const auto place = [&](int section, double fraction, double lateral, int type, int yaw) {
    const int start = spline->getDistanceAtSection(section);
    const int end = section + 1 < sections ? spline->getDistanceAtSection(section + 1) : spline->getMaxDistance();
    // If the wanted place does not fit, a tenth of the section back, a tenth on and the middle are
    // tried in turn: 0.7, 0.6, 0.8, 0.5. When none fits, the object is left out without an error.
    for (double f : {fraction, fraction - 0.1, fraction + 0.1, 0.5}) {
      spline->getPositionAndTangent(start + static_cast<int>((end - start) * f), pos, tan);
      const double tx = fromFixed(tan[0]), tz = fromFixed(tan[2]), m = std::hypot(tx, tz);
      // Steps sideways from the line by the tangent turned a quarter and scaled to length 1. The
      // positive side is PathPoint's, as only straights come here and they are not mirrored.
      const double x = fromFixed(pos[0]) - tz / m * lateral, z = fromFixed(pos[2]) + tx / m * lateral;
      bool clear = rects[static_cast<size_t>(section)].holds(x, z, 0.05);
      for (int j = 0; j < section && clear; ++j) clear = !rects[static_cast<size_t>(j)].holds(x, z, -0.05);
      if (!clear) continue;
      out.placements.push_back({toFixed(x), toFixed(z), yaw, type, section});
      return;
    }
  };
  // On the line at a distance: its section must be the lowest whose
  // rectangle holds it, or the loader would measure it in another.
  bool onLine = true;
  // Unlike place(), this tries no other spot: the distance is fixed, so a clash makes the whole
  // track fail.
  const auto placeAt = [&](int distance, int type) {
    spline->getPositionAndTangent(distance, pos, tan);
    const int section = spline->getSectionAtNode(spline->getNodeAtDistance(distance));
    const double x = fromFixed(pos[0]), z = fromFixed(pos[2]);
    bool clear = rects[static_cast<size_t>(section)].holds(x, z, 0.05);
    for (int j = 0; j < section && clear; ++j) clear = !rects[static_cast<size_t>(j)].holds(x, z, -0.05);
    if (!clear) onLine = fail("track %d: type %d's place lies in an earlier section's rectangle", track, type);
    out.placements.push_back({pos[0], pos[2], 0, type, section});
  };
  if (needs.open) placeAt(12 * ONE, 45);
  int straight = 0;
  for (int s = 0; s < sections; ++s) {
    if (t.sections[static_cast<size_t>(s)].turnDegrees != 0) continue;
    // The first two and last two sections get only the objects at the roadside and nothing on the
    // road.
    const bool edge = s < 2 || s >= sections - 2;
    const uint32_t h = hash(static_cast<uint32_t>(track), static_cast<uint32_t>(s));
    // `straight` counts straights, including those at the edges, while `s` counts all sections.
    // The different remainders keep cones and road blocks off the same straight, and police cars
    // off the ones with parked cars.
    place(s, 0.5, 1.62, 40, static_cast<int>(h % 90));
    place(s, 0.3, -1.62, 21, s % 2 ? 90 : 0);
    place(s, 0.7, straight % 2 ? 1.9 : -1.9, 20, 0);
    if (!edge) {
      if (needs.cones && straight % 3 == 1)
        for (int c = 0; c < 3; ++c) place(s, 0.55 + 0.05 * c, 1.2, 28, c * 30);
      if (needs.roadBlocks && straight % 3 == 2) {
        place(s, 0.45, -0.75, 19, 0);
        place(s, 0.6, 1.6, 19, 90);
      }
      if (needs.parked && straight % 2 == 0) {
        place(s, 0.4, 1.15, 7, 0);
        place(s, 0.62, -1.15, 8, 0);
      }
      if (needs.police && straight % 4 == 3) place(s, 0.8, -1.15, 11, 0);
    }
    ++straight;
  }
  if (needs.open) placeAt(spline->getMaxDistance() - ONE, 46);
  midp::releaseRef(spline);
  // Checked after the release so that the failing path does not leak the spline.
  if (!onLine) return out;

  for (const DemoPlacement& p : out.placements) {
    const int k = key(p.type, "object type");
    if (k < 0) return out;
    w.addPlacement({p.x, p.z, p.yaw, k});
  }
  out.file = w.toByteArray();
  out.ok = true;
  return out;
}

// All tracks are built on the first call and kept, so the placements and the files handed out come
// from one run.
const std::vector<Built>& builtTracks() {
  static const std::vector<Built> list = [] {
    std::vector<Built> v;
    for (int t = 0; t < TRACK_COUNT; ++t) v.push_back(buildTrack(t));
    return v;
  }();
  return list;
}

// The loaded spline must run through the demo track's nodes.
bool checkFrames(const DemoTrack& t, const char* name) {
  // Walks all pieces' nodes in section order against the track's own list, so `n` runs on across
  // sections. toWorld() stretches here, which undoes the shrinking in demoSplines(): a coordinate
  // of 100 is stored as about 99.90 and comes back as 100. An error above 0.01 units fails, as
  // does a different number of nodes.
  size_t n = 0;
  for (const DemoSection& s : t.sections) {
    const DemoSectionLayout l = demoSectionLayout(s);
    for (const std::vector<int>& node : demoSplines()[static_cast<size_t>(l.piece)].nodes) {
      double wx, wz;
      toWorld(l, fromFixed(node[0]), fromFixed(node[2]), wx, wz);
      if (n >= t.nodes.size()) return fail("%s: its pieces hold more nodes than the track", name);
      const double e = std::hypot(wx - fromFixed(t.nodes[n].x), wz - fromFixed(t.nodes[n].z));
      if (e > 0.01) return fail("%s: node %zu is %.3f off its piece", name, n, e);
      ++n;
    }
  }
  return n == t.nodes.size() || fail("%s: its pieces hold fewer nodes than the track", name);
}

// ---- Objects, skies and maps ----

// Objects take the effects' texture in the race: every vertex samples its
// pale corner (0, 0), which the vertex colours tint.
m3g::Node* objectModel(int type) {
  Builder b(true);
  const auto box = [&](double hx, double hz, double y0, double y1, uint32_t side, uint32_t top) {
    b.box({-hx, y0, -hz}, {hx, y1, hz}, side, top);
  };
  switch (type) {
    case 19:  // a road block: a striped beam on two feet
      box(0.55, 0.05, 0.0, 0.15, 0xFF606060, 0xFF707070);
      // Six stripes of 1.1 / 6 units each, alternating white and red, fill the beam from -0.55 to
      // 0.55.
      for (int i = 0; i < 6; ++i) {
        const double x0 = -0.55 + i * (1.1 / 6);
        b.box({x0, 0.15, -0.1}, {x0 + 1.1 / 6, 0.4, 0.1}, i % 2 ? 0xFFE02020 : 0xFFF0F0F0, 0xFFD0D0D0);
      }
      break;
    case 20:  // a water-filled barrier
      box(0.15, 0.15, 0.0, 0.2, 0xFFE06010, 0xFFF08030);
      b.box({-0.13, 0.2, -0.13}, {0.13, 0.4, 0.13}, 0xFFF0F0F0, 0xFFE06010);
      break;
    case 21:  // a dumpster
      box(0.35, 0.25, 0.0, 0.45, 0xFF2A6A3A, 0xFF1E4E2A);
      break;
    case 28:  // a cone with a white band
      b.box({-0.075, 0.0, -0.075}, {0.075, 0.02, 0.075}, 0xFF202020, 0xFF202020);
      b.box({-0.05, 0.02, -0.05}, {0.05, 0.12, 0.05}, 0xFFF06010, 0xFFF06010);
      b.box({-0.04, 0.12, -0.04}, {0.04, 0.17, 0.04}, 0xFFF8F8F8, 0xFFF8F8F8);
      b.box({-0.025, 0.17, -0.025}, {0.025, 0.28, 0.025}, 0xFFF06010, 0xFFF06010);
      break;
    case 40:  // a wooden crate
      box(0.25, 0.25, 0.0, 0.5, 0xFF9A6A34, 0xFFB4844A);
      break;
    case 43:  // the effect's placeholder
      box(0.02, 0.02, 0.0, 0.02, 0xFFFFFFFF, 0xFFFFFFFF);
      break;
    case 44:  // the chequered line across the road
      // Two rows of 18 squares, coloured by the sum of row and column so that neighbours always
      // differ, lie 0.015 above the road.
      for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 18; ++c) {
          const double x0 = -DEMO_ROAD_HALF_WIDTH + c * (2 * DEMO_ROAD_HALF_WIDTH / 18), z0 = -0.15 + row * 0.15;
          const uint32_t colour = (row + c) % 2 ? 0xFF101010 : 0xFFF8F8F8;
          b.quad({x0, 0.015, z0 + 0.15}, {x0 + 2 * DEMO_ROAD_HALF_WIDTH / 18, 0.015, z0 + 0.15},
                 {x0 + 2 * DEMO_ROAD_HALF_WIDTH / 18, 0.015, z0}, {x0, 0.015, z0}, colour);
        }
      break;
    default: {  // the other obstacles: boxes of their own colours
      // The type's hash picks a height from 0.3 to 0.6 and a colour. The mask and the added bits
      // hold each channel between 0x40 and 0x7F, so no box is black or glaring.
      const uint32_t h = hash(static_cast<uint32_t>(type));
      box(0.3, 0.2, 0.0, 0.3 + (h % 4) * 0.1, 0xFF000000 | (h & 0x7F7F7F) | 0x404040, 0xFF808080);
      break;
    }
  }
  auto* look = new m3g::Appearance();
  return b.build(look);
}

m3g::Node* skyDome() {
  Builder b(true);
  constexpr int kSegments = 16, kRings = 8;
  constexpr double kRadius = 24.0;  // x 10 in the file, x 0.25 in the race: 60 units, inside the far plane
  for (int r = 0; r < kRings; ++r) {
    // The rings run from straight up to straight down, a full sphere, so the ground half of the
    // texture is seen below the horizon.
    const double e0 = PI / 2 - PI * r / kRings, e1 = PI / 2 - PI * (r + 1) / kRings;
    // The first column is repeated at the end with u = 4 instead of 0; joining back to the first
    // vertices would squeeze the whole texture into one segment.
    for (int s = 0; s <= kSegments; ++s) {
      const double a = 2 * PI * s / kSegments;
      const double u = 4.0 * s / kSegments;
      for (double e : {e0, e1}) {
        const V3 p{kRadius * std::cos(e) * std::cos(a), kRadius * std::sin(e), kRadius * std::cos(e) * std::sin(a)};
        // v is 0 at the top, 0.5 at the horizon and 1 at the bottom, which puts the horizon on row
        // 16 of the skyline's 32.
        b.vertex(p, 0xFFFFFFFF, u, 0.5 - e / PI);
      }
    }
    b.endStrip();
  }
  auto* dome = new m3g::Group();
  dome->addChild(b.build(new m3g::Appearance()));
  return dome;
}

// 64 x 32: the sky's gradient to the horizon, a skyline, the dark ground.
m3g::Image2D* skyline(const District& d, int seed) {
  std::vector<unsigned char> px(64 * 32 * 3);
  const auto mix = [](uint32_t a, uint32_t b, double f, int shift) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return static_cast<unsigned char>(std::lround(ca + (cb - ca) * f));
  };
  for (int x = 0; x < 64; ++x) {
    // Each building is four pixels wide and starts at a row from 12 to 17. Since the ground covers
    // everything from row 16 down, 16 and 17 leave a gap in the skyline.
    const int roof = 12 + static_cast<int>(hash(static_cast<uint32_t>(seed), static_cast<uint32_t>(x / 4)) % 6);
    for (int y = 0; y < 32; ++y) {
      uint32_t c;
      double f = 0;
      if (y >= 16)
        c = 0xFF101010, f = 0;
      else if (y >= roof)
        c = d.skyline;
      else
        c = d.sky, f = static_cast<double>(y) / 16.0;
      unsigned char* p = &px[static_cast<size_t>((y * 64 + x) * 3)];
      // Only the sky is a gradient; elsewhere `f` is 0 and the colour stays as chosen. At row 8
      // the causeway's red is halfway from 48 to 128, so 88.
      const uint32_t to = y < roof ? d.horizon : c;
      p[0] = mix(c, to, f, 16);
      p[1] = mix(c, to, f, 8);
      p[2] = mix(c, to, f, 0);
    }
  }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, 64, 32);
  image->commit(px.data());
  return image;
}

// 32 x 32: a soft vertical gradient from the sky's colour to the ground.
m3g::Image2D* environmentMap(const District& d) {
  std::vector<unsigned char> px(32 * 32 * 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Dividing by 31 makes row 0 exactly the district's horizon colour and row 31 exactly the
      // dark ground colour.
      const double f = y / 31.0;
      const uint32_t a = d.horizon, b = 0xFF202020;
      unsigned char* p = &px[static_cast<size_t>((y * 32 + x) * 3)];
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        p[c] = static_cast<unsigned char>(((a >> shift) & 0xFF) * (1 - f) + ((b >> shift) & 0xFF) * f);
      }
    }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, 32, 32);
  image->commit(px.data());
  return image;
}

// Takes over roots that nobody else holds: each gets a reference for the time of writing and is
// freed with it afterwards, so callers must not use them again. The list's order becomes the order
// in the file.
bool writeRoots(const Bundle& bundle, int id, const std::vector<m3g::Object3D*>& roots, int compression) {
  midp::array<m3g::Object3D*> list(static_cast<int>(roots.size()));
  for (size_t i = 0; i < roots.size(); ++i) {
    roots[i]->_incRef();
    list[static_cast<int>(i)] = roots[i];
  }
  const midp::array<signed char> file = m3g::M3GWriter::write(list, compression);
  for (int i = 0; i < list.length; ++i) midp::DECREF(list[i]);
  return bundle.writeResource(id, file);
}

}  // namespace

// The distinct pieces in order of first use by the circuit, the sprint and the drift circuit. A
// piece's position is its spline id and the base of its mesh numbers, so a new section early on
// can renumber later pieces and all files must then be written again.
const std::vector<DemoPiece>& demoPieces() {
  static const std::vector<DemoPiece> list = [] {
    std::vector<DemoPiece> v;
    for (const DemoTrack* t : {&demoCircuit(), &demoSprint(), &demoDriftCircuit()})
      for (const DemoSection& s : t->sections) {
        const DemoPiece p = canonical(s);
        if (std::none_of(v.begin(), v.end(), [&](const DemoPiece& q) { return samePiece(p, q); })) v.push_back(p);
      }
    return v;
  }();
  return list;
}

// Finds the section's piece and the transform that lays it on the road. Every section of the three
// demo tracks has a match; for any other, the index may be one past the last piece.
DemoSectionLayout demoSectionLayout(const DemoSection& s) {
  const DemoPiece p = canonical(s);
  const std::vector<DemoPiece>& pieces = demoPieces();
  int index = 0;
  while (index < static_cast<int>(pieces.size()) && !samePiece(pieces[static_cast<size_t>(index)], p)) ++index;
  const bool mirrored = s.turnDegrees < 0;
  // Turns the piece's +z onto the heading. For heading 0 the yaw is -90 and +z becomes +x. A
  // mirrored section uses the opposite yaw, 90, which gives -x, and the flip that follows makes it
  // +x again.
  const int yaw = mirrored ? 90 - s.headingDegrees : s.headingDegrees - 90;
  return {index, mirrored, s.x, s.z, normalisedDegrees(yaw)};
}

// All race tracks run on three layouts: the sprint for point-to-point tracks, the drift circuit
// for names with "driftmode" and the circuit for the rest, including numbers out of range.
const DemoTrack& demoTrackOf(int track) {
  const auto& records = demoTrackRecords();
  const bool open = track >= 0 && track < static_cast<int>(records.size()) &&
                    (records[static_cast<size_t>(track)].flags & TrackTable::FLAG_POINT_TO_POINT) != 0;
  if (open) return demoSprint();
  const bool drift = track >= 0 && track < static_cast<int>(records.size()) &&
                     std::strstr(resourceName(records[static_cast<size_t>(track)].dataResource), "driftmode") != nullptr;
  return drift ? demoDriftCircuit() : demoCircuit();
}

// `track` must be from 0 to 29, as nothing checks it; the first call builds all the tracks.
const std::vector<DemoPlacement>& demoPlacements(int track) { return builtTracks()[static_cast<size_t>(track)].placements; }

midp::array<signed char> demoTrackDataFile(int track) { return builtTracks()[static_cast<size_t>(track)].file; }

const std::vector<DemoSpline>& demoSplines() {
  static const std::vector<DemoSpline> list = [] {
    std::vector<DemoSpline> v;
    for (const DemoPiece& p : demoPieces()) {
      // Makes each piece's nodes and box, both divided by STRETCH so that the loader's scaling
      // brings them back to size. The fourth value of a node is the piece's rating.
      DemoSpline s{{0, 0, 0, 0}, {}};
      for (const auto& [x, z] : demoPieceNodes(p.turnDegrees, p.rating, p.length, p.endNode))
        s.nodes.push_back({toFixed(x / STRETCH), 0, toFixed(z / STRETCH), p.rating});
      double minX = 1e9, minZ = 1e9, maxX = -1e9, maxZ = -1e9;
      // Samples the centre line every unit, since a corner can reach further than its ends do. The
      // margin is added on all sides, the ends too: a straight of 100 units reaches from -2.6 to
      // 102.6 in z. Boxes of neighbours therefore overlap, which is why placements are checked
      // against earlier sections.
      for (double d : stations(p, 1.0)) {
        const PathPoint q = pathAt(p, d);
        minX = std::min(minX, q.x);
        minZ = std::min(minZ, q.z);
        maxX = std::max(maxX, q.x);
        maxZ = std::max(maxZ, q.z);
      }
      s.box[0] = toFixed((minX - BOX_MARGIN) / STRETCH);
      s.box[1] = toFixed((minZ - BOX_MARGIN) / STRETCH);
      s.box[2] = toFixed((maxX + BOX_MARGIN) / STRETCH);
      s.box[3] = toFixed((maxZ + BOX_MARGIN) / STRETCH);
      v.push_back(s);
    }
    return v;
  }();
  return list;
}

bool writeRaceTracks(const Bundle& bundle) {
  // The layouts are checked before anything is written, so a mismatch leaves the bundle untouched.
  if (!checkFrames(demoCircuit(), "the circuit") || !checkFrames(demoSprint(), "the sprint") ||
      !checkFrames(demoDriftCircuit(), "the drift circuit"))
    return false;
  bool ok = true;
  const std::vector<DemoEnvironment>& environments = demoEnvironments();
  for (size_t e = 0; e < environments.size(); ++e) {
    // A failed write clears `ok` but does not stop the rest, whereas a track that could not be
    // built ends the function at once.
    ok &= writeRoots(bundle, environments[e].model, {districtWorld(static_cast<int>(e))}, m3g::M3GWriter::ZLIB);
    ok &= writeRoots(bundle, environments[e].skyTexture, {skyline(kDistricts[e], static_cast<int>(e))},
                     m3g::M3GWriter::STORED);
    ok &= writeRoots(bundle, environments[e].map, {environmentMap(kDistricts[e])}, m3g::M3GWriter::STORED);
  }
  for (int t = 0; t < TRACK_COUNT; ++t) {
    const Built& b = builtTracks()[static_cast<size_t>(t)];
    if (!b.ok) return fail("the track data of track %d could not be made", t);
    ok &= bundle.writeResource(demoTrackRecords()[static_cast<size_t>(t)].dataResource, b.file);
  }
  // "objects.m3g": the obstacles 19-41, the effect 43 and the line 44, in
  // the order of their merged ids.
  std::vector<m3g::Object3D*> objects;
  // Type 42 has no root, so positions shift behind it: 41 is root 22, 43 is root 23 and 44 is root
  // 24, 25 roots in all.
  for (int type = 19; type <= 44; ++type)
    if (type != 42) objects.push_back(objectModel(type));
  ok &= writeRoots(bundle, 57, objects, m3g::M3GWriter::STORED);
  std::vector<m3g::Object3D*> skies;
  // Five equal domes; the districts' skies differ through the skyline textures written above.
  for (int i = 0; i < 5; ++i) skies.push_back(skyDome());
  ok &= writeRoots(bundle, 63, skies, m3g::M3GWriter::STORED);
  return ok;
}

}  // namespace demodata

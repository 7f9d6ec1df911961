// The demo cars' 3D files: one chassis file per car record (sport coupés,
// hatchbacks and saloons, the police saloon, the civilian hatchback, lorry,
// saloon, SUV, taxi, van and estate), "animrig_car.m3g", "wheels.m3g",
// "fx.m3g" (the car shadow, the police light bar and placeholders) and the
// car textures. Everything is built from extruded side profiles with flat
// faces; each face samples one column of the texture atlas, so the paint
// and the lighting tint multiply plain greys.
#include "Cars3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "Anim3D.h"
#include "Areas.h"
#include "GameTables.h"
#include "RaceFx.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace demodata {

namespace {

// ---- The texture atlas ----

// Texture coordinates of a region: u0..u1 across, v0..v1 down.
struct UvRect {
  float u0, v0, u1, v1;
};

constexpr int kAtlasW = 128;
constexpr int kAtlasH = 64;

// Texel columns (first, last) of each region.
struct Column {
  int first, last;
};
constexpr Column kTop{0, 15}, kSide{16, 31}, kFront{32, 47}, kGlass{48, 55}, kTrim{56, 63}, kHead{64, 71},
    kTail{72, 79}, kBarRed{80, 87}, kBarBlue{88, 95}, kBlob{96, 127};

UvRect uv(Column c) {
  // Inside the column by half a texel, so that filtering stays within it.
  return {(static_cast<float>(c.first) + 1.0f) / kAtlasW, 1.0f / kAtlasH, (static_cast<float>(c.last)) / kAtlasW,
          (kAtlasH - 1.0f) / kAtlasH};
}

// ---- Geometry ----

struct V3 {
  float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A point of a side profile: (z, y).
struct P2 {
  float z, y;
};
using Profile = std::vector<P2>;
using FaceUv = std::function<UvRect(V3 normal)>;

// Flat-shaded faces collected into one mesh: positions, byte normals and
// texture coordinates, one strip per face.
class MeshBuilder {
 public:
  // A convex face, its corners in either order, drawn towards `normal`.
  void face(std::vector<V3> pts, V3 normal, UvRect r) {
    if (pts.size() < 3) return;
    if (dot(cross(pts[1] - pts[0], pts[2] - pts[0]), normal) < 0.0f) std::reverse(pts.begin(), pts.end());
    // The face's own axes for its texture coordinates.
    V3 a, b;
    if (std::fabs(normal.y) > 0.7f) {
      a = {1, 0, 0};
      b = {0, 0, 1};
    } else if (std::fabs(normal.x) > 0.7f) {
      a = {0, 0, 1};
      b = {0, 1, 0};
    } else {
      a = {1, 0, 0};
      b = {0, 1, 0};
    }
    float amin = 1e9f, amax = -1e9f, bmin = 1e9f, bmax = -1e9f;
    for (const V3& p : pts) {
      amin = std::min(amin, dot(p, a));
      amax = std::max(amax, dot(p, a));
      bmin = std::min(bmin, dot(p, b));
      bmax = std::max(bmax, dot(p, b));
    }
    const float len = std::sqrt(dot(normal, normal));
    // Zigzag over the convex polygon: 0, 1, n-1, 2, n-2, ...
    std::vector<int> order;
    int lo = 1, hi = static_cast<int>(pts.size()) - 1;
    order.push_back(0);
    while (lo <= hi) {
      order.push_back(lo++);
      if (lo <= hi) order.push_back(hi--);
    }
    for (int i : order) {
      const V3& p = pts[static_cast<size_t>(i)];
      positions.insert(positions.end(), {p.x, p.y, p.z});
      normals.insert(normals.end(), {static_cast<signed char>(std::lround(127.0f * normal.x / len)),
                                     static_cast<signed char>(std::lround(127.0f * normal.y / len)),
                                     static_cast<signed char>(std::lround(127.0f * normal.z / len))});
      const float s = amax > amin ? (dot(p, a) - amin) / (amax - amin) : 0.5f;
      const float t = bmax > bmin ? (dot(p, b) - bmin) / (bmax - bmin) : 0.5f;
      texCoords.insert(texCoords.end(), {r.u0 + s * (r.u1 - r.u0), r.v1 - t * (r.v1 - r.v0)});
    }
    strips.push_back(static_cast<int>(order.size()));
  }

  // The profile (z, y) extruded along x from x0 to x1: both ends and every
  // edge's band, the texture region chosen by each face's normal.
  void prism(const Profile& profile, float x0, float x1, const FaceUv& look) {
    const size_t n = profile.size();
    if (n < 3) return;
    float cz = 0, cy = 0;
    for (const P2& p : profile) {
      cz += p.z / static_cast<float>(n);
      cy += p.y / static_cast<float>(n);
    }
    std::vector<V3> left, right;
    for (const P2& p : profile) {
      left.push_back({x0, p.y, p.z});
      right.push_back({x1, p.y, p.z});
    }
    face(left, {-1, 0, 0}, look({-1, 0, 0}));
    face(right, {1, 0, 0}, look({1, 0, 0}));
    for (size_t i = 0; i < n; ++i) {
      const P2& p = profile[i];
      const P2& q = profile[(i + 1) % n];
      float nz = q.y - p.y, ny = -(q.z - p.z);
      // Away from the centre.
      const float mz = (p.z + q.z) / 2 - cz, my = (p.y + q.y) / 2 - cy;
      if (nz * mz + ny * my < 0) {
        nz = -nz;
        ny = -ny;
      }
      if (nz == 0.0f && ny == 0.0f) continue;
      const V3 normal{0, ny, nz};
      face({{x0, p.y, p.z}, {x1, p.y, p.z}, {x1, q.y, q.z}, {x0, q.y, q.z}}, normal, look(normal));
    }
  }

  void box(V3 lo, V3 hi, const FaceUv& look) {
    prism({{lo.z, lo.y}, {hi.z, lo.y}, {hi.z, hi.y}, {lo.z, hi.y}}, lo.x, hi.x, look);
  }

  // A mesh of everything collected (count 0), with its own plain appearance.
  m3g::Mesh* build(int userId, m3g::Appearance* appearance) const {
    const int count = static_cast<int>(positions.size() / 3);
    auto* vb = new m3g::VertexBuffer();
    auto* pos = new m3g::VertexArray(count, 3, m3g::VertexArray::FLOAT);
    pos->set(0, count, positions.data());
    vb->setPositions(pos, 1.0f, static_cast<const float*>(nullptr));
    auto* nrm = new m3g::VertexArray(count, 3, m3g::VertexArray::BYTE);
    nrm->set(0, count, normals.data());
    vb->setNormals(nrm);
    auto* tex = new m3g::VertexArray(count, 2, m3g::VertexArray::FLOAT);
    tex->set(0, count, texCoords.data());
    vb->setTexCoords(0, tex, 1.0f, static_cast<const float*>(nullptr));
    midp::array<int> lengths(static_cast<int>(strips.size()));
    for (size_t i = 0; i < strips.size(); ++i) lengths[static_cast<int>(i)] = strips[i];
    auto* mesh = new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), appearance);
    mesh->m_userID = userId;
    return mesh;
  }

  std::vector<float> positions;
  std::vector<signed char> normals;
  std::vector<float> texCoords;
  std::vector<int> strips;
};

FaceUv solid(Column c) {
  return [c](V3) { return uv(c); };
}

// Paint: the top, sides and ends each a grey of their own.
UvRect paintOf(V3 n) {
  if (n.y > 0.5f * std::sqrt(dot(n, n))) return uv(kTop);
  if (std::fabs(n.x) > 0.5f * std::sqrt(dot(n, n))) return uv(kSide);
  return uv(kFront);
}

// ---- Car shapes ----

CarShape shape(const char* name, float length, float width, float waistRear, float waistFront, float roof,
               float cabinRear, float roofRear, float roofFront, float cabinFront) {
  return {name, length, width, -1.8f, waistRear, waistFront, roof, cabinRear, roofRear, roofFront, cabinFront};
}

CarShape coupe(float j) { return shape("coupe", 21 + j, 9, 4.4f, 3.2f, 7.6f + 0.2f * j, -12, -7, 2, 8); }
CarShape hatchback(float j) { return shape("hatchback", 18 + j, 8.6f, 4.6f, 3.8f, 10 + 0.2f * j, -17.6f, -16, 1, 7); }
CarShape saloon(float j) { return shape("saloon", 23 + j, 9, 4.8f, 4.0f, 9 + 0.2f * j, -12, -7, 4, 10); }
CarShape van() { return shape("van", 23, 9.6f, 5.0f, 4.6f, 15, -22.8f, -22.5f, 11, 17); }

// The lower body: nose and tail rounded off, the waist rising to the rear.
Profile lowerBody(const CarShape& s, float sill) {
  const float L = s.length;
  return {{-L, sill},
          {L, sill},
          {L, sill + 0.55f * (s.waistFront - sill)},
          {L - 5, s.waistFront},
          {-L + 2, s.waistRear},
          {-L, s.waistRear - 0.8f}};
}

float waistAt(const CarShape& s, float z) {
  const float z0 = -s.length + 2, z1 = s.length - 5;
  const float t = std::min(1.0f, std::max(0.0f, (z - z0) / (z1 - z0)));
  return s.waistRear + t * (s.waistFront - s.waistRear);
}

Profile cabin(const CarShape& s) {
  return {{s.cabinRear, waistAt(s, s.cabinRear) - 0.2f},
          {s.cabinFront, waistAt(s, s.cabinFront) - 0.2f},
          {s.roofFront, s.roof},
          {s.roofRear, s.roof}};
}

// The cabin's glass band: the cabin below the roof line, a little outside it.
Profile glass(const CarShape& s) {
  const float top = s.roof - 0.8f;
  const float wr = waistAt(s, s.cabinRear), wf = waistAt(s, s.cabinFront);
  auto along = [top](float z0, float y0, float z1, float y1) { return z0 + (z1 - z0) * (top - y0) / (y1 - y0); };
  const float e = 0.15f;
  return {{s.cabinRear - e, wr + 0.4f},
          {s.cabinFront + e, wf + 0.4f},
          {along(s.cabinFront, wf, s.roofFront, s.roof) + e, top},
          {along(s.cabinRear, wr, s.roofRear, s.roof) - e, top}};
}

// The coarse hull of the whole car, for the low level of detail.
Profile hull(const CarShape& s, float sill) {
  const float L = s.length;
  return {{-L, sill},
          {L, sill},
          {L, s.waistFront},
          {s.cabinFront, waistAt(s, s.cabinFront)},
          {s.roofFront, s.roof},
          {s.roofRear, s.roof},
          {s.cabinRear, waistAt(s, s.cabinRear)},
          {-L, s.waistRear}};
}

m3g::Group* locator(int userId, float x, float y, float z) {
  auto* g = new m3g::Group();
  g->m_userID = userId;
  g->setTranslation(x, y, z);
  return g;
}

// A group holding one box mesh, the footprint the game measures.
m3g::Group* footprint(int userId, float halfWidth, float halfLength, float y0, float y1, m3g::Appearance* a) {
  auto* g = new m3g::Group();
  g->m_userID = userId;
  MeshBuilder b;
  b.box({-halfWidth, y0, -halfLength}, {halfWidth, y1, halfLength}, solid(kTrim));
  g->addChild(b.build(0, a));
  return g;
}

// The two mirrored side panels of a vinyl decal: one quarter of a vinyl
// texture (its top 128 of 512 texels) across each side.
m3g::Mesh* decal(int userId, const CarShape& s, float x, m3g::Appearance* a) {
  MeshBuilder b;
  const float L = s.length - 4, y0 = s.sill + 0.6f, y1 = std::min(s.waistRear, s.waistFront) - 0.5f;
  const UvRect quarter{0.0f, 0.0f, 1.0f, 0.25f};
  b.face({{x, y0, -L}, {x, y0, L}, {x, y1, L}, {x, y1, -L}}, {1, 0, 0}, quarter);
  b.face({{-x, y0, -L}, {-x, y0, L}, {-x, y1, L}, {-x, y1, -L}}, {-1, 0, 0}, quarter);
  return b.build(userId, a);
}

m3g::Mesh* spoiler(int userId, int kind, const CarShape& s, m3g::Appearance* a) {
  MeshBuilder b;
  const float L = s.length, W = s.width - 1.2f, y = s.waistRear;
  const FaceUv paint = paintOf;
  if (kind == 0) {
    b.box({-W, y, -L}, {W, y + 0.5f, -L + 1.5f}, paint);
  } else {
    const float h = kind == 1 ? 2.4f : 4.4f;
    for (float side : {-1.0f, 1.0f})
      b.box({side * (W - 2.5f) - 0.3f, y, -L + 1.0f}, {side * (W - 2.5f) + 0.3f, y + h, -L + 2.0f}, paint);
    b.box({-W, y + h, -L - 0.5f}, {W, y + h + 0.45f, -L + 2.6f}, paint);
  }
  return b.build(userId, a);
}

}  // namespace

CarShape demoCarShape(int car) {
  if (car >= 0 && car < DEMO_BUYABLE_CARS) {
    const float j = static_cast<float>(car % 5) * 0.4f - 0.8f;
    switch (car % 3) {
      case 0:
        return coupe(j);
      case 1:
        return hatchback(j);
      default:
        return saloon(j);
    }
  }
  if (car == DEMO_POLICE_CAR) return saloon(0.5f);
  switch (car - DEMO_POLICE_CAR - 1) {
    case 0:  // hatchback
      return hatchback(0);
    case 1: {  // lorry: a tall van, cab forward
      CarShape s = van();
      s.roof = 16;
      s.length = 24;
      return s;
    }
    case 2:  // saloon
      return saloon(0);
    case 3: {  // SUV: a tall hatchback
      CarShape s = hatchback(2);
      s.roof = 12.5f;
      s.width = 9.4f;
      return s;
    }
    case 4:  // taxi
      return saloon(0.3f);
    case 5:  // van
      return van();
    default: {  // estate: a saloon's cabin to the tail
      CarShape s = saloon(0);
      s.cabinRear = -22.6f;
      s.roofRear = -21;
      return s;
    }
  }
}

m3g::Group* buildChassis(int car) {
  const CarShape s = demoCarShape(car);
  const float L = s.length, W = s.width, cw = W * 0.82f;
  auto* look = new m3g::Appearance();
  auto* root = new m3g::Group();
  root->m_userID = 1;
  auto add = [root](m3g::Node* n) { root->addChild(n); };

  // 22: the body (a group: the spoiler hangs in it); 127: its coarse hull.
  MeshBuilder body;
  body.prism(lowerBody(s, s.sill), -W, W, paintOf);
  body.prism(cabin(s), -cw, cw, paintOf);
  auto* bodyGroup = new m3g::Group();
  bodyGroup->m_userID = 22;
  bodyGroup->addChild(body.build(0, look));
  add(bodyGroup);
  MeshBuilder low;
  low.prism(hull(s, s.sill), -W, W, paintOf);
  add(low.build(127, look));
  // 25 and 126: the body kit's wider, lower body (arches and skirts) around
  // the plain one, its waist a little above, so that no faces coincide; the
  // plain body's cabin stays on top.
  CarShape k = s;
  k.waistRear += 0.06f;
  k.waistFront += 0.06f;
  MeshBuilder kit;
  kit.prism(lowerBody(k, s.sill - 0.6f), -W - 0.8f, W + 0.8f, paintOf);
  add(kit.build(25, look));
  MeshBuilder kitLow;
  kitLow.prism(lowerBody(k, s.sill - 0.6f), -W - 0.8f, W + 0.8f, paintOf);
  add(kitLow.build(126, look));

  // 20: the glass.
  MeshBuilder glassBand;
  glassBand.prism(glass(s), -cw - 0.15f, cw + 0.15f, solid(kGlass));
  add(glassBand.build(20, look));
  // 21: head and tail lights.
  MeshBuilder lights;
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (W - 2.5f);
    lights.box({x - 1.5f, s.waistFront - 1.7f, L - 0.3f}, {x + 1.5f, s.waistFront - 0.7f, L + 0.15f}, solid(kHead));
    lights.box({x - 1.5f, s.waistRear - 1.8f, -L - 0.15f}, {x + 1.5f, s.waistRear - 0.9f, -L + 0.3f}, solid(kTail));
  }
  add(lights.build(21, look));
  // 23 and 129: bumpers, plain and body kit.
  MeshBuilder bumpers, kitBumpers;
  for (float end : {-1.0f, 1.0f}) {
    const float z0 = end * (L - 0.5f), z1 = end * (L + 0.8f), k1 = end * (L + 1.6f);
    bumpers.box({-W - 0.2f, s.sill + 0.2f, std::min(z0, z1)}, {W + 0.2f, s.sill + 2.0f, std::max(z0, z1)},
                solid(kTrim));
    kitBumpers.box({-W - 0.9f, s.sill - 0.4f, std::min(z0, k1)}, {W + 0.9f, s.sill + 2.4f, std::max(z0, k1)},
                   solid(kTrim));
  }
  add(bumpers.build(23, look));
  add(kitBumpers.build(129, look));
  // 24: mirrors and the grille.
  MeshBuilder trim;
  const float mirrorZ = s.cabinFront - 1.2f, mirrorY = waistAt(s, mirrorZ) + 0.8f;
  for (float side : {-1.0f, 1.0f})
    trim.box({side * (cw + 0.9f) - 0.45f, mirrorY, mirrorZ - 0.6f}, {side * (cw + 0.9f) + 0.45f, mirrorY + 0.8f, mirrorZ + 0.6f},
             solid(kTrim));
  trim.box({-W + 4.5f, s.sill + 2.1f, L - 0.2f}, {W - 4.5f, s.waistFront - 1.8f, L + 0.1f}, solid(kTrim));
  add(trim.build(24, look));
  // 128 and 130: the vinyl decal shells.
  add(decal(128, s, W + 0.05f, look));
  add(decal(130, s, W + 0.85f, look));
  // The spoilers.
  for (int k = 0; k < 3; ++k) add(spoiler(DEMO_SPOILER_IDS[k], k, s, look));

  // Locators.
  add(locator(36, 0, 3.0f, 0));                                  // base height
  add(locator(27, W - 2.5f, s.waistRear - 1.3f, -L - 0.2f));    // brake lights
  add(locator(29, W - 2.5f, s.waistFront - 1.2f, L + 0.2f));    // headlights
  add(locator(30, -(W - 4), s.sill + 0.8f, -L - 0.6f));         // exhausts
  add(locator(31, W - 4, s.sill + 0.8f, -L - 0.6f));
  // Wheels; one car has no front wheel locator (views aimed at it fall back).
  if (car != DEMO_CAR_WITHOUT_LOCATOR_32) add(locator(32, W - 0.9f, -1.9f, L - 7));
  add(locator(34, W - 0.9f, -1.9f, -L + 7));
  add(locator(132, W - 0.1f, -1.9f, L - 7));                    // wheels with the body kit
  add(locator(134, W - 0.1f, -1.9f, -L + 7));
  // Footprints: the plain car with its bumpers, and the body kit's.
  add(footprint(37, W + 0.2f, L + 0.8f, s.sill, s.waistFront, look));
  add(footprint(238, W + 0.9f, L + 1.6f, s.sill - 0.6f, s.waistFront, look));
  return root;
}

// ---- The rig ----

namespace {

struct Pose {
  float yaw, pitch, roll;  // degrees
};

// The body's pose at fraction f of car-rig clip c.
Pose rigPose(int c, float f) {
  const float bump = std::sin(f * 3.14159265f);
  switch (c) {
    case 16:
      return {0, 0, 8 * bump};
    case 18:
      return {0, 0, -8 * bump};
    case 20:
      return {360 * f, 0, 4 * bump};
    case 21:
      return {-360 * f, 0, -4 * bump};
    case 50:
      return {30 * bump, 0, 0};
    case 51:
      return {-30 * bump, 0, 0};
    case 15:
      return {0, -10 * bump, 0};
    case 22:
    case 24:
      return {20 * bump, 0, 6 * bump};
    case 27:
    case 28:
      return {-20 * bump, 0, -6 * bump};
    default:
      return {0, 6 * bump, 0};
  }
}

// Quaternion (x, y, z, w) of yaw about y, then pitch about x, then roll about z.
std::vector<float> quat(const Pose& p) {
  const float d = 3.14159265f / 360.0f;
  const float cy = std::cos(p.yaw * d), sy = std::sin(p.yaw * d);
  const float cp = std::cos(p.pitch * d), sp = std::sin(p.pitch * d);
  const float cr = std::cos(p.roll * d), sr = std::sin(p.roll * d);
  // qy * qp
  const float x1 = cy * sp, y1 = sy * cp, z1 = -sy * sp, w1 = cy * cp;
  // * qr
  return {x1 * cr + y1 * sr, y1 * cr - x1 * sr, w1 * sr + z1 * cr, w1 * cr - z1 * sr};
}

struct Key {
  int time;
  std::vector<float> value;
};

m3g::AnimationTrack* track(int property, int interpolation, const std::vector<Key>& keys,
                           m3g::AnimationController* controller) {
  auto* seq = new m3g::KeyframeSequence();
  const int components = static_cast<int>(keys.front().value.size());
  seq->setKeyframeSize(static_cast<int>(keys.size()), components);
  seq->setInterpolation(interpolation);
  for (size_t i = 0; i < keys.size(); ++i) {
    midp::array<float> v(components);
    for (int k = 0; k < components; ++k) v[k] = keys[i].value[static_cast<size_t>(k)];
    seq->setKeyframe(static_cast<int>(i), keys[i].time, v);
  }
  seq->setValidRange(0, static_cast<int>(keys.size()) - 1);
  seq->setDuration(keys.back().time + 1);
  seq->m_repeatMode = m3g::KeyframeSequence::CONSTANT;
  auto* t = new m3g::AnimationTrack();
  t->setKeyframeSequence(seq);
  t->setController(controller);
  t->setProperty(property);
  return t;
}

}  // namespace

m3g::Group* buildCarRig() {
  auto* root = new m3g::Group();
  root->m_userID = 10;
  auto* body = new m3g::Group();
  body->m_userID = 12;
  auto* shadow = new m3g::Group();
  shadow->m_userID = 13;
  root->addChild(body);
  root->addChild(shadow);

  const std::vector<float> rest{0, 0, 0, 1};
  std::vector<Key> bodyTurn{{0, rest}}, shadowTurn{{0, rest}}, bodyMove{{0, {0, 0, 0}}}, shadowMove{{0, {0, 0, 0}}};
  for (int c = 0; c < DEMO_CLIP_COUNT; ++c) {
    if (!isCarRigClip(c)) continue;
    const DemoClip clip = demoClip(c);
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
      const float f = static_cast<float>(i) / steps;
      const int t = clip.startMs() + (clip.endMs() - clip.startMs()) * i / steps;
      const Pose p = rigPose(c, f);
      bodyTurn.push_back({t, quat(p)});
      shadowTurn.push_back({t, quat({p.yaw, 0, 0})});
      const float lift = isCarRigShotClip(c) ? 0.6f * std::sin(f * 3.14159265f) : 0.0f;
      bodyMove.push_back({t, {0, lift, 0}});
      shadowMove.push_back({t, {0, 0, 0.3f * std::sin(f * 3.14159265f)}});
    }
    // Back to rest at once after the clip (a full turn ends where it began).
    bodyTurn.push_back({clip.endMs() + 1, rest});
    shadowTurn.push_back({clip.endMs() + 1, rest});
  }
  auto* controller = new m3g::AnimationController();
  body->addAnimationTrack(track(m3g::AnimationProperty::TRANSLATION, m3g::KeyframeSequence::LINEAR, bodyMove, controller));
  body->addAnimationTrack(track(m3g::AnimationProperty::ORIENTATION, m3g::KeyframeSequence::SLERP, bodyTurn, controller));
  shadow->addAnimationTrack(
      track(m3g::AnimationProperty::TRANSLATION, m3g::KeyframeSequence::LINEAR, shadowMove, controller));
  shadow->addAnimationTrack(
      track(m3g::AnimationProperty::ORIENTATION, m3g::KeyframeSequence::SLERP, shadowTurn, controller));
  return root;
}

// ---- Wheels ----

m3g::Group* buildWheels() {
  auto* root = new m3g::Group();
  root->m_userID = 1000;
  auto* look = new m3g::Appearance();
  // Texture columns of the wheel textures (64 x 32): tyre, then rim.
  const UvRect tyre{1.0f / 64, 1.0f / 32, 31.0f / 64, 31.0f / 32}, rim{33.0f / 64, 1.0f / 32, 63.0f / 64, 31.0f / 32};
  for (int k = 0; k < 5; ++k) {
    const int sides = 12 + 2 * k;
    const float r = 3.3f, rimR = 2.0f + 0.15f * static_cast<float>(k == 4 ? 0 : 4 - k), w = 1.2f;
    Profile tread;
    for (int i = 0; i < sides; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
      tread.push_back({r * std::cos(a), r * std::sin(a)});
    }
    MeshBuilder b;
    b.prism(tread, -w, w, [tyre](V3) { return tyre; });
    // The rims, standing a little proud of both sidewalls, and a hub.
    for (float side : {-1.0f, 1.0f}) {
      std::vector<V3> disc;
      for (int i = 0; i < sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        disc.push_back({side * (w + 0.05f), rimR * std::sin(a), rimR * std::cos(a)});
      }
      b.face(disc, {side, 0, 0}, rim);
      // Clear of the sidewall and the rim, so that no faces coincide.
      const float hub = 0.5f + 0.2f * static_cast<float>(k);
      b.box({side > 0 ? w + 0.1f : -w - 0.6f, -hub, -hub}, {side > 0 ? w + 0.6f : -w - 0.1f, hub, hub},
            [rim](V3) { return rim; });
    }
    root->addChild(b.build(DEMO_WHEEL_IDS[k], look));
  }
  return root;
}

// ---- Textures ----

m3g::Image2D* buildCarTexture(int resource) {
  const bool wheel = resource == 326 || resource == 327;
  const int w = wheel ? 64 : kAtlasW, h = wheel ? 32 : kAtlasH;
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
  auto put = [&](int x, int y, unsigned int argb) {
    unsigned char* p = &px[static_cast<size_t>((y * w + x) * 4)];
    p[0] = static_cast<unsigned char>(argb >> 16);
    p[1] = static_cast<unsigned char>(argb >> 8);
    p[2] = static_cast<unsigned char>(argb);
    p[3] = static_cast<unsigned char>(argb >> 24);
  };
  auto grey = [](int g) { return 0xFF000000u | static_cast<unsigned int>(g * 0x010101); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned int c;
      if (wheel) {
        const int ring = (y % 8 == 0) ? 0x20 : 0;
        c = x < 32 ? grey(0x2C) : grey((resource == 326 ? 0xD8 : 0xB4) - ring);
      } else if (x <= kFront.last) {
        int g = x <= kTop.last ? 0xF4 : x <= kSide.last ? 0xE0 : 0xCC;
        if (resource == 163 && ((x + y) / 4) % 2 == 0) g -= 0x30;          // the locked car's hatching
        if (resource == 297 && ((x + y) / 2 + (x - y + 64) / 2) % 2 == 0) g -= 0x18;  // the spoilers' weave
        if (resource != 163 && resource != 111 && y == 20 + resource % 16) g -= 0x14;  // a pinstripe
        c = grey(g);
      } else if (x <= kGlass.last) {
        c = 0xFF283038u;
      } else if (x <= kTrim.last) {
        c = grey(0x3A);
      } else if (x <= kHead.last) {
        c = 0xFFFFF8E0u;
      } else if (x <= kTail.last) {
        c = 0xFFD02018u;
      } else if (x <= kBarRed.last) {
        c = 0xFFFF2020u;
      } else if (x <= kBarBlue.last) {
        c = 0xFF2040FFu;
      } else {
        // The shadow blob: dark, fading out towards the edges.
        const float dx = (static_cast<float>(x) + 0.5f - 112.0f) / 16.0f, dy = (static_cast<float>(y) + 0.5f - 32.0f) / 32.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const int alpha = d >= 1.0f ? 0 : static_cast<int>(200.0f * (1.0f - d * d));
        c = static_cast<unsigned int>(alpha) << 24 | 0x101010u;
      }
      put(x, y, c);
    }
  }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, w, h);
  image->commit(px.data());
  return image;
}

// ---- Effects ----

namespace {

// The race's car effects: 0 brake lights, 1-8 the race markers, 10
// headlights, 11 the health bar, 12 the sparks, 13 and 19 the boost's big
// flame and jets, 14-18 the nitro flames of levels 0-4, 21, 24 and 25 the
// player's tyre smoke, 22 and 23 the slipstream's streaks and burst
// (RaceFx.cpp); null for the other roots.
m3g::Node* carEffectRoot(int i) {
  if (i == 0) return buildBrakeLightGlow();
  if (i >= 1 && i <= 8) return buildRaceMarker(i - 1);
  if (i == 10) return buildHeadlightGlow();
  if (i == 11) return buildHealthBar();
  if (i == 12) return buildSparkBurst();
  if (i == 13) return buildBigFlame();
  if (i == 19) return buildBoostJets();
  if (i == 22) return buildSlipstreamStreaks();
  if (i == 23) return buildSlipstreamBurst();
  if (i >= 14 && i <= 18) {
    // Told apart by their user ids.
    m3g::Node* flame = buildNitroFlame();
    flame->m_userID = 2000 + i;
    return flame;
  }
  if (i == 21) return buildSmokePuff(1);
  if (i == 24) return buildSmokePuff(0);
  if (i == 25) return buildSmokePuff(2);
  return nullptr;
}

}  // namespace

midp::array<m3g::Object3D*> buildFx() {
  constexpr int kRoots = 26;
  midp::array<m3g::Object3D*> roots(kRoots);
  auto* look = new m3g::Appearance();
  look->_incRef();
  for (int i = 0; i < kRoots; ++i) {
    m3g::Node* n;
    if (i == 20) {
      // The car shadow: a soft blob under the car, just above the ground.
      MeshBuilder b;
      b.face({{-11, 0.3f, -25}, {11, 0.3f, -25}, {11, 0.3f, 25}, {-11, 0.3f, 25}}, {0, 1, 0}, uv(kBlob));
      n = b.build(20, look);
    } else if (i == 9) {
      // The police light bar: red and blue halves flashing in turn over clip
      // 0, on a dark base; placed on the police saloon's roof.
      const CarShape s = demoCarShape(DEMO_POLICE_CAR);
      auto* bar = new m3g::Group();
      bar->m_userID = 9;
      bar->setTranslation(0, (s.roof + 0.05f) * 0.1f, (s.roofRear + s.roofFront) * 0.05f);
      MeshBuilder base, red, blue;
      base.box({-4.5f, 0, -1}, {4.5f, 0.5f, 1}, solid(kTrim));
      red.box({-4.2f, 0.5f, -0.8f}, {-0.2f, 1.4f, 0.8f}, solid(kBarRed));
      blue.box({0.2f, 0.5f, -0.8f}, {4.2f, 1.4f, 0.8f}, solid(kBarBlue));
      bar->addChild(base.build(0, look));
      m3g::Mesh* r = red.build(0, look);
      m3g::Mesh* b = blue.build(0, look);
      const DemoClip loop = demoClip(0);
      const int half = (loop.startMs() + loop.endMs()) / 2;
      auto* controller = new m3g::AnimationController();
      r->addAnimationTrack(track(m3g::AnimationProperty::VISIBILITY, m3g::KeyframeSequence::STEP,
                                 {{loop.startMs(), {1}}, {half, {0}}, {loop.endMs(), {1}}}, controller));
      b->addAnimationTrack(track(m3g::AnimationProperty::VISIBILITY, m3g::KeyframeSequence::STEP,
                                 {{loop.startMs(), {0}}, {half, {1}}, {loop.endMs(), {0}}}, controller));
      bar->addChild(r);
      bar->addChild(b);
      n = bar;
    } else if (m3g::Node* effect = carEffectRoot(i)) {
      n = effect;
    } else {
      auto* g = new m3g::Group();
      g->m_userID = 2000 + i;
      n = g;
    }
    n->_incRef();
    roots[i] = n;
  }
  midp::DECREF(look);
  return roots;
}

// ---- Vinyls ----

m3g::Image2D* buildVinylTexture(int resource) {
  constexpr int w = 128, h = 512;
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4), 0);
  const unsigned int colours[4] = {0xFFFFFFFFu, 0xFF181818u, 0xFFE02020u, 0xFFF0C020u};
  const unsigned int colour = colours[(resource - 310) & 3];
  for (int k = 0; k < 4; ++k) {
    const int index = 4 * (resource - 310) + k;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < w; ++x) {
        bool on = false;
        switch (index % 4) {
          case 0:  // two stripes along the car
            on = (y >= 36 && y < 54) || (y >= 70 && y < 88);
            break;
          case 1:  // flames licking back from the front
            on = x > 60 + static_cast<int>(30.0 * std::sin(y * 0.21)) + std::abs(y - 64) / 2;
            break;
          case 2:  // a chequered band
            on = y >= 44 && y < 84 && ((x / 10 + (y - 44) / 10) % 2 == 0);
            break;
          default: {  // a number in a roundel
            const int dx = x - 64, dy = y - 64;
            const bool ring = dx * dx + dy * dy < 50 * 50 && dx * dx + dy * dy > 42 * 42;
            const int digit = index % 10;
            // Seven segments in a 30 x 56 box at (49, 36), strokes 8 wide.
            const bool seg[7] = {digit != 1 && digit != 4,                              // top
                                 digit != 5 && digit != 6,                              // top right
                                 digit != 2,                                            // bottom right
                                 digit != 1 && digit != 4 && digit != 7,                // bottom
                                 digit == 0 || digit == 2 || digit == 6 || digit == 8,  // bottom left
                                 digit != 1 && digit != 2 && digit != 3 && digit != 7,  // top left
                                 digit > 1 && digit != 7};                              // middle
            const int bx = x - 49, by = y - 36;
            bool d = false;
            if (bx >= 0 && bx < 30 && by >= 0 && by < 56) {
              d = (seg[0] && by < 8) || (seg[3] && by >= 48) || (seg[6] && by >= 24 && by < 32) ||
                  (seg[1] && bx >= 22 && by < 28) || (seg[2] && bx >= 22 && by >= 28) ||
                  (seg[5] && bx < 8 && by < 28) || (seg[4] && bx < 8 && by >= 28);
            }
            on = ring || d;
          }
        }
        if (!on) continue;
        unsigned char* p = &px[static_cast<size_t>(((128 * k + y) * w + x) * 4)];
        p[0] = static_cast<unsigned char>(colour >> 16);
        p[1] = static_cast<unsigned char>(colour >> 8);
        p[2] = static_cast<unsigned char>(colour);
        p[3] = 0xFF;
      }
    }
  }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, w, h);
  image->commit(px.data());
  return image;
}

// ---- Effect templates ----

namespace {

m3g::Appearance* blended(int blending) {
  auto* a = new m3g::Appearance();
  a->setLayer(1);
  auto* mode = new m3g::CompositingMode();
  mode->setBlending(blending);
  mode->setDepthWriteEnable(false);
  a->setCompositingMode(mode);
  return a;
}

// A quad in the x-y plane facing +z, of one colour.
m3g::Mesh* quadMesh(float w, float h, unsigned int argb, m3g::Appearance* a, float x0 = 0.0f) {
  MeshBuilder b;
  const float left = x0 < 0.0f ? x0 : -w / 2, right = x0 < 0.0f ? x0 + w : w / 2;
  b.face({{left, -h / 2, 0}, {right, -h / 2, 0}, {right, h / 2, 0}, {left, h / 2, 0}}, {0, 0, 1}, {0, 0, 1, 1});
  m3g::Mesh* m = b.build(0, a);
  m->getVertexBuffer()->setDefaultColor(static_cast<int>(argb));
  return m;
}

m3g::Node* glow(unsigned int argb, float facing) {
  auto* g = new m3g::Group();
  m3g::Mesh* m = quadMesh(3.6f, 1.6f, argb, blended(m3g::CompositingMode::ALPHA_ADD));
  if (facing < 0) m->setOrientation(180, 0, 1, 0);
  m->setTranslation(0, 0, 0.2f * facing);
  g->addChild(m);
  return g;
}

// Scale keys (uniform) and alpha keys over a clip.
void puffKeys(std::vector<Key>& scale, std::vector<Key>& alpha, const DemoClip& clip, float s0, float s1, float a0,
              float a1) {
  scale.push_back({clip.startMs(), {s0, s0, s0}});
  scale.push_back({clip.endMs(), {s1, s1, s1}});
  alpha.push_back({clip.startMs(), {a0}});
  alpha.push_back({clip.endMs(), {a1}});
}

}  // namespace

m3g::Node* buildHeadlightGlow() { return glow(0xC0FFF4D0u, 1.0f); }

m3g::Node* buildBrakeLightGlow() { return glow(0xC0FF2010u, -1.0f); }

m3g::Node* buildNitroFlame() {
  auto* flame = new m3g::Group();
  MeshBuilder b;
  // A cone of four fins pointing backwards.
  for (int i = 0; i < 4; ++i) {
    const float a = 1.5707963f * static_cast<float>(i);
    const float cx = 0.9f * std::cos(a), cy = 0.9f * std::sin(a);
    b.face({{cx, cy, 0}, {-cx, -cy, 0}, {0, 0, -6}}, {-cy, cx, 0}, {0, 0, 1, 1});
    b.face({{cx, cy, 0}, {-cx, -cy, 0}, {0, 0, -6}}, {cy, -cx, 0}, {0, 0, 1, 1});
  }
  m3g::Mesh* m = b.build(0, blended(m3g::CompositingMode::ALPHA_ADD));
  m->getVertexBuffer()->setDefaultColor(static_cast<int>(0xE060A0FFu));
  auto* controller = new m3g::AnimationController();
  m3g::AnimationTrack* t = track(m3g::AnimationProperty::SCALE, m3g::KeyframeSequence::LINEAR,
                                 {{0, {1, 1, 0.8f}}, {100, {1.15f, 1.15f, 1.25f}}, {200, {1, 1, 0.8f}}}, controller);
  t->getKeyframeSequence()->m_repeatMode = m3g::KeyframeSequence::LOOP;
  t->getKeyframeSequence()->setDuration(200);
  m->addAnimationTrack(t);
  flame->addChild(m);
  return flame;
}

m3g::Node* buildSmokePuff(int kind) {
  static const int kClips[3][3] = {{2, 1, 3}, {47, 48, 49}, {5, 4, 6}};
  const int* c = kClips[kind < 0 || kind > 2 ? 0 : kind];
  const unsigned int colours[3] = {0xFFD8D8D8u, 0xFFB8A890u, 0xFFF0F0F0u};
  auto* puff = new m3g::Group();
  m3g::Mesh* m = quadMesh(6, 6, colours[kind < 0 || kind > 2 ? 0 : kind], blended(m3g::CompositingMode::ALPHA));
  std::vector<Key> scale{{0, {0.2f, 0.2f, 0.2f}}}, alpha{{0, {0}}};
  puffKeys(scale, alpha, demoClip(c[1]), 1.0f, 1.0f, 0.7f, 0.7f);  // loop
  puffKeys(scale, alpha, demoClip(c[0]), 0.2f, 1.0f, 0.0f, 0.7f);  // start
  puffKeys(scale, alpha, demoClip(c[2]), 1.0f, 1.6f, 0.7f, 0.0f);  // end
  // Keys in time order.
  auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
  std::stable_sort(scale.begin(), scale.end(), byTime);
  std::stable_sort(alpha.begin(), alpha.end(), byTime);
  auto* controller = new m3g::AnimationController();
  m->addAnimationTrack(track(m3g::AnimationProperty::SCALE, m3g::KeyframeSequence::LINEAR, scale, controller));
  m->addAnimationTrack(track(m3g::AnimationProperty::ALPHA, m3g::KeyframeSequence::LINEAR, alpha, controller));
  puff->addChild(m);
  return puff;
}

m3g::Node* buildHealthBar() {
  auto* bar = new m3g::Group();
  m3g::Appearance* look = blended(m3g::CompositingMode::ALPHA);
  bar->addChild(quadMesh(8.4f, 1.4f, 0xC0202020u, look));
  // The level: from the left end, shrinking along x over 2000 ms.
  m3g::Mesh* level = quadMesh(8.0f, 1.0f, 0xFF30E040u, look, -4.0f);
  level->setTranslation(0, 0, 0.05f);
  auto* controller = new m3g::AnimationController();
  level->addAnimationTrack(track(m3g::AnimationProperty::SCALE, m3g::KeyframeSequence::LINEAR,
                                 {{0, {1, 1, 1}}, {2000, {0, 1, 1}}}, controller));
  bar->addChild(level);
  return bar;
}

m3g::Node* buildRaceMarker(int p) {
  static const unsigned int kColours[8] = {0xFFFFD020u, 0xFFD0D8E0u, 0xFFD08040u, 0xFF40A0FFu,
                                           0xFF40E060u, 0xFFE040E0u, 0xFFFF6040u, 0xFFA0A0A0u};
  auto* marker = new m3g::Group();
  marker->m_userID = 3000 + p;
  m3g::Appearance* look = blended(m3g::CompositingMode::ALPHA);
  const unsigned int colour = kColours[p & 7];
  // A pointer and one pip per place above it.
  MeshBuilder b;
  b.face({{-1.2f, 1.2f, 0}, {1.2f, 1.2f, 0}, {0, -0.6f, 0}}, {0, 0, 1}, {0, 0, 1, 1});
  for (int i = 0; i <= (p & 7); ++i) {
    const float x = -1.75f + 0.5f * static_cast<float>(i);
    b.face({{x, 1.5f, 0}, {x + 0.35f, 1.5f, 0}, {x + 0.35f, 1.9f, 0}, {x, 1.9f, 0}}, {0, 0, 1}, {0, 0, 1, 1});
  }
  m3g::Mesh* m = b.build(0, look);
  m->getVertexBuffer()->setDefaultColor(static_cast<int>(colour));
  marker->addChild(m);
  return marker;
}

namespace {


}  // namespace

bool writeCars3D(const Bundle& bundle) {
  for (int id = 310; id <= 313; ++id) {
    m3g::Image2D* vinyl = buildVinylTexture(id);
    vinyl->_incRef();
    const midp::array<signed char> file = m3g::M3GWriter::write({vinyl}, m3g::M3GWriter::ZLIB);
    midp::DECREF(vinyl);
    if (!bundle.writeResource(id, file)) return false;
  }
  std::set<int> chassisDone, texturesDone;
  for (int id : {111, 163, 297, 326, 327}) texturesDone.insert(id);
  for (int id : texturesDone)
    if (!writeM3GRoot(bundle, id, buildCarTexture(id))) return false;
  const std::vector<DemoCar>& cars = demoCars();
  for (size_t c = 0; c < cars.size(); ++c) {
    if (chassisDone.insert(cars[c].chassis).second &&
        !writeM3GRoot(bundle, cars[c].chassis, buildChassis(static_cast<int>(c))))
      return false;
    for (int id : {cars[c].texture, cars[c].bodykit})
      if (texturesDone.insert(id).second && !writeM3GRoot(bundle, id, buildCarTexture(id))) return false;
  }
  if (!writeM3GRoot(bundle, 5, buildCarRig()) || !writeM3GRoot(bundle, 341, buildWheels())) return false;
  midp::array<m3g::Object3D*> fx = buildFx();
  const midp::array<signed char> file = m3g::M3GWriter::write(fx);
  for (int i = 0; i < fx.length; ++i) midp::DECREF(fx[i]);
  return bundle.writeResource(44, file);
}

}  // namespace demodata

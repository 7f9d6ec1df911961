// The race's effect models (see RaceFx.h): flat quads and fins of one
// colour per mesh, animated by keyframe tracks on the shared time line.
#include "RaceFx.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Anim3D.h"
#include "Areas.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace demodata {

namespace {

constexpr float kPi = 3.14159265f;
// World units to the units of a node hung on the player's car group
// (scale 0.128), and to a model's own units under it (scale 0.1 more).
constexpr float kToCarGroup = 1.0f / 0.128f;
constexpr float kToModel = 1.0f / 0.0128f;

struct P {
  float x, y, z;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator*(P a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Triangles and quads in one colour, each strip stored in both windings so
// that either side shows whatever the culling.
class Shape {
 public:
  Shape(float u, float v) : u_(u), v_(v) {}
  // A quad with corners in order round its edge; v runs 1 (a, b) to 0 (c, d).
  void quad(P a, P b, P c, P d) {
    strip({a, b, d, c}, {1, 1, 0, 0});
    strip({b, a, c, d}, {1, 1, 0, 0});
  }
  void tri(P a, P b, P c) {
    strip({a, b, c}, {1, 1, 0});
    strip({b, a, c}, {1, 1, 0});
  }
  // A box from `lo` to `hi`.
  void box(P lo, P hi) { frustum(lo.z, lo.x, hi.x, lo.y, hi.y, hi.z, lo.x, hi.x, lo.y, hi.y); }
  // A tapered box between two rectangles across z.
  void frustum(float z0, float x0a, float x0b, float y0a, float y0b, float z1, float x1a, float x1b, float y1a,
               float y1b) {
    const P a[4] = {{x0a, y0a, z0}, {x0b, y0a, z0}, {x0b, y0b, z0}, {x0a, y0b, z0}};
    const P b[4] = {{x1a, y1a, z1}, {x1b, y1a, z1}, {x1b, y1b, z1}, {x1a, y1b, z1}};
    quad(a[0], a[1], a[2], a[3]);
    quad(b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i) quad(a[i], a[(i + 1) % 4], b[(i + 1) % 4], b[i]);
  }
  // A flat disc of `sides` round `centre`, across the axes a and b.
  void disc(P centre, P a, P b, float r, int sides) {
    for (int i = 0; i < sides; ++i) {
      const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
      const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
      tri(centre, centre + a * (r * std::cos(t0)) + b * (r * std::sin(t0)),
          centre + a * (r * std::cos(t1)) + b * (r * std::sin(t1)));
    }
  }

  m3g::Mesh* build(m3g::Appearance* look, unsigned int argb) const {
    const int n = static_cast<int>(pos_.size() / 3);
    auto* vb = new m3g::VertexBuffer();
    auto* p = new m3g::VertexArray(n, 3, m3g::VertexArray::FLOAT);
    p->set(0, n, pos_.data());
    vb->setPositions(p, 1.0f, static_cast<const float*>(nullptr));
    auto* t = new m3g::VertexArray(n, 2, m3g::VertexArray::FLOAT);
    t->set(0, n, tex_.data());
    vb->setTexCoords(0, t, 1.0f, static_cast<const float*>(nullptr));
    vb->setDefaultColor(static_cast<int>(argb));
    midp::array<int> lengths(static_cast<int>(lengths_.size()));
    for (size_t i = 0; i < lengths_.size(); ++i) lengths[static_cast<int>(i)] = lengths_[i];
    return new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), look);
  }

 private:
  void strip(std::initializer_list<P> pts, std::initializer_list<float> vs) {
    auto v = vs.begin();
    for (const P& q : pts) {
      pos_.insert(pos_.end(), {q.x, q.y, q.z});
      tex_.insert(tex_.end(), {u_, *v++ > 0.5f ? v_ : 1.0f - v_});
    }
    lengths_.push_back(static_cast<int>(pts.size()));
  }

  float u_, v_;
  std::vector<float> pos_, tex_;
  std::vector<int> lengths_;
};

struct Key {
  int time;
  std::vector<float> value;
};

// A track of `property` over keys in time order; with `loop` > 0 the keys
// repeat every `loop` ms.
m3g::AnimationTrack* track(int property, int interpolation, const std::vector<Key>& keys,
                           m3g::AnimationController* controller, int loop = 0) {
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
  seq->setDuration(loop > 0 ? loop : keys.back().time + 1);
  seq->m_repeatMode = loop > 0 ? m3g::KeyframeSequence::LOOP : m3g::KeyframeSequence::CONSTANT;
  auto* t = new m3g::AnimationTrack();
  t->setKeyframeSequence(seq);
  t->setController(controller);
  t->setProperty(property);
  return t;
}

// A turn of `degrees` about the axis (x, y, z) as (x, y, z, w).
std::vector<float> turn(float degrees, float x, float y, float z) {
  const float h = degrees * kPi / 360.0f;
  return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

// A whole turn about an axis every `period` ms, looping.
m3g::AnimationTrack* spin(float x, float y, float z, int period, m3g::AnimationController* controller) {
  std::vector<Key> keys;
  for (int i = 0; i <= 4; ++i) keys.push_back({period * i / 4, turn(90.0f * static_cast<float>(i), x, y, z)});
  keys.back().time = period - 1;
  return track(m3g::AnimationProperty::ORIENTATION, m3g::KeyframeSequence::SLERP, keys, controller, period);
}

// A translation from `from` to `to` every `period` ms, jumping back, started
// a share `phase` (0-1) of the way.
m3g::AnimationTrack* sweep(P from, P to, float phase, int period, m3g::AnimationController* controller) {
  const auto at = [&](float s) {
    const P v = from + (to + from * -1.0f) * s;
    return std::vector<float>{v.x, v.y, v.z};
  };
  const int jump = static_cast<int>(static_cast<float>(period) * (1.0f - phase));
  std::vector<Key> keys{{0, at(phase)}};
  if (jump > 1 && jump < period - 2) {
    keys.push_back({jump - 1, at(1.0f)});
    keys.push_back({jump, at(0.0f)});
  }
  keys.push_back({period - 1, at(jump > 1 && jump < period - 2 ? phase - 1.0f / static_cast<float>(period) : 1.0f)});
  return track(m3g::AnimationProperty::TRANSLATION, m3g::KeyframeSequence::LINEAR, keys, controller, period);
}

// A flicker of scale about (1, 1, 1) every `period` ms.
m3g::AnimationTrack* flicker(float amount, int period, int offset, m3g::AnimationController* controller) {
  const float lo = 1.0f - amount, hi = 1.0f + amount;
  std::vector<Key> keys{{0, {lo, lo, lo * 0.85f}}, {period / 2, {hi, hi, hi * 1.1f}}, {period - 1, {lo, lo, lo * 0.85f}}};
  if (offset > 0) {
    keys = {{0, {hi, hi, hi * 1.1f}}, {period / 2, {lo, lo, lo * 0.85f}}, {period - 1, {hi, hi, hi * 1.1f}}};
  }
  return track(m3g::AnimationProperty::SCALE, m3g::KeyframeSequence::LINEAR, keys, controller, period);
}

// The effects' own look: the race keeps its blending and puts the effects
// texture on, so their texture coordinates sample its bright headlamp
// column and the vertex colour gives the hue.
m3g::Appearance* additive() {
  auto* a = new m3g::Appearance();
  a->setLayer(1);
  auto* mode = new m3g::CompositingMode();
  mode->setBlending(m3g::CompositingMode::ALPHA_ADD);
  mode->setDepthWriteEnable(false);
  a->setCompositingMode(mode);
  return a;
}
constexpr float kFxU = 68.0f / 128.0f, kFxV = 0.5f;

// A flame along -z from the origin: `fins` quads round the axis, `r0` wide
// at the base and `r1` at the tip `length` back.
Shape flame(int fins, float r0, float r1, float length) {
  Shape s(kFxU, kFxV);
  for (int i = 0; i < fins; ++i) {
    const float a = kPi * static_cast<float>(i) / static_cast<float>(fins);
    const float c = std::cos(a), d = std::sin(a);
    s.quad({-c * r0, -d * r0, 0}, {c * r0, d * r0, 0}, {c * r1, d * r1, -length}, {-c * r1, -d * r1, -length});
  }
  return s;
}

// The loop of the boost effect's flicker: it divides clip 9's length, so
// that the loop of the clip shows no seam.
constexpr int kFlickerMs = 140;

}  // namespace

m3g::Node* buildBoostJets() {
  auto* root = new m3g::Group();
  root->m_userID = 2019;
  auto* controller = new m3g::AnimationController();
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -5.0f : 5.0f;
    m3g::Mesh* outer = flame(6, 3.2f, 0.6f, 26.0f).build(additive(), 0x90FF6010u);
    m3g::Mesh* core = flame(4, 1.6f, 0.3f, 16.0f).build(additive(), 0xA0FFD060u);
    for (m3g::Mesh* m : {outer, core}) {
      m->setTranslation(x, 2.5f, -21.0f);
      m->addAnimationTrack(flicker(m == outer ? 0.18f : 0.12f, kFlickerMs, side, controller));
      root->addChild(m);
    }
  }
  return root;
}

m3g::Node* buildBigFlame() {
  // Placed at (0, -2, -12) in the chassis, ten of these units to one: the
  // car's rear is about 99 units ahead of the origin and 22 up.
  auto* root = new m3g::Group();
  root->m_userID = 2013;
  auto* controller = new m3g::AnimationController();
  m3g::Mesh* plume = flame(6, 3.0f, 12.0f, 34.0f).build(additive(), 0x70FF3008u);
  m3g::Mesh* heart = flame(4, 2.0f, 6.0f, 24.0f).build(additive(), 0x80FF9030u);
  for (m3g::Mesh* m : {plume, heart}) {
    m->setTranslation(0, 22.0f, 98.0f);
    m->addAnimationTrack(flicker(0.15f, kFlickerMs, m == heart ? 1 : 0, controller));
    root->addChild(m);
  }
  return root;
}

m3g::Node* buildSlipstreamStreaks() {
  auto* root = new m3g::Group();
  root->m_userID = 2022;
  auto* controller = new m3g::AnimationController();
  // Lines beside, above and outside the car, in three sets out of step.
  const P lines[] = {{-12, 5, 0}, {12, 5, 0}, {-12.5f, 10, 0}, {12.5f, 10, 0}, {-4, 17, 0}, {4, 17, 0},
                     {-17, 8, 0}, {17, 8, 0}, {0, 19, 0}};
  constexpr int kSets = 3;
  const DemoClip clip = demoClip(10);
  // Eight sweeps per pass of the clip.
  const int period = (clip.endMs() - clip.startMs()) / 8;
  for (int set = 0; set < kSets; ++set) {
    Shape s(kFxU, kFxV);
    for (size_t i = static_cast<size_t>(set); i < sizeof(lines) / sizeof(lines[0]); i += kSets) {
      const P c = lines[i];
      const float w = 0.25f, half = 10.0f;
      s.quad({c.x - w, c.y, c.z + half}, {c.x + w, c.y, c.z + half}, {c.x + w, c.y, c.z - half},
             {c.x - w, c.y, c.z - half});
      s.quad({c.x, c.y - w, c.z + half}, {c.x, c.y + w, c.z + half}, {c.x, c.y + w, c.z - half},
             {c.x, c.y - w, c.z - half});
    }
    m3g::Mesh* m = s.build(additive(), 0x6090D8FFu);
    m->addAnimationTrack(sweep({0, 0, 20}, {0, 0, -40}, static_cast<float>(set) / kSets, period, controller));
    root->addChild(m);
  }
  return root;
}

m3g::Node* buildSlipstreamBurst() {
  // Scale 0.2 at (0, -2, 0) in the chassis: the car's axis is 10 units up.
  auto* root = new m3g::Group();
  root->m_userID = 2023;
  Shape s(kFxU, kFxV);
  constexpr int kLines = 12;
  const float r = 12.0f, half = 11.0f, twist = 0.7f, w = 0.5f;
  for (int i = 0; i < kLines; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / kLines;
    const P front{r * std::cos(a), r * std::sin(a), half}, back{r * std::cos(a + twist), r * std::sin(a + twist), -half};
    const P across{-std::sin(a) * w, std::cos(a) * w, 0};
    s.quad(front + across * -1.0f, front + across, back + across, back + across * -1.0f);
  }
  m3g::Mesh* m = s.build(additive(), 0xC03070FFu);
  m->setTranslation(0, 10.0f, 0);
  const DemoClip clip = demoClip(12);
  const int a = clip.startMs(), b = clip.endMs(), mid = (a + b) / 2;
  auto* controller = new m3g::AnimationController();
  m->addAnimationTrack(track(m3g::AnimationProperty::SCALE, m3g::KeyframeSequence::LINEAR,
                             {{0, {0.7f, 0.7f, 1.0f}}, {a, {0.7f, 0.7f, 1.0f}}, {b, {1.5f, 1.5f, 1.3f}}}, controller));
  m->addAnimationTrack(track(m3g::AnimationProperty::ALPHA, m3g::KeyframeSequence::LINEAR,
                             {{0, {1.0f}}, {a, {1.0f}}, {mid, {0.8f}}, {b, {0.0f}}}, controller));
  m->addAnimationTrack(track(m3g::AnimationProperty::ORIENTATION, m3g::KeyframeSequence::SLERP,
                             {{0, turn(0, 0, 0, 1)}, {a, turn(0, 0, 0, 1)}, {mid, turn(90, 0, 0, 1)}, {b, turn(180, 0, 0, 1)}},
                             controller));
  root->addChild(m);
  return root;
}

// ---- The helicopter ----

namespace {

// Texture 110's colour columns, 4 texels each.
enum ChopperColumn { kNavy, kWhite, kDark, kGlass, kBeam, kRed, kBlue, kRotor, kChopperColumns };
constexpr unsigned int kChopperColours[kChopperColumns] = {0xFF1A2E78u, 0xFFE8ECF4u, 0xFF2A2A30u, 0xFF5A7890u,
                                                            0x24FFF4C0u, 0xFFFF2020u, 0xFF3060FFu, 0x90181818u};

Shape column(int c) { return Shape((4.0f * static_cast<float>(c) + 2.0f) / static_cast<float>(4 * kChopperColumns), 0.5f); }

m3g::Mesh* part(const Shape& s, m3g::Appearance* look) { return s.build(look, 0xFFFFFFFFu); }

// A pose of the flight: where the helicopter is (world units from the
// car, +z ahead) and its heading (degrees, 0 towards +z, 90 towards +x).
struct Pose {
  float share;  // of the clip
  P at;
  float heading;
};

struct Flight {
  int clip;
  std::vector<Pose> poses;
};

const std::vector<Flight>& flights() {
  static const std::vector<Flight> list = {
      // The tutorial's fly-by: in from the left behind the camera's first
      // view, round to face the car ahead of it.
      {41, {{0.0f, {0.2f, 2.0f, 2.2f}, 300}, {0.5f, {-0.8f, 1.7f, 3.4f}, 250}, {1.0f, {0.5f, 1.0f, 4.4f}, 180}}},
      // The pursuit: over the car from behind, a hover ahead with the light
      // on the car, away to the right; or in from the right ahead, a hover,
      // away to the left.
      {44,
       {{0.0f, {-3.0f, 2.2f, -2.5f}, 30},
        {0.35f, {-0.3f, 1.0f, 2.8f}, 200},
        {0.45f, {-0.1f, 0.75f, 3.0f}, 240},
        {0.8f, {0.0f, 0.75f, 3.2f}, 235},
        {1.0f, {3.4f, 1.8f, 5.5f}, 90}}},
      {46,
       {{0.0f, {4.0f, 2.2f, 7.5f}, 240},
        {0.35f, {0.4f, 1.0f, 3.6f}, 160},
        {0.45f, {0.1f, 0.75f, 3.1f}, 120},
        {0.8f, {0.0f, 0.75f, 3.2f}, 125},
        {1.0f, {-3.6f, 1.9f, 3.0f}, 270}}},
  };
  return list;
}

}  // namespace

m3g::Group* buildChopper() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  auto* look = new m3g::Appearance();
  // The body: cabin, glazed nose, stripe, tail boom and fin, skids, lamps.
  Shape navy = column(kNavy), white = column(kWhite), dark = column(kDark), glass = column(kGlass);
  Shape red = column(kRed), blue = column(kBlue);
  navy.box({-8, 0, -22}, {8, 15, 18});
  glass.frustum(18, -8, 8, 0, 15, 30, -4, 4, 2, 10);
  white.box({-8.3f, 6, -22}, {8.3f, 8.5f, 18.2f});
  navy.frustum(-22, -4, 4, 7, 13, -70, -1.5f, 1.5f, 10, 12.5f);
  navy.box({-0.8f, 10, -74}, {0.8f, 26, -66});
  for (float x : {-10.0f, 10.0f}) {
    dark.box({x - 1, -7, -24}, {x + 1, -5.5f, 22});
    for (float z : {-13.0f, 11.0f}) dark.box({x > 0 ? 7.5f : -9.5f, -6, z - 1}, {x > 0 ? 9.5f : -7.5f, 0.5f, z + 1});
  }
  dark.box({-1.5f, 15, -1.5f}, {1.5f, 20.5f, 1.5f});
  red.box({-4, 15, -4}, {-1, 17, 0});
  blue.box({1, 15, -4}, {4, 17, 0});
  for (const Shape* s : {&navy, &white, &dark, &glass, &red, &blue}) root->addChild(part(*s, look));

  auto* controller = new m3g::AnimationController();
  // The main rotor: two crossed blades over a blurred disc.
  auto* mainRotor = new m3g::Group();
  mainRotor->m_userID = 200;
  mainRotor->setTranslation(0, 20.8f, 0);
  Shape blades = column(kDark), disc = column(kRotor);
  blades.box({-60, 0, -2.5f}, {60, 0.6f, 2.5f});
  blades.box({-2.5f, 0, -60}, {2.5f, 0.6f, 60});
  disc.disc({0, 0.3f, 0}, {1, 0, 0}, {0, 0, 1}, 60, 16);
  mainRotor->addChild(part(blades, look));
  mainRotor->addChild(part(disc, look));
  mainRotor->addAnimationTrack(spin(0, 1, 0, 160, controller));
  root->addChild(mainRotor);
  // The tail rotor, across the fin.
  auto* tailRotor = new m3g::Group();
  tailRotor->m_userID = 201;
  tailRotor->setTranslation(1.8f, 18, -70);
  Shape tailBlades = column(kDark), tailDisc = column(kRotor);
  tailBlades.box({0, -10, -1.5f}, {0.5f, 10, 1.5f});
  tailBlades.box({0, -1.5f, -10}, {0.5f, 1.5f, 10});
  tailDisc.disc({0.25f, 0, 0}, {0, 1, 0}, {0, 0, 1}, 10, 12);
  tailRotor->addChild(part(tailBlades, look));
  tailRotor->addChild(part(tailDisc, look));
  tailRotor->addAnimationTrack(spin(1, 0, 0, 90, controller));
  root->addChild(tailRotor);

  // The flight, in the car group's units.
  std::vector<Key> moves, headings;
  for (const Flight& f : flights()) {
    const DemoClip clip = demoClip(f.clip);
    for (const Pose& p : f.poses) {
      const int t = clip.startMs() + static_cast<int>(std::lround(p.share * static_cast<float>(clip.endMs() - clip.startMs())));
      const P at = p.at * kToCarGroup;
      moves.push_back({t, {at.x, at.y, at.z}});
      headings.push_back({t, turn(p.heading, 0, 1, 0)});
    }
  }
  root->addAnimationTrack(track(m3g::AnimationProperty::TRANSLATION, m3g::KeyframeSequence::LINEAR, moves, controller));
  root->addAnimationTrack(track(m3g::AnimationProperty::ORIENTATION, m3g::KeyframeSequence::SLERP, headings, controller));
  return root;
}

m3g::Group* buildChopperAddOn() {
  // The beam from the lamp under the nose, forward and steeply down: a lit
  // patch on the road beside the hover.
  auto* root = new m3g::Group();
  root->m_userID = 1;
  Shape beam = column(kBeam);
  const P apex{0, 1, 28};
  const float length = 250.0f, radius = 24.0f;
  const float dy = -0.9f, dz = 2.0f, n = std::sqrt(dy * dy + dz * dz);
  const P axis{0, dy / n, dz / n}, side{1, 0, 0}, up{0, dz / n, -dy / n};
  const P end = apex + axis * length;
  constexpr int kSides = 10;
  for (int i = 0; i < kSides; ++i) {
    const float t0 = 2 * kPi * static_cast<float>(i) / kSides, t1 = 2 * kPi * static_cast<float>(i + 1) / kSides;
    beam.tri(apex, end + side * (radius * std::cos(t0)) + up * (radius * std::sin(t0)),
             end + side * (radius * std::cos(t1)) + up * (radius * std::sin(t1)));
  }
  root->addChild(part(beam, new m3g::Appearance()));
  return root;
}

m3g::Image2D* buildChopperTexture() {
  constexpr int w = 4 * kChopperColumns, h = 4;
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned int c = kChopperColours[x / 4];
      unsigned char* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<unsigned char>(c >> 16);
      p[1] = static_cast<unsigned char>(c >> 8);
      p[2] = static_cast<unsigned char>(c);
      p[3] = static_cast<unsigned char>(c >> 24);
    }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, w, h);
  image->commit(px.data());
  return image;
}

// ---- The rain ----

m3g::Group* buildRain() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  auto* look = new m3g::Appearance();
  auto* controller = new m3g::AnimationController();
  uint32_t seed = 62;
  const auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  // Round the car: 2.8 to each side, up to 2.8 high, from 1.2 behind to 5.5
  // ahead (world units); streaks 0.18 long, slanted by the wind, falling
  // 0.35 every 245 ms (eight falls to clip 42).
  constexpr int kLayers = 3, kStreaks = 110, kFallMs = 245;
  const float half = 7.0f, w = 0.8f, slant = 1.5f, fall = 0.35f * kToModel;
  for (int layer = 0; layer < kLayers; ++layer) {
    Shape s(0.5f, 0.95f);
    for (int i = 0; i < kStreaks; ++i) {
      const float x = next(-2.8f, 2.8f) * kToModel, y = next(0.0f, 2.8f) * kToModel, z = next(-1.2f, 5.5f) * kToModel;
      s.quad({x - w, y - half, z}, {x + w, y - half, z}, {x + w + slant, y + half, z}, {x - w + slant, y + half, z});
      s.quad({x, y - half, z - w}, {x, y - half, z + w}, {x + slant, y + half, z + w}, {x + slant, y + half, z - w});
    }
    m3g::Mesh* m = s.build(look, 0xB0D8E4F0u);
    m->addAnimationTrack(
        sweep({0, fall / 2, 0}, {-0.2f * fall, -fall / 2, 0}, static_cast<float>(layer) / kLayers, kFallMs, controller));
    root->addChild(m);
  }
  return root;
}

m3g::Image2D* buildRainTexture() {
  // Pale blue-white, the alpha rising from the top row to the bottom.
  constexpr int w = 4, h = 16;
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = 0xDD;
      p[1] = 0xE8;
      p[2] = 0xF4;
      p[3] = static_cast<unsigned char>(0x30 + (0xE0 - 0x30) * y / (h - 1));
    }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, w, h);
  image->commit(px.data());
  return image;
}

namespace {


}  // namespace

bool writeRaceFx(const Bundle& bundle) {
  return writeM3GRoot(bundle, 39, buildChopper()) && writeM3GRoot(bundle, 40, buildChopperAddOn()) &&
         writeM3GRoot(bundle, 110, buildChopperTexture()) && writeM3GRoot(bundle, 62, buildRain()) &&
         writeM3GRoot(bundle, 284, buildRainTexture());
}

}  // namespace demodata

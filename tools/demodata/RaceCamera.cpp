// The race camera's files and the race's sound effects: the camera rig
// ("animrig_camera.m3g"), whose eye (user id 10 is the target, 11 the eye)
// moves through every shot on the clip time line, the shots' fade and
// anchor windows of the clip table, the start lights ("321go_add.m3g" and
// its texture), the lightning strikes, the spark burst of the effects file,
// and the race's sound set as short generated 16-bit mono
// WAVE files, each recognisable by its shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "Anim3D.h"
#include "Areas.h"
#include "Cars3D.h"
#include "iphone/generic/Anim3DFileWriter.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "platform/audio/AudioFile.h"

namespace demodata {

namespace {

// ---- The camera rig ----

// The race scales rig positions by 838 / 65536: one world unit is this many
// rig units.
constexpr float kRigUnit = 65536.0f / 838.0f;

struct V3 {
  float x, y, z;  // world units, relative to the car: +z ahead, +y up
};

// A shot's eye and target at its start, middle and end.
struct ShotPath {
  int clip;
  V3 eye[3];
  V3 target[3];
};

// The chase camera's place, where the fly-bys end so that their blend back
// is short.
constexpr V3 kChaseEye{0.0f, 0.32f, -0.72f};
constexpr V3 kChaseTarget{0.0f, 0.0f, 1.0f};
constexpr V3 kCar{0.0f, 0.08f, 0.0f};

const std::vector<ShotPath>& shotPaths() {
  static const std::vector<ShotPath> paths = {
      // Fly-bys: in from ahead and aside, round to the chase camera.
      {14, {{1.6f, 0.5f, 3.0f}, {1.2f, 0.35f, 0.2f}, kChaseEye}, {kCar, {0, 0.08f, 0.3f}, kChaseTarget}},
      {26, {{-1.6f, 0.6f, 3.2f}, {-1.1f, 0.4f, 0.0f}, kChaseEye}, {kCar, {0, 0.08f, 0.3f}, kChaseTarget}},
      {27, {{0.4f, 0.2f, 2.0f}, {1.4f, 0.3f, 1.0f}, kChaseEye}, {kCar, kCar, kChaseTarget}},
      {29, {{-0.8f, 0.3f, -2.0f}, {-1.0f, 0.4f, 0.5f}, kChaseEye}, {kCar, kCar, kChaseTarget}},
      {36, {{0.0f, 1.8f, 4.0f}, {0.8f, 1.0f, 1.0f}, kChaseEye}, {kCar, kCar, kChaseTarget}},
      {40, {{2.0f, 2.6f, 5.0f}, {1.5f, 1.4f, 1.5f}, kChaseEye}, {{0, 0.8f, 2.0f}, kCar, kChaseTarget}},
      // Won: round the car at its front.
      {23, {{-1.0f, 0.35f, 0.6f}, {0.0f, 0.3f, 1.1f}, {1.0f, 0.35f, 0.6f}}, {kCar, kCar, kCar}},
      {33, {{1.0f, 0.5f, -0.4f}, {0.9f, 0.35f, 0.8f}, {-0.2f, 0.3f, 1.2f}}, {kCar, kCar, kCar}},
      // Lost: ahead, looking back as the car stops.
      {25, {{0.3f, 0.2f, 1.6f}, {0.5f, 0.35f, 2.0f}, {0.6f, 0.5f, 2.4f}}, {kCar, kCar, kCar}},
      {31, {{-0.3f, 0.25f, 1.8f}, {-0.6f, 0.45f, 2.6f}, {-0.8f, 0.7f, 3.4f}}, {kCar, {0, 0.1f, 3.0f}, {0, 0.1f, 5.0f}}},
      // Crashes: low at the side.
      {17, {{1.2f, 0.25f, 0.6f}, {1.4f, 0.4f, 0.0f}, {1.6f, 0.6f, -0.6f}}, {kCar, kCar, kCar}},
      {19, {{-1.2f, 0.25f, 0.6f}, {-1.4f, 0.4f, 0.0f}, {-1.6f, 0.6f, -0.6f}}, {kCar, kCar, kCar}},
  };
  return paths;
}

m3g::AnimationTrack* translationTrack(const std::vector<std::pair<int, V3>>& keys,
                                      m3g::AnimationController* controller) {
  auto* seq = new m3g::KeyframeSequence();
  seq->setKeyframeSize(static_cast<int>(keys.size()), 3);
  seq->setInterpolation(m3g::KeyframeSequence::LINEAR);
  for (size_t i = 0; i < keys.size(); ++i) {
    midp::array<float> v(3);
    v[0] = keys[i].second.x * kRigUnit;
    v[1] = keys[i].second.y * kRigUnit;
    v[2] = keys[i].second.z * kRigUnit;
    seq->setKeyframe(static_cast<int>(i), keys[i].first, v);
  }
  seq->setValidRange(0, static_cast<int>(keys.size()) - 1);
  seq->setDuration(keys.back().first + 1);
  seq->m_repeatMode = m3g::KeyframeSequence::CONSTANT;
  auto* t = new m3g::AnimationTrack();
  t->setKeyframeSequence(seq);
  t->setController(controller);
  t->setProperty(m3g::AnimationProperty::TRANSLATION);
  return t;
}

m3g::Group* buildCameraRig() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  auto* target = new m3g::Group();
  target->m_userID = 10;
  auto* eye = new m3g::Group();
  eye->m_userID = 11;
  root->addChild(target);
  root->addChild(eye);
  std::vector<std::pair<int, V3>> eyeKeys{{0, kChaseEye}}, targetKeys{{0, kChaseTarget}};
  std::vector<ShotPath> paths = shotPaths();
  std::sort(paths.begin(), paths.end(), [](const ShotPath& a, const ShotPath& b) { return a.clip < b.clip; });
  for (const ShotPath& p : paths) {
    const DemoClip c = demoClip(p.clip);
    const int t[3] = {c.startMs(), (c.startMs() + c.endMs()) / 2, c.endMs()};
    for (int k = 0; k < 3; ++k) {
      eyeKeys.emplace_back(t[k], p.eye[k]);
      targetKeys.emplace_back(t[k], p.target[k]);
    }
  }
  auto* controller = new m3g::AnimationController();
  eye->addAnimationTrack(translationTrack(eyeKeys, controller));
  target->addAnimationTrack(translationTrack(targetKeys, controller));
  return root;
}

// ---- The start lights ----

// The lights hang on the player's car (parts scale 0.1 of a car of scale
// 0.128): one local unit is 0.0128 world units, +z ahead, +y up.
constexpr float kLightsUnit = 1.0f / 0.0128f;

// Texture 66's four columns of 4 texels: board, unlit lamp, red, green.
constexpr int kLightsColumns = 4;
constexpr unsigned int kLightsColours[kLightsColumns] = {0x202020, 0x402020, 0xF02010, 0x20E030};

m3g::Image2D* buildLightsTexture() {
  constexpr int w = 4 * kLightsColumns, h = 4;
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned int c = kLightsColours[x / 4];
      unsigned char* p = &px[static_cast<size_t>((y * w + x) * 3)];
      p[0] = static_cast<unsigned char>(c >> 16);
      p[1] = static_cast<unsigned char>(c >> 8);
      p[2] = static_cast<unsigned char>(c);
    }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, w, h);
  image->commit(px.data());
  return image;
}

// A flat rectangle across x and y at depth z (world units, scaled to the
// lights' local units), seen from both sides, in one texture column.
m3g::Mesh* panel(float cx, float cy, float z, float halfW, float halfH, int column, m3g::Appearance* look) {
  const float u = (4.0f * static_cast<float>(column) + 2.0f) / (4.0f * kLightsColumns);
  const float k = kLightsUnit;
  const float x0 = (cx - halfW) * k, x1 = (cx + halfW) * k, y0 = (cy - halfH) * k, y1 = (cy + halfH) * k, zz = z * k;
  // Two strips: one wound each way.
  const float pos[24] = {x0, y0, zz, x1, y0, zz, x0, y1, zz, x1, y1, zz,
                         x1, y0, zz, x0, y0, zz, x1, y1, zz, x0, y1, zz};
  float tex[16];
  for (int i = 0; i < 8; ++i) {
    tex[2 * i] = u;
    tex[2 * i + 1] = 0.5f;
  }
  auto* vb = new m3g::VertexBuffer();
  auto* p = new m3g::VertexArray(8, 3, m3g::VertexArray::FLOAT);
  p->set(0, 8, pos);
  vb->setPositions(p, 1.0f, static_cast<const float*>(nullptr));
  auto* t = new m3g::VertexArray(8, 2, m3g::VertexArray::FLOAT);
  t->set(0, 8, tex);
  vb->setTexCoords(0, t, 1.0f, static_cast<const float*>(nullptr));
  midp::array<int> lengths(2);
  lengths[0] = lengths[1] = 4;
  return new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), look);
}

// Shown from `on` to `off` ms of the time line, hidden elsewhere.
m3g::AnimationTrack* shownBetween(int on, int off, m3g::AnimationController* controller) {
  auto* seq = new m3g::KeyframeSequence();
  const int times[4] = {0, on, off, off + 1};
  const float values[4] = {0, 1, 0, 0};
  seq->setKeyframeSize(4, 1);
  seq->setInterpolation(m3g::KeyframeSequence::STEP);
  for (int i = 0; i < 4; ++i) {
    midp::array<float> v(1);
    v[0] = values[i];
    seq->setKeyframe(i, times[i], v);
  }
  seq->setValidRange(0, 3);
  seq->setDuration(off + 2);
  seq->m_repeatMode = m3g::KeyframeSequence::CONSTANT;
  auto* track = new m3g::AnimationTrack();
  track->setKeyframeSequence(seq);
  track->setController(controller);
  track->setProperty(m3g::AnimationProperty::VISIBILITY);
  return track;
}

// A board ahead of and above the car with three red lamps that light at the
// first three beeps and a green one at the fourth, over clip 39.
m3g::Group* buildStartLights() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  auto* look = new m3g::Appearance();
  const float y = 0.34f, z = 1.6f, step = 0.16f;
  root->addChild(panel(0.0f, y, z + 0.01f, 0.34f, 0.1f, 0, look));
  const DemoClip clip = demoClip(39);
  const int beeps[4] = {150, 1375, 2600, 3825};
  auto* controller = new m3g::AnimationController();
  for (int i = 0; i < 4; ++i) {
    const float x = (1.5f - static_cast<float>(i)) * step;  // +x is to the left
    root->addChild(panel(x, y, z, 0.06f, 0.06f, 1, look));
    m3g::Mesh* lit = panel(x, y, z - 0.01f, 0.06f, 0.06f, i < 3 ? 2 : 3, look);
    const int on = clip.startMs() + beeps[i];
    const int off = i < 3 ? clip.startMs() + beeps[3] : clip.endMs();
    lit->addAnimationTrack(shownBetween(on, off, controller));
    root->addChild(lit);
  }
  return root;
}

// ---- Lightning ----

// Strike `variant` (0-3), frame `frame` (0-1): a zigzag bolt of thin quads,
// seen from both sides, in the sky dome's units (a quarter of a world
// unit), each variant at its own bearing round the track.
m3g::Mesh* buildLightning(int variant, int frame) {
  const float bearing = 0.6f + 1.5707963f * static_cast<float>(variant);
  const float dist = 120.0f, top = 90.0f, bottom = 20.0f, w = 1.2f + 0.6f * static_cast<float>(frame);
  const float cx = dist * std::cos(bearing), cz = dist * std::sin(bearing);
  // Across the bolt, at right angles to the bearing.
  const float ax = -std::sin(bearing), az = std::cos(bearing);
  std::vector<float> pos, tex;
  int strips = 0;
  float x = 0.0f, y = top;
  for (int k = 0; k < 6; ++k) {
    const float nx = x + ((k + variant + frame) % 2 ? 7.0f : -6.0f), ny = y - (top - bottom) / 6.0f;
    const float quad[4][3] = {{cx + ax * (x - w), y, cz + az * (x - w)}, {cx + ax * (x + w), y, cz + az * (x + w)},
                              {cx + ax * (nx - w), ny, cz + az * (nx - w)}, {cx + ax * (nx + w), ny, cz + az * (nx + w)}};
    for (int q : {0, 1, 2, 3, 1, 0, 3, 2})
      for (int j = 0; j < 3; ++j) pos.push_back(quad[q][j]);
    for (int q = 0; q < 8; ++q) tex.insert(tex.end(), {0.5f, 0.5f});
    strips += 2;
    x = nx;
    y = ny;
  }
  const int count = static_cast<int>(pos.size() / 3);
  auto* vb = new m3g::VertexBuffer();
  auto* p = new m3g::VertexArray(count, 3, m3g::VertexArray::FLOAT);
  p->set(0, count, pos.data());
  vb->setPositions(p, 1.0f, static_cast<const float*>(nullptr));
  auto* t = new m3g::VertexArray(count, 2, m3g::VertexArray::FLOAT);
  t->set(0, count, tex.data());
  vb->setTexCoords(0, t, 1.0f, static_cast<const float*>(nullptr));
  midp::array<int> lengths(strips);
  for (int i = 0; i < strips; ++i) lengths[i] = 4;
  auto* look = new m3g::Appearance();
  auto* mesh = new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), look);
  mesh->m_userID = 47 + 2 * variant + frame;
  return mesh;
}

// ---- Sparks ----

// An animation track of `property` over keys (time, values).
m3g::AnimationTrack* keyTrack(int property, const std::vector<std::pair<int, std::vector<float>>>& keys,
                              m3g::AnimationController* controller) {
  auto* seq = new m3g::KeyframeSequence();
  const int components = static_cast<int>(keys.front().second.size());
  seq->setKeyframeSize(static_cast<int>(keys.size()), components);
  seq->setInterpolation(m3g::KeyframeSequence::LINEAR);
  for (size_t i = 0; i < keys.size(); ++i) {
    midp::array<float> v(components);
    for (int k = 0; k < components; ++k) v[k] = keys[i].second[static_cast<size_t>(k)];
    seq->setKeyframe(static_cast<int>(i), keys[i].first, v);
  }
  seq->setValidRange(0, static_cast<int>(keys.size()) - 1);
  seq->setDuration(keys.back().first + 1);
  seq->m_repeatMode = m3g::KeyframeSequence::CONSTANT;
  auto* t = new m3g::AnimationTrack();
  t->setKeyframeSequence(seq);
  t->setController(controller);
  t->setProperty(property);
  return t;
}

}  // namespace

m3g::Node* buildSparkBurst() {
  // Eight thin additive streaks round the centre (in the spark node's units,
  // a hundredth of a world unit), flying out and fading over clip 13.
  auto* burst = new m3g::Group();
  burst->m_userID = 2012;
  auto* look = new m3g::Appearance();
  look->setLayer(1);
  auto* mode = new m3g::CompositingMode();
  mode->setBlending(m3g::CompositingMode::ALPHA_ADD);
  mode->setDepthWriteEnable(false);
  look->setCompositingMode(mode);
  std::vector<float> pos, tex;
  for (int i = 0; i < 8; ++i) {
    const float a = 0.785398f * static_cast<float>(i);
    const float c = std::cos(a), s = std::sin(a), w = 0.6f;
    const float in = 1.0f, out = 7.0f;
    // A streak from `in` to `out` along its direction, both windings.
    const float quad[4][3] = {{c * in - s * w, s * in + c * w, 0}, {c * in + s * w, s * in - c * w, 0},
                              {c * out - s * w, s * out + c * w, 0}, {c * out + s * w, s * out - c * w, 0}};
    for (int k : {0, 1, 2, 3, 1, 0, 3, 2})
      for (int j = 0; j < 3; ++j) pos.push_back(quad[k][j]);
    for (int k = 0; k < 8; ++k) tex.insert(tex.end(), {0.5f, 0.5f});
  }
  const int count = static_cast<int>(pos.size() / 3);
  auto* vb = new m3g::VertexBuffer();
  auto* p = new m3g::VertexArray(count, 3, m3g::VertexArray::FLOAT);
  p->set(0, count, pos.data());
  vb->setPositions(p, 1.0f, static_cast<const float*>(nullptr));
  auto* t = new m3g::VertexArray(count, 2, m3g::VertexArray::FLOAT);
  t->set(0, count, tex.data());
  vb->setTexCoords(0, t, 1.0f, static_cast<const float*>(nullptr));
  vb->setDefaultColor(static_cast<int>(0xFFFFD060u));
  midp::array<int> lengths(16);
  for (int i = 0; i < 16; ++i) lengths[i] = 4;
  auto* mesh = new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), look);
  const DemoClip clip = demoClip(13);
  const int a = clip.startMs(), b = clip.endMs(), mid = a + (b - a) / 4;
  auto* controller = new m3g::AnimationController();
  mesh->addAnimationTrack(keyTrack(m3g::AnimationProperty::SCALE,
                                   {{0, {0.2f, 0.2f, 0.2f}}, {a, {0.2f, 0.2f, 0.2f}}, {mid, {1.0f, 1.0f, 1.0f}},
                                    {b, {1.6f, 1.6f, 1.6f}}},
                                   controller));
  mesh->addAnimationTrack(keyTrack(m3g::AnimationProperty::ALPHA,
                                   {{0, {0.0f}}, {a, {1.0f}}, {mid, {0.9f}}, {b, {0.0f}}}, controller));
  burst->addChild(mesh);
  return burst;
}

namespace {

// ---- The race's sounds ----

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;
using Samples = std::vector<int16_t>;

int16_t sample(double v) {
  const double s = std::lround(v * 32767.0);
  return static_cast<int16_t>(s > 32767 ? 32767 : (s < -32767 ? -32767 : s));
}

// A tone whose pitch and level follow functions of the time (seconds), with
// a 5 ms fade at both ends unless it loops.
Samples tone(double seconds, const std::function<double(double)>& hz, const std::function<double(double)>& level,
             bool loops = false) {
  const int n = static_cast<int>(seconds * kRate);
  const int fade = loops ? 0 : kRate / 200;
  Samples out;
  out.reserve(static_cast<size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double a = level(t);
    if (fade > 0 && i < fade) a *= static_cast<double>(i) / fade;
    if (fade > 0 && n - 1 - i < fade) a *= static_cast<double>(n - 1 - i) / fade;
    out.push_back(sample(a * std::sin(phase)));
    phase += kTwoPi * hz(t) / kRate;
  }
  return out;
}

// Noise from a fixed generator, shaped by a level function and smoothed by
// a one-pole filter (0 keeps it bright, near 1 makes it dull).
Samples noise(double seconds, const std::function<double(double)>& level, double dull, uint32_t seed) {
  const int n = static_cast<int>(seconds * kRate);
  Samples out;
  out.reserve(static_cast<size_t>(n));
  uint32_t r = seed;
  double y = 0;
  for (int i = 0; i < n; ++i) {
    r = r * 1664525u + 1013904223u;
    const double x = static_cast<double>(r >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    y = dull * y + (1.0 - dull) * x;
    out.push_back(sample(level(static_cast<double>(i) / kRate) * y * (dull > 0.5 ? 3.0 : 1.0)));
  }
  return out;
}

Samples mix(Samples a, const Samples& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  for (size_t i = 0; i < b.size(); ++i) a[i] = sample((a[i] + b[i]) / 32767.0);
  return a;
}

Samples then(Samples a, const Samples& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

double decay(double t, double rate) { return std::exp(-t * rate); }

// A short rising or falling run of notes.
Samples jingle(const std::vector<double>& notes, double each, double level) {
  Samples out;
  for (double hz : notes) out = then(out, tone(each, [hz](double) { return hz; }, [level](double t) {
                                            return level * decay(t, 4.0);
                                          }));
  return out;
}

// A crash of a kind: a noise burst with a thump, its length and brightness
// by kind and variant.
Samples impact(double seconds, double thumpHz, double dull, uint32_t seed) {
  return mix(noise(seconds, [seconds](double t) { return 0.6 * decay(t, 6.0 / seconds); }, dull, seed),
             tone(seconds, [thumpHz](double t) { return thumpHz * (1.0 - 0.4 * t); },
                  [seconds](double t) { return 0.5 * decay(t, 8.0 / seconds); }));
}

bool writeMedia(const Bundle& bundle, int media, const Samples& s) {
  if (media < 0 || media >= ResourceManager::MEDIA_COUNT) return fail("no media %d", media);
  const int resource = ResourceManager::MEDIA_DATA_SETS[media][0];
  const char* name = resourceName(resource);
  if (!name) return fail("no file name for resource %d", resource);
  if (!platform::audio::writeSoundFile(bundle.path(name), platform::audio::FileKind::Wave,
                                       platform::audio::SampleEncoding::Signed16, 1, kRate, s.data(),
                                       static_cast<int64_t>(s.size())))
    return fail("cannot write %s", name);
  return true;
}

bool writeRaceSounds(const Bundle& bundle) {
  const auto flat = [](double hz) { return [hz](double) { return hz; }; };
  const auto steady = [](double level) { return [level](double) { return level; }; };
  bool ok = true;
  // The speedbreaker: a falling and a rising sweep.
  ok &= writeMedia(bundle, 34, tone(0.5, [](double t) { return 900.0 - 1200.0 * t; }, steady(0.5)));
  ok &= writeMedia(bundle, 35, tone(0.5, [](double t) { return 300.0 + 1200.0 * t; }, steady(0.5)));
  // The countdown beep: one short square-ish tone.
  ok &= writeMedia(bundle, 33, tone(0.18, flat(880.0), steady(0.6)));
  // Won and lost jingles.
  ok &= writeMedia(bundle, 17, jingle({523.25, 659.25, 783.99, 1046.5}, 0.15, 0.5));
  ok &= writeMedia(bundle, 18, jingle({392.0, 349.23, 311.13, 261.63}, 0.2, 0.5));
  // Nitro: the loop a bright rush, on a rising hiss and off a falling one.
  ok &= writeMedia(bundle, 38, noise(1.0, steady(0.4), 0.0, 38));
  ok &= writeMedia(bundle, 36, mix(noise(0.4, [](double t) { return 0.6 * t / 0.4; }, 0.0, 36),
                                   tone(0.4, [](double t) { return 200.0 + 600.0 * t; }, steady(0.3))));
  ok &= writeMedia(bundle, 37, noise(0.4, [](double t) { return 0.6 * (1.0 - t / 0.4); }, 0.3, 37));
  // Tyres: a low asphalt roar, a rougher sidewalk rumble and two squeals, all loops.
  ok &= writeMedia(bundle, 39, noise(1.0, steady(0.3), 0.9, 39));
  ok &= writeMedia(bundle, 40, mix(noise(1.0, steady(0.3), 0.95, 40),
                                   tone(1.0, flat(32.0), [](double t) { return 0.3 * (std::fmod(t * 8.0, 1.0) < 0.5); },
                                        true)));
  ok &= writeMedia(bundle, 41, tone(1.0, [](double t) { return 1800.0 + 60.0 * std::sin(kTwoPi * 7.0 * t); },
                                    steady(0.3), true));
  ok &= writeMedia(bundle, 42, tone(1.0, [](double t) { return 2300.0 + 90.0 * std::sin(kTwoPi * 11.0 * t); },
                                    steady(0.3), true));
  // The helicopter: the main rotor's chop and the tail rotor's whine.
  ok &= writeMedia(bundle, 120, noise(1.0, [](double t) { return 0.6 * (0.2 + 0.8 * (std::fmod(t * 12.0, 1.0) < 0.3)); },
                                      0.9, 120));
  ok &= writeMedia(bundle, 121, tone(1.0, [](double t) { return 1400.0 + 30.0 * std::sin(kTwoPi * 2.0 * t); },
                                     steady(0.2), true));
  // Collisions by kind: bumps short and dull, hits longer, crashes long and
  // bright; each variant its own noise and thump.
  const double bump[2] = {90.0, 110.0};
  for (int v = 0; v < 2; ++v) {
    ok &= writeMedia(bundle, 110 + v, impact(0.18, bump[v], 0.9, 110 + v));          // front bump
    ok &= writeMedia(bundle, 112 + v, impact(0.15, bump[v] * 1.3, 0.85, 112 + v));   // side bump
    ok &= writeMedia(bundle, 114 + v, impact(0.35, bump[v] * 0.8, 0.6, 114 + v));    // front hit
    ok &= writeMedia(bundle, 116 + v, impact(0.3, bump[v], 0.55, 116 + v));          // side hit
    ok &= writeMedia(bundle, 118 + v, impact(0.9, bump[v] * 0.6, 0.2, 118 + v));     // crash
  }
  // Objects: cones a hollow knock, the crate wood, the dumpster metal, road blocks.
  for (int v = 0; v < 3; ++v) {
    ok &= writeMedia(bundle, 127 + v, tone(0.12, flat(600.0 + 80.0 * v), [](double t) { return 0.5 * decay(t, 30.0); }));
    ok &= writeMedia(bundle, 132 + v, impact(0.4, 70.0 + 10.0 * v, 0.5, 132 + v));
  }
  ok &= writeMedia(bundle, 130, mix(impact(0.2, 180.0, 0.8, 130), tone(0.2, flat(320.0), [](double t) {
                                      return 0.3 * decay(t, 20.0);
                                    })));
  ok &= writeMedia(bundle, 131, mix(impact(0.5, 60.0, 0.4, 131), tone(0.5, flat(740.0), [](double t) {
                                      return 0.3 * decay(t, 5.0);
                                    })));
  // Style points in and out, the money reward and the count loop.
  ok &= writeMedia(bundle, 143, jingle({880.0, 1318.5}, 0.08, 0.4));
  ok &= writeMedia(bundle, 144, jingle({1318.5, 880.0}, 0.08, 0.4));
  ok &= writeMedia(bundle, 145, jingle({1046.5, 1318.5, 1568.0, 2093.0}, 0.07, 0.4));
  ok &= writeMedia(bundle, 146, tone(0.1, flat(1500.0), [](double t) { return t < 0.03 ? 0.4 : 0.0; }, true));
  // Cars passing: a rising then falling swish, two speeds.
  ok &= writeMedia(bundle, 135, noise(0.6, [](double t) { return 0.5 * std::sin(3.14159265 * t / 0.6); }, 0.5, 135));
  ok &= writeMedia(bundle, 139, noise(0.4, [](double t) { return 0.5 * std::sin(3.14159265 * t / 0.4); }, 0.3, 139));
  // Horns: three pitches of two-tone horn.
  const double horn[3] = {330.0, 370.0, 415.0};
  for (int v = 0; v < 3; ++v) {
    const double hz = horn[v];
    ok &= writeMedia(bundle, 140 + v, mix(tone(0.6, flat(hz), steady(0.3)), tone(0.6, flat(hz * 1.26), steady(0.25))));
  }
  // Wind and the slipstream: dull and bright rushing loops.
  ok &= writeMedia(bundle, 137, noise(1.0, [](double t) { return 0.3 + 0.1 * std::sin(kTwoPi * t); }, 0.97, 137));
  ok &= writeMedia(bundle, 138, noise(1.0, [](double t) { return 0.3 + 0.15 * std::sin(kTwoPi * 2.0 * t); }, 0.6, 138));
  return ok;
}

}  // namespace

void addCameraShotWindows(Anim3DFileWriter& w, int c) {
  const DemoClip clip = demoClip(c);
  switch (c) {
    case 14:
    case 26:
    case 36:
    case 40:
      // From white, then (the two long fly-bys) anchored to the road.
      w.addWindow(clip.first, clip.first + 6, CAMERA_WINDOW_FROM_WHITE);
      if (c == 26 || c == 36) w.addWindow(clip.first + 15, clip.first + 35, CAMERA_WINDOW_ANCHORED);
      break;
    case 23:
    case 25:
    case 31:
    case 33:
      w.addWindow(clip.last - 15, clip.last, CAMERA_WINDOW_TO_BLACK);
      break;
    case 17:
      w.addWindow(clip.first, clip.first + 5, CAMERA_WINDOW_FROM_WHITE);
      break;
    default:
      break;
  }
}

bool writeRaceCamera(const Bundle& bundle) {
  midp::array<m3g::Object3D*> roots(1);
  roots[0] = buildCameraRig();
  roots[0]->_incRef();
  const midp::array<signed char> file = m3g::M3GWriter::write(roots);
  midp::DECREF(roots[0]);
  if (!bundle.writeResource(4, file)) return false;
  midp::array<m3g::Object3D*> lights(1);
  lights[0] = buildStartLights();
  lights[0]->_incRef();
  const midp::array<signed char> lightsFile = m3g::M3GWriter::write(lights);
  midp::DECREF(lights[0]);
  if (!bundle.writeResource(2, lightsFile)) return false;
  midp::array<m3g::Object3D*> texture(1);
  texture[0] = buildLightsTexture();
  texture[0]->_incRef();
  const midp::array<signed char> textureFile = m3g::M3GWriter::write(texture);
  midp::DECREF(texture[0]);
  if (!bundle.writeResource(66, textureFile)) return false;
  for (int variant = 0; variant < 4; ++variant)
    for (int frame = 0; frame < 2; ++frame) {
      midp::array<m3g::Object3D*> bolt(1);
      bolt[0] = buildLightning(variant, frame);
      bolt[0]->_incRef();
      const midp::array<signed char> boltFile = m3g::M3GWriter::write(bolt);
      midp::DECREF(bolt[0]);
      if (!bundle.writeResource(47 + 2 * variant + frame, boltFile)) return false;
    }
  return writeRaceSounds(bundle);
}

}  // namespace demodata

#include "DemoWorld.h"

#include <cmath>

#include "app/DemoData.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace demodata {

namespace {

constexpr float kPi = 3.14159265f;

// The street repeats every kStreetPeriod units: its track slides it that
// far towards the camera and starts again. Road texture: one dash and gap
// every kDashPeriod units; houses every kHouseSpacing, four kinds in turn.
constexpr float kStreetPeriod = 96.0f;
constexpr int kStreetLoopMs = 4000;
constexpr float kDashPeriod = 12.0f;
constexpr float kHouseSpacing = 24.0f;
constexpr float kStreetNear = 12.0f;  // behind the camera
constexpr float kStreetLength = 264.0f;
constexpr float kRoadHalfWidth = 5.0f;
constexpr float kPavementWidth = 3.0f;
constexpr float kStorey = 3.0f;  // one repeat of the facade texture

// The car weaves across its lane and back once every kWeaveMs.
constexpr int kWeaveMs = 6000;
constexpr int kWeaveKeys = 16;
constexpr float kWeaveAmplitude = 1.6f;
constexpr float kWeaveYawDegrees = 7.0f;

struct V3 {
  float x, y, z;
};

// A small integer hash: the same noise on every machine.
uint32_t hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// -amount to +amount.
int noise(int x, int y, int amount) {
  return static_cast<int>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % (2u * amount + 1)) - amount;
}

unsigned char clampByte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Faces of a box, shaded by where they face (there is no lighting).
constexpr float kShadeTop = 1.0f, kShadeBack = 0.8f, kShadeSide = 0.65f, kShadeFront = 0.9f;

uint32_t shade(uint32_t rgb, float f) {
  auto c = [&](int s) { return static_cast<uint32_t>(clampByte(static_cast<int>(((rgb >> s) & 255) * f + 0.5f))); };
  return (c(16) << 16) | (c(8) << 8) | c(0);
}

// Quads in one vertex buffer, each a strip of four vertices (bottom left,
// bottom right, top left, top right as seen from the side it faces), with
// a colour each and texture coordinates when the mesh is textured.
class MeshBuilder {
 public:
  explicit MeshBuilder(bool textured) : m_textured(textured) {}

  void quad(const V3 (&corners)[4], uint32_t rgb, float sSpan = 1.0f, float tSpan = 1.0f) {
    const float st[4][2] = {{0, 0}, {sSpan, 0}, {0, tSpan}, {sSpan, tSpan}};
    for (int i = 0; i < 4; ++i) {
      m_positions.insert(m_positions.end(), {corners[i].x, corners[i].y, corners[i].z});
      m_colours.insert(m_colours.end(), {static_cast<signed char>(rgb >> 16), static_cast<signed char>(rgb >> 8),
                                         static_cast<signed char>(rgb), static_cast<signed char>(-1)});
      if (m_textured) m_texCoords.insert(m_texCoords.end(), {st[i][0], st[i][1]});
    }
    m_strips.push_back(4);
  }

  // Quads with colours from top to bottom of a vertical band at depth z.
  void gradient(float x0, float x1, float y0, float y1, float z, uint32_t bottom, uint32_t top) {
    const V3 c[4] = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
    const size_t first = m_colours.size();
    quad(c, bottom);
    for (int i = 2; i < 4; ++i) {
      m_colours[first + 4 * i + 0] = static_cast<signed char>(top >> 16);
      m_colours[first + 4 * i + 1] = static_cast<signed char>(top >> 8);
      m_colours[first + 4 * i + 2] = static_cast<signed char>(top);
    }
  }

  // A box on centre c with half sizes h; no bottom face. Textured boxes
  // repeat the texture every `texel` units over their walls; the top shows
  // the texture's corner.
  void box(V3 c, V3 h, uint32_t rgb, uint32_t topRgb, float texel = 0.0f) {
    const float x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y, z0 = c.z - h.z, z1 = c.z + h.z;
    const float sx = texel > 0 ? 2 * h.x / texel : 1, sz = texel > 0 ? 2 * h.z / texel : 1,
                ty = texel > 0 ? 2 * h.y / texel : 1;
    quad({{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, shade(rgb, kShadeBack), sx, ty);   // +z
    quad({{x1, y0, z0}, {x0, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, shade(rgb, kShadeFront), sx, ty);  // -z
    quad({{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z1}, {x1, y1, z0}}, shade(rgb, kShadeSide), sz, ty);   // +x
    quad({{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z0}, {x0, y1, z1}}, shade(rgb, kShadeSide), sz, ty);   // -x
    quad({{x0, y1, z1}, {x1, y1, z1}, {x0, y1, z0}, {x1, y1, z0}}, shade(topRgb, kShadeTop), 0, 0);   // +y
  }

  m3g::Mesh* build(m3g::Appearance* appearance, int userID = 0) const {
    const int n = static_cast<int>(m_positions.size() / 3);
    auto* vb = new m3g::VertexBuffer();
    auto* positions = new m3g::VertexArray(n, 3, m3g::VertexArray::FLOAT);
    positions->set(0, n, m_positions.data());
    vb->setPositions(positions, 1.0f, nullptr);
    auto* colours = new m3g::VertexArray(n, 4, m3g::VertexArray::BYTE);
    colours->set(0, n, m_colours.data());
    vb->setColors(colours);
    if (m_textured) {
      auto* st = new m3g::VertexArray(n, 2, m3g::VertexArray::FLOAT);
      st->set(0, n, m_texCoords.data());
      vb->setTexCoords(0, st, 1.0f, nullptr);
    }
    midp::array<int> lengths(static_cast<int>(m_strips.size()));
    for (int i = 0; i < lengths.length; ++i) lengths[i] = m_strips[static_cast<size_t>(i)];
    auto* mesh = new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), appearance);
    mesh->m_userID = userID;
    return mesh;
  }

 private:
  bool m_textured;
  std::vector<float> m_positions;
  std::vector<signed char> m_colours;
  std::vector<float> m_texCoords;
  std::vector<int> m_strips;
};

// A repeating, mipmapped texture of RGB pixels (rows top first), modulated by
// the vertex colours.
m3g::Texture2D* texture(int size, const std::vector<unsigned char>& rgb) {
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, size, size);
  image->commit(rgb.data());
  auto* t = new m3g::Texture2D(image);
  t->setFiltering(m3g::Texture2D::FILTER_LINEAR, m3g::Texture2D::FILTER_LINEAR);
  t->setWrapping(m3g::Texture2D::WRAP_REPEAT, m3g::Texture2D::WRAP_REPEAT);
  t->setBlending(m3g::Texture2D::FUNC_MODULATE);
  return t;
}

m3g::Appearance* plain() { return new m3g::Appearance(); }

m3g::Appearance* textured(m3g::Texture2D* t) {
  auto* a = new m3g::Appearance();
  a->setTexture(0, t);
  return a;
}

// A track of `property` over keyframes of `components` floats.
m3g::AnimationTrack* track(m3g::AnimationController* controller, int property, int interpolation, int durationMs,
                           int components, const std::vector<std::pair<int, std::vector<float> > >& keys) {
  auto* sequence = new m3g::KeyframeSequence();
  sequence->setInterpolation(interpolation);
  sequence->setKeyframeSize(static_cast<int>(keys.size()), components);
  sequence->setDuration(durationMs);
  sequence->setValidRange(0, static_cast<int>(keys.size()) - 1);
  sequence->m_repeatMode = m3g::KeyframeSequence::LOOP;
  for (size_t i = 0; i < keys.size(); ++i) {
    midp::array<float> v(components);
    for (int k = 0; k < components; ++k) v[k] = keys[i].second[static_cast<size_t>(k)];
    sequence->setKeyframe(static_cast<int>(i), keys[i].first, v);
  }
  auto* t = new m3g::AnimationTrack();
  t->setKeyframeSequence(sequence);
  t->setController(controller);
  t->setProperty(property);
  return t;
}

m3g::Group* street(m3g::AnimationController* controller) {
  auto* group = new m3g::Group();
  group->m_userID = STREET_ID;
  const float zNear = kStreetNear, zFar = kStreetNear - kStreetLength;

  MeshBuilder road(true);
  road.quad({{-kRoadHalfWidth, 0.02f, zNear},
             {kRoadHalfWidth, 0.02f, zNear},
             {-kRoadHalfWidth, 0.02f, zFar},
             {kRoadHalfWidth, 0.02f, zFar}},
            0xFFFFFF, 1.0f, kStreetLength / kDashPeriod);
  group->addChild(road.build(textured(texture(64, roadPixels(64)))));

  MeshBuilder kerbs(false);
  for (float side : {-1.0f, 1.0f}) {
    const float inner = side * kRoadHalfWidth, outer = side * (kRoadHalfWidth + kPavementWidth);
    const float left = side < 0 ? outer : inner, right = side < 0 ? inner : outer;
    kerbs.quad({{left, 0.06f, zNear}, {right, 0.06f, zNear}, {left, 0.06f, zFar}, {right, 0.06f, zFar}}, 0x8C8A84);
    // Lamp posts with their heads over the road.
    for (float z = zNear - kDashPeriod / 2; z > zFar; z -= kDashPeriod) {
      const float x = side * (kRoadHalfWidth + 0.6f);
      kerbs.box({x, 2.25f, z}, {0.08f, 2.25f, 0.08f}, 0x70757A, 0x70757A);
      kerbs.box({x - side * 0.35f, 4.55f, z}, {0.45f, 0.1f, 0.18f}, 0xFFF0C0, 0xFFF0C0);
    }
  }
  group->addChild(kerbs.build(plain()));

  // Houses: height in storeys, width, colour; the right side runs two kinds
  // ahead of the left.
  struct House {
    int storeys;
    float width;
    uint32_t rgb;
  };
  const House kinds[4] = {{3, 6.0f, 0xD8B890}, {5, 7.0f, 0x98A4C0}, {2, 5.0f, 0xC87860}, {4, 6.0f, 0xE0D8C8}};
  MeshBuilder houses(true);
  int k = 0;
  for (float z = zNear - kHouseSpacing / 2; z > zFar; z -= kHouseSpacing, ++k) {
    for (float side : {-1.0f, 1.0f}) {
      const House& h = kinds[(k + (side > 0 ? 2 : 0)) % 4];
      const float x = side * (kRoadHalfWidth + kPavementWidth + 0.5f + h.width / 2);
      const float height = h.storeys * kStorey;
      houses.box({x, height / 2, z}, {h.width / 2, height / 2, 9.0f}, h.rgb, shade(h.rgb, 0.6f), kStorey);
    }
  }
  group->addChild(houses.build(textured(texture(32, facadePixels(32)))));

  group->addAnimationTrack(track(controller, m3g::AnimationProperty::TRANSLATION, m3g::KeyframeSequence::LINEAR,
                                 kStreetLoopMs, 3, {{0, {0, 0, 0}}, {kStreetLoopMs, {0, 0, kStreetPeriod}}}));
  return group;
}

m3g::Group* car(m3g::AnimationController* controller) {
  auto* group = new m3g::Group();
  group->m_userID = CAR_ID;
  MeshBuilder body(false);
  const uint32_t red = 0xC81E1E, glass = 0x2A3444, tyre = 0x141414;
  body.quad({{-1.1f, 0.04f, 2.5f}, {1.1f, 0.04f, 2.5f}, {-1.1f, 0.04f, -2.4f}, {1.1f, 0.04f, -2.4f}}, 0x262628);
  body.box({0, 0.62f, 0}, {0.9f, 0.32f, 2.1f}, red, red);
  body.box({0, 1.18f, 0.25f}, {0.75f, 0.26f, 1.05f}, glass, red);
  for (float x : {-0.82f, 0.82f})
    for (float z : {-1.35f, 1.35f}) body.box({x, 0.34f, z}, {0.14f, 0.34f, 0.36f}, tyre, tyre);
  for (float x : {-0.6f, 0.6f}) body.box({x, 0.8f, 2.11f}, {0.2f, 0.07f, 0.01f}, 0xFF6040, 0xFF6040);
  body.box({0, 1.06f, 1.95f}, {0.85f, 0.04f, 0.2f}, 0x202020, 0x202020);
  group->addChild(body.build(plain()));

  std::vector<std::pair<int, std::vector<float> > > moves, turns;
  for (int i = 0; i < kWeaveKeys; ++i) {
    const int t = kWeaveMs * i / kWeaveKeys;
    const float phase = 2 * kPi * static_cast<float>(t) / kWeaveMs;
    moves.push_back({t, {kWeaveAmplitude * std::sin(phase), 0, 0}});
    // Heading along the way it moves: a turn about y, as a quaternion.
    const float yaw = -kWeaveYawDegrees * std::cos(phase) * kPi / 180.0f;
    turns.push_back({t, {0, std::sin(yaw / 2), 0, std::cos(yaw / 2)}});
  }
  group->addAnimationTrack(
      track(controller, m3g::AnimationProperty::TRANSLATION, m3g::KeyframeSequence::LINEAR, kWeaveMs, 3, moves));
  group->addAnimationTrack(
      track(controller, m3g::AnimationProperty::ORIENTATION, m3g::KeyframeSequence::SLERP, kWeaveMs, 4, turns));
  return group;
}

}  // namespace

std::vector<unsigned char> roadPixels(int size) {
  std::vector<unsigned char> rgb;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int u = x * 64 / size, v = y * 64 / size;
      const bool edge = (u >= 3 && u < 5) || (u >= 59 && u < 61);
      const bool dash = u >= 31 && u < 33 && v < 32;
      const int n = noise(x, y, 6);
      if (edge || dash) {
        rgb.insert(rgb.end(), {clampByte(228 + n), clampByte(228 + n), clampByte(220 + n)});
      } else {
        rgb.insert(rgb.end(), {clampByte(70 + n), clampByte(72 + n), clampByte(78 + n)});
      }
    }
  return rgb;
}

std::vector<unsigned char> facadePixels(int size) {
  // One storey with two windows; the border rows and columns are wall, so
  // the texture's corner (the roofs) is wall too.
  std::vector<unsigned char> rgb;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int u = x * 32 / size, v = y * 32 / size;
      const bool window = v >= 8 && v < 24 && ((u >= 4 && u < 13) || (u >= 19 && u < 28));
      const int n = noise(x + 100, y, 5);
      if (window) {
        const int light = v < 12 ? 30 : 0;  // sky reflected at the top of the pane
        rgb.insert(rgb.end(), {clampByte(50 + light + n), clampByte(62 + light + n), clampByte(86 + light + n)});
      } else {
        rgb.insert(rgb.end(), {clampByte(235 + n), clampByte(235 + n), clampByte(235 + n)});
      }
    }
  return rgb;
}

std::vector<uint32_t> soundButtonPixels(int size) {
  // A dark, half-transparent disc with a white rim and a white loudspeaker,
  // drawn at 4 x 4 samples a pixel on a 64-unit grid.
  auto inside = [](float x, float y, uint32_t& rgb) -> float {
    const float dx = x - 32, dy = y - 32, r = std::sqrt(dx * dx + dy * dy);
    if (r > 30.0f) return 0.0f;
    rgb = 0xFFFFFF;
    if (r > 27.5f) return 0.9f;
    const bool bodyPart = x >= 17 && x < 25 && y >= 26 && y < 38;
    const float spread = (x - 25) * 8.0f / 9.0f;
    const bool cone = x >= 25 && x < 34 && y >= 26 - spread && y < 38 + spread;
    const float wx = x - 34, wy = y - 32, wr = std::sqrt(wx * wx + wy * wy);
    const bool wave = wx > 0 && std::fabs(wy) < wx && ((wr >= 7 && wr < 9.5f) || (wr >= 12.5f && wr < 15));
    if (bodyPart || cone || wave) return 1.0f;
    rgb = 0x141820;
    return 0.66f;
  };
  std::vector<uint32_t> pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          uint32_t rgb = 0;
          const float px = (x + (sx + 0.5f) / 4) * 64.0f / size, py = (y + (sy + 0.5f) / 4) * 64.0f / size;
          const float alpha = inside(px, py, rgb);
          r += alpha * ((rgb >> 16) & 255);
          g += alpha * ((rgb >> 8) & 255);
          b += alpha * (rgb & 255);
          a += alpha;
        }
      // Colour unpremultiplied, alpha the mean of the samples.
      const uint32_t cr = a > 0 ? clampByte(static_cast<int>(r / a + 0.5f)) : 0;
      const uint32_t cg = a > 0 ? clampByte(static_cast<int>(g / a + 0.5f)) : 0;
      const uint32_t cb = a > 0 ? clampByte(static_cast<int>(b / a + 0.5f)) : 0;
      const uint32_t ca = clampByte(static_cast<int>(a / 16 * 255 + 0.5f));
      pixels.push_back((cr << 24) | (cg << 16) | (cb << 8) | ca);
    }
  return pixels;
}

m3g::World* buildWorld() {
  auto* world = new m3g::World();

  // The projection is the portrait surface's (320 x 480): the demo turns the
  // camera a quarter about its view axis to show it in landscape, where the
  // field of view is the horizontal one.
  auto* camera = new m3g::Camera();
  camera->m_userID = CAMERA_ID;
  camera->setPerspective(60.0f, 320.0f / 480.0f, 1.0f, 200.0f);
  camera->setTranslation(0.0f, 2.8f, 10.0f);
  camera->setOrientation(-9.0f, 1.0f, 0.0f, 0.0f);
  world->addChild(camera);
  world->setActiveCamera(camera);

  // Sky and ground (the clear colour is not part of the file).
  MeshBuilder backdrop(false);
  backdrop.gradient(-280, 280, -30, 10, -175, 0xB0CCE8, 0x88ACDC);
  backdrop.gradient(-280, 280, 10, 150, -175, 0x88ACDC, 0x1E3470);
  backdrop.quad({{-300, 0, 20}, {300, 0, 20}, {-300, 0, -172}, {300, 0, -172}}, 0x3D6B2F);
  world->addChild(backdrop.build(plain()));

  auto* controller = new m3g::AnimationController();
  world->addChild(street(controller));
  world->addChild(car(controller));
  return world;
}

}  // namespace demodata

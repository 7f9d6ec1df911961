// The menu's two 3D sets: the garage ("ui_garage.m3g", with three lamps
// 54-56 and the turning fan of "ui_garage_add.m3g" animated over clip 37)
// and the alley ("ui_alley.m3g"), their textures and environment maps.
// The sets are in model units (the menu scales them by 0.1): a floor at
// y = 0 around the car, walls behind. Each texture's top half is the
// walls' (opaque), its bottom half the floor's, half transparent so that
// the car's mirror image below the floor shows through.
#include <cmath>
#include <vector>

#include "Anim3D.h"
#include "Areas.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace demodata {

namespace {

constexpr int kTextureSize = 64;
constexpr int kEnvmapSize = 32;
constexpr int kFanClip = 37;

struct V3 {
  float x, y, z;
};

// Quads (four corners in strip order: a, b, d, c of the face a-b-c-d)
// gathered into one mesh with texture coordinates.
class QuadBuilder {
 public:
  // Corners counter-clockwise as seen from the front; (u, v) per corner.
  void quad(V3 a, V3 b, V3 c, V3 d, float u0, float v0, float u1, float v1) {
    add(a, u0, v1);
    add(b, u1, v1);
    add(d, u0, v0);
    add(c, u1, v0);
    strips.push_back(4);
  }

  m3g::Mesh* build(int userId) const {
    const int count = static_cast<int>(positions.size() / 3);
    auto* vb = new m3g::VertexBuffer();
    auto* pos = new m3g::VertexArray(count, 3, m3g::VertexArray::FLOAT);
    pos->set(0, count, positions.data());
    vb->setPositions(pos, 1.0f, static_cast<const float*>(nullptr));
    auto* tex = new m3g::VertexArray(count, 2, m3g::VertexArray::FLOAT);
    tex->set(0, count, texCoords.data());
    vb->setTexCoords(0, tex, 1.0f, static_cast<const float*>(nullptr));
    midp::array<int> lengths(static_cast<int>(strips.size()));
    for (size_t i = 0; i < strips.size(); ++i) lengths[static_cast<int>(i)] = strips[i];
    auto* mesh = new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), new m3g::Appearance());
    mesh->m_userID = userId;
    return mesh;
  }

 private:
  void add(V3 p, float u, float v) {
    positions.insert(positions.end(), {p.x, p.y, p.z});
    texCoords.insert(texCoords.end(), {u, v});
  }
  std::vector<float> positions;
  std::vector<float> texCoords;
  std::vector<int> strips;
};

// The floor: a square of half size h at y = 0, facing up, on the texture's
// bottom half.
m3g::Mesh* floorMesh(float h) {
  QuadBuilder b;
  b.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, 0.02f, 0.52f, 0.98f, 0.98f);
  return b.build(10);
}

// Walls of height `height` round a floor of half size h, facing in, on the
// texture's top half.
m3g::Mesh* wallsMesh(float h, float height) {
  QuadBuilder b;
  const float u0 = 0.02f, v0 = 0.02f, u1 = 0.98f, v1 = 0.48f;
  // From the inside: bottom corners left to right, then the top ones.
  auto wall = [&](V3 bl, V3 br) {
    b.quad(bl, br, {br.x, height, br.z}, {bl.x, height, bl.z}, u0, v0, u1, v1);
  };
  wall({-h, 0, -h}, {h, 0, -h});
  wall({h, 0, h}, {-h, 0, h});
  wall({h, 0, -h}, {h, 0, h});
  wall({-h, 0, h}, {-h, 0, -h});
  return b.build(11);
}

// A lamp: a small quad below the ceiling, facing down.
m3g::Mesh* lamp(int userId, float x, float z, float y) {
  QuadBuilder b;
  const float s = 6.0f;
  b.quad({x - s, y, z - s}, {x + s, y, z - s}, {x + s, y, z + s}, {x - s, y, z + s}, 0.3f, 0.1f, 0.7f, 0.4f);
  return b.build(userId);
}

// Texture: walls above (opaque), the floor below (alpha `floorAlpha`).
m3g::Image2D* setTexture(unsigned int wall, unsigned int line, unsigned int floorA, unsigned int floorB,
                         int floorAlpha) {
  std::vector<unsigned char> px(kTextureSize * kTextureSize * 4);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      unsigned int rgb;
      int alpha = 255;
      if (y < kTextureSize / 2) {
        rgb = (y % 8 == 7 || (x + (y / 8) * 4) % 16 == 0) ? line : wall;
      } else {
        rgb = ((x / 8 + y / 8) % 2) ? floorA : floorB;
        alpha = floorAlpha;
      }
      unsigned char* p = &px[static_cast<size_t>((y * kTextureSize + x) * 4)];
      p[0] = static_cast<unsigned char>(rgb >> 16);
      p[1] = static_cast<unsigned char>(rgb >> 8);
      p[2] = static_cast<unsigned char>(rgb);
      p[3] = static_cast<unsigned char>(alpha);
    }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, kTextureSize, kTextureSize);
  image->commit(px.data());
  return image;
}

// An environment map: a vertical gradient from `top` to `bottom`.
m3g::Image2D* envmap(unsigned int top, unsigned int bottom) {
  std::vector<unsigned char> px(kEnvmapSize * kEnvmapSize * 3);
  for (int y = 0; y < kEnvmapSize; ++y)
    for (int x = 0; x < kEnvmapSize; ++x)
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const int a = static_cast<int>((top >> shift) & 255u), b = static_cast<int>((bottom >> shift) & 255u);
        px[static_cast<size_t>((y * kEnvmapSize + x) * 3 + c)] =
            static_cast<unsigned char>(a + (b - a) * y / (kEnvmapSize - 1));
      }
  auto* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGB, kEnvmapSize, kEnvmapSize);
  image->commit(px.data());
  return image;
}

// The fan: two crossed blades turning a full circle over clip 37.
m3g::Group* fan() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  QuadBuilder b;
  const float l = 14.0f, w = 2.5f;
  b.quad({-l, 0, -w}, {l, 0, -w}, {l, 0, w}, {-l, 0, w}, 0.1f, 0.05f, 0.9f, 0.45f);
  b.quad({-w, 0, -l}, {w, 0, -l}, {w, 0, l}, {-w, 0, l}, 0.1f, 0.05f, 0.9f, 0.45f);
  m3g::Mesh* blades = b.build(20);
  blades->setTranslation(0, 62.0f, -40.0f);
  root->addChild(blades);

  const DemoClip clip = demoClip(kFanClip);
  auto* seq = new m3g::KeyframeSequence();
  const int steps = 4;
  seq->setKeyframeSize(steps + 1, 4);
  seq->setInterpolation(m3g::KeyframeSequence::SLERP);
  for (int i = 0; i <= steps; ++i) {
    const float half = 3.14159265f * static_cast<float>(i) / steps;  // half the turn angle
    midp::array<float> q(4);
    q[0] = 0;
    q[1] = std::sin(half);
    q[2] = 0;
    q[3] = std::cos(half);
    seq->setKeyframe(i, clip.startMs() + (clip.endMs() - clip.startMs()) * i / steps, q);
  }
  seq->setValidRange(0, steps);
  seq->setDuration(clip.endMs() + 1);
  seq->m_repeatMode = m3g::KeyframeSequence::CONSTANT;
  auto* track = new m3g::AnimationTrack();
  track->setKeyframeSequence(seq);
  track->setController(new m3g::AnimationController());
  track->setProperty(m3g::AnimationProperty::ORIENTATION);
  blades->addAnimationTrack(track);
  return root;
}

m3g::Group* garageScene() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  root->addChild(floorMesh(160.0f));
  root->addChild(wallsMesh(160.0f, 70.0f));
  root->addChild(lamp(54, 0, -40, 68));
  root->addChild(lamp(55, -50, 30, 68));
  root->addChild(lamp(56, 50, 30, 68));
  return root;
}

m3g::Group* alleyScene() {
  auto* root = new m3g::Group();
  root->m_userID = 1;
  root->addChild(floorMesh(160.0f));
  root->addChild(wallsMesh(160.0f, 120.0f));
  return root;
}

}  // namespace

bool writeGarage(const Bundle& bundle) {
  bool ok = true;
  ok &= writeM3GRoot(bundle, 115, envmap(0xFFF0C0, 0x403020));
  ok &= writeM3GRoot(bundle, 119, setTexture(0x8A3B2A, 0x5A2418, 0x9A9A9A, 0x6A6A6A, 150));
  ok &= writeM3GRoot(bundle, 339, garageScene());
  ok &= writeM3GRoot(bundle, 340, fan());
  ok &= writeM3GRoot(bundle, 112, envmap(0x90A8FF, 0x101828));
  ok &= writeM3GRoot(bundle, 67, setTexture(0x2E3A58, 0x1C2438, 0x34383C, 0x24282C, 130));
  ok &= writeM3GRoot(bundle, 330, alleyScene());
  return ok;
}

}  // namespace demodata

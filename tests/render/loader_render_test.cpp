// Scenes that went through M3GWriter and the loader render headless to the
// same pixels as the scenes built in code, and the exporter sample renders
// its mesh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../m3g/Held.h"
#include "../m3g/M3GFiles.h"
#include "Scene3D.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "support/ByteArrays.h"

using namespace m3g;
using namespace render3d;
using platform::gl::Frame;
using testsupport::sameColour;

namespace {

// A 4x4 texture of four coloured quarters with a white corner texel.
Image2D* quarters() {
  std::vector<unsigned int> p(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      p[static_cast<size_t>(4 * y + x)] = x < 2 ? (y < 2 ? 0xFFFF0000 : 0xFF0000FF) : (y < 2 ? 0xFF00FF00 : 0xFFFFFF00);
  p[15] = 0xFFFFFFFF;
  return rgbaImage(4, 4, p);
}

// A world seen by a perspective camera from z = 3: a textured quad (one
// unit wide, tilted) in a group that a track slides from x = -0.5 to 0.5
// over a second, behind it a half-transparent blue quad on a higher layer.
World* texturedScene() {
  auto* world = new World();
  auto* camera = new Camera();
  camera->setPerspective(60.0f, 320.0f / 480.0f, 1.0f, 10.0f);
  camera->setTranslation(0.0f, 0.0f, 3.0f);
  world->addChild(camera);
  world->setActiveCamera(camera);

  auto* sequence = new KeyframeSequence();
  sequence->setInterpolation(KeyframeSequence::LINEAR);
  sequence->setDuration(1000);
  sequence->setKeyframeSize(2, 3);
  sequence->setValidRange(0, 1);
  midp::array<float> v(3);
  v[0] = -0.5f;
  v[1] = v[2] = 0.0f;
  sequence->setKeyframe(0, 0, v);
  v[0] = 0.5f;
  sequence->setKeyframe(1, 1000, v);
  auto* track = new AnimationTrack();
  track->setKeyframeSequence(sequence);
  track->setController(new AnimationController());
  track->setProperty(AnimationProperty::TRANSLATION);

  auto* slider = new Group();
  slider->addAnimationTrack(track);
  world->addChild(slider);
  Appearance* textured = look();
  textured->setTexture(0, texture(quarters()));
  Mesh* front = quad(slider, {-0.5f, -0.5f, 0.5f, 0.5f}, 0.0f, textured, 0xFFFFFFFF, true);
  front->setOrientation(20.0f, 0.0f, 1.0f, 0.0f);
  quad(world, {-1.5f, -1.0f, 1.5f, 1.0f}, -1.0f, look(1, CompositingMode::ALPHA), 0x800000FF);
  return world;
}

// The loaded copy of `original`, its meshes committed or not; the caller
// owns its one reference.
World* throughFile(const World* original, int compression, bool commit) {
  midp::array<signed char> bytes = M3GWriter::write({original}, compression);
  midp::array<Object3D*> roots = Loader::load(new midp::ByteArrayInputStream(bytes));
  if (roots.length != 1 || !m3g_cast<World>(roots[0])) {
    for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
    return nullptr;
  }
  World* world = m3g_cast<World>(roots[0]);
  std::vector<Group*> groups = {world};
  while (commit && !groups.empty()) {
    Group* g = groups.back();
    groups.pop_back();
    for (int i = 0; i < g->getChildCount(); ++i) {
      if (Mesh* m = m3g_cast<Mesh>(g->getChild(i))) m->commit();
      if (Group* child = m3g_cast<Group>(g->getChild(i))) groups.push_back(child);
    }
  }
  return world;
}

// Holds the loaded world: takes over the reference the load gave.
struct LoadedWorld : Held<World> {
  explicit LoadedWorld(World* w) : Held<World>(w) {
    if (w) midp::DECREF(w);
  }
};

int differingPixels(const Frame& a, const Frame& b) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    n += (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ? 1 : 0;
  return n;
}

}  // namespace

TEST(LoadedSceneRender, SamePixelsAsTheSceneBuiltInCode) {
  REQUIRE_GL();
  struct Case {
    const char* what;
    int compression;
    bool commit;
  };
  for (Case c : {Case{"stored, committed", M3GWriter::STORED, true}, Case{"zlib, committed", M3GWriter::ZLIB, true},
                 Case{"stored, as loaded", M3GWriter::STORED, false}}) {
    // Written before its first draw: a drawn image gives its pixels to GL.
    Held<World> built(texturedScene());
    LoadedWorld loaded(throughFile(built, c.compression, c.commit));
    ASSERT_NE(loaded.get(), nullptr) << c.what;
    for (int time : {0, 250, 500, 1000}) {
      built->animate(time);
      loaded->animate(time);
      Frame a = drawWorld(built);
      Frame b = drawWorld(loaded);
      ASSERT_EQ(a.width, 480);
      ASSERT_EQ(b.rgba.size(), a.rgba.size());
      EXPECT_EQ(differingPixels(a, b), 0) << c.what << ", time " << time;
    }
  }
}

TEST(LoadedSceneRender, PoseAtAnimationTime) {
  REQUIRE_GL();
  Held<World> built(texturedScene());
  LoadedWorld loaded(throughFile(built, M3GWriter::ZLIB, true));
  ASSERT_NE(loaded.get(), nullptr);
  // Device x of a point on the quad's plane at scene x (depth 3 from the
  // camera, 60 degree field of view): x / (3 tan 30) / aspect.
  auto deviceX = [](float x) { return x / (3.0f * 0.57735f) / (320.0f / 480.0f); };
  const unsigned int blueOverBlack = 0x000080;
  struct Case {
    int time;
    float textured;  // scene x where the quad's middle is
    float empty;     // scene x only the blue quad covers
  };
  for (Case c : {Case{0, -0.5f, 0.5f}, Case{500, 0.0f, 0.75f}, Case{1000, 0.5f, -0.5f}}) {
    loaded->animate(c.time);
    Frame f = drawWorld(loaded);
    // The quad's middle shows one of the texture's quarters, not the blue
    // quad behind it.
    unsigned int middle = at(f, deviceX(c.textured - 0.1f), -0.1f);
    EXPECT_TRUE(sameColour(middle, 0xFF0000)) << "time " << c.time << ": " << std::hex << middle;
    unsigned int beside = at(f, deviceX(c.empty), 0.0f);
    EXPECT_TRUE(sameColour(beside, blueOverBlack, 12)) << "time " << c.time << ": " << std::hex << beside;
  }
}

TEST(LoadedSceneRender, ExporterFileShowsItsMesh) {
  REQUIRE_GL();
  const char* dir = std::getenv("TESTDATA_DIR");
  ASSERT_NE(dir, nullptr);
  std::ifstream file(std::string(dir) + "/m3g/blender-simple.m3g", std::ios::binary);
  std::vector<unsigned char> v((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Loaded l(testsupport::arrayOf(v));
  auto* world = l.as<World>(0, ClassID::WORLD);
  ASSERT_NE(world, nullptr);
  Mesh* mesh = nullptr;
  for (int i = 0; i < world->getChildCount(); ++i)
    if (Mesh* m = m3g_cast<Mesh>(world->getChild(i))) mesh = m;
  ASSERT_NE(mesh, nullptr);
  Frame before = drawWorld(world);
  mesh->commit();
  Frame f = drawWorld(world);
  EXPECT_EQ(differingPixels(before, f), 0);  // drawn alike before and after commit
  // No material is loaded, so the mesh shows in its vertex buffer's default
  // colour (white) over the default clear (black); count what it covers.
  int lit = 0, centre = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      if (!sameColour(f.pixel(x, y) & 0xFFFFFF, 0xFFFFFF)) continue;
      ++lit;
      if (std::abs(x - f.width / 2) < f.width / 4 && std::abs(y - f.height / 2) < f.height / 4) ++centre;
    }
  EXPECT_GT(lit, f.width * f.height / 50) << "the mesh covers too little of the frame";
  EXPECT_LT(lit, f.width * f.height / 2);
  EXPECT_GT(centre, 0);
}

// m3gview run as a program on files written by the M3G writer: what it
// prints, how it fails, and the pictures it renders headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/World.h"
#include "platform/image/Png.h"
#include "support/GLTestContext.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

using namespace m3g;

namespace {

testsupport::ProgramResult m3gview(const testsupport::TempFolder& dir, const std::vector<std::string>& args) {
  return testsupport::runProgram(M3GVIEW_PATH, args, dir.path());
}

void save(const std::string& path, const midp::array<signed char>& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.elements());
  ASSERT_TRUE(testsupport::writeFile(path, testsupport::Bytes(p, p + bytes.length)));
}

// The file of one root and what it refers to; the root is released.
midp::array<signed char> fileOf(Object3D* root) {
  root->_incRef();
  midp::array<signed char> bytes = M3GWriter::write({root});
  midp::DECREF(root);
  return bytes;
}

VertexArray* floats(int vertices, const std::vector<float>& values) {
  auto* a = new VertexArray(vertices, 3, VertexArray::FLOAT);
  a->set(0, vertices, values.data());
  return a;
}

// Quads as strips of four vertices (bottom left, bottom right, top left,
// top right) at depth z, each of one colour (0xRRGGBB), in one mesh.
struct Quad {
  float x0, y0, x1, y1, z;
  unsigned int rgb;
};

Mesh* quads(const std::vector<Quad>& list) {
  const int n = 4 * static_cast<int>(list.size());
  std::vector<float> p;
  std::vector<signed char> c;
  midp::array<int> lengths(static_cast<int>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    const Quad& q = list[i];
    p.insert(p.end(), {q.x0, q.y0, q.z, q.x1, q.y0, q.z, q.x0, q.y1, q.z, q.x1, q.y1, q.z});
    for (int v = 0; v < 4; ++v)
      for (int shift = 16; shift >= 0; shift -= 8) c.push_back(static_cast<signed char>((q.rgb >> shift) & 255));
    lengths[static_cast<int>(i)] = 4;
  }
  auto* colours = new VertexArray(n, 3, VertexArray::BYTE);
  colours->set(0, n, c.data());
  auto* vb = new VertexBuffer();
  vb->setPositions(floats(n, p), 1.0f, nullptr);
  vb->setColors(colours);
  return new Mesh(vb, new TriangleStripArray(0, lengths), new Appearance());
}

// A world seen through an identity projection: x and y are the normalised
// coordinates of the portrait surface, whose right half is the top half of
// the landscape picture.
World* identityWorld(Node* content) {
  auto* world = new World();
  auto* camera = new Camera();
  Transform identity;
  camera->setGeneric(&identity);
  world->addChild(camera);
  world->setActiveCamera(camera);
  world->addChild(content);
  return world;
}

constexpr unsigned int kGreen = 0x00C000, kRed = 0xE00000, kBlue = 0x0000E0, kBlack = 0x000000;

// A point of the picture, as fractions of its width and height from the
// top left, and the colour expected there.
struct Probe {
  float x, y;
  unsigned int rgb;
};

}  // namespace

TEST(M3GView, DescribesRootsAndCountsEveryObjectRead) {
  testsupport::TempFolder dir;
  auto* image = new Image2D();
  image->set(Image2D::RGB, 2, 2);
  const unsigned char pixels[12] = {};
  image->commit(pixels);
  auto* appearance = new Appearance();
  appearance->setPolygonMode(new PolygonMode());
  appearance->setTexture(0, new Texture2D(image));
  Mesh* mesh = quads({{0, 0, 1, 1, 0, kRed}});
  mesh->setAppearance(0, appearance);
  mesh->m_userID = 12;
  World* world = identityWorld(mesh);
  world->m_userID = 10;
  auto* loose = new Image2D();
  loose->set(Image2D::RGB, 1, 1);
  loose->commit(pixels);
  loose->m_userID = 7;
  world->_incRef();
  loose->_incRef();

  // A light and a material (types without a reader) between the header and
  // the scene.
  M3GWriter w;
  w.beginSection();
  w.writeHeader();
  w.endSection();
  w.beginSection();
  for (int type : {ClassID::LIGHT, ClassID::MATERIAL}) {
    w.beginObject(type);
    w.writeInt32(0);
    w.endObject();
  }
  w.writeObject(world);
  w.writeObject(loose);
  w.endSection();
  midp::array<signed char> file = w.toByteArray();
  midp::DECREF(world);
  midp::DECREF(loose);
  save(dir / "scene.m3g", file);

  testsupport::ProgramResult r = m3gview(dir, {"scene.m3g"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "scene.m3g: " + std::to_string(file.length) +
                       " bytes, 15 objects, 2 roots\n"
                       "roots in file order:\n"
                       "  World                user id 10\n"
                       "  Image2D              user id 7\n"
                       "objects read:\n"
                       "  Header                    1  left null\n"
                       "  Appearance                1\n"
                       "  Camera                    1\n"
                       "  PolygonMode               1\n"
                       "  Image2D                   2\n"
                       "  TriangleStripArray        1\n"
                       "  Light                     1  left null\n"
                       "  Material                  1  left null\n"
                       "  Mesh                      1\n"
                       "  Texture2D                 1\n"
                       "  VertexArray               2\n"
                       "  VertexBuffer              1\n"
                       "  World                     1\n");
}

TEST(M3GView, FailsWithOneLine) {
  testsupport::TempFolder dir;
  midp::array<signed char> file = fileOf(quads({{0, 0, 1, 1, 0, kRed}}));
  midp::array<signed char> cut(file.length - 10);
  for (int i = 0; i < cut.length; ++i) cut[i] = file[i];
  save(dir / "cut.m3g", cut);
  save(dir / "text.m3g", midp::array<signed char>(40));
  // The writer's files start with 12 bytes of identifier and a header section
  // of 9 + 17 + 4 bytes; the scene's section comes right after it.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"cut.m3g"}, 1, "m3gview: cut.m3g: damaged at byte 42: section cut short\n"},
      {{"cut.m3g", "--png", "out.png"}, 1, "m3gview: cut.m3g: damaged at byte 42: section cut short\n"},
      {{"text.m3g"}, 1, "m3gview: text.m3g: not an M3G file (no file identifier)\n"},
      {{"missing.m3g"}, 1, "m3gview: missing.m3g: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    testsupport::ProgramResult r = m3gview(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(testsupport::readFile(dir / "out.png"));

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"cut.m3g", "--bench", "0"}, {"cut.m3g", "--size", "480"}, {"cut.m3g", "--time", "5"}}) {
    testsupport::ProgramResult r = m3gview(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: m3gview FILE.m3g"), std::string::npos) << r.err;
  }
}

TEST(M3GView, RendersPictures) {
  REQUIRE_GL();
  testsupport::TempFolder dir;
  // A mesh away from the origin: a green 4x2 quad with a small red one in
  // front of its top left corner. The tool's own camera frames the two, the
  // green quad's middle at the centre of the picture, upright.
  Mesh* framed = quads({{0, 0, 4, 2, 0, kGreen}, {0, 1.5f, 0.5f, 2, 0.1f, kRed}});
  framed->setTranslation(10, -3, -20);
  save(dir / "mesh.m3g", fileOf(framed));

  // A world with its own camera over the top half of the picture.
  save(dir / "world.m3g", fileOf(identityWorld(quads({{0, -1, 1, 1, 0, kBlue}}))));

  // The same quad starting over the bottom half and moved up by 1 at 1000 ms.
  Mesh* moving = quads({{-1, -1, 0, 1, 0, kBlue}});
  auto* keys = new KeyframeSequence();
  keys->setInterpolation(KeyframeSequence::LINEAR);
  keys->setDuration(1000);
  keys->setKeyframeSize(2, 3);
  keys->setValidRange(0, 1);
  midp::array<float> at(3);
  at[0] = at[1] = at[2] = 0;
  keys->setKeyframe(0, 0, at);
  at[0] = 1;
  keys->setKeyframe(1, 1000, at);
  auto* track = new AnimationTrack();
  track->setKeyframeSequence(keys);
  track->setController(new AnimationController());
  track->setProperty(AnimationProperty::TRANSLATION);
  moving->addAnimationTrack(track);
  save(dir / "moving.m3g", fileOf(identityWorld(moving)));

  const std::vector<Probe> framedProbes = {
      {0.5f, 0.5f, kGreen}, {0.1f, 0.25f, kRed}, {0.9f, 0.25f, kGreen}, {0.5f, 0.05f, kBlack}, {0.02f, 0.5f, kBlack}};
  const std::vector<Probe> topHalf = {{0.5f, 0.25f, kBlue}, {0.5f, 0.75f, kBlack}};
  struct Case {
    std::vector<std::string> args;
    int width, height;
    std::vector<Probe> probes;
  } cases[] = {
      {{"mesh.m3g", "--png", "out.png"}, 480, 320, framedProbes},
      {{"mesh.m3g", "--png", "out.png", "--size", "200x100"}, 200, 100, framedProbes},
      {{"world.m3g", "--png", "out.png"}, 480, 320, topHalf},
      {{"moving.m3g", "--png", "out.png", "--time", "1000"}, 480, 320, topHalf},
      {{"moving.m3g", "--png", "out.png", "--time", "0"}, 480, 320, {{0.5f, 0.25f, kBlack}, {0.5f, 0.75f, kBlue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    std::remove((dir / "out.png").c_str());
    testsupport::ProgramResult r = m3gview(dir, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    platform::image::DecodedImage png;
    ASSERT_TRUE(platform::image::readPngFile(dir / "out.png", png));
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    for (const Probe& p : c.probes) {
      int x = static_cast<int>(p.x * static_cast<float>(png.width));
      int y = static_cast<int>(p.y * static_cast<float>(png.height));
      const unsigned char* px = png.pixels + (static_cast<size_t>(y) * png.width + x) * 4;
      unsigned int rgb = (px[0] << 16) | (px[1] << 8) | px[2];
      EXPECT_TRUE(testsupport::sameColour(rgb, p.rgb)) << "at " << p.x << ", " << p.y << ": " << std::hex << rgb;
    }
    platform::image::freePixels(png.pixels);
  }
}

TEST(M3GView, BenchPrintsThreeMedians) {
  REQUIRE_GL();
  testsupport::TempFolder dir;
  save(dir / "mesh.m3g", fileOf(quads({{0, 0, 1, 1, 0, kRed}})));
  testsupport::ProgramResult r = m3gview(dir, {"mesh.m3g", "--bench", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // One figure a line: label, milliseconds with three decimals, unit.
  size_t at = 0;
  for (std::string label : {"load ", "first render ", "steady frame "}) {
    SCOPED_TRACE(label);
    size_t end = r.out.find('\n', at);
    ASSERT_NE(end, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, end - at);
    at = end + 1;
    ASSERT_EQ(line.rfind(label, 0), 0u) << line;
    ASSERT_GE(line.size(), label.size() + 8) << line;
    EXPECT_EQ(line.substr(line.size() - 3), " ms") << line;
    const std::string figure = line.substr(label.size(), line.size() - 3 - label.size());
    char* stop = nullptr;
    double ms = std::strtod(figure.c_str(), &stop);
    EXPECT_TRUE(*stop == 0 && ms >= 0 && figure[figure.size() - 4] == '.') << line;
  }
  EXPECT_EQ(at, r.out.size()) << r.out;
}

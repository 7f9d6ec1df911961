// The GL state the renderer gives textures and fog: the filters of each
// image and level filter pair, the level-of-detail bias, the exponential fog
// curve, texture parameters set only when they change, and every texture
// name deleted exactly once. Parameter and deletion calls are counted
// through the texture code's GL call table; GL still runs them.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "../m3g/Held.h"
#include "Scene3D.h"
#include "iphone/microedition/iphone/GLCalls.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "iphone/microedition/m3g/Fog.h"

using namespace m3g;
using namespace render3d;

namespace {

// The defaulted equality lets EXPECT_EQ compare whole lists, so a test fails on a wrong order or
// an extra call as well as on a wrong value.
struct ParameterCall {
  GLenum name;
  GLfixed value;
  bool operator==(const ParameterCall&) const = default;
};

// Records the texture parameter and deletion calls while it lives.
class CallLog {
 public:
  // The table is copied before two of its entries are replaced, so m_saved keeps the functions to
  // forward to and to restore. One log may live at a time: a nested one would save these same
  // static hooks as its originals, and each forwarded call would then call itself without end.
  CallLog() : m_saved(glCalls()) {
    s_log = this;
    glCalls().texParameterx = &texParameterx;
    glCalls().deleteTextures = &deleteTextures;
  }
  // The table is restored first, because the hooks use s_log without a null check.
  ~CallLog() {
    glCalls() = m_saved;
    s_log = nullptr;
  }
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;

  std::vector<ParameterCall> parameters;  // filters and wraps
  std::map<GLuint, int> deletions;  // name: times deleted
  int deleteCalls = 0;

 private:
  static void texParameterx(GLenum target, GLenum name, GLfixed value) {
    // Other parameters are forwarded unrecorded, so the exact lists the tests expect hold nothing
    // but filters and wraps.
    if (name == GL_TEXTURE_MAG_FILTER || name == GL_TEXTURE_MIN_FILTER || name == GL_TEXTURE_WRAP_S ||
        name == GL_TEXTURE_WRAP_T)
      s_log->parameters.push_back({name, value});
    s_log->m_saved.texParameterx(target, name, value);
  }
  static void deleteTextures(GLsizei n, const GLuint* names) {
    ++s_log->deleteCalls;
    // A name's count starts at 0 when it is first seen, so a second deletion of the same name
    // shows as 2.
    for (GLsizei i = 0; i < n; ++i) ++s_log->deletions[names[i]];
    s_log->m_saved.deleteTextures(n, names);
  }

  // The table holds plain function pointers, which carry no object, so the hooks find their log
  // here.
  static inline CallLog* s_log = nullptr;
  GLCalls m_saved;
};

// Each call makes a new image, so no texture name or remembered parameter carries over from an
// earlier case.
Image2D* checker() { return rgbaImage(2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}); }

// A whole-surface quad textured with `t`.
void drawTexturedQuad(Texture2D* t) {
  // The scene is rebuilt for each draw, while the GL name stays with the image. Drawing one image
  // twice therefore tests what a rebind does.
  Held<World> world(newWorld());
  Held<Appearance> a(look());
  a->setTexture(0, t);
  quad(world, {-1, -1, 1, 1}, 0.0f, a, 0xFFFFFFFF, true);
  drawWorld(world);
}

// Read this after a draw; the tests take 0 to mean that the image has no texture yet.
GLuint textureName(Image2D* image) { return static_cast<GLuint>(image->getPlatformData()->textureName); }

}  // namespace

// The image filter picks the magnification and the first half of the minification, and the level
// filter picks the mipmap half. LIN with NEAR gives GL_LINEAR and GL_LINEAR_MIPMAP_NEAREST; BASE
// leaves the mipmap half out.
TEST(TextureState, FiltersOfEachImageAndLevelFilter) {
  REQUIRE_GL();
  constexpr int BASE = Texture2D::FILTER_BASE_LEVEL, LIN = Texture2D::FILTER_LINEAR,
                NEAR = Texture2D::FILTER_NEAREST;
  struct Case {
    int imageFilter, levelFilter;
    GLfixed mag, min;
  } cases[] = {
      {LIN, LIN, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},    {LIN, NEAR, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
      {LIN, BASE, GL_LINEAR, GL_LINEAR},                 {NEAR, LIN, GL_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
      {NEAR, NEAR, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST}, {NEAR, BASE, GL_NEAREST, GL_NEAREST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.imageFilter << "/" << c.levelFilter);
    // A new image makes the draw set all four parameters. With a shared one, the wraps would be
    // missing from the second case on, because they do not change.
    Held<Image2D> image(checker());
    Held<Texture2D> t(texture(image, c.imageFilter, c.levelFilter, Texture2D::WRAP_CLAMP));
    CallLog log;
    drawTexturedQuad(t);
    EXPECT_EQ(log.parameters, (std::vector<ParameterCall>{{GL_TEXTURE_MAG_FILTER, c.mag},
                                                          {GL_TEXTURE_MIN_FILTER, c.min},
                                                          {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                                          {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}}));
  }
}

TEST(TextureState, SamplesWithALevelOfDetailBiasOfMinusTwo) {
  REQUIRE_GL();
  Held<Image2D> image(checker());
  Held<Texture2D> t(texture(image, Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR));
  // No expected result equals 99, so a query that writes nothing cannot pass.
  GLfloat bias = 99.0f;
  drawFrame([&](Graphics3D* g3d) {
    glActiveTexture(GL_TEXTURE0);
    // Clearing the bias first means that a -2 left by an earlier frame cannot satisfy the test;
    // render has to set it again.
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, 0.0f);
    Held<World> world(newWorld());
    Held<Appearance> a(look());
    a->setTexture(0, t);
    quad(world, {-1, -1, 1, 1}, 0.0f, a, 0xFFFFFFFF, true);
    g3d->render(world);
    // The query reads the active unit, and rendering may have left another one active.
    glActiveTexture(GL_TEXTURE0);
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, &bias);
  });
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(bias, -2.0f);
}

TEST(TextureState, ExponentialFogFollowsExpOfDensityTimesDistance) {
  REQUIRE_GL();
  // Blue fog of density 1 over red quads at eye distances 0.5 and 1: the
  // red left is e^-0.5 = 0.607 and e^-1 = 0.368 (a squared exponential
  // would leave 0.779 and 0.368, a linear ramp 0.5 and 0).
  Held<World> world(newWorld());
  Held<Fog> fog(new Fog());
  fog->setMode(Fog::EXPONENTIAL);
  // The test never sets a density, and the expected colours hold for 1 alone.
  ASSERT_EQ(fog->getDensity(), 1.0f);
  fog->setColor(static_cast<int>(0xFF0000FF));
  Held<Appearance> fogged(look());
  fogged->setFog(fog);
  // The quads meet at x = 0, so each probe sees a single distance.
  quad(world, {-1, -1, 0, 1}, -0.5f, fogged, 0xFFFF0000);
  quad(world, {0, -1, 1, 1}, -1.0f, fogged, 0xFFFF0000);
  // At distance 0.5 red is 0.607 * 255 = 155 (0x9B) and the fog adds the other 100 (0x64) as blue.
  // At distance 1 they are 94 (0x5E) and 161 (0xA1).
  expectProbes(drawWorld(world), {{-0.5f, 0.0f, 0x9B0064}, {0.5f, 0.0f, 0x5E00A1}}, "exponential fog");
}

TEST(TextureState, RebindingSetsOnlyTheChangedParameters) {
  REQUIRE_GL();
  Held<Image2D> image(checker());
  Held<Texture2D> first(texture(image, Texture2D::FILTER_NEAREST, Texture2D::FILTER_BASE_LEVEL,
                                Texture2D::WRAP_REPEAT));
  // This draw runs before any log exists and gives the image the parameters that the first step is
  // compared with.
  drawTexturedQuad(first);
  ASSERT_NE(textureName(image), 0u);
  // The steps build on each other: each lists the difference from the state the step before it
  // left, so they cannot be reordered or run alone.
  struct Step {
    const char* what;
    int imageFilter, levelFilter, wrapS, wrapT;
    std::vector<ParameterCall> calls;
  } steps[] = {
      {"the same parameters", Texture2D::FILTER_NEAREST, Texture2D::FILTER_BASE_LEVEL, Texture2D::WRAP_REPEAT,
       Texture2D::WRAP_REPEAT, {}},
      {"another wrap in t", Texture2D::FILTER_NEAREST, Texture2D::FILTER_BASE_LEVEL, Texture2D::WRAP_REPEAT,
       Texture2D::WRAP_CLAMP, {{GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}}},
      {"a level filter: the minification only", Texture2D::FILTER_NEAREST, Texture2D::FILTER_NEAREST,
       Texture2D::WRAP_REPEAT, Texture2D::WRAP_CLAMP, {{GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST}}},
      {"linear: both filters", Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST, Texture2D::WRAP_REPEAT,
       Texture2D::WRAP_CLAMP,
       {{GL_TEXTURE_MAG_FILTER, GL_LINEAR}, {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST}}},
      {"clamped in s", Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST, Texture2D::WRAP_CLAMP,
       Texture2D::WRAP_CLAMP, {{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Each step has its own Texture2D over the same image, so the empty first list shows that the
    // last parameters are remembered with the image and not with the Texture2D.
    Held<Texture2D> t(texture(image, s.imageFilter, s.levelFilter));
    t->setWrapping(s.wrapS, s.wrapT);
    CallLog log;
    drawTexturedQuad(t);
    EXPECT_EQ(log.parameters, s.calls);
  }
}

TEST(TextureState, EveryTextureNameIsDeletedExactlyOnce) {
  REQUIRE_GL();
  drawFrame([](Graphics3D*) {});  // empties what earlier tests queued
  CallLog log;
  const int count = 24;
  std::vector<Image2D*> images;
  std::vector<GLuint> names;
  for (int i = 0; i < count; ++i) {
    Image2D* image = checker();
    // This reference keeps the image alive once t is gone at the end of the pass; the killer
    // threads drop it later.
    image->_incRef();
    Held<Texture2D> t(texture(image));
    drawTexturedQuad(t);
    names.push_back(textureName(image));
    ASSERT_NE(names.back(), 0u);
    images.push_back(image);
  }
  EXPECT_TRUE(log.deletions.empty());
  // The images die on other threads while frames keep binding; then a few
  // more frames bind with nothing queued.
  std::vector<std::thread> killers;
  for (int k = 0; k < 4; ++k)
    killers.emplace_back([&images, k] {
      // Thread k takes images k, k + 4, k + 8 and so on, six of the 24 each, so no image is
      // released twice.
      for (int i = k; i < count; i += 4) midp::DECREF(images[i]);
    });
  for (int f = 0; f < 3; ++f) drawFrame([](Graphics3D*) {});
  // The join comes before the last frames, so names queued after the racing frames are still
  // picked up by a bind.
  for (std::thread& k : killers) k.join();
  for (int f = 0; f < 3; ++f) drawFrame([](Graphics3D*) {});
  EXPECT_EQ(glesRemovedTextureCount(), 0);
  for (GLuint n : names) {
    // Looking up a name that was never deleted inserts a 0, which fails here. Every expected name
    // is then a key, so a larger map below means that some other texture was deleted.
    EXPECT_EQ(log.deletions[n], 1) << "name " << n;
    EXPECT_FALSE(glIsTexture(n)) << "name " << n;
  }
  EXPECT_EQ(log.deletions.size(), names.size());

  // A frame with nothing queued deletes nothing.
  int calls = log.deleteCalls;
  drawFrame([](Graphics3D*) {});
  // Calls are compared rather than names, because a deletion of zero names would leave the map
  // unchanged.
  EXPECT_EQ(log.deleteCalls, calls);
}

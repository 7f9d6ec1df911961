// The immediate-mode layer and the texture list, on the GL test context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;
using testsupport::Pixel;

// Fixture for drawing through the cr calls and for the texture list. Texturing, flat colour and
// the current texture outlive a single test, so TearDown puts them back before the base teardown;
// otherwise a texture bound by one test would change the coordinates and colours the next one
// reads.
class MoreGamesShim : public mgtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    REQUIRE_GL();
    Core_Rendering_Setup();
  }
  void TearDown() override {
    crDisable(GL_TEXTURE_2D);
    crDisable(kCr_FlatColor);
    crSetTexture(nullptr);
    ModuleTest::TearDown();
  }
  // A texture of the list made from RGBA pixels.
  Core_Texture* texture(const char* name, int w, int h, const std::vector<uint8_t>& rgba, uint16_t group = 0) {
    // The format and flags are set before the bind, which uploads the pixels from this same
    // record. If the list refuses the name, the record is freed here, so a null result leaves the
    // caller nothing to release.
    Core_Texture* t = Core_CreateTexture(name, static_cast<uint16_t>(w), static_cast<uint16_t>(h), group);
    t->meta = &gsCore_TexMeta8888;
    t->flags = kCore_TexNearest;
    Core_BindTexture(t, rgba.data());
    if (Core_AddTexture(t) == 0) {
      Core_FreeTexture(t);
      return nullptr;
    }
    return t;
  }
  // Corners run bottom left, bottom right, top right, top left, with y1 as the lower edge because
  // screen y grows downwards. The lower edge carries v = 1, which becomes 0 once the layer flips v
  // for a bound texture, so that edge samples the first stored row.
  void quad(float x0, float y0, float x1, float y1) {
    crTexCoord2f(0, 1);
    crVertex2f(x0, y1);
    crTexCoord2f(1, 1);
    crVertex2f(x1, y1);
    crTexCoord2f(1, 0);
    crVertex2f(x1, y0);
    crTexCoord2f(0, 0);
    crVertex2f(x0, y0);
  }
};

// Each vertex carries x = 10 * q + c, so the stored x values name both the quad and the corner: 12
// is corner 2 of the second quad. Positions are stored with a stride of three floats and colours
// with a stride of four.
TEST_F(MoreGamesShim, QuadsBecomeTrianglePairs) {
  crBegin(CR_QUADS);
  crColor4f(1, 0, 0, 1);
  for (int q = 0; q < 2; ++q)
    for (int c = 0; c < 4; ++c) crVertex3f(10.0f * q + c, 0, 0);
  // Fatal on mismatch, because the loops below read twelve vertices from the arrays.
  ASSERT_EQ(crGetVertexCount(), 12);
  // (a, b, c, a, c, d) per quad.
  const float expected[] = {0, 1, 2, 0, 2, 3, 10, 11, 12, 10, 12, 13};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(crGetVertices()[3 * i], expected[i]) << i;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(crGetColors()[4 * i], 1.0f);
  crEnd();
}

// A quad takes six stored vertices, so 22 quads would need 132 and the count stops at 21 * 6 =
// 126. Triangles are cut per vertex instead: of 130 sent, the count ends at the limit and index
// 127 still holds its own x, so late vertices are dropped and do not overwrite earlier ones.
TEST_F(MoreGamesShim, TheBatchLimitDropsWholeQuadsAndLateVertices) {
  crBegin(CR_QUADS);
  for (int q = 0; q < 22; ++q)
    for (int c = 0; c < 4; ++c) crVertex2f(static_cast<float>(q), static_cast<float>(c));
  EXPECT_EQ(crGetVertexCount(), 126);  // 21 quads; the 22nd would be cut
  // The last stored vertex is corner d of the quad with index 20, which shows that nothing of the
  // next quad got in.
  EXPECT_EQ(crGetVertices()[3 * 125], 20.0f);
  crEnd();
  crBegin(CR_TRIANGLES);
  for (int i = 0; i < 130; ++i) crVertex2f(static_cast<float>(i), 0);
  EXPECT_EQ(crGetVertexCount(), kCr_BatchLimit);
  EXPECT_EQ(crGetVertices()[3 * 127], 127.0f);
  crEnd();
}

// The flip is v = 1 - v, so 0.75 is stored as 0.25. It needs both texturing on and a texture set:
// without a texture v stays 0.75, and with texturing off both stored coordinates are 0.
TEST_F(MoreGamesShim, VIsFlippedOnlyWhileTexturingWithATexture) {
  Core_Texture* t = texture("t", 1, 1, {255, 255, 255, 255});
  struct Case {
    bool texturing;
    Core_Texture* texture;
    float v;
  };
  for (const Case& c : {Case{true, t, 0.25f}, Case{true, nullptr, 0.75f}, Case{false, t, 0.75f}}) {
    if (c.texturing)
      crEnable(GL_TEXTURE_2D);
    else
      crDisable(GL_TEXTURE_2D);
    crSetTexture(c.texture);
    crBegin(CR_TRIANGLES);
    crTexCoord2f(0.25f, 0.75f);
    crVertex2f(0, 0);
    EXPECT_EQ(crGetTexCoords()[0], c.texturing ? 0.25f : 0.0f);
    EXPECT_FLOAT_EQ(crGetTexCoords()[1], c.texturing ? c.v : 0.0f) << c.texturing << " " << (c.texture != nullptr);
    crEnd();
  }
}

TEST_F(MoreGamesShim, UnsupportedPrimitiveIsFatal) {
  crBegin(7);
  crVertex2f(0, 0);
  EXPECT_EQ(crGetVertexCount(), 0);
  crEnd();
  // The whole begin, vertex, end sequence must report the error exactly once, and the vertex is
  // not stored.
  EXPECT_EQ(mgtest::fatals(), std::vector<std::string>{"Unsupported primitive type."});
  // The fatal was expected, so it is taken out of the list before the fixture's teardown.
  mgtest::fatals().clear();
}

// Names are compared without case within a group, so "Glow" is refused in group 0 but accepted in
// group 1. A lookup gives no group and returns the first match in list order, which is why
// releasing "GLOW" uncovers the texture of group 1.
TEST_F(MoreGamesShim, TexturesAreOnePerGroupAndNameWhateverTheCase) {
  Core_Texture* glow = texture("glow", 1, 1, {1, 2, 3, 4});
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(texture("Glow", 1, 1, {1, 2, 3, 4}), nullptr);
  Core_Texture* other = texture("Glow", 1, 1, {1, 2, 3, 4}, 1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Core_GetTexture("GLOW"), glow);
  EXPECT_EQ(Core_GetTexture(nullptr), nullptr);
  EXPECT_EQ(Core_GetTexture("glo"), nullptr);
  // The list grows past 16 and keeps its order when one goes.
  for (int i = 0; i < 40; ++i) ASSERT_NE(texture(("t" + std::to_string(i)).c_str(), 1, 1, {0, 0, 0, 0}), nullptr);
  // 42 is glow, other and the 40 numbered ones; the release by name below removes one texture and
  // not both of that name, leaving 41.
  EXPECT_EQ(Core_GetTextureCount(), 42);
  EXPECT_TRUE(Core_ReleaseTexture("GLOW"));
  EXPECT_EQ(Core_GetTexture("glow"), other);
  EXPECT_FALSE(Core_ReleaseTexture("none"));
  for (int i = 0; i < 40; ++i) EXPECT_NE(Core_GetTexture(("T" + std::to_string(i)).c_str()), nullptr) << i;
  EXPECT_EQ(Core_GetTextureCount(), 41);
  Core_ReleaseAllTextures();
  EXPECT_EQ(Core_GetTextureCount(), 0);
}

// A pack entry whose name its group already holds is refused whole: its
// record goes back to the pool and its GL texture is deleted.
TEST_F(MoreGamesShim, ARefusedPackEntryGivesBackItsRecordAndTexture) {
  const uint8_t pixels[4] = {9, 8, 7, 6};
  Core_TexturePackEntry entry{};
  std::strcpy(entry.name, "card");
  // One pixel of four bytes, matching the 1 x 1 size set below.
  entry.size = 4;
  entry.format = 0;
  entry.width = entry.height = 1;
  entry.pixels = pixels;
  Core_Texture* first = Core_BindTexturePackEntry(entry, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(glIsTexture(first->glName));
  // Taken after the first entry is bound, so any growth by the end would come from the refused
  // one.
  const uint32_t inUse = gCrs_MemMgr->inUse();
  // The refused entry's name is the next one, or this one again where the
  // driver reuses names.
  GLuint probe = 0;
  glGenTextures(1, &probe);
  glDeleteTextures(1, &probe);
  std::strcpy(entry.name, "CARD");
  EXPECT_EQ(Core_BindTexturePackEntry(entry, 0), nullptr);
  EXPECT_EQ(Core_GetTextureCount(), 1);
  EXPECT_EQ(gCrs_MemMgr->inUse(), inUse);
  // A name counts as a texture once it has been bound, so if the refused entry had left its
  // texture behind, one of these two names would still answer true.
  EXPECT_FALSE(glIsTexture(probe));
  EXPECT_FALSE(glIsTexture(probe + 1));
  EXPECT_EQ(Core_GetTexture("card"), first);
  Core_ReleaseAllTextures();
}

// Entering twice and leaving once must keep the screen projection; the second leave brings back
// the identity loaded at the start. The matrices are compared byte for byte, so the saved values
// themselves have to come back. The boxes are drawn between the two leaves, which also shows that
// the projection still works after the inner one.
TEST_F(MoreGamesShim, TheScreenProjectionNestsAndMapsScreenPointsToTheLandscapeFrame) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float identity[16], m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, identity);
  Core_Set2DFrustum(true);
  float screen[16];
  glGetFloatv(GL_PROJECTION_MATRIX, screen);
  Core_Set2DFrustum(true);
  Core_Set2DFrustum(false);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_EQ(std::memcmp(m, screen, sizeof m), 0) << "the inner leave restores nothing";

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  crBegin(CR_QUADS);
  crColor4f(1, 0, 0, 1);
  quad(100, 50, 140, 70);  // a red box in screen space
  crColor4f(0, 0, 1, 1);
  quad(400, 250, 470, 310);
  crEnd();
  Core_Set2DFrustum(false);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_EQ(std::memcmp(m, identity, sizeof m), 0);
  // Samples sit one or two pixels inside and outside the red box's edges. The last point, (60,
  // 120), is the box's centre (120, 60) with its axes swapped, so a frame with x and y exchanged
  // would show red there.
  testsupport::expectPixels(testsupport::presentFrame(), {{101, 51, 0xFF0000},
                                                          {138, 68, 0xFF0000},
                                                          {98, 60, 0x000000},
                                                          {142, 60, 0x000000},
                                                          {120, 48, 0x000000},
                                                          {120, 72, 0x000000},
                                                          {402, 252, 0x0000FF},
                                                          {468, 308, 0x0000FF},
                                                          {60, 120, 0x000000}});
}

// With nearest sampling the two rows stay pure: the lower half, y 140 to 180, is red and the upper
// half green. Over the cleared (0, 0, 0.5), additive white at half alpha gives (0.5, 0.5, 1), or
// 0x8080FF, and blended red gives (0.5, 0, 0.25), or 0x800040.
TEST_F(MoreGamesShim, TheFirstStoredRowIsDrawnAtTheBottomAndBlendModesMix) {
  // Two rows: red stored first, green second.
  Core_Texture* t = texture("rows", 1, 2, {255, 0, 0, 255, 0, 255, 0, 255});
  glClearColor(0, 0, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Core_Set2DFrustum(true);
  crEnable(GL_TEXTURE_2D);
  crSetTexture(t);
  crBegin(CR_QUADS);
  crColor4f(1, 1, 1, 1);
  quad(200, 100, 240, 180);
  crEnd();
  // Additive: half of white over the cleared blue.
  crDisable(GL_TEXTURE_2D);
  // Texturing is already off here, since quad() sends texture coordinates whatever is being drawn
  // and the plain boxes must not sample the rows.
  crSetBlendMode(2);
  crEnable(kCr_FlatColor);
  crBegin(CR_QUADS);
  crColor4f(1, 1, 1, 0.5f);
  quad(300, 100, 340, 140);
  crEnd();
  crDisable(kCr_FlatColor);
  crSetBlendMode(1);
  // Alpha blending: half of red over the blue.
  crBegin(CR_QUADS);
  crColor4f(1, 0, 0, 0.5f);
  quad(360, 100, 400, 140);
  crEnd();
  Core_Set2DFrustum(false);
  testsupport::expectPixels(testsupport::presentFrame(), {{220, 170, 0xFF0000},
                                                          {220, 110, 0x00FF00},
                                                          {320, 120, 0x8080FF},
                                                          {380, 120, 0x800040},
                                                          {280, 120, 0x000080}});
}

}  // namespace

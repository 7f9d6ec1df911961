// The fade: its states, its advance by the frame time, its overlay over the
// finished frame, and the one-off overlays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RecordedGame.h"
#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/QuadFileWriter.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "support/GameHarness.h"

namespace {

using enginetest::RecordingScene;
using enginetest::SceneLog;

// Six levels for each colour byte per step. The levels expected below fit one step for each whole
// 8 ms of frame time, so a 33 ms frame takes four steps and moves each byte by 24.
constexpr int kStep = 0x060606;
constexpr unsigned int kBackdrop = 0x3060C0;  // the menu's recording scene

// `rgb` multiplied by the grey `level` (one byte), within what RGB565 loses.
bool shows(unsigned int pixel, unsigned int rgb, int level) {
  for (int shift = 0; shift <= 16; shift += 8) {
    // Each colour byte is scaled by itself, with the level as a fraction of 255: 0xC0 at level
    // 0x80 should read 192 * 128 / 255 = 96.
    const int want = int((rgb >> shift) & 255) * level / 255;
    // RGB565 drops up to 7 in red and blue and up to 3 in green; the allowance of 12 leaves room
    // for rounding on top of that.
    if (std::abs(int((pixel >> shift) & 255) - want) > 12) return false;
  }
  return true;
}

testsupport::Bytes bytes(const midp::array<signed char>& a) {
  return testsupport::Bytes(reinterpret_cast<const unsigned char*>(a.elements()),
                            reinterpret_cast<const unsigned char*>(a.elements()) + a.length);
}

struct Fades : enginetest::RecordedGame {
  void SetUp() override {
    RecordedGame::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the next lines would go on with a scene or engine that may not be there.
    if (HasFatalFailure()) return;
    scene->logFrames = false;
    engine->setFadeStep(kStep);
  }
  unsigned int centre() const { return game.lastFrame().pixel(240, 160) & 0xFFFFFF; }
};

TEST_F(Fades, TheOperationsSetTheirStates) {
  struct Case {
    const char* name;
    void (*op)(AppEngine*);
    int level, direction;
    bool fading, reached;
  };
  const Case cases[] = {
      {"fade out", [](AppEngine* e) { e->startFadeOut(); }, 0xFFFFFF, -1, true, false},
      {"fade out dimmed", [](AppEngine* e) { e->startFadeOutDim(); }, 0xAAAAAA, -1, true, false},
      {"fade in", [](AppEngine* e) { e->startFadeIn(); }, 0, 1, true, false},
      {"stop", [](AppEngine* e) { e->stopFade(); }, 0xFFFFFF, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither value is one that an operation sets, so a field that an operation forgets to write
    // fails the checks below.
    engine->fadeLevel = 0x123456;
    engine->fadeDirection = 0;
    c.op(engine);
    EXPECT_EQ(engine->fadeLevel, c.level);
    EXPECT_EQ(engine->fadeDirection, c.direction);
    EXPECT_EQ(engine->fading, c.fading);
    EXPECT_EQ(engine->fadeReached, c.reached);
    EXPECT_EQ(engine->isFading(), c.fading);
    // "Faded out" and "faded in" both need the fade to have ended; the direction only tells which
    // end it is. Right after a start both are therefore false, and of the four operations only the
    // stop gives a finished state at once.
    EXPECT_EQ(engine->isFadedOut(), !c.fading && c.direction == -1);
    EXPECT_EQ(engine->isFadedIn(), !c.fading && c.direction == 1);
  }
}

TEST_F(Fades, AFadeOutReachesBlackInTheEleventhFrame) {
  struct Seen {
    int level;
    bool fadedOut, reached;
  };
  std::vector<Seen> updates;
  // The hook samples the engine from inside the scene's update, which comes after the frame has
  // advanced the level: the first sample is already 231, not 255.
  scene->onUpdate = [&](int) {
    updates.push_back({engine->fadeLevel, engine->isFadedOut(), engine->fadeColourReached()});
  };
  engine->startFadeOut();
  std::vector<bool> paintedReached;
  std::vector<unsigned int> pixels;
  for (int frame = 1; frame <= 12; ++frame) {
    game.frame(33);
    paintedReached.push_back(engine->fadeColourReached());
    pixels.push_back(centre());
  }
  ASSERT_EQ(updates.size(), 12u);
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    const Seen& s = updates[static_cast<size_t>(k - 1)];
    // Each byte down by 24 an update (four steps of 6).
    const int grey = k < 11 ? 255 - 24 * k : 0;
    // Ten frames leave 255 - 240 = 15. The eleventh would take the byte below zero, so it is
    // clamped to 0 and the fade ends there.
    EXPECT_EQ(s.level, grey * 0x010101);
    EXPECT_EQ(s.fadedOut, k >= 11);
    // The flag is still off in the update of frame 11 and on once that frame is over. A scene that
    // polls it in its update thus sees it one frame later than isFadedOut(), when a black frame
    // has already been shown.
    EXPECT_EQ(s.reached, k >= 12);
    EXPECT_EQ(paintedReached[static_cast<size_t>(k - 1)], k >= 11);
    EXPECT_TRUE(shows(pixels[static_cast<size_t>(k - 1)], kBackdrop, grey)) << std::hex << pixels[k - 1];
  }
  // Black stays until something fades it in.
  game.frames(3);
  // The mask keeps the five, six and five bits that an RGB565 pixel stores.
  EXPECT_EQ(centre() & 0xF8FCF8, 0u);
}

// The steps come from the frame time divided by 8 and rounded down, and the frame time is capped
// at 135 ms, so one long stall cannot finish a fade in a single jump.
TEST_F(Fades, ALongFrameMovesTheFadeFurther) {
  engine->startFadeIn();
  game.frame(135);
  EXPECT_EQ(engine->fadeLevel, 0x606060);  // 16 steps of 6
  game.frame(500);                         // capped at 135 as well
  // The rest of the division is not carried over. Two frames of 135 ms give 2 * 16 steps, 192 =
  // 0xC0; carrying the 7 ms left from each would have added a step.
  EXPECT_EQ(engine->fadeLevel, 0xC0C0C0);
  game.frame(135);
  // 192 + 96 = 288 is clamped to 255, and reaching that end also finishes the fade.
  EXPECT_EQ(engine->fadeLevel, 0xFFFFFF);
  EXPECT_TRUE(engine->isFadedIn());
  EXPECT_TRUE(engine->fadeColourReached());
  // A frame of under 8 ms moves nothing.
  engine->startFadeOut();
  game.frame(7);
  EXPECT_EQ(engine->fadeLevel, 0xFFFFFF);
}

TEST_F(Fades, ADimmedFadeOutStartsDarkAndAStopClearsAtOnce) {
  engine->startFadeOutDim();
  game.frame(1);  // dt 1 does not move it
  EXPECT_EQ(engine->fadeLevel, 0xAAAAAA);
  EXPECT_TRUE(shows(centre(), kBackdrop, 0xAA));
  game.frame(33);
  // One 33 ms frame takes the dimmed start of 170 down to 146.
  EXPECT_TRUE(shows(centre(), kBackdrop, 0xAA - 24));
  EXPECT_TRUE(engine->isFading());
  engine->stopFade();
  EXPECT_TRUE(engine->isFadedIn());
  EXPECT_FALSE(engine->isFading());
  game.frame(33);
  EXPECT_TRUE(shows(centre(), kBackdrop, 255));
}

// A fade ends only by its level reaching an end, so with a zero step or a zero direction it stays
// "fading" however many frames pass. Code that waits for isFadedOut() would wait for good, which
// is why a step must be set before a fade is started.
TEST_F(Fades, WithoutAStepOrADirectionAFadeNeverMoves) {
  engine->setFadeStep(0);
  engine->startFadeOut();
  game.frames(20);
  EXPECT_EQ(engine->fadeLevel, 0xFFFFFF);
  EXPECT_TRUE(engine->isFading());
  engine->setFadeStep(kStep);
  engine->fadeDirection = 0;
  game.frames(20);
  EXPECT_EQ(engine->fadeLevel, 0xFFFFFF);
  EXPECT_TRUE(engine->isFading());
  EXPECT_FALSE(engine->fadeColourReached());
}

TEST_F(Fades, TheOverlayMultipliesTheFrameByItsLevel) {
  for (int grey : {0xFF, 0x80, 0x00}) {
    SCOPED_TRACE(grey);
    engine->fadeLevel = grey * 0x010101;
    // With no fade under way the frame leaves the level alone, yet the overlay is still drawn from
    // it: what is painted depends on the level and not on this flag.
    engine->fading = false;
    game.frame();
    const platform::gl::Frame f = game.lastFrame();
    // Corners, edges and middle of the 480 by 320 frame, so an overlay that misses part of the
    // screen is caught.
    for (int y : {0, 160, 319})
      for (int x : {0, 240, 479}) EXPECT_TRUE(shows(f.pixel(x, y), kBackdrop, grey)) << std::hex << f.pixel(x, y);
  }
}

TEST_F(Fades, TheBackgroundDimDarkensOnceAndKeepsTheFade) {
  engine->startFadeOut();
  game.frame(33);
  const int level = engine->fadeLevel;
  // The dim is drawn inside the scene's render, before the engine's own fade overlay, so the two
  // multiply: 0x88 at level 231 gives 136 * 231 / 255 = 123. The frame time of 0 below keeps the
  // level still, so a change in it could only come from the dim.
  scene->onRender = [&](midp::Graphics* g) { engine->renderBackgroundDim(g, true); };
  game.frame(0);
  EXPECT_EQ(engine->fadeLevel, level);
  EXPECT_EQ(engine->fadeDirection, -1);
  EXPECT_TRUE(engine->isFading());
  // Dimmed to 0x88, then faded by the level.
  EXPECT_TRUE(shows(centre(), kBackdrop, 0x88 * (level & 255) / 255)) << std::hex << centre();
  // An additive flash of opaque grey brightens the frame.
  engine->stopFade();
  scene->onRender = [&](midp::Graphics* g) {
    engine->renderFade(g, 65, static_cast<int>(0xFF202020u), 0, 0, 0, 0);
  };
  game.frame(0);
  const unsigned int c = centre();
  // The sum works as plain integers because no byte carries into the next: 0x3060C0 + 0x202020 =
  // 0x5080E0.
  EXPECT_TRUE(shows(c, kBackdrop + 0x202020, 255)) << std::hex << c;
}

TEST(FadesOverlay, TheMenuLogoFadesInFromBlackWithTheScenesStep) {
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  // This test runs the game's own menu scene instead of a recording one, and what it prints is
  // kept out of the test output.
  testing::internal::CaptureStdout();
  game.frame();
  EXPECT_EQ(engine->fadeStep, kStep);
  EXPECT_EQ(engine->fadeDirection, 1);
  EXPECT_EQ(engine->fadeLevel, 0x181818);
  // The first frame has already made one move of 24. Ten more reach 24 * 11 = 264, clamped to 255,
  // so the bound is just enough.
  for (int i = 0; i < 10 && !engine->isFadedIn(); ++i) game.frame();
  EXPECT_TRUE(engine->isFadedIn());
  testing::internal::GetCapturedStdout();
}

TEST(FadesOverlay, TheTopQuadLayerStaysOverBlack) {
  // Group 14 (loaded at start-up) holds one yellow quad of scope 2 in the
  // middle of the screen.
  SceneLog log;
  testsupport::GameHarness game;
  const int image = 0;
  const char* imageFile = ResourceManager::getFileName(QuadEffectManager::QUAD_TEXTURE[image]);
  ASSERT_NE(imageFile, nullptr);
  std::vector<unsigned char> rgba;
  for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {0xFF, 0xE0, 0x40, 0xFF});
  auto* img = new m3g::Image2D();
  // The test holds its own reference while the image is written out; the DECREF below gives it
  // back.
  img->_incRef();
  img->set(m3g::Image2D::RGBA, 16, 16);
  img->commit(rgba.data());
  game.writeBundleFile(imageFile, bytes(m3g::M3GWriter::write({img})));
  midp::DECREF(img);
  QuadFileWriter quads;
  const int texture = quads.addTexture(quads.addImage(image), 0, 0, 0, 0, 0);
  // Sixteen groups are needed for index 14 to exist. Only that one gets a 1 as its last argument,
  // in line with the single mesh added below.
  for (int g = 0; g < 16; ++g) quads.addGroup(-1, true, 0, 0, 0, g == 14 ? 1 : 0);
  QuadFileWriter::Mesh mesh;
  mesh.group = 14;
  mesh.texture = texture;
  mesh.scope = 2;
  mesh.width = mesh.height = 100;
  mesh.anchor = 2 | 16;
  quads.addMesh(mesh);
  // Both files must be in the bundle before launch(), because the group is loaded during start-up.
  game.writeBundleFile(ResourceManager::getFileName(QuadEffectManager::QUADS_RESOURCE), bytes(quads.toByteArray()));

  enginetest::recordScenes(log);
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  // Set only after the first frame: that frame makes the scene, and a scene switch puts the level
  // back to 0xFFFFFF.
  engine->fadeLevel = 0;
  game.frame();
  const platform::gl::Frame f = game.lastFrame();
  EXPECT_TRUE(shows(f.pixel(240, 160), 0xFFE040, 255)) << std::hex << f.pixel(240, 160);
  EXPECT_TRUE(shows(f.pixel(200, 120), 0xFFE040, 255)) << std::hex << f.pixel(200, 120);
  EXPECT_TRUE(shows(f.pixel(20, 20), 0, 0)) << std::hex << f.pixel(20, 20);
  // The quad is 100 wide around x = 240 and so ends near 290. This point lies just outside it and
  // must be black, as must the far corner.
  EXPECT_TRUE(shows(f.pixel(300, 160), 0, 0)) << std::hex << f.pixel(300, 160);
}

}  // namespace

// Frames of the running module, read back as pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/App/MoreGames_Carousel.h"
#include "MoreGames/Source/App/MoreGames_Main.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Networking.h"
#include "platform/app/Application.h"
#include "platform/image/Png.h"
#include "platform/window/HeadlessHost.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;

// Runs the module on a headless host, so that a test can step it by hand with MoreGames_Simulate
// and read the result back as pixels. Alerts and log lines are recorded during a test, and
// TearDown puts the earlier handlers back.
class MoreGamesFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFatal = Core_SetFatalHandler(mgtest::recordFatal);
    previousLog = Core_SetLogSink(mgtest::recordLog);
    mgtest::fatals().clear();
    Core_SetSystemLanguageOverride("en");
    ASSERT_NE(testsupport::glContext(), nullptr);
    platform::gl::Context::clearCurrent();
    ASSERT_TRUE(demodata::writeMoreGames(demodata::Bundle(folders.bundle)));
    Core_SetLinkOpener([](const std::string&) { return true; });
    // The carousel's state is global and would otherwise carry over from an earlier test.
    MoreGames_Carousel().curIndex = 0;
    MoreGames_Carousel().destination = 0;
  }
  void TearDown() override {
    // The module is still running after a test that started it. It is terminated and given one
    // more step before the application finishes.
    if (MoreGames_IsActive()) {
      MoreGames_Terminate();
      MoreGames_Simulate();
    }
    Core_SetLinkOpener(nullptr);
    app.finish();
    Core_SetSystemLanguageOverride(nullptr);
    Core_SetLogSink(previousLog);
    Core_SetFatalHandler(previousFatal);
    EXPECT_TRUE(mgtest::fatals().empty());
  }
  platform::gl::Frame frame() { return MoreGames_Window_GetView()->context()->lastFrame(); }
  // MOREGAMES_DUMP=FOLDER keeps the frames as PNG files there.
  void dump(const platform::gl::Frame& f, const char* name) {
    if (const char* folder = std::getenv("MOREGAMES_DUMP"))
      platform::image::writePngFile(std::string(folder) + "/" + name, f.rgba.data(), f.width, f.height);
  }
  static void ignore(MoreGames_EventID, void*) {}

  testsupport::AppFolders folders;
  platform::HeadlessHost host;
  platform::ApplicationDelegate delegate;
  // Declared after host and delegate, which it is built from, so that it is destroyed before them.
  platform::Application app{host, delegate};
  Core_FatalHandler previousFatal = nullptr;
  Core_LogSink previousLog = nullptr;
};

// Shift 16 gives red, 8 green and 0 blue, each as 0 to 255.
unsigned channel(unsigned argb, int shift) { return argb >> shift & 255; }

TEST_F(MoreGamesFrames, TheCarouselItsButtonsTitleAndBackSide) {
  ASSERT_TRUE(MoreGames_Start(ignore, "moregames", {0, 0, 320, 480}, 3, 6, nullptr));
  for (int i = 0; i < 20; ++i) MoreGames_Simulate();
  const platform::gl::Frame f = frame();
  dump(f, "front.png");
  // The module is started with a rectangle of 320 x 480, but the frame comes out in landscape.
  ASSERT_EQ(f.width, 480);
  ASSERT_EQ(f.height, 320);
  // The centre card (image 0, filled with 0x5252) in the middle, full bright.
  EXPECT_TRUE(testsupport::sameColour(f.pixel(175, 120), 0x52499C, 12)) << std::hex << f.pixel(175, 120);
  EXPECT_TRUE(testsupport::sameColour(f.pixel(300, 60), 0x52499C, 12)) << std::hex << f.pixel(300, 60);
  // Its reflection below: the same hue, darker.
  const unsigned r = f.pixel(175, 250);
  EXPECT_GT(channel(r, 0), channel(r, 16)) << std::hex << r;
  // The bound is 117, three quarters of the card's blue of 156; the next check keeps the
  // reflection from being lost in black.
  EXPECT_LT(channel(r, 0), 0x9C * 3 / 4) << std::hex << r;
  EXPECT_GT(channel(r, 0), 0x10) << std::hex << r;
  // Two cards away (image 4, 0x1919), at half strength.
  const unsigned far = f.pixel(460, 100);
  // 0x1919 has a blue of 25 in 5 bits, about 206 of 255, so half strength is near 103, inside
  // these bounds.
  EXPECT_GT(channel(far, 0), 60u) << std::hex << far;
  EXPECT_LT(channel(far, 0), 150u) << std::hex << far;
  // The buttons in their rectangles: exit red, play green, the large info light.
  EXPECT_TRUE(testsupport::sameColour(f.pixel(21, 288), 0xFF2828, 16)) << std::hex << f.pixel(21, 288);
  EXPECT_TRUE(testsupport::sameColour(f.pixel(378, 299), 0x1EAA3C, 16)) << std::hex << f.pixel(378, 299);
  EXPECT_GT(channel(f.pixel(425, 270), 8), 200u) << std::hex << f.pixel(425, 270);
  EXPECT_TRUE(testsupport::sameColour(f.pixel(60, 299), 0x000000, 8)) << std::hex << f.pixel(60, 299);
  // The white title centred around (240, 240), below the pen.
  int whites = 0;
  double sumX = 0;
  for (int y = 236; y < 258; ++y)
    for (int x = 120; x < 360; ++x) {
      const unsigned p = f.pixel(x, y);
      if (channel(p, 16) > 230 && channel(p, 8) > 230 && channel(p, 0) > 230) ++whites, sumX += x;
    }
  // This also keeps the division below from running on a count of 0 when no title was drawn.
  ASSERT_GT(whites, 40);
  EXPECT_NEAR(sumX / whites, 240, 8);
  for (int x = 120; x < 360; ++x) EXPECT_LT(channel(f.pixel(x, 234), 16), 200u) << "above the pen at " << x;

  // Card 1 turned over shows its landscape back side (image 3, 0xC6C6).
  MoreGames_Carousel().destination = 1;
  for (int i = 0; i < 40; ++i) MoreGames_Simulate();
  Core_EventInfo e = {};
  // Kinds 1 and 2 are sent at the same point, the middle of the frame, with one step in between,
  // so that they don't reach the module in the same step.
  e.uiKind = 1;
  e.fX = 240;
  e.fY = 160;
  Core_AddEvent(e);
  MoreGames_Simulate();
  e.uiKind = 2;
  Core_AddEvent(e);
  for (int i = 0; i < 30; ++i) MoreGames_Simulate();
  // The comparison is exact: the turn has to stop at 1, not just come near it.
  EXPECT_EQ(MoreGames_Carousel().rotation, 1.0f);
  const platform::gl::Frame b = frame();
  dump(b, "back.png");
  // Read as RGB 565, 0xC6C6 splits into 24, 54 and 6, which widen to C6, DB and 31. The two points
  // lie on opposite sides of the centre, so both halves must show the back.
  EXPECT_TRUE(testsupport::sameColour(b.pixel(150, 100), 0xC6DB31, 12)) << std::hex << b.pixel(150, 100);
  EXPECT_TRUE(testsupport::sameColour(b.pixel(330, 200), 0xC6DB31, 12)) << std::hex << b.pixel(330, 200);
}

}  // namespace

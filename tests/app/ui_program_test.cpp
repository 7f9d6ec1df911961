// The program run headless with a script through the menu stand-in's
// widgets: the icon menu to the car carousel, a fling, back to the icon
// menu, the help text and the text messages, each frame written and read
// back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

struct Picture {
  platform::image::DecodedImage image;
  ~Picture() { platform::image::freePixels(image.pixels); }
  unsigned int at(int x, int y) const {
    const unsigned char* p = image.pixels + (static_cast<size_t>(y) * image.width + x) * 4;
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
  }
};

// Pixels of the rows y0 to y1 that differ between two pictures.
int differing(const Picture& a, const Picture& b, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < 480; ++x)
      if (a.at(x, y) != b.at(x, y)) ++n;
  return n;
}

constexpr unsigned int kMenuBand = 0x5070B0;

bool near(unsigned int c, unsigned int colour) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((c >> shift) & 255) - int((colour >> shift) & 255)) > 8) return false;
  return true;
}

TEST(UiProgramTest, AScriptGoesThroughTheIconMenuToTheCarouselAndBackAndOpensTheWindows) {
  testsupport::TempFolder dir;
  // Buttons at x 126, 202, 278 and 354 on row 280; the cars' row at 222;
  // the back key top left, the next key top right.
  const char* script =
      "wait 600\n"
      "frame menu\n"
      "down 1 202 280\n"
      "up 1\n"
      "wait 1200\n"
      "frame cars\n"
      "down 1 300 222\n"
      "wait 60\n"
      "move 1 200 222\n"
      "wait 60\n"
      "up 1\n"
      "wait 1200\n"
      "frame next\n"
      "down 1 48 24\n"
      "up 1\n"
      "wait 1200\n"
      "frame back\n"
      "down 1 278 280\n"
      "up 1\n"
      "wait 1200\n"
      "frame help\n"
      "down 1 48 24\n"
      "up 1\n"
      "wait 800\n"
      "down 1 354 280\n"
      "up 1\n"
      "wait 1500\n"
      "frame messages\n"
      "quit\n";
  ASSERT_TRUE(testsupport::writeFile(dir / "input.txt", testsupport::Bytes(script, script + std::strlen(script))));
  // A bundle of its own, so that the saved records land beside it.
  std::filesystem::copy(DEMO_BUNDLE_PATH, dir / "bundle", std::filesystem::copy_options::recursive);
  const testsupport::ProgramResult r = testsupport::runProgram(
      PROGRAM_PATH, {"--headless", "--script", "input.txt", "--frames", "shots", "--bundle", "bundle"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The menu never leaves for the race.
  EXPECT_EQ(r.out.find("SceneGame: start"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("headless run: 6 frames written"), std::string::npos) << r.out;

  const char* names[] = {"menu", "cars", "next", "back", "help", "messages"};
  Picture shots[6];
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(platform::image::readPngFile(dir / (std::string("shots/") + names[i] + ".png"), shots[i].image))
        << names[i];
    ASSERT_EQ(shots[i].image.width, 480);
  }
  const Picture &menu = shots[0], &cars = shots[1], &next = shots[2], &back = shots[3], &help = shots[4],
                &messages = shots[5];
  // The carousel's names replace the buttons; the fling moves them on by one
  // car; back brings the buttons again.
  EXPECT_GT(differing(menu, cars, 236, 262), 500);
  EXPECT_GT(differing(cars, next, 236, 262), 300);
  EXPECT_LT(differing(menu, back, 248, 312), 50);
  // The help window covers the band; the text messages stand over it with
  // their portrait at the left.
  EXPECT_TRUE(near(menu.at(240, 160), kMenuBand)) << std::hex << menu.at(240, 160);
  EXPECT_FALSE(near(help.at(240, 160), kMenuBand)) << std::hex << help.at(240, 160);
  EXPECT_GT(differing(menu, messages, 120, 200), 5000);
  EXPECT_GT(differing(menu, help, 60, 300), 20000);
}

}  // namespace

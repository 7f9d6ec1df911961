// The program itself, run headless with a script, as CI and a person at a
// machine without a display would run it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using Result = testsupport::ProgramResult;

// Runs the program (or another) in `dir` with `args`, and `env` added to this
// process's environment.
Result runProgram(const testsupport::TempFolder& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}, const char* program = PROGRAM_PATH) {
  return testsupport::runProgram(program, args, dir.path(), env);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Picture {
  platform::image::DecodedImage image;
  ~Picture() { platform::image::freePixels(image.pixels); }
  // 0xRRGGBB at landscape (x, y).
  unsigned int at(int x, int y) const {
    const unsigned char* p = image.pixels + (static_cast<size_t>(y) * image.width + x) * 4;
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
  }
  // The colour drawn, give or take what RGB565 loses.
  bool is(int x, int y, unsigned int colour) const {
    const unsigned int c = at(x, y);
    for (int shift = 0; shift <= 16; shift += 8) {
      if (std::abs(int((c >> shift) & 255) - int((colour >> shift) & 255)) > 8) return false;
    }
    return true;
  }
  // Pixels of the box (x0, y0)-(x1, y1), end exclusive, that `kind` accepts.
  template <class Kind>
  int count(int x0, int y0, int x1, int y1, Kind kind) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += kind(at(x, y)) ? 1 : 0;
    return n;
  }
  // The mean column of the pixels `kind` accepts; -1 without any.
  template <class Kind>
  double meanColumn(Kind kind) const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (kind(at(x, y))) sum += x, ++n;
    return n ? sum / n : -1.0;
  }
};

int red(unsigned int c) { return (c >> 16) & 255; }
int green(unsigned int c) { return (c >> 8) & 255; }
int blue(unsigned int c) { return c & 255; }

// What the demo world is made of, told apart by colour (the houses are
// grey-blue at most, the sky much bluer).
bool isSky(unsigned int c) { return blue(c) - red(c) > 60 && blue(c) > green(c); }
bool isRoad(unsigned int c) {
  return red(c) >= 40 && red(c) <= 120 && std::abs(red(c) - green(c)) < 16 && std::abs(blue(c) - red(c)) < 20;
}
bool isCarBody(unsigned int c) { return red(c) > 120 && green(c) < 70 && blue(c) < 70; }
// The text is white; nothing behind the title is.
bool isText(unsigned int c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }

constexpr unsigned int kRed = 0xE04040, kGreen = 0x40E040, kBlue = 0x4080FF;

TEST(ProgramTest, HeadlessScriptDrivesTheProgramAndWritesFrames) {
  testsupport::TempFolder dir;
  const char* script =
      "wait 300\n"
      "frame start\n"
      "down 1 120 160\n"
      "down 2 300 80\n"
      "down 3 420 260\n"
      "frame three\n"
      "move 1 150 170\n"
      "up 2\n"
      "frame moved\n"
      "tilt 30\n"
      "wait 700\n"
      "frame tilted\n"
      "resign\n"
      "wait 200\n"
      "activate\n"
      "down 4 60 60   # pointer 1 was freed\n"
      "frame back\n"
      "up 1\n"
      "up 3\n"
      "up 4\n"
      "down 5 440 280   # the sound button\n"
      "up 5\n"
      "tilt 0\n"
      "interrupt begin\n"
      "wait 100\n"
      "interrupt end\n"
      "wait 700\n"
      "frame end\n"
      "quit\n";
  ASSERT_TRUE(testsupport::writeFile(dir / "input.txt", testsupport::Bytes(script, script + std::strlen(script))));
  const Result r =
      runProgram(dir, {"--headless", "--script", "input.txt", "--frames", "shots", "--bundle", DEMO_BUNDLE_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;

  const std::vector<std::string> expected = {
      "demo: startApp",
      "demo: demo data loaded",
      "demo: press 120,160 pointer 0",
      "demo: press 300,80 pointer 1",
      "demo: press 420,260 pointer 2",
      "demo: sound",  // 420,260 is on the button's edge
      "demo: drag 150,170 pointer 0",
      "demo: release 300,80 pointer 1",
      "demo: pauseApp",
      "demo: startApp",
      "demo: press 60,60 pointer 1",
      "demo: release 150,170 pointer 0",
      "demo: release 420,260 pointer 2",
      "demo: release 60,60 pointer 1",
      "demo: press 440,280 pointer 0",
      "demo: sound",
      "demo: release 440,280 pointer 0",
      "demo: destroyApp true",
      "headless run: 6 frames written to " + dir.path() + "/shots",
      "~Runtime",
  };
  EXPECT_EQ(lines(r.out), expected);

  auto load = [&](const char* name, Picture& p) {
    ASSERT_TRUE(platform::image::readPngFile(dir / (std::string("shots/") + name + ".png"), p.image)) << name;
    ASSERT_EQ(p.image.width, 480);
    ASSERT_EQ(p.image.height, 320);
  };
  Picture start, three, moved, tilted, back, end;
  load("start", start);
  load("three", three);
  load("moved", moved);
  load("tilted", tilted);
  load("back", back);
  load("end", end);

  // The world from behind the car, wherever it is on its weave: the road
  // below it, sky above the middle of the street, and the car itself; the
  // title over the sky.
  for (const Picture* p : {&start, &end}) {
    EXPECT_TRUE(isRoad(p->at(330, 300))) << std::hex << p->at(330, 300);
    EXPECT_GT(p->count(200, 40, 280, 90, isSky), 2000);
    EXPECT_GT(p->count(140, 110, 340, 270, isCarBody), 2000);
    EXPECT_GT(p->count(150, 6, 330, 32, isText), 150);
    EXPECT_NEAR(p->meanColumn(isSky), 240.0, 45.0);
  }
  // Where the title is not, nothing is white.
  EXPECT_EQ(start.count(150, 40, 330, 66, isText), 0);
  // Time goes by: the car weaves and the street runs towards the camera.
  int changed = 0;
  for (int y = 40; y < 280; ++y)
    for (int x = 0; x < 480; ++x) changed += start.at(x, y) != end.at(x, y) ? 1 : 0;
  EXPECT_GT(changed, 2000);

  EXPECT_TRUE(three.is(120, 160, kRed));
  EXPECT_TRUE(three.is(300, 80, kGreen));
  EXPECT_TRUE(three.is(420, 260, kBlue));
  EXPECT_TRUE(moved.is(150, 170, kRed));
  EXPECT_FALSE(moved.is(300, 80, kGreen));
  EXPECT_TRUE(moved.is(420, 260, kBlue));
  // Turned counter-clockwise, the device shows the world turned clockwise
  // (its horizon stays level): the sky moves up and to the right.
  EXPECT_GT(tilted.meanColumn(isSky), 310.0);
  EXPECT_TRUE(back.is(60, 60, kGreen));
  EXPECT_TRUE(back.is(150, 170, kRed));
  EXPECT_FALSE(end.is(150, 170, kRed));
  EXPECT_FALSE(end.is(60, 60, kGreen));
}

TEST(ProgramTest, LauncherOutcomes) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string outHas;
    std::string errHas;
  };
  const Case cases[] = {
      {{"--help"}, {}, 0, "--frames DIR", ""},
      {{"--speed", "9"}, {}, 2, "", "unknown option --speed"},
      {{"--headless", "--script", "missing.txt"}, {}, 2, "", "cannot read the script missing.txt"},
      {{"--headless", "--script"}, {}, 2, "", "--script needs a value"},
      // Without GL the program says so and stops instead of running without a display.
      {{"--headless"}, {"LIBGL_DRIVERS_PATH=/nonexistent"}, 1, "", "cannot set up OpenGL ES for the game's view"},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder dir;
    const Result r = runProgram(dir, c.args, c.env);
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
  }
}

TEST(ProgramTest, DemoDataIsTheSameEveryRun) {
  testsupport::TempFolder dir;
  const Result r = runProgram(dir, {"again"}, {}, MAKE_DEMO_DATA_PATH);
  ASSERT_EQ(r.status, 0) << r.err;
  // Every file of the build's bundle, byte for byte.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DEMO_BUNDLE_PATH)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto built = testsupport::readFile(entry.path().string());
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built, testsupport::readFile(dir / ("again/" + name)));
    ++files;
  }
  EXPECT_EQ(files, static_cast<int>(std::distance(std::filesystem::directory_iterator(dir / "again"),
                                                  std::filesystem::directory_iterator())));
  EXPECT_GE(files, 9);
}

}  // namespace

// The program itself, run headless with a script, as CI and a person at a
// machine without a display would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstring>
#include <filesystem>
#include <fstream>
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
};

TEST(ProgramTest, HeadlessScriptDrivesTheGameAndWritesFrames) {
  testsupport::TempFolder dir;
  // The menu's cold start: the logo page, then the intro (its animation
  // runs 2.4 s, the menu loads after its last flash), then the new-career
  // movie and the prologue race; a pause and a resume on the way, then the
  // quit.
  const char* script =
      "wait 300\n"
      "frame logo\n"
      "resign\n"
      "wait 100\n"
      "activate\n"
      "wait 6000\n"
      "frame later\n"
      "quit\n";
  ASSERT_TRUE(testsupport::writeFile(dir / "input.txt", testsupport::Bytes(script, script + std::strlen(script))));
  // A bundle of its own, so that the saved records land beside it and not
  // beside the build's bundle.
  std::filesystem::copy(DEMO_BUNDLE_PATH, dir / "bundle", std::filesystem::copy_options::recursive);
  const Result r = runProgram(dir, {"--headless", "--script", "input.txt", "--frames", "shots", "--bundle", "bundle"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;

  std::vector<std::string> expected = {
      // The first menu prints the sizes of the data tables, once.
      "AppEngine: 28 cars, 6 sectors, 32 events, 5 environments, 30 tracks, 16 splines, 45 object types",
      // A first run: the new-career movie, behind which the prologue race
      // loads.
      "AppEngine::playerUpdate: started",
      "AppEngine::playerUpdate: endOfMedia",
      "AppEngine::playerUpdate: stopped",
      "headless run: 2 frames written to " + dir.path() + "/shots",
      "~Runtime",
  };
  // The script waits in real time: on a slow or loaded machine (the thread
  // sanitizer's run) the quit may come while the movie still plays, which
  // then ends with the run.
  const std::vector<std::string> out = lines(r.out);
  if (std::find(out.begin(), out.end(), expected[2]) == out.end()) expected.erase(expected.begin() + 2, expected.begin() + 4);
  EXPECT_EQ(out, expected);

  // The logo page is black; the menu saved both records when it started.
  Picture logo, later;
  for (auto [name, p] : {std::pair{"logo", &logo}, {"later", &later}}) {
    ASSERT_TRUE(platform::image::readPngFile(dir / (std::string("shots/") + name + ".png"), p->image)) << name;
    ASSERT_EQ(p->image.width, 480);
    ASSERT_EQ(p->image.height, 320);
  }
  for (auto [x, y] : {std::pair{240, 20}, {20, 160}, {460, 300}}) EXPECT_EQ(logo.at(x, y), 0u) << x << "," << y;
  EXPECT_TRUE(testsupport::readFile(dir / "Documents/gamesett").has_value());
  EXPECT_TRUE(testsupport::readFile(dir / "Documents/gamedata").has_value());
}

// The view's GL display goes away before anything is drawn: the run still
// ends cleanly, sanitizers' exit checks included.
TEST(ProgramTest, QuitAsTheFirstCommandEndsCleanly) {
  testsupport::TempFolder dir;
  const char* script = "quit\n";
  ASSERT_TRUE(testsupport::writeFile(dir / "input.txt", testsupport::Bytes(script, script + std::strlen(script))));
  std::filesystem::copy(DEMO_BUNDLE_PATH, dir / "bundle", std::filesystem::copy_options::recursive);
  const Result r = runProgram(dir, {"--headless", "--script", "input.txt", "--bundle", "bundle"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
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
  // Every file of the build's bundle, sub-folders included, byte for byte.
  namespace fs = std::filesystem;
  auto regularFiles = [](const std::string& top) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(top))
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), top).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> built = regularFiles(DEMO_BUNDLE_PATH);
  EXPECT_EQ(built, regularFiles(dir / "again"));
  for (const std::string& name : built) {
    SCOPED_TRACE(name);
    const auto bytes = testsupport::readFile(std::string(DEMO_BUNDLE_PATH) + "/" + name);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes, testsupport::readFile(dir / ("again/" + name)));
  }
  const int files = static_cast<int>(built.size());
  EXPECT_GE(files, 7);
}

}  // namespace

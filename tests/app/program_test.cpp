// The program itself, run headless with a script, as CI and a person at a
// machine without a display would run it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the program with `args`, and `env` added to this process's environment.
Result runProgram(const testsupport::TempFolder& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}) {
  std::vector<std::string> argStore = {PROGRAM_PATH};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  for (char** e = environ; *e; ++e) envStore.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  Result r;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = readAll(out);
  r.err = readAll(err);
  return r;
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
};

constexpr unsigned int kSky = 0x203060, kGround = 0x306030;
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
      "tilt 0\n"
      "interrupt begin\n"
      "wait 100\n"
      "interrupt end\n"
      "wait 700\n"
      "frame end\n"
      "quit\n";
  ASSERT_TRUE(testsupport::writeFile(dir / "input.txt", testsupport::Bytes(script, script + std::strlen(script))));
  const Result r = runProgram(dir, {"--headless", "--script", "input.txt", "--frames", "shots"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;

  const std::vector<std::string> expected = {
      "demo: startApp",
      "demo: press 120,160 pointer 0",
      "demo: press 300,80 pointer 1",
      "demo: press 420,260 pointer 2",
      "demo: drag 150,170 pointer 0",
      "demo: release 300,80 pointer 1",
      "demo: pauseApp",
      "demo: startApp",
      "demo: press 60,60 pointer 1",
      "demo: release 150,170 pointer 0",
      "demo: release 420,260 pointer 2",
      "demo: release 60,60 pointer 1",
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

  EXPECT_TRUE(start.is(120, 100, kSky));
  EXPECT_TRUE(start.is(120, 200, kGround));
  EXPECT_TRUE(three.is(120, 160, kRed));
  EXPECT_TRUE(three.is(300, 80, kGreen));
  EXPECT_TRUE(three.is(420, 260, kBlue));
  EXPECT_TRUE(moved.is(150, 170, kRed));
  EXPECT_TRUE(moved.is(300, 80, kSky));
  EXPECT_TRUE(moved.is(420, 260, kBlue));
  // Level, both upper corners are sky; tilted, the horizon dips on one side.
  EXPECT_TRUE(start.is(40, 120, kSky) && start.is(440, 120, kSky));
  EXPECT_NE(tilted.is(40, 120, kGround), tilted.is(440, 120, kGround));
  EXPECT_TRUE(back.is(60, 60, kGreen));
  EXPECT_TRUE(back.is(150, 170, kRed));
  EXPECT_TRUE(end.is(150, 170, kGround));
  EXPECT_TRUE(end.is(60, 60, kSky));
  EXPECT_TRUE(end.is(40, 120, kSky) && end.is(440, 120, kSky));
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

}  // namespace

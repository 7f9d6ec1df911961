// The program itself plays the repository's front-end tour script: headless,
// the pages it walks written as frames; and in a window on an Xvfb display,
// the main menu over the garage as the window showed it. Both start from a
// later run's records, saved by the menu harness.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "platform/gl/GLContext.h"
#include "platform/image/Png.h"
#include "support/FrontEndPages.h"
#include "support/MenuHarness.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MenuHarness;

// A later run's records: car 2 bought and driven, the first sector's first
// two events cleared (the third has no message for the map).
bool saveLaterRun(const fs::path& documents) {
  MenuHarness h;
  if (!h.launch(13, [](AppEngine* e) {
        e->rmsSetGameExists(true);
        e->career.firstRunCounter = 1;
        e->career.money += e->getCarPrice(2);
        e->purchaseCareerCar(2);
        e->career.activeCar = 2;
        e->career.clearedStatus[0][0] = e->career.clearedStatus[0][1] = 1;
      }))
    return false;
  if (!h.runUntil([&] { return h.state() == 13; }, 400)) return false;
  h.engine()->saveRMSGameData();
  h.engine()->saveRMSAppSettings();
  fs::create_directories(documents);
  for (const char* name : {"gamedata", "gamesett"}) {
    const auto bytes = h.record(name);
    if (!bytes || !testsupport::writeFile((documents / name).string(), *bytes)) return false;
  }
  return true;
}

std::string tourScript() {
  std::ifstream in(FRONT_END_TOUR_PATH);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A written frame as the frame type the page checks read.
bool readFrame(const fs::path& file, platform::gl::Frame& out) {
  platform::image::DecodedImage image;
  if (!platform::image::readPngFile(file.string(), image)) return false;
  out.width = image.width;
  out.height = image.height;
  out.rgba.assign(image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height * 4);
  platform::image::freePixels(image.pixels);
  return true;
}

// The folder of one run: a copy of the bundle and the later run's records.
class TourProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(saveLaterRun(root() / "Documents"));
    fs::copy(DEMO_BUNDLE_PATH, root() / "bundle", fs::copy_options::recursive);
  }
  // Checks that each named frame shows its page and no other.
  void expectPages(const std::vector<std::pair<std::string, int>>& frames) {
    for (const auto& [name, page] : frames) {
      SCOPED_TRACE(name);
      platform::gl::Frame f;
      ASSERT_TRUE(readFrame(root() / "shots" / (name + ".png"), f));
      EXPECT_EQ(f.width, 480);
      EXPECT_EQ(f.height, 320);
      EXPECT_EQ(testsupport::pagesLike(f), 1u << page) << "not only the " << testsupport::frontEndPageName(page);
    }
  }
  fs::path root() const { return dir.path(); }
  testsupport::TempFolder dir;
};

TEST_F(TourProgram, HeadlessTheTourWalksTheFrontEndIntoTheRace) {
  const std::string script = tourScript();
  ASSERT_NE(script.find("frame race"), std::string::npos) << FRONT_END_TOUR_PATH;
  const testsupport::ProgramResult r = testsupport::runProgram(
      PROGRAM_PATH, {"--headless", "--script", FRONT_END_TOUR_PATH, "--frames", "shots", "--bundle", "bundle"},
      dir.path(), {"ALSOFT_DRIVERS=null"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("headless run: 8 frames written to "), std::string::npos) << r.out;
  expectPages({{"main-menu", testsupport::PAGE_MAIN_MENU},
               {"garage", testsupport::PAGE_GARAGE},
               {"car-select", testsupport::PAGE_CAR_SELECT},
               {"garage-again", testsupport::PAGE_GARAGE},
               {"main-menu-again", testsupport::PAGE_MAIN_MENU},
               {"career-map", testsupport::PAGE_CAREER_MAP},
               {"event-select", testsupport::PAGE_EVENT_SELECT},
               {"race", testsupport::PAGE_RACE}});
}

// The program on PATH, or empty.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    const fs::path p = fs::path(d.empty() ? "." : d) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// In a window on a virtual X display: the tour up to the garage. The frames
// are the window's own, read back from its GL surface as it presents them.
TEST_F(TourProgram, InAWindowOnXvfbTheMainMenuShowsOverTheGarage) {
  const std::string xvfbRun = onPath("xvfb-run");
  if (xvfbRun.empty() || onPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb or xvfb-run is not installed";
  std::string script = tourScript();
  const size_t end = script.find("frame garage\n");
  ASSERT_NE(end, std::string::npos) << FRONT_END_TOUR_PATH;
  script = script.substr(0, end + std::string("frame garage\n").size()) + "quit\n";
  ASSERT_TRUE(
      testsupport::writeFile((root() / "window.txt").string(), testsupport::Bytes(script.begin(), script.end())));
  const testsupport::ProgramResult r =
      testsupport::runProgram(xvfbRun,
                              {"-a", "-s", "-screen 0 640x480x24", PROGRAM_PATH, "--window", "--script", "window.txt",
                               "--frames", "shots", "--bundle", "bundle"},
                              dir.path(), {"ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("cannot open a window"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("headless run"), std::string::npos) << r.out;
  expectPages({{"main-menu", testsupport::PAGE_MAIN_MENU}, {"garage", testsupport::PAGE_GARAGE}});
}

}  // namespace

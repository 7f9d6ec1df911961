// More Games from the program itself, run headless with a script: a later
// run (records the menu harness saved: a career with a car, the prologue
// behind it) lands on the main menu, whose first icon opens the module; its
// exit button brings the main menu back, and its info button hands the
// centre entry's link to the desktop, which a headless run logs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "platform/image/Png.h"
#include "support/MenuHarness.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testsupport::MenuHarness;

struct Picture {
  platform::image::DecodedImage image;
  ~Picture() { platform::image::freePixels(image.pixels); }
  unsigned int at(int x, int y) const {
    const unsigned char* p = image.pixels + (static_cast<size_t>(y) * image.width + x) * 4;
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
  }
  bool sameAs(const Picture& o) const {
    return image.width == o.image.width && image.height == o.image.height &&
           std::memcmp(image.pixels, o.image.pixels, size_t(image.width) * image.height * 4) == 0;
  }
};

// A later run's records, and where the main menu's More Games icon sits.
struct LaterRun {
  int iconX = 0, iconY = 0;
};

bool saveLaterRun(const std::filesystem::path& documents, LaterRun& out) {
  MenuHarness h;
  if (!h.launch(13, [](AppEngine* e) {
        e->rmsSetGameExists(true);
        e->career.firstRunCounter = 1;
        e->career.activeCar = 2;
      }))
    return false;
  if (!h.runUntil([&] { return h.state() == 13 && h.engine()->iconMenuState == AppEngine::ICON_MENU_IDLE; }, 400))
    return false;
  AppEngine* e = h.engine();
  const int mesh = AppEngine::ICON_MENU_BUTTON_MESHES[0];
  out.iconX = e->quadEffectManager.getMeshX(mesh);
  out.iconY = e->quadEffectManager.getMeshY(mesh);
  e->saveRMSGameData();
  e->saveRMSAppSettings();
  std::filesystem::create_directories(documents);
  for (const char* name : {"gamedata", "gamesett"}) {
    const auto bytes = h.record(name);
    if (!bytes || !testsupport::writeFile((documents / name).string(), *bytes)) return false;
  }
  return true;
}

TEST(MoreGamesProgram, TheMainMenuOpensTheModuleAndItsButtonsCloseItOrOpenTheLink) {
  ASSERT_EQ(SceneMenu::MAIN_MENU_ITEMS[0][0], SceneMenu::ITEM_MORE_GAMES);
  testsupport::TempFolder dir;
  const std::filesystem::path root = dir.path();
  LaterRun run;
  ASSERT_TRUE(saveLaterRun(root / "Documents", run));
  std::filesystem::copy(DEMO_BUNDLE_PATH, root / "bundle", std::filesystem::copy_options::recursive);

  const std::string icon = std::to_string(run.iconX) + " " + std::to_string(run.iconY);
  const std::string script =
      "wait 8000\n"
      "frame menu\n"
      "down 1 " + icon + "\n"
      "wait 100\n"
      "up 1\n"
      "wait 2500\n"
      "frame module\n"
      "down 1 21 299\n"   // exit
      "wait 100\n"
      "up 1\n"
      "wait 3000\n"
      "frame back\n"
      "down 1 " + icon + "\n"
      "wait 100\n"
      "up 1\n"
      "wait 2500\n"
      "down 1 459 299\n"  // info
      "wait 100\n"
      "up 1\n"
      "wait 3000\n"
      "frame after\n"
      "quit\n";
  ASSERT_TRUE(testsupport::writeFile((root / "input.txt").string(), testsupport::Bytes(script.begin(), script.end())));
  const testsupport::ProgramResult r = testsupport::runProgram(
      PROGRAM_PATH, {"--headless", "--script", "input.txt", "--frames", "shots", "--bundle", "bundle"}, dir.path(),
      {"ALSOFT_DRIVERS=null"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  const std::string log = r.out + r.err;
  EXPECT_NE(log.find("headless run: not opening http://example.invalid/neon-drift"), std::string::npos) << log;
  EXPECT_NE(log.find("headless run: 4 frames written to "), std::string::npos) << log;

  Picture menu, module, back, after;
  for (auto [name, p] : {std::pair{"menu", &menu}, {"module", &module}, {"back", &back}, {"after", &after}})
    ASSERT_TRUE(platform::image::readPngFile(root / (std::string("shots/") + name + ".png"), p->image)) << name;
  EXPECT_EQ(module.image.width, 480);
  EXPECT_EQ(module.image.height, 320);
  EXPECT_FALSE(module.sameAs(menu));
  EXPECT_FALSE(module.sameAs(back));
  const auto red = [](unsigned c) { return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; };
  const auto blue = [](unsigned c) { return (c & 0xFF) > (c >> 16) + 0x20; };
  // The module's exit button, red, where the game's icon strip is blue;
  // black beside the cards where the game shows its garage.
  EXPECT_TRUE(red(module.at(10, 290))) << std::hex << module.at(10, 290);
  EXPECT_EQ(module.at(40, 100), 0u) << std::hex << module.at(40, 100);
  for (auto [name, p] : {std::pair{"menu", &menu}, {"back", &back}, {"after", &after}}) {
    EXPECT_TRUE(blue(p->at(10, 290))) << name << " " << std::hex << p->at(10, 290);
    EXPECT_NE(p->at(40, 100), 0u) << name;
  }
}

}  // namespace

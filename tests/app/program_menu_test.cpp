// The program run headless with a script through the menu stand-in's
// entries: the volume sliders (their settings saved), the movie, the race
// and back, and a pause and the quit while a movie plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

struct Shot {
  platform::image::DecodedImage image;
  ~Shot() { platform::image::freePixels(image.pixels); }
  unsigned int at(int x, int y) const {
    const unsigned char* p = image.pixels + (static_cast<size_t>(y) * image.width + x) * 4;
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
  }
  // The colour, give or take what RGB565 (and a movie's encoding) loses.
  bool is(int x, int y, unsigned int colour, int tolerance = 8) const {
    const unsigned int c = at(x, y);
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs(int((c >> shift) & 255) - int((colour >> shift) & 255)) > tolerance) return false;
    return true;
  }
};

// The menu stand-in's colours and entries.
constexpr unsigned int kBackdrop = 0x203060, kBand = 0x5070B0, kOptionsBox = 0x40A040, kMovieBox = 0xC04040;
// The generated movie's pictures.
constexpr unsigned int kMovieColours[] = {0x102040, 0x204080, 0x4080C0, 0x80C0FF, 0xC08040};

float floatAt(const testsupport::Bytes& b, size_t at) {
  const uint32_t u = uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

TEST(ProgramMenu, ScriptGoesThroughTheSlidersTheMovieAndTheRace) {
  testsupport::TempFolder dir;
  // A bundle of its own, so that the saved records land beside it.
  std::filesystem::copy(DEMO_BUNDLE_PATH, dir / "bundle", std::filesystem::copy_options::recursive);
  const char* script =
      "wait 700\n"
      "frame menu\n"
      // The options: the sliders slide in.
      "down 1 40 30\n"
      "up 1\n"
      "wait 600\n"
      "frame options\n"
      // Music to full, sound effects to nothing.
      "down 1 250 243\n"
      "move 1 360 243\n"
      "wait 100\n"
      "up 1\n"
      "down 1 250 281\n"
      "move 1 150 281\n"
      "wait 100\n"
      "up 1\n"
      "wait 100\n"
      "frame sliders\n"
      // Closed: the settings are saved.
      "down 1 40 30\n"
      "up 1\n"
      "wait 700\n"
      "frame closed\n"
      // The movie: half a second, then two seconds of pictures.
      "down 1 440 30\n"
      "up 1\n"
      "wait 1300\n"
      "frame movie\n"
      "wait 3000\n"
      "frame after\n"
      // The race and back.
      "down 1 240 160\n"
      "up 1\n"
      "wait 1300\n"
      "frame race\n"
      "down 1 240 160\n"
      "up 1\n"
      "wait 1500\n"
      // The movie again, paused and resumed, then the quit while it plays.
      "down 1 440 30\n"
      "up 1\n"
      "wait 900\n"
      "resign\n"
      "wait 200\n"
      "activate\n"
      "wait 300\n"
      "quit\n";
  ASSERT_TRUE(testsupport::writeFile(dir / "input.txt", testsupport::Bytes(script, script + std::strlen(script))));
  const testsupport::ProgramResult r = testsupport::runProgram(
      PROGRAM_PATH, {"--headless", "--script", "input.txt", "--frames", "shots", "--bundle", dir / "bundle"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  // The first movie told its start, end and stop; the program ended cleanly.
  for (const char* line : {"AppEngine::playerUpdate: started", "AppEngine::playerUpdate: endOfMedia",
                           "AppEngine::playerUpdate: stopped", "SceneGame: start -1", "~Runtime"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  auto load = [&](const char* name, Shot& s) {
    ASSERT_TRUE(platform::image::readPngFile(dir / (std::string("shots/") + name + ".png"), s.image)) << name;
    ASSERT_EQ(s.image.width, 480);
    ASSERT_EQ(s.image.height, 320);
  };
  Shot menu, options, sliders, closed, movie, after, race;
  load("menu", menu);
  load("options", options);
  load("sliders", sliders);
  load("closed", closed);
  load("movie", movie);
  load("after", after);
  load("race", race);

  for (const Shot* s : {&menu, &closed, &after}) {
    EXPECT_TRUE(s->is(240, 20, kBackdrop)) << std::hex << s->at(240, 20);
    EXPECT_TRUE(s->is(20, 160, kBand)) << std::hex << s->at(20, 160);
    EXPECT_TRUE(s->is(40, 30, kOptionsBox)) << std::hex << s->at(40, 30);
    EXPECT_TRUE(s->is(440, 30, kMovieBox)) << std::hex << s->at(440, 30);
    // No slider panel at the bottom.
    EXPECT_TRUE(s->is(240, 300, kBackdrop)) << std::hex << s->at(240, 300);
  }
  // The panel covers the bottom while the options are open.
  EXPECT_FALSE(options.is(240, 300, kBackdrop)) << std::hex << options.at(240, 300);
  // The music bar reaches from half to full, the sound bar from 0.7 to
  // nothing: the bars' columns changed, the panel's left part did not.
  EXPECT_EQ(options.at(330, 243) == sliders.at(330, 243), false) << std::hex << options.at(330, 243);
  EXPECT_EQ(options.at(250, 281) == sliders.at(250, 281), false) << std::hex << options.at(250, 281);
  EXPECT_EQ(options.at(180, 300), sliders.at(180, 300));
  // The movie shows over all of the screen.
  bool moviePicture = false;
  for (unsigned int c : kMovieColours) moviePicture = moviePicture || movie.is(240, 160, c, 40);
  EXPECT_TRUE(moviePicture) << std::hex << movie.at(240, 160);
  EXPECT_FALSE(movie.is(40, 30, kOptionsBox)) << std::hex << movie.at(40, 30);
  // The race stand-in's band down the middle.
  EXPECT_TRUE(race.is(240, 20, 0x90C060)) << std::hex << race.at(240, 20);

  // The saved settings: music full, sound effects off.
  const auto store = testsupport::readFile(dir / "Documents/gamesett");
  ASSERT_TRUE(store && store->size() == 25u);
  EXPECT_FLOAT_EQ(floatAt(*store, 12), 0.0f);
  EXPECT_FLOAT_EQ(floatAt(*store, 16), 1.0f);
}

// One frame of the promotion module on the headless GL context: five
// cards with their reflections, the buttons, the two labels, the present.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Areas.h"
#include "MoreGames/Source/App/MoreGames_Carousel.h"
#include "MoreGames/Source/App/MoreGames_DataWriter.h"
#include "MoreGames/Source/App/MoreGames_Main.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Utils.h"
#include "platform/app/Application.h"
#include "platform/fs/FileSystem.h"
#include "platform/window/HeadlessHost.h"

namespace {

using namespace moregames;

// Runs the module through its life against a temporary bundle and times its steady frames. The
// folder is filled and made the bundle folder before the application and module start, since the
// module loads from it. After the timed steps comes the terminate call, one further step, and then
// the application's finish. The two stubs here discard the module's events and log lines.
void ignore(MoreGames_EventID, void*) {}
void quiet(const char*) {}

void BM_MoreGamesFrame(benchmark::State& state) {
  // mkdtemp overwrites the trailing X characters in place, so the name must be a writable array.
  char name[] = "/tmp/bench-moregames-XXXXXX";
  if (!mkdtemp(name)) return state.SkipWithError("no temporary folder");
  const std::string folder = name;
  demodata::Bundle bundle(folder);
  if (!demodata::writeMoreGames(bundle)) return state.SkipWithError("no module data");
  // Six English cards on the demo's images.
  std::vector<writer::CatalogueEntry> cards;
  for (uint32_t i = 0; i < 6; ++i) {
    writer::CatalogueEntry e;
    e.title = u"Card title";
    e.text = u"A description long enough to wrap onto a second line of the box.";
    e.frontImage = i;
    e.infoLink = "http://example.invalid/";
    e.playLink = "trailer.mov";
    cards.push_back(e);
  }
  // Written after writeMoreGames, so this six-card catalogue is the one in place when the module
  // starts.
  bundle.write("moregames/mgtoc.dat", writer::catalogue(cards, 0));
  platform::fs::setBundleFolder(folder);
  Core_SetSystemLanguageOverride("en");
  Core_LogSink old = Core_SetLogSink(quiet);
  platform::HeadlessHost host;
  platform::ApplicationDelegate delegate;
  platform::Application app(host, delegate);
  // Card 2 of six has two neighbours on either side, 0, 1, 3 and 4, enough for five cards in view.
  MoreGames_Carousel().curIndex = 2;
  MoreGames_Carousel().destination = 2;
  if (!MoreGames_Start(ignore, "moregames", {0, 0, 320, 480}, 3, 6, nullptr)) {
    state.SkipWithError("the module did not start");
  } else {
    // These steps are untimed, which keeps loading and fading out of the measured frames.
    for (int i = 0; i < 40; ++i) MoreGames_Simulate();  // faded in, five fronts loaded
    for (auto _ : state) MoreGames_Simulate();
    MoreGames_Terminate();
    MoreGames_Simulate();
  }
  app.finish();
  // The log sink is global, so it is put back whether or not the module started.
  Core_SetLogSink(old);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_MoreGamesFrame)->Unit(benchmark::kMillisecond);

}  // namespace

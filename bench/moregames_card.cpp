// One card image of the promotion module from file to GL texture: the
// read, the run-length unpacking (or the copy of raw pixels) and the upload
// into its 256 x 256 slot, on the headless GL context.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Areas.h"
#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "MoreGames/Source/Core/Core_Utils.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"
#include "platform/fs/FileSystem.h"
#include "platform/gl/GLContext.h"

namespace {

using namespace moregames;

class Module {
 public:
  Module() {
    char name[] = "/tmp/bench-moregames-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    if (!demodata::writeMoreGames(demodata::Bundle(folder))) return;
    platform::fs::setBundleFolder(folder);
    context = platform::gl::Context::create(320, 480);
    if (!context) return;
    Core_SetSystemLanguageOverride("en");
    Core_MemoryInit(kCore_MemoryBudget);
    Core_Rendering_Setup();
    ready = MoreGames_LoadResources("moregames", 0);
  }
  ~Module() {
    MoreGames_UnloadResources();
    Core_Rendering_Cleanup();
    Core_Strings_Cleanup();
    Core_MemoryClose();
    delete context;
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  platform::gl::Context* context = nullptr;
  bool ready = false;
};

// Entry 0's front is a compressed 160 x 240 card; entry 2's a raw 64 x 96 one.
void loadCard(benchmark::State& state, unsigned entry) {
  Module m;
  if (!m.ready) {
    state.SkipWithError("no GL context or no module data");
    return;
  }
  for (auto _ : state) {
    MoreGames_GetEntry(entry)->frontTexture = nullptr;
    MoreGames_GetImageSlot(0)->owner = -1;
    if (!MoreGames_LoadImageData(entry, true)) state.SkipWithError("the card did not load");
    glFinish();
  }
}

void BM_CardImageCompressed(benchmark::State& state) { loadCard(state, 0); }
void BM_CardImageRaw(benchmark::State& state) { loadCard(state, 2); }

BENCHMARK(BM_CardImageCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardImageRaw)->Unit(benchmark::kMillisecond);

}  // namespace

// Writes the input as the settings store "gamesett" and has the engine load
// its settings from it; what it loads must be in range and come back the
// same through a save and a second load.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "GameDataFuzz.h"
#include "iphone/common/engine/AppEngine.h"
#include "platform/fs/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One engine without a MIDlet, GL or sound, over an empty bundle.
  static AppEngine* const engine = [] {
    fuzzsupport::useScratchFolders("settings-fuzz");
    return new AppEngine(nullptr);
  }();
  const std::string path = platform::fs::documentsFolder() + "/gamesett";
  std::remove(path.c_str());
  if (!fuzzsupport::writeFile(path, data, size)) return 0;
  engine->loadRMSAppSettings();
  const float sound = engine->soundVolume, music = engine->musicVolume;
  if (!(sound >= 0.0f && sound <= 1.0f && music >= 0.0f && music <= 1.0f)) __builtin_trap();
  const bool vibration = engine->isVibrationEnabled(), markers = engine->areCarMarkersEnabled();
  const bool miles = engine->areUnitsMiles(), psa = engine->psaPageShown;
  const int calls = engine->callToActionCount;
  if (!engine->saveRMSAppSettings()) return 0;
  engine->loadRMSAppSettings();
  if (engine->soundVolume != sound || engine->musicVolume != music || engine->isVibrationEnabled() != vibration ||
      engine->areCarMarkersEnabled() != markers || engine->areUnitsMiles() != miles || engine->psaPageShown != psa ||
      engine->callToActionCount != calls)
    __builtin_trap();
  return 0;
}

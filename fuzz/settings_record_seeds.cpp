// Seeds of settings_record_fuzz: "gamesett" stores saved by the engine
// itself, with the defaults and with every field changed, and a store of
// the defaults whose record was emptied.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "platform/fs/FileSystem.h"

namespace {

// Moves the store the engine saved to `name` in the seed folder.
bool keep(const std::string& dir, const std::string& name) {
  std::error_code ec;
  std::filesystem::rename(platform::fs::documentsFolder() + "/gamesett", dir + "/" + name, ec);
  if (ec) std::fprintf(stderr, "settings_record_seeds: cannot keep %s\n", name.c_str());
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "settings_record_seeds");
  std::string folder = fuzzsupport::newTempFolder("settings-seeds");
  platform::fs::setBundleFolder(folder + "/bundle");
  platform::fs::createFolders(folder + "/bundle");
  platform::fs::setDocumentsFolder(folder + "/Documents");
  platform::fs::createFolders(folder + "/Documents");
  bool ok = true;
  {
    AppEngine engine(nullptr);
    engine.resetRMSAppSettings();
    ok = engine.saveRMSAppSettings() && keep(dir, "defaults.bin");

    engine.setSoundVolume(0.0f);
    engine.setMusicVolume(1.0f);
    engine.setUnitsMiles(!engine.areUnitsMiles());
    engine.setCarMarkersEnabled(false);
    engine.setVibrationEnabled(false);
    engine.psaPageShown = true;
    engine.callToActionCount = 200;
    ok = engine.saveRMSAppSettings() && keep(dir, "changed.bin") && ok;

    engine.resetRMSAppSettings();
    ok = engine.saveRMSAppSettings() && ok;
    midp::RecordStore* store = midp::RecordStore::openRecordStore(new midp::String("gamesett"), false, 0, true);
    if (store) {
      midp::array<signed char> none;
      store->setRecord(1, none, 0, 0);
      ok = store->closeRecordStore() && ok;
      midp::DECREF(store);
    }
    ok = store && keep(dir, "emptied.bin") && ok;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return ok ? 0 : 1;
}

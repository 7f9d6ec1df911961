// The engine's tuner shop and career record: the catalogue, fitted levels
// and prices, the default career and the "gamedata" record with its backup.
#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"

namespace {

const char* const kCareerStore = "gamedata";
const char* const kCareerBackup = "gamedata.bak";

midp::RecordStore* openStore(const char* name, bool create) {
  return midp::RecordStore::openRecordStore(new midp::String(name), create, 0, true);
}

// Writes bytes as record 1 of the store (added when the store has none);
// true when the store reached the disk.
bool writeRecord(const char* name, midp::array<signed char>& bytes) {
  midp::RecordStore* store = openStore(name, true);
  if (!store) return false;
  if (store->m_records.length == 0)
    store->addRecord(bytes, 0, bytes.length);
  else
    store->setRecord(1, bytes, 0, bytes.length);
  const bool ok = store->closeRecordStore();
  midp::DECREF(store);
  return ok;
}

}  // namespace

CareerData AppEngine::careerData() { return CareerData{carTable, trackTable.trackCount(), sectors, upgradeTypes}; }

// ---- The tuner shop ----

void AppEngine::loadTunershopData() {
  midp::InputStream* in = resourceManager.loadBinaryFile(tunershop::RESOURCE_ID);
  if (readTunershopData(in, upgradeTypes)) return;
  char line[96];
  std::snprintf(line, sizeof line, "AppEngine: %s is %s; its tables are empty",
                ResourceManager::getFileName(tunershop::RESOURCE_ID), in ? "damaged" : "missing");
  midp::System::println(line);
}

signed char AppEngine::getCarAccessoryLevel(int car, int type, int group) const {
  return static_cast<signed char>(tunershop::level(upgradeTypes, car, type, group));
}

signed char AppEngine::getTunershopCurrentGroupLevel(int type, int group) const {
  return getCarAccessoryLevel(career.activeCar, type, group);
}

int AppEngine::rmsGetCurrentCarBodyKit() const {
  return getTunershopCurrentGroupLevel(tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT) != 0 ? 1 : 0;
}

int AppEngine::rmsGetCurrentCarWheelIndex() const {
  return getTunershopCurrentGroupLevel(tunershop::TYPE_VISUAL, tunershop::GROUP_WHEELS);
}

int AppEngine::getCarAccessoryCost(int car, int type, int group, int item) const {
  return tunershop::accessoryCost(upgradeTypes, carTable, car, type, group, item);
}

void AppEngine::purchaseCareerTunerAccessory(int car, int type, int group, signed char level) {
  UpgradeGroup* g = tunershop::group(upgradeTypes, type, group);
  if (!g || car < 0 || car >= g->levels.length) return;
  // Groups past 0 of the types past the visual one are fitted free of
  // charge; otherwise the level must name an item to charge for.
  if (type <= tunershop::TYPE_VISUAL || group == 0) {
    const int item = tunershop::itemOfLevel(upgradeTypes, type, group, level);
    if (item < 0) return;
    career.money = tunershop::addClamped(career.money, -static_cast<long long>(getCarAccessoryCost(car, type, group, item)));
  }
  g->levels[car] = level;
}

void AppEngine::sellBodyKit() {
  const int c = career.activeCar;
  UpgradeGroup* g = tunershop::group(upgradeTypes, tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT);
  if (!g || c < 0 || c >= g->levels.length) return;
  career.money = tunershop::addClamped(career.money, getCarAccessoryCost(c, tunershop::TYPE_VISUAL, 0, 0) >> 1);
  g->levels[c] = 0;
}

int AppEngine::getCareerAccessoryAdjustment(int group, int car) const {
  return tunershop::adjustment(upgradeTypes, group,
                               tunershop::level(upgradeTypes, car, tunershop::TYPE_PERFORMANCE, group));
}

int AppEngine::getMaxCareerAccessoryAdjustment(int group) const { return tunershop::maxAdjustment(upgradeTypes, group); }

int AppEngine::rmsGetCurrentCarSusHeight() const {
  const int c = career.activeCar;
  return c >= 0 && c < career.height.length ? career.height[c] : 0;
}

bool AppEngine::rmsGetCurrentCarSusHeightSet() const {
  const int c = career.activeCar;
  return c >= 0 && c < career.heightSet.length && career.heightSet[c];
}

void AppEngine::rmsSetCurrentCarSusHeight(int height) {
  const int c = career.activeCar;
  if (c < 0 || c >= career.height.length) return;
  career.heightSet[c] = true;
  career.height[c] = height;
}

signed char AppEngine::getCarNumGears() const { return getCarNumGears(career.activeCar); }

// ---- The career record ----

void AppEngine::resetRMSGameData() { career::reset(career, careerData()); }

bool AppEngine::saveRMSGameData() {
  saveFailed = false;
  // Before the default career exists (an end without a start) there is
  // nothing to save, and the record on disk must not be replaced.
  if (!career.tablesMade) return false;
  if (careerSaveBlocked) {
    // The record that failed its checks could not be backed up: it stays.
    saveFailed = true;
    return false;
  }
  midp::array<signed char> bytes = career::write(career, careerData());
  if (!writeRecord(kCareerStore, bytes)) saveFailed = true;
  return !saveFailed;
}

void AppEngine::loadRMSGameData() {
  midp::RecordStore* store = openStore(kCareerStore, false);
  if (!store) {
    resetRMSGameData();
    saveRMSGameData();
    return;
  }
  midp::array<signed char> bytes = store->getRecord(1);
  midp::DECREF(store);
  if (career::read(bytes, career, careerData())) return;

  // Keep the failing record before the defaults replace it. A backup there
  // already stays when this record holds no career (its game-exists flag
  // clear): the older one is the one worth keeping.
  if (bytes.length > 0) {
    const bool holdsCareer = bytes.length > 4 && bytes[4] != 0;
    midp::RecordStore* backup = holdsCareer ? nullptr : openStore(kCareerBackup, false);
    const bool keepOld = backup && backup->m_records.length > 0 && backup->getRecord(1).length > 0;
    midp::releaseRef(backup);
    if (!keepOld && !writeRecord(kCareerBackup, bytes)) {
      midp::System::println("AppEngine: the career record could not be backed up; it is not replaced in this run");
      careerSaveBlocked = true;
    } else {
      midp::System::println("AppEngine: the career record does not fit the game's data; kept in gamedata.bak");
    }
  }
  resetRMSGameData();
  saveRMSGameData();
}

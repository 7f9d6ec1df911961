// The player's options in record 1 of the record store "gamesett": 17 bytes,
// big-endian: int version 57, float sound volume, float music volume, then
// one byte each for vibration, car markers, miles, the PSA page shown and
// the low 8 bits of the call-to-action count.
#include <cmath>
#include <cstring>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/ByteArrayOutputStream.h"
#include "iphone/microedition/DataOutputStream.h"
#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/im/SDKString.h"

namespace {

const char* const kSettingsStore = "gamesett";

midp::RecordStore* openStore(bool create) {
  return midp::RecordStore::openRecordStore(new midp::String(kSettingsStore), create, 0, true);
}

// 0 to 1; NaN gives the fallback.
float volumeOf(float v, float fallback) {
  if (std::isnan(v)) return fallback;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

int intAt(const midp::array<signed char>& b, int at) {
  return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24) |
                          (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 8) |
                          static_cast<unsigned>(static_cast<unsigned char>(b[at + 3])));
}

float floatAt(const midp::array<signed char>& b, int at) {
  const unsigned bits = static_cast<unsigned>(intAt(b, at));
  float f;
  static_assert(sizeof f == sizeof bits);
  std::memcpy(&f, &bits, sizeof f);
  return f;
}


}  // namespace

void AppEngine::resetRMSAppSettings() {
  setSoundVolume(DEFAULT_SOUND_VOLUME);
  setMusicVolume(DEFAULT_MUSIC_VOLUME);
  psaPageShown = false;
  vibrationEnabled = true;
  carMarkersEnabled = true;
  callToActionCount = 0;
  // The first letter of the units text, k or K, means kilometres.
  SDKStringZel units = getString(UNITS_TEXT);
  const SDKString* s = units.getString();
  const unsigned short first = s && s->length > 0 ? s->charAt(0) : 0;
  unitsMiles = first != 'k' && first != 'K';
}

bool AppEngine::saveRMSAppSettings() {
  saveFailed = false;
  midp::ByteArrayOutputStream* bytesOut = new midp::ByteArrayOutputStream();
  midp::DataOutputStream* out = new midp::DataOutputStream(bytesOut);
  out->_incRef();
  out->writeInt(SETTINGS_VERSION);
  out->writeFloat(soundVolume);
  out->writeFloat(musicVolume);
  out->writeBoolean(vibrationEnabled);
  out->writeBoolean(carMarkersEnabled);
  out->writeBoolean(unitsMiles);
  out->writeBoolean(psaPageShown);
  out->writeByte(static_cast<unsigned char>(callToActionCount & 0xFF));
  midp::array<signed char> bytes = bytesOut->toByteArray();
  midp::DECREF(out);

  midp::RecordStore* store = openStore(true);
  if (!store) {
    saveFailed = true;
    return false;
  }
  if (store->m_records.length == 0)
    store->addRecord(bytes, 0, bytes.length);
  else
    store->setRecord(1, bytes, 0, bytes.length);
  if (!store->closeRecordStore()) saveFailed = true;
  midp::DECREF(store);
  return !saveFailed;
}

void AppEngine::loadRMSAppSettings() {
  midp::RecordStore* store = openStore(false);
  if (!store) {
    resetRMSAppSettings();
    saveRMSAppSettings();
    return;
  }
  midp::array<signed char> b = store->getRecord(1);
  midp::DECREF(store);
  // Only a record of exactly this version and length is read: anything else
  // gives the defaults, saved over it.
  if (b.length != SETTINGS_RECORD_SIZE || intAt(b, 0) != SETTINGS_VERSION) {
    resetRMSAppSettings();
    saveRMSAppSettings();
    return;
  }
  setSoundVolume(volumeOf(floatAt(b, 4), DEFAULT_SOUND_VOLUME));
  setMusicVolume(volumeOf(floatAt(b, 8), DEFAULT_MUSIC_VOLUME));
  vibrationEnabled = b[12] != 0;
  carMarkersEnabled = b[13] != 0;
  unitsMiles = b[14] != 0;
  psaPageShown = b[15] != 0;
  callToActionCount = b[16];
}

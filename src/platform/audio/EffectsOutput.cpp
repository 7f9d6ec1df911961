/*
 * Opens, mixes and closes the OpenAL device for effects. The mode is read at each open; afterwards
 * a device's kind is told by its presence in a locked set, so changing the mode leaves open
 * devices working as they were. System devices are handed to the audio session, which can pause
 * them, while loopback devices go into the set. A loopback device needs its context from
 * createEffectsContext, which fixes the sample format, before renderLoopback mixes from it.
 */
#include "platform/audio/EffectsOutput.h"

#include <AL/alext.h>

#include <atomic>
#include <mutex>
#include <set>

#include "platform/audio/AudioSession.h"

namespace platform::audio {

namespace {

std::atomic<OutputMode> g_mode{OutputMode::System};

// Open loopback devices; guarded by g_devicesLock.
std::mutex g_devicesLock;
std::set<ALCdevice*> g_loopbackDevices;

struct LoopbackEntryPoints {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

const LoopbackEntryPoints& loopbackEntryPoints() {
  // Looked up once, at the first call. Without the extension the pointers stay null, so callers
  // test the one they need.
  static const LoopbackEntryPoints ep = [] {
    LoopbackEntryPoints e;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return e;
    e.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    e.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    e.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return e;
  }();
  return ep;
}

bool isLoopbackDevice(ALCdevice* device) {
  std::lock_guard<std::mutex> hold(g_devicesLock);
  return g_loopbackDevices.count(device) != 0;
}

}  // namespace

void setOutputMode(OutputMode mode) { g_mode.store(mode); }

OutputMode outputMode() { return g_mode.load(); }

ALCdevice* openEffectsDevice() {
  OutputMode mode = g_mode.load();
  if (mode == OutputMode::None) return nullptr;
  if (mode == OutputMode::System) {
    // The audio session silences the device while it is inactive.
    ALCdevice* device = alcOpenDevice(nullptr);
    AudioSession::shared().addOutputDevice(device);
    return device;
  }
  const LoopbackEntryPoints& ep = loopbackEntryPoints();
  if (!ep.open) return nullptr;
  ALCdevice* device = ep.open(nullptr);
  if (device) {
    std::lock_guard<std::mutex> hold(g_devicesLock);
    g_loopbackDevices.insert(device);
  }
  return device;
}

void closeEffectsDevice(ALCdevice* device) {
  if (!device) return;
  {
    std::lock_guard<std::mutex> hold(g_devicesLock);
    // Forgotten before the close, because a later open may return the same address and a system
    // device would then pass for a loopback one.
    g_loopbackDevices.erase(device);
  }
  // Also before the close, so that the session does not pause a device that is gone.
  AudioSession::shared().removeOutputDevice(device);
  alcCloseDevice(device);
}

ALCcontext* createEffectsContext(ALCdevice* device, int frequency) {
  if (!device) return nullptr;
  if (!isLoopbackDevice(device)) {
    const ALCint attributes[] = {ALC_FREQUENCY, frequency, 0};
    return alcCreateContext(device, attributes);
  }
  const LoopbackEntryPoints& ep = loopbackEntryPoints();
  if (!ep.supported || !ep.supported(device, frequency, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) return nullptr;
  // A loopback device has no hardware format to take over, so rate, channels and sample type are
  // all given.
  const ALCint attributes[] = {
      ALC_FREQUENCY, frequency, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
  return alcCreateContext(device, attributes);
}

bool renderLoopback(ALCdevice* device, int16_t* out, int frames) {
  if (!device || !out || frames <= 0 || !isLoopbackDevice(device)) return false;
  const LoopbackEntryPoints& ep = loopbackEntryPoints();
  if (!ep.render) return false;
  ep.render(device, out, frames);
  return true;
}

}  // namespace platform::audio

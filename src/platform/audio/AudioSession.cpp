/*
 * Keeps the process's one audio session: whether it is initialised and active, its properties, and
 * the OpenAL devices that fall silent while it is inactive. The client calls that return a status
 * first look for a failure set with setFailure, then require initialize to have been called, and
 * only then check their arguments. Interruptions are posted to a run loop, so the client's
 * listener runs there and not on the thread that reports them. m_lock guards the state and is
 * released before the listener is called.
 */
#include "platform/audio/AudioSession.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstring>

#include "platform/app/RunLoop.h"

namespace platform::audio {

// The local static is set up once even if several threads come first together. As the object is
// never deleted, tasks posted to a run loop can keep using its pointer.
AudioSession& AudioSession::shared() {
  static AudioSession* session = new AudioSession();  // lives as long as the process
  return *session;
}

// The caller holds m_lock. An entry with property 0 matches any property of its call, and the
// entry set first wins: a general one made before a specific one hides it.
Status AudioSession::failureLocked(Call call, uint32_t property) const {
  for (const Failure& f : m_failures) {
    if (f.call == call && (f.property == 0 || f.property == property)) return f.status;
  }
  return kNoError;
}

Status AudioSession::initialize(RunLoop* loop, InterruptionListener listener, void* userData) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Checked before anything is stored, so a failed attempt leaves the session uninitialised and
  // initialize can be tried again.
  if (Status s = failureLocked(Call::Initialize, 0)) return s;
  if (m_initialized) return kErrorAlreadyInitialized;
  m_initialized = true;
  // May be null; deliverInterruption then uses the main loop.
  m_loop = loop;
  m_interruption = listener;
  m_interruptionData = userData;
  return kNoError;
}

Status AudioSession::addPropertyListener(uint32_t property, PropertyListener listener, void* userData) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (Status s = failureLocked(Call::AddPropertyListener, property)) return s;
  if (!m_initialized) return kErrorNotInitialized;
  if (property != kPropertyAudioRouteChange) return kErrorUnknownProperty;
  if (!listener) return kErrorBadValue;
  m_listeners.push_back({property, listener, userData});
  return kNoError;
}

// On entry *size is the room at data, on success the bytes written: asking for the category with
// room for 8 writes 4 and sets *size to 4. With too little room, neither data nor *size is
// changed.
Status AudioSession::getProperty(uint32_t property, uint32_t* size, void* data) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (Status s = failureLocked(Call::GetProperty, property)) return s;
  if (!m_initialized) return kErrorNotInitialized;
  if (!size || !data) return kErrorBadValue;
  // Declared outside the switch because value points at one of them until the copy below.
  uint32_t u = 0;
  double d = 0.0;
  const void* value = nullptr;
  uint32_t n = 0;
  switch (property) {
    case kPropertyOtherAudioIsPlaying:
      u = m_otherAudioPlaying ? 1 : 0;
      value = &u;
      n = sizeof u;
      break;
    case kPropertyAudioCategory:
      u = m_category;
      value = &u;
      n = sizeof u;
      break;
    case kPropertyPreferredHardwareSampleRate:
      d = m_preferredSampleRate;
      value = &d;
      n = sizeof d;
      break;
    default:
      return kErrorUnknownProperty;
  }
  if (*size < n) return kErrorBadPropertySize;
  // Copied as bytes, so the caller's memory needs no particular alignment.
  std::memcpy(data, value, n);
  *size = n;
  return kNoError;
}

// Here the size must match exactly, while getProperty accepts more room than needed. A value is
// checked before it is stored, so a refused call keeps the old one.
Status AudioSession::setProperty(uint32_t property, uint32_t size, const void* data) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (Status s = failureLocked(Call::SetProperty, property)) return s;
  if (!m_initialized) return kErrorNotInitialized;
  if (!data) return kErrorBadValue;
  switch (property) {
    case kPropertyAudioCategory: {
      uint32_t c = 0;
      if (size != sizeof c) return kErrorBadPropertySize;
      std::memcpy(&c, data, sizeof c);
      if (c != kCategoryAmbientSound && c != kCategorySoloAmbientSound) return kErrorBadValue;
      m_category = c;
      return kNoError;
    }
    case kPropertyPreferredHardwareSampleRate: {
      double r = 0.0;
      if (size != sizeof r) return kErrorBadPropertySize;
      std::memcpy(&r, data, sizeof r);
      // The negated range also refuses NaN, which fails both comparisons.
      if (!(r >= 8000.0 && r <= 192000.0)) return kErrorBadValue;
      m_preferredSampleRate = r;
      return kNoError;
    }
    default:
      return kErrorUnknownProperty;
  }
}

// The caller holds m_lock. Pausing is an OpenAL Soft extension: a device without it is passed over
// and keeps playing.
void AudioSession::pauseDevicesLocked(bool pause) {
  for (ALCdevice* d : m_devices) {
    if (!alcIsExtensionPresent(d, "ALC_SOFT_pause_device")) continue;
    if (pause) {
      auto f = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(d, "alcDevicePauseSOFT"));
      if (f) f(d);
    } else {
      auto f = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(d, "alcDeviceResumeSOFT"));
      if (f) f(d);
    }
  }
}

Status AudioSession::setActive(bool active) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (Status s = failureLocked(Call::SetActive, 0)) return s;
  if (!m_initialized) return kErrorNotInitialized;
  // Only a real change reaches the devices; repeating the present state succeeds without touching
  // them.
  if (m_active != active) {
    m_active = active;
    pauseDevicesLocked(!active);
  }
  return kNoError;
}

bool AudioSession::isInitialized() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_initialized;
}

bool AudioSession::isActive() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_active;
}

uint32_t AudioSession::category() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_category;
}

double AudioSession::preferredSampleRate() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_preferredSampleRate;
}

// Does nothing before initialize or without a listener. The loop is picked under the lock, but the
// post is made after releasing it.
void AudioSession::deliverInterruption(unsigned long state) {
  RunLoop* loop = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_initialized || !m_interruption) return;
    loop = m_loop ? m_loop : &RunLoop::main();
  }
  loop->post([this, state] {
    InterruptionListener listener = nullptr;
    void* data = nullptr;
    {
      // Read again when the task runs, so a reset made after the post leaves nothing to call.
      std::lock_guard<std::mutex> hold(m_lock);
      listener = m_interruption;
      data = m_interruptionData;
    }
    // Called without m_lock, since a listener will often call setActive, which takes it.
    if (listener) listener(data, state);
  });
}

// The devices are already paused and the session inactive by the time the listener hears of it.
void AudioSession::beginInterruption() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_active) {
      m_active = false;
      pauseDevicesLocked(true);
    }
  }
  deliverInterruption(kBeginInterruption);
}

// Does not make the session active again; that takes a call of setActive(true), for example from
// the listener.
void AudioSession::endInterruption() { deliverInterruption(kEndInterruption); }

// Null and devices already known are ignored, so a device is listed once.
void AudioSession::addOutputDevice(ALCdevice* device) {
  if (!device) return;
  std::lock_guard<std::mutex> hold(m_lock);
  if (std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end()) return;
  m_devices.push_back(device);
  // A device that joins an initialised but inactive session starts out paused like the others;
  // before initialize it is left alone.
  if (m_initialized && !m_active && alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
    auto f = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    if (f) f(device);
  }
}

// To be called before the device is closed, because pauseDevicesLocked calls into the devices
// still listed.
void AudioSession::removeOutputDevice(ALCdevice* device) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
}

void AudioSession::setFailure(Call call, Status status, uint32_t property) {
  std::lock_guard<std::mutex> hold(m_lock);
  // The old entry for the same call and property goes first, so a new status replaces it, and
  // kNoError simply removes it.
  m_failures.erase(std::remove_if(m_failures.begin(), m_failures.end(),
                                  [&](const Failure& f) { return f.call == call && f.property == property; }),
                   m_failures.end());
  if (status != kNoError) m_failures.push_back({call, property, status});
}

void AudioSession::setOtherAudioPlaying(bool playing) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_otherAudioPlaying = playing;
}

// Afterwards initialize can succeed again, and devices must be added anew to follow the session.
void AudioSession::reset() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_initialized = false;
  m_active = false;
  m_otherAudioPlaying = false;
  m_category = kCategorySoloAmbientSound;
  m_preferredSampleRate = 44100.0;
  m_loop = nullptr;
  m_interruption = nullptr;
  m_interruptionData = nullptr;
  m_listeners.clear();
  m_failures.clear();
  m_devices.clear();
}

}  // namespace platform::audio

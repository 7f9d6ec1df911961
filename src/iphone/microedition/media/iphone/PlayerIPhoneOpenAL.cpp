/*
 * Plays short sounds that are loaded whole into an OpenAL buffer and played through one source per
 * player. All players share one device and one context, which are opened on demand and can be torn
 * down at any moment by destroyShared. Each player remembers the context and generation its names
 * belong to; checkContext compares them with the current ones and rebuilds the buffer and source
 * when they differ. The recursive audio lock guards creation and teardown, and nested calls such
 * as start, checkContext and realize take it repeatedly.
 */
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "iphone/microedition/String.h"
#include "iphone/microedition/media/Manager.h"
#include "platform/audio/AudioFile.h"
#include "platform/app/Clock.h"
#include "platform/audio/EffectsOutput.h"

namespace midp {

MIDP_CLASS_IMPL(PlayerIPhoneOpenAL, PlayerIPhoneOpenALClass, "javax.microedition.media.iphone.PlayerIPhoneOpenAL",
                nullptr)

ALCdevice* PlayerIPhoneOpenAL::s_sharedDevice = nullptr;
// Written under the audio lock, but atomic because hasLiveSource reads it without that lock.
std::atomic<ALCcontext*> PlayerIPhoneOpenAL::s_sharedContext{nullptr};
PlayerIPhoneOpenAL::MixerOutputRateProc PlayerIPhoneOpenAL::alcMacOSXMixerOutputRate = nullptr;
// Counts the contexts made. A new context may get the address of a destroyed one, so comparing
// pointers alone would miss the change.
std::atomic<unsigned> PlayerIPhoneOpenAL::s_contextGeneration{0};

namespace {

constexpr int kMixingRate = 22050;

// After a failed open the device is tried again at most once a second, and
// a streak of failures prints one line. Both under the audio lock; cleared
// by destroyShared, so the first use after a teardown tries at once.
constexpr int64_t kDeviceRetryNanos = 1000000000;
bool s_deviceFailing = false;
int64_t s_nextDeviceTry = 0;
// Null selects the system clock.
std::atomic<platform::Clock*> s_deviceClock{nullptr};

int64_t deviceClockNanos() {
  platform::Clock* c = s_deviceClock.load();
  return c ? c->nowNanos() : platform::SystemClock::instance().nowNanos();
}

// Whatever is not matched above the last line, including unusual channel counts or depths, is
// treated as 16-bit stereo.
ALenum openALFormat(uint32_t channels, uint32_t bits) {
  if (channels == 1 && bits == 8) return AL_FORMAT_MONO8;
  if (channels == 1 && bits == 16) return AL_FORMAT_MONO16;
  if (channels == 2 && bits == 8) return AL_FORMAT_STEREO8;
  return AL_FORMAT_STEREO16;
}

}  // namespace

PlayerIPhoneOpenAL::PlayerIPhoneOpenAL(platform::audio::AudioFile* f)
    : file(f), buffer(0), source(0), context(nullptr), position{0, 0, 0}, velocity{0, 0, 0}, m_contextGeneration(0) {
  AudioLockHold lock;
  // Only records what exists now; the device is not opened until the player is first used.
  context = s_sharedContext.load();
  m_contextGeneration = s_contextGeneration.load();
}

PlayerIPhoneOpenAL::~PlayerIPhoneOpenAL() { close(); }

Control* PlayerIPhoneOpenAL::getControl(String* name) const {
  if (name) name->_incRef();
  auto* self = const_cast<PlayerIPhoneOpenAL*>(this);
  Control* c = nullptr;
  if (name) {
    if (name->equals("PitchControl"))
      c = static_cast<PitchControl*>(self);
    else if (name->equals("VolumeControl"))
      c = static_cast<VolumeControl*>(self);
    else if (name->equals("PositionControl"))
      c = static_cast<PositionControl*>(self);
    DECREF(name);
  }
  return c;
}

void PlayerIPhoneOpenAL::createShared() {
  AudioLockHold lock;
  // A failure at 5.0 s sets the next try to 6.0 s, and calls before that skip the open and leave
  // the player silent.
  if (!s_sharedDevice && (!s_deviceFailing || deviceClockNanos() >= s_nextDeviceTry)) {
    s_sharedDevice = platform::audio::openEffectsDevice();
    if (s_sharedDevice) {
      s_deviceFailing = false;
      alcMacOSXMixerOutputRate = reinterpret_cast<MixerOutputRateProc>(alGetProcAddress("alcMacOSXMixerOutputRate"));
      if (alcMacOSXMixerOutputRate) alcMacOSXMixerOutputRate(static_cast<ALdouble>(kMixingRate));
    } else {
      if (!s_deviceFailing)
        std::fprintf(stderr, "sound effects: no audio output device; trying again every second, silent meanwhile\n");
      s_deviceFailing = true;
      s_nextDeviceTry = deviceClockNanos() + kDeviceRetryNanos;
    }
  }
  // Tested apart from the device: if the device opened but the context failed, a later call
  // retries just the context.
  if (!s_sharedContext.load() && s_sharedDevice) {
    ALCcontext* c = platform::audio::createEffectsContext(s_sharedDevice, kMixingRate);
    if (c) {
      // Raised before the context is published, so a reader that sees the new context also sees
      // its generation and cannot take old names for live ones.
      s_contextGeneration.fetch_add(1);
      s_sharedContext.store(c);
      alcMakeContextCurrent(c);
    }
  }
}

void PlayerIPhoneOpenAL::destroyShared() {
  AudioLockHold lock;
  // Cleared before the context is destroyed, so that hasLiveSource already answers false while the
  // teardown runs.
  ALCcontext* c = s_sharedContext.exchange(nullptr);
  ALCdevice* d = s_sharedDevice;
  s_sharedDevice = nullptr;
  s_deviceFailing = false;
  if (c) {
    // A context must not be current when it is destroyed, and the device can be closed only after
    // its contexts are gone.
    if (alcGetCurrentContext() == c) alcMakeContextCurrent(nullptr);
    alcDestroyContext(c);
  }
  if (d) platform::audio::closeEffectsDevice(d);
}

void PlayerIPhoneOpenAL::setDeviceClock(platform::Clock* clock) { s_deviceClock.store(clock); }

bool PlayerIPhoneOpenAL::doesSharedContextExist() { return s_sharedContext.load() != nullptr; }

ALCdevice* PlayerIPhoneOpenAL::sharedDevice() {
  AudioLockHold lock;
  return s_sharedDevice;
}

bool PlayerIPhoneOpenAL::hasLiveSource() const {
  return source != 0 && s_sharedContext.load() != nullptr && m_contextGeneration == s_contextGeneration.load();
}

// Brings the player over to the current context. A PREFETCHED or STARTED player ends up PREFETCHED
// with a new buffer and source, so playback does not resume by itself; a REALIZED one gets its
// buffer again, and an UNREALIZED one just records the context.
void PlayerIPhoneOpenAL::checkContext() {
  if (state.load() == CLOSED) return;
  createShared();
  ALCcontext* now = s_sharedContext.load();
  unsigned generation = s_contextGeneration.load();
  if (now == context && generation == m_contextGeneration) return;
  // Recorded before rebuilding: realize and prefetch call back into this method, and the match
  // makes those inner calls return at once.
  context = now;
  m_contextGeneration = generation;
  int s = state.load();
  if (s == PREFETCHED || s == STARTED) {
    // Buffer and source died with the old context.
    buffer = 0;
    source = 0;
    state.store(UNREALIZED);
    realize();
    prefetch();
  } else if (s == REALIZED) {
    // realize does nothing while a buffer name is set or the state is past UNREALIZED, so both are
    // reset first.
    buffer = 0;
    source = 0;
    state.store(UNREALIZED);
    realize();
  }
}

void PlayerIPhoneOpenAL::realize() {
  if (state.load() != UNREALIZED || buffer != 0) return;
  AudioLockHold lock;
  // Repeated under the lock, as another thread may have realized the player while this one waited.
  if (state.load() != UNREALIZED || buffer != 0) return;
  ALenum format = AL_FORMAT_STEREO16;
  uint32_t frameBytes = 1;
  double rate = 0;
  if (file) {
    const platform::audio::AudioFormat& f = file->dataFormat();
    format = openALFormat(f.channelsPerFrame, f.bitsPerChannel);
    frameBytes = f.bytesPerFrame > 0 ? f.bytesPerFrame : 1;
    rate = f.sampleRate;
  }
  checkContext();
  if (s_sharedContext.load()) alGenBuffers(1, &buffer);

  if (file && buffer != 0) {
    long long count = file->audioDataByteCount();
    // OpenAL takes the size as an int.
    if (count > INT_MAX) count = INT_MAX;
    unsigned char* data = count > 0 ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(count))) : nullptr;
    long long offset = 0;
    if (data) {
      // Ends at the count, or early at the end of the data or on an error.
      while (offset < count) {
        long long got = file->readBytes(offset, count - offset, data + offset);
        if (got <= 0) break;
        offset += got;
      }
    }
    // With 4-byte frames, 1003 bytes read become 1000. If nothing could be read or allocated, the
    // size is 0 and kSilence merely serves as a valid pointer.
    long long size = offset - offset % frameBytes;  // OpenAL takes whole frames only
    static const unsigned char kSilence[4] = {0, 0, 0, 0};
    alBufferData(buffer, format, size > 0 ? static_cast<const ALvoid*>(data) : kSilence, static_cast<ALsizei>(size),
                 static_cast<ALsizei>(rate));
    // alBufferData has copied the samples, so the block is no longer needed.
    std::free(data);
  }
  setContentType(new String("audio/x-wav"));
  // Reached without a context too, so a silent player still goes through its states and can be
  // rebuilt later.
  state.store(REALIZED);
}

void PlayerIPhoneOpenAL::prefetch() {
  Player::prefetch();
  if (state.load() != REALIZED) return;
  AudioLockHold lock;
  if (state.load() != REALIZED) return;
  checkContext();
  // A source left by an earlier stop is reused; stop has detached its buffer, which is attached
  // again below.
  if (source == 0 && s_sharedContext.load()) {
    ALuint made = 0;
    alGenSources(1, &made);
    source.store(made);
  }
  if (ALuint s = source.load()) {
    // Looping, gain and reference distance go back to these defaults at each prefetch, so a caller
    // has to set them afterwards. Position and velocity are kept in the player and reapplied.
    alSourcei(s, AL_LOOPING, AL_FALSE);
    alSourcef(s, AL_GAIN, 1.0f);
    alSourcef(s, AL_REFERENCE_DISTANCE, 5.0f);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    applyVectors(s);
  }
  state.store(PREFETCHED);
}

void PlayerIPhoneOpenAL::start() {
  AudioLockHold lock;
  checkContext();
  Player::start();
  if (state.load() == STARTED) {
    if (source == 0) return;
    ALint playing = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &playing);
    // Starting a sound that is still playing changes nothing. One that has finished, but that
    // update has not yet stopped, is rewound and played again.
    if (playing == AL_PLAYING) return;
    alSourceRewind(source);
  }
  if (ALuint s = source.load()) {
    alSourcePlay(s);
    applyVectors(s);
  }
  state.store(STARTED);
}

void PlayerIPhoneOpenAL::stop() {
  AudioLockHold lock;
  if (state.load() == STARTED && source != 0) {
    checkContext();
    // Tested again because checkContext may have replaced the source, or found no context and left
    // it 0.
    if (source != 0) {
      alSourceStop(source);
      alSourceRewind(source);
      // The buffer can be detached only from a source that is not playing, hence after the stop.
      alSourcei(source, AL_BUFFER, 0);
    }
  }
  Player::stop();
}

void PlayerIPhoneOpenAL::applyVectors(ALuint to) {
  std::lock_guard<std::mutex> hold(m_vectorsLock);
  alSourcefv(to, AL_POSITION, position);
  alSourcefv(to, AL_VELOCITY, velocity);
}

// The exclusive flag is not needed: Manager destroys the shared context in that case, and
// hasLiveSource then fails. Otherwise a sound that has played out is moved back to REALIZED here.
void PlayerIPhoneOpenAL::update(bool) {
  if (state.load() != STARTED || !hasLiveSource()) return;
  ALint s = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &s);
  if (s == AL_STOPPED) stop();
}

void PlayerIPhoneOpenAL::close() {
  AudioLockHold lock;
  // Names made in a context that is gone died with it; deleting them now
  // would delete another player's source or buffer in the new context.
  bool live = s_sharedContext.load() != nullptr && m_contextGeneration == s_contextGeneration.load();
  // The source goes first, since OpenAL refuses to delete a buffer still attached to one. Zeroed
  // names and a null file make a second close, such as the destructor's, do nothing.
  if (ALuint s = source.exchange(0)) {
    if (live) alDeleteSources(1, &s);
  }
  if (buffer != 0) {
    if (live) alDeleteBuffers(1, &buffer);
    buffer = 0;
  }
  delete file;
  file = nullptr;
}

// A negative count loops without end; zero and positive counts both play once. Without a live
// source the call has no effect and the count is not stored.
void PlayerIPhoneOpenAL::setLoopCount(int count) {
  if (hasLiveSource()) alSourcei(source, AL_LOOPING, count < 0 ? AL_TRUE : AL_FALSE);
}

void PlayerIPhoneOpenAL::setVolume(int level) {
  // Level 50 becomes gain 0.5. The level is not kept, so a rebuilt source starts at full gain.
  if (hasLiveSource()) alSourcef(source, AL_GAIN, static_cast<float>(level) * 0.01f);
}

int PlayerIPhoneOpenAL::getVolume() const {
  if (!hasLiveSource()) return 0;
  ALfloat gain = 0;
  alGetSourcef(source, AL_GAIN, &gain);
  return static_cast<int>(gain * 100.0f);
}

void PlayerIPhoneOpenAL::setPitchFactor(float factor) {
  if (hasLiveSource()) alSourcef(source, AL_PITCH, factor);
}

float PlayerIPhoneOpenAL::getPitchFactor() const {
  if (!hasLiveSource()) return 1.0f;
  ALfloat pitch = 1.0f;
  alGetSourcef(source, AL_PITCH, &pitch);
  return pitch;
}

void PlayerIPhoneOpenAL::setReferenceDistance(float distance) {
  if (hasLiveSource()) alSourcef(source, AL_REFERENCE_DISTANCE, distance);
}

void PlayerIPhoneOpenAL::setRolloffFactor(float factor) {
  if (hasLiveSource()) alSourcef(source, AL_ROLLOFF_FACTOR, factor);
}

// The vector is kept even without a live source, and prefetch or start applies it later. The lock
// spans the OpenAL call so that applyVectors on another thread cannot put older values back.
void PlayerIPhoneOpenAL::setSourceVector(float* kept, int param, float x, float y, float z) {
  std::lock_guard<std::mutex> hold(m_vectorsLock);
  kept[0] = x;
  kept[1] = y;
  kept[2] = z;
  if (hasLiveSource()) alSourcefv(source, param, kept);
}

void PlayerIPhoneOpenAL::setPosition(float x, float y, float z) { setSourceVector(position, AL_POSITION, x, y, z); }

void PlayerIPhoneOpenAL::setVelocity(float x, float y, float z) { setSourceVector(velocity, AL_VELOCITY, x, y, z); }

// Listener values are not kept: without a context they are dropped, and a new context begins with
// OpenAL's defaults until they are set again.
void PlayerIPhoneOpenAL::setListenerPosition(float x, float y, float z) {
  AudioLockHold lock;
  if (s_sharedContext.load()) alListener3f(AL_POSITION, x, y, z);
}

void PlayerIPhoneOpenAL::setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
  AudioLockHold lock;
  if (!s_sharedContext.load()) return;
  // OpenAL expects the "at" vector followed by the "up" vector in one array.
  const ALfloat orientation[6] = {atX, atY, atZ, upX, upY, upZ};
  alListenerfv(AL_ORIENTATION, orientation);
}

void PlayerIPhoneOpenAL::setListenerVelocity(float x, float y, float z) {
  AudioLockHold lock;
  if (s_sharedContext.load()) alListener3f(AL_VELOCITY, x, y, z);
}

}  // namespace midp

// The OpenAL output that sound effects mix into.
//
// Normally the system's default device: OpenAL Soft picks it, and with
// ALSOFT_DRIVERS=null (headless runs, CI) it is a silent output that mixes in
// real time. Without any device the open fails and callers stay silent.
// In loopback mode (tests) the device is an OpenAL Soft loopback device that
// mixes only when renderLoopback is called, so time passes sample by sample.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

namespace platform::audio {

enum class OutputMode {
  System,    // the default device
  Loopback,  // an OpenAL Soft loopback device
  None,      // as on a machine without audio: no device opens
};
// Affects devices opened afterwards.
void setOutputMode(OutputMode mode);
OutputMode outputMode();

// Opens the output device; null when there is none.
ALCdevice* openEffectsDevice();
// Closes a device from openEffectsDevice (its contexts destroyed first).
void closeEffectsDevice(ALCdevice* device);
// A context mixing at `frequency` Hz on a device from openEffectsDevice
// (16-bit stereo for a loopback device); null on failure.
ALCcontext* createEffectsContext(ALCdevice* device, int frequency);

// Mixes `frames` frames of 16-bit stereo from a loopback device into out
// (2 * frames samples). False for any other device.
bool renderLoopback(ALCdevice* device, int16_t* out, int frames);

}  // namespace platform::audio

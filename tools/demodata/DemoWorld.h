// The demo's scene, built in code for M3GWriter: a street seen from behind a
// car, the street scrolling towards the camera and the car weaving between
// its lanes, both by keyframe tracks.
#pragma once

#include <cstdint>
#include <vector>

#include "iphone/microedition/m3g/World.h"

namespace demodata {

// The world with its camera, count 0: the caller takes the reference.
m3g::World* buildWorld();

// Pixels of the textures, rows top first: RGB, 3 bytes a pixel.
std::vector<unsigned char> roadPixels(int size);
std::vector<unsigned char> facadePixels(int size);

// The overlay's sound button: RGBA, 4 bytes a pixel, rows top first.
std::vector<uint32_t> soundButtonPixels(int size);

}  // namespace demodata

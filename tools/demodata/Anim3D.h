// The demo's 3D clip table ("anim3d.bin"): where each clip lies on the shared
// animation time line (frames of 40 ms), for the files animated on it.
#pragma once

#include "iphone/microedition/array.h"

class Anim3DFileWriter;

namespace demodata {

constexpr int DEMO_CLIP_COUNT = 52;  // clips 0-51
constexpr int DEMO_FRAME_MS = 40;

// Window flags of the car-rig clips: the speed the car keeps (0x8 slow,
// 0x10 down to a stop, 0x20 up to full speed) and the brake lights (0x40).
constexpr int WINDOW_SPEED_SLOW = 0x8;
constexpr int WINDOW_SPEED_STOP = 0x10;
constexpr int WINDOW_SPEED_FULL = 0x20;
constexpr int WINDOW_BRAKE = 0x40;

// Window flags of the camera shots: a fade from white (0x1) or to black
// (0x2), and the shot anchored to a point travelling along the road (0x4).
constexpr int CAMERA_WINDOW_FROM_WHITE = 0x1;
constexpr int CAMERA_WINDOW_TO_BLACK = 0x2;
constexpr int CAMERA_WINDOW_ANCHORED = 0x4;

struct DemoClip {
  int first, last;  // frames
  int startMs() const { return first * DEMO_FRAME_MS; }
  int endMs() const { return last * DEMO_FRAME_MS; }
};

// Clip c's frames (clip 0 for one outside 0-51).
DemoClip demoClip(int c);
// The car-rig clips: bumps and spins after collisions, then the race's
// camera shots.
bool isCarRigClip(int c);
bool isCarRigShotClip(int c);

// Adds the fade and anchor windows of camera shot clip c (RaceCamera.cpp).
void addCameraShotWindows(Anim3DFileWriter& w, int c);

// The whole "anim3d.bin".
midp::array<signed char> demoClipTable();

}  // namespace demodata

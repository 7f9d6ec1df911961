// "anim3d.bin": 52 clips, clip c starting at frame 100 c. Clip 0 is the
// police light bar's loop; 1-6 and 47-49 the tyre smoke (loop, start, end
// triples); the car-rig clips carry speed and brake windows; the others
// (camera shots and the rest) are plain two-second spans.
#include "Anim3D.h"

#include "Areas.h"
#include "iphone/generic/Anim3DFileWriter.h"
#include "iphone/generic/AnimationManager3D.h"

namespace demodata {

namespace {

constexpr int kCollisionClips[] = {16, 18, 20, 21, 50, 51};
constexpr int kShotClips[] = {15, 22, 24, 27, 28, 30, 32};

int clipLength(int c) {
  if (c == 0) return 9;                                      // 400 ms loop
  if (c == 1 || c == 4 || c == 48) return 19;                // smoke loops
  if ((c >= 2 && c <= 6) || c == 47 || c == 49) return 9;    // smoke starts and ends
  if (c == 39) return 98;                                    // start lights: four beeps to 3825 ms
  if (c == 44 || c == 46) return 99;                         // the helicopter's passes: four seconds
  if (isCarRigShotClip(c)) return 74;                        // three seconds
  if (isCarRigClip(c)) return 24;                            // one second
  return 49;
}

}  // namespace

bool isCarRigShotClip(int c) {
  for (int s : kShotClips)
    if (s == c) return true;
  return false;
}

bool isCarRigClip(int c) {
  for (int s : kCollisionClips)
    if (s == c) return true;
  return isCarRigShotClip(c);
}

DemoClip demoClip(int c) {
  if (c < 0 || c >= DEMO_CLIP_COUNT) c = 0;
  return {100 * c, 100 * c + clipLength(c)};
}

midp::array<signed char> demoClipTable() {
  Anim3DFileWriter w;
  for (int c = 0; c < DEMO_CLIP_COUNT; ++c) {
    const DemoClip clip = demoClip(c);
    w.addClip(clip.first, clip.last);
    const int l = clip.last - clip.first;
    if (isCarRigShotClip(c)) {
      // Slow, braking to a stop, then away at full speed.
      w.addWindow(clip.first, clip.first + l / 4, WINDOW_SPEED_SLOW);
      w.addWindow(clip.first + l / 4 + 1, clip.first + l / 2, WINDOW_SPEED_STOP);
      w.addWindow(clip.first + l / 4 + 1, clip.first + l / 2, WINDOW_BRAKE);
      w.addWindow(clip.first + l / 2 + 1, clip.last, WINDOW_SPEED_FULL);
    } else if (isCarRigClip(c)) {
      w.addWindow(clip.first, clip.first + l / 2, WINDOW_BRAKE);
    }
    addCameraShotWindows(w, c);
  }
  return w.toByteArray();
}

bool writeAnim3D(const Bundle& bundle) {
  return bundle.writeResource(AnimationManager3D::RESOURCE_ID, demoClipTable());
}

}  // namespace demodata

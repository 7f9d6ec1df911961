// Each demo track seen from straight above its start, drawn headless: the
// road is asphalt grey under the spline, and the placed objects show where
// they stand. TRACK_FRAMES_DIR=DIR saves every picture as a PNG file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/RecordingScene.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Transform.h"
#include "platform/image/Png.h"
#include "support/GLTestContext.h"
#include "track_fixture.h"

using namespace trackfixture;

namespace {

constexpr float kHeight = 12.0f;  // the camera above the start
constexpr float kFov = 60.0f;     // degrees across the landscape picture
constexpr unsigned int kBackdrop = 0x3060C0;

double D(int v) { return v / 65536.0; }

struct Picture {
  platform::gl::Frame frame;
  double ex = 0, ez = 0;
  // The pixel under a world point on the ground.
  unsigned int at(double x, double z) const {
    // The focal length in pixels: half the 480-pixel side over the tangent of half of kFov, about
    // 415.7. One unit on the ground is then about 34.6 pixels, so a point 3.0 past ex lands at px
    // 344.
    const double f = 240.0 / std::tan(kFov * 3.14159265 / 360.0);
    const int px = static_cast<int>(std::lround(240.0 + f * (x - ex) / kHeight));
    const int py = static_cast<int>(std::lround(160.0 + f * (z - ez) / kHeight));
    // Frame pixels are masked to 24 bits, so this value cannot be mistaken for a colour.
    if (px < 0 || px >= frame.width || py < 0 || py >= frame.height) return 0xFFFFFFFF;
    return frame.pixel(px, py) & 0xFFFFFF;
  }
  bool inView(double x, double z) const { return at(x, z) != 0xFFFFFFFF; }
};

// Near-equal channels with red from 64 to 96: 0x505254 passes, kBackdrop fails on its uneven
// channels, and a point out of view fails on its red of 255.
bool asphalt(unsigned int c) {
  const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  return std::abs(r - g) < 6 && std::abs(g - b) < 6 && r >= 0x40 && r <= 0x60;
}

}  // namespace

TEST(TrackPicture, FromAboveEveryStartTheRoadIsGreyAndTheObjectsStandWherePlaced) {
  REQUIRE_GL();
  enginetest::SceneLog log;
  enginetest::RecordingScene* shown = nullptr;
  enginetest::recordScenes(log, &shown);
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  t.game.frame();
  ASSERT_NE(shown, nullptr);
  shown->logFrames = false;
  const char* dump = std::getenv("TRACK_FRAMES_DIR");

  for (int track = 0; track < 30; ++track) {
    SCOPED_TRACE(track);
    ASSERT_TRUE(t.loadDemo(track));
    SceneGame* s = t.scene;
    m3g::Image2D* texture = t.engine->resourceManager.loadM3GImage2D(111);
    midp::setRef(s->effectsImage, texture);
    midp::releaseRef(texture);
    const int start = s->raceStartDistance;
    t.player(start);
    s->updateTrackVisibility();
    // The second picture is aimed and checked by these world positions, so objects just spawned by
    // the visibility update need them worked out first.
    for (int i = 0; i < SceneGame::POOL_SIZE; ++i)
      if (s->trackObjects[i]->isInitialised()) s->trackObjects[i]->updateWorldPos();
    s->updateAllNodes();

    // The world's background decides what render() clears; with colour clearing off, pixels the
    // world leaves uncovered keep what was there before.
    auto* keep = new m3g::Background();
    keep->setColorClearEnable(false);
    s->raceWorld->setBackground(keep);
    auto* camera = new m3g::Camera();
    camera->setPerspective(kFov, 320.0f / 480.0f, 0.5f, 100.0f);
    s->raceWorld->addChild(camera);
    s->raceWorld->setActiveCamera(camera);
    // This has to follow updateTrackVisibility(), which turns off sections outside the player's
    // window; the camera may see ground in those.
    for (int i = 0; i < s->numTrackSections; ++i) s->trackSectionGroups[i]->setRenderingEnable(true);
    m3g::World* world = s->raceWorld;
    // The picture from kHeight above (x, z).
    const auto draw = [&](double x, double z, const std::string& name) {
      Picture p;
      p.ex = x;
      p.ez = z;
      m3g::Transform place;
      place.postTranslate(static_cast<float>(x), kHeight, static_cast<float>(z));
      // Calls post-multiply, so the roll about z applies first, then the tilt that points the
      // camera's -z axis down. The roll lays the viewport's 480-pixel side along world x, which
      // at() relies on.
      place.postRotate(-90.0f, 1, 0, 0);
      place.postRotate(90.0f, 0, 0, 1);
      camera->setTransform(&place);
      shown->onRender = [world](midp::Graphics* g) {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(g);
        g3d->setViewport(0, 0, 320, 480);
        g3d->render(world);
        g3d->releaseTarget();
      };
      t.game.frame();
      // Dropped once the frame is drawn, as it holds this track's world and must not draw it in
      // later frames.
      shown->onRender = nullptr;
      p.frame = t.game.lastFrame();
      if (dump)
        platform::image::writePngFile(std::string(dump) + "/" + name + ".png", p.frame.rgba.data(), p.frame.width,
                                      p.frame.height);
      return p;
    };

    // Asphalt under the line at the start, ahead and behind.
    midp::array<int> pos(3), tan(3);
    s->spline->getPositionAndTangent(start, pos, tan);
    const Picture atStart = draw(D(pos[0]), D(pos[2]), "track" + std::to_string(track));
    // The start may lie less than 5.0 past the spline's origin, hence the wrap. A point beyond the
    // picture's edge fails the check too, so the road has to stay in view this far.
    for (int d : {-5, 0, 3, 5}) {
      s->spline->getPositionAndTangent(s->spline->normaliseDistance(start + d * ONE), pos, tan);
      const unsigned int c = atStart.at(D(pos[0]), D(pos[2]));
      EXPECT_TRUE(asphalt(c)) << "at " << d << ": " << std::hex << c;
    }
    // Over the first placed object of the window: every placed object in
    // view covers the ground where it stands.
    TrackObject* first = nullptr;
    for (int i = 0; i < SceneGame::POOL_SIZE && !first; ++i)
      if (s->trackObjects[i]->isInitialised() && s->trackObjects[i]->getObjectRefId() >= 0) first = s->trackObjects[i];
    ASSERT_NE(first, nullptr);
    const Picture over = draw(D(first->getWorldXF()), D(first->getWorldZF()), "objects" + std::to_string(track));
    int seen = 0;
    for (int i = 0; i < SceneGame::POOL_SIZE; ++i) {
      TrackObject* o = s->trackObjects[i];
      if (!o->isInitialised() || o->getObjectRefId() < 0) continue;
      const double x = D(o->getWorldXF()), z = D(o->getWorldZF());
      if (!over.inView(x, z)) continue;
      const unsigned int c = over.at(x, z);
      EXPECT_FALSE(asphalt(c) || testsupport::sameColour(c, kBackdrop, 8))
          << "type " << o->getObjectType() << " at " << x << ", " << z << ": " << std::hex << c;
      ++seen;
    }
    // The object the camera was centred on lands on the middle pixel, so at least that one must
    // have been checked.
    EXPECT_GE(seen, 1);
    s->raceWorld->setActiveCamera(nullptr);
  }
}

// The race view: one world render per frame, with every track object's
// nodes shown or hidden and the AI cars' lights, markers and detail set;
// objects wholly outside the view are left out of the render.
#include <cmath>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/World.h"

namespace {

constexpr int kOne = 1 << 16;
constexpr int kCarFlag = 0x1;
constexpr int kFullFov = 75 << 16;
constexpr int kFovShrink = 655;  // 0.01 per degree
constexpr int kBehindFar = -(2 << 16);
constexpr int kAheadNear = 8 << 16;
constexpr int kAheadFar = 13 << 16;
// Far wider than any track object or car with its scaled lights, so that
// only objects whose every vertex lies outside the view are left out.
constexpr float kCullRadius = 8.0f;

// The five planes (left, right, bottom, top, near) of the view volume of
// `clip` (world to clip space, row-major), scaled to world units.
void viewPlanes(const m3g::Transform& clip, float planes[5][4]) {
  const float* m = clip.elements();
  const int rows[5] = {0, 0, 1, 1, 2};
  const float signs[5] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
  for (int p = 0; p < 5; ++p) {
    float length = 0.0f;
    for (int c = 0; c < 4; ++c) {
      planes[p][c] = m[12 + c] + signs[p] * m[4 * rows[p] + c];
      if (c < 3) length += planes[p][c] * planes[p][c];
    }
    length = std::sqrt(length);
    for (int c = 0; c < 4 && length > 0.0f; ++c) planes[p][c] /= length;
  }
}

// Track objects whose sphere of kCullRadius round their world position is
// wholly outside the view: they would draw nothing, and their vertices would
// still be transformed and clipped. They are left out of one render only;
// the nodes' flags, which also say whether an object can collide, are the
// same after it.
class OutsideView {
 public:
  OutsideView(const midp::array<TrackObject*>& objects, const TrackObject* player, const m3g::Transform& clip) {
    float planes[5][4];
    viewPlanes(clip, planes);
    for (int i = 0; i < objects.length && m_count < TrackObject::POOL_SIZE; ++i) {
      TrackObject* o = objects[i];
      if (!o || o == player || !o->isInitialised() || !o->isVisible()) continue;
      const midp::array<m3g::Node*>& nodes = o->getNodes();
      m3g::Node* node = nodes.length > 0 ? nodes[0] : nullptr;
      CarModel* model = o->getCarModel();
      const bool nodeShown = node && node->isRenderingEnabled(), modelShown = model && model->getVisibilityAll();
      if (!nodeShown && !modelShown) continue;
      const float x = static_cast<float>(o->getWorldXF()) / 65536.0f,
                  y = static_cast<float>(o->getWorldYF()) / 65536.0f,
                  z = static_cast<float>(o->getWorldZF()) / 65536.0f;
      bool outside = false;
      for (int p = 0; p < 5 && !outside; ++p)
        outside = planes[p][0] * x + planes[p][1] * y + planes[p][2] * z + planes[p][3] < -kCullRadius;
      if (!outside) continue;
      m_hidden[m_count++] = {nodeShown ? node : nullptr, modelShown ? model : nullptr};
      if (nodeShown) node->setRenderingEnable(false);
      if (modelShown) model->setVisibilityAll(false);
    }
  }
  ~OutsideView() {
    for (int i = 0; i < m_count; ++i) {
      if (m_hidden[i].node) m_hidden[i].node->setRenderingEnable(true);
      if (m_hidden[i].model) m_hidden[i].model->setVisibilityAll(true);
    }
  }
  OutsideView(const OutsideView&) = delete;
  OutsideView& operator=(const OutsideView&) = delete;

 private:
  struct Hidden {
    m3g::Node* node;
    CarModel* model;
  };
  Hidden m_hidden[TrackObject::POOL_SIZE] = {};
  int m_count = 0;
};

}  // namespace

void SceneGame::render3D(midp::Graphics* g) {
  if (!camera || !raceWorld) return;
  AppEngine::helperWorldToScreenPrepTrans(camera, cameraTransform, worldToScreen);
  g->setClip(0, 0, displayWidth, displayHeight);
  // The 3D view goes into the portrait framebuffer: width and height swap.
  m3g::Graphics3D* g3d = engine->getGraphics3D();
  if (g3d) {
    g3d->bindTarget(g);
    g3d->setViewport(0, 0, engine->getHeight(), engine->getWidth());
    if (cameraTransform) camera->setTransform(cameraTransform);
    renderTrackObjects(g3d);
    // The view volume of the camera the world is drawn with.
    m3g::Camera* active = raceWorld->getActiveCamera();
    m3g::Transform view;
    if (active && active->getTransformTo(raceWorld, &view)) {
      m3g::Transform clip;
      active->getProjection(&clip);
      view.invert();
      clip.postMultiply(&view);
      const OutsideView left(trackObjects, playerCar, clip);
      g3d->render(raceWorld);
    } else {
      g3d->render(raceWorld);
    }
    g3d->releaseTarget();
  }
  g->setClip(0, 0, engine->getWidth(), engine->getHeight());
}

void SceneGame::renderTrackObjects(m3g::Graphics3D* g3d) {
  for (int i = 0; i < POOL_SIZE && i < trackObjects.length; ++i) {
    // Track order once the race has sorted it; the pool before that.
    TrackObject* o = i < trackOrder.length && trackOrder[i] ? trackOrder[i] : trackObjects[i];
    if (!o) continue;
    const bool drawn = o->isInitialised() && o->isVisible();
    if (drawn && o != playerCar && o->getFlags(kCarFlag)) renderAICar(g3d, o->getID());
    const midp::array<m3g::Node*>& nodes = o->getNodes();
    if (nodes.length > 0 && nodes[0]) nodes[0]->setRenderingEnable(drawn);
    if (o->getCarModel()) o->getCarModel()->setVisibilityAll(drawn);
  }
}

int SceneGame::renderAICar(m3g::Graphics3D*, int id) {
  if (id < 0 || id >= trackObjects.length || !trackObjects[id]) return -1;
  TrackObject* car = trackObjects[id];
  CarModel* model = car->getCarModel();
  if (!model) return -1;
  const int d = car->getDistanceFromPlayerF();
  int light, marker;
  aiCarScales(d, fovFilter ? static_cast<int>(fovFilter->getFilteredValue() * 65536.0f) : kFullFov, &light, &marker);
  // The lights facing the player grow with distance.
  if (car->getObjectType() == TrackObject::TYPE_CIVILIAN_ONCOMING)
    model->setLightScales(light, kOne);
  else
    model->setLightScales(kOne, light);
  model->setMarkerScales(marker);
  const int lod = aiCarLevelOfDetail(d, zoomFocusActive);
  model->setLOD(lod);
  model->updateHemisphereMap(hemisphereTransform);
  return lod;
}

void SceneGame::aiCarScales(int d, int fovF, int* light, int* marker) {
  *light = *marker = kOne;
  if (d <= 0) return;
  // Far cars' lights and markers grow so that they stay visible; a narrow
  // field of view shrinks them again.
  const int near = MathExt::Fmul(d, MAX_VISIBLE_CAR_DISTANCE_INV);
  *light = kOne + MathExt::Fmul(near, 5 * kOne);
  *marker = kOne + MathExt::Fmul(near, 17 * kOne);
  if (kFullFov - fovF > 0) {
    const int shrink = kOne - MathExt::Fmul(kFullFov - fovF, kFovShrink);
    *light = MathExt::Fmul(*light, shrink);
    *marker = MathExt::Fmul(*marker, shrink);
  }
}

int SceneGame::aiCarLevelOfDetail(int d, bool zoomFocus) {
  if (d < kBehindFar) return zoomFocus ? 0 : 4;
  if (d < kAheadNear) return 0;
  if (zoomFocus) return 0;
  return d < kAheadFar ? 2 : 3;
}

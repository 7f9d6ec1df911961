// The race view: one world render per frame, with every track object's
// nodes shown or hidden and the AI cars' lights, markers and detail set.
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
#include "iphone/microedition/m3g/World.h"

namespace {

constexpr int kOne = 1 << 16;
constexpr int kCarFlag = 0x1;
constexpr int kFullFov = 75 << 16;
constexpr int kFovShrink = 655;  // 0.01 per degree
constexpr int kBehindFar = -(2 << 16);
constexpr int kAheadNear = 8 << 16;
constexpr int kAheadFar = 13 << 16;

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
    g3d->render(raceWorld);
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

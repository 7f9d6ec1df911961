// The race's side of its track objects' lives: a pool slot taken and given
// its nodes, the nodes taken out of the world again, and the objects'
// collision outlines in spline space.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackCollisionPolygon.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/World.h"

namespace {

// Angles and sizes here are 16.16 fixed point: ONE is 1.0, and HALF_PI is 102944 / 65536, about
// 1.5708 radians, a quarter turn.
constexpr int ONE = 0x10000;
constexpr int HALF_PI = 102944;

// Local boxes (minimum x, minimum z, maximum x, maximum z) of objects that
// are not cars.
void objectBox(int type, int* box) {
  // In 16.16 the first box reaches about 0.55 to each side and 0.15 along the track, and the
  // cone's reaches 0.075 both ways. Each box is symmetrical about the object's origin.
  static constexpr int kBarrier[4] = {-36044, -9830, 36044, 9830};
  static constexpr int kBlock[4] = {-9830, -9830, 9830, 9830};
  static constexpr int kCone[4] = {-4915, -4915, 4915, 4915};
  static constexpr int kOther[4] = {-22937, -16384, 22937, 16384};
  // Types without a box of their own fall through to the last one, and so does the -1 that
  // calculateObjectCollisonBB passes for a car without a model.
  const int* b = type == 19 ? kBarrier : type == 20 ? kBlock : type == 28 ? kCone : kOther;
  for (int i = 0; i < 4; ++i) box[i] = b[i];
}

// Two fresh groups, the outer holding the inner; the caller holds both once.
midp::array<m3g::Node*> holders(m3g::Group*& inner) {
  auto* outer = new m3g::Group();
  inner = new m3g::Group();
  outer->addChild(inner);
  midp::array<m3g::Node*> nodes(2);
  nodes[0] = outer;
  nodes[1] = inner;
  return nodes;
}

}  // namespace

// Takes the first pool slot that is not initialised, and returns null if there is none, if a
// civilian limit is reached or if init refuses. The limits are tested before init, so a refused
// request leaves the slot free. Crossing civilians have their own limit: with two counted a third
// is refused, whatever maxCivilians says.
TrackObject* SceneGame::createObject(int type, int appearance, int distance, int lateral) {
  TrackObject* slot = nullptr;
  for (int i = 0; i < trackObjects.length && !slot; ++i)
    if (trackObjects[i] && !trackObjects[i]->isInitialised()) slot = trackObjects[i];
  if (TrackObject::isCivilian(type) && type != TrackObject::TYPE_CIVILIAN_CROSSING &&
      civilianCount >= maxCivilians)
    return nullptr;
  if (type == TrackObject::TYPE_CIVILIAN_CROSSING && crossingCivilianCount > 1) return nullptr;
  if (!slot) return nullptr;
  if (!slot->init(type)) return nullptr;
  // An appearance of -1 leaves the one the slot has after init. Any other value is set before the
  // assets are loaded.
  if (appearance != -1) slot->setAppearance(appearance);
  loadTrackObjectAssets(slot);
  // A car whose pool has no free model is not made.
  if (slot->getFlags(TrackObject::FLAG_CAR) && !slot->getCarModel()) {
    // The slot is already initialised here, so a plain return would leave it taken by an object
    // with nothing to draw.
    slot->destroy();
    return nullptr;
  }
  slot->setLocation(distance, lateral);
  if (slot->getFlags(TrackObject::FLAG_CHASER)) slot->stateTransition(1);
  return slot;
}

// Picks a loader by kind, then hangs the result in the world. The player's car is tested before
// FLAG_CAR, so it gets its own loader even when it carries that flag too. destroyTrackObjectAssets
// undoes this.
void SceneGame::loadTrackObjectAssets(TrackObject* object) {
  if (object->isPlayerCar())
    loadPlayerCarAssets(object);
  else if (object->getFlags(TrackObject::FLAG_CAR))
    loadCarAssets(object);
  else if (object->getFlags(TrackObject::FLAG_EFFECT))
    loadParticleAssets(object);
  else
    loadObjectAssets(object);
  if (!raceWorld) return;
  const midp::array<m3g::Node*>& nodes = object->getNodes();
  // Adding the outer group is enough, because the inner group and its mesh hang below it. A car
  // model's render group is a separate child of the world.
  if (nodes.length > 0 && nodes[0]) raceWorld->addChild(nodes[0]);
  if (CarModel* model = object->getCarModel()) raceWorld->addChild(model->getRenderGroup());
}

// An object whose mesh cannot be loaded still gets its two groups, empty, so code that uses the
// nodes finds the same layout either way.
void SceneGame::loadObjectAssets(TrackObject* object) {
  m3g::Node* mesh = engine->resourceManager.cachedLoadMergedM3GNode(engine->getObjectMesh(object->getObjectType()));
  m3g::Group* inner = nullptr;
  midp::array<m3g::Node*> nodes = holders(inner);
  if (mesh) {
    if (effectsImage) AppEngine::helperApplyTexture(mesh, effectsImage);
    AppEngine::helperApplyObjectAppearance(mesh);
    AppEngine::setScalex(mesh, SCALE_TENTH);
    inner->addChild(mesh);
    AppEngine::helperCommitMesh(mesh);
  }
  object->setNodes(nodes);
  // Drops this method's own reference. The mesh lives on as a child of the inner group.
  midp::releaseRef(mesh);
}

void SceneGame::loadParticleAssets(TrackObject* object) {
  m3g::Group* inner = nullptr;
  object->setNodes(holders(inner));
}

void SceneGame::destroyTrackObjectAssets(TrackObject* object) {
  // Kept until the object holds no more of them.
  midp::array<m3g::Node*> kept = object->getNodes();
  // setNodes below may drop the last reference to a node, yet removeChild still needs the outer
  // group after that. One extra reference per node keeps them alive until the last loop gives it
  // back.
  for (int i = 0; i < kept.length; ++i)
    if (kept[i]) kept[i]->_incRef();
  object->setNodes(midp::array<m3g::Node*>());
  if (raceWorld && kept.length > 0 && kept[0]) raceWorld->removeChild(kept[0]);
  if (CarModel* model = object->getCarModel()) {
    // The render group is reached through the model, so it leaves the world before the object lets
    // go of the model.
    if (raceWorld) raceWorld->removeChild(model->getRenderGroup());
    object->setCarModel(nullptr);
  }
  for (int i = 0; i < kept.length; ++i) midp::releaseRef(kept[i]);
}

// Writes the object's four outline corners to the polygon, with x as lateral position and z as
// distance along the spline. The local box is turned by the object's yaw and then moved to its
// place on the track.
void SceneGame::calculateObjectCollisonBB(TrackObject* object, TrackCollisionPolygon* polygon) {
  if (!object || !polygon) return;
  // The corner rows and the transform are members made on first use and overwritten by every later
  // call.
  if (outlineCorners.length != 4) outlineCorners = midp::array2D<int>(4, 4);
  if (!outlineTransform) midp::setRef(outlineTransform, new m3g::Transform());

  int box[4];
  CarModel* model = object->getCarModel();
  if (object->getFlags(TrackObject::FLAG_CAR) && model) {
    const int* b = model->getBoundingBox();
    for (int i = 0; i < 4; ++i) box[i] = b[i];
  } else {
    // A car without a model takes the box of "any other" object.
    objectBox(object->getFlags(TrackObject::FLAG_CAR) ? -1 : object->getObjectType(), box);
    // Only the forward edge is pushed out, so a short object reaches further ahead but not further
    // back.
    if (box[3] < OBJECT_FORWARD_EXTENT) box[3] = OBJECT_FORWARD_EXTENT;
  }
  // The corners run round the box, so neighbours in the list share an edge.
  const int corners[4][2] = {{box[0], box[3]}, {box[2], box[3]}, {box[2], box[1]}, {box[0], box[1]}};

  int yaw = object->getCollisionYawF();
  if (object->isPlayerCar()) {
    yaw += carDriftYaw;
  } else {
    yaw += object->getSteeringYawF();
    // These turns add up: a crashing car follows its animated shadow, directions 2 and 3 add a
    // quarter turn either way, and an obstacle's own yaw is converted from degrees first.
    if (model && object->isCrashing()) yaw -= model->getAnimatedShadowYawF();
    if (object->getDirection() == 2) yaw += HALF_PI;
    if (object->getDirection() == 3) yaw -= HALF_PI;
    if (object->getFlags(TrackObject::FLAG_OBSTACLE)) yaw -= MathExt::degreesToRadiansF(object->getObjectYaw());
  }

  m3g::Transform* t = outlineTransform;
  t->setIdentity();
  // The move is posted before the turn, so a corner is first turned about the object's own origin
  // and then moved. The other order would swing the outline around the start of the track.
  t->postTranslatex(object->getLateralPosF(), 0, object->getSplineDistance());
  t->postRotatex(MathExt::radiansToDegreesF(-yaw), 0, ONE, 0);
  for (int i = 0; i < 4; ++i) {
    midp::array<int>& v = outlineCorners[i];
    v[0] = corners[i][0];
    v[1] = 0;
    v[2] = corners[i][1];
    // A fourth component of 1.0 is what makes the transform's translation apply to the corner.
    v[3] = ONE;
    AppEngine::transformx(t, v);
    polygon->set(i, v);
  }
}

// Sorts the first four points by one axis, then moves the point that is extreme on the other axis
// to index 3, keeping the order of the rest. With z sorted to 1, 2, 3, 5 and the extreme x at z 2,
// the result is 1, 3, 5, 2. Short input is left untouched.
void SceneGame::findInterestingVertsInBB(midp::array<midp::array<int> >& points, bool sortByZ, bool pickLargest) {
  if (points.length < 4) return;
  for (int i = 0; i < 4; ++i)
    if (points[i].length < 3) return;
  const int key = sortByZ ? 2 : 0;
  const int other = sortByZ ? 0 : 2;
  // Only x and z move; each row keeps its other components.
  const auto swapXZ = [&](int a, int b) {
    for (int c : {0, 2}) {
      const int v = points[a][c];
      points[a][c] = points[b][c];
      points[b][c] = v;
    }
  };
  bool swapped = true;
  while (swapped) {
    swapped = false;
    // The comparison is strict: swapping equal keys would keep the loop running for ever.
    for (int i = 0; i < 3; ++i)
      if (points[i][key] > points[i + 1][key]) {
        swapXZ(i, i + 1);
        swapped = true;
      }
  }
  int pick = 0;
  // On a tie the earlier point in the sorted order is kept.
  for (int i = 1; i < 4; ++i)
    if (pickLargest ? points[i][other] > points[pick][other] : points[i][other] < points[pick][other]) pick = i;
  for (int i = pick; i < 3; ++i) swapXZ(i, i + 1);
}

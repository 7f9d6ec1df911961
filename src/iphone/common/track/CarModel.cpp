#include "iphone/common/track/CarModel.h"

#include <cstdarg>
#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/m3g/AnimationTrack.h"

MIDP_CLASS_IMPL(CarModel, CarModelClass, "game.CarModel", new CarModel())

namespace {

constexpr int ONE = 0x10000;

m3g::Node* asNode(m3g::Object3D* o) { return m3g::m3g_cast<m3g::Node>(o); }
m3g::Group* asGroup(m3g::Node* n) { return m3g::m3g_cast<m3g::Group>(n); }

void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void line(const char* format, ...) {
  char text[192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  midp::System::println(text);
}

const char* nameOf(int id) {
  const char* name = ResourceManager::getFileName(id);
  return name ? name : "no such resource";
}

// Holds one reference for a load's duration.
template <class T>
struct Borrowed {
  explicit Borrowed(T* p, bool adopt = false) : p(p) {
    if (p && !adopt) p->_incRef();
  }
  ~Borrowed() { midp::releaseRef(p); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  T* p;
};

}  // namespace

CarModel::CarModel()
    : carIndex(-1),
      wheelItem(-1),
      vinylItem(0),
      paintColor(WHITE),
      modulationColor(WHITE),
      status(0),
      chassis(nullptr),
      defaultChassisY(0),
      chassisY(0),
      reflectionTexture(nullptr),
      animRig(nullptr),
      lightBarAnim(nullptr),
      boundingBox{0, 0, 0, 0},
      boundingBoxBodykit{0, 0, 0, 0},
      smokeAnims{} {}

CarModel::~CarModel() { releaseCar(); }

// ---- Loading ----

void CarModel::beginLoad(int car, int newStatus) {
  releaseCar();
  carIndex = car;
  wheelItem = 0;
  status = newStatus;
}

void CarModel::loadInGameCar(int car) {
  beginLoad(car, 0);
  loadCar();
}

void CarModel::loadMenuCar(int car, bool reflection, bool option) {
  beginLoad(car, STATUS_MENU | (reflection ? STATUS_REFLECTION : 0) | (option ? STATUS_OPTION : 0));
  if (loadCar()) AppEngine::setScalex(nodes[SLOT_CAR], ONE, ONE, ONE);
}

void CarModel::loadMenuLockedCar(int car, bool reflection, bool option) {
  beginLoad(car,
            STATUS_MENU | STATUS_LOCKED | (reflection ? STATUS_REFLECTION : 0) | (option ? STATUS_OPTION : 0));
  if (loadCar()) AppEngine::setScalex(nodes[SLOT_CAR], ONE, ONE, ONE);
}

bool CarModel::failLoad(const char* what, int id, const char* file) {
  if (file)
    line("CarModel: car %d not loaded: %s %d (%s)", carIndex, what, id, file);
  else
    line("CarModel: car %d not loaded: %s %d", carIndex, what, id);
  releaseCar();
  return false;
}

bool CarModel::loadCar() {
  AppEngine* engine = AppEngine::getCanvas();
  if (!engine) return failLoad("no engine", 0);
  if (!engine->carTable.has(carIndex)) return failLoad("no such car in the car table: index", carIndex);
  ResourceManager& resources = engine->resourceManager;
  const bool reflection = (status & STATUS_REFLECTION) != 0;
  const bool locked = (status & STATUS_LOCKED) != 0;

  // The master texture is held for the whole load: the cache may drop it
  // while this thread still applies it.
  Borrowed<m3g::Image2D> master(resources.cachedLoadM3GImage2D(MASTER_TEXTURE));
  if (!master.p) line("CarModel: car %d: texture %d (%s) missing", carIndex, MASTER_TEXTURE,
                      nameOf(MASTER_TEXTURE));

  Borrowed<m3g::Node> shadow(nullptr);
  if (!reflection) {
    shadow.p = resources.cachedLoadMergedM3GNode(SHADOW_MERGED);
    if (shadow.p) {
      AppEngine::helperApplyAppearance(shadow.p, APPEARANCE_SHADOW);
      AppEngine::helperApplyTexture(shadow.p, master.p);
      AppEngine::helperCommitMesh(shadow.p);
    } else {
      line("CarModel: car %d: shadow %d (%s) missing", carIndex, SHADOW_MERGED,
           nameOf(ResourceManager::getMergedM3GOwner(SHADOW_MERGED)));
    }
  }

  const int textureId = locked ? LOCKED_TEXTURE : engine->getCarTextureResID(carIndex);
  Borrowed<m3g::Image2D> body(resources.cachedLoadM3GImage2D(textureId));
  if (!body.p) line("CarModel: car %d: texture %d (%s) missing", carIndex, textureId,
                    nameOf(textureId));

  const int chassisId = engine->getCarMeshChassisResID(carIndex);
  m3g::Node* file = resources.loadM3GNode(chassisId);
  if (!file) return failLoad("missing or damaged chassis file", chassisId, nameOf(chassisId));
  chassis = file;  // the loader's reference
  for (int id : {PART_BODY, LOCATOR_BASE, NODE_FOOTPRINT, PART_LOW_BODY})
    if (!part(id)) return failLoad("chassis part missing: user id", id);
  AppEngine::helperApplyCarAppearance(chassis, reflection ? APPEARANCE_CHASSIS_REFLECTION : APPEARANCE_CHASSIS,
                                      carIndex);
  AppEngine::helperApplyTexture(chassis, body.p);

  extractBoundingBoxes();
  if (!prepareNodes(shadow.p)) return false;
  midp::releaseRef(shadow.p);

  loadWheels(wheelItem);
  loadSpoiler(0);
  setVisibilityBodykit(false);
  setModulationColor(WHITE);
  setCarColor(engine->getCarDefaultColor(carIndex));

  midp::setRef(animRig, new AnimPlayer3D(engine->animationManager3D));
  animRig->setNode(nodes[SLOT_RIG]);
  animRig->setAnimating(false);
  animRig->setAnimTime(0);

  if (engine->getCarFlags(carIndex, CarTable::FLAG_POLICE)) {
    m3g::Node* bar = resources.cachedLoadMergedM3GNode(LIGHT_BAR_MERGED);
    if (bar) {
      AppEngine::setScaleSafeByJSR184_CAR_SCALE(bar);
      AppEngine::helperApplyObjectAppearance(bar);
      AppEngine::helperApplyTexture(bar, master.p);
      AppEngine::helperCommitMesh(bar);
      asGroup(nodes[SLOT_CHASSIS])->addChild(bar);
      midp::setRef(lightBarAnim, new AnimPlayer3D(engine->animationManager3D));
      lightBarAnim->setNode(bar);
      lightBarAnim->startAnim(0, true, true);
      midp::DECREF(bar);
    } else {
      line("CarModel: car %d: light bar %d (%s) missing", carIndex, LIGHT_BAR_MERGED,
           nameOf(ResourceManager::getMergedM3GOwner(LIGHT_BAR_MERGED)));
    }
  }

  setLOD(0);
  status |= STATUS_LOADED;
  return true;
}

m3g::Node* CarModel::part(int userId) const { return chassis ? asNode(chassis->find(userId)) : nullptr; }

m3g::Node* CarModel::takePart(int userId, int slot) {
  m3g::Node* n = part(userId);
  if (!n) return nullptr;
  // The chassis is this model's own and never drawn: the part moves at once.
  n->_incRef();
  if (m3g::Group* parent = asGroup(n->getParent())) parent->removeChild(n);
  asGroup(nodes[SLOT_CHASSIS])->addChild(n);
  midp::DECREF(n);
  nodes[slot] = n;
  return n;
}

bool CarModel::prepareNodes(m3g::Node* shadowSource) {
  AppEngine* engine = AppEngine::getCanvas();
  const bool reflection = (status & STATUS_REFLECTION) != 0;
  const bool locked = (status & STATUS_LOCKED) != 0;

  nodes = midp::array<m3g::Node*>(SLOT_COUNT);
  int base[3] = {0, 0, 0};
  part(LOCATOR_BASE)->getTranslationx(base);
  const int h = MathExt::Fmul(base[1], PART_SCALE);

  auto* root = new m3g::Group();
  root->_incRef();
  nodes[SLOT_ROOT] = root;
  if (reflection) AppEngine::setScalex(root, ONE, -ONE, ONE);
  auto* car = new m3g::Group();
  root->addChild(car);
  nodes[SLOT_CAR] = car;

  m3g::Node* rig = engine->resourceManager.cachedLoadM3GNode(RIG_RESOURCE);
  if (!rig) return failLoad("missing or damaged car rig", RIG_RESOURCE, nameOf(RIG_RESOURCE));
  car->addChild(rig);
  midp::DECREF(rig);  // the car group keeps it
  nodes[SLOT_RIG] = rig;
  m3g::Group* rigBody = asGroup(asNode(rig->find(RIG_BODY_NODE)));
  m3g::Group* rigShadow = asGroup(asNode(rig->find(RIG_SHADOW_NODE)));
  if (!rigBody || !rigShadow) return failLoad("car rig group missing: user id", rigBody ? RIG_SHADOW_NODE : RIG_BODY_NODE);
  auto* motion = new m3g::Group();
  nodes[SLOT_BODY_MOTION] = motion;
  AppEngine::setScalex(rig, CAR_GROUP_SCALE);
  rigBody->addChild(motion);
  AppEngine::setScalex(motion, RIG_INNER_SCALE);

  // The chassis height replaces the rig body's own translation.
  for (int i = 0; i < rigBody->getAnimationTrackCount(); ++i) {
    m3g::AnimationTrack* track = rigBody->getAnimationTrack(i);
    if (track->getProperty() == m3g::AnimationProperty::TRANSLATION) {
      rigBody->removeAnimationTrack(track);
      break;
    }
  }
  nodes[SLOT_RIG_BODY] = rigBody;

  defaultChassisY = chassisY = MathExt::Fmul(h, CHASSIS_HEIGHT_FACTOR);
  resetChassisYF();

  auto* chassisGroup = new m3g::Group();
  motion->addChild(chassisGroup);
  nodes[SLOT_CHASSIS] = chassisGroup;

  takePart(PART_BODY, SLOT_HIGH_BODY);
  takePart(PART_24, SLOT_PART_24);
  const int partsLook = reflection ? APPEARANCE_PARTS_REFLECTION : APPEARANCE_PARTS;
  for (int which : {0, 1}) {
    m3g::Node* n = takePart(which == 0 ? PART_23 : PART_129, which == 0 ? SLOT_PART_23 : SLOT_PART_129);
    if (!n) continue;
    if (!locked) AppEngine::helperApplyCarAppearance(n, partsLook, carIndex);
    AppEngine::helperCommitMesh(n);
  }
  takePart(PART_21, SLOT_PART_21);
  if (m3g::Node* n = takePart(PART_20, SLOT_PART_20)) {
    if (!locked)
      AppEngine::helperApplyCarAppearance(n, reflection ? APPEARANCE_PART20_REFLECTION : APPEARANCE_PART20, carIndex);
    AppEngine::helperCommitMesh(n);
  }
  AppEngine::helperCommitMesh(takePart(PART_LOW_BODY, SLOT_LOW_BODY));
  AppEngine::helperCommitMesh(takePart(PART_BODYKIT_LOW, SLOT_BODYKIT_LOW));
  if (m3g::Node* n = takePart(PART_BODYKIT, SLOT_BODYKIT_HIGH)) {
    AppEngine::helperApplyCarAppearance(n, reflection ? APPEARANCE_BODYKIT_REFLECTION : APPEARANCE_BODYKIT,
                                        carIndex);
    const int kit = locked ? LOCKED_TEXTURE : engine->getCarTextureBodykitResID(carIndex);
    Borrowed<m3g::Image2D> kitTexture(engine->resourceManager.cachedLoadM3GImage2D(kit));
    if (!kitTexture.p)
      line("CarModel: car %d: texture %d (%s) missing", carIndex, kit, nameOf(kit));
    AppEngine::helperApplyTexture(n, kitTexture.p);
  }

  auto* wheels = new m3g::Group();
  nodes[SLOT_WHEELS] = wheels;
  if (m3g::Group* parent = asGroup(rigBody->getParent())) {
    parent->addChild(wheels);
    AppEngine::setScalex(wheels, RIG_INNER_SCALE);
  } else {
    motion->addChild(wheels);
  }
  const int mounts[4] = {SLOT_MOUNT_FRONT_A, SLOT_MOUNT_FRONT_B, SLOT_MOUNT_REAR_A, SLOT_MOUNT_REAR_B};
  for (int slot : mounts) {
    auto* mount = new m3g::Group();
    if (slot == SLOT_MOUNT_FRONT_B || slot == SLOT_MOUNT_REAR_B) AppEngine::setOrientationx(mount, 180 * ONE, 0, ONE, 0);
    wheels->addChild(mount);
    nodes[slot] = mount;
  }

  if (shadowSource) {
    m3g::Node* shadow = asNode(shadowSource->duplicate());
    if (shadow) {
      AppEngine::helperCommitMesh(shadow);
      rigShadow->addChild(shadow);
      AppEngine::setScalex(shadow, SHADOW_SCALE);
      nodes[SLOT_SHADOW] = shadow;
    }
  }

  AppEngine::setScalex(car, CAR_GROUP_SCALE);
  for (int slot : {SLOT_HIGH_BODY, SLOT_PART_24, SLOT_PART_23, SLOT_PART_129, SLOT_PART_21, SLOT_PART_20, SLOT_LOW_BODY,
                   SLOT_BODYKIT_LOW, SLOT_BODYKIT_HIGH})
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(nodes[slot]);
  return true;
}

void CarModel::releaseCar() {
  applyReflections(nullptr);
  midp::releaseRef(reflectionTexture);
  midp::releaseRef(chassis);
  midp::releaseRef(animRig);
  midp::releaseRef(lightBarAnim);
  for (int i = 0; i < markers.length; ++i) midp::releaseRef(markers[i]);
  markers = midp::array<m3g::Node*>();
  for (AnimPlayer3D*& smoke : smokeAnims) midp::releaseRef(smoke);
  if (nodes.length > 0) {
    m3g::Node* root = nodes[SLOT_ROOT];
    nodes = midp::array<m3g::Node*>();
    midp::releaseRef(root);
  }
  carIndex = -1;
  status = 0;
}

void CarModel::commit() {
  for (int slot : {SLOT_HIGH_BODY, SLOT_PART_24, SLOT_PART_21, SLOT_BODYKIT_HIGH, SLOT_SPOILER})
    AppEngine::helperCommitMesh(getSlot(slot));
}

// ---- State and placement ----

void CarModel::setActive(bool active) {
  if (active)
    status |= STATUS_ACTIVE;
  else
    status &= ~STATUS_ACTIVE;
}

m3g::Group* CarModel::getRenderGroup() const { return asGroup(getSlot(SLOT_ROOT)); }

m3g::Node* CarModel::getSlot(int slot) const { return slot >= 0 && slot < nodes.length ? nodes[slot] : nullptr; }

void CarModel::show(int slot, bool on) {
  if (m3g::Node* n = getSlot(slot)) n->setRenderingEnable(on);
}

bool CarModel::shown(int slot) const {
  m3g::Node* n = getSlot(slot);
  return n && n->isRenderingEnabled();
}

void CarModel::setVisibilityAll(bool visible) { show(SLOT_ROOT, visible); }

bool CarModel::getVisibilityAll() const { return shown(SLOT_ROOT); }

void CarModel::setVisibilityCar(bool visible) { show(SLOT_CAR, visible); }

void CarModel::setLOD(int level) {
  if (nodes.length == 0) return;
  // Per level: low body, high body, slots 7 and 10, slots 8 and 11, shadow,
  // wheels.
  static const bool kLevels[5][6] = {
      {false, true, true, true, true, true},      {true, false, true, false, true, false},
      {true, false, false, false, true, false},   {true, false, false, false, false, false},
      {false, false, false, false, false, false},
  };
  if (level >= 0 && level <= 4) {
    const bool* on = kLevels[level];
    show(SLOT_LOW_BODY, on[0]);
    show(SLOT_HIGH_BODY, on[1]);
    if (getSlot(SLOT_PART_23)) {
      show(SLOT_PART_24, on[2]);
      show(SLOT_PART_21, on[2]);
      show(SLOT_PART_23, on[3]);
      show(SLOT_PART_20, on[3]);
    }
    show(SLOT_SHADOW, on[4]);
    show(SLOT_WHEELS, on[5]);
  }
  if (status & STATUS_BODYKIT) {
    show(SLOT_BODYKIT_HIGH, shown(SLOT_HIGH_BODY));
    show(SLOT_BODYKIT_LOW, shown(SLOT_LOW_BODY));
    if (getSlot(SLOT_PART_129)) show(SLOT_PART_129, shown(SLOT_PART_23));
    show(SLOT_PART_23, false);
  } else {
    show(SLOT_BODYKIT_HIGH, false);
    show(SLOT_BODYKIT_LOW, false);
    show(SLOT_PART_129, false);
  }
}

void CarModel::setCarTranslationx(int x, int y, int z) {
  if (m3g::Node* n = getSlot(SLOT_CAR)) AppEngine::setTranslationx(n, x, y, z);
}

void CarModel::setCarYawx(int yaw) {
  if (m3g::Node* n = getSlot(SLOT_CAR)) AppEngine::setOrientationx(n, yaw, 0, ONE, 0);
}

void CarModel::setCarDriftYawx(int yaw) {
  m3g::Node* n = getSlot(SLOT_CAR);
  if (!n) return;
  m3g::Transform t;
  AppEngine::postTranslatex(&t, 0, 0, DRIFT_PIVOT);
  AppEngine::postRotatex(&t, yaw, 0, ONE, 0);
  AppEngine::postTranslatex(&t, 0, 0, -DRIFT_PIVOT);
  n->setTransform(&t);
}

void CarModel::setCarTransform(m3g::Transform* t) {
  if (m3g::Node* n = getSlot(SLOT_BODY_MOTION)) n->setTransform(t);
}

void CarModel::setCarChassisTransform(m3g::Transform* t) {
  if (m3g::Node* n = getSlot(SLOT_CHASSIS)) n->setTransform(t);
}

namespace {

// Adds the node to the group; a node another group holds is taken out of it
// first, so that it never hangs in two places.
void attach(m3g::Group* group, m3g::Node* node) {
  if (!group || !node || node == group) return;
  if (node->getParent() == group) return;
  node->_incRef();
  if (m3g::Group* old = m3g::m3g_cast<m3g::Group>(node->getParent())) {
    std::lock_guard<std::recursive_mutex> hold(AppEngine::sceneGraphLock());
    old->removeChild(node);
  }
  group->addChild(node);
  midp::DECREF(node);
}

}  // namespace

void CarModel::addEffectOrigin(m3g::Node* node) { attach(asGroup(getSlot(SLOT_CAR)), node); }

void CarModel::addEffectChassis(m3g::Node* node) { attach(asGroup(getSlot(SLOT_CHASSIS)), node); }

void CarModel::setChassisYF(int y) {
  if (nodes.length == 0) return;
  chassisY = y;
  setTempChassisYF(y);
}

void CarModel::setTempChassisYF(int y) {
  if (m3g::Node* n = getSlot(SLOT_RIG_BODY)) AppEngine::setTranslationx(n, 0, MathExt::Fmul(y, RIG_INNER_SCALE), 0);
}

void CarModel::resetChassisYF() { setTempChassisYF(chassisY); }

void CarModel::setWheelRotation(int angle) {
  for (int slot : {SLOT_WHEEL_FIRST, SLOT_WHEEL_FIRST + 3})
    if (m3g::Node* n = getSlot(slot)) AppEngine::setOrientationx(n, -angle, ONE, 0, 0);
  for (int slot : {SLOT_WHEEL_FIRST + 1, SLOT_WHEEL_FIRST + 2})
    if (m3g::Node* n = getSlot(slot)) AppEngine::setOrientationx(n, angle, ONE, 0, 0);
}

void CarModel::setWheelSteeringAngle(int angle) {
  if (m3g::Node* n = getSlot(SLOT_MOUNT_FRONT_B)) AppEngine::setOrientationx(n, angle + 180 * ONE, 0, ONE, 0);
  if (m3g::Node* n = getSlot(SLOT_MOUNT_FRONT_A)) AppEngine::setOrientationx(n, angle, 0, ONE, 0);
}

// ---- Upgrades and paint ----

int CarModel::colourProduct(int a, int b) {
  unsigned int out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned int ca = (static_cast<unsigned int>(a) >> shift) & 255u;
    const unsigned int cb = (static_cast<unsigned int>(b) >> shift) & 255u;
    out |= ((ca * cb) >> 8) << shift;
  }
  return static_cast<int>(out);
}

void CarModel::applyPaint() {
  const int paint = (status & STATUS_LOCKED) ? WHITE : paintColor;
  const int colour = colourProduct(paint, modulationColor);
  for (int slot : {SLOT_HIGH_BODY, SLOT_BODYKIT_HIGH, SLOT_SPOILER, SLOT_LOW_BODY, SLOT_BODYKIT_LOW})
    if (m3g::Node* n = getSlot(slot)) AppEngine::helperApplyColor(n, colour);
}

void CarModel::setCarColor(int argb) {
  if (nodes.length == 0) return;
  paintColor = argb;
  applyPaint();
}

void CarModel::setModulationColor(int argb) {
  if (nodes.length == 0) return;
  modulationColor = argb;
  setCarColor(paintColor);
  for (int slot : {SLOT_WHEEL_FIRST, SLOT_WHEEL_FIRST + 1, SLOT_WHEEL_FIRST + 3, SLOT_WHEEL_FIRST + 2, SLOT_VINYL,
                   SLOT_PART_23, SLOT_PART_129, SLOT_PART_20, SLOT_PART_24, SLOT_PART_21})
    if (m3g::Node* n = getSlot(slot)) AppEngine::helperApplyColor(n, modulationColor);
}

void CarModel::loadWheels(int item) { wheelItem = item; }

void CarModel::loadSpoiler(int) {}

void CarModel::setVisibilityBodykit(bool) {}

void CarModel::setVinyls(int item) { vinylItem = item; }

void CarModel::applyReflections(m3g::Texture2D*) {}

// ---- Effects and footprint ----

void CarModel::extractBoundingBoxes() {}

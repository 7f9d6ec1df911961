/*
 * Builds a drawable car out of model files and changes its look and pose while it is in use. A
 * load releases the old car, moves the needed parts of the chassis file into a new group tree,
 * then adds wheels, spoiler, paint and animation players. The tree runs from the root through the
 * car group, the rig and its body group to a motion group and the chassis group. The nodes table
 * gives access to it by slot; apart from the root, its pointers hold no reference and rely on the
 * tree. An empty table means no car, and a null slot means that this car lacks the part.
 */
#include "iphone/common/track/CarModel.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

MIDP_CLASS_IMPL(CarModel, CarModelClass, "game.CarModel", new CarModel())

namespace {

constexpr int ONE = 0x10000;

m3g::Node* asNode(m3g::Object3D* o) { return m3g::m3g_cast<m3g::Node>(o); }
m3g::Group* asGroup(m3g::Node* n) { return m3g::m3g_cast<m3g::Group>(n); }

// Declared apart from its definition because the format attribute, which has the compiler check
// the arguments, goes on a declaration.
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void line(const char* format, ...) {
  char text[192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  midp::System::println(text);
}

// Gives a text for every id, so that a %s in the messages is not handed a null pointer.
const char* nameOf(int id) {
  const char* name = ResourceManager::getFileName(id);
  return name ? name : "no such resource";
}

// Holds one reference for a load's duration.
template <class T>
struct Borrowed {
  // With adopt the object takes over a reference the caller already owns; otherwise it adds its
  // own. The destructor gives back one reference in both cases, which is why copying is ruled out.
  explicit Borrowed(T* p, bool adopt = false) : p(p) {
    if (p && !adopt) p->_incRef();
  }
  ~Borrowed() { midp::releaseRef(p); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  T* p;
};

// Adds the node to the group; a node another group holds is taken out of it
// first, so that it never hangs in two places.
void attach(m3g::Group* group, m3g::Node* node) {
  if (!group || !node || node == group) return;
  if (node->getParent() == group) return;
  // The old parent may hold the last reference, so the node is kept alive by one of our own until
  // the new group has it.
  node->_incRef();
  if (m3g::Group* old = m3g::m3g_cast<m3g::Group>(node->getParent())) {
    // A node that already hangs in a tree may be in use by the thread that draws, so it is taken
    // out under the scene graph lock.
    std::lock_guard<std::recursive_mutex> hold(AppEngine::sceneGraphLock());
    old->removeChild(node);
  }
  group->addChild(node);
  midp::DECREF(node);
}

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
  // prepareNodes gives the car group CAR_GROUP_SCALE; a menu car goes back to 1.0. After a failed
  // load there is no car group to scale.
  if (loadCar()) AppEngine::setScalex(nodes[SLOT_CAR], ONE, ONE, ONE);
}

void CarModel::loadMenuLockedCar(int car, bool reflection, bool option) {
  beginLoad(car,
            STATUS_MENU | STATUS_LOCKED | (reflection ? STATUS_REFLECTION : 0) | (option ? STATUS_OPTION : 0));
  if (loadCar()) AppEngine::setScalex(nodes[SLOT_CAR], ONE, ONE, ONE);
}

// The message is written before releaseCar, which resets carIndex. Returning false lets a caller
// log, clean up and leave in one statement.
bool CarModel::failLoad(const char* what, int id, const char* file) {
  if (file)
    line("CarModel: car %d not loaded: %s %d (%s)", carIndex, what, id, file);
  else
    line("CarModel: car %d not loaded: %s %d", carIndex, what, id);
  releaseCar();
  return false;
}

// No engine, an unknown car, a bad chassis file, a required part not found or a bad rig ends the
// load and leaves the model empty. A texture, shadow or light bar that cannot be found is logged
// and the car is built without it.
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
  // A reflected car gets no shadow. The node loaded here is a shared source, and prepareNodes
  // hangs a copy of it in the car.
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
  // This load does not go through the cache, because takePart pulls nodes out of the tree and the
  // car must own what it takes apart.
  m3g::Node* file = resources.loadM3GNode(chassisId);
  if (!file) return failLoad("missing or damaged chassis file", chassisId, nameOf(chassisId));
  chassis = file;  // the loader's reference
  // These four are checked up front because later steps rely on them; prepareNodes, for one, reads
  // the base locator without a test.
  for (int id : {PART_BODY, LOCATOR_BASE, NODE_FOOTPRINT, PART_LOW_BODY})
    if (!part(id)) return failLoad("chassis part missing: user id", id);
  AppEngine::helperApplyCarAppearance(chassis, reflection ? APPEARANCE_CHASSIS_REFLECTION : APPEARANCE_CHASSIS,
                                      carIndex);
  AppEngine::helperApplyTexture(chassis, body.p);

  extractBoundingBoxes();
  if (!prepareNodes(shadow.p)) return false;
  midp::releaseRef(shadow.p);

  // These calls need the slots that prepareNodes has filled. setVisibilityBodykit(false) does more
  // than hide the kit: it moves the four wheel mounts to their locators, and without it the wheels
  // would sit at the origin.
  loadWheels(wheelItem);
  loadSpoiler(0);
  setVisibilityBodykit(false);
  setModulationColor(WHITE);
  setCarColor(engine->getCarDefaultColor(carIndex));

  midp::setRef(animRig, new AnimPlayer3D(engine->animationManager3D));
  animRig->setNode(nodes[SLOT_RIG]);
  // The rig is held still at time 0 until animRigStart plays a clip.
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
      // The chassis group holds the bar by now, so the reference from the load is given back.
      midp::DECREF(bar);
    } else {
      line("CarModel: car %d: light bar %d (%s) missing", carIndex, LIGHT_BAR_MERGED,
           nameOf(ResourceManager::getMergedM3GOwner(LIGHT_BAR_MERGED)));
    }
  }

  // Runs after all parts are in place, since it sets the visibility of the slots it finds.
  // STATUS_LOADED comes last, when no step can fail any more.
  setLOD(0);
  status |= STATUS_LOADED;
  return true;
}

// User id 0 is every unnamed object's: it names no part.
m3g::Node* CarModel::part(int userId) const {
  // Only the chassis file is searched. A part that takePart has moved to the chassis group is no
  // longer found here and has to be reached by its slot.
  return chassis && userId != 0 ? asNode(chassis->find(userId)) : nullptr;
}

// Moves a part from the chassis file to the chassis group and records it in the slot. SLOT_CHASSIS
// must be filled before the first call. When the file has no such part the slot stays null and
// null is returned.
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

// Builds the group tree and fills the slots from the chassis, the rig and the shadow source. On a
// rig failure failLoad has already released everything, including the half-built tree, so the
// caller just returns.
bool CarModel::prepareNodes(m3g::Node* shadowSource) {
  AppEngine* engine = AppEngine::getCanvas();
  const bool reflection = (status & STATUS_REFLECTION) != 0;
  const bool locked = (status & STATUS_LOCKED) != 0;

  nodes = midp::array<m3g::Node*>(SLOT_COUNT);
  int base[3] = {0, 0, 0};
  part(LOCATOR_BASE)->getTranslationx(base);
  const int h = MathExt::Fmul(base[1], PART_SCALE);

  auto* root = new m3g::Group();
  // This is the one reference the nodes table owns. releaseCar drops it, and the rest of the tree
  // goes with it.
  root->_incRef();
  nodes[SLOT_ROOT] = root;
  // A reflected car is the same car turned upside down by a negative y scale.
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
    // Left in place, this track would overwrite the height that setTempChassisYF writes to the
    // same group whenever the rig is animated.
    if (track->getProperty() == m3g::AnimationProperty::TRANSLATION) {
      rigBody->removeAnimationTrack(track);
      break;
    }
  }
  nodes[SLOT_RIG_BODY] = rigBody;

  // resetChassisYF writes to SLOT_RIG_BODY, so that slot has to be filled before this point.
  defaultChassisY = chassisY = MathExt::Fmul(h, CHASSIS_HEIGHT_FACTOR);
  resetChassisYF();

  auto* chassisGroup = new m3g::Group();
  motion->addChild(chassisGroup);
  nodes[SLOT_CHASSIS] = chassisGroup;

  takePart(PART_BODY, SLOT_HIGH_BODY);
  takePart(PART_24, SLOT_PART_24);
  const int partsLook = reflection ? APPEARANCE_PARTS_REFLECTION : APPEARANCE_PARTS;
  // The two parts stand in for each other: PART_23 is shown without the body kit and PART_129 with
  // it. A locked car keeps the appearance that came with the file.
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
  // The wheels hang beside the rig's body group, not inside it, so that body movement does not
  // carry them along. They need RIG_INNER_SCALE of their own there; in the fallback they inherit
  // it from the motion group.
  if (m3g::Group* parent = asGroup(rigBody->getParent())) {
    parent->addChild(wheels);
    AppEngine::setScalex(wheels, RIG_INNER_SCALE);
  } else {
    motion->addChild(wheels);
  }
  const int mounts[4] = {SLOT_MOUNT_FRONT_A, SLOT_MOUNT_FRONT_B, SLOT_MOUNT_REAR_A, SLOT_MOUNT_REAR_B};
  for (int slot : mounts) {
    auto* mount = new m3g::Group();
    // The B mounts are turned half round about y, so that one wheel model faces outwards on both
    // sides of the car.
    if (slot == SLOT_MOUNT_FRONT_B || slot == SLOT_MOUNT_REAR_B) AppEngine::setOrientationx(mount, 180 * ONE, 0, ONE, 0);
    wheels->addChild(mount);
    nodes[slot] = mount;
  }

  if (shadowSource) {
    // A node can have one parent, so each car hangs up its own copy of the shared shadow.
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
  // Reflections are taken off first, while the slots and the status bits that applyReflections
  // reads are still there.
  applyReflections(nullptr);
  midp::releaseRef(reflectionTexture);
  midp::releaseRef(chassis);
  midp::releaseRef(animRig);
  midp::releaseRef(lightBarAnim);
  for (int i = 0; i < markers.length; ++i) midp::releaseRef(markers[i]);
  markers = midp::array<m3g::Node*>();
  for (AnimPlayer3D*& smoke : smokeAnims) midp::releaseRef(smoke);
  if (nodes.length > 0) {
    // The table is emptied before the root is released, so that no slot points into a tree that is
    // being destroyed.
    m3g::Node* root = nodes[SLOT_ROOT];
    nodes = midp::array<m3g::Node*>();
    midp::releaseRef(root);
  }
  carIndex = -1;
  status = 0;
}

// These five slots are the ones applyReflections puts a texture on. prepareNodes commits the other
// body parts itself and leaves these to this call.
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

// Returns null for a slot outside the table, for an unfilled slot and when no car is loaded, so
// callers need a single null test.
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

// Shows and hides the parts for a level of detail, then brings the body kit in line. Level 0 shows
// the high body, wheels and shadow; level 1 changes to the low body and drops the wheels but keeps
// the shadow; level 4 hides everything in the table.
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
    // SLOT_PART_23 decides for all four detail parts: a car without it has none of them switched
    // here.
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
    // The kit parts follow the body parts just set, so this has to come after the table.
    // SLOT_PART_129 copies the state of SLOT_PART_23 before that one is hidden; the other way
    // round it would never be shown.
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
  // Turns the car about a point at DRIFT_PIVOT on its z axis instead of its origin: the last
  // translation brings the pivot to the origin, the rotation follows and the first translation
  // puts it back. The result goes into the node's general matrix, which M3G keeps apart from the
  // orientation, so it adds to the yaw set by setCarYawx.
  m3g::Transform t;
  AppEngine::postTranslatex(&t, 0, 0, DRIFT_PIVOT);
  AppEngine::postRotatex(&t, yaw, 0, ONE, 0);
  AppEngine::postTranslatex(&t, 0, 0, -DRIFT_PIVOT);
  n->setTransform(&t);
}

// Moves the body within the rig. The wheels hang outside this group as long as the rig's body
// group has a parent, and then stay where they are.
void CarModel::setCarTransform(m3g::Transform* t) {
  if (m3g::Node* n = getSlot(SLOT_BODY_MOTION)) n->setTransform(t);
}

void CarModel::setCarChassisTransform(m3g::Transform* t) {
  if (m3g::Node* n = getSlot(SLOT_CHASSIS)) n->setTransform(t);
}

void CarModel::addEffectOrigin(m3g::Node* node) { attach(asGroup(getSlot(SLOT_CAR)), node); }

void CarModel::addEffectChassis(m3g::Node* node) { attach(asGroup(getSlot(SLOT_CHASSIS)), node); }

// Stores the height and applies it. setTempChassisYF applies one without storing it, and
// resetChassisYF goes back to the stored one.
void CarModel::setChassisYF(int y) {
  if (nodes.length == 0) return;
  chassisY = y;
  setTempChassisYF(y);
}

void CarModel::setTempChassisYF(int y) {
  // The rig's body group lies outside the motion group that carries RIG_INNER_SCALE, so the height
  // is scaled by hand.
  if (m3g::Node* n = getSlot(SLOT_RIG_BODY)) AppEngine::setTranslationx(n, 0, MathExt::Fmul(y, RIG_INNER_SCALE), 0);
}

void CarModel::resetChassisYF() { setTempChassisYF(chassisY); }

// The first and fourth wheel slots sit on the B mounts, which are turned half round; their angle
// is negated so that all four wheels roll the same way.
void CarModel::setWheelRotation(int angle) {
  for (int slot : {SLOT_WHEEL_FIRST, SLOT_WHEEL_FIRST + 3})
    if (m3g::Node* n = getSlot(slot)) AppEngine::setOrientationx(n, -angle, ONE, 0, 0);
  for (int slot : {SLOT_WHEEL_FIRST + 1, SLOT_WHEEL_FIRST + 2})
    if (m3g::Node* n = getSlot(slot)) AppEngine::setOrientationx(n, angle, ONE, 0, 0);
}

// Steering turns the front mounts while setWheelRotation turns the wheels inside them, so neither
// overwrites the other. The B mount has to keep its half turn, hence the added 180 degrees.
void CarModel::setWheelSteeringAngle(int angle) {
  if (m3g::Node* n = getSlot(SLOT_MOUNT_FRONT_B)) AppEngine::setOrientationx(n, angle + 180 * ONE, 0, ONE, 0);
  if (m3g::Node* n = getSlot(SLOT_MOUNT_FRONT_A)) AppEngine::setOrientationx(n, angle, 0, ONE, 0);
}

// ---- Upgrades and paint ----

int CarModel::colourProduct(int a, int b) {
  // Multiplies the colours channel by channel, alpha included, and divides by 256 rather than 255.
  // So 255 by 255 gives 254, and 128 by 128 gives 64. The channels are unsigned so that the top
  // byte shifts cleanly.
  unsigned int out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned int ca = (static_cast<unsigned int>(a) >> shift) & 255u;
    const unsigned int cb = (static_cast<unsigned int>(b) >> shift) & 255u;
    out |= ((ca * cb) >> 8) << shift;
  }
  return static_cast<int>(out);
}

void CarModel::applyPaint() {
  // A locked car is painted white whatever colour was set; the chosen paint stays stored.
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
  // The new value is stored before setCarColor, which multiplies the paint by it for the painted
  // body parts. The slots below carry no paint and get the modulation colour alone.
  modulationColor = argb;
  setCarColor(paintColor);
  for (int slot : {SLOT_WHEEL_FIRST, SLOT_WHEEL_FIRST + 1, SLOT_WHEEL_FIRST + 3, SLOT_WHEEL_FIRST + 2, SLOT_VINYL,
                   SLOT_PART_23, SLOT_PART_129, SLOT_PART_20, SLOT_PART_24, SLOT_PART_21})
    if (m3g::Node* n = getSlot(slot)) AppEngine::helperApplyColor(n, modulationColor);
}

// Each entry is a texture id and an offset into that texture. setVinyls divides the offset by 512,
// so 128 becomes 0.25 and 384 becomes 0.75, and up to four vinyls share one texture.
const int CarModel::VINYL_TEX_DATA[VINYL_COUNT][2] = {
    {310, 0}, {310, 128}, {310, 256}, {310, 384}, {311, 0}, {311, 128}, {311, 256},
    {311, 384}, {312, 0}, {312, 128}, {312, 256}, {312, 384}, {313, 0},
};

bool CarModel::itemValue(int group, int item, int& value) const {
  AppEngine* engine = AppEngine::getCanvas();
  const UpgradeGroup* g = engine ? tunershop::group(engine->upgradeTypes, tunershop::TYPE_VISUAL, group) : nullptr;
  // When this fails, value is left as the caller set it. What thirdValue means depends on the
  // group: a mesh id for wheels, a chassis part id for spoilers, an index into VINYL_TEX_DATA for
  // vinyls.
  if (!g || item < 0 || item >= g->items.length) {
    line("CarModel: car %d: no visual item %d in group %d", carIndex, item, group);
    return false;
  }
  value = g->items[item].thirdValue;
  return true;
}

void CarModel::orphanSlot(int slot) {
  if (m3g::Node* n = getSlot(slot)) {
    AppEngine::helperOrphan(n);
    // The slot holds no reference, so it must not outlast the node's place in the tree.
    nodes[slot] = nullptr;
  }
}

// Fits one wheel model to all four mounts. An unknown item or a mesh that is not in the wheel file
// leaves the wheels and wheelItem as they were.
void CarModel::loadWheels(int item) {
  AppEngine* engine = AppEngine::getCanvas();
  if (nodes.length == 0 || !engine) return;
  int meshId = 0;
  if (!itemValue(tunershop::GROUP_WHEELS, item, meshId)) return;
  int texture = WHEEL_TEXTURE, look = APPEARANCE_WHEELS;
  // Police and civilian cars get SERVICE_WHEEL whatever the item says. For other cars an item
  // value of -1 stands for the car's own default wheel, which brings its own texture and
  // appearance.
  if (engine->getCarFlags(carIndex, CarTable::FLAG_POLICE | CarTable::FLAG_CIVILIAN)) {
    meshId = SERVICE_WHEEL;
  } else if (meshId == -1) {
    meshId = engine->getCarDefaultWheelMeshId(carIndex);
    texture = DEFAULT_WHEEL_TEXTURE;
    look = APPEARANCE_DEFAULT_WHEELS;
  }
  // The locked texture and the reflection appearance are chosen last, so they override the choice
  // made above.
  if (status & STATUS_LOCKED) texture = LOCKED_TEXTURE;
  if (status & STATUS_REFLECTION) look = APPEARANCE_WHEELS_REFLECTION;

  ResourceManager& resources = engine->resourceManager;
  Borrowed<m3g::Node> file(resources.cachedLoadM3GNode(WHEELS_RESOURCE), true);
  m3g::Node* wheel = file.p && meshId != 0 ? asNode(file.p->find(meshId)) : nullptr;
  // The root of the file is refused too: it has no place as a single wheel.
  if (!wheel || wheel == file.p) {
    line("CarModel: car %d: wheel %d is not in %s; the wheels stay", carIndex, meshId, nameOf(WHEELS_RESOURCE));
    return;
  }
  wheelItem = item;
  // Keeps the wheel alive when it is taken out of its parent, until the four copies are made.
  Borrowed<m3g::Node> prepared(wheel);
  if (m3g::Group* parent = asGroup(wheel->getParent())) parent->removeChild(wheel);
  Borrowed<m3g::Image2D> image(resources.cachedLoadM3GImage2D(texture));
  if (!image.p) line("CarModel: car %d: texture %d (%s) missing", carIndex, texture, nameOf(texture));
  AppEngine::helperApplyTexture(wheel, image.p);
  AppEngine::helperApplyAppearance(wheel, look);
  AppEngine::helperCommitMesh(wheel);
  const int fits[4][2] = {{SLOT_MOUNT_FRONT_B, SLOT_WHEEL_FIRST + 3},
                          {SLOT_MOUNT_FRONT_A, SLOT_WHEEL_FIRST + 2},
                          {SLOT_MOUNT_REAR_B, SLOT_WHEEL_FIRST},
                          {SLOT_MOUNT_REAR_A, SLOT_WHEEL_FIRST + 1}};
  for (const auto& fit : fits) {
    // The wheel was prepared once above. M3G copies share its appearance, so the texture does not
    // have to be set for each one.
    m3g::Node* copy = asNode(wheel->duplicate());
    if (!copy) continue;
    copy->_incRef();
    addWheel(fit[0], fit[1], copy);
    midp::DECREF(copy);
  }
  // The new wheels come without the current modulation colour, so it is applied again.
  setModulationColor(modulationColor);
}

// Puts a wheel into its slot in place of the old one, which is taken out first. Slots outside the
// four wheel slots are refused.
void CarModel::addWheel(int mount, int wheel, m3g::Node* node) {
  m3g::Group* parent = asGroup(getSlot(mount));
  if (!parent || !node || wheel < SLOT_WHEEL_FIRST || wheel > SLOT_WHEEL_FIRST + 3) return;
  orphanSlot(wheel);
  attach(parent, node);
  nodes[wheel] = node;
  AppEngine::setScaleSafeByJSR184_CAR_SCALE(node);
}

void CarModel::loadSpoiler(int item) {
  if (nodes.length == 0) return;
  int id = 0;
  if (!itemValue(tunershop::GROUP_SPOILER, item, id)) return;
  // The old spoiler goes before the new one is looked up, so an id the chassis does not have
  // leaves the car with none.
  orphanSlot(SLOT_SPOILER);
  m3g::Node* source = part(id);
  m3g::Group* body = asGroup(getSlot(SLOT_HIGH_BODY));
  if (!source || !body) return;
  m3g::Node* spoiler = asNode(source->duplicate());
  if (!spoiler) return;
  spoiler->_incRef();
  // Item 0 keeps the look it shares with the body; other items get an appearance and texture of
  // their own.
  if (item != 0) {
    AppEngine* engine = AppEngine::getCanvas();
    const int texture = (status & STATUS_LOCKED) ? LOCKED_TEXTURE : SPOILER_TEXTURE;
    Borrowed<m3g::Image2D> image(engine->resourceManager.cachedLoadM3GImage2D(texture));
    if (!image.p) line("CarModel: car %d: texture %d (%s) missing", carIndex, texture, nameOf(texture));
    // The appearance first: the copy still shares the body's, which must
    // keep its own texture.
    AppEngine::helperApplyAppearance(
        spoiler, (status & STATUS_REFLECTION) ? APPEARANCE_SPOILER_REFLECTION : APPEARANCE_SPOILER);
    AppEngine::helperApplyTexture(spoiler, image.p);
  }
  // Hanging below the high body, the spoiler disappears with it at lower detail and takes its
  // scale, so none is set here.
  attach(body, spoiler);
  // A spoiler fitted after addReflections would otherwise be the one shell without the reflection.
  if (reflectionTexture) AppEngine::helperApplyHemisphereMappedTexture(spoiler, reflectionTexture);
  nodes[SLOT_SPOILER] = spoiler;
  applyPaint();
  midp::DECREF(spoiler);
}

// Switches the kit on or off along with what depends on it: the alternative part, the vinyl shell
// and the wheel positions. Showing it needs the kit part and both kit wheel locators; if one is
// not there, nothing changes.
void CarModel::setVisibilityBodykit(bool visible) {
  if (nodes.length == 0) return;
  if (visible && (!getSlot(SLOT_BODYKIT_HIGH) || !part(LOCATOR_WHEELS_FRONT_BODYKIT) ||
               !part(LOCATOR_WHEELS_REAR_BODYKIT))) {
    line("CarModel: car %d: no body kit (part %d and locators %d, %d); it stays hidden", carIndex, PART_BODYKIT,
         LOCATOR_WHEELS_FRONT_BODYKIT, LOCATOR_WHEELS_REAR_BODYKIT);
    return;
  }
  if (getSlot(SLOT_BODYKIT_HIGH)) {
    show(SLOT_BODYKIT_HIGH, visible);
    show(SLOT_PART_23, !visible);
    show(SLOT_PART_129, visible);
  }
  // The change is detected before the status bit is written, and setVinyls runs after it, because
  // setVinyls picks the decal shell by the new state.
  const bool reapplyVinyl = vinylItem > 0 && visible != isBodykitShown();
  if (visible)
    status |= STATUS_BODYKIT;
  else
    status &= ~STATUS_BODYKIT;
  if (reapplyVinyl) setVinyls(vinylItem);
  const int locators[2] = {visible ? LOCATOR_WHEELS_FRONT_BODYKIT : LOCATOR_WHEELS_FRONT,
                           visible ? LOCATOR_WHEELS_REAR_BODYKIT : LOCATOR_WHEELS_REAR};
  const int mounts[2][2] = {{SLOT_MOUNT_FRONT_A, SLOT_MOUNT_FRONT_B}, {SLOT_MOUNT_REAR_A, SLOT_MOUNT_REAR_B}};
  // Each axle has one locator; the B mount takes the same point with x negated. An axle without a
  // locator keeps its position, and the other one is still moved.
  for (int i = 0; i < 2; ++i) {
    int t[3];
    if (!getLocatorTranslation(t, locators[i])) {
      line("CarModel: car %d: no wheel locator %d; the wheels stay", carIndex, locators[i]);
      continue;
    }
    const int y = t[1] + MOUNT_LIFT, z = t[2] + MOUNT_SHIFT;
    AppEngine::setTranslationx(nodes[mounts[i][0]], t[0], y, z);
    AppEngine::setTranslationx(nodes[mounts[i][1]], -t[0], y, z);
  }
}

// The old decal is removed in every case, so an unknown item or a value of -1 leaves the car
// without a vinyl. vinylItem is stored even then, and setVisibilityBodykit uses it to put the
// vinyl on again.
void CarModel::setVinyls(int item) {
  if (nodes.length == 0) return;
  int v = -1;
  if (!itemValue(tunershop::GROUP_VINYL, item, v)) v = -1;
  vinylItem = item;
  orphanSlot(SLOT_VINYL);
  if (v == -1) return;
  if (v < 0 || v >= VINYL_COUNT) {
    line("CarModel: car %d: no vinyl %d; none shown", carIndex, v);
    return;
  }
  m3g::Node* shell = part(isBodykitShown() ? PART_DECAL_BODYKIT : PART_DECAL);
  if (!shell) {
    line("CarModel: car %d: no vinyl shell %d", carIndex, isBodykitShown() ? PART_DECAL_BODYKIT : PART_DECAL);
    return;
  }
  m3g::Node* decal = asNode(shell->duplicate());
  if (!decal) return;
  decal->_incRef();
  attach(asGroup(nodes[SLOT_CHASSIS]), decal);
  nodes[SLOT_VINYL] = decal;
  AppEngine* engine = AppEngine::getCanvas();
  const int texture = VINYL_TEX_DATA[v][0];
  Borrowed<m3g::Image2D> image(engine->resourceManager.cachedLoadM3GImage2D(texture));
  if (!image.p) line("CarModel: car %d: texture %d (%s) missing", carIndex, texture, nameOf(texture));
  // The copy still shares its appearance with the shell. It gets one of its own before the texture
  // is set, so that the shell does not change with it.
  AppEngine::helperApplyUniqueAppearance(decal,
                                         (status & STATUS_REFLECTION) ? APPEARANCE_VINYL_REFLECTION : APPEARANCE_VINYL);
  AppEngine::helperApplyTexture(decal, image.p);
  AppEngine::helperAdjustTextureCoords(decal, static_cast<float>(VINYL_TEX_DATA[v][1]) / 512.0f);
  AppEngine::setScaleSafeByJSR184_CAR_SCALE(decal);
  // The decal takes the modulation colour but not the paint, which would tint its picture.
  AppEngine::helperApplyColor(decal, modulationColor);
  midp::DECREF(decal);
}

// The old reflection is removed first, so a null image simply turns reflections off. A locked car
// never gets one.
void CarModel::addReflections(m3g::Image2D* image) {
  applyReflections(nullptr);
  midp::releaseRef(reflectionTexture);
  if ((status & STATUS_LOCKED) || !image) return;
  auto* tex = new m3g::Texture2D(image);
  // The reflection is added to the colour below it, so it can brighten the paint but not darken
  // it.
  tex->setBlending(m3g::Texture2D::FUNC_ADD);
  tex->setFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
  midp::setRef(reflectionTexture, tex);
  applyReflections(reflectionTexture);
}

void CarModel::applyReflections(m3g::Texture2D* texture) {
  if (nodes.length == 0 || (status & STATUS_LOCKED)) return;
  for (int slot : {SLOT_HIGH_BODY, SLOT_PART_24, SLOT_PART_21, SLOT_BODYKIT_HIGH, SLOT_SPOILER})
    if (m3g::Node* n = getSlot(slot)) AppEngine::helperApplyHemisphereMappedTexture(n, texture);
}

void CarModel::updateHemisphereMap(m3g::Transform* camera) {
  if (!reflectionTexture || !camera || nodes.length == 0) return;
  // In the menu the camera transform alone turns the map. In a race the body's transform up to the
  // root is put in front of it, so the reflection also shifts as the body moves.
  if (status & STATUS_MENU) {
    AppEngine::helperTransformHemisphereMap(reflectionTexture, camera);
    return;
  }
  m3g::Transform t;
  if (m3g::Node* body = getSlot(SLOT_HIGH_BODY)) body->getTransformTo(nodes[SLOT_ROOT], &t);
  t.postScale(78.125f, 78.125f, 78.125f);
  t.postMultiply(camera);
  AppEngine::helperTransformHemisphereMap(reflectionTexture, &t);
}

// ---- Effects ----

bool CarModel::getLocatorTranslation(int* out, int id) const {
  // The position is scaled by PART_SCALE to match the parts. On failure out is left alone, so
  // callers that start from zeros place their effect at the origin.
  m3g::Node* n = part(id);
  if (!n || !out) return false;
  int t[3];
  n->getTranslationx(t);
  for (int i = 0; i < 3; ++i) out[i] = MathExt::Fmul(t[i], PART_SCALE);
  return true;
}

bool CarModel::getLocatorTranslation(midp::array<int>& out, int id) const {
  int t[3];
  if (out.length < 3 || !getLocatorTranslation(t, id)) return false;
  for (int i = 0; i < 3; ++i) out[i] = t[i];
  return true;
}

// Hangs a copy of the node in the tree, so one source can serve many cars. The returned pointer
// carries no reference: after the release below the parent alone holds the copy. at must point to
// three values.
m3g::Node* CarModel::placeCopy(m3g::Node* node, m3g::Group* parent, int slot, const int* at, bool partScale) {
  if (!node || !parent) return nullptr;
  m3g::Node* copy = asNode(node->duplicate());
  if (!copy) return nullptr;
  copy->_incRef();
  attach(parent, copy);
  midp::DECREF(copy);
  AppEngine::setTranslationx(copy, at[0], at[1], at[2]);
  if (partScale) AppEngine::setScaleSafeByJSR184_CAR_SCALE(copy);
  nodes[slot] = copy;
  return copy;
}

// Places one copy at the locator and a second with x negated. Without such a locator both stay at
// the chassis origin.
void CarModel::mirroredCopies(m3g::Node* node, int locator, int slotA, int slotB) {
  if (nodes.length == 0) return;
  int at[3] = {0, 0, 0};
  getLocatorTranslation(at, locator);
  m3g::Group* chassisGroup = asGroup(nodes[SLOT_CHASSIS]);
  m3g::Node* a = placeCopy(node, chassisGroup, slotA, at, true);
  at[0] = -at[0];
  if (a) placeCopy(a, chassisGroup, slotB, at, true);
}

void CarModel::addHeadlights(m3g::Node* node) {
  if (nodes.length == 0) return;
  mirroredCopies(node, LOCATOR_HEAD, SLOT_HEAD_A, SLOT_HEAD_B);
}

void CarModel::addBrakeLights(m3g::Node* node) {
  if (nodes.length == 0) return;
  mirroredCopies(node, LOCATOR_BRAKE, SLOT_BRAKE_A, SLOT_BRAKE_B);
}

void CarModel::addNitro(m3g::Node* node) {
  if (nodes.length == 0 || !node) return;
  // A group of their own lets setVisibilityNitro switch both flames at once.
  auto* group = new m3g::Group();
  attach(asGroup(nodes[SLOT_CHASSIS]), group);
  nodes[SLOT_NITRO] = group;
  int at[3] = {0, 0, 0};
  getLocatorTranslation(at, LOCATOR_EXHAUST_A);
  m3g::Node* flame = placeCopy(node, group, SLOT_FLAME_A, at, true);
  // The second flame has its own locator instead of a mirrored position, so a car with one exhaust
  // gets one flame.
  if (flame && getLocatorTranslation(at, LOCATOR_EXHAUST_B)) placeCopy(flame, group, SLOT_FLAME_B, at, true);
}

void CarModel::addSmoke(m3g::Node* a, m3g::Node* b, m3g::Node* c) {
  AppEngine* engine = AppEngine::getCanvas();
  if (nodes.length == 0 || !engine) return;
  int l[3] = {0, 0, 0};
  getLocatorTranslation(l, LOCATOR_WHEELS_REAR);
  m3g::Node* sources[SMOKE_COUNT] = {a, a, b, b, c, c};
  const int heights[SMOKE_COUNT] = {SMOKE_HIGH, SMOKE_HIGH, SMOKE_LOW, SMOKE_LOW, SMOKE_HIGH, SMOKE_HIGH};
  // The six slots form three pairs, one for each source node: even ones lie at negative x and odd
  // ones at positive x, level with the rear wheels. They hang below the wheel group and stay
  // hidden until updateSmoke shows them.
  for (int i = 0; i < SMOKE_COUNT; ++i) {
    const int at[3] = {(i % 2 == 0) ? -l[0] : l[0], heights[i], l[2]};
    m3g::Node* n = placeCopy(sources[i], asGroup(nodes[SLOT_WHEELS]), SLOT_SMOKE_FIRST + i, at, false);
    if (!n) continue;
    n->setRenderingEnable(false);
    midp::setRef(smokeAnims[i], new AnimPlayer3D(engine->animationManager3D));
    smokeAnims[i]->setNode(n);
  }
}

void CarModel::addHealthbar(m3g::Node* node) {
  if (nodes.length == 0) return;
  const int at[3] = {0, MARKER_HEIGHT, 0};
  if (m3g::Node* bar = placeCopy(node, asGroup(nodes[SLOT_CAR]), SLOT_HEALTHBAR, at, true)) bar->animate(0);
}

// Makes this car's own copies of the marker nodes. They are kept outside the tree, so unlike the
// slots the markers array owns a reference to each. setCarMarker hangs one of them in the car at a
// time.
void CarModel::addCarMarkers(const midp::array<m3g::Node*>& list) {
  if (nodes.length == 0) return;
  for (int i = 0; i < markers.length; ++i) midp::releaseRef(markers[i]);
  if (getSlot(SLOT_MARKER)) orphanSlot(SLOT_MARKER);
  markers = midp::array<m3g::Node*>(list.length);
  for (int i = 0; i < list.length; ++i) {
    m3g::Node* copy = list[i] ? asNode(list[i]->duplicate()) : nullptr;
    if (!copy) continue;
    copy->_incRef();
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(copy);
    copy->setRenderingEnable(false);
    AppEngine::helperCommitMesh(copy);
    markers[i] = copy;
  }
}

void CarModel::setVisibilityHeadlights(bool on) {
  if (!getSlot(SLOT_HEAD_A)) return;
  show(SLOT_HEAD_A, on);
  show(SLOT_HEAD_B, on);
}

void CarModel::setVisibilityBrakes(bool on) {
  if (!getSlot(SLOT_BRAKE_A)) return;
  show(SLOT_BRAKE_A, on);
  show(SLOT_BRAKE_B, on);
}

void CarModel::setVisibilityNitro(bool on) { show(SLOT_NITRO, on); }

void CarModel::setVisibilityShadow(bool on) { show(SLOT_SHADOW, on); }

void CarModel::setVisibilityHealthbar(bool on) { show(SLOT_HEALTHBAR, on); }

void CarModel::setLightScales(int head, int brake) {
  // Setting a scale replaces the one placeCopy gave the lights, so PART_SCALE has to be multiplied
  // in again.
  const int h = MathExt::Fmul(head, PART_SCALE), b = MathExt::Fmul(brake, PART_SCALE);
  for (int slot : {SLOT_HEAD_A, SLOT_HEAD_B})
    if (m3g::Node* n = getSlot(slot)) AppEngine::setScalex(n, h);
  for (int slot : {SLOT_BRAKE_A, SLOT_BRAKE_B})
    if (m3g::Node* n = getSlot(slot)) AppEngine::setScalex(n, b);
}

void CarModel::animateNitro(int time) {
  for (int slot : {SLOT_FLAME_A, SLOT_FLAME_B})
    if (m3g::Node* n = getSlot(slot)) n->animate(time);
}

void CarModel::setHealthLevel(int level) {
  // The bar is a time line read backwards: each level goes 20 back from HEALTH_TIME, so level 5
  // shows the frame at HEALTH_TIME - 100.
  if (m3g::Node* n = getSlot(SLOT_HEALTHBAR)) n->animate(HEALTH_TIME - 20 * level);
}

void CarModel::setHealthbarAlpha(int alpha) {
  if (m3g::Node* n = getSlot(SLOT_HEALTHBAR)) AppEngine::helperApplyAlphax(n, alpha);
}

void CarModel::setCarMarker(int i) {
  if (markers.length == 0 || nodes.length == 0) return;
  if (i < 0 || i >= markers.length || !markers[i]) {
    line("CarModel: car %d: no marker %d of %d", carIndex, i, markers.length);
    return;
  }
  // The marker is moved when it differs from the one shown; asking for the same one again leaves
  // the tree alone.
  if (markers[i] != getSlot(SLOT_MARKER)) {
    orphanSlot(SLOT_MARKER);
    attach(asGroup(nodes[SLOT_CAR]), markers[i]);
    nodes[SLOT_MARKER] = markers[i];
    AppEngine::setTranslationx(markers[i], 0, MARKER_HEIGHT, MARKER_BACK);
  }
  // The copies are stored hidden. STATUS_MARKER remembers whether markers are wanted, so a new one
  // comes up in the right state.
  show(SLOT_MARKER, (status & STATUS_MARKER) != 0);
}

void CarModel::setVisibilityCarMarker(bool on) {
  show(SLOT_MARKER, on);
  if (on)
    status |= STATUS_MARKER;
  else
    status &= ~STATUS_MARKER;
}

void CarModel::setMarkerScales(int s) {
  const int scale = MathExt::Fmul(s, PART_SCALE);
  // The height grows with the scale, but by MARKER_GROWTH as its share: a scale of 1.0 gives
  // MARKER_HEIGHT, and 2.0 gives MARKER_HEIGHT * (1 + MARKER_GROWTH).
  const int y = MathExt::Fmul(MARKER_HEIGHT, ONE + MathExt::Fmul(MARKER_GROWTH, s - ONE));
  if (m3g::Node* n = getSlot(SLOT_HEALTHBAR)) {
    AppEngine::setScalex(n, scale);
    AppEngine::setTranslationx(n, 0, y, 0);
  }
  if (m3g::Node* n = getSlot(SLOT_MARKER)) {
    AppEngine::setScalex(n, scale);
    AppEngine::setTranslationx(n, 0, y, MARKER_BACK);
  }
}

void CarModel::hideSmoke() {
  for (int i = 0; i < SMOKE_COUNT; ++i) {
    show(SLOT_SMOKE_FIRST + i, false);
    if (smokeAnims[i]) smokeAnims[i]->setAnimating(false);
  }
}

void CarModel::setSmokeAngles(int yaw, int pitch) {
  // The pitch is applied first and then the yaw. Only the general matrix is set, so the smoke
  // keeps the position placeCopy gave it.
  m3g::Transform t;
  AppEngine::postRotatex(&t, yaw, 0, ONE, 0);
  AppEngine::postRotatex(&t, pitch, ONE, 0, 0);
  for (int i = 0; i < SMOKE_COUNT; ++i)
    if (m3g::Node* n = getSlot(SLOT_SMOKE_FIRST + i)) n->setTransform(&t);
}

// Runs each smoke slot through its start, loop and end clips. An alternative flag takes over its
// side: the two ordinary slots there are told to stop while the third plays.
void CarModel::updateSmoke(int dt, bool left, bool right, bool leftAlt, bool rightAlt) {
  if (!getSlot(SLOT_SMOKE_FIRST)) return;
  // Clip triples (start, loop, end) of each slot from 36.
  static const int kClips[SMOKE_COUNT][3] = {{2, 1, 3}, {2, 1, 3}, {47, 48, 49}, {47, 48, 49}, {5, 4, 6}, {5, 4, 6}};
  bool wanted[SMOKE_COUNT];
  wanted[5] = rightAlt;
  // Cleared before the ordinary slots read it; the same holds for left below.
  if (rightAlt) right = false;
  wanted[4] = leftAlt;
  if (leftAlt) left = false;
  wanted[3] = wanted[1] = right;
  wanted[2] = wanted[0] = left;
  for (int i = SMOKE_COUNT - 1; i >= 0; --i) {
    AnimPlayer3D* p = smokeAnims[i];
    if (!p) continue;
    const int* clips = kClips[i];
    // An idle player whose last clip was the start clip goes on to the loop; any other idle one
    // begins with the start clip. Slot 0 thus plays 2, then 1 for as long as smoke is wanted, then
    // 3 once.
    if (wanted[i] && !p->isAnimating()) {
      if (p->clip == clips[0])
        p->startAnim(clips[1], true, true);
      else
        p->startAnim(clips[0], true, false);
    } else if (!wanted[i] && p->isAnimating() && p->clip != clips[2]) {
      p->startAnim(clips[2], true, false);
    }
    p->updateAnim(dt);
    // Visibility follows the player, so smoke that is no longer wanted stays until its end clip
    // has run out.
    show(SLOT_SMOKE_FIRST + i, p->isAnimating());
  }
}

void CarModel::animateLights(int dt) {
  if (lightBarAnim) lightBarAnim->updateAnim(dt);
}

// ---- The body rig and the footprint ----

void CarModel::animRigStart(int clip, int speed) {
  if (!animRig) return;
  animRig->speed = speed;
  animRig->startAnim(clip, true, false);
}

void CarModel::animRigUpdate(int dt) {
  if (animRig) animRig->updateAnim(dt);
}

bool CarModel::isAnimRigAnimating() const { return animRig && animRig->isAnimating(); }

void CarModel::animRigReset() {
  if (!animRig) return;
  animRig->setAnimating(false);
  animRig->setAnimTime(0);
}

int CarModel::getAnimRigYaw() const {
  m3g::Node* motion = getSlot(SLOT_BODY_MOTION);
  m3g::Node* car = getSlot(SLOT_CAR);
  if (!motion || !car) return 0;
  // Takes a point one unit ahead in the motion group, carries it into the car group and measures
  // its yaw there. This catches any turn that the rig animation or setCarTransform adds between
  // the two.
  midp::array<int> v(4);
  v[0] = 0;
  v[1] = 0;
  v[2] = ONE;
  v[3] = ONE;
  AppEngine::getTransformedPointx(motion, car, v);
  return MathExt::getVectorYawDeg(v[0], v[1], v[2]);
}

int CarModel::getAnimatedShadowYawF() const {
  if (!animRig) return 0;
  m3g::Node* shadowRig = getSlot(SLOT_SHADOW) ? getSlot(SLOT_SHADOW)->getParent() : nullptr;
  // A car without a shadow node still has the rig's shadow group, which carries the animation
  // track.
  if (!shadowRig && getSlot(SLOT_RIG)) shadowRig = asNode(getSlot(SLOT_RIG)->find(RIG_SHADOW_NODE));
  if (!shadowRig) return 0;
  for (int i = 0; i < shadowRig->getAnimationTrackCount(); ++i) {
    m3g::AnimationTrack* track = shadowRig->getAnimationTrack(i);
    if (track->getProperty() != m3g::AnimationProperty::ORIENTATION) continue;
    const midp::array<float> q = track->getSampleValue(animRig->animTime);
    if (q.length < 4) break;
    // The sample is a quaternion with w last, and the turn is twice the arc cosine of w: 0.9239
    // gives 45 degrees. The result is the size of the turn, not its direction.
    return 2 * MathExt::Facos(static_cast<int>(q[3] * 65536.0f));
  }
  line("CarModel: car %d: the shadow rig has no orientation track", carIndex);
  return 0;
}

// Writes the footprint as min x, min z, max x, max z. A mesh without usable positions gives four
// zeros.
void CarModel::getBoundingBoxFromMesh(m3g::Mesh* mesh, int* out) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  m3g::VertexBuffer* vb = mesh ? mesh->getVertexBuffer() : nullptr;
  float scaleBias[4] = {1, 0, 0, 0};
  m3g::VertexArray* positions = vb ? vb->getPositions(scaleBias) : nullptr;
  const int count = positions ? positions->getVertexCount() : 0;
  if (count <= 0 || positions->getComponentCount() < 3) {
    if (mesh) line("CarModel: a footprint mesh has no positions%s", "");
    return;
  }
  std::vector<float> p(static_cast<size_t>(count) * static_cast<size_t>(positions->getComponentCount()));
  positions->get(0, count, p.data());
  const size_t stride = static_cast<size_t>(positions->getComponentCount());
  float box[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    // Vertex arrays store packed values; the true position is the bias plus the scale times the
    // stored number.
    const float x = scaleBias[1] + scaleBias[0] * p[static_cast<size_t>(i) * stride];
    const float z = scaleBias[3] + scaleBias[0] * p[static_cast<size_t>(i) * stride + 2];
    // The first vertex sets all four sides. Starting from zero instead would stretch the box of a
    // mesh that does not reach the origin.
    if (i == 0 || x < box[0]) box[0] = x;
    if (i == 0 || z < box[1]) box[1] = z;
    if (i == 0 || x > box[2]) box[2] = x;
    if (i == 0 || z > box[3]) box[3] = z;
  }
  // One model unit becomes 6553 * 0.128, about 838.8: a side at 50.0 gives 41939, or 0.64 in
  // 16.16.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<int>(static_cast<double>(box[i] * 6553.0f) * 0.128);
}

void CarModel::extractBoundingBoxes() {
  for (int i = 0; i < 4; ++i) boundingBox[i] = boundingBoxBodykit[i] = 0;
  // The footprint node is a group, and its first child is expected to be the mesh. Anything else
  // gives null and so a zero box.
  auto firstChildMesh = [this](int id) -> m3g::Mesh* {
    m3g::Group* g = asGroup(part(id));
    return g && g->getChildCount() > 0 ? m3g::m3g_cast<m3g::Mesh>(g->getChild(0)) : nullptr;
  };
  m3g::Mesh* plain = firstChildMesh(NODE_FOOTPRINT);
  if (!plain) line("CarModel: car %d: node %d holds no footprint mesh", carIndex, NODE_FOOTPRINT);
  getBoundingBoxFromMesh(plain, boundingBox);
  if (part(NODE_FOOTPRINT_BODYKIT)) getBoundingBoxFromMesh(firstChildMesh(NODE_FOOTPRINT_BODYKIT), boundingBoxBodykit);
}

const int* CarModel::getBoundingBox() const {
  // The choice depends on whether the kit is visible, not on STATUS_BODYKIT. At a level of detail
  // that hides the high body the plain box is used.
  return shown(SLOT_BODYKIT_HIGH) ? boundingBoxBodykit : boundingBox;
}

int CarModel::getBoundingWidth() const { return getBoundingBox()[2] - getBoundingBox()[0]; }

// Indexes 1 and 3 are z values, so this is the footprint's extent along z, not a vertical size.
int CarModel::getBoundingHeight() const { return getBoundingBox()[3] - getBoundingBox()[1]; }

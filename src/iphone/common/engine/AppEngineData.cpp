// The engine's data tables: cars, tracks, splines, track objects, sectors,
// events and cut-scenes, their loaders and getters, and the cache groups.
#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/System.h"

namespace {

// One line for a file that left its tables empty.
void reportFile(int id, bool missing) {
  char line[96];
  std::snprintf(line, sizeof line, "AppEngine: %s is %s; its tables are empty", ResourceManager::getFileName(id),
                missing ? "missing" : "damaged");
  midp::System::println(line);
}

// Opens a data file and hands it to its reader; one line when the tables
// stay empty.
template <class Table>
void loadTable(const ResourceManager& resources, int id, bool (*read)(midp::InputStream*, Table&), Table& table) {
  // The reader is called even when no stream was opened, so it has to return false for a null one.
  // That null then tells a missing file from a damaged one.
  midp::InputStream* in = resources.loadBinaryFile(id);
  if (!read(in, table)) reportFile(id, in == nullptr);
}

// Bounds-checked lookup behind most getters below: an index that is negative or past the end gives
// none. T is deduced from both the array and the fallback, so the fallback must have the exact
// element type; a plain -1 with an array of short would not compile, hence the casts.
template <class T>
T at(const midp::array<T>& a, int i, T none) {
  return i >= 0 && i < a.length ? a[i] : none;
}

}  // namespace

void AppEngine::initGameData() {
  // The resource manager gets a plain function without an engine pointer, which is why
  // cacheFlagsOfCanvas looks the engine up itself.
  resourceManager.setCacheFlagsFunction(cacheFlagsOfCanvas);
}

int AppEngine::cacheFlagsOfCanvas(int id) {
  const AppEngine* engine = getCanvas();
  // Stands in while there is no canvas, so that flags can be asked for before the engine exists.
  static const CarTable kNoCars;
  return cacheFlagsFor(engine ? engine->carTable : kNoCars, id);
}

// The same rule as cacheFlagsOfCanvas, for a caller that already holds the engine.
int AppEngine::getCacheFlags(int id) const { return cacheFlagsFor(carTable, id); }

void AppEngine::loadTrackData() { loadTable(resourceManager, TrackTable::RESOURCE_ID, readTrackData, trackTable); }

void AppEngine::loadSplineData() { loadTable(resourceManager, SplineTable::RESOURCE_ID, readSplineData, splineTable); }

void AppEngine::loadCarData() { loadTable(resourceManager, CarTable::RESOURCE_ID, readCarData, carTable); }

void AppEngine::loadObjectData() { loadTable(resourceManager, ObjectTable::RESOURCE_ID, readObjectData, objectTable); }

void AppEngine::loadEventSectorData() { loadTable(resourceManager, eventdata::RESOURCE_ID, readEventData, sectors); }

// Call this after the loaders. It prints once, so an early call would use up the line on tables
// that are still empty.
void AppEngine::printDataTableSizes() {
  if (dataTableSizesPrinted) return;
  dataTableSizesPrinted = true;
  int events = 0;
  // Events are stored per sector, so their total has to be summed.
  for (int s = 0; s < sectors.length; ++s) events += sectors[s].events.length;
  char line[160];
  std::snprintf(line, sizeof line,
                "AppEngine: %d cars, %d sectors, %d events, %d environments, %d tracks, %d splines, %d object types",
                carTable.count(), sectors.length, events, trackTable.environmentCount(), trackTable.trackCount(),
                splineTable.count(), objectTable.count());
  midp::System::println(line);
}

// ---- Cars ----

short AppEngine::getCarMakeStringID(short c) const { return at(carTable.makeText, c, short(-1)); }
// For an unknown car the text and resource getters give -1, which no valid table index can equal.
short AppEngine::getCarDescriptionStringID(int c) const { return at(carTable.descriptionText, c, short(-1)); }
short AppEngine::getCarMeshChassisResID(int c) const { return at(carTable.chassisModel, c, short(-1)); }
short AppEngine::getCarTextureResID(int c) const { return at(carTable.bodyTexture, c, short(-1)); }
short AppEngine::getCarTextureBodykitResID(int c) const { return at(carTable.bodykitTexture, c, short(-1)); }
short AppEngine::getCarUnlockSector(int c) const { return at(carTable.unlockSector, c, short(-1)); }
short AppEngine::getCarUnlockEvent(int c) const { return at(carTable.unlockEvent, c, short(-1)); }
// Amounts fall back to 0 rather than -1, so an unknown car costs nothing and needs no points.
int AppEngine::getRequiredStylePointsForCar(int c) const { return at(carTable.requiredStylePoints, c, 0); }
int AppEngine::getCarPrice(int c) const { return at(carTable.price, c, 0); }
// True when at least one bit of the mask is set: flags 2 with mask 6 give true. A mask of 0 or an
// unknown car gives false.
bool AppEngine::getCarFlags(int c, int mask) const { return (at(carTable.flags, c, 0) & mask) != 0; }
int AppEngine::getCarDefaultColor(int c) const { return at(carTable.defaultColor, c, 0); }
int AppEngine::getCarDefaultWheelMeshId(int c) const { return at(carTable.defaultWheel, c, -1); }

// Stock and body kit cars have separate height tables, so pass the same bodyKit here and to
// getCarChassisYMaxF to get a matching pair.
int AppEngine::getCarChassisYMinF(int c, bool bodyKit) const {
  return at(bodyKit ? carTable.chassisYMinBodykit : carTable.chassisYMinStock, c, 0);
}

int AppEngine::getCarChassisYMaxF(int c, bool bodyKit) const {
  return at(bodyKit ? carTable.chassisYMaxBodykit : carTable.chassisYMaxStock, c, 0);
}

int AppEngine::getCarParamSteeringInc(int c) const { return at(carTable.steeringInc, c, 0); }
int AppEngine::getCarParamRollOffset(int c) const { return at(carTable.rollOffset, c, 0); }
int AppEngine::getCarParamRollSlope(int c) const { return at(carTable.rollSlope, c, 0); }
int AppEngine::getCarParamRollSteer(int c) const { return at(carTable.rollSteer, c, 0); }
signed char AppEngine::getCarNumGears(int c) const { return at(carTable.numGears, c, static_cast<signed char>(0)); }

// Two checked lookups in a row: an unknown car yields an empty array, in which no gear is found,
// so the result is 0. Gears count from 0.
int AppEngine::getCarGearAccel(int c, signed char g) const { return at(getCarGearAccelData(c), g, 0); }
int AppEngine::getCarGearMaxSpeed(int c, signed char g) const { return at(getCarGearMaxSpeedData(c), g, 0); }

// The whole gear row of one car, or an empty array for an unknown car. Check its length before
// indexing.
midp::array<int> AppEngine::getCarGearAccelData(int c) const {
  return at(carTable.gearAccel, c, midp::array<int>());
}
midp::array<int> AppEngine::getCarGearMaxSpeedData(int c) const {
  return at(carTable.gearMaxSpeed, c, midp::array<int>());
}
midp::array<int> AppEngine::getCarGearMinSpeedData(int c) const {
  return at(carTable.gearMinSpeed, c, midp::array<int>());
}

// Here -1 means no sound, since 0 could be a real id.
int AppEngine::getCarEngineSoundHi(int c) const { return at(carTable.engineSoundHi, c, -1); }
int AppEngine::getCarEngineSoundMed(int c) const { return at(carTable.engineSoundMed, c, -1); }
int AppEngine::getCarEngineSoundLo(int c) const { return at(carTable.engineSoundLo, c, -1); }

// ---- Sectors, events and cut-scenes ----

Sector* AppEngine::getSector(int s) const {
  // Never null: a bad index gives the engine's shared default sector. The cast takes away its
  // const, so callers must not write through the result unless they know the index is valid.
  return s >= 0 && s < sectors.length ? &sectors[s] : const_cast<Sector*>(&defaultSector);
}

Sector* AppEngine::getCurrentSector() const { return getSector(career.currentRaceSector); }

// Both indexes are checked, the sector first because the event array belongs to it. As with
// getSector, a bad pair gives a shared default that must not be changed.
Event* AppEngine::getEvent(int s, int e) const {
  if (s >= 0 && s < sectors.length) {
    const midp::array<Event>& events = sectors[s].events;
    if (e >= 0 && e < events.length) return &events[e];
  }
  return const_cast<Event*>(&defaultEvent);
}

Event* AppEngine::getCurrentEvent() const { return getEvent(career.currentRaceSector, career.currentRaceEvent); }

signed char AppEngine::getEventCount(int s) const {
  // The count is narrowed to signed char, so it holds up to 127 events; an unknown sector has 0.
  return s >= 0 && s < sectors.length ? static_cast<signed char>(sectors[s].events.length) : 0;
}

Cutscene* AppEngine::getEventCutscene(int s, int e, int k) const {
  Event* event = getEvent(s, e);
  // Comparing the address with defaultEvent is how a failed getEvent is recognised, as it returns
  // no null.
  if (event != &defaultEvent && k >= 0 && k < event->cutscenes.length) return &event->cutscenes[k];
  return const_cast<Cutscene*>(&defaultCutscene);
}

Cutscene* AppEngine::getCurrentEventCutscene(int k) const {
  return getEventCutscene(career.currentRaceSector, career.currentRaceEvent, k);
}

// An unknown type reads as not yet shown, and setEventTypeHintShown ignores it, so its hint would
// count as new each time.
bool AppEngine::getEventTypeHintShown(int type) const { return at(career.hintFlags, type, false); }

void AppEngine::setEventTypeHintShown(int type) {
  if (type >= 0 && type < career.hintFlags.length) career.hintFlags[type] = true;
}

// ---- Tracks, splines and track objects ----

int AppEngine::getTrackEnvironment() const { return at(trackTable.trackEnvironment, currentTrack, short(-1)); }

int AppEngine::getTrackEnvironmentResID() const {
  // Goes from the current track to its environment and from there to the resource. Without a valid
  // track the environment is -1, which fails the second check too, so the result is -1. The map,
  // sky dome and fog getters work the same way.
  return at(trackTable.environmentModel, getTrackEnvironment(), short(-1));
}

int AppEngine::getTrackEnvironmentMapResID() const {
  return at(trackTable.environmentMap, getTrackEnvironment(), short(-1));
}

int AppEngine::getTrackSkyDomeGeomResID() const {
  return at(trackTable.skyDomeModel, getTrackEnvironment(), short(-1));
}

int AppEngine::getTrackSkyDomeTextureResID() const {
  return at(trackTable.skyDomeTexture, getTrackEnvironment(), short(-1));
}

int AppEngine::getTrackFogColor() const { return at(trackTable.fogColor, getTrackEnvironment(), 0); }
// Indexed by the track itself, not by its environment: tracks can share an environment but have
// their own data.
int AppEngine::getTrackDataResID() const { return at(trackTable.trackDataResource, currentTrack, short(-1)); }
// Takes any track, unlike the getters above that use currentTrack.
int AppEngine::getTrackFlags(int t) const { return at(trackTable.trackFlags, t, static_cast<signed char>(0)); }
int AppEngine::getTrackDistance(int t) const { return at(trackTable.trackDistance, t, 0); }

// One array per node; an unknown spline gives an empty outer array, so a loop over its length does
// nothing.
midp::array<midp::array<int> > AppEngine::getSplineNodes(int i) const {
  return at(splineTable.nodes, i, midp::array<midp::array<int> >());
}

midp::array<int> AppEngine::getSplineBoundingBox(int i) const {
  return at(splineTable.boundingBoxes, i, midp::array<int>());
}

// Ids of track objects fall back to -1, while the flags and amounts below fall back to 0.
int AppEngine::getObjectCarType(int i) const { return at(objectTable.carType, i, short(-1)); }
int AppEngine::getObjectMesh(int i) const { return at(objectTable.model, i, short(-1)); }
int AppEngine::getObjectFlags(int i) const { return at(objectTable.flags, i, short(0)); }
int AppEngine::getObjectCost(int i) const { return at(objectTable.cost, i, short(0)); }
int AppEngine::getObjectWeight(int i) const { return at(objectTable.weight, i, 0); }
int AppEngine::getObjectHealthMultiplier(int i) const { return at(objectTable.healthMultiplier, i, 0); }
int AppEngine::getObjectColor(int i) const { return at(objectTable.color, i, 0); }

// "tracks.bin", "splines.bin" and "objects.bin": the five environments, the
// thirty event tracks (circuits and point-to-point tracks), the spline
// pieces the tracks' sections are laid from (RaceTracks.cpp), and one record
// per track-object type.

#include "Areas.h"
#include "DemoTracks.h"
#include "GameTables.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/generic/ResourceManager.h"

namespace demodata {

namespace {

constexpr int ONE = 0x10000;
constexpr int TRACK_COUNT = 30;
// Track flag the race reads: the cars circle, a lap ends where the distance wraps.
constexpr int kLapped = 1;

// The environment of each track's data file ("causeway_...", "hillside_...",
// "dockside_...", "bayside_...", "downtown_..."), in the order of the
// lookup table's rows 20-49, and whether it is point to point.
struct TrackKind {
  int environment;
  bool pointToPoint;
};
const TrackKind kTrackKinds[TRACK_COUNT] = {
    {4, false},  // downtown_tutorial
    {1, false},  // hillside_circuit
    {1, false},  // hillside_coptakeout
    {1, true},   // hillside_hwybattle
    {1, true},   // hillside_hotcar_chop
    {1, true},   // hillside_sprint
    {1, true},   // hillside_hotcar_mint
    {1, true},   // hillside_chasedown_cole
    {0, true},   // causeway_chasedown_vince
    {2, true},   // dockside_hotcar_versus
    {2, false},  // dockside_lapko
    {2, true},   // dockside_sprint
    {2, true},   // dockside_hotcar_decoy
    {2, false},  // dockside_coptakeout
    {2, false},  // dockside_bounty
    {2, false},  // dockside_circuit
    {0, true},   // causeway_hwybattle
    {3, true},   // bayside_hotcar_hornet
    {3, false},  // bayside_circuit
    {3, false},  // bayside_bounty
    {4, false},  // downtown_lapko
    {3, true},   // bayside_chasedown_rook
    {4, true},   // downtown_chasedown_dex
    {3, true},   // bayside_hotcar_betrayed
    {3, true},   // bayside_chasedown_jett
    {0, false},  // causeway_driftmode
    {4, false},  // downtown_driftmode
    {1, false},  // hillside_driftmode
    {2, false},  // dockside_driftmode
    {3, false},  // bayside_driftmode
};

// Object types the demo's track files place; every other type has flag 32.
bool placed(int type) {
  switch (type) {
    case 7: case 8: case 11: case 19: case 20: case 21: case 28: case 40:
      return true;
    default:
      return false;
  }
}

DemoObject object(int type) {
  DemoObject o{-1, -1, 0, 0, ONE, ONE, 0x808080};
  if (type == 11 || type == 12) {  // cops
    o.carType = 20;
    o.cost = 1000;
    o.weight = ONE + ONE / 2;
    o.color = 0x2030C0;
  } else if (type >= 13 && type <= 18) {  // attackers, in the cars the lookups offer
    static const int kAttackers[6] = {2, 4, 10, 11, 18, 2};
    o.carType = kAttackers[type - 13];
    o.cost = 750;
    o.weight = ONE + ONE / 4;
    o.color = 0xC03020;
  } else if (type == 7 || type == 8) {  // parked cars
    o.carType = type == 7 ? 10 : 18;
    o.cost = 500;
    o.color = type == 7 ? 0x3060A0 : 0x909090;
  } else if (type >= 5 && type <= 9) {  // civilians
    o.cost = 250;
    o.color = 0xA0A0A0;
  } else if ((type >= 19 && type <= 41) || type == 43 || type == 44) {
    // Obstacles and the effect: the root objects of "objects.m3g" in turn.
    const int k = type <= 41 ? type - 19 : type - 43 + 23;
    o.model = 256 + k;
    o.flags = type == 43 ? 0 : 1;
    o.cost = 100 + 20 * k;
    o.weight = ONE / 5 + k * (ONE / 10);
    o.healthMultiplier = type == 43 ? 0 : ONE / 2;
    o.color = 0x402000 + k * 0x000804;
  }
  // The placed obstacles, from the cone to the road block.
  struct Placed {
    int type, weight, cost;
  };
  static constexpr Placed kPlaced[] = {
      {28, ONE / 10, 50}, {40, 3 * ONE / 10, 100}, {20, ONE / 2, 150}, {21, 8 * ONE / 10, 250}, {19, ONE, 500}};
  for (const Placed& p : kPlaced)
    if (p.type == type) {
      o.weight = p.weight;
      o.cost = p.cost;
    }
  // Placed cars: once per race, not in a takedown or a chase.
  if (type == 7 || type == 8 || type == 11 || type == 12) o.flags |= 4;
  if (!placed(type)) o.flags |= 32;
  return o;
}

}  // namespace

const std::vector<DemoEnvironment>& demoEnvironments() {
  static const std::vector<DemoEnvironment> list = [] {
    static const int kFog[5] = {0x203048, 0x304020, 0x282830, 0x183850, 0x302020};
    std::vector<DemoEnvironment> v;
    const auto& t = ResourceManager::TRACK_LOOKUPS;
    // The lookup rows are (skyline texture, model, sky dome, environment map).
    for (int e = 0; e < 5; ++e) v.push_back({t[4 * e + 1], t[4 * e + 3], t[4 * e + 2], t[4 * e], kFog[e]});
    return v;
  }();
  return list;
}

const std::vector<DemoTrackRecord>& demoTrackRecords() {
  static const std::vector<DemoTrackRecord> list = [] {
    std::vector<DemoTrackRecord> v;
    for (int t = 0; t < TRACK_COUNT; ++t) {
      const TrackKind& k = kTrackKinds[t];
      v.push_back({k.environment, ResourceManager::TRACK_LOOKUPS[20 + t],
                   k.pointToPoint ? TrackTable::FLAG_POINT_TO_POINT : kLapped, k.pointToPoint ? 1100 : 1800});
    }
    return v;
  }();
  return list;
}

const std::vector<DemoObject>& demoObjects() {
  static const std::vector<DemoObject> list = [] {
    std::vector<DemoObject> v;
    for (int type = 0; type < DEMO_OBJECT_TYPES; ++type) v.push_back(object(type));
    return v;
  }();
  return list;
}

bool writeTracks(const Bundle& bundle) {
  const auto& lookups = ResourceManager::TRACK_LOOKUPS;
  TrackFileWriter tracks;
  for (const DemoEnvironment& e : demoEnvironments()) {
    TrackFileWriter::Environment r{lookupIndex(lookups, e.model, "environment model"),
                                   lookupIndex(lookups, e.map, "environment map"),
                                   lookupIndex(lookups, e.skyDome, "sky dome"),
                                   lookupIndex(lookups, e.skyTexture, "sky texture"), e.fogColor};
    if (r.modelIndex < 0 || r.mapIndex < 0 || r.skyDomeIndex < 0 || r.skyTextureIndex < 0) return false;
    tracks.addEnvironment(r);
  }
  for (const DemoTrackRecord& t : demoTrackRecords()) {
    const int data = lookupIndex(lookups, t.dataResource, "track data file");
    if (data < 0) return false;
    tracks.addTrack({t.environment, data, t.flags, t.distance});
  }

  SplineFileWriter splines;
  for (const DemoSpline& s : demoSplines()) {
    std::vector<SplineFileWriter::Node> nodes;
    for (const std::vector<int>& n : s.nodes) nodes.push_back({n[0], n[1], n[2], n[3]});
    splines.addSpline(s.box, nodes);
  }

  ObjectFileWriter objects;
  for (const DemoObject& o : demoObjects()) {
    const int car = lookupIndex(ResourceManager::OBJECT_LOOKUPS, o.carType, "object car type");
    const int model = lookupIndex(ResourceManager::OBJECT_LOOKUPS, o.model, "object model");
    if (car < 0 || model < 0) return false;
    objects.add({car, model, o.flags, o.cost, o.weight, o.healthMultiplier, o.color});
  }

  return bundle.writeResource(TrackTable::RESOURCE_ID, tracks.toByteArray()) &&
         bundle.writeResource(SplineTable::RESOURCE_ID, splines.toByteArray()) &&
         bundle.writeResource(ObjectTable::RESOURCE_ID, objects.toByteArray());
}

}  // namespace demodata

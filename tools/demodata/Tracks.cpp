// "tracks.bin", "splines.bin" and "objects.bin": the five environments, the
// thirty event tracks (circuits and point-to-point tracks), one spline per
// track from the demo circuit or sprint, and one record per track-object
// type.
#include <algorithm>
#include <climits>

#include "Areas.h"
#include "DemoTracks.h"
#include "GameTables.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/generic/ResourceManager.h"

namespace demodata {

namespace {

constexpr int ONE = 0x10000;
constexpr int TRACK_COUNT = 30;
// A spline's node count is a signed byte.
constexpr size_t MAX_SPLINE_NODES = 127;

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

DemoSpline splineOf(const DemoTrack& track) {
  DemoSpline s{{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {}};
  const size_t n = track.nodes.size();
  const size_t stride = (n + MAX_SPLINE_NODES - 1) / MAX_SPLINE_NODES;
  for (size_t i = 0; i < n; i += stride) {
    const TrackNode& node = track.nodes[i];
    s.nodes.push_back({node.x, node.y, node.z, node.cornerRating});
    s.box[0] = std::min(s.box[0], node.x);
    s.box[1] = std::min(s.box[1], node.z);
    s.box[2] = std::max(s.box[2], node.x);
    s.box[3] = std::max(s.box[3], node.z);
  }
  return s;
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
                   k.pointToPoint ? TrackTable::FLAG_POINT_TO_POINT : 0, k.pointToPoint ? 1100 : 1800});
    }
    return v;
  }();
  return list;
}

const std::vector<DemoSpline>& demoSplines() {
  static const std::vector<DemoSpline> list = [] {
    const DemoSpline circuit = splineOf(demoCircuit());
    const DemoSpline sprint = splineOf(demoSprint());
    std::vector<DemoSpline> v;
    for (int t = 0; t < TRACK_COUNT; ++t) v.push_back(kTrackKinds[t].pointToPoint ? sprint : circuit);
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

// The track of one race: the sections of the event's track-data file built
// from the meshes of the district's world, the race spline through every
// section's piece, the sections' ground rectangles, the object placements
// in spline coordinates and the race's start and finish.
#include <cstdio>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/race/TrackDataFile.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/generic/BoundingRectangle.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/World.h"

namespace {

// 1.0 in 16.16 fixed point, the form in which coordinates and scales are handed to the transforms
// here.
constexpr int ONE = 0x10000;

// Lighting bits a section takes from the kinds of its meshes.
int lightingBitsOf(int kind) {
  // loadTrack ORs these values over all meshes of a section, so bits shared by two kinds are
  // simply kept: kinds 24 and 112 together give 0x401 | 0x88 = 0x489. A kind without a case adds
  // nothing.
  switch (kind) {
    case 0: return 0x10400;
    case 3: return 0x800;
    case 24: return 0x401;
    case 38: return 0x4800;
    case 48: return 0x2400;
    case 51: return 0x800;
    case 54: return 0x10800;
    case 61: return 0x20000;
    case 68: return 0x8400;
    case 92: return 0x201;
    case 106: return 0x11000;
    case 112: return 0x88;
    case 114: return 0x82;
    case 116: return 0x80;
    case 118: return 0x90;
    case 143: return 0x84;
    case 145: return 0x9000;
    case 159: return 0x20;
    case 207: case 237: case 248: return 0x201;
    case 389: return 0x108;
    case 392: return 0x102;
    case 394: return 0x100;
    case 396: return 0x110;
    case 503: case 515: case 523: return 0x201;
    case 536: return 0x48;
    case 539: return 0x40;
    case 541: return 0x50;
    default: return 0;
  }
}

// The mesh a section takes from child `index` of the world: that child's
// first child; null when there is none.
m3g::Mesh* sectionMeshAt(m3g::World* world, int index) {
  // A bad index gives null instead of reaching getChild. The checking pass of loadTrack relies on
  // that null to refuse the track.
  if (index < 0 || index >= world->getChildCount()) return nullptr;
  auto* holder = m3g::m3g_cast<m3g::Group>(world->getChild(index));
  if (!holder || holder->getChildCount() == 0) return nullptr;
  return m3g::m3g_cast<m3g::Mesh>(holder->getChild(0));
}

// Section transform: moved, then stretched (and mirrored), then turned.
void sectionTransform(m3g::Transform& m, const TrackDataFile::Section& s) {
  // Each post call multiplies on the right, so a point of the piece meets these steps in reverse:
  // it is turned about the piece's own origin, then stretched along the world's x and z, and last
  // moved to the section's place. Changing the order would scale the position or mirror along a
  // turned axis.
  m.setIdentity();
  m.postTranslate(s.x, 0.0f, s.z);
  // Flag bit 0 mirrors the section in x. The same bit negates the rating of its spline nodes in
  // loadTrack, so the two must change together.
  const int sx = (s.flags & 1) ? -SceneGame::SECTION_STRETCH : SceneGame::SECTION_STRETCH;
  m.postScalex(sx, ONE, SceneGame::SECTION_STRETCH);
  // A whole yaw becomes 16.16 with its sign turned: 90 is passed as -5898240, a turn of -90 about
  // the y axis.
  m.postRotatex(-s.yaw * ONE, 0, ONE, 0);
}

}  // namespace

// Works in two halves. Up to the refusal branch only locals are filled, so a bad file leaves the
// former track members as they were and just sets trackRefused. After that branch the old track is
// replaced without further checks, relying on what the first half has proved.
void SceneGame::loadTrack(int trackDataResId, int environmentResId) {
  ResourceManager& res = engine->resourceManager;
  // The name serves the refusal message alone; a null or empty one is replaced by the resource id.
  const char* fileName = ResourceManager::getFileName(trackDataResId);
  std::string name = fileName && *fileName ? fileName : "track data " + std::to_string(trackDataResId);

  midp::array<m3g::Object3D*> roots = res.loadM3GFile(environmentResId);
  m3g::World* world = nullptr;
  for (int i = 0; i < roots.length; ++i) {
    if (!world) world = m3g::m3g_cast<m3g::World>(roots[i]);
    // The first world found keeps its reference until its meshes have been duplicated. Other roots
    // are given back at once, a second world among them.
    if (roots[i] != world) midp::releaseRef(roots[i]);
  }

  TrackDataFile file;
  std::string fault;
  // The reader takes the stream over.
  bool ok = readTrackDataFile(res.loadBinaryFile(trackDataResId), file, &fault);

  // Everything the file names must be there before anything is built.
  if (ok && !world) {
    ok = false;
    fault = "the district's file holds no world";
  }
  int nodes = 0;
  for (size_t i = 0; ok && i < file.sections.size(); ++i) {
    const TrackDataFile::Section& s = file.sections[i];
    char line[96];
    // The id's range is tested before the box is asked for, and a box needs four entries because
    // b[0] to b[3] are read when the ground rectangle is made.
    if (s.splineId < 0 || s.splineId >= engine->splineTable.count() || engine->getSplineBoundingBox(s.splineId).length < 4) {
      std::snprintf(line, sizeof line, "section %d: spline %d is unknown", static_cast<int>(i), s.splineId);
      fault = line;
      ok = false;
      break;
    }
    nodes += engine->getSplineNodes(s.splineId).length;
    if (nodes > NonUniformSpline::MAX_NODES) {
      std::snprintf(line, sizeof line, "more than %d spline nodes", NonUniformSpline::MAX_NODES);
      fault = line;
      ok = false;
      break;
    }
    // The break below leaves only this mesh loop; the ok in the outer loop's condition then ends
    // the pass over the sections.
    for (const TrackDataFile::Mesh& m : s.meshes)
      if (!sectionMeshAt(world, m.childIndex)) {
        std::snprintf(line, sizeof line, "section %d: world child %d holds no mesh", static_cast<int>(i), m.childIndex);
        fault = line;
        ok = false;
        break;
      }
  }
  const bool pointToPoint = (trackFlags & 2) != 0;
  // An open track takes its race distances from these two placements, so both must exist before
  // anything is built. A closed one needs neither.
  if (ok && pointToPoint) {
    bool start = false, finish = false;
    for (const TrackDataFile::Placement& p : file.placements) {
      start |= p.type == TRACK_START_TYPE;
      finish |= p.type == TRACK_FINISH_TYPE;
    }
    if (!start || !finish) {
      ok = false;
      fault = "the open track has no start or no finish";
    }
  }
  // The pieces laid out must make a spline: tried on a scratch one first.
  struct Node {
    int x, y, z, rating, flags, lighting, section;
  };
  // Nodes already in world space, worked out once and then added twice: to the scratch spline as a
  // trial and to the real one after the checks.
  std::vector<Node> laid;
  m3g::Transform m;
  midp::array<int> v(4);
  for (size_t i = 0; ok && i < file.sections.size(); ++i) {
    const TrackDataFile::Section& s = file.sections[i];
    sectionTransform(m, s);
    int lighting = 0;
    for (const TrackDataFile::Mesh& k : s.meshes) lighting |= lightingBitsOf(k.kind);
    const midp::array<midp::array<int> > piece = engine->getSplineNodes(s.splineId);
    for (int n = 0; n < piece.length; ++n) {
      if (piece[n].length < 4) continue;
      v[0] = piece[n][0];
      v[1] = piece[n][1];
      v[2] = piece[n][2];
      // With w at one the section's translation takes part in the product. The vector is
      // transformed in place, so it is filled afresh for each node.
      v[3] = ONE;
      AppEngine::transformx(&m, v);
      const int rating = (s.flags & 1) ? -piece[n][3] : piece[n][3];
      laid.push_back({v[0], v[1], v[2], rating, s.flags, lighting, static_cast<int>(i)});
    }
  }
  if (ok) {
    auto* scratch = new NonUniformSpline();
    // This reference is the one that releaseRef gives back after the trial.
    scratch->_incRef();
    for (const Node& n : laid) scratch->addNode(n.x, n.y, n.z, n.rating, n.flags, n.lighting, n.section);
    scratch->buildSpline(!pointToPoint);
    // Comparing the counts also catches a node that the spline did not take, not just a failed
    // build.
    if (!scratch->isBuilt() || scratch->getNodeCount() != static_cast<int>(laid.size())) {
      ok = false;
      fault = "its pieces do not make a spline";
    }
    midp::releaseRef(scratch);
  }
  if (!ok) {
    midp::System::println(("SceneGame: " + name + " is refused: " + fault).c_str());
    trackRefused = true;
    midp::releaseRef(world);
    return;
  }

  numTrackSections = static_cast<signed char>(file.sections.size());
  // The old root is detached before its reference is dropped. Without a raceWorld the new root is
  // still kept in trackRoot, but joined to nothing here.
  if (raceWorld && trackRoot) raceWorld->removeChild(trackRoot);
  midp::releaseRef(trackRoot);
  auto* root = new m3g::Group();
  midp::setRef(trackRoot, root);
  if (raceWorld) raceWorld->addChild(root);
  // Groups are reference counted while rectangles are owned outright, hence release for one and
  // delete for the other. Both must happen before the arrays are replaced, or the pointers would
  // be lost.
  for (int i = 0; i < trackSectionGroups.length; ++i) midp::releaseRef(trackSectionGroups[i]);
  for (int i = 0; i < trackSectionBounds.length; ++i) delete trackSectionBounds[i];
  trackSectionGroups = midp::array<m3g::Group*>(numTrackSections);
  trackSectionBounds = midp::array<BoundingRectangle*>(numTrackSections);

  // Same nodes, same order and, further down, the same closing flag as in the trial, so its result
  // holds for this spline too.
  for (const Node& n : laid) spline->addNode(n.x, n.y, n.z, n.rating, n.flags, n.lighting, n.section);
  for (int i = 0; i < numTrackSections; ++i) {
    const TrackDataFile::Section& s = file.sections[i];
    sectionTransform(m, s);
    auto* group = new m3g::Group();
    group->setTransform(&m);
    // Sections must start hidden: updateTrackVisibility calls showTrackSection only when a group
    // changes from hidden to shown, so one enabled here would never get its objects on first
    // sight.
    group->setRenderingEnable(false);

    for (const TrackDataFile::Mesh& k : s.meshes) {
      // The lookup cannot give null here, since the checking pass has tried every child index of
      // every section.
      auto* mesh = static_cast<m3g::Mesh*>(sectionMeshAt(world, k.childIndex)->duplicate());
      m3g::Appearance* look = mesh->getAppearance(0);
      m3g::CompositingMode* mode = look ? look->getCompositingMode() : nullptr;
      // Layers are drawn in ascending order, so alpha meshes (4) come after those on lower layers
      // and additive ones (10) after both. Additive meshes test depth but do not write it, so they
      // hide nothing drawn later.
      if (mode && mode->getBlending() == m3g::CompositingMode::ALPHA_ADD) {
        mode->setDepthTestEnable(true);
        mode->setDepthWriteEnable(false);
        look->setLayer(10);
      } else if (mode && mode->getBlending() == m3g::CompositingMode::ALPHA) {
        look->setLayer(4);
      }
      AppEngine::setScalex(mesh, SCALE_TENTH);
      AppEngine::helperCommitMesh(mesh);
      group->addChild(mesh);  // a duplicate starts unreferenced: the group holds it
    }
    root->addChild(group);
    // A second reference beside the root's, which is why a reload releases each entry itself.
    midp::setRef(trackSectionGroups[i], group);


    const midp::array<int> b = engine->getSplineBoundingBox(s.splineId);
    auto* rect = new BoundingRectangle();
    // The box holds x in b[0] and b[2], z in b[1] and b[3]. All four corners are transformed and
    // the extremes taken afterwards, because turning or mirroring can swap which corner is
    // smallest. For a turned piece the rectangle encloses it and may be larger than it.
    const int corners[4][2] = {{b[0], b[1]}, {b[0], b[3]}, {b[2], b[1]}, {b[2], b[3]}};
    for (int c = 0; c < 4; ++c) {
      v[0] = corners[c][0];
      v[1] = 0;
      v[2] = corners[c][1];
      v[3] = ONE;
      AppEngine::transformx(&m, v);
      if (c == 0 || v[0] < rect->minX) rect->minX = v[0];
      if (c == 0 || v[2] < rect->minZ) rect->minZ = v[2];
      if (c == 0 || v[0] > rect->maxX) rect->maxX = v[0];
      if (c == 0 || v[2] > rect->maxZ) rect->maxZ = v[2];
    }
    trackSectionBounds[i] = rect;
  }
  midp::releaseRef(world);
  spline->buildSpline(!pointToPoint);

  const int count = static_cast<int>(file.placements.size());
  // Parallel arrays sharing the placement's index in the file; showTrackSection gives that index
  // to the object as its ref id.
  placementLateral = midp::array<int>(count);
  placementDistance = midp::array<int>(count);
  placementYaw = midp::array<short>(count);
  placementSection = midp::array<short>(count);
  placementType = midp::array<signed char>(count);
  placementUsed = midp::array<bool>(count);
  midp::array<int> out(2);
  for (int j = 0; j < count; ++j) {
    const TrackDataFile::Placement& p = file.placements[j];
    int section = -1;
    // Edges count as inside, and where rectangles overlap the lowest section wins: a point in both
    // 3 and 4 belongs to 3.
    for (int i = 0; i < numTrackSections && section < 0; ++i) {
      const BoundingRectangle* r = trackSectionBounds[i];
      if (r->minX <= p.x && p.x <= r->maxX && r->minZ <= p.z && p.z <= r->maxZ) section = i;
    }
    // The placement is kept with section -1, so indices stay aligned, but showTrackSection never
    // makes it because it is called with sections from 0 up.
    if (section < 0) {
      char line[160];
      std::snprintf(line, sizeof line, "object outside bounding box: index, refType, section, x, z: %d, %d, %d, %d, %d", j,
                    p.type, section, p.x >> 16, p.z >> 16);
      midp::System::println(line);
    }
    out[0] = out[1] = 0;
    spline->coordWorldToSpline(out, p.x, p.z, section);
    placementLateral[j] = out[0];
    placementDistance[j] = out[1];
    placementYaw[j] = static_cast<short>(p.yaw);
    placementSection[j] = static_cast<short>(section);
    placementType[j] = static_cast<signed char>(p.type);
    placementUsed[j] = false;
  }

  if (pointToPoint) {
    raceStartDistance = raceEndDistance = -1;
    // Counting down lets the lowest index win when a type occurs twice: with starts at 7 and 2,
    // the one at 2 is stored last.
    for (int j = count - 1; j >= 0; --j) {
      if (placementType[j] == TRACK_START_TYPE) raceStartDistance = placementDistance[j];
      if (placementType[j] == TRACK_FINISH_TYPE) raceEndDistance = placementDistance[j];
    }
    raceLaps = 1;
  } else {
    raceStartDistance = 0;
    // An end equal to the spline's full length also tells showTrackSection to make no separate
    // finish line.
    raceEndDistance = spline->getMaxDistance();
  }
  numFlag4Placements = 0;
  for (int j = 0; j < count; ++j)
    if (engine->getObjectFlags(placementType[j]) & 4) ++numFlag4Placements;
}

/*
 * Reads the track, spline and object files into tables of parallel arrays, writes the same
 * layouts, and picks the cache flags for a resource id. Each reader fills a local table through
 * one datafile::Reader and hands it over only when the file was read whole; otherwise the caller's
 * table is replaced by an empty one. Lookup indices become resource ids on reading, while the
 * writers emit them as given, so each reader and its writer have to agree field by field.
 */
#include "iphone/common/engine/TrackData.h"

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/DataFile.h"
#include "iphone/generic/BigEndianWriter.h"
#include "iphone/generic/ResourceManager.h"

using datafile::unsignedEntry;

bool readTrackData(midp::InputStream* stream, TrackTable& tracks) {
  datafile::Reader in(stream);
  const auto& lookups = ResourceManager::TRACK_LOOKUPS;
  TrackTable t;
  const int e = in.count8();
  t.environmentModel = midp::array<short>(e);
  t.environmentMap = midp::array<short>(e);
  t.skyDomeModel = midp::array<short>(e);
  t.skyDomeTexture = midp::array<short>(e);
  t.fogColor = midp::array<int>(e);
  for (int i = 0; i < e && in.ok(); ++i) {
    // An index outside the lookup table gives 0xFFFF, which is -1 once in the short.
    t.environmentModel[i] = static_cast<short>(unsignedEntry(lookups, in.u16()));
    t.environmentMap[i] = static_cast<short>(unsignedEntry(lookups, in.u16()));
    t.skyDomeModel[i] = static_cast<short>(unsignedEntry(lookups, in.u16()));
    t.skyDomeTexture[i] = static_cast<short>(unsignedEntry(lookups, in.u16()));
    t.fogColor[i] = in.s32();
  }
  const int n = in.count8();
  t.trackEnvironment = midp::array<short>(n);
  t.trackDataResource = midp::array<short>(n);
  t.trackFlags = midp::array<signed char>(n);
  t.trackDistance = midp::array<int>(n);
  for (int i = 0; i < n && in.ok(); ++i) {
    // A plain byte from 0 to 255, not an index into the lookup table like the resource below it.
    t.trackEnvironment[i] = static_cast<short>(in.u8());
    t.trackDataResource[i] = static_cast<short>(unsignedEntry(lookups, in.u16()));
    t.trackFlags[i] = static_cast<signed char>(in.s8());
    t.trackDistance[i] = in.s32();
  }
  in.close();
  tracks = in.ok() ? t : TrackTable();
  return in.ok();
}

bool readSplineData(midp::InputStream* stream, SplineTable& splines) {
  datafile::Reader in(stream);
  SplineTable t;
  const int s = in.count8();
  t.boundingBoxes = midp::array2D<int>(s, 4);
  t.nodes = midp::array<midp::array<midp::array<int> > >(s);
  for (int i = 0; i < s && in.ok(); ++i) {
    for (int k = 0; k < 4; ++k) t.boundingBoxes[i][k] = in.s32();
    const int n = in.count8();
    // One row of four per node: x, y, z and the corner rating, the last a signed byte widened to
    // int.
    midp::array<midp::array<int> > nodes = midp::array2D<int>(n, 4);
    for (int j = 0; j < n && in.ok(); ++j) {
      nodes[j][0] = in.s32();
      nodes[j][1] = in.s32();
      nodes[j][2] = in.s32();
      nodes[j][3] = in.s8();
    }
    t.nodes[i] = nodes;
  }
  // Read whole before the tables are swapped in.
  splines = in.ok() ? t : SplineTable();
  return in.ok();
}

bool readObjectData(midp::InputStream* stream, ObjectTable& objects) {
  datafile::Reader in(stream);
  const auto& lookups = ResourceManager::OBJECT_LOOKUPS;
  ObjectTable t;
  const int n = in.count8();
  t.carType = midp::array<short>(n);
  t.model = midp::array<short>(n);
  t.flags = midp::array<short>(n);
  t.cost = midp::array<short>(n);
  t.weight = midp::array<int>(n);
  t.healthMultiplier = midp::array<int>(n);
  t.color = midp::array<int>(n);
  for (int i = 0; i < n && in.ok(); ++i) {
    t.carType[i] = static_cast<short>(unsignedEntry(lookups, in.s16()));
    t.model[i] = static_cast<short>(unsignedEntry(lookups, in.s16()));
    // The signed byte keeps its sign in the short: 0x80 becomes -128, so the upper bits are set as
    // well.
    t.flags[i] = static_cast<short>(in.s8());
    t.cost[i] = static_cast<short>(in.s16());
    t.weight[i] = in.s32();
    t.healthMultiplier[i] = in.s32();
    // The top byte is forced to 0xFF whatever the file holds: 0x00336699 becomes 0xFF336699. The
    // OR is done unsigned because the mask does not fit a signed int.
    t.color[i] = static_cast<int>(static_cast<unsigned>(in.s32()) | 0xFF000000u);
  }
  in.close();
  objects = in.ok() ? t : ObjectTable();
  return in.ok();
}

// The first match wins: the fixed ids, then the cars' body textures, then their bodykit textures,
// then the files that own their chassis models, and 3 for the rest. An id that is both a body
// texture and a chassis owner therefore gets 1, not 2.
int cacheFlagsFor(const CarTable& cars, int id) {
  switch (id) {
    case 5:    // "animrig_car.m3g"
    case 44:   // "fx.m3g"
    case 57:   // "objects.m3g"
    case 111:  // "texture_civilian_and_cop_mastertexture.m3g"
    case 326:  // "texture_wheels_01.m3g"
    case 327:  // "texture_wheels_02.m3g"
    case 341:  // "wheels.m3g"
      return ResourceManager::CACHE_PERSISTENT;
    default:
      break;
  }
  const int n = cars.count();
  for (int c = 0; c < n; ++c)
    if (cars.bodyTexture[c] == id) return 1;
  for (int c = 0; c < n; ++c)
    if (cars.bodykitTexture[c] == id) return 1;
  // The id is compared with the merged file that getMergedM3GOwner names for the chassis model,
  // not with the model's own id.
  for (int c = 0; c < n; ++c)
    if (ResourceManager::getMergedM3GOwner(cars.chassisModel[c]) == id) return 2;
  return 3;
}

midp::array<signed char> TrackFileWriter::toByteArray() const {
  BigEndianWriter out;
  // The readers take each count as a signed byte, so at most 127 entries can be read back; 128
  // would come back negative and fail the file.
  out.u8(static_cast<int>(m_environments.size()));
  for (const Environment& e : m_environments) {
    out.u16(e.modelIndex);
    out.u16(e.mapIndex);
    out.u16(e.skyDomeIndex);
    out.u16(e.skyTextureIndex);
    out.u32(e.fogColor);
  }
  out.u8(static_cast<int>(m_tracks.size()));
  for (const Track& t : m_tracks) {
    out.u8(t.environment);
    out.u16(t.dataIndex);
    out.u8(t.flags);
    out.u32(t.distance);
  }
  return out.toByteArray();
}

// Splines are written in the order of these calls, so the first one added is index 0 in the table
// read back.
void SplineFileWriter::addSpline(const int (&boundingBox)[4], const std::vector<Node>& nodes) {
  Spline s{{boundingBox[0], boundingBox[1], boundingBox[2], boundingBox[3]}, nodes};
  m_splines.push_back(s);
}

midp::array<signed char> SplineFileWriter::toByteArray() const {
  BigEndianWriter out;
  out.u8(static_cast<int>(m_splines.size()));
  for (const Spline& s : m_splines) {
    for (int v : s.box) out.u32(v);
    out.u8(static_cast<int>(s.nodes.size()));
    for (const Node& n : s.nodes) {
      out.u32(n.x);
      out.u32(n.y);
      out.u32(n.z);
      // One byte, read back signed: ratings from -128 to 127 survive, while 200 would return as
      // -56.
      out.u8(n.cornerRating);
    }
  }
  return out.toByteArray();
}

midp::array<signed char> ObjectFileWriter::toByteArray() const {
  BigEndianWriter out;
  out.u8(static_cast<int>(m_objects.size()));
  for (const Object& o : m_objects) {
    // An index of -1 is stored as 0xFFFF and read back as -1, which lies outside the lookup table
    // and so means none.
    out.u16(o.carTypeIndex);
    out.u16(o.modelIndex);
    out.u8(o.flags);
    out.u16(o.cost);
    out.u32(o.weight);
    out.u32(o.healthMultiplier);
    // Written as given, but readObjectData sets the top byte to 0xFF, so another value there does
    // not survive a round trip.
    out.u32(o.color);
  }
  return out.toByteArray();
}

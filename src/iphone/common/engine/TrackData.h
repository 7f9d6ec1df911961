// The places the game races in: the environments and tracks of "tracks.bin",
// the track splines of "splines.bin" and the track-object types of
// "objects.bin", with their readers, writers of the same formats and the
// cache group of every resource.
#pragma once

#include <vector>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

struct CarTable;

struct TrackTable {
  static constexpr int RESOURCE_ID = 538;  // "tracks.bin"
  // Track flag: point to point (the spline is open).
  static constexpr int FLAG_POINT_TO_POINT = 2;

  int environmentCount() const { return environmentModel.length; }
  int trackCount() const { return trackEnvironment.length; }

  // Per environment.
  midp::array<short> environmentModel;
  midp::array<short> environmentMap;
  midp::array<short> skyDomeModel;    // merged id
  midp::array<short> skyDomeTexture;
  midp::array<int> fogColor;          // as stored
  // Per track.
  midp::array<short> trackEnvironment;
  midp::array<short> trackDataResource;
  midp::array<signed char> trackFlags;
  midp::array<int> trackDistance;
};

struct SplineTable {
  static constexpr int RESOURCE_ID = 64;  // "splines.bin"

  int count() const { return boundingBoxes.length; }

  // Row i: minimum x, minimum z, maximum x, maximum z of spline i (16.16).
  midp::array<midp::array<int> > boundingBoxes;
  // Entry i: one row per node of spline i: x, y, z (16.16), corner rating.
  midp::array<midp::array<midp::array<int> > > nodes;
};

struct ObjectTable {
  static constexpr int RESOURCE_ID = 56;  // "objects.bin"

  int count() const { return carType.length; }

  midp::array<short> carType;
  midp::array<short> model;  // merged id
  midp::array<short> flags;
  midp::array<short> cost;
  midp::array<int> weight;
  midp::array<int> healthMultiplier;
  midp::array<int> color;  // alpha 0xFF
};

// Each reads its whole file from a stream (referenced for the call): true
// with the tables replaced, false on a null stream, a negative count or a
// short read, with the tables empty.
bool readTrackData(midp::InputStream* stream, TrackTable& tracks);
bool readSplineData(midp::InputStream* stream, SplineTable& splines);
bool readObjectData(midp::InputStream* stream, ObjectTable& objects);

// The cache flags of a resource: 16 (persistent) for the shared car and
// effect files, 1 for a car's body or body-kit texture, 2 for the merged
// file owning a car's chassis id, else 3.
int cacheFlagsFor(const CarTable& cars, int resourceId);

// Writers; indices are stored as given, values in their low bits.
class TrackFileWriter {
 public:
  struct Environment {
    int modelIndex, mapIndex, skyDomeIndex, skyTextureIndex;  // TRACK_LOOKUPS
    int fogColor;
  };
  struct Track {
    int environment;  // u8
    int dataIndex;    // TRACK_LOOKUPS
    int flags;
    int distance;
  };
  void addEnvironment(const Environment& e) { m_environments.push_back(e); }
  void addTrack(const Track& t) { m_tracks.push_back(t); }
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<Environment> m_environments;
  std::vector<Track> m_tracks;
};

class SplineFileWriter {
 public:
  struct Node {
    int x, y, z, cornerRating;
  };
  void addSpline(const int (&boundingBox)[4], const std::vector<Node>& nodes);
  midp::array<signed char> toByteArray() const;

 private:
  struct Spline {
    int box[4];
    std::vector<Node> nodes;
  };
  std::vector<Spline> m_splines;
};

class ObjectFileWriter {
 public:
  struct Object {
    int carTypeIndex;  // OBJECT_LOOKUPS
    int modelIndex;    // OBJECT_LOOKUPS
    int flags;
    int cost;
    int weight;
    int healthMultiplier;
    int color;
  };
  void add(const Object& o) { m_objects.push_back(o); }
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<Object> m_objects;
};

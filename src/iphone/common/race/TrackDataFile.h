// An event's track-data file: its sections (origin, yaw, flags, spline piece
// and meshes of the district's world) and its object placements, big-endian
// with no header. The reader resolves the stored keys through the section
// lookup table and refuses a file it cannot read whole; the writer stores
// keys and counts as given, so tests can also write damaged files.
#pragma once

#include <string>
#include <vector>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

struct TrackDataFile {
  static constexpr int MAX_SECTIONS = 127;

  struct Mesh {
    int kind;        // table value of the kind key (signed 16-bit)
    int childIndex;  // child of the district's world
  };
  struct Section {
    float x = 0.0f, z = 0.0f;  // world origin
    int yaw = 0;               // whole degrees, applied negated
    int flags = 0;             // bit 0 mirrored; the nodes' flags word
    int splineId = 0;          // table value of the spline key
    std::vector<Mesh> meshes;
  };
  struct Placement {
    int x = 0, z = 0;  // world, 16.16
    int yaw = 0;       // whole degrees
    int type = 0;      // low 8 bits of the table value of the type key
  };

  std::vector<Section> sections;
  std::vector<Placement> placements;
};

// Reads a whole track-data file from a stream (referenced for the call).
// False, with the fault in `fault` and `out` left empty, on a null stream,
// a short read, a section count of 0 or above 127, a section origin that is
// not a finite number or a key outside the lookup table.
bool readTrackDataFile(midp::InputStream* stream, TrackDataFile& out, std::string* fault);

class TrackDataWriter {
 public:
  struct Mesh {
    int kindKey;
    int childIndex;
  };
  struct Section {
    float x, z;
    int yaw, flags, splineKey;
    std::vector<Mesh> meshes;
  };
  struct Placement {
    int x, z, yaw, typeKey;
  };

  // The key of a table value (its first index), -1 when no entry has it.
  static int keyOf(int value);

  void addSection(const Section& s) { m_sections.push_back(s); }
  void addPlacement(const Placement& p) { m_placements.push_back(p); }
  // Counts stored in place of the real ones (-1: the real one).
  int sectionCount = -1;
  int placementCount = -1;

  midp::array<signed char> toByteArray() const;

 private:
  std::vector<Section> m_sections;
  std::vector<Placement> m_placements;
};

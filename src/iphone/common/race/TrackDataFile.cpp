/*
 * Turns the bytes of a track-data file into sections and placements, and writes the same layout
 * back. The two sides share nothing but the order and width of the fields, so a change to one
 * needs the same change in the other. The reader fills a local result, checks the stream before it
 * uses what it read, and moves the result out after the last field. The writer does no checks of
 * its own.
 */
#include "iphone/common/race/TrackDataFile.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "iphone/common/engine/DataFile.h"
#include "iphone/generic/BigEndianWriter.h"
#include "iphone/generic/ResourceManager.h"

namespace {

constexpr int kTableSize = static_cast<int>(std::size(ResourceManager::TRACK_SECTION_LOOKUPS));

// Both numbers are passed even when the format uses one, which printf allows. Text beyond 95
// characters is cut.
std::string describe(const char* format, int a, int b = 0) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

}  // namespace

bool readTrackDataFile(midp::InputStream* stream, TrackDataFile& out, std::string* fault) {
  out = TrackDataFile();
  const auto refuse = [&](std::string what) {
    if (fault) *fault = std::move(what);
    out = TrackDataFile();
    return false;
  };
  if (!stream) return refuse("the file is missing");
  datafile::Reader in(stream);
  const auto& table = ResourceManager::TRACK_SECTION_LOOKUPS;
  TrackDataFile t;
  const int count = in.u8();
  if (!in.ok()) return refuse("the file is empty");
  if (count == 0 || count > TrackDataFile::MAX_SECTIONS) return refuse(describe("section count %d", count));
  t.sections.resize(count);
  for (int i = 0; i < count; ++i) {
    TrackDataFile::Section& s = t.sections[i];
    // The float is stored as its raw 32 bits, not as a converted number: 0x3F800000 reads as 1.0.
    s.x = std::bit_cast<float>(static_cast<uint32_t>(in.s32()));
    s.z = std::bit_cast<float>(static_cast<uint32_t>(in.s32()));
    s.yaw = in.s16();
    s.flags = in.s16();
    const int splineKey = in.u16();
    const int meshes = in.u8();
    if (!in.ok()) return refuse(describe("section %d is cut short", i));
    if (!std::isfinite(s.x) || !std::isfinite(s.z)) return refuse(describe("section %d: its origin is not a number", i));
    if (splineKey >= kTableSize) return refuse(describe("section %d: spline key %d is outside the table", i, splineKey));
    s.splineId = table[splineKey];
    s.meshes.resize(meshes);
    for (int m = 0; m < meshes; ++m) {
      const int kindKey = in.s16();
      const int child = in.u16();
      if (!in.ok()) return refuse(describe("section %d is cut short", i));
      // This key is read signed, so it needs a lower bound as well; the spline key is read
      // unsigned and cannot be negative.
      if (kindKey < 0 || kindKey >= kTableSize)
        return refuse(describe("section %d: mesh kind key %d is outside the table", i, kindKey));
      s.meshes[m] = {table[kindKey], child};
    }
  }
  // The count is signed. Zero or a negative value is accepted and gives a file without placements.
  const int objects = in.s16();
  if (!in.ok()) return refuse("the object count is cut short");
  if (objects > 0) t.placements.resize(objects);
  for (int j = 0; j < objects; ++j) {
    TrackDataFile::Placement& p = t.placements[j];
    p.x = in.s32();
    p.z = in.s32();
    p.yaw = in.s16();
    const int typeKey = in.s16();
    if (!in.ok()) return refuse(describe("object %d is cut short", j));
    if (typeKey < 0 || typeKey >= kTableSize)
      return refuse(describe("object %d: type key %d is outside the table", j, typeKey));
    // The upper bits of the table value are dropped: an entry of 0x0105 would give type 5.
    p.type = table[typeKey] & 0xFF;
  }
  // Bytes after the last placement are not looked at.
  in.close();
  out = std::move(t);
  return true;
}

int TrackDataWriter::keyOf(int value) { return datafile::indexOf(ResourceManager::TRACK_SECTION_LOOKUPS, value); }

midp::array<signed char> TrackDataWriter::toByteArray() const {
  BigEndianWriter out;
  // A count set by the caller changes this number alone. With sectionCount 5 and one section
  // added, the file claims five and holds one, and a reader takes the bytes that follow for the
  // second.
  out.u8(sectionCount >= 0 ? sectionCount : static_cast<int>(m_sections.size()));
  for (const Section& s : m_sections) {
    out.u32(static_cast<int>(std::bit_cast<uint32_t>(s.x)));
    out.u32(static_cast<int>(std::bit_cast<uint32_t>(s.z)));
    out.u16(s.yaw);
    out.u16(s.flags);
    out.u16(s.splineKey);
    out.u8(static_cast<int>(s.meshes.size()));
    for (const Mesh& m : s.meshes) {
      out.u16(m.kindKey);
      out.u16(m.childIndex);
    }
  }
  out.u16(placementCount >= 0 ? placementCount : static_cast<int>(m_placements.size()));
  for (const Placement& p : m_placements) {
    out.u32(p.x);
    out.u32(p.z);
    out.u16(p.yaw);
    out.u16(p.typeKey);
  }
  return out.toByteArray();
}

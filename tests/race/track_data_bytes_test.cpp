// A track-data file spelled out byte by byte from the format's layout (not
// made by the writer): the reader takes every field from its offset with its
// width, sign and byte order, and turns keys into table values; every cut of
// the file is refused with the one line that names where it stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "track_fixture.h"

using namespace trackfixture;

namespace {

// Keys and values are chosen so that a swapped byte order, a sign lost or
// a key used without the table reads as something else: 0x0102 swapped is
// 0x0201, both inside the 695-entry table with other values.
const std::vector<uint8_t> kFile = {
    0x02,  // section count
    // section 0
    0xC1, 0x48, 0x00, 0x00,  // x -12.5f
    0x44, 0x9A, 0x52, 0x00,  // z 1234.5625f
    0xFF, 0xA6,              // yaw -90
    0x02, 0x01,              // flags 0x0201 (mirrored, and bit 9)
    0x01, 0x02,              // spline key 258 -> 232
    0x02,                    // two meshes
    0x01, 0x04,              // kind key 260 -> 234
    0x02, 0x03,              // child 515
    0x00, 0x00,              // kind key 0 -> 0
    0x00, 0x01,              // child 1
    // section 1
    0x43, 0x80, 0x00, 0x00,  // x 256.0f
    0xBE, 0x20, 0x00, 0x00,  // z -0.15625f
    0x01, 0x67,              // yaw 359
    0x80, 0x01,              // flags 0x8001, signed -32767
    0x00, 0x00,              // spline key 0 -> 0
    0x00,                    // no meshes
    0x00, 0x02,              // object count
    // object 0
    0xFF, 0xFC, 0xC0, 0x00,  // x -3.25 in 16.16
    0x01, 0x23, 0x45, 0x67,  // z
    0xFF, 0xD3,              // yaw -45
    0x01, 0x2D,              // type key 301 -> 275, low 8 bits 19
    // object 1
    0x7F, 0xFF, 0xFF, 0xFF,  // x, largest int32
    0x80, 0x00, 0x00, 0x00,  // z, smallest int32
    0x00, 0xB4,              // yaw 180
    0x01, 0x49,              // type key 329 -> 300, low 8 bits 44
};

midp::array<signed char> bytes(size_t n) {
  midp::array<signed char> out(static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) out[static_cast<int>(i)] = static_cast<signed char>(kFile[i]);
  return out;
}

bool read(size_t n, TrackDataFile& f, std::string& fault) {
  midp::array<signed char> file = bytes(n);
  return readTrackDataFile(new midp::ByteArrayInputStream(file), f, &fault);
}

}  // namespace

TEST(TrackDataBytes, TheReaderTakesEveryFieldFromItsOffset) {
  ASSERT_EQ(kFile.size(), 1u + (15 + 2 * 4) + 15 + 2 + 2 * 12);
  TrackDataFile f;
  std::string fault;
  ASSERT_TRUE(read(kFile.size(), f, fault)) << fault;
  ASSERT_EQ(f.sections.size(), 2u);

  const TrackDataFile::Section& s0 = f.sections[0];
  EXPECT_EQ(s0.x, -12.5f);
  EXPECT_EQ(s0.z, 1234.5625f);
  EXPECT_EQ(s0.yaw, -90);
  EXPECT_EQ(s0.flags, 0x0201);
  EXPECT_EQ(s0.splineId, 232);
  ASSERT_EQ(s0.meshes.size(), 2u);
  EXPECT_EQ(s0.meshes[0].kind, 234);
  EXPECT_EQ(s0.meshes[0].childIndex, 515);
  EXPECT_EQ(s0.meshes[1].kind, 0);
  EXPECT_EQ(s0.meshes[1].childIndex, 1);

  const TrackDataFile::Section& s1 = f.sections[1];
  EXPECT_EQ(s1.x, 256.0f);
  EXPECT_EQ(s1.z, -0.15625f);
  EXPECT_EQ(s1.yaw, 359);
  EXPECT_EQ(s1.flags, -32767);
  EXPECT_EQ(s1.splineId, 0);
  EXPECT_TRUE(s1.meshes.empty());

  ASSERT_EQ(f.placements.size(), 2u);
  EXPECT_EQ(f.placements[0].x, -212992);  // -3.25 in 16.16
  EXPECT_EQ(f.placements[0].z, 0x01234567);
  EXPECT_EQ(f.placements[0].yaw, -45);
  EXPECT_EQ(f.placements[0].type, 19);
  EXPECT_EQ(f.placements[1].x, INT32_MAX);
  EXPECT_EQ(f.placements[1].z, INT32_MIN);
  EXPECT_EQ(f.placements[1].yaw, 180);
  EXPECT_EQ(f.placements[1].type, 44);
}

// Cut at each record's edge and inside each field: the reader refuses with
// a one-line fault and keeps nothing; the race loader prints that one line.
TEST(TrackDataBytes, ACutCopyIsRefusedWithOneLine) {
  struct Case {
    size_t length;
    const char* fault;
  };
  const Case cases[] = {
      {0, "the file is empty"},
      {1, "section 0 is cut short"},           // no section record
      {6, "section 0 is cut short"},           // inside z
      {16, "section 0 is cut short"},          // fixed part whole, meshes missing
      {23, "section 0 is cut short"},          // inside the second mesh's child
      {24, "section 1 is cut short"},          // section 0 whole
      {38, "section 1 is cut short"},          // one byte short of section 1
      {39, "the object count is cut short"},   // sections whole
      {40, "the object count is cut short"},   // half the count
      {41, "object 0 is cut short"},           // count whole
      {52, "object 0 is cut short"},           // inside the type key
      {kFile.size() - 1, "object 1 is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    TrackDataFile f;
    std::string fault;
    EXPECT_FALSE(read(c.length, f, fault));
    EXPECT_EQ(fault, c.fault);
    EXPECT_TRUE(f.sections.empty());
    EXPECT_TRUE(f.placements.empty());
  }

  TrackScene t;
  ASSERT_TRUE(t.launch());
  EXPECT_EQ(t.load(bytes(kFile.size() - 1)), "SceneGame: hillside_circuit.bin is refused: object 1 is cut short\n");
  t.expectNothingBuilt();
}

/*
 * Converts between the big-endian car file and the per-car tables used in memory. The reader turns
 * index bytes into resource values through a lookup table and derives what the file does not hold,
 * such as each gear's minimum speed. The writer puts out raw records without lookups or derived
 * values. Both go through the fields in the same order, so a field added or moved in one has to
 * change in the other too.
 */
#include "iphone/common/engine/CarData.h"

#include "iphone/common/engine/DataFile.h"
#include "iphone/generic/BigEndianWriter.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/MathExt.h"

namespace {

const auto& kLookups = ResourceManager::CAR_LOOKUPS;

}  // namespace

// Everything is read into a local table first, so the caller's table never holds a half-read file.
bool readCarData(midp::InputStream* stream, CarTable& cars) {
  datafile::Reader in(stream);
  const int n = in.u8();
  CarTable t;
  t.makeText = midp::array<short>(n);
  t.descriptionText = midp::array<short>(n);
  t.chassisModel = midp::array<short>(n);
  t.bodyTexture = midp::array<short>(n);
  t.bodykitTexture = midp::array<short>(n);
  t.unlockSector = midp::array<short>(n);
  t.unlockEvent = midp::array<short>(n);
  t.requiredStylePoints = midp::array<int>(n);
  t.price = midp::array<int>(n);
  t.tunerCostFactor = midp::array<int>(n);
  t.flags = midp::array<int>(n);
  t.defaultColor = midp::array<int>(n);
  t.defaultWheel = midp::array<int>(n);
  t.chassisYMinStock = midp::array<int>(n);
  t.chassisYMaxStock = midp::array<int>(n);
  t.chassisYMinBodykit = midp::array<int>(n);
  t.chassisYMaxBodykit = midp::array<int>(n);
  t.steeringInc = midp::array<int>(n);
  t.steeringRecentreInc = midp::array<int>(n);
  t.steeringMax = midp::array<int>(n);
  t.rollOffset = midp::array<int>(n);
  t.rollSlope = midp::array<int>(n);
  t.rollSteer = midp::array<int>(n);
  t.numGears = midp::array<signed char>(n);
  t.gearAccel = midp::array<midp::array<int> >(n);
  t.gearMaxSpeed = midp::array<midp::array<int> >(n);
  t.gearMinSpeed = midp::array<midp::array<int> >(n);
  t.engineSoundHi = midp::array<int>(n);
  t.engineSoundMed = midp::array<int>(n);
  t.engineSoundLo = midp::array<int>(n);

  // The loop ends at the first failed read, and the result is then thrown away below.
  for (int c = 0; c < n && in.ok(); ++c) {
    t.makeText[c] = static_cast<short>(datafile::unsignedEntry(kLookups, in.u8()));
    t.descriptionText[c] = static_cast<short>(datafile::unsignedEntry(kLookups, in.u8()));
    // Read only to keep the following fields in step with the file.
    in.u8();  // spare index
    t.chassisModel[c] = static_cast<short>(datafile::unsignedEntry(kLookups, in.u8()));
    t.bodyTexture[c] = static_cast<short>(datafile::unsignedEntry(kLookups, in.u8()));
    t.bodykitTexture[c] = static_cast<short>(datafile::unsignedEntry(kLookups, in.u8()));
    // Sector and event are signed bytes, so a stored 0xFF arrives as -1.
    t.unlockSector[c] = static_cast<short>(in.s8());
    t.unlockEvent[c] = static_cast<short>(in.s8());
    t.requiredStylePoints[c] = in.s32();
    t.price[c] = in.s32();
    t.tunerCostFactor[c] = in.s32();
    t.flags[c] = in.s32();
    // The alpha byte is forced to opaque whatever the file holds: 0x00123456 becomes 0xFF123456.
    t.defaultColor[c] = static_cast<int>(static_cast<unsigned>(in.s32()) | 0xFF000000u);
    t.defaultWheel[c] = in.s8();
    t.chassisYMinStock[c] = in.s32();
    t.chassisYMaxStock[c] = in.s32();
    t.chassisYMinBodykit[c] = in.s32();
    t.chassisYMaxBodykit[c] = in.s32();
    in.s32();  // spare value
    t.steeringInc[c] = in.s32();
    t.steeringRecentreInc[c] = in.s32();
    t.steeringMax[c] = in.s32();
    t.rollOffset[c] = in.s32();
    t.rollSlope[c] = in.s32();
    t.rollSteer[c] = in.s32();
    const int g = in.count8();
    t.numGears[c] = static_cast<signed char>(g);
    // Each car gets gear arrays of its own length, so loops over gears must use that car's
    // numGears.
    midp::array<int> accel(g), maxSpeed(g), minSpeed(g);
    for (int i = 0; i < g && in.ok(); ++i) {
      accel[i] = in.s32();
      // The shift is done unsigned: a large stored speed wraps, as it would
      // in 32 bits, without undefined behaviour.
      maxSpeed[i] = static_cast<int>(static_cast<unsigned>(in.s32()) << 12);
      // Gears must be read in ascending order, because each takes its minimum from the one before.
      // A stored top speed of 60 becomes 245760 after the shift, and the next gear starts near
      // 204800, which is 50 shifted by 12. First gear starts at 0.
      minSpeed[i] = i == 0 ? 0 : MathExt::Fmul(maxSpeed[i - 1], CarTable::MIN_SPEED_FACTOR);
    }
    t.gearAccel[c] = accel;
    t.gearMaxSpeed[c] = maxSpeed;
    t.gearMinSpeed[c] = minSpeed;
    t.engineSoundHi[c] = datafile::entry(kLookups, in.u8());
    t.engineSoundMed[c] = datafile::entry(kLookups, in.u8());
    t.engineSoundLo[c] = datafile::entry(kLookups, in.u8());
  }
  in.close();
  // A failed read replaces the caller's table as well, with an empty one, so count() is then 0.
  cars = in.ok() ? t : CarTable();
  return in.ok();
}

// A record has 13 single bytes and 16 words of 4 bytes, 77 in all, plus 8 per gear. One car with 5
// gears makes a file of 1 + 117 = 118 bytes.
midp::array<signed char> CarFileWriter::toByteArray() const {
  BigEndianWriter out;
  // The count has one byte, so the list must stay at 255 cars or fewer.
  out.u8(static_cast<int>(m_cars.size()));
  for (const CarRecord& c : m_cars) {
    out.u8(c.makeIndex);
    out.u8(c.descriptionIndex);
    out.u8(c.spareIndex);
    out.u8(c.chassisIndex);
    out.u8(c.textureIndex);
    out.u8(c.bodykitIndex);
    out.u8(c.unlockSector);
    out.u8(c.unlockEvent);
    out.u32(c.requiredStylePoints);
    out.u32(c.price);
    out.u32(c.tunerCostFactor);
    out.u32(c.flags);
    out.u32(c.color);
    out.u8(c.defaultWheel);
    out.u32(c.chassisYMinStock);
    out.u32(c.chassisYMaxStock);
    out.u32(c.chassisYMinBodykit);
    out.u32(c.chassisYMaxBodykit);
    out.u32(c.spare);
    out.u32(c.steeringInc);
    out.u32(c.steeringRecentreInc);
    out.u32(c.steeringMax);
    out.u32(c.rollOffset);
    out.u32(c.rollSlope);
    out.u32(c.rollSteer);
    // The reader refuses a negative gear count, which limits a car to 127 gears.
    out.u8(static_cast<int>(c.gears.size()));
    for (const CarRecord::Gear& g : c.gears) {
      out.u32(g.accel);
      // Stored unshifted, since the reader applies the shift by 12. Minimum speeds are not
      // written.
      out.u32(g.topSpeed);
    }
    out.u8(c.soundHiIndex);
    out.u8(c.soundMedIndex);
    out.u8(c.soundLoIndex);
  }
  return out.toByteArray();
}

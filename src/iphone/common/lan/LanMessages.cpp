/*
 * Turns the six LAN messages into bytes and back. Each encoder puts the type in byte 0 and the
 * fields at fixed offsets behind it; each decoder first asks holds() for type and length, so a
 * rejected datagram changes nothing in the output. Samples and looks have one put and get pair
 * each, shared by the messages that carry them. The offsets here and the length constants in the
 * header describe the same layout and must change together.
 */
#include "iphone/common/lan/LanMessages.h"

#include <cstdint>

namespace lan {

namespace {

// Goes through an unsigned value so that the shifts work on the plain bit pattern, also for
// negative numbers.
void put32(unsigned char* p, int v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<unsigned char>(u >> 24);
  p[1] = static_cast<unsigned char>(u >> 16);
  p[2] = static_cast<unsigned char>(u >> 8);
  p[3] = static_cast<unsigned char>(u);
}

void put64(unsigned char* p, long long v) {
  const uint64_t u = static_cast<uint64_t>(v);
  // The shift runs from 56 down to 0, which puts the highest byte first.
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (56 - 8 * i));
}

int get32(const unsigned char* p) {
  // Each byte is widened to uint32_t before its shift; as a promoted int, a byte of 0x80 or more
  // shifted by 24 would not fit.
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

long long get64(const unsigned char* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
  return static_cast<int64_t>(u);
}

// Reads a byte as -128 to 127, so 0xFF gives -1.
int signedByte(unsigned char b) { return static_cast<signed char>(b); }

// Four 4-byte fields, one 8-byte time and three single bytes make the 27 bytes of
// kStateRecordLength.
void putSample(unsigned char* p, const Sample& s) {
  put32(p, s.position);
  put32(p + 4, s.speed);
  put32(p + 8, s.lateral);
  put32(p + 12, s.rotation);
  put64(p + 16, s.time);
  p[24] = static_cast<unsigned char>(s.laps);
  p[25] = static_cast<unsigned char>(s.flags);
  p[26] = static_cast<unsigned char>(s.anim);
}

// Flags and anim come back sign-extended: flags of 200 are sent as 0xC8 and read as -56.
Sample getSample(const unsigned char* p) {
  Sample s;
  s.position = get32(p);
  s.speed = get32(p + 4);
  s.lateral = get32(p + 8);
  s.rotation = get32(p + 12);
  s.time = get64(p + 16);
  s.laps = static_cast<signed char>(p[24]);
  s.flags = signedByte(p[25]);
  s.anim = signedByte(p[26]);
  return s;
}

// Nine bytes, kLookLength; both the join and the race start step over the record by that size.
void putLook(unsigned char* p, const CarLook& l) {
  p[0] = static_cast<unsigned char>(l.appearance);
  p[1] = l.red;
  p[2] = l.green;
  p[3] = l.blue;
  p[4] = l.wheels;
  p[5] = l.spoiler;
  p[6] = l.vinyl;
  p[7] = l.bodykit;
  p[8] = l.susheight;
}

CarLook getLook(const unsigned char* p) {
  CarLook l;
  l.appearance = signedByte(p[0]);
  l.red = p[1];
  l.green = p[2];
  l.blue = p[3];
  l.wheels = p[4];
  l.spoiler = p[5];
  l.vinyl = p[6];
  l.bodykit = p[7];
  l.susheight = p[8];
  return l;
}

// The length test comes before the type byte is read, and each type passed here is at least two
// bytes long, so a null or empty datagram is never touched.
bool holds(const unsigned char* data, int length, MessageType type) {
  return data != nullptr && length >= messageLength(type) && data[0] == type;
}

}  // namespace

int messageLength(int type) {
  switch (type) {
    case kWelcome:
      return kWelcomeLength;
    case kPosition:
      return kPositionLength;
    case kState:
      return kStateLength;
    case kJoin:
      return kJoinLength;
    case kRaceStart:
      return kRaceStartLength;
    case kConfirm:
      return kConfirmLength;
    default:
      return 0;
  }
}

int encode(const Welcome& m, unsigned char* out) {
  out[0] = kWelcome;
  out[1] = static_cast<unsigned char>(m.slot);
  put64(out + 2, m.time);
  return kWelcomeLength;
}

int encode(const Position& m, unsigned char* out) {
  out[0] = kPosition;
  out[1] = static_cast<unsigned char>(m.slot);
  // A position message is a state record behind the slot byte.
  putSample(out + 2, m.sample);
  return kPositionLength;
}

int encode(const State& m, unsigned char* out) {
  out[0] = kState;
  // Records follow the type byte without gaps: slot 3 starts at 1 + 27 * 3 = 82.
  for (int i = 0; i < kSlots; ++i) putSample(out + 1 + kStateRecordLength * i, m.slots[i]);
  return kStateLength;
}

int encode(const Join& m, unsigned char* out) {
  out[0] = kJoin;
  // The byte takes the place a slot has in other messages; the join decoder skips it.
  out[1] = 0;
  // The same look record as a race start's.
  putLook(out + 2, m.look);
  // The name starts behind the look, at 2 + 9 = 11, and its 32 bytes end the message at 43.
  for (int i = 0; i < kNameBytes; ++i) out[11 + i] = m.name[i];
  return kJoinLength;
}

int encode(const RaceStart& m, unsigned char* out) {
  out[0] = kRaceStart;
  put64(out + 1, m.startTime);
  out[9] = static_cast<unsigned char>(m.eventIndex);
  out[10] = static_cast<unsigned char>(m.opponents);
  // The last look, slot 7, starts at 11 + 63 = 74 and ends at the full length of 83.
  for (int i = 0; i < kSlots; ++i) putLook(out + 11 + kLookLength * i, m.looks[i]);
  return kRaceStartLength;
}

int encode(const Confirm& m, unsigned char* out) {
  out[0] = kConfirm;
  out[1] = static_cast<unsigned char>(m.slot);
  return kConfirmLength;
}

bool decode(const unsigned char* data, int length, Welcome& out) {
  if (!holds(data, length, kWelcome)) return false;
  // Kept unsigned, unlike the slots of position and confirm: 0xFF is 255 here and -1 there. Range
  // checks are left to the receiver.
  out.slot = data[1];
  out.time = get64(data + 2);
  return true;
}

bool decode(const unsigned char* data, int length, Position& out) {
  if (!holds(data, length, kPosition)) return false;
  out.slot = signedByte(data[1]);
  out.sample = getSample(data + 2);
  return true;
}

bool decode(const unsigned char* data, int length, State& out) {
  if (!holds(data, length, kState)) return false;
  for (int i = 0; i < kSlots; ++i) out.slots[i] = getSample(data + 1 + kStateRecordLength * i);
  return true;
}

bool decode(const unsigned char* data, int length, Join& out) {
  if (!holds(data, length, kJoin)) return false;
  out.look = getLook(data + 2);
  for (int i = 0; i < kNameBytes; ++i) out.name[i] = data[11 + i];
  return true;
}

bool decode(const unsigned char* data, int length, RaceStart& out) {
  if (!holds(data, length, kRaceStart)) return false;
  out.startTime = get64(data + 1);
  out.eventIndex = signedByte(data[9]);
  out.opponents = signedByte(data[10]);
  for (int i = 0; i < kSlots; ++i) out.looks[i] = getLook(data + 11 + kLookLength * i);
  return true;
}

bool decode(const unsigned char* data, int length, Confirm& out) {
  if (!holds(data, length, kConfirm)) return false;
  out.slot = signedByte(data[1]);
  return true;
}

}  // namespace lan

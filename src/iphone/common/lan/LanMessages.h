// The LAN race's six datagrams, byte for byte (big-endian fields). Encoders
// write a whole message; decoders read one only when the datagram holds its
// full length (extra bytes are ignored) and give each byte as the receivers
// take it: signed where a receiver sign-extends, unsigned otherwise.
#pragma once

#include <array>
#include <cstddef>

namespace lan {

enum MessageType : unsigned char {
  kWelcome = 2,
  kPosition = 3,
  kState = 4,
  kJoin = 5,
  kRaceStart = 6,
  kConfirm = 7,
};

constexpr int kSlots = 8;
constexpr int kNameBytes = 32;

constexpr int kWelcomeLength = 10;
constexpr int kPositionLength = 29;
constexpr int kStateRecordLength = 27;
constexpr int kStateLength = 1 + kSlots * kStateRecordLength;  // 217
constexpr int kJoinLength = 43;
constexpr int kLookLength = 9;
constexpr int kRaceStartLength = 11 + kSlots * kLookLength;  // 83
constexpr int kConfirmLength = 2;

// The full length of a message type, 0 for an unknown type.
int messageLength(int type);

struct Welcome {
  int slot = 0;  // 0 to 255
  long long time = 0;
  bool operator==(const Welcome&) const = default;
};

// One car's sample: a position message's fields, a state record's.
struct Sample {
  int position = 0;  // 16.16
  int speed = 0;
  int lateral = 0;
  int rotation = 0;
  long long time = 0;
  signed char laps = 0;
  int flags = 0;  // sent as its low byte, read back sign-extended
  int anim = 0;   // likewise
  bool operator==(const Sample&) const = default;
};

struct Position {
  int slot = 0;  // signed byte
  Sample sample;
  bool operator==(const Position&) const = default;
};

struct State {
  std::array<Sample, kSlots> slots{};
  bool operator==(const State&) const = default;
};

struct CarLook {
  int appearance = 0;  // signed byte
  unsigned char red = 0, green = 0, blue = 0;
  unsigned char wheels = 0, spoiler = 0, vinyl = 0, bodykit = 0, susheight = 0;
  bool operator==(const CarLook&) const = default;
};

struct Join {
  CarLook look;
  std::array<unsigned char, kNameBytes> name{};  // as sent, not terminated
  bool operator==(const Join&) const = default;
};

struct RaceStart {
  long long startTime = 0;
  int eventIndex = 0;  // signed byte
  int opponents = 0;   // signed byte
  std::array<CarLook, kSlots> looks{};
  bool operator==(const RaceStart&) const = default;
};

struct Confirm {
  int slot = 0;  // signed byte
  bool operator==(const Confirm&) const = default;
};

// Each encoder writes its message's full length into out (at least that long)
// and returns the length.
int encode(const Welcome& m, unsigned char* out);
int encode(const Position& m, unsigned char* out);
int encode(const State& m, unsigned char* out);
int encode(const Join& m, unsigned char* out);
int encode(const RaceStart& m, unsigned char* out);
int encode(const Confirm& m, unsigned char* out);

// False, out untouched, when the datagram is shorter than the message or of
// another type.
bool decode(const unsigned char* data, int length, Welcome& out);
bool decode(const unsigned char* data, int length, Position& out);
bool decode(const unsigned char* data, int length, State& out);
bool decode(const unsigned char* data, int length, Join& out);
bool decode(const unsigned char* data, int length, RaceStart& out);
bool decode(const unsigned char* data, int length, Confirm& out);

}  // namespace lan

// The tuner shop's catalogue of "tunershop.bin": upgrade types, their groups
// and items, with each car's fitted level per group; the reader, a writer of
// the same format and the price and level rules.
#pragma once

#include <vector>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

struct CarTable;

struct UpgradeItem {
  short nameText = 0;
  int cost = 0;
  int adjustment = 0;  // 16.16 multiplier (performance type)
  int thirdValue = 0;  // model value of a visual item
  int groupIndex = -1;
  int itemIndex = -1;
};

struct UpgradeGroup {
  short nameText = -1;
  int groupValue = -1;
  midp::array<UpgradeItem> items;
  // Per car: the level fitted (made by the career reset).
  midp::array<signed char> levels;
};

struct UpgradeType {
  short nameText = -1;
  midp::array<int> groupQuads;
  midp::array<UpgradeGroup> groups;
};

namespace tunershop {

constexpr int RESOURCE_ID = 329;  // "tunershop.bin"
constexpr int ONE = 0x10000;

// Types and groups.
constexpr int TYPE_PERFORMANCE = 0;
constexpr int TYPE_VISUAL = 1;
constexpr int GROUP_TOP_SPEED = 0;
constexpr int GROUP_ACCELERATION = 1;
constexpr int GROUP_HANDLING = 2;
constexpr int GROUP_NITRO = 3;
constexpr int GROUP_BODY_KIT = 0;
constexpr int GROUP_PAINT = 1;
constexpr int GROUP_SPOILER = 2;
constexpr int GROUP_SUSPENSION = 3;
constexpr int GROUP_VINYL = 4;
constexpr int GROUP_WHEELS = 5;
// Surcharge of a body kit per started unit of cost factor above 1.0.
constexpr int BODY_KIT_SURCHARGE = 500;

// The group, or null outside the catalogue.
const UpgradeGroup* group(const midp::array<UpgradeType>& types, int type, int group);
UpgradeGroup* group(midp::array<UpgradeType>& types, int type, int group);
// The item a level names: level - 1 in any performance group and in group 0
// of every type (level 0 is stock there), else the level itself; -1 when
// that is no item of the group.
int itemOfLevel(const midp::array<UpgradeType>& types, int type, int group, int level);
// A car's level in a group; 0 outside the tables.
int level(const midp::array<UpgradeType>& types, int car, int type, int group);
// The price of an item for a car: performance items scaled by the car's
// tuner cost factor, body kits with 500 per started unit of factor above
// 1.0, others at their cost. 0 for an item, group, type or car outside the
// tables; clamped to the int range.
int accessoryCost(const midp::array<UpgradeType>& types, const CarTable& cars, int car, int type, int group, int item);
// The multiplier of a performance level: 1.0 at level 0 or below and for a
// group without items, item level - 1's adjustment otherwise (the last
// item's past the items).
int adjustment(const midp::array<UpgradeType>& types, int group, int level);
// The last item's adjustment of a performance group; 1.0 without items.
int maxAdjustment(const midp::array<UpgradeType>& types, int group);
// a + b clamped to the int range.
int addClamped(long long a, long long b);

}  // namespace tunershop

// Reads the whole file from a stream (referenced for the call, then closed).
// True with `types` replaced; false on a null stream or a short read, with
// `types` empty. Each item gets its group and item index.
bool readTunershopData(midp::InputStream* stream, midp::array<UpgradeType>& types);

// Writes "tunershop.bin"; indices are stored as given (TUNERSHOP_LOOKUPS for
// names and group values, TUNERSHOP_QUAD_LOOKUPS for the group quads).
class TunershopFileWriter {
 public:
  struct Item {
    int nameIndex, cost, adjustment, thirdValue;
  };
  struct Group {
    int nameIndex, quadIndex, valueIndex;
    std::vector<Item> items;
  };
  struct Type {
    int nameIndex;
    std::vector<Group> groups;
  };
  void add(const Type& type) { m_types.push_back(type); }
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<Type> m_types;
};

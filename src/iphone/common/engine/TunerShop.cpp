/*
 * Looks up, prices and loads the tuner shop's catalogue. The queries go through group(), which
 * turns an index outside the catalogue into null, and each caller then answers with a neutral
 * value: -1 for an item, 0 for a level or price, 1.0 for a multiplier. readTunershopData fills
 * types, groups and items but leaves the per-car levels empty, so level() gives 0 until they are
 * made. toByteArray writes the same fields in the same order, so a change to one must be made to
 * the other.
 */
#include "iphone/common/engine/TunerShop.h"

#include <climits>

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/DataFile.h"
#include "iphone/generic/BigEndianWriter.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/MathExt.h"

namespace tunershop {

const UpgradeGroup* group(const midp::array<UpgradeType>& types, int type, int g) {
  if (type < 0 || type >= types.length) return nullptr;
  const midp::array<UpgradeGroup>& groups = types[type].groups;
  return g >= 0 && g < groups.length ? &groups[g] : nullptr;
}

// The cast only gives back the write access the caller already had, since `types` comes in
// non-const; the bounds checks stay in one place.
UpgradeGroup* group(midp::array<UpgradeType>& types, int type, int g) {
  return const_cast<UpgradeGroup*>(group(static_cast<const midp::array<UpgradeType>&>(types), type, g));
}

int itemOfLevel(const midp::array<UpgradeType>& types, int type, int g, int level) {
  const UpgradeGroup* gr = group(types, type, g);
  if (!gr) return -1;
  // Where level 0 is stock it maps to -1 and so to no item; in visual group 2, level 0 is already
  // item 0.
  const int item = type == TYPE_PERFORMANCE || g == 0 ? level - 1 : level;
  return item >= 0 && item < gr->items.length ? item : -1;
}

int level(const midp::array<UpgradeType>& types, int car, int type, int g) {
  const UpgradeGroup* gr = group(types, type, g);
  return gr && car >= 0 && car < gr->levels.length ? gr->levels[car] : 0;
}

// The operands are 64-bit so that the sum of two int-sized values is exact before it is clamped.
int addClamped(long long a, long long b) {
  const long long sum = a + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

int accessoryCost(const midp::array<UpgradeType>& types, const CarTable& cars, int car, int type, int g, int item) {
  const UpgradeGroup* gr = group(types, type, g);
  if (!gr || item < 0 || item >= gr->items.length || !cars.has(car)) return 0;
  const int p = gr->items[item].cost;
  const int f = cars.tunerCostFactor[car];
  if (type == TYPE_PERFORMANCE) return MathExt::Fmul(p, f);
  if (type == TYPE_VISUAL && g == GROUP_BODY_KIT) {
    // Whole or started units of 1.0 by which the factor exceeds 1.0.
    const long long above = static_cast<long long>(f) - ONE;
    // Rounds up: a factor of 0x18000 (1.5) is 0x8000 above 1.0 and counts as 1 unit, 500 extra;
    // 0x20000 is still 1 unit, 0x20001 is 2. A factor of 1.0 or less adds nothing.
    const long long units = above <= 0 ? 0 : (above + ONE - 1) / ONE;
    return addClamped(p, BODY_KIT_SURCHARGE * units);
  }
  return p;
}

int adjustment(const midp::array<UpgradeType>& types, int g, int level) {
  const UpgradeGroup* gr = group(types, TYPE_PERFORMANCE, g);
  if (!gr || level <= 0 || gr->items.length == 0) return ONE;
  // With three items, level 5 uses item 2, so a level past the catalogue still gives the last
  // multiplier.
  const int item = level - 1 < gr->items.length ? level - 1 : gr->items.length - 1;
  return gr->items[item].adjustment;
}

int maxAdjustment(const midp::array<UpgradeType>& types, int g) {
  const UpgradeGroup* gr = group(types, TYPE_PERFORMANCE, g);
  return gr && gr->items.length > 0 ? gr->items[gr->items.length - 1].adjustment : ONE;
}

}  // namespace tunershop

bool readTunershopData(midp::InputStream* stream, midp::array<UpgradeType>& types) {
  datafile::Reader in(stream);
  const auto& lookups = ResourceManager::TUNERSHOP_LOOKUPS;
  const int t = in.u8();
  // Filled apart from `types`, so a stream that ends midway never leaves a half-read catalogue
  // with the caller.
  midp::array<UpgradeType> read(t);
  for (int i = 0; i < t && in.ok(); ++i) {
    UpgradeType& type = read[i];
    type.nameText = static_cast<short>(datafile::unsignedEntry(lookups, in.u8()));
    const int g = in.u8();
    type.groupQuads = midp::array<int>(g);
    type.groups = midp::array<UpgradeGroup>(g);
    for (int j = 0; j < g && in.ok(); ++j) {
      UpgradeGroup& group = type.groups[j];
      group.nameText = static_cast<short>(datafile::unsignedEntry(lookups, in.u8()));
      type.groupQuads[j] = datafile::entry(ResourceManager::TUNERSHOP_QUAD_LOOKUPS, in.u8());
      group.groupValue = datafile::entry(lookups, in.u8());
      const int n = in.u8();
      group.items = midp::array<UpgradeItem>(n);
      for (int k = 0; k < n && in.ok(); ++k) {
        UpgradeItem& item = group.items[k];
        item.nameText = static_cast<short>(datafile::unsignedEntry(lookups, in.s8()));
        item.cost = in.s32();
        item.adjustment = in.s32();
        item.thirdValue = in.s32();
        // The two indices are not in the file; they come from the item's position in it.
        item.groupIndex = j;
        item.itemIndex = k;
      }
    }
  }
  in.close();
  types = in.ok() ? read : midp::array<UpgradeType>();
  return in.ok();
}

// Each list is preceded by its count in one byte, so no list may hold more than 255 entries.
midp::array<signed char> TunershopFileWriter::toByteArray() const {
  BigEndianWriter out;
  out.u8(static_cast<int>(m_types.size()));
  for (const Type& t : m_types) {
    out.u8(t.nameIndex);
    out.u8(static_cast<int>(t.groups.size()));
    for (const Group& g : t.groups) {
      out.u8(g.nameIndex);
      out.u8(g.quadIndex);
      out.u8(g.valueIndex);
      out.u8(static_cast<int>(g.items.size()));
      for (const Item& i : g.items) {
        out.u8(i.nameIndex);
        out.u32(i.cost);
        out.u32(i.adjustment);
        out.u32(i.thirdValue);
      }
    }
  }
  return out.toByteArray();
}

// "tunershop.bin": four performance groups of three to five items with
// rising costs and adjustments, and the six visual groups (body kits, paint,
// spoilers, suspension, vinyls, wheels).
#include "Areas.h"
#include "GameTables.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/generic/ResourceManager.h"

namespace demodata {

namespace {

// Builds the tuner shop's two upgrade types in memory and writes them out as one resource. The
// small builders nest: items go into groups, groups into types, and the index fields are filled in
// as each list is placed in its parent. The tables hold resource ids, while the writer is given
// positions in the lookup tables, so writeTunershop translates names, group values and quads on
// the way out. An id that has no position there stops the resource from being written.
constexpr int ONE = 0x10000;

// The name id is narrowed to short, so it must fit in 16 bits. The index fields are not set here;
// group() and type() fill them in once the item's place is known.
UpgradeItem item(int name, int cost, int adjustment, int third) {
  UpgradeItem i;
  i.nameText = static_cast<short>(name);
  i.cost = cost;
  i.adjustment = adjustment;
  i.thirdValue = third;
  return i;
}

UpgradeGroup group(int name, int value, const std::vector<UpgradeItem>& items) {
  UpgradeGroup g;
  g.nameText = static_cast<short>(name);
  g.groupValue = value;
  g.items = midp::array<UpgradeItem>(static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    g.items[static_cast<int>(i)] = items[i];
    // The index is the position in the list, so reordering the items in the tables renumbers them.
    g.items[static_cast<int>(i)].itemIndex = static_cast<int>(i);
  }
  return g;
}

// `quads` runs parallel to `groups` and is read without a bounds check, so it needs at least one
// entry per group.
UpgradeType type(int name, const std::vector<UpgradeGroup>& groups, const std::vector<int>& quads) {
  UpgradeType t;
  t.nameText = static_cast<short>(name);
  t.groups = midp::array<UpgradeGroup>(static_cast<int>(groups.size()));
  t.groupQuads = midp::array<int>(static_cast<int>(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    t.groups[static_cast<int>(g)] = groups[g];
    t.groupQuads[static_cast<int>(g)] = quads[g];
    // Only here is a group's position known, so its items get their groupIndex now, after group()
    // has numbered them.
    for (int i = 0; i < t.groups[static_cast<int>(g)].items.length; ++i)
      t.groups[static_cast<int>(g)].items[i].groupIndex = static_cast<int>(g);
  }
  return t;
}

// A performance group: items of rising cost and adjustment, names from
// `firstName` on.
UpgradeGroup performance(int name, int value, int firstName, int items, int baseCost, int step) {
  // Top speed, with base 1000 and step ONE / 10, costs 1000, 2250, 4000 and 6250, and its
  // adjustments run from about 1.1 to 1.4 in 16.16 fixed point. Item names take consecutive ids,
  // here 144 to 147, so the next group's name starts at 148.
  std::vector<UpgradeItem> list;
  for (int i = 0; i < items; ++i)
    list.push_back(item(firstName + i, baseCost * (i + 1) + 250 * i * i, ONE + (i + 1) * step, 0));
  return group(name, value, list);
}

}  // namespace

midp::array<UpgradeType> demoTunershop() {
  midp::array<UpgradeType> types(2);
  types[0] = type(136,
                  {performance(143, 23, 144, 4, 1000, ONE / 10),  // top speed
                   performance(148, 24, 149, 4, 1200, ONE / 8),   // acceleration
                   performance(153, 25, 154, 4, 900, ONE / 6),    // handling
                   performance(138, 26, 139, 3, 1500, ONE / 4)},  // nitro
                  {192, 193, 194, 195});
  // The visual items keep the adjustment at ONE and tell their choices apart by the third value.
  types[1] = type(
      137,
      {group(158, 136, {item(159, 3000, ONE, 0), item(203, 4500, ONE, 1), item(204, 6000, ONE, 2)}),  // body kits
       group(160, 137, {item(161, 800, ONE, 0)}),                                                     // paint
       // Spoilers: the chassis files' user ids of the stock lip, the wing and the tall wing (Cars3D.h).
       group(162, 23, {item(163, 1500, ONE, 150), item(164, 1800, ONE, 151), item(165, 2200, ONE, 152)}),
       group(180, 24, {item(181, 600, ONE, 0)}),                                                      // suspension
       group(182, 25,
             {item(183, 0, ONE, -1), item(184, 700, ONE, 0), item(185, 700, ONE, 5), item(186, 900, ONE, 10),
              item(187, 900, ONE, 12)}),  // vinyls (0-12): the first is none
       group(197, 26,
             {item(198, 0, ONE, -1), item(199, 1200, ONE, 50), item(200, 1400, ONE, 51), item(201, 1600, ONE, 52),
              item(202, 2000, ONE, 53)})},  // wheels ("wheels.m3g" ids): the first keeps the car's own
      {196, 198, 199, 200, 201, 202});
  return types;
}

bool writeTunershop(const Bundle& bundle) {
  const auto& names = ResourceManager::TUNERSHOP_LOOKUPS;
  const auto& quads = ResourceManager::TUNERSHOP_QUAD_LOOKUPS;
  const midp::array<UpgradeType> types = demoTunershop();
  TunershopFileWriter w;
  // A failed lookup only clears `ok` and the loops go on, so one run looks up every id instead of
  // ending at the first bad one.
  bool ok = true;
  auto need = [&ok](int index) {
    if (index < 0) ok = false;
    return index;
  };
  for (int t = 0; t < types.length; ++t) {
    TunershopFileWriter::Type type{need(lookupIndex(names, types[t].nameText, "upgrade type name")), {}};
    for (int g = 0; g < types[t].groups.length; ++g) {
      const UpgradeGroup& group = types[t].groups[g];
      // The group value goes through the same table as the names, so it too must be an id listed
      // there.
      TunershopFileWriter::Group out{need(lookupIndex(names, group.nameText, "upgrade group name")),
                                     need(lookupIndex(quads, types[t].groupQuads[g], "upgrade group quad")),
                                     need(lookupIndex(names, group.groupValue, "upgrade group value")),
                                     {}};
      for (int i = 0; i < group.items.length; ++i) {
        const UpgradeItem& it = group.items[i];
        out.items.push_back({need(lookupIndex(names, it.nameText, "upgrade item name")), it.cost, it.adjustment,
                             it.thirdValue});
      }
      type.groups.push_back(out);
    }
    w.add(type);
  }
  // When a lookup has failed, the && skips writeResource, so no resource with a negative index is
  // written.
  return ok && bundle.writeResource(tunershop::RESOURCE_ID, w.toByteArray());
}

}  // namespace demodata

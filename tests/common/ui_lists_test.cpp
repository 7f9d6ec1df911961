// Item lists: making, filling, toggles and moving the selection.
#include <gtest/gtest.h>

#include "iphone/common/engine/AppEngine.h"

namespace {

// Appends the items in the given order as plain entries, with no toggle arguments. Negative and
// repeated values go in as they are.
midp::array<short> listOf(std::initializer_list<int> items, int capacity = 8) {
  midp::array<short> list = AppEngine::menuMake(capacity);
  for (int item : items) AppEngine::menuAppendItem(list, item);
  return list;
}

TEST(ItemLists, ANewListIsItsCapacityPlusTheHeaderOfZeros) {
  midp::array<short> list = AppEngine::menuMake(4);
  // The header takes eight elements, so a capacity of 4 gives 4 + 8 = 12.
  ASSERT_EQ(list.length, 12);
  for (int i = 0; i < list.length; ++i) EXPECT_EQ(list[i], 0) << i;
  EXPECT_EQ(AppEngine::menuGetLength(list), 0);
  EXPECT_EQ(AppEngine::menuGetSelection(list), 0);
}

TEST(ItemLists, NextAndPreviousWrapAndScrollTheRows) {
  // Each case starts from five items with three rows in view, so the first visible row runs from 0
  // to 2. The direction is -1 for next and 1 for previous, also when the selection wraps: next
  // from 4 lands on 0 with -1.
  const struct {
    int selection, first;
    bool next;
    int wantSelection, wantFirst, wantDirection;
  } cases[] = {
      {4, 2, true, 0, 0, -1},   // wraps to the top
      {0, 0, false, 4, 2, 1},   // wraps to the bottom
      {2, 0, true, 3, 1, -1},   // scrolls down by one
      {1, 1, false, 0, 0, 1},   // scrolls up by one
      {1, 0, true, 2, 0, -1},   // stays in view
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.selection) + (c.next ? " next" : " prev"));
    midp::array<short> list = listOf({10, 11, 12, 13, 14});
    list[AppEngine::MENU_ROWS] = 3;
    // Selection and scroll position are written straight into the header, so each case starts from
    // an exact state without earlier moves.
    list[AppEngine::MENU_SELECTION] = static_cast<short>(c.selection);
    list[AppEngine::MENU_FIRST_VISIBLE] = static_cast<short>(c.first);
    if (c.next)
      AppEngine::menuSelectNext(list);
    else
      AppEngine::menuSelectPrev(list);
    EXPECT_EQ(AppEngine::menuGetSelection(list), c.wantSelection);
    EXPECT_EQ(list[AppEngine::MENU_FIRST_VISIBLE], c.wantFirst);
    EXPECT_EQ(list[AppEngine::MENU_DIRECTION], c.wantDirection);
  }
}

TEST(ItemLists, ToggledStatesSurviveAClearAndAToggleableItemThatIsOffClearsAnOldBit) {
  midp::array<short> list = AppEngine::menuMake(4);
  AppEngine::menuAppendItem(list, 10, true, true);
  AppEngine::menuAppendItem(list, 11, true, false);
  AppEngine::menuAppendItem(list, 12, true, true);
  list[AppEngine::MENU_SELECTION] = 2;
  // Clearing resets the length, the selection and the toggleable mask but keeps the toggled mask,
  // here 0b101 from items 0 and 2. A list can so be rebuilt without losing its states.
  AppEngine::menuClear(list);
  EXPECT_EQ(AppEngine::menuGetLength(list), 0);
  EXPECT_EQ(AppEngine::menuGetSelection(list), 0);
  EXPECT_EQ(list[AppEngine::MENU_TOGGLEABLE], 0);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 0), 1);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 2), 1);
  // Refilled: a plain item keeps the old bit, a toggleable one that is off
  // clears it.
  AppEngine::menuAppendItem(list, 10);
  AppEngine::menuAppendItem(list, 11, true, true);
  AppEngine::menuAppendItem(list, 12, true, false);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 0), 1);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 1), 1);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 2), 0);
  // Items 1 and 2 were appended as toggleable, which sets bits 1 and 2. Item 0 was plain and
  // leaves bit 0 clear.
  EXPECT_EQ(list[AppEngine::MENU_TOGGLEABLE], 0b110);
  AppEngine::menuSetItemToggled(list, 1, false);
  // Bits 0 and 1 were set. Clearing 1 and setting 3 gives 0b1001, although the list has three
  // items: the setter does not hold the index to the present length.
  AppEngine::menuSetItemToggled(list, 3, true);
  EXPECT_EQ(list[AppEngine::MENU_TOGGLED], 0b1001);
}

TEST(ItemLists, TogglesExistForTheFirstSixteenItemsOnly) {
  midp::array<short> list = AppEngine::menuMake(20);
  // The toggles share one short, a bit for each item, so items 16 and 17 are added to the list but
  // have no toggle.
  for (int i = 0; i < 18; ++i) AppEngine::menuAppendItem(list, 100 + i, true, true);
  EXPECT_EQ(AppEngine::menuGetLength(list), 18);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 15), 1);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, 16), 0);
  EXPECT_EQ(AppEngine::menuItemIsToggled(list, -1), 0);
  // Item 15 uses the sign bit, so the short reads as negative. The cast makes it comparable with
  // 0xFFFF.
  EXPECT_EQ(static_cast<unsigned short>(list[AppEngine::MENU_TOGGLED]), 0xFFFF);
  AppEngine::menuSetItemToggled(list, 17, false);
  EXPECT_EQ(static_cast<unsigned short>(list[AppEngine::MENU_TOGGLED]), 0xFFFF);
}

TEST(ItemLists, NegatedAndRepeatedItems) {
  midp::array<short> list = listOf({-5, 7, 5, 9, 5, 3});
  AppEngine::menuSetSelection(list, 0);
  // The stored -5 is read back as 5: the sign is dropped when the item is fetched.
  EXPECT_EQ(AppEngine::menuGetSelectedItem(list), 5);
  // Set to a value other than 0, so that the reset by the next call can be seen.
  list[AppEngine::MENU_DIRECTION] = 1;
  AppEngine::menuSelectFromString(list, 5);
  // Both index 2 and index 4 hold 5, and the last match wins. The search compares the stored sign
  // too: 5 does not stop at index 0, while -5 finds it.
  EXPECT_EQ(AppEngine::menuGetSelection(list), 4);
  EXPECT_EQ(list[AppEngine::MENU_DIRECTION], 0);
  AppEngine::menuSelectFromString(list, -5);
  EXPECT_EQ(AppEngine::menuGetSelection(list), 0);
  // Starts away from 0, so the fall back to 0 for an item that is not in the list can be seen.
  AppEngine::menuSetSelection(list, 3);
  AppEngine::menuSelectFromString(list, 42);
  EXPECT_EQ(AppEngine::menuGetSelection(list), 0);
  // The scroll position is left alone.
  list[AppEngine::MENU_FIRST_VISIBLE] = 2;
  AppEngine::menuSetSelection(list, 1);
  EXPECT_EQ(list[AppEngine::MENU_FIRST_VISIBLE], 2);
}

TEST(ItemLists, AnEmptyListDoesNotMoveAndAFullOneTakesNoMore) {
  midp::array<short> empty = AppEngine::menuMake(3);
  // Wrapping with a length of 0 has no valid target, so the selection and the direction must both
  // stay 0.
  AppEngine::menuSelectNext(empty);
  AppEngine::menuSelectPrev(empty);
  EXPECT_EQ(AppEngine::menuGetSelection(empty), 0);
  EXPECT_EQ(empty[AppEngine::MENU_DIRECTION], 0);
  AppEngine::menuSelectFromString(empty, 5);
  EXPECT_EQ(AppEngine::menuGetSelection(empty), 0);
  EXPECT_EQ(AppEngine::menuGetSelectedItem(empty), 0);

  midp::array<short> list = AppEngine::menuMake(2);
  midp::array<int> values(2);
  AppEngine::menuAppendItem(list, 10, values, 100);
  AppEngine::menuAppendItem(list, 11, values, 110);
  // The list is full at two. This append must be dropped before it stores a value, as values has
  // no element 2.
  AppEngine::menuAppendItem(list, 12, values, 120);
  AppEngine::menuAppendItem(list, 13, true, true);
  EXPECT_EQ(AppEngine::menuGetLength(list), 2);
  EXPECT_EQ(list.length, 10);
  EXPECT_EQ(values[0], 100);
  EXPECT_EQ(values[1], 110);
  // The refused toggled item must not leave its bit behind in the mask.
  EXPECT_EQ(list[AppEngine::MENU_TOGGLED], 0);
  // A list without a header answers nothing and changes nothing.
  midp::array<short> none;
  AppEngine::menuAppendItem(none, 1);
  // With length 0 there is no header to read, so these calls must return before they touch an
  // element.
  AppEngine::menuSelectNext(none);
  EXPECT_EQ(AppEngine::menuGetLength(none), 0);
}

}  // namespace

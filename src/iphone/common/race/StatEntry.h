// A labelled value of the race: a HUD message while it waits or shows, a
// row of the result and style-point statistics otherwise.
#pragma once

#include "iphone/zel_sdk/SDKStringZel.h"

struct StatEntry {
  static constexpr int FREE = -1;
  static constexpr int WAITING = 0;
  static constexpr int SHOWN = 1;
  // How the value is written.
  static constexpr int FORMAT_NONE = -1;
  static constexpr int FORMAT_NUMBER = 0;
  static constexpr int FORMAT_TIME = 1;
  static constexpr int FORMAT_MONEY = 2;
  static constexpr int FORMAT_POINTS = 3;
  static constexpr int FORMAT_PERCENT = 4;
  // Written for a time of -1.
  static constexpr int TEXT_NO_TIME = 105;

  StatEntry() = default;
  // A free, listed entry with an empty text.
  StatEntry(int labelTextId, int value, int format);

  // out emptied, then the value by format: 0 and 3 with thousands
  // separators, 1 a time in ms with one decimal (text 105 for -1), 2 money,
  // 4 "%" and the number; any other format writes nothing. A read-only or
  // empty out takes nothing.
  void setValueToStringBuffer(SDKStringZel& out) const;

  int state = FREE;
  long long timeAdded = 0;
  int labelTextId = 0;
  int value = 0;
  int format = FORMAT_NONE;
  signed char visible = 1;
  SDKStringZel text;
};

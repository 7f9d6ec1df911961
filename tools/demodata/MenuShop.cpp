#include "MenuShop.h"

namespace demodata::menushop {

std::vector<std::pair<int, std::string>> texts() {
  return {
      // The career garage and its items.
      {30, "Garage"},
      {31, "Choose Car"},
      {32, "Tuner Shop"},
      {132, "Dealer"},
      {436, "Sell Car"},
      {129, "Your Cars"},
      // The money, price and cost lines.
      {124, "Money"},
      {130, "Price"},
      {472, "\\0Installed"},
      // The tuner shop's titles and items.
      {125, "Tuner Shop"},
      {430, "Upgrades"},
      {499, "Main Menu"},
      {377, "Fully upgraded"},
      {476, "Remove Body Kit"},
      {486, "Remove body kit"},
      // Under a locked car.
      {495, "\\0 more style points to unlock"},
      {496, "Win \\0 in \\1 to unlock"},
      // The paint sliders.
      {215, "Hue"},
      {216, "Sat"},
      {217, "Val"},
  };
}

}  // namespace demodata::menushop

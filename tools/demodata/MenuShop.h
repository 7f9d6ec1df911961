// The texts of the menu's car pages, the tuner shop and the paint job,
// which the text bank writer (Text.cpp) adds to the bank.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace demodata::menushop {

// Text ids and strings; "\0" and "\1" are the placeholders.
std::vector<std::pair<int, std::string>> texts();

}  // namespace demodata::menushop

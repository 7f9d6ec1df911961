// One writer per data area of the bundle, each in its own source file.
#pragma once

#include "Bundle.h"

namespace demodata {

bool writeDemo(const Bundle& bundle);  // Demo.cpp

}  // namespace demodata

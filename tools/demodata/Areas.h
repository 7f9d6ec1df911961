// One writer per data area of the bundle, each in its own source file.
#pragma once

#include "Bundle.h"

namespace demodata {

bool writeEngine(const Bundle& bundle);  // Engine.cpp

// The version text Engine.cpp writes.
extern const char* const kVersionText;

}  // namespace demodata

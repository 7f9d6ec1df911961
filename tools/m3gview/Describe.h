// What m3gview prints about a loaded file.
#pragma once

#include <cstddef>
#include <string>

#include "iphone/microedition/m3g/Loader.h"

namespace m3gview {

// The class name of an object type of the file format ("Mesh"); "type N"
// for a type the format does not name.
std::string typeName(int type);

// The roots in file order with class name and user id, then a count per
// class of every object read, marking the types left null.
std::string describe(const std::string& fileName, size_t fileBytes, const midp::array<m3g::Object3D*>& roots,
                     const m3g::LoadReport& report);

// One line (no newline) saying why a load that did not complete failed.
std::string loadError(const m3g::LoadReport& report);

}  // namespace m3gview

// Test helpers: arrays from lists and back, and the dotted class name of an
// object's metaobject.
#pragma once

#include <string>
#include <vector>

#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/Object3D.h"

inline midp::array<int> ints(const std::vector<int>& v) {
  midp::array<int> a(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<int>(i)] = v[i];
  return a;
}

inline std::vector<int> list(const midp::array<unsigned short>& a) {
  return std::vector<int>(a.elements(), a.elements() + a.length);
}

inline std::string className(const m3g::Object3D* o) {
  midp::Class* c = o->getClass();
  c->_incRef();
  midp::String* name = c->getName();
  std::string s = name->c_str();
  delete name;
  midp::DECREF(c);
  return s;
}

// Test helpers for .m3g files: loading bytes and holding the roots.
#pragma once

#include <initializer_list>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/M3GWriter.h"

// A byte stream that counts its closes and reports its destruction.
class WatchedStream : public midp::ByteArrayInputStream {
 public:
  WatchedStream(midp::array<signed char>& bytes, int* closes, bool* destroyed = nullptr)
      : midp::ByteArrayInputStream(bytes), m_closes(closes), m_destroyed(destroyed) {}
  ~WatchedStream() override {
    if (m_destroyed) *m_destroyed = true;
  }
  void close() override { ++*m_closes; }

 private:
  int* m_closes;
  bool* m_destroyed;
};

// The roots of one load, released when the holder goes.
class Loaded {
 public:
  explicit Loaded(midp::array<signed char> bytes) : m_bytes(bytes) {
    m_roots = m3g::Loader::load(new WatchedStream(m_bytes, &closes));
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded() {
    for (int i = 0; i < m_roots.length; ++i) midp::DECREF(m_roots[i]);
  }

  int size() const { return m_roots.length; }
  m3g::Object3D* operator[](int i) const { return m_roots[i]; }
  // Root i as T when its class id is `id`, else null.
  template <class T>
  T* as(int i, int id) const {
    return i < size() && m_roots[i]->getM3GUniqueClassID() == id ? static_cast<T*>(m_roots[i]) : nullptr;
  }
  std::vector<int> classIDs() const {
    std::vector<int> ids;
    for (int i = 0; i < size(); ++i) ids.push_back(m_roots[i]->getM3GUniqueClassID());
    return ids;
  }

  int closes = 0;

 private:
  midp::array<signed char> m_bytes;
  midp::array<m3g::Object3D*> m_roots;
};

// A file of a stored header section and one section written by `body`.
template <class F>
midp::array<signed char> fileOf(F body, int compression = m3g::M3GWriter::STORED) {
  m3g::M3GWriter w;
  w.beginSection();
  w.writeHeader();
  w.endSection();
  w.beginSection(compression);
  body(w);
  w.endSection();
  return w.toByteArray();
}

// Record parts written field by field: an object part with a user id, no
// tracks and no parameters; a node part with no transforms, rendering and
// picking on, alpha 255, scope -1 and no alignment (or the alignment flag
// set, its fields for the caller to write).
inline void rawObject3D(m3g::M3GWriter& w, int userID) {
  w.writeInt32(userID);
  w.writeInt32(0);
  w.writeInt32(0);
}

inline void rawNode(m3g::M3GWriter& w, int userID, bool hasAlignment = false) {
  rawObject3D(w, userID);
  w.writeBoolean(false);
  w.writeBoolean(false);
  w.writeBoolean(true);
  w.writeBoolean(true);
  w.writeUInt8(255);
  w.writeInt32(-1);
  w.writeBoolean(hasAlignment);
}

// A group record with the given child indices; returns its index.
inline int rawGroup(m3g::M3GWriter& w, int userID, std::initializer_list<int> children = {}) {
  int index = w.beginObject(m3g::ClassID::GROUP);
  rawNode(w, userID);
  w.writeInt32(static_cast<int>(children.size()));
  for (int c : children) w.writeInt32(c);
  w.endObject();
  return index;
}

// The user ids of the roots.
inline std::vector<int> userIDs(const Loaded& l) {
  std::vector<int> ids;
  for (int i = 0; i < l.size(); ++i) ids.push_back(l[i]->m_userID);
  return ids;
}

// The first n bytes of a file.
inline midp::array<signed char> prefix(const midp::array<signed char>& bytes, int n) {
  midp::array<signed char> out(n);
  for (int i = 0; i < n; ++i) out[i] = bytes[i];
  return out;
}

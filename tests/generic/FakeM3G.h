// A stand-in M3G loader for the resource tests: a "file" is text such as
// "G7 I8 B9", one root per word (G group, I image, B background, C a group
// that is also made a child of the first root), the number its user id. Every root is a Tracked object, so tests can
// count the loaded objects still alive; their duplicates are plain objects.
#pragma once

#include <atomic>
#include <cctype>
#include <string>

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"

namespace fakem3g {

inline std::atomic<int> g_opens{0};  // loads of a present file
inline std::atomic<int> g_live{0};   // Tracked objects alive

template <class T>
class Tracked : public T {
 public:
  explicit Tracked(int userID) {
    this->m_userID = userID;
    ++g_live;
  }
  ~Tracked() override { --g_live; }
};

inline midp::array<m3g::Object3D*> load(midp::InputStream* stream) {
  midp::array<m3g::Object3D*> roots;
  if (!stream) return roots;
  stream->_incRef();
  ++g_opens;
  std::string text;
  for (int c; (c = stream->read()) != -1;) text.push_back(static_cast<char>(c));
  midp::DECREF(stream);

  int count = 0;
  for (char c : text)
    if (std::isalpha(static_cast<unsigned char>(c))) ++count;
  if (count == 0) return roots;
  roots = midp::array<m3g::Object3D*>(count);
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char kind = text[i];
    if (!std::isalpha(static_cast<unsigned char>(kind))) continue;
    int id = std::atoi(text.c_str() + i + 1);
    m3g::Object3D* o = kind == 'I'   ? static_cast<m3g::Object3D*>(new Tracked<m3g::Image2D>(id))
                       : kind == 'B' ? static_cast<m3g::Object3D*>(new Tracked<m3g::Background>(id))
                                     : static_cast<m3g::Object3D*>(new Tracked<m3g::Group>(id));
    o->_incRef();
    roots[n++] = o;
    if (kind == 'C' && n > 1)
      if (m3g::Group* parent = m3g::m3g_cast<m3g::Group>(roots[0])) parent->addChild(static_cast<m3g::Group*>(o));
  }
  return roots;
}

}  // namespace fakem3g

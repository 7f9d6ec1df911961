// 8-bit strings stored with their terminating NUL (counted in the length).
#pragma once

#include "iphone/microedition/array.h"

namespace midp {

class String : public Object {
 public:
  String() = default;
  String(const char* s);  // NOLINT: implicit on purpose, like the literals it stands for
  explicit String(int v);
  explicit String(signed char v);
  String(const String& other);
  String& operator=(const String& other);
  ~String() override = default;

  MIDP_OBJECT_CLASS

  using Object::equals;
  bool equals(const char* s) const;
  int hashCode() const override;
  bool endsWith(const String& suffix) const;

  // Stored length: characters plus the NUL, 0 for the empty string.
  int length() const { return m_chars.length; }
  // Number of characters (0 for the empty string).
  int charCount() const { return m_chars.length < 2 ? 0 : m_chars.length - 1; }
  bool isEmpty() const { return charCount() == 0; }
  // The NUL-terminated bytes; "" for the empty string (which has no block).
  const char* c_str() const { return m_chars.length < 2 ? "" : reinterpret_cast<const char*>(m_chars.elements()); }

  const array<unsigned char>& chars() const { return m_chars; }

  friend String operator+(const String& a, const String& b);

 private:
  // Gives the string a block of its own holding the n bytes and a 0 (empty
  // and without a block when n is 0).
  void assignBytes(const char* bytes, int n);

  array<unsigned char> m_chars;
};

MIDP_METACLASS(StringClass)

String operator+(const String& a, const String& b);

}  // namespace midp

/*
 * Puts one heap string into a vector, checks its count and hash, then removes it.
 */
#include <gtest/gtest.h>

#include "iphone/microedition/String.h"
#include "iphone/microedition/VectorSE.h"

TEST(CoreSmoke, StringAndVector) {
  midp::VectorSE<midp::String> v;
  auto* s = new midp::String("ab");
  v.addElement(s);
  EXPECT_EQ(s->getRefCount(), 1);
  // 31 * 97 + 98 = 3105.
  EXPECT_EQ(s->hashCode(), 3105);
  EXPECT_EQ(s->length(), 3);
  v.removeElement(s);
  EXPECT_EQ(v.size(), 0);
}

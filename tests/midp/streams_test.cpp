#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/ByteArrayOutputStream.h"
#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/DataOutputStream.h"
#include "iphone/microedition/String.h"
#include "support/ByteArrays.h"

namespace {

using Bytes = std::vector<unsigned char>;

using testsupport::bytesOf;

std::string className(const midp::Object& o) {
  midp::Class* c = o.getClass();
  midp::String* name = c->getName();
  std::string s = name->c_str();
  delete name;
  delete c;
  return s;
}

// Input over a byte list: counts calls, delivers at most `chunk` bytes per
// block read, and records being closed and destroyed.
class ScriptedInput : public midp::InputStream {
 public:
  ScriptedInput(Bytes bytes, int chunk, bool* destroyed = nullptr)
      : bytes(std::move(bytes)), chunk(chunk), destroyed(destroyed) {}
  ~ScriptedInput() override {
    if (destroyed) *destroyed = true;
  }
  using midp::InputStream::read;
  int read() override {
    ++singleReads;
    return pos < bytes.size() ? bytes[pos++] : -1;
  }
  int read(signed char* buffer, int length) override {
    ++blockReads;
    int n = static_cast<int>(bytes.size() - pos);
    if (n > chunk) n = chunk;
    if (n > length) n = length;
    if (n <= 0) return -1;
    std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return n;
  }
  void close() override { ++closes; }

  Bytes bytes;
  size_t pos = 0;
  int chunk;
  bool* destroyed;
  int singleReads = 0, blockReads = 0, closes = 0;
};

// Only the single-byte primitive: exercises the base class defaults.
class PlainInput : public midp::InputStream {
 public:
  explicit PlainInput(Bytes bytes) : bytes(std::move(bytes)) {}
  using midp::InputStream::read;
  int read() override { return pos < bytes.size() ? bytes[pos++] : -1; }
  Bytes bytes;
  size_t pos = 0;
};

// Records the shape of every write: "b" for one byte, "n<count>" for a block.
class RecordingOutput : public midp::OutputStream {
 public:
  explicit RecordingOutput(int* closes = nullptr) : closes(closes) {}
  using midp::OutputStream::write;
  void write(unsigned char b) override {
    calls.push_back("b");
    bytes.push_back(b);
  }
  void write(const void* p, int n) override {
    calls.push_back("n" + std::to_string(n));
    const unsigned char* c = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  }
  bool close() override {
    if (closes) ++*closes;
    return closeResult;
  }
  Bytes bytes;
  std::vector<std::string> calls;
  int* closes;
  bool closeResult = true;
};

}  // namespace

TEST(ByteArrayInputStream, ReadsSkipsMarksAndEnds) {
  signed char data[3] = {1, static_cast<signed char>(0xFF), 3};
  midp::ByteArrayInputStream in(data, 3);
  EXPECT_TRUE(in.markSupported());
  EXPECT_EQ(in.available(), 3);
  EXPECT_EQ(in.read(), 1);
  in.mark(0);
  EXPECT_EQ(in.available(), 2);
  EXPECT_EQ(in.read(), 255);
  EXPECT_EQ(in.read(), 3);
  EXPECT_EQ(in.available(), 0);
  EXPECT_EQ(in.read(), -1);
  signed char buf[10];
  EXPECT_EQ(in.read(buf, 10), 0);
  in.reset();
  EXPECT_EQ(in.read(buf, 10), 2);
  EXPECT_EQ(buf[0], static_cast<signed char>(0xFF));
  EXPECT_EQ(buf[1], 3);

  midp::ByteArrayInputStream again(data, 3);
  EXPECT_EQ(again.skip(0), 0);
  EXPECT_EQ(again.skip(-4), 0);
  EXPECT_EQ(again.skip(5), 3);
  EXPECT_EQ(again.read(buf, 0), 0);

  midp::array<signed char> none;
  midp::ByteArrayInputStream empty(none);
  EXPECT_EQ(empty.available(), 0);
  EXPECT_EQ(empty.read(), -1);
  EXPECT_EQ(empty.read(none), 0);
}

TEST(InputStream, DefaultsBuiltOnSingleByteRead) {
  PlainInput in({10, 20, 30, 40, 50});
  EXPECT_FALSE(in.markSupported());
  EXPECT_EQ(in.available(), 0);
  signed char buf[8];
  EXPECT_EQ(in.read(buf, 0), 0);
  EXPECT_EQ(in.read(buf, 2), 2);
  EXPECT_EQ(buf[1], 20);
  EXPECT_EQ(in.skip(1), 1);
  EXPECT_EQ(in.read(buf, 8), 2);  // short: what was there
  EXPECT_EQ(buf[0], 40);
  EXPECT_EQ(in.read(buf, 8), -1);  // nothing at all
  EXPECT_EQ(in.skip(3), 0);

  midp::array<signed char> a(3);
  PlainInput more({7, 8});
  EXPECT_EQ(more.read(a), 2);
  EXPECT_EQ(a[1], 8);
}

struct DataCase {
  const char* what;
  Bytes bytes;
  std::function<double(midp::DataInputStream&)> read;
  std::function<void(midp::DataOutputStream&)> write;  // null for read-only forms
  double value;
};

TEST(DataStreams, ValuesAndTheirBytesBothWays) {
  using In = midp::DataInputStream;
  using Out = midp::DataOutputStream;
  auto rByte = [](In& d) { return double(d.readByte()); };
  auto rUByte = [](In& d) { return double(d.readUnsignedByte()); };
  auto rBool = [](In& d) { return double(d.readBoolean()); };
  auto rShort = [](In& d) { return double(d.readShort()); };
  auto rUShort = [](In& d) { return double(d.readUnsignedShort()); };
  auto rInt = [](In& d) { return double(d.readInt()); };
  auto rFloat = [](In& d) { return double(d.readFloat()); };
  const float denormal = std::numeric_limits<float>::denorm_min();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<DataCase> cases = {
      {"byte 0x80", {0x80}, rByte, [](Out& d) { d.writeByte(0x80); }, -128},
      {"byte 0x7F", {0x7F}, rByte, [](Out& d) { d.writeByte(0x7F); }, 127},
      {"byte 0xFF", {0xFF}, rByte, nullptr, -1},
      {"ubyte 0xFF", {0xFF}, rUByte, nullptr, 255},
      {"bool false", {0x00}, rBool, [](Out& d) { d.writeBoolean(false); }, 0},
      {"bool true", {0x01}, rBool, [](Out& d) { d.writeBoolean(true); }, 1},
      {"bool any non-zero", {0x02}, rBool, nullptr, 1},
      {"short -2", {0xFF, 0xFE}, rShort, [](Out& d) { d.writeShort(-2); }, -2},
      {"short max", {0x7F, 0xFF}, rShort, [](Out& d) { d.writeShort(32767); }, 32767},
      {"short min", {0x80, 0x00}, rShort, [](Out& d) { d.writeShort(-32768); }, -32768},
      {"ushort", {0xFF, 0xFE}, rUShort, nullptr, 65534},
      {"ushort order", {0x01, 0x02}, rUShort, [](Out& d) { d.writeShort(0x10102); }, 258},
      {"int 1", {0, 0, 0, 1}, rInt, [](Out& d) { d.writeInt(1); }, 1},
      {"int -2", {0xFF, 0xFF, 0xFF, 0xFE}, rInt, [](Out& d) { d.writeInt(-2); }, -2},
      {"int order", {0x12, 0x34, 0x56, 0x78}, rInt, [](Out& d) { d.writeInt(0x12345678); }, 0x12345678},
      {"int min", {0x80, 0, 0, 0}, rInt, [](Out& d) { d.writeInt(-2147483647 - 1); }, -2147483648.0},
      {"float 1", {0x3F, 0x80, 0, 0}, rFloat, [](Out& d) { d.writeFloat(1.0f); }, 1.0},
      {"float -2", {0xC0, 0, 0, 0}, rFloat, [](Out& d) { d.writeFloat(-2.0f); }, -2.0},
      {"float 0.7", {0x3F, 0x33, 0x33, 0x33}, rFloat, [](Out& d) { d.writeFloat(0.7f); }, double(0.7f)},
      {"float denormal", {0, 0, 0, 1}, rFloat, [&](Out& d) { d.writeFloat(denormal); }, double(denormal)},
      {"float infinity", {0x7F, 0x80, 0, 0}, rFloat, [&](Out& d) { d.writeFloat(inf); }, double(inf)},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.what);
    midp::array<signed char> a(static_cast<int>(c.bytes.size()));
    std::memcpy(a.elements(), c.bytes.data(), c.bytes.size());
    auto* in = new midp::DataInputStream(new midp::ByteArrayInputStream(a));
    in->_incRef();
    EXPECT_EQ(c.read(*in), c.value);
    EXPECT_FALSE(in->m_error);
    EXPECT_EQ(in->available(), 0);
    midp::DECREF(in);

    if (!c.write) continue;
    auto* sink = new midp::ByteArrayOutputStream();
    sink->_incRef();
    {
      midp::DataOutputStream out(sink);
      c.write(out);
    }
    EXPECT_EQ(bytesOf(sink->toByteArray()), c.bytes);
    midp::DECREF(sink);
  }
}

TEST(DataInputStream, ShortReadSetsStickyErrorFlag) {
  signed char data[3] = {1, 2, 3};
  auto* bytes = new midp::ByteArrayInputStream(data, 3);
  midp::DataInputStream in(bytes);
  EXPECT_FALSE(in.m_error);
  EXPECT_EQ(in.readByte(), 1);
  EXPECT_EQ(in.readShort(), 0x0203);
  EXPECT_FALSE(in.m_error);
  in.reset();
  EXPECT_EQ(in.skip(2), 2);
  in.readInt();  // one byte left
  EXPECT_TRUE(in.m_error);
  EXPECT_EQ(in.readByte(), -1);
  EXPECT_EQ(in.readUnsignedByte(), 255);
  EXPECT_TRUE(in.readBoolean());
  EXPECT_TRUE(in.m_error);
  in.reset();  // back to the start: reads work again, the flag stays
  EXPECT_EQ(in.readByte(), 1);
  EXPECT_TRUE(in.m_error);

  midp::DataInputStream fresh(new midp::ByteArrayInputStream(data, 3));
  signed char buf[4] = {9, 9, 9, 9};
  fresh.readFully(buf, 0);
  fresh.readFully(buf, -1);
  EXPECT_FALSE(fresh.m_error);
  fresh.readFully(buf, 3);
  EXPECT_FALSE(fresh.m_error);
  EXPECT_EQ(buf[2], 3);
  midp::array<signed char> more(1);
  fresh.readFully(more);
  EXPECT_TRUE(fresh.m_error);
}

TEST(DataInputStream, FillLoopContinuesPartialReadsAndStopsAtEnd) {
  struct Case {
    int chunk;
    int expectedBlockReads;
  };
  for (Case c : {Case{64, 1}, Case{3, 2}, Case{1, 4}}) {
    SCOPED_TRACE(c.chunk);
    auto* src = new ScriptedInput({0xDE, 0xAD, 0xBE, 0xEF, 0x42}, c.chunk);
    midp::DataInputStream in(src);
    EXPECT_EQ(static_cast<uint32_t>(in.readInt()), 0xDEADBEEFu);
    EXPECT_EQ(src->blockReads, c.expectedBlockReads);
    EXPECT_EQ(src->singleReads, 0);
    EXPECT_EQ(in.readUnsignedByte(), 0x42);
    EXPECT_EQ(src->singleReads, 1);
    EXPECT_FALSE(in.m_error);
    in.readUnsignedShort();  // the source answers -1 at its end
    EXPECT_TRUE(in.m_error);
  }
}

TEST(DataInputStream, DestructionReleasesWithoutClosing) {
  bool destroyed = false;
  auto* src = new ScriptedInput({1, 2}, 8, &destroyed);
  src->_incRef();
  {
    midp::DataInputStream in(src);
    EXPECT_EQ(src->getRefCount(), 2);
    in.close();  // forwarded, reference kept
    EXPECT_EQ(src->closes, 1);
  }
  EXPECT_EQ(src->getRefCount(), 1);
  EXPECT_EQ(src->closes, 1);
  midp::DECREF(src);
  EXPECT_TRUE(destroyed);

  destroyed = false;
  delete new midp::DataInputStream(new ScriptedInput({}, 1, &destroyed));
  EXPECT_TRUE(destroyed);
  delete new midp::DataInputStream(nullptr);
}

TEST(DataOutputStream, WriteShapesForwardingAndClose) {
  int closes = 0;
  auto* rec = new RecordingOutput(&closes);
  rec->_incRef();
  {
    midp::DataOutputStream out(rec);
    out.writeInt(7);
    out.writeFloat(1.0f);
    out.writeByte(0xAB);
    out.writeBoolean(true);
    signed char raw[3] = {1, 2, 3};
    out.write(raw, 3);
    midp::array<signed char> a(3);
    a[0] = 4, a[1] = 5, a[2] = 6;
    out.write(a, 1, 2);  // the wrapped stream's own array form
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"n4", "b", "b", "b", "b", "b", "b", "n3", "b", "b"}));
    EXPECT_EQ(rec->bytes, (Bytes{0, 0, 0, 7, 0x3F, 0x80, 0, 0, 0xAB, 1, 1, 2, 3, 5, 6}));
    rec->closeResult = false;
    EXPECT_FALSE(out.close());  // the wrapped stream's answer
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(out.m_out, nullptr);
    EXPECT_FALSE(out.close());  // nothing held any more
    EXPECT_EQ(closes, 1);
  }
  EXPECT_EQ(closes, 1);  // destroying a closed writer closes nothing
  EXPECT_EQ(rec->getRefCount(), 1);
  midp::DECREF(rec);

  closes = 0;
  { midp::DataOutputStream out(new RecordingOutput(&closes)); }
  EXPECT_EQ(closes, 1);  // destroying an open writer closes once

  midp::DataOutputStream none(nullptr);
  EXPECT_FALSE(none.close());
}

TEST(ByteArrayOutputStream, GrowthRules) {
  struct Step {
    int singles;  // single-byte writes
    int block;    // then one block write of this many bytes (0: none)
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int capacity;
  };
  const std::vector<Case> cases = {
      {"fresh", {}, 32},
      {"32 singles fit", {{32, 0}}, 32},
      {"33rd single doubles", {{33, 0}}, 64},
      {"65th single doubles again", {{65, 0}}, 128},
      {"block grows to exact size", {{0, 100}}, 100},
      {"block that fits", {{0, 32}}, 32},
      {"block after singles", {{31, 2}}, 33},
      {"single after exact growth doubles count", {{0, 33}, {1, 0}}, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    midp::ByteArrayOutputStream out;
    Bytes expected;
    for (const Step& s : c.steps) {
      for (int i = 0; i < s.singles; ++i) {
        unsigned char b = static_cast<unsigned char>(expected.size() * 7 + 1);
        out.write(b);
        expected.push_back(b);
      }
      if (s.block > 0) {
        Bytes block(static_cast<size_t>(s.block));
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(0xF0 ^ (expected.size() + i));
        out.write(block.data(), s.block);
        expected.insert(expected.end(), block.begin(), block.end());
      }
    }
    EXPECT_EQ(out.m_buf.length, c.capacity);
    EXPECT_EQ(out.m_count, static_cast<int>(expected.size()));
    EXPECT_EQ(bytesOf(out.toByteArray()), expected);
    for (int i = out.m_count; i < out.m_buf.length; ++i) EXPECT_EQ(out.m_buf[i], 0) << i;
  }
}

TEST(ByteArrayOutputStream, ToByteArrayCopies) {
  midp::ByteArrayOutputStream out;
  midp::array<signed char> none = out.toByteArray();
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.elements(), nullptr);
  midp::array<signed char> a(3);
  a[0] = 1, a[1] = 2, a[2] = 3;
  out.write(a);
  out.write(a, 2, 1);
  midp::array<signed char> copy = out.toByteArray();
  ASSERT_EQ(copy.length, 4);
  copy[0] = 99;
  EXPECT_EQ(out.m_buf[0], 1);
  EXPECT_EQ(out.m_buf[3], 3);
  EXPECT_TRUE(out.close());
  EXPECT_EQ(out.m_count, 4);
}

TEST(Streams, ClassNames) {
  signed char b[1] = {0};
  midp::ByteArrayInputStream bin(b, 1);
  midp::ByteArrayOutputStream bout;
  midp::DataInputStream din(nullptr);
  midp::DataOutputStream dout(nullptr);
  PlainInput plain({});
  RecordingOutput rec;
  EXPECT_EQ(className(plain), "java.io.InputStream");
  EXPECT_EQ(className(rec), "java.io.OutputStream");
  EXPECT_EQ(className(bin), "java.io.ByteArrayInputStream");
  EXPECT_EQ(className(bout), "java.io.ByteArrayOutputStream");
  EXPECT_EQ(className(din), "java.io.DataInputStream");
  EXPECT_EQ(className(dout), "java.io.DataOutputStream");
  midp::Class* c = bin.getClass();
  EXPECT_EQ(c->newInstance(), nullptr);
  delete c;
}

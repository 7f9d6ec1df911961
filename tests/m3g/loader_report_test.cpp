// The load report: every object read with whether it was built, and where
// and why a load that stopped early stopped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "M3GFiles.h"

using namespace m3g;

namespace {

using Entries = std::vector<std::pair<int, bool>>;

// A record of `type` with `n` bytes of data that no reader looks at.
void opaque(M3GWriter& w, int type, int n) {
  w.beginObject(type);
  for (int i = 0; i < n; ++i) w.writeUInt8(i);
  w.endObject();
}

// A group record that claims more children than its data holds.
void shortGroup(M3GWriter& w) {
  w.beginObject(ClassID::GROUP);
  rawNode(w, 5);
  w.writeInt32(3);
  w.writeInt32(2);
  w.endObject();
}

// File offset of section k (0 is the header's).
long long sectionAt(const midp::array<signed char>& f, int k) {
  long long at = 12;
  for (int i = 0; i < k; ++i) {
    uint32_t total = 0;
    std::memcpy(&total, f.elements() + at + 1, 4);
    at += total;
  }
  return at;
}

struct Case {
  const char* name;
  std::function<midp::array<signed char>()> file;
  LoadReport::Status status;
  Entries objects;
  // For a load that stopped: section k, the fault's offset from it, the
  // failed object's index and type, the reason.
  int section = 0;
  long long offsetInSection = 0;
  int objectIndex = 0;
  int objectType = -1;
  const char* reason = "";
};

}  // namespace

TEST(LoaderReport, ObjectsReadAndWhereTheLoadStopped) {
  auto groups = [](M3GWriter& w) {
    rawGroup(w, 1);
    opaque(w, ClassID::LIGHT, 3);
    opaque(w, ClassID::MATERIAL, 0);
    opaque(w, 99, 2);
    rawGroup(w, 2, {2});
  };
  const Entries complete = {{0, false}, {9, true}, {12, false}, {13, false}, {99, false}, {9, true}};
  const Case cases[] = {
      {"complete", [&] { return fileOf(groups); }, LoadReport::COMPLETE, complete},
      {"complete, compressed", [&] { return fileOf(groups, M3GWriter::ZLIB); }, LoadReport::COMPLETE, complete},
      {"wrong identifier",
       [&] {
         midp::array<signed char> f = fileOf(groups);
         f[7] = 0;
         return f;
       },
       LoadReport::NO_IDENTIFIER,
       {}},
      {"shorter than the identifier", [&] { return prefix(fileOf(groups), 5); }, LoadReport::NO_IDENTIFIER, {}},
      {"cut inside the second section",
       [&] {
         midp::array<signed char> f = fileOf(groups);
         return prefix(f, f.length - 3);
       },
       LoadReport::DAMAGED,
       {{0, false}},
       1,
       0,
       0,
       -1,
       "section cut short"},
      {"cut inside a section header",
       [&] { return prefix(fileOf(groups), static_cast<int>(sectionAt(fileOf(groups), 1)) + 4); },
       LoadReport::DAMAGED,
       {{0, false}},
       1,
       0,
       0,
       -1,
       "section header cut short"},
      {"section length below 13",
       [&] {
         midp::array<signed char> f = fileOf(groups);
         const long long at = sectionAt(f, 1);
         f[static_cast<int>(at) + 1] = 12;
         for (int i = 2; i <= 4; ++i) f[static_cast<int>(at) + i] = 0;
         return f;
       },
       LoadReport::DAMAGED,
       {{0, false}},
       1,
       1,
       0,
       -1,
       "section length below 13"},
      {"record that does not fit its data",
       [] {
         return fileOf([](M3GWriter& w) {
           rawGroup(w, 1);
           shortGroup(w);
         });
       },
       // The record starts after the section's 9 bytes and the first group's
       // 31 (type, length, 22 bytes of node, child count).
       LoadReport::DAMAGED,
       {{0, false}, {9, true}},
       1,
       9 + 31,
       3,
       ClassID::GROUP,
       "record cut short or inconsistent"},
      {"record that does not fit its data, compressed",
       [] {
         return fileOf(
             [](M3GWriter& w) {
               rawGroup(w, 1);
               shortGroup(w);
             },
             M3GWriter::ZLIB);
       },
       LoadReport::DAMAGED,
       {{0, false}, {9, true}},
       1,
       0,
       3,
       ClassID::GROUP,
       "record cut short or inconsistent"},
      {"unknown compression",
       [&] { return fileOf(groups, 7); },
       LoadReport::UNSUPPORTED_COMPRESSION,
       {{0, false}},
       1,
       0,
       0,
       -1,
       "compression scheme not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    midp::array<signed char> file = c.file();
    LoadReport report;
    midp::array<Object3D*> roots = Loader::loadAndReport(new midp::ByteArrayInputStream(file), &report);
    for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
    EXPECT_EQ(report.status, c.status);
    Entries got;
    for (const LoadReport::Entry& e : report.objects) got.push_back({e.type, e.built});
    EXPECT_EQ(got, c.objects);
    if (c.status == LoadReport::COMPLETE || c.status == LoadReport::NO_IDENTIFIER) continue;
    const long long section = sectionAt(file, c.section);
    EXPECT_EQ(report.sectionOffset, section);
    EXPECT_EQ(report.offset, section + c.offsetInSection);
    EXPECT_EQ(report.objectIndex, c.objectIndex);
    EXPECT_EQ(report.objectType, c.objectType);
    EXPECT_STREQ(report.reason, c.reason);
  }
}

// Compressed sections: what inflates and what does not, and the budget that
// refuses a section stating more bytes than it can give before anything of
// that size is allocated.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Held.h"
#include "M3GFiles.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/Group.h"

using namespace m3g;

namespace {

using Bytes = std::vector<unsigned char>;

long long le32At(const midp::array<signed char>& f, int at) {
  unsigned long long v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(f[at + i]);
  return static_cast<long long>(v);
}

void le32(Bytes& out, long long v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned long long>(v) >> (8 * i)));
}

// Groups with user ids 1 to n, as the objects of a section.
Bytes groupObjects(int n) {
  midp::array<signed char> file = fileOf([n](M3GWriter& w) {
    for (int id = 1; id <= n; ++id) rawGroup(w, id);
  });
  // After the identifier, the header section and this section's 9 bytes;
  // without its checksum.
  const int objects = 12 + static_cast<int>(le32At(file, 13)) + 9;
  return Bytes(file.elements() + objects, file.elements() + file.length - 4);
}

Bytes deflated(const Bytes& data, int level) {
  uLongf n = compressBound(static_cast<uLong>(data.size()));
  Bytes out(n);
  compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), level);
  out.resize(n);
  return out;
}

// The identifier, a header section and one section of the given compression
// around `payload`, stating `inflated` bytes.
midp::array<signed char> fileAround(int compression, const Bytes& payload, long long inflated) {
  Bytes f(Loader::M3G_FILE_IDENTIFIER, Loader::M3G_FILE_IDENTIFIER + 12);
  midp::array<signed char> headerOnly = fileOf([](M3GWriter&) {});
  const int headerSection = static_cast<int>(le32At(headerOnly, 13));
  f.insert(f.end(), headerOnly.elements() + 12, headerOnly.elements() + 12 + headerSection);
  f.push_back(static_cast<unsigned char>(compression));
  le32(f, static_cast<long long>(payload.size()) + 13);
  le32(f, inflated);
  f.insert(f.end(), payload.begin(), payload.end());
  le32(f, 0);
  midp::array<signed char> a(static_cast<int>(f.size()));
  std::memcpy(a.elements(), f.data(), f.size());
  return a;
}

LoadReport loadReport(midp::array<signed char> file, std::vector<int>* userIDs = nullptr) {
  LoadReport report;
  midp::array<Object3D*> roots = Loader::loadAndReport(new midp::ByteArrayInputStream(file), &report);
  for (int i = 0; i < roots.length; ++i) {
    if (userIDs && roots[i]->getM3GUniqueClassID() == ClassID::GROUP) userIDs->push_back(roots[i]->m_userID);
    midp::DECREF(roots[i]);
  }
  return report;
}

// The file offset of the section after the header's.
long long secondSection(midp::array<signed char>& file) { return 12 + le32At(file, 13); }

}  // namespace

TEST(LoaderInflate, StreamsThatInflateToTheirStatedLength) {
  const Bytes objects = groupObjects(3);
  Bytes trailing = deflated(objects, 6);
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
  Bytes badCheck = deflated(objects, 6);
  badCheck.back() ^= 0x01;
  Bytes cut = deflated(objects, 6);
  cut.resize(cut.size() - 6);
  // A stream that needs a preset dictionary.
  Bytes dictionary = deflated(objects, 6);
  dictionary[1] = static_cast<unsigned char>((dictionary[1] & 0xC0) | 0x20);
  dictionary[1] = static_cast<unsigned char>(dictionary[1] | (31 - (dictionary[0] * 256 + dictionary[1]) % 31) % 31);
  struct Case {
    const char* what;
    Bytes payload;
    long long inflatedDelta;
    std::vector<int> ids;
  } cases[] = {
      {"stored blocks", deflated(objects, 0), 0, {1, 2, 3}},
      {"fastest", deflated(objects, 1), 0, {1, 2, 3}},
      {"best", deflated(objects, 9), 0, {1, 2, 3}},
      {"bytes after the stream are ignored", trailing, 0, {1, 2, 3}},
      {"one byte short of the stated length", deflated(objects, 6), 1, {}},
      {"one byte past the stated length", deflated(objects, 6), -1, {}},
      {"a wrong check value", badCheck, 0, {}},
      {"a stream cut short", cut, 0, {}},
      {"a preset dictionary", dictionary, 0, {}},
  };
  for (const Case& c : cases) {
    midp::array<signed char> file =
        fileAround(1, c.payload, static_cast<long long>(objects.size()) + c.inflatedDelta);
    std::vector<int> ids;
    LoadReport report = loadReport(file, &ids);
    EXPECT_EQ(ids, c.ids) << c.what;
    if (c.ids.empty()) {
      EXPECT_EQ(report.status, LoadReport::DAMAGED) << c.what;
      EXPECT_STREQ(report.reason, "compressed objects do not inflate to their stated length") << c.what;
      EXPECT_EQ(report.offset, secondSection(file)) << c.what;
    } else {
      EXPECT_EQ(report.status, LoadReport::COMPLETE) << c.what;
    }
  }
}

TEST(LoaderInflate, SectionBudget) {
  const long long cap = 64LL << 20;
  const Bytes stream = deflated(groupObjects(2), 6);
  // A real stream padded to a chosen compressed length.
  auto padded = [&](long long length) {
    Bytes p = stream;
    p.resize(static_cast<size_t>(length), 0);
    return p;
  };
  const char* kCap = "stated inflated length above the 64 MiB limit";
  const char* kRatio = "stated inflated length above 1032 times the compressed length";
  const char* kInflate = "compressed objects do not inflate to their stated length";
  const char* kStored = "section objects above the 64 MiB limit";
  struct Case {
    const char* what;
    int compression;
    Bytes payload;
    long long inflated;
    long long fieldOffset;  // from the section
    const char* reason;
  } cases[] = {
      {"2^31 - 1 from a few bytes", 1, stream, 0x7FFFFFFF, 5, kCap},
      {"one byte over the cap", 1, padded(cap / 1000), cap + 1, 5, kCap},
      {"the cap itself goes on to inflate", 1, padded(cap / 1000), cap, 0, kInflate},
      {"one byte over 1032 times", 1, stream, 1032 * static_cast<long long>(stream.size()) + 1, 5, kRatio},
      {"1032 times goes on to inflate", 1, stream, 1032 * static_cast<long long>(stream.size()), 0, kInflate},
  };
  for (const Case& c : cases) {
    midp::array<signed char> file = fileAround(c.compression, c.payload, c.inflated);
    LoadReport report = loadReport(file);
    EXPECT_EQ(report.status, LoadReport::DAMAGED) << c.what;
    EXPECT_STREQ(report.reason, c.reason) << c.what;
    EXPECT_EQ(report.sectionOffset, secondSection(file)) << c.what;
    EXPECT_EQ(report.offset, secondSection(file) + c.fieldOffset) << c.what;
  }

  // A section whose stated length passes the cap is refused before its
  // bytes are read, stored or compressed.
  for (int compression : {0, 1}) {
    midp::array<signed char> file = fileAround(compression, stream, 1);
    const long long at = secondSection(file);
    for (int i = 0; i < 4; ++i)
      file[static_cast<int>(at) + 1 + i] = static_cast<signed char>(static_cast<unsigned long long>(cap + 14) >> (8 * i));
    LoadReport report = loadReport(file);
    EXPECT_STREQ(report.reason, kStored) << compression;
    EXPECT_EQ(report.offset, at + 1) << compression;
  }
}

TEST(LoaderInflate, BombIsRefusedWithoutALargeAllocation) {
  // A few hundred bytes stating 2^31 - 1 inflated bytes, loaded with the
  // address space limited to 256 MB more than the program already has: an
  // allocation for the stated length would fail.
  const Bytes stream = deflated(Bytes(100000, 0), 9);
  midp::array<signed char> file = fileAround(1, stream, 0x7FFFFFFF);
  ASSERT_LT(file.length, 1000);
  EXPECT_EXIT(
      {
        std::ifstream status("/proc/self/status");
        std::string line;
        long long kb = 0;
        while (std::getline(status, line))
          if (line.rfind("VmSize:", 0) == 0) kb = std::stoll(line.substr(7));
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>((kb << 10) + (256LL << 20));
        if (kb == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        LoadReport report = loadReport(file);
        _exit(report.status == LoadReport::DAMAGED ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

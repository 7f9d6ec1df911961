// Throughput of the data readers over memory and over a file, and of the
// growing byte-array writer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/ByteArrayOutputStream.h"
#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/DataOutputStream.h"
#include "iphone/microedition/iphone/FileInputStreamIPhone.h"

namespace {

// Times reading and writing 64 KiB through the data streams. The readers all consume the same
// pattern, from memory or from a temporary file, and the writer produces the same number of bytes,
// so the reported rates compare directly. kBytes must stay a multiple of 8, the size of one
// written record, for the byte counts to be exact.
constexpr int kBytes = 1 << 16;

std::vector<signed char> pattern() {
  std::vector<signed char> b(kBytes);
  // Keeps the low byte as a signed value: i = 5 gives 155, stored as -101. As 31 is odd, each run
  // of 256 bytes holds every byte value once.
  for (int i = 0; i < kBytes; ++i) b[static_cast<size_t>(i)] = static_cast<signed char>(i * 31);
  return b;
}

// A temporary file holding the pattern, removed at exit.
const std::string& patternFile() {
  static const std::string path = [] {
    char name[] = "/tmp/streetracer-bench-XXXXXX";
    int fd = mkstemp(name);
    std::vector<signed char> b = pattern();
    if (fd >= 0) {
      ssize_t n = write(fd, b.data(), b.size());
      (void)n;
      close(fd);
    }
    // Static so that the captureless exit handler can reach it. It is constructed before atexit is
    // called, so the handler runs before its destructor.
    static std::string keep = name;
    std::atexit([] { unlink(keep.c_str()); });
    return keep;
  }();
  return path;
}

void BM_ReadIntFromMemory(benchmark::State& state) {
  std::vector<signed char> b = pattern();
  for (auto _ : state) {
    // A new stream for each pass starts again at the first byte; its construction is part of the
    // measured time.
    midp::DataInputStream in(new midp::ByteArrayInputStream(b.data(), kBytes));
    int sum = 0;
    for (int i = 0; i < kBytes / 4; ++i) sum += in.readInt();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ReadIntFromMemory);

void BM_ReadUnsignedByteFromFile(benchmark::State& state) {
  for (auto _ : state) {
    midp::DataInputStream in(new midp::FileInputStreamIPhone(patternFile().c_str()));
    int sum = 0;
    // The sum fits an int: 256 runs of 32640 make 8355840.
    for (int i = 0; i < kBytes; ++i) sum += in.readUnsignedByte();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ReadUnsignedByteFromFile);

void BM_ReadIntFromFile(benchmark::State& state) {
  for (auto _ : state) {
    midp::DataInputStream in(new midp::FileInputStreamIPhone(patternFile().c_str()));
    int sum = 0;
    for (int i = 0; i < kBytes / 4; ++i) sum += in.readInt();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ReadIntFromFile);

void BM_WriteRecordToByteArray(benchmark::State& state) {
  for (auto _ : state) {
    auto* sink = new midp::ByteArrayOutputStream();
    midp::DataOutputStream out(sink);
    // 8192 records of a 4-byte int and a 4-byte float make 65536 bytes.
    for (int i = 0; i < kBytes / 8; ++i) {
      out.writeInt(i);
      out.writeFloat(static_cast<float>(i));
    }
    // Read while out is still in scope; the timing includes toByteArray() as well as the growth
    // from a new sink.
    benchmark::DoNotOptimize(sink->toByteArray().length);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_WriteRecordToByteArray);

}  // namespace

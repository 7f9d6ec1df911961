// Feeds any datagrams from any sender to the LAN transport's receive entry
// on a device that may be host or client, and checks what it sends and keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "iphone/common/lan/UDP.h"
#include "lan_fuzz_input.h"

namespace {

// Plays the input as a series of datagrams to one device with threads off, on a clock that moves
// only with naps and finished records. Settings are installed once; each run then starts the
// transport, checks its state after every record and shuts it down.
long long g_wall = 1'700'000'000'000LL;

// Everything the device sends is a whole message of a known type.
void fail(const char* what) {
  std::fprintf(stderr, "lan_fuzz: %s\n", what);
  __builtin_trap();
}

void checkSent(int address, int port, const unsigned char* data, int length) {
  // The length test comes first, so data[0] is read only when a byte exists.
  if (length < 1 || lan::messageLength(data[0]) != length) fail("a datagram sent is not a whole message");
}

void checkState() {
  const int opponents = nw_opponents;
  const int id = nw_id;
  if (opponents < 0 || opponents > 7) fail("opponent count outside 0-7");
  if (id < -1 || id > 7) fail("own slot outside -1..7");
  for (int i = 0; i < lan::kSlots; ++i) {
    const std::string name = lanPlayerName(i);
    if (name.size() > 32) fail("name longer than 32 bytes");
    // Bytes from 0x80 up fail whether char is signed or not: 0xE9 is either -23 or 233.
    for (char c : name)
      if (c < 0x20 || c > 0x7E) fail("name with a byte that does not print");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The transport's progress lines.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  LanSettings s;
  s.threads = false;
  s.overrideBroadcast = true;
  s.broadcastAddress = 0x0A0000FF;
  s.wallClock = [] { return g_wall; };
  s.sendHook = checkSent;
  s.nap = [](int ms) { g_wall += ms; };
  setLanSettings(s);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startMeUp();
  my_address = lanfuzz::kSelf;
  size_t at = 0;
  // Needs three bytes left: actions, sender and at least one more.
  while (at + 2 < size) {
    const int actions = data[at++];
    const int sender = data[at++] % 8;
    int address = 0;
    if (sender == lanfuzz::kRawSender) {
      // Leaves the loop only, so shutMeDown still runs.
      if (at + 4 > size) break;
      // High byte first: 0A 00 00 01 gives 0x0A000001.
      address = static_cast<int>(uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
                                 data[at + 3]);
      at += 4;
    } else {
      address = lanfuzz::kSenders[sender];
    }
    if (at >= size) break;
    size_t length = data[at++];
    // With 2 bytes left, a length of 200 becomes 2.
    if (length > size - at) length = size - at;
    const unsigned char* bytes = data + at;
    at += length;

    // Done before delivery, so this same datagram reaches a device already told to host.
    if (actions & lanfuzz::kBecomeHost) lanBecomeHost();
    processUDP(address, lanfuzz::kPort, bytes, static_cast<int>(length));
    if (actions & lanfuzz::kHostLoop) hostLoopPass(*myUDP.load());
    if (actions & lanfuzz::kPostSample) sendPositionUpdate(actions, -actions, 1, 2, actions, -1, g_wall, 1);
    if (actions & lanfuzz::kRaceStart) sendReady();
    if (actions & lanfuzz::kJoin) sendReady(actions, 0x123456, 1, 2, 3, 4, 5);
    g_wall += 7;
    checkState();
  }
  shutMeDown();
  return 0;
}

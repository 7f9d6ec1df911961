// One device of a LAN race for the network-namespace test: the transport with
// its default settings (port 5010, any address, the interface's broadcast
// address), played as the host or as a client for a number of rounds, each
// round from startMeUp to shutMeDown. Reports one line per step on standard
// output; exits 1 when a step times out.
//
//   lan_peer host [--players N] [--rounds N] [--skew MS]
//   lan_peer client [--look CAR] [--rounds N] [--skew MS]
#include <sys/time.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "iphone/common/lan/UDP.h"
#include "platform/net/Interfaces.h"

namespace {

// Limits each single wait, not a whole round. A client's wait for the race start includes the time
// the host spends waiting for the other players.
constexpr int kTimeoutMs = 20000;
constexpr int kRoundBase = 100000;  // sample positions carry their round

// Written only while main reads its options, before the transport starts and can call the clock.
long long g_skew = 0;

long long skewedWallClock() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  // The seconds are widened before the multiplication, because milliseconds since 1970 do not fit
  // in 32 bits.
  return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000 + g_skew;
}

// Declared apart from the definition because GCC does not accept the attribute in this place on a
// definition. It lets the compiler check the arguments against the format.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The transport prints to standard output as well, so a leading newline makes each report start
  // on a line of its own.
  std::printf("\n");
  std::vprintf(format, args);
  std::printf("\n");
  // Output to a file is block buffered; flushing makes each step visible even if the process is
  // ended later.
  std::fflush(stdout);
  va_end(args);
}

std::string dotted(int address) {
  char text[16];
  platform::formatAddress(static_cast<uint32_t>(address), text);
  return text;
}

// Waits for condition, running step every 10 ms meanwhile.
bool waitFor(const char* what, const std::function<bool()>& condition, const std::function<void()>& step = {}) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  // The condition is tested before the first step, so step does not run at all when it already
  // holds.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      report("timeout %s", what);
      return false;
    }
    if (step) step();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool bound() { return myUDP.load() != nullptr && myUDP.load()->socket.isOpen(); }

// Position 201000 is round 2, sample 1000. A slot still at zero reads as round 0, which matches no
// round because main counts from 1.
int roundOf(int position) { return position / kRoundBase; }

// Returns false on a timeout with the transport still running; main then shuts it down. The same
// holds for runClient.
bool runHost(int round, int players) {
  startMeUp();
  lanBecomeHost();
  sendReady(9, 0x00405060, 1, 1, 1, 1, 1);
  if (!waitFor("bind", bound)) return false;
  report("iface %s %s", dotted(my_address).c_str(), dotted(my_broadcastaddress).c_str());
  auto joined = [players] {
    // A join alone is not enough: each slot must be confirmed, so the race is announced only to
    // clients that have answered their welcome.
    if (nw_opponents < players) return false;
    for (int s = 1; s <= players; ++s)
      if (nw_confirmed[s] == 0) return false;
    return true;
  };
  if (!waitFor("joins", joined)) return false;
  report("joined %d", nw_opponents.load());
  sendReady();
  report("race %lld", next_race.load());
  int frame = 0;
  // The frame count stays far below kRoundBase: 20 s of waiting and 2 s of broadcasting at 10 ms a
  // step make about 2200 posts, so the round can still be read back.
  auto post = [&] { sendPositionUpdate(round * kRoundBase + ++frame, 1, 2, 3, 0, 0, currentTimeMillis(), 0); };
  auto allPositions = [players, round] {
    for (int s = 1; s <= players; ++s)
      if (roundOf(nw_positions[s]) != round) return false;
    return true;
  };
  if (!waitFor("positions", allPositions, post)) return false;
  std::string line = "positions";
  // The remainder drops the round, so 101000 and 201000 both print as 1000 and the lines of all
  // rounds compare equal.
  for (int s = 1; s <= players; ++s)
    line += " " + std::to_string(s) + ":" + std::to_string(nw_positions[s] % kRoundBase);
  report("%s", line.c_str());
  // Keep broadcasting so that every client sees every slot.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  while (std::chrono::steady_clock::now() < end) {
    post();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  shutMeDown();
  report("done %d", round);
  return true;
}

bool runClient(int round, int look) {
  startMeUp();
  if (!waitFor("bind", bound)) return false;
  report("iface %s %s", dotted(my_address).c_str(), dotted(my_broadcastaddress).c_str());
  sendReady(look, 0x00010203 * look, 2, 0, 1, 0, 3);
  // Relies on startMeUp having put nw_id back to -1; otherwise round 2 would pass at once on the
  // old slot. The wait on next_race needs its zero in the same way.
  if (!waitFor("welcome", [] { return nw_id != -1; })) return false;
  report("welcome %d %s %lld", nw_id.load(), dotted(host_addr).c_str(), calibration.load());
  if (!waitFor("race start", [] { return next_race != 0; })) return false;
  std::string looks;
  for (int s = 0; s <= nw_opponents; ++s) looks += " " + std::to_string(nw_appearances[s]);
  report("race %lld %d %d%s", next_race.load(), next_track.load(), nw_opponents.load(), looks.c_str());
  const int id = nw_id;
  auto post = [id, round] {
    // Slot 2 posts 102000 in round 1, which is printed as 2:2000.
    sendPositionUpdate(round * kRoundBase + id * 1000, 1, 2, 3, 0, 0, currentTimeMillis(), 0);
  };
  auto everyone = [round] {
    for (int s = 0; s <= nw_opponents; ++s)
      if (roundOf(nw_positions[s]) != round) return false;
    return true;
  };
  if (!waitFor("state", everyone, post)) return false;
  std::string line = "state";
  // Slot 0 is waited for above but not printed, because the host's frame count differs from run to
  // run.
  for (int s = 1; s <= nw_opponents; ++s)
    line += " " + std::to_string(s) + ":" + std::to_string(nw_positions[s] % kRoundBase);
  report("%s", line.c_str());
  shutMeDown();
  report("done %d", round);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "host") != 0 && std::strcmp(argv[1], "client") != 0)) {
    std::fprintf(stderr, "usage: lan_peer host|client [--players N] [--look CAR] [--rounds N] [--skew MS]\n");
    return 2;
  }
  const bool host = std::strcmp(argv[1], "host") == 0;
  int players = 2, look = 1, rounds = 1;
  // Options come in pairs. A last option without a value is ignored, an unknown one is skipped
  // with its value, and a value that is not a number reads as 0.
  for (int i = 2; i + 1 < argc; i += 2) {
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--players") == 0)
      players = static_cast<int>(value);
    else if (std::strcmp(argv[i], "--look") == 0)
      look = static_cast<int>(value);
    else if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = static_cast<int>(value);
    else if (std::strcmp(argv[i], "--skew") == 0)
      g_skew = value;
  }
  LanSettings settings;
  settings.wallClock = skewedWallClock;
  setLanSettings(settings);
  for (int round = 1; round <= rounds; ++round) {
    if (!(host ? runHost(round, players) : runClient(round, look))) {
      // A round that timed out returns early, so the transport's threads have to be stopped here
      // before the process exits.
      shutMeDown();
      return 1;
    }
  }
  return 0;
}

// A transport without socket or threads: datagrams it sends are recorded,
// its wall clock and its waits are a number the test moves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "iphone/common/lan/UDP.h"

namespace lantest {

// Made-up sender addresses: nothing is sent on a network here.
constexpr int kHost = 0x0A000001;     // 10.0.0.1
constexpr int kClientA = 0x0A000002;  // 10.0.0.2
constexpr int kClientB = 0x0A000003;
constexpr int kSelf = 0x0A000009;
constexpr int kStranger = 0x0A0000FE;
constexpr int kBroadcast = 0x0A0000FF;
constexpr int kPort = 5010;
constexpr long long kWallStart = 1'700'000'000'000LL;

struct Sent {
  int address;
  int port;
  std::vector<unsigned char> bytes;
  long long at;  // wall clock when sent
  int type() const { return bytes.empty() ? -1 : bytes[0]; }
};

using Bytes = std::vector<unsigned char>;

template <typename M>
Bytes encoded(const M& m) {
  Bytes b(256);
  b.resize(static_cast<size_t>(lan::encode(m, b.data())));
  return b;
}

class Harness {
 public:
  std::atomic<long long> wall{kWallStart};
  // Every reading of the wall clock moves it on by this much.
  std::atomic<int> tick{0};

  // The values startMeUp keeps, back to a fresh process's.
  static void clearKept() {
    host_addr = -1;
    host_port = -1;
    calibration = 0;
    for (int i = 0; i < lan::kSlots; ++i) {
      nw_speeds[i] = 0;
      nw_positions2[i] = 0;
      nw_laterals2[i] = 0;
      nw_rotations2[i] = 0;
      nw_timestamps2[i] = 0;
      nw_laps[i] = 0;
      nw_flags[i] = 0;
      nw_anims[i] = 0;
    }
  }

  // Settings that keep everything in this process, then a fresh startMeUp.
  void start() {
    clearKept();
    LanSettings s;
    s.threads = false;
    s.overrideBroadcast = true;
    s.broadcastAddress = static_cast<uint32_t>(kBroadcast);
    s.wallClock = [this] { return wall.fetch_add(tick.load()); };
    s.sendHook = [this](int address, int port, const unsigned char* data, int length) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_sent.push_back({address, port, Bytes(data, data + length), wall.load()});
    };
    s.nap = [this](int ms) { wall += ms; };
    setLanSettings(s);
    startMeUp();
    my_address = kSelf;
    my_broadcastaddress = kBroadcast;
  }
  void stop() {
    shutMeDown();
    setLanSettings(LanSettings{});
  }

  std::vector<Sent> sent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
  }
  std::vector<Sent> takeSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Sent> out;
    out.swap(m_sent);
    return out;
  }

 private:
  std::mutex m_mutex;
  std::vector<Sent> m_sent;
};

inline void receive(int address, const Bytes& bytes, int port = kPort) {
  processUDP(address, port, bytes.data(), static_cast<int>(bytes.size()));
}

// Every global the transport writes, for "nothing changed" checks.
struct Snapshot {
  std::vector<long long> values;
  std::vector<std::string> names;
  bool operator==(const Snapshot&) const = default;

  static Snapshot take() {
    Snapshot s;
    auto add = [&s](long long v) { s.values.push_back(v); };
    add(server);
    add(sendServerUpdates);
    add(host_addr);
    add(host_port);
    add(next_track);
    add(next_race);
    add(calibration);
    add(nw_opponents);
    add(nw_id);
    for (int i = 0; i < lan::kSlots; ++i) {
      for (long long v : {(long long)nw_positions[i],   (long long)nw_speeds[i],     (long long)nw_laterals[i],
                          (long long)nw_rotations[i],   (long long)nw_timestamps[i], (long long)nw_positions2[i],
                          (long long)nw_laterals2[i],   (long long)nw_rotations2[i], (long long)nw_timestamps2[i],
                          (long long)nw_laps[i],        (long long)nw_flags[i],      (long long)nw_anims[i],
                          (long long)nw_appearances[i], (long long)nw_colors[i],     (long long)nw_wheels[i],
                          (long long)nw_spoilers[i],    (long long)nw_vinyls[i],     (long long)nw_bodykits[i],
                          (long long)nw_susheights[i],  (long long)nw_confirmed[i],  (long long)host_addrs[i]})
        add(v);
      s.names.push_back(lanPlayerName(i));
    }
    return s;
  }
};

// A fixture whose transport is started fresh for every test.
class LanTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.start(); }
  void TearDown() override { harness.stop(); }
  Harness harness;
};

}  // namespace lantest

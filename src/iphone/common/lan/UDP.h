// The LAN race transport: one datagram socket with a receiver thread and a
// host loop thread, the shared clock and the eight player slots that the race
// and the lobby read, and the six messages (LanMessages.h).
//
// One device is the host and owns slot 0; clients own slots 1 to 7. Clients
// send their samples to the host, the host broadcasts the whole slot table
// every 30 ms. The globals are atomics, field by field: a reader may see a
// slot half updated, never a torn value.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "iphone/common/lan/LanMessages.h"
#include "platform/net/DatagramSocket.h"

// Where and how the transport talks; set only while it is down (before
// startMeUp or after shutMeDown). Tests point it at loopback or at their own
// network namespaces.
struct LanSettings {
  int port = 5010;           // bound, and the port of every welcome and broadcast
  uint32_t bindAddress = 0;  // host byte order; 0 = any address
  // Broadcasts go to this address (host byte order) instead of the chosen
  // interface's broadcast address.
  bool overrideBroadcast = false;
  uint32_t broadcastAddress = 0;
  // Wall-clock time of day in ms; empty = the system's.
  std::function<long long()> wallClock;
  // False: startMeUp opens no socket and starts no thread; the caller drives
  // processUDP and hostLoopPass itself.
  bool threads = true;
  // When set, every datagram the transport sends goes here instead.
  std::function<void(int address, int port, const unsigned char* data, int length)> sendHook;
  // When set, replaces the host loop's waits (ms).
  std::function<void(int ms)> nap;
};

void setLanSettings(const LanSettings& settings);
const LanSettings& lanSettings();

class UDP {
 public:
  explicit UDP(const LanSettings& settings);
  // Ends and joins both threads, then closes the socket.
  ~UDP();
  UDP(const UDP&) = delete;
  UDP& operator=(const UDP&) = delete;

  // Chooses the interface (my_address, my_broadcastaddress), opens the socket
  // and binds it to the settings' address and this port. On failure prints
  // the failure line and leaves the socket closed.
  bool init(int port);
  // One datagram to address:port (host byte order), without waiting; nothing
  // when the socket is closed.
  void send(int address, int port, const unsigned char* data, int length);
  // Broadcast: to my_broadcastaddress on the settings' port.
  void broadcast(const unsigned char* data, int length);

  // Starts the receiver thread, then the host loop thread.
  void start();
  // Waits ms, or less once the transport is stopping; false when stopping.
  bool nap(int ms);

  const LanSettings& settings() const { return m_settings; }

  platform::DatagramSocket socket;

 private:
  static void* receiverMain(void* self);
  static void* hostLoopMain(void* self);

  const LanSettings m_settings;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  bool m_receiverRunning = false;
  bool m_hostLoopRunning = false;
  pthread_t m_receiver{};
  pthread_t m_hostLoop{};
};

// The transport object; null while the transport is down.
extern std::atomic<UDP*> myUDP;

extern std::atomic<bool> server;              // this device is the host
extern std::atomic<bool> enableServerThread;  // the host loop runs
extern std::atomic<bool> sendServerUpdates;   // the host posted its sample: state broadcasts run
extern std::atomic<int> host_addr;            // the host's address (host order), -1 = none yet
extern std::atomic<int> host_port;            // the port the host's welcome came from, -1 = none
extern std::atomic<int> my_address;           // this device's interface address, host order
extern std::atomic<int> my_broadcastaddress;  // where broadcasts go, host order
extern std::atomic<int> next_track;           // event index of the announced race
extern std::atomic<long long> next_race;      // announced start time on the shared clock, 0 = none
extern std::atomic<long long> calibration;    // host clock minus local clock, ms
extern std::atomic<int> nw_opponents;         // clients that joined: slots 1 to nw_opponents
extern std::atomic<int> nw_id;                // own slot: 0 host, 1-7 client, -1 not in a LAN race

// Per slot: the latest sample, the sample before it (no speed), the car's look.
extern std::atomic<int> nw_positions[lan::kSlots];
extern std::atomic<int> nw_speeds[lan::kSlots];
extern std::atomic<int> nw_laterals[lan::kSlots];
extern std::atomic<int> nw_rotations[lan::kSlots];
extern std::atomic<long long> nw_timestamps[lan::kSlots];
extern std::atomic<int> nw_positions2[lan::kSlots];
extern std::atomic<int> nw_laterals2[lan::kSlots];
extern std::atomic<int> nw_rotations2[lan::kSlots];
extern std::atomic<long long> nw_timestamps2[lan::kSlots];
extern std::atomic<signed char> nw_laps[lan::kSlots];
extern std::atomic<int> nw_flags[lan::kSlots];  // bit 0 braking, bit 1 nitro
extern std::atomic<int> nw_anims[lan::kSlots];
extern std::atomic<int> nw_appearances[lan::kSlots];
extern std::atomic<int> nw_colors[lan::kSlots];  // 0xAARRGGBB
extern std::atomic<unsigned char> nw_wheels[lan::kSlots];
extern std::atomic<unsigned char> nw_spoilers[lan::kSlots];
extern std::atomic<unsigned char> nw_vinyls[lan::kSlots];
extern std::atomic<unsigned char> nw_bodykits[lan::kSlots];
extern std::atomic<unsigned char> nw_susheights[lan::kSlots];
extern std::atomic<int> nw_confirmed[lan::kSlots];  // host: the slot's client confirmed its welcome
extern std::atomic<int> host_addrs[lan::kSlots];    // host: the slot's client address, -1 = free

// The name a slot's player joined with: at most 32 printable characters
// ("" for a free slot or a slot outside 0-7).
std::string lanPlayerName(int slot);

// Shuts a running transport down, resets the globals, prints "reset\r" and
// starts a new transport (its socket is bound by the receiver thread).
void startMeUp();
// Ends both threads, closes the socket and deletes the transport object.
void shutMeDown();
// This device takes the host's part: server, slot 0, no clients yet.
void lanBecomeHost();

// The shared clock: wall-clock ms plus calibration.
long long currentTimeMillis();

// The race's per-frame post of the player's own sample.
void sendPositionUpdate(int position, int speed, int lateral, int rotation, int flags, int anim, long long time,
                        signed char laps);
// The host's race start, 20 s ahead.
void sendReady();
// Keeps the player's car look; a client broadcasts its join with it (the
// host loop repeats it every 250 ms until a welcome arrives), a host puts it
// in slot 0.
void sendReady(int appearance, int colour, int wheels, int spoiler, int vinyl, int bodykit, int susheight);

// Every received datagram: address and port of its sender (host order).
void processUDP(int address, int port, const unsigned char* data, int length);
// The datagrams other than the welcome.
void processNetworkData(int address, const signed char* data, int length);
// The socket's receiver: hands each datagram to processUDP.
void receiveData(uint32_t address, uint16_t port, const unsigned char* data, size_t length);

// One pass of the host loop: sends what is due (state, repeated welcomes or
// the client's repeated join) and returns the pause before the next pass, ms.
int hostLoopPass(UDP& udp);

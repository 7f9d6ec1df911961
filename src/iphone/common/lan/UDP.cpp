/*
 * Runs the LAN race's session: one host and up to seven clients that swap datagrams and keep each
 * slot's latest state in global atomics. startMeUp creates the UDP object, whose receiver thread
 * hands datagrams through receiveData and processUDP to the handlers while its host loop repeats
 * joins, welcomes and race states. A join is answered by a welcome with a slot and the host's
 * time, which the client confirms; sendReady then announces the start, and the host broadcasts all
 * slots' positions. startMeUp must come before lanBecomeHost, because it resets the role.
 */
#include "iphone/common/lan/UDP.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/net/Interfaces.h"
#include "platform/thread/NativeThread.h"

// Made by startMeUp and deleted by shutMeDown; null while the session is down, which the senders
// check before use.
std::atomic<UDP*> myUDP{nullptr};

// These globals are shared by the receiver, the host loop and the callers. Each is atomic by
// itself and no lock covers them as a group, so the order of the stores carries meaning.
std::atomic<bool> server{false};
std::atomic<bool> enableServerThread{false};
std::atomic<bool> sendServerUpdates{false};
// -1 means that no host is known yet; sendPositionUpdate sends nothing from a client in that
// state.
std::atomic<int> host_addr{-1};
std::atomic<int> host_port{-1};
std::atomic<int> my_address{0};
std::atomic<int> my_broadcastaddress{0};
std::atomic<int> next_track{0};
std::atomic<long long> next_race{0};
// Host clock minus own wall clock in milliseconds, taken from the latest accepted welcome.
std::atomic<long long> calibration{0};
std::atomic<int> nw_opponents{0};
std::atomic<int> nw_id{-1};

// Indexed by slot in this and the following arrays: slot 0 is the host, 1 to 7 are clients.
std::atomic<int> nw_positions[lan::kSlots];
std::atomic<int> nw_speeds[lan::kSlots];
std::atomic<int> nw_laterals[lan::kSlots];
std::atomic<int> nw_rotations[lan::kSlots];
std::atomic<long long> nw_timestamps[lan::kSlots];
// The sample before the current one, moved here by handleState on a client.
std::atomic<int> nw_positions2[lan::kSlots];
std::atomic<int> nw_laterals2[lan::kSlots];
std::atomic<int> nw_rotations2[lan::kSlots];
std::atomic<long long> nw_timestamps2[lan::kSlots];
std::atomic<signed char> nw_laps[lan::kSlots];
std::atomic<int> nw_flags[lan::kSlots];
std::atomic<int> nw_anims[lan::kSlots];
std::atomic<int> nw_appearances[lan::kSlots];
std::atomic<int> nw_colors[lan::kSlots];
std::atomic<unsigned char> nw_wheels[lan::kSlots];
std::atomic<unsigned char> nw_spoilers[lan::kSlots];
std::atomic<unsigned char> nw_vinyls[lan::kSlots];
std::atomic<unsigned char> nw_bodykits[lan::kSlots];
std::atomic<unsigned char> nw_susheights[lan::kSlots];
std::atomic<int> nw_confirmed[lan::kSlots];
// Starts at -1, the mark of a free slot; zero would count as a taken one and block joins.
std::atomic<int> host_addrs[lan::kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr int kClientSlots = lan::kSlots - 1;
// Pauses and delays are in milliseconds: states go out about every 30 ms, unanswered joins and
// unconfirmed welcomes about every 250 ms, and a race starts 20 s after its announcement.
constexpr int kStatePause = 30;
constexpr int kWelcomePause = 250;
constexpr int kWelcomeGap = 5;
constexpr long long kStartDelay = 20000;
constexpr long long kHostStartMargin = 10;

LanSettings g_settings;

// The first welcome since startMeUp names the host; later welcomes, states
// and race starts count only from it.
std::atomic<bool> g_hostNamed{false};
// A client's join goes out again on every host loop pass until a welcome.
std::atomic<bool> g_joinPending{false};

// The look has several fields, so the lock keeps broadcastJoin from copying a half-written one.
std::mutex g_lookMutex;
lan::CarLook g_ownLook;  // the look of the last sendReady(x7), kept

std::mutex g_namesMutex;
// One byte more than the message carries, so a name that fills all 32 bytes still ends in a zero.
char g_names[lan::kSlots][lan::kNameBytes + 1];

long long systemWallClock() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

long long wallClock() { return g_settings.wallClock ? g_settings.wallClock() : systemWallClock(); }

// Clock sums wrap instead of overflowing: a welcome may carry any time.
long long wrappingAdd(long long a, long long b) {
  return static_cast<long long>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
long long wrappingSub(long long a, long long b) {
  return static_cast<long long>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

void print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

bool isClientSlot(int slot) { return slot >= 1 && slot <= kClientSlots; }

// A slot a client owns on this host: in 1..nw_opponents and joined from address.
bool ownsSlot(int address, int slot) {
  // The cap to kClientSlots keeps the index inside host_addrs whatever nw_opponents holds, and the
  // range is tested before the array is read.
  return slot >= 1 && slot <= std::min(nw_opponents.load(), kClientSlots) && host_addrs[slot].load() == address;
}

// Counts from the named host only, once there is one.
bool fromHost(int address) { return !g_hostNamed.load() || address == host_addr.load(); }

void storeName(int slot, const std::array<unsigned char, lan::kNameBytes>& name) {
  char clean[lan::kNameBytes + 1] = {};
  for (int i = 0; i < lan::kNameBytes && name[i] != 0; ++i) {
    const unsigned char c = name[i];
    clean[i] = (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '?';
  }
  std::lock_guard<std::mutex> lock(g_namesMutex);
  std::memcpy(g_names[slot], clean, sizeof clean);
}

// Alpha goes in the top byte: 0x12, 0x34, 0x56 with alpha 0xFF give 0xFF123456.
int packColor(const lan::CarLook& look, uint32_t alpha) {
  return static_cast<int>(alpha << 24 | uint32_t{look.red} << 16 | uint32_t{look.green} << 8 | look.blue);
}

void storeLook(int slot, const lan::CarLook& look, uint32_t alpha) {
  nw_appearances[slot] = look.appearance;
  nw_colors[slot] = packColor(look, alpha);
  nw_wheels[slot] = look.wheels;
  nw_spoilers[slot] = look.spoiler;
  nw_vinyls[slot] = look.vinyl;
  nw_bodykits[slot] = look.bodykit;
  nw_susheights[slot] = look.susheight;
}

// The reverse of storeLook, except that the alpha byte is dropped, as the message has no place for
// it.
lan::CarLook slotLook(int slot) {
  lan::CarLook look;
  const uint32_t colour = static_cast<uint32_t>(nw_colors[slot].load());
  look.appearance = nw_appearances[slot];
  look.red = static_cast<unsigned char>(colour >> 16);
  look.green = static_cast<unsigned char>(colour >> 8);
  look.blue = static_cast<unsigned char>(colour);
  look.wheels = nw_wheels[slot];
  look.spoiler = nw_spoilers[slot];
  look.vinyl = nw_vinyls[slot];
  look.bodykit = nw_bodykits[slot];
  look.susheight = nw_susheights[slot];
  return look;
}

void storeSample(int slot, const lan::Sample& s) {
  nw_positions[slot] = s.position;
  nw_speeds[slot] = s.speed;
  nw_laterals[slot] = s.lateral;
  nw_rotations[slot] = s.rotation;
  nw_timestamps[slot] = s.time;
  nw_laps[slot] = s.laps;
  nw_flags[slot] = s.flags;
  nw_anims[slot] = s.anim;
}

lan::Sample slotSample(int slot) {
  lan::Sample s;
  s.position = nw_positions[slot];
  s.speed = nw_speeds[slot];
  s.lateral = nw_laterals[slot];
  s.rotation = nw_rotations[slot];
  s.time = nw_timestamps[slot];
  s.laps = nw_laps[slot];
  s.flags = nw_flags[slot];
  s.anim = nw_anims[slot];
  return s;
}

void broadcastJoin(UDP& udp) {
  lan::Join join;
  {
    // Held just for the copy, so that no lock is kept during the send.
    std::lock_guard<std::mutex> lock(g_lookMutex);
    join.look = g_ownLook;
  }
  unsigned char out[lan::kJoinLength];
  udp.broadcast(out, lan::encode(join, out));
}

// What startMeUp stores; host_addr, host_port, calibration, the speeds,
// laps, flags, animations, the previous samples and the own look are kept.
void resetGlobals() {
  server = false;
  enableServerThread = false;
  sendServerUpdates = false;
  my_address = 0;
  my_broadcastaddress = 0;
  next_track = 0;
  next_race = 0;
  nw_opponents = 0;
  nw_id = -1;
  for (int i = 0; i < lan::kSlots; ++i) {
    nw_positions[i] = 0;
    nw_laterals[i] = 0;
    nw_rotations[i] = 0;
    nw_timestamps[i] = 0;
    nw_appearances[i] = 0;
    nw_colors[i] = 0;
    nw_wheels[i] = 0;
    nw_spoilers[i] = 0;
    nw_vinyls[i] = 0;
    nw_bodykits[i] = 0;
    nw_susheights[i] = 0;
    nw_confirmed[i] = 0;
    host_addrs[i] = -1;
  }
  {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    std::memset(g_names, 0, sizeof g_names);
  }
  g_hostNamed = false;
  g_joinPending = false;
}

void handleWelcome(int address, int port, const unsigned char* data, int length) {
  lan::Welcome m;
  if (!lan::decode(data, length, m)) return;
  // A host, the sender itself and a slot outside 1 to 7 are ruled out before anything is stored,
  // so such a welcome cannot name the host.
  if (address == my_address.load() || server.load() || !isClientSlot(m.slot)) return;
  // The port is taken from the datagram as well, so confirms and positions go back to where the
  // welcome came from.
  if (!g_hostNamed.load()) {
    host_addr = address;
    host_port = port;
    g_hostNamed = true;
  } else if (address != host_addr.load()) {
    return;
  }
  // The slot is published last: whoever sees it sees the clock's offset.
  server = false;
  // With a welcome time of 5000 and an own clock of 3000 the offset is 2000, and currentTimeMillis
  // then follows the host's clock. The time the datagram was under way is not taken off.
  calibration = wrappingSub(m.time, wallClock());
  nw_id = m.slot;
  print("here\r");
  g_joinPending = false;
  // Repeated welcomes are confirmed again: the host keeps sending them until a confirm arrives,
  // and an earlier one may have been lost.
  if (UDP* udp = myUDP.load()) {
    unsigned char out[lan::kConfirmLength];
    udp->send(host_addr, host_port, out, lan::encode(lan::Confirm{m.slot}, out));
  }
}

void handlePosition(int address, const unsigned char* data, int length) {
  lan::Position m;
  // A host takes a sample only from the address that was given the slot, so one client cannot move
  // another's car.
  if (!server.load() || !lan::decode(data, length, m) || !ownsSlot(address, m.slot)) return;
  storeSample(m.slot, m.sample);
}

void handleState(int address, const unsigned char* data, int length) {
  lan::State m;
  if (server.load() || !lan::decode(data, length, m) || !fromHost(address)) return;
  for (int i = 0; i < lan::kSlots; ++i) {
    const lan::Sample& s = m.slots[i];
    // Datagrams can arrive twice or out of order, so only a strictly newer sample counts. After a
    // reset the stored time is 0, which also passes over slots that have no sample yet.
    if (s.time <= nw_timestamps[i].load()) continue;
    // The current values must move to the previous ones before storeSample overwrites them.
    nw_positions2[i] = nw_positions[i].load();
    nw_laterals2[i] = nw_laterals[i].load();
    nw_rotations2[i] = nw_rotations[i].load();
    nw_timestamps2[i] = nw_timestamps[i].load();
    storeSample(i, s);
  }
}

void handleJoin(int address, const unsigned char* data, int length) {
  lan::Join m;
  // -1 marks a free slot: no sender may own one with it.
  if (!server.load() || address == my_address.load() || address == -1 || !lan::decode(data, length, m)) return;
  int slot = -1;
  // Slots fill from 1 upward, so a sender that already has one is met before the first free slot.
  // Its repeated join changes nothing; the host loop repeats the welcome if it is still
  // unconfirmed.
  for (int i = 1; i <= kClientSlots; ++i) {
    const int owner = host_addrs[i].load();
    if (owner == address) return;
    if (owner == -1) {
      slot = i;
      break;
    }
  }
  // All seven client slots are taken; the join gets no answer.
  if (slot < 0) return;
  // The owner is stored before the count goes up, so a host loop that sees the new count also
  // finds the address.
  host_addrs[slot] = address;
  ++nw_opponents;
  if (UDP* udp = myUDP.load()) {
    unsigned char out[lan::kWelcomeLength];
    udp->send(address, udp->settings().port, out, lan::encode(lan::Welcome{slot, currentTimeMillis()}, out));
  }
  storeLook(slot, m.look, 0);
  storeName(slot, m.name);
}

void handleRaceStart(int address, const unsigned char* data, int length) {
  lan::RaceStart m;
  if (server.load() || !lan::decode(data, length, m) || !fromHost(address)) return;
  // Checked before the first store, so a bad count leaves the looks and the race as they were.
  if (m.opponents < 0 || m.opponents > kClientSlots) return;
  for (int i = 0; i < lan::kSlots; ++i) storeLook(i, m.looks[i], 0xFF);
  next_track = m.eventIndex;
  nw_opponents = m.opponents;
  // Last: a reader that sees the start time sees the race's other values.
  next_race = m.startTime;
}

void handleConfirm(int address, const unsigned char* data, int length) {
  lan::Confirm m;
  if (!server.load() || !lan::decode(data, length, m) || !ownsSlot(address, m.slot)) return;
  // Ends the repeated welcomes that hostLoopPass sends to this slot.
  nw_confirmed[m.slot] = 1;
}

}  // namespace

void setLanSettings(const LanSettings& settings) { g_settings = settings; }

const LanSettings& lanSettings() { return g_settings; }

UDP::UDP(const LanSettings& settings) : m_settings(settings) {}

// Stops in a fixed order: the flag and the wake-up end a nap, stopping the socket comes before
// waiting for the receiver, and the socket is closed once both threads are joined and can no
// longer use it. The flag is set under the mutex so that a nap about to wait cannot miss it.
UDP::~UDP() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  socket.stop();
  if (m_receiverRunning) pthread_join(m_receiver, nullptr);
  if (m_hostLoopRunning) pthread_join(m_hostLoop, nullptr);
  socket.close();
}

// Runs on the receiver thread, so the own addresses become known some time after startMeUp has
// returned. They are stored even when the socket then fails to open.
bool UDP::init(int port) {
  const platform::InterfaceChoice choice = platform::chooseInterface();
  my_address = static_cast<int>(choice.address);
  my_broadcastaddress = static_cast<int>(m_settings.overrideBroadcast ? m_settings.broadcastAddress : choice.broadcast);
  if (!socket.open(m_settings.bindAddress, static_cast<uint16_t>(port))) {
    print("\r\n\r\nkCFSocketSuccess != good\r\n\r");
    return false;
  }
  return true;
}

void UDP::send(int address, int port, const unsigned char* data, int length) {
  // The hook takes the place of the socket, so nothing reaches the network while it is set.
  if (m_settings.sendHook) {
    m_settings.sendHook(address, port, data, length);
    return;
  }
  socket.sendTo(static_cast<uint32_t>(address), static_cast<uint16_t>(port), data, static_cast<size_t>(length));
}

void UDP::broadcast(const unsigned char* data, int length) { send(my_broadcastaddress, m_settings.port, data, length); }

// The two threads start independently, and each success is noted so that the destructor joins just
// the threads that exist. With threads switched off neither init nor the host loop is run from
// here.
void UDP::start() {
  if (!m_settings.threads) return;
  int rc = platform::startJoinableThread(&m_receiver, &UDP::receiverMain, this);
  m_receiverRunning = rc == 0;
  if (rc != 0) platform::log("LAN: receiver thread not started (error %d)", rc);
  rc = platform::startJoinableThread(&m_hostLoop, &UDP::hostLoopMain, this);
  m_hostLoopRunning = rc == 0;
  if (rc != 0) platform::log("LAN: host loop thread not started (error %d)", rc);
}

// Waits up to ms milliseconds and returns false once the object is being destroyed, which tells
// the caller to leave its loop.
bool UDP::nap(int ms) {
  if (m_settings.nap) {
    m_settings.nap(ms);
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_stopping;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate covers a stop set before the wait began and wake-ups without a cause.
  m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
  return !m_stopping;
}

void* UDP::receiverMain(void* self) {
  UDP* udp = static_cast<UDP*>(self);
  if (!udp->init(udp->m_settings.port)) return nullptr;
  udp->socket.receiveLoop(&receiveData);
  return nullptr;
}

void* UDP::hostLoopMain(void* self) {
  UDP* udp = static_cast<UDP*>(self);
  // Set by the loop's own thread, not by startMeUp; clearing it or a false nap ends the loop.
  enableServerThread = true;
  while (enableServerThread.load()) {
    if (!udp->nap(hostLoopPass(*udp))) break;
  }
  return nullptr;
}

// Does one round of sending and returns the milliseconds to wait before the next. Race states take
// precedence: once sendServerUpdates is set, welcomes and joins are no longer repeated.
int hostLoopPass(UDP& udp) {
  if (sendServerUpdates.load()) {
    lan::State m;
    for (int i = 0; i < lan::kSlots; ++i) m.slots[i] = slotSample(i);
    unsigned char out[lan::kStateLength];
    udp.broadcast(out, lan::encode(m, out));
    return kStatePause;
  }
  if (server.load()) {
    for (int slot = 1; slot <= std::min(nw_opponents.load(), kClientSlots); ++slot) {
      const int address = host_addrs[slot].load();
      // Confirmed clients are passed over, as is a slot without an owner.
      if (nw_confirmed[slot].load() != 0 || address == -1) continue;
      unsigned char out[lan::kWelcomeLength];
      // The time is read anew for each welcome, because the client sets its clock offset from it.
      udp.send(address, udp.settings().port, out, lan::encode(lan::Welcome{slot, currentTimeMillis()}, out));
      if (!udp.nap(kWelcomeGap)) break;
    }
  } else if (g_joinPending.load()) {
    broadcastJoin(udp);
  }
  return kWelcomePause;
}

// Returns a copy made under the lock, so a join stored later does not change it; a slot outside 0
// to 7 gives an empty string.
std::string lanPlayerName(int slot) {
  if (slot < 0 || slot >= lan::kSlots) return {};
  std::lock_guard<std::mutex> lock(g_namesMutex);
  return g_names[slot];
}

// The old session is ended first so that its threads cannot write into the freshly reset globals.
// The pointer is published before the threads start, since handlers reach the sender through
// myUDP.
void startMeUp() {
  shutMeDown();
  UDP* udp = new UDP(g_settings);
  resetGlobals();
  myUDP = udp;
  print("reset\r");
  udp->start();
}

void shutMeDown() {
  enableServerThread = false;
  // The pointer is cleared before the destructor joins the threads, so a handler still running
  // meanwhile finds null and skips its answer.
  delete myUDP.exchange(nullptr);
  // A host loop that began during the shutdown set it again.
  enableServerThread = false;
}

// Slot 0 is the host's own; the count restarts at 0 because it covers the clients alone.
void lanBecomeHost() {
  server = true;
  nw_id = 0;
  nw_opponents = 0;
}

// On a client this is the host's time once a welcome has set the offset, which makes sample times
// and the race start comparable between devices.
long long currentTimeMillis() { return wrappingAdd(wallClock(), calibration.load()); }

void sendPositionUpdate(int position, int speed, int lateral, int rotation, int flags, int anim, long long time,
                        signed char laps) {
  const lan::Sample s{position, speed, lateral, rotation, time, laps, flags, anim};
  const int id = nw_id.load();
  // The host just stores its sample in slot 0; the host loop broadcasts it together with the
  // others. The first call is also what switches state sending on.
  if (id == 0) {
    storeSample(0, s);
    sendServerUpdates = true;
    return;
  }
  const int address = host_addr.load();
  const int port = host_port.load();
  UDP* udp = myUDP.load();
  if (address == -1 || port == -1 || udp == nullptr) return;
  unsigned char out[lan::kPositionLength];
  udp->send(address, port, out, lan::encode(lan::Position{id, s}, out));
}

void sendReady() {
  const long long t = currentTimeMillis();
  next_race = wrappingAdd(t, kStartDelay);
  lan::RaceStart m;
  // The announced start is in the host's time: at t = 100000 the clients get 120000, while the
  // host's own start, set below, is 120010 or later.
  m.startTime = wrappingAdd(t, kStartDelay);
  m.eventIndex = 1;
  m.opponents = nw_opponents;
  // Slot 0 holds the host's look only if the host has called the other sendReady before this one.
  for (int i = 0; i < lan::kSlots; ++i) m.looks[i] = slotLook(i);
  next_track = 1;
  if (UDP* udp = myUDP.load()) {
    unsigned char out[lan::kRaceStartLength];
    udp->broadcast(out, lan::encode(m, out));
  }
  // The host starts at least 10 ms after the start it announced.
  next_race = wrappingAdd(currentTimeMillis(), kStartDelay + kHostStartMargin);
}

// Each value is cut to the byte the message carries, and the top byte of the colour is dropped. A
// host must have called lanBecomeHost first; otherwise the look goes out as a join and slot 0 is
// not filled.
void sendReady(int appearance, int colour, int wheels, int spoiler, int vinyl, int bodykit, int susheight) {
  lan::CarLook look;
  look.appearance = static_cast<signed char>(appearance);
  look.red = static_cast<unsigned char>(colour >> 16);
  look.green = static_cast<unsigned char>(colour >> 8);
  look.blue = static_cast<unsigned char>(colour);
  look.wheels = static_cast<unsigned char>(wheels);
  look.spoiler = static_cast<unsigned char>(spoiler);
  look.vinyl = static_cast<unsigned char>(vinyl);
  look.bodykit = static_cast<unsigned char>(bodykit);
  look.susheight = static_cast<unsigned char>(susheight);
  {
    std::lock_guard<std::mutex> lock(g_lookMutex);
    g_ownLook = look;
  }
  if (server.load()) {
    storeLook(0, look, 0);
    return;
  }
  // Set before the first join is sent: if it came after, it could overwrite the false of a quick
  // welcome and the joins would go on.
  g_joinPending = true;
  if (UDP* udp = myUDP.load()) broadcastJoin(*udp);
}

void processUDP(int address, int port, const unsigned char* data, int length) {
  if (data == nullptr || length < 1) return;
  // Welcomes are handled here because they alone need the sender's port.
  if (data[0] == lan::kWelcome) {
    handleWelcome(address, port, data, length);
    return;
  }
  processNetworkData(address, reinterpret_cast<const signed char*>(data), length);
}

// Chooses the handler by the first byte; unknown types, and a welcome passed in directly, are
// ignored. Lengths and roles are checked in the handlers.
void processNetworkData(int address, const signed char* data, int length) {
  if (data == nullptr || length < 1) return;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  switch (bytes[0]) {
    case lan::kPosition:
      handlePosition(address, bytes, length);
      break;
    case lan::kState:
      handleState(address, bytes, length);
      break;
    case lan::kJoin:
      handleJoin(address, bytes, length);
      break;
    case lan::kRaceStart:
      handleRaceStart(address, bytes, length);
      break;
    case lan::kConfirm:
      handleConfirm(address, bytes, length);
      break;
    default:
      break;
  }
}

// Adapts the socket's callback to processUDP. Addresses become signed ints, so the one with all
// bits set is -1, the free-slot mark that handleJoin refuses as a sender.
void receiveData(uint32_t address, uint16_t port, const unsigned char* data, size_t length) {
  processUDP(static_cast<int>(address), port, data, static_cast<int>(length));
}

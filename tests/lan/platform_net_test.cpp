// The platform's interface choice over made-up interface lists, and the
// datagram socket's own contract (loopback only).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "LoopbackPeer.h"
#include "platform/net/DatagramSocket.h"
#include "platform/net/Interfaces.h"

namespace {

using namespace std::chrono_literals;

// A list of interfaces built entry by entry, in enumeration order.
class InterfaceList {
 public:
  // An IPv4 entry; other (0 = none) is the broadcast or peer address.
  InterfaceList& ipv4(unsigned flags, uint32_t address, uint32_t other = 0) {
    Entry& e = add(flags);
    e.addr = v4(address);
    // The pointer leads into the entry itself, so an entry must stay where it was created for as
    // long as the list is used.
    e.ifa.ifa_addr = reinterpret_cast<sockaddr*>(&e.addr);
    // Without a second address the pointer stays null, as for an interface that reports none.
    if (other != 0) {
      e.other = v4(other);
      // On Linux the broadcast and the peer address are two names for the same field, so this also
      // serves point-to-point entries.
      e.ifa.ifa_broadaddr = reinterpret_cast<sockaddr*>(&e.other);
    }
    return *this;
  }
  // An entry of another family (a link-layer or IPv6 entry), or with no address.
  InterfaceList& family(unsigned flags, int family) {
    Entry& e = add(flags);
    // AF_UNSPEC leaves ifa_addr null, which getifaddrs may also return, so the code under test
    // must check the pointer before reading the family.
    if (family != AF_UNSPEC) {
      e.addr.sin_family = static_cast<sa_family_t>(family);
      e.ifa.ifa_addr = reinterpret_cast<sockaddr*>(&e.addr);
    }
    return *this;
  }
  // An empty list is a null head. The entries belong to this object and must not go to
  // freeifaddrs.
  const ifaddrs* head() const { return m_entries.empty() ? nullptr : &m_entries.front().ifa; }

 private:
  struct Entry {
    ifaddrs ifa{};
    sockaddr_in addr{};
    sockaddr_in other{};
  };
  static sockaddr_in v4(uint32_t a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a);
    return s;
  }
  Entry& add(unsigned flags) {
    m_entries.emplace_back();
    Entry& e = m_entries.back();
    e.ifa.ifa_flags = flags;
    // Links the previous entry to the new one: with two entries, index 0 gets its ifa_next. The
    // newest entry keeps the null that ends the list.
    if (m_entries.size() > 1) m_entries[m_entries.size() - 2].ifa.ifa_next = &e.ifa;
    return e;
  }
  // Appending to a deque leaves references to its elements valid. A vector could move them, and
  // ifa_next and ifa_addr would then point to freed memory.
  std::deque<Entry> m_entries;  // stable addresses
};

constexpr unsigned kUp = IFF_UP;
constexpr uint32_t kLan = 0xC0A80105;       // 192.168.1.5
constexpr uint32_t kLanBcast = 0xC0A801FF;  // 192.168.1.255

TEST(InterfaceChoice, FirstUpNonLoopbackIpv4EntryWithItsBroadcastAddress) {
  InterfaceList list;
  list.family(kUp | IFF_LOOPBACK, AF_PACKET)
      .ipv4(kUp | IFF_LOOPBACK, 0x7F000001)         // the loopback
      .ipv4(IFF_BROADCAST, 0x0A000001, 0x0A0000FF)  // down
      .family(kUp | IFF_BROADCAST, AF_INET6)        // not IPv4
      .family(kUp | IFF_BROADCAST, AF_UNSPEC)       // no address at all
      .ipv4(kUp | IFF_BROADCAST, kLan, kLanBcast)   // this one
      .ipv4(kUp | IFF_BROADCAST, 0x0A000102, 0x0A0001FF);
  const platform::InterfaceChoice c = platform::chooseInterface(list.head());
  EXPECT_TRUE(c.found);
  EXPECT_EQ(c.address, kLan);
  EXPECT_EQ(c.broadcast, kLanBcast);
}

TEST(InterfaceChoice, PointToPointLinkGivesItsPeerAndMissingAddressesReadZero) {
  InterfaceList p2p;
  // The peer's address comes back in the broadcast field, so the caller has one place to look for
  // where to send.
  p2p.ipv4(kUp | IFF_POINTOPOINT, 0x0A080001, 0x0A080002);
  EXPECT_EQ(platform::chooseInterface(p2p.head()).broadcast, 0x0A080002u);

  InterfaceList bare;
  bare.ipv4(kUp | IFF_BROADCAST, kLan);  // no broadcast address given
  // A missing second address does not rule the interface out: it is still chosen, with broadcast
  // 0.
  platform::InterfaceChoice c = platform::chooseInterface(bare.head());
  EXPECT_EQ(c.address, kLan);
  EXPECT_EQ(c.broadcast, 0u);

  InterfaceList neither;
  neither.ipv4(kUp, kLan, kLanBcast);  // the flags do not name the second address
  EXPECT_EQ(platform::chooseInterface(neither.head()).broadcast, 0u);

  InterfaceList none;
  none.ipv4(kUp | IFF_LOOPBACK, 0x7F000001);
  c = platform::chooseInterface(none.head());
  EXPECT_FALSE(c.found);
  EXPECT_EQ(c.address, 0u);
  EXPECT_EQ(c.broadcast, 0u);
  EXPECT_FALSE(platform::chooseInterface(nullptr).found);
}

TEST(InterfaceChoice, AddressesPrintDotted) {
  // Fifteen characters for the longest address and one for the terminating null.
  char text[16];
  platform::formatAddress(0xFFFFFFFF, text);
  EXPECT_STREQ(text, "255.255.255.255");
  platform::formatAddress(0x0A4D0001, text);
  EXPECT_STREQ(text, "10.77.0.1");
}

TEST(DatagramSocket, ClosedSocketSendsNothingAndItsLoopReturns) {
  platform::DatagramSocket s;
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(s.localPort(), 0);
  const unsigned char byte = 1;
  EXPECT_FALSE(s.sendTo(lantest::kLoopTransport, 9, &byte, 1));
  // Has to return by itself, since no other thread is there to stop it and the test would hang.
  s.receiveLoop([](uint32_t, uint16_t, const unsigned char*, size_t) {});
  EXPECT_FALSE(s.open(0xC0000201, 0));  // 192.0.2.1 is not ours
  EXPECT_FALSE(s.isOpen());
}

TEST(DatagramSocket, ReceivesWithTheSenderUntilStoppedAndAStopBeforeTheLoopHolds) {
  platform::DatagramSocket s;
  // Port 0 lets the system pick a free port, which localPort then reports.
  ASSERT_TRUE(s.open(lantest::kLoopTransport, 0));
  const uint16_t port = s.localPort();
  ASSERT_NE(port, 0);
  lantest::LoopbackPeer peer(lantest::kLoopPeerA, 0);
  std::atomic<int> got{0};
  std::atomic<uint32_t> from{0};
  std::mutex mutex;
  std::vector<size_t> lengths;
  std::thread loop([&] {
    s.receiveLoop([&](uint32_t address, uint16_t, const unsigned char*, size_t n) {
      from = address;
      std::lock_guard<std::mutex> lock(mutex);
      lengths.push_back(n);
      // Counted last, so once the test sees 2, both the sender and the lengths have been stored.
      ++got;
    });
  });
  peer.sendTo(lantest::kLoopTransport, port, std::vector<unsigned char>(3000, 7));  // larger than any message
  // An empty datagram is a real message with length 0 and must not end the loop, unlike a
  // zero-length read on a stream, which means its end.
  peer.sendTo(lantest::kLoopTransport, port, {});                                   // empty datagram
  EXPECT_TRUE(lantest::waitUntil([&] { return got == 2; }));
  EXPECT_EQ(from, lantest::kLoopPeerA);
  // The loop is waiting for a datagram that will not come, so stop has to wake it or the join
  // would block.
  s.stop();
  loop.join();
  // With the thread joined, lengths can be read without the mutex.
  EXPECT_EQ(lengths, (std::vector<size_t>{3000, 0}));
  // Stopped stays stopped: a later loop returns at once.
  s.receiveLoop([](uint32_t, uint16_t, const unsigned char*, size_t) { FAIL(); });
  s.close();
  EXPECT_FALSE(s.isOpen());
}

}  // namespace

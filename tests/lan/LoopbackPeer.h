// A plain datagram socket on a loopback address, playing the other device.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace lantest {

// Addresses are kept in host byte order, with the first octet in the top byte. make() and
// receive() convert to and from network order.
constexpr uint32_t kLoopTransport = 0x7F000001;  // 127.0.0.1
constexpr uint32_t kLoopPeerA = 0x7F000002;      // 127.0.0.2
constexpr uint32_t kLoopPeerB = 0x7F000003;

struct Datagram {
  uint32_t address;
  uint16_t port;
  std::vector<unsigned char> bytes;
  std::chrono::steady_clock::time_point at;
  int type() const { return bytes.empty() ? -1 : bytes[0]; }
};

// Owns its descriptor from constructor to destructor. Copying is deleted because two copies would
// close the same descriptor.
class LoopbackPeer {
 public:
  LoopbackPeer(uint32_t address, uint16_t port) : m_address(address) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = make(address, port);
    // Neither a failed socket() nor a failed bind() throws. Both leave bound() false, so a test
    // has to check it before relying on the peer.
    m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~LoopbackPeer() {
    if (m_fd >= 0) close(m_fd);
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  bool bound() const { return m_bound; }
  uint32_t address() const { return m_address; }

  void sendTo(uint32_t address, uint16_t port, const std::vector<unsigned char>& bytes) const {
    // Only ever to loopback.
    if ((address >> 24) != 127) return;
    sockaddr_in a = make(address, port);
    sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }

  // The next datagram within timeoutMs.
  std::optional<Datagram> receive(int timeoutMs) const {
    pollfd p{m_fd, POLLIN, 0};
    // poll() gives 0 on a timeout and -1 on an error. Both come back as no datagram.
    if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    // Larger than any UDP payload, so no datagram is cut short.
    std::vector<unsigned char> buffer(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    // A length of 0 is a valid empty datagram. It is returned, and its type() is -1.
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return Datagram{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), buffer, std::chrono::steady_clock::now()};
  }
  // The next datagram of this type within timeoutMs, others skipped.
  std::optional<Datagram> receiveType(int type, int timeoutMs) const {
    // The deadline is set once, so skipped datagrams use up the wait. If another type arrives
    // after 60 of 100 ms, 40 ms are left.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      // The cast drops fractions, so less than a millisecond counts as expired. Leaving here also
      // keeps a negative timeout, which means wait forever, away from poll().
      if (left.count() <= 0) return std::nullopt;
      auto d = receive(static_cast<int>(left.count()));
      if (!d) return std::nullopt;
      if (d->type() == type) return d;
    }
  }
  // Everything that arrives within ms.
  std::vector<Datagram> collect(int ms) const {
    std::vector<Datagram> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return out;
      // An empty result doesn't end the collection; only the deadline check above does.
      if (auto d = receive(static_cast<int>(left.count()))) out.push_back(std::move(*d));
    }
  }

 private:
  static sockaddr_in make(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
  }
  uint32_t m_address;
  int m_fd = -1;
  bool m_bound = false;
};

// A UDP port free on 127.0.0.1 just now.
inline uint16_t freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(kLoopTransport);
  // sin_port is still 0, which makes the kernel pick a free port. getsockname() then reads back
  // which one it was.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. After that it is polled about every 2 ms on the calling thread.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace lantest

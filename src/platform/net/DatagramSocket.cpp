/*
 * Sends and receives IPv4 datagrams on a non-blocking UDP socket, with an eventfd beside it to end
 * the receive loop. receiveLoop sleeps in poll on both descriptors and hands datagrams to the
 * callback on its own thread, while stop makes the eventfd readable. Nothing reads the eventfd
 * back, so reopening the socket does not revive a stopped object. Shut down by calling stop,
 * waiting for the loop to return and then calling close, because the loop keeps using the
 * descriptor it loaded at its start.
 */
#include "platform/net/DatagramSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/log/Log.h"

namespace platform {

namespace {

sockaddr_in ipv4Address(uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  return a;
}

// The largest payload of an IPv4 datagram fits.
constexpr size_t kReceiveBuffer = 65536;

}  // namespace

DatagramSocket::DatagramSocket() {
  m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without the eventfd receiveLoop returns at once and stop does nothing, but sending still
  // works.
  if (m_wake < 0) log("datagram socket: eventfd failed: %s", std::strerror(errno));
}

DatagramSocket::~DatagramSocket() {
  close();
  if (m_wake >= 0) ::close(m_wake);
}

bool DatagramSocket::open(uint32_t address, uint16_t port) {
  close();
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (fd < 0) return false;
  const int one = 1;
  // The reuse options must be set before bind, which is where they count.
  const bool ok = setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0 &&
                  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) == 0;
  const sockaddr_in a = ipv4Address(address, port);
  if (!ok || bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return false;
  }
  // Stored only after bind, so other threads never see a half-prepared socket.
  m_fd.store(fd);
  return true;
}

uint16_t DatagramSocket::localPort() const {
  const int fd = m_fd.load();
  if (fd < 0) return 0;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Asking the kernel gives the port it picked when open was called with port 0.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

bool DatagramSocket::sendTo(uint32_t address, uint16_t port, const void* data, size_t length) {
  const int fd = m_fd.load();
  if (fd < 0) return false;
  const sockaddr_in a = ipv4Address(address, port);
  const ssize_t n =
      sendto(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  return n == static_cast<ssize_t>(length);
}

void DatagramSocket::receiveLoop(const Receiver& receiver) {
  const int fd = m_fd.load();
  if (fd < 0 || m_wake < 0) return;
  std::vector<unsigned char> buffer(kReceiveBuffer);
  for (;;) {
    pollfd fds[2] = {{m_wake, POLLIN, 0}, {fd, POLLIN, 0}};
    const int n = poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      log("datagram socket: poll failed: %s", std::strerror(errno));
      return;
    }
    // The wake-up stays readable: a stopped socket stays stopped.
    if (fds[0].revents != 0) return;
    if ((fds[1].revents & POLLNVAL) != 0) return;
    // POLLERR goes on to the drain too: recvfrom takes the pending error off the socket, which
    // would otherwise wake poll again at once.
    if ((fds[1].revents & (POLLIN | POLLERR)) == 0) continue;
    // Drain what has arrived, then poll again.
    for (;;) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t got =
          recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got < 0) break;  // nothing more now, or an error queued by an earlier send
      if (fromLength < sizeof from || from.sin_family != AF_INET) continue;
      receiver(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), buffer.data(), static_cast<size_t>(got));
    }
  }
}

void DatagramSocket::stop() {
  if (m_wake < 0) return;
  const uint64_t one = 1;
  // A full counter fails with EAGAIN and ends the loop, but the eventfd is readable by then
  // anyway.
  while (write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void DatagramSocket::close() {
  // The exchange lets only one of several callers close the descriptor.
  const int fd = m_fd.exchange(-1);
  if (fd >= 0) ::close(fd);
}

}  // namespace platform

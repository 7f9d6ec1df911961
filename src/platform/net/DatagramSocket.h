// An IPv4 datagram socket whose receiving runs on one thread in a loop that
// another thread can end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

class DatagramSocket {
 public:
  // address and port of the sender (host byte order), the datagram's bytes.
  using Receiver = std::function<void(uint32_t address, uint16_t port, const unsigned char* data, size_t length)>;

  DatagramSocket();
  ~DatagramSocket();
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;

  // Creates the socket with broadcast permission and address and port reuse
  // and binds it to address:port (host byte order; 0 = any address). False,
  // and closed, when any step fails.
  bool open(uint32_t address, uint16_t port);
  bool isOpen() const { return m_fd.load() >= 0; }
  // The bound port, 0 when closed.
  uint16_t localPort() const;

  // Sends one datagram without waiting; false when it was not handed over
  // (closed socket, full buffer, no route). Any thread.
  bool sendTo(uint32_t address, uint16_t port, const void* data, size_t length);

  // Hands every datagram to the receiver on the calling thread until stop();
  // returns at once when closed or already stopped.
  void receiveLoop(const Receiver& receiver);
  // Ends the receive loop now or, before it runs, as soon as it starts. Any thread.
  void stop();

  // Closes the socket; the receive loop must have ended.
  void close();

 private:
  std::atomic<int> m_fd{-1};
  int m_wake = -1;  // eventfd that stop() makes readable
};

}  // namespace platform

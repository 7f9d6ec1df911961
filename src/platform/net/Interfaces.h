// The local network interface the LAN transport speaks on.
#pragma once

#include <cstdint>

struct ifaddrs;

namespace platform {

struct InterfaceChoice {
  bool found = false;
  uint32_t address = 0;    // host byte order
  uint32_t broadcast = 0;  // broadcast address, or a point-to-point link's peer; 0 when missing
};

// The first interface, in enumeration order, that is up, is not the loopback
// and has an IPv4 address. Nothing found (or a failed enumeration) gives zeros.
InterfaceChoice chooseInterface();
// The same choice over a given list.
InterfaceChoice chooseInterface(const ifaddrs* list);

// "a.b.c.d" of a host-order address.
void formatAddress(uint32_t address, char out[16]);

}  // namespace platform

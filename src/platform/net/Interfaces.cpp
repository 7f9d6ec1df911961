/*
 * Picks the first suitable IPv4 interface by fetching the system's list, walking it in the
 * overload that takes a list, and freeing it once the result, which holds plain numbers only, is
 * filled.
 */
#include "platform/net/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>

namespace platform {

namespace {

uint32_t ipv4Of(const sockaddr* a) {
  if (a == nullptr || a->sa_family != AF_INET) return 0;
  return ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr);
}

}  // namespace

InterfaceChoice chooseInterface(const ifaddrs* list) {
  InterfaceChoice choice;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
    // An interface has one entry for each of its addresses, so skipping an IPv6 entry does not
    // rule the interface out.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    choice.found = true;
    choice.address = ipv4Of(i->ifa_addr);
    // ifa_broadaddr and ifa_dstaddr share one field; the flags say which it is.
    if ((i->ifa_flags & (IFF_BROADCAST | IFF_POINTOPOINT)) != 0) choice.broadcast = ipv4Of(i->ifa_broadaddr);
    break;
  }
  return choice;
}

InterfaceChoice chooseInterface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  InterfaceChoice choice = chooseInterface(list);
  freeifaddrs(list);
  return choice;
}

void formatAddress(uint32_t a, char out[16]) {
  // Four numbers of up to three digits, three dots and the terminator fill the 16 bytes exactly.
  std::snprintf(out, 16, "%u.%u.%u.%u", (a >> 24) & 255u, (a >> 16) & 255u, (a >> 8) & 255u, a & 255u);
}

}  // namespace platform

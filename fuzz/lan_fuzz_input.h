// The input of lan_fuzz: records of one datagram each,
//   [actions] [sender] ([4-byte address] when sender is 7) [length] [bytes],
// the last record's bytes cut short where the input ends.
#pragma once

namespace lanfuzz {

// actions: what the device does around its datagram.
constexpr int kBecomeHost = 1;  // lanBecomeHost() before it
constexpr int kHostLoop = 2;    // a host loop pass after it
constexpr int kPostSample = 4;  // sendPositionUpdate after it
constexpr int kRaceStart = 8;   // sendReady() after it
constexpr int kJoin = 16;       // sendReady(look) after it

// sender % 8: one of these addresses (host byte order), 7 = the next 4 bytes.
constexpr int kSenders[7] = {0x0A000001, 0x0A000002, 0x0A000003, 0x0A000009, 0x0A0000FE, -1, 0};
constexpr int kRawSender = 7;
constexpr int kSelf = 0x0A000009;  // the device's own address
constexpr int kPort = 5010;

}  // namespace lanfuzz

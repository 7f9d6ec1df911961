// Opens the input as a sound file and reads all of it as the players do:
// packets in runs into buffers sized by the file's own packet bound, and
// bytes from the start, the middle and past the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/audio/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzsupport::newTempFolder("audio-fuzz") + "/sound";
  if (!fuzzsupport::writeFile(path, data, size)) return 0;
  std::unique_ptr<platform::audio::AudioFile> file = platform::audio::AudioFile::open(path);
  if (!file) return 0;
  file->magicCookie();
  file->channelLayout();
  constexpr uint32_t RUN = 256;
  const uint32_t bound = file->packetSizeUpperBound();
  const int64_t packets = file->audioDataPacketCount();
  if (bound > 0 && bound <= 4096) {
    std::vector<uint8_t> buffer(static_cast<size_t>(bound) * RUN);
    std::vector<platform::audio::PacketDescription> descriptions(RUN);
    int64_t at = 0;
    for (int runs = 0; runs < 4096; ++runs) {
      uint32_t n = RUN, bytes = 0;
      if (!file->readPackets(at, &n, buffer.data(), &bytes, descriptions.data()) || n == 0) break;
      if (n > RUN || bytes > buffer.size()) __builtin_trap();  // more than was room for
      at += n;
    }
    if (at > packets) __builtin_trap();
  }
  std::vector<uint8_t> bytes(4096);
  const int64_t total = file->audioDataByteCount();
  for (int64_t offset : {int64_t{0}, total / 2, total - 1, total, total + 100})
    if (file->readBytes(offset, static_cast<int64_t>(bytes.size()), bytes.data()) > static_cast<int64_t>(bytes.size()))
      __builtin_trap();
  return 0;
}

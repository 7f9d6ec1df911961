// Audio files made up in memory for the streaming player's tests, and a
// listener that records player events from any thread.
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "iphone/microedition/Number.h"
#include "iphone/microedition/media/Player.h"
#include "platform/audio/AudioFile.h"

namespace mediatest {

// The sample of packet p of a FakeAudioFile: never 0, so data is told from
// silence.
inline int16_t fakeSample(int64_t p) { return static_cast<int16_t>(p % 32749 + 1); }

// 16-bit mono PCM, one frame a packet, whose packet p holds fakeSample(p);
// or, with another format, packets of maxPacket zero bytes.
class FakeAudioFile : public platform::audio::AudioFile {
 public:
  FakeAudioFile(const platform::audio::AudioFormat& f, int64_t packets, uint32_t maxPacket, bool* deleted = nullptr)
      : m_packets(packets), m_maxPacket(maxPacket), m_deleted(deleted) {
    m_format = f;
  }
  ~FakeAudioFile() override {
    if (m_deleted) *m_deleted = true;
  }
  static platform::audio::AudioFormat mono16(double rate) {
    platform::audio::AudioFormat f;
    f.sampleRate = rate;
    f.formatID = platform::audio::kFormatLinearPCM;
    f.formatFlags = platform::audio::kFormatFlagIsSignedInteger | platform::audio::kFormatFlagIsPacked;
    f.bytesPerPacket = f.bytesPerFrame = 2;
    f.framesPerPacket = 1;
    f.channelsPerFrame = 1;
    f.bitsPerChannel = 16;
    return f;
  }

  int64_t audioDataPacketCount() const override { return m_packets; }
  uint32_t packetSizeUpperBound() const override { return m_maxPacket; }
  bool readPackets(int64_t start, uint32_t* ioPackets, void* dst, uint32_t* outBytes,
                   platform::audio::PacketDescription* descriptions) override {
    reads.fetch_add(1);
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(*ioPackets, m_packets - start));
    *ioPackets = static_cast<uint32_t>(n);
    *outBytes = static_cast<uint32_t>(n * m_maxPacket);
    const bool pcm = m_format.formatID == platform::audio::kFormatLinearPCM;
    for (int64_t i = 0; i < n; ++i) {
      if (pcm) {
        int16_t v = fakeSample(start + i);
        std::memcpy(static_cast<char*>(dst) + i * 2, &v, 2);
      } else {
        std::memset(static_cast<char*>(dst) + i * m_maxPacket, 0, m_maxPacket);
        if (descriptions) descriptions[i] = {i * m_maxPacket, 0, m_maxPacket};
      }
    }
    return true;
  }

  std::atomic<int> reads{0};

 private:
  int64_t m_packets;
  uint32_t m_maxPacket;
  bool* m_deleted;
};

// Events as "name" or "name value" (the Long's value), in order.
class EventLog : public midp::PlayerListener {
 public:
  midp::Class* getClass() const override { return nullptr; }
  void playerUpdate(const midp::Player*, const char* event, midp::Object* data) override {
    std::string e = event;
    if (auto* l = dynamic_cast<midp::Long*>(data)) e += " " + std::to_string(l->value);
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(e);
  }
  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
  }
  bool has(const std::string& name) const {
    for (const std::string& e : events())
      if (e.compare(0, name.size(), name) == 0) return true;
    return false;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_events;
};

}  // namespace mediatest

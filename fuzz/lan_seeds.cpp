// Writes the seed corpus of lan_fuzz into a folder: each of the six messages
// alone, and the exchanges of a host and of a client.
#include <cstdio>
#include <string>
#include <vector>

#include "iphone/common/lan/LanMessages.h"
#include "lan_fuzz_input.h"

namespace {

using Bytes = std::vector<unsigned char>;

template <typename M>
Bytes encoded(const M& m) {
  Bytes b(256);
  b.resize(static_cast<size_t>(lan::encode(m, b.data())));
  return b;
}

// One record: actions, sender index, length, the message.
void record(Bytes& out, int actions, int sender, const Bytes& message) {
  out.push_back(static_cast<unsigned char>(actions));
  out.push_back(static_cast<unsigned char>(sender));
  out.push_back(static_cast<unsigned char>(message.size()));
  out.insert(out.end(), message.begin(), message.end());
}

bool save(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::printf("cannot write %s\n", path.c_str());
    return false;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: lan_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  const lan::Welcome welcome{2, 1'700'000'005'000LL};
  const lan::Position position{1, {65536, 0, -65536, 0, 1000, 1, 3, 255}};
  lan::State state;
  for (int i = 0; i < lan::kSlots; ++i) state.slots[i] = {i << 16, 1, 2, 3, 1000 + i, 1, 0x81, 0xFF};
  lan::Join join;
  join.look = {-2, 0x12, 0x34, 0x56, 1, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i) join.name[i] = static_cast<unsigned char>("Racer"[i]);
  lan::RaceStart start{1'700'000'020'000LL, 1, 2, {}};
  const lan::Confirm confirm{1};

  bool ok = true;
  // Alone: welcome, state and race start to a client, the rest to a host.
  const int host = lanfuzz::kBecomeHost;
  struct Seed {
    const char* name;
    int actions;
    int sender;
    Bytes message;
  };
  const std::vector<Seed> seeds = {
      {"welcome", 0, 0, encoded(welcome)},  {"position", host, 1, encoded(position)},
      {"state", 0, 0, encoded(state)},      {"join", host, 1, encoded(join)},
      {"race-start", 0, 0, encoded(start)}, {"confirm", host, 1, encoded(confirm)},
  };
  for (const Seed& s : seeds) {
    Bytes b;
    record(b, s.actions, s.sender, s.message);
    ok = save(dir + "/" + s.name, b) && ok;
  }

  // A host: two joins, their confirms, a position, its own sample and the
  // race start, with host loop passes.
  Bytes h;
  record(h, host | lanfuzz::kHostLoop, 1, encoded(join));
  record(h, lanfuzz::kHostLoop, 2, encoded(join));
  record(h, 0, 1, encoded(confirm));
  record(h, 0, 2, encoded(lan::Confirm{2}));
  record(h, lanfuzz::kPostSample | lanfuzz::kHostLoop, 1, encoded(position));
  record(h, lanfuzz::kRaceStart | lanfuzz::kHostLoop, 2, encoded(lan::Position{2, position.sample}));
  ok = save(dir + "/host-exchange", h) && ok;

  // A client: its join, the welcome, state, race start, its own samples.
  Bytes c;
  record(c, lanfuzz::kJoin | lanfuzz::kHostLoop, 0, encoded(welcome));
  record(c, lanfuzz::kPostSample, 0, encoded(state));
  record(c, lanfuzz::kPostSample, 0, encoded(start));
  record(c, 0, 4, encoded(state));
  ok = save(dir + "/client-exchange", c) && ok;
  return ok ? 0 : 1;
}

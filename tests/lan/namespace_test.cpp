// A host and two clients of lan_peer, each in a network namespace of its own
// on one bridge, all inside user and network namespaces this test makes:
// the transport with its default port, wildcard bind and the interface's
// broadcast address, for two rounds (a restart).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

std::string findProgram(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The report lines of one peer, split into words.
std::vector<std::vector<std::string>> reportLines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::string line;
  for (char c : text + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    std::stringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty()) lines.push_back(w);
    line.clear();
  }
  return lines;
}

// The lines starting with `word`.
std::vector<std::vector<std::string>> linesOf(const std::vector<std::vector<std::string>>& lines,
                                              const std::string& word) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : lines)
    if (l[0] == word) out.push_back(l);
  return out;
}

long long number(const std::string& s) { return std::stoll(s); }

TEST(LanNamespaces, HostAndTwoClientsJoinCalibrateStartAndExchangeStateTwice) {
  const std::string unshare = findProgram("unshare"), ip = findProgram("ip");
  if (unshare.empty() || ip.empty()) GTEST_SKIP() << "unshare (util-linux) or ip (iproute2) is not installed";
  testsupport::TempFolder folder;
  const std::vector<std::string> namespaces = {"-Urnm", "--propagation", "private"};
  std::vector<std::string> probe = namespaces;
  probe.insert(probe.end(), {"/bin/sh", "-c", "mount -t tmpfs probe /run && " + ip + " link add lanprobe type bridge"});
  const testsupport::ProgramResult probed = testsupport::runProgram(unshare, probe, folder.path());
  if (probed.status != 0) {
    GTEST_SKIP() << "no user, mount and network namespaces with bridges here (" << unshare << " -Urnm: " << probed.err
                 << ")";
  }

  std::vector<std::string> args = namespaces;
  args.insert(args.end(), {"/bin/sh", LAN_NETNS_SCRIPT, LAN_PEER_PATH, folder.path(), "2"});
  const testsupport::ProgramResult run = testsupport::runProgram(unshare, args, folder.path());
  std::map<std::string, std::vector<std::vector<std::string>>> peers;
  std::string all = run.err;
  for (const char* name : {"host", "c1", "c2"}) {
    const auto text = testsupport::readFile(folder / (std::string(name) + ".out"));
    const std::string s = text ? std::string(text->begin(), text->end()) : std::string("(no output)");
    all += std::string("\n--- ") + name + "\n" + s;
    peers[name] = reportLines(s);
  }
  ASSERT_EQ(run.status, 0) << all;
  SCOPED_TRACE(all);

  const auto& host = peers["host"];
  const auto& c1 = peers["c1"];
  const auto& c2 = peers["c2"];
  // Interface choice: the namespace's veth, not the loopback.
  for (const auto& [name, address] : {std::pair{"host", "10.77.0.1"}, {"c1", "10.77.0.2"}, {"c2", "10.77.0.3"}}) {
    const auto ifaces = linesOf(peers[name], "iface");
    ASSERT_EQ(ifaces.size(), 2u) << name;
    for (const auto& l : ifaces) EXPECT_EQ(l, (std::vector<std::string>{"iface", address, "10.77.0.255"})) << name;
  }
  ASSERT_EQ(linesOf(host, "joined").size(), 2u);
  EXPECT_EQ(linesOf(host, "joined")[0][1], "2");

  for (size_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round + 1);
    const auto w1 = linesOf(c1, "welcome"), w2 = linesOf(c2, "welcome");
    ASSERT_EQ(w1.size(), 2u);
    ASSERT_EQ(w2.size(), 2u);
    const int slot1 = static_cast<int>(number(w1[round][1])), slot2 = static_cast<int>(number(w2[round][1]));
    EXPECT_NE(slot1, slot2);
    EXPECT_TRUE(slot1 >= 1 && slot1 <= 2 && slot2 >= 1 && slot2 <= 2);
    EXPECT_EQ(w1[round][2], "10.77.0.1");
    EXPECT_EQ(w2[round][2], "10.77.0.1");
    // Calibration: host clock minus the skewed local clock, up to the transit time.
    EXPECT_NEAR(static_cast<double>(number(w1[round][3])), -7000.0, 1000.0);
    EXPECT_NEAR(static_cast<double>(number(w2[round][3])), 3000.0, 1000.0);

    // Race start: both clients hold the announced time, the host starts 10 ms or more later.
    const auto r1 = linesOf(c1, "race"), r2 = linesOf(c2, "race"), rh = linesOf(host, "race");
    ASSERT_EQ(r1.size(), 2u);
    ASSERT_EQ(r2.size(), 2u);
    ASSERT_EQ(rh.size(), 2u);
    EXPECT_EQ(r1[round][1], r2[round][1]);
    const long long gap = number(rh[round][1]) - number(r1[round][1]);
    EXPECT_GE(gap, 10);
    EXPECT_LT(gap, 1000);
    // Track 1, two opponents, the looks of host (9), c1 (3) and c2 (5) by slot.
    ASSERT_EQ(r1[round].size(), 7u);
    EXPECT_EQ(r1[round][2], "1");
    EXPECT_EQ(r1[round][3], "2");
    EXPECT_EQ(r1[round][4], "9");
    EXPECT_EQ(r1[round][4 + slot1], "3");
    EXPECT_EQ(r1[round][4 + slot2], "5");
    EXPECT_EQ(r2[round], r1[round]);

    // State: the host merged both clients' samples and every client got them.
    const std::vector<std::string> positions = {"1:1000", "2:2000"};
    const auto merged = linesOf(host, "positions");
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(merged[round].begin() + 1, merged[round].end()), positions);
    for (const auto* client : {&c1, &c2}) {
      const auto states = linesOf(*client, "state");
      ASSERT_EQ(states.size(), 2u);
      EXPECT_EQ(std::vector<std::string>(states[round].begin() + 1, states[round].end()), positions);
    }
  }
  for (const auto* p : {&host, &c1, &c2}) EXPECT_EQ(linesOf(*p, "done").size(), 2u);
}

}  // namespace

#!/bin/sh
# Run inside fresh user, mount and network namespaces (unshare -Urnm): a
# bridge with three network namespaces on veth pairs, 10.77.0.1-3/24, and in
# them a lan_peer host and two clients, one clock 7 s ahead, one 3 s behind.
# Nothing here reaches a network outside these namespaces.
#   netns.sh LAN_PEER OUT_FOLDER ROUNDS
set -eu
peer=$1
out=$2
rounds=$3
PATH=$PATH:/usr/sbin:/sbin

# A /run of this mount namespace's own for the namespace handles.
mount -t tmpfs lan-netns /run
mkdir -p /run/netns
ip link add lanbr type bridge
ip link set lanbr up
i=1
for n in host c1 c2; do
  ip netns add "$n"
  ip link add "lan$i" type veth peer name "e$n"
  ip link set "e$n" netns "$n"
  ip link set "lan$i" master lanbr up
  ip -n "$n" link set lo up
  ip -n "$n" addr add "10.77.0.$i/24" brd + dev "e$n"
  ip -n "$n" link set "e$n" up
  i=$((i + 1))
done

ip netns exec host "$peer" host --players 2 --rounds "$rounds" >"$out/host.out" 2>&1 &
h=$!
ip netns exec c1 "$peer" client --look 3 --skew 7000 --rounds "$rounds" >"$out/c1.out" 2>&1 &
a=$!
ip netns exec c2 "$peer" client --look 5 --skew -3000 --rounds "$rounds" >"$out/c2.out" 2>&1 &
b=$!
rc=0
wait "$h" || rc=1
wait "$a" || rc=1
wait "$b" || rc=1
exit "$rc"

#!/bin/bash
# Rank-query throughput of one and of two zolt-server processes sharing one Redis, each with
# --threads 1, measured by bench_net_load with 8 client threads spread over the servers.
#
#   bench/net/redis-two-servers.sh [BUILD_DIR] [PLAYERS]
#
# BUILD_DIR defaults to build, PLAYERS to 1000000. It starts its own redis-server (append-only
# file synced on every write) on a free loopback port in a temporary folder, seeds PLAYERS
# players into SQLite, moves them into that Redis with --migrate-to, runs the two
# measurements and removes everything it made. The servers' limits are off.
set -euo pipefail
build="${1:-build}"
players="${2:-1000000}"
server="$build/server/zolt-server"
bench="$build/bench/net/bench_net_load"
for f in "$server" "$bench"; do
  [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 2; }
done
command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 2; }

dir="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
wait_port() {
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "nothing listens on port $1" >&2
  return 1
}

rport="$(free_port)"
redis-server --port "$rport" --bind 127.0.0.1 --dir "$dir" --appendonly yes --appendfsync always --save "" \
  --logfile "$dir/redis.log" &
pids+=($!)
wait_port "$rport"
url="redis://127.0.0.1:$rport/0"

"$server" --db "$dir/seed.db" --seed-players "$players" --seed-only 2>&1 | tail -n 1
"$server" --db "$dir/seed.db" --migrate-to "$url" 2>&1 | tail -n 1

limits=(--rate-posts 0 --rate-renames 0 --rate-new-players 0 --rate-requests 0 --max-conns-per-addr 0 --quiet)
ports=()
for i in 1 2; do
  p="$(free_port)"
  "$server" --store "$url" --threads 1 --bind 127.0.0.1 --port "$p" --apps-port 0 "${limits[@]}" \
    >"$dir/server$i.out" 2>&1 &
  pids+=($!)
  wait_port "$p"
  ports+=("$p")
done

rate() {  # the SearchRankOnce line of one run
  "$bench" --port "$1" --threads 8 --seconds 5 | grep '^SearchRankOnce'
}
one="$(rate "${ports[0]}")"
two="$(rate "${ports[0]},${ports[1]}")"
printf '%-10s %s\n' "" "exchange                       per second   p50 ms   p99 ms" "1 server" "$one" "2 servers" "$two"
echo "$one" "$two" | awk '{printf "2 servers / 1 server: %.2f\n", $10 / $2}'

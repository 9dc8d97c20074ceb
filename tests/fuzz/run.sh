#!/bin/bash
# Builds the three fuzz targets with clang's libFuzzer and runs each for SECONDS, side by
# side. Usage: tests/fuzz/run.sh SECONDS [WORK_DIR]
# Exits 77 (skipped) when clang++ is not installed, 1 when a target finds a fault.
set -u
SECONDS_EACH=${1:-20}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
WORK=${2:-$(mktemp -d)}
mkdir -p "$WORK"

CXX=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null 2>&1; then CXX=$c; break; fi
done
if [ -z "$CXX" ]; then
  echo "fuzz: clang++ not found; skipping the fuzz run"
  exit 77
fi

NET="$ROOT/netlib/VEZClientLib/VEZClientLib"
SRV="$ROOT/server"
FLAGS="-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$NET -I$SRV"

build() {
  local name=$1; shift
  if ! $CXX $FLAGS "$@" -o "$WORK/$name" 2>"$WORK/$name.build.log"; then
    # A clang without its runtime libraries cannot link fuzzers: skip, do not fail.
    if grep -q "libclang_rt\|cannot find -l\|fuzzer" "$WORK/$name.build.log"; then
      echo "fuzz: cannot link $name with $CXX (libFuzzer runtime missing?); skipping"
      cat "$WORK/$name.build.log"
      exit 77
    fi
    cat "$WORK/$name.build.log"
    exit 1
  fi
}

# The targets build side by side; a failed build decides the exit code.
(build fuzz_client_reply "$HERE/FuzzClientReply.cpp" "$NET/RankProto.cpp") &
client_build=$!
(build fuzz_server_request "$HERE/FuzzServerRequest.cpp" "$NET/RankProto.cpp" \
  "$SRV/RankService.cpp" "$SRV/RankBoard.cpp" "$SRV/SqliteRankStore.cpp" -lsqlite3 -lpthread) &
server_build=$!
(build fuzz_app_reply "$HERE/FuzzAppReply.cpp" "$NET/AppProto.cpp") &
app_build=$!
for b in $client_build $server_build $app_build; do
  wait "$b"
  rc=$?
  [ "$rc" -ne 0 ] && exit "$rc"
done

# Seeds: one well-formed request per served command (mode byte 3: honest header,
# known player), and replies of each shape.
seed_request() { # name cmd bodylen
  local f="$WORK/corpus_server/$1"
  printf '\x03\x00\x01\x01\x00' >"$f"
  printf "$(printf '\\x%02x\\x00\\x00\\x00' "$2")" >>"$f"
  printf "$(printf '\\x%02x\\x00\\x00\\x00' "$3")" >>"$f"
  head -c "$3" /dev/zero | tr '\0' '1' >>"$f"
}
mkdir -p "$WORK/corpus_server" "$WORK/corpus_client" "$WORK/corpus_app"
seed_request create 1 52
seed_request rename 2 88
seed_request post 3 80
seed_request top 5 80
seed_request near 6 76
seed_request place 11 76
printf '\x02\x00\x01\x01\x10\x05\x00\x00\x00\x2c\x00\x00\x00' >"$WORK/corpus_client/list"
head -c 44 /dev/zero >>"$WORK/corpus_client/list"
printf '\x01\x00\x01\x01\x10\x0b\x00\x00\x00\x0c\x00\x00\x00' >"$WORK/corpus_client/counts"
head -c 12 /dev/zero >>"$WORK/corpus_client/counts"
printf '\x00\x01\x02\x10\x02\x00\x00\x00N\x001M\x00d\x00p\x00u\x00Two\x00\x00\x00\x00x\x00' >"$WORK/corpus_app/list"
printf '\x00\x01\x03\x10\x01' >"$WORK/corpus_app/open"

status=0
pids=()
for t in fuzz_client_reply fuzz_server_request fuzz_app_reply; do
  corpus="$WORK/corpus_client"
  [ "$t" = fuzz_server_request ] && corpus="$WORK/corpus_server"
  [ "$t" = fuzz_app_reply ] && corpus="$WORK/corpus_app"
  "$WORK/$t" -max_total_time="$SECONDS_EACH" -max_len=4096 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$WORK/$t-" "$corpus" >"$WORK/$t.log" 2>&1 &
  pids+=($!)
done
i=0
for t in fuzz_client_reply fuzz_server_request fuzz_app_reply; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: $t found a fault:"
    tail -n 40 "$WORK/$t.log"
    status=1
  else
    echo "fuzz: $t ran ${SECONDS_EACH}s: $(grep -E 'stat::number_of_executed_units' "$WORK/$t.log" | tr -s ' ')"
  fi
  i=$((i + 1))
done
exit $status

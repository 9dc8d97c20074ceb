#!/bin/bash
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS, side by side.
# Usage: tests/fuzz/run.sh SECONDS [WORK_DIR [TARGET...]]   (no TARGET: all of them)
# Exits 77 (skipped) when clang++ is not installed, 1 when a target finds a fault.
set -u
SECONDS_EACH=${1:-20}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
WORK=${2:-$(mktemp -d)}
shift $(($# < 2 ? $# : 2))
mkdir -p "$WORK/obj"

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
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-ignorelist=$HERE/ubsan-ignore.txt"
ENG="$ROOT/engine"
CFLAGS="-std=c++17 -O1 -g $SAN -I$NET -I$SRV -I$HERE -I$ENG -I$ROOT/Classes -I$ROOT/Common/Src"
JOBS=$(nproc 2>/dev/null || echo 2)
LIBS="-lsqlite3 -lz -lpthread"  # zlib: the redo log's checksums
if pkg-config --exists hiredis 2>/dev/null; then LIBS="$LIBS $(pkg-config --libs hiredis)"; fi

# target name, its source, and the archives (below) it links, in link order.
TARGETS=(
  "fuzz_client_reply FuzzClientReply.cpp net"
  "fuzz_server_request FuzzServerRequest.cpp srv,net"
  "fuzz_app_reply FuzzAppReply.cpp net"
  "fuzz_server_frames FuzzServerFrames.cpp srv,net"
  "fuzz_apps_handler FuzzAppsHandler.cpp srv,net"
  "fuzz_apps_file FuzzAppsFile.cpp srv,net"
  "fuzz_image_header FuzzImageHeader.cpp img"
  "fuzz_settings FuzzSettings.cpp eng"
  "fuzz_saved_game FuzzSavedGame.cpp game,eng"
)
if [ $# -gt 0 ]; then
  wanted=" $* "
  picked=()
  for t in "${TARGETS[@]}"; do
    case "$wanted" in *" ${t%% *} "*) picked+=("$t") ;; esac
  done
  TARGETS=("${picked[@]}")
fi

fail_build() { # log
  # A clang without its runtime libraries cannot link fuzzers: skip, do not fail.
  if grep -q "libclang_rt\|cannot find -l\|fuzzer" "$1"; then
    echo "fuzz: cannot build with $CXX (libFuzzer runtime missing?); skipping"
    cat "$1"
    exit 77
  fi
  cat "$1"
  exit 1
}

# The code under test is compiled once into two archives (the network codecs, and the
# server's library on top of them), so the targets link only the objects they use and a new
# file in server/ needs no change here.
compile_archive() { # name sources...
  local name=$1; shift
  local objs=() pids=() src obj p failed=0
  for src in "$@"; do
    obj="$WORK/obj/$name-$(basename "${src%.cpp}").o"
    objs+=("$obj")
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
      $CXX $CFLAGS -fsanitize=fuzzer-no-link -c "$src" -o "$obj" 2>"$obj.log" &
      pids+=($!)
      if [ ${#pids[@]} -ge "$JOBS" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
      fi
    fi
  done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  if [ $failed -ne 0 ]; then
    rm -f "${objs[@]}"
    cat "$WORK/obj/$name-"*.log >"$WORK/$name.compile.log"
    fail_build "$WORK/$name.compile.log"
  fi
  rm -f "$WORK/lib$name.a"
  ar rcs "$WORK/lib$name.a" "${objs[@]}"
}
NET_SOURCES=("$NET"/*.cpp)
SRV_SOURCES=()
for f in "$SRV"/*.cpp; do [ "$(basename "$f")" = main.cpp ] || SRV_SOURCES+=("$f"); done
# The local-state readers of the game: the settings store with the files layer under it, the
# picture header check, and the saved-game file with the board modes' document and board text.
ENG_SOURCES=("$ENG/platform/Settings.cpp" "$ENG/platform/FileUtils.cpp" "$ENG/platform/Log.cpp" "$ENG/platform/Utf8.cpp"
  "$ENG/platform/Clock.cpp")
IMG_SOURCES=("$ENG/platform/ImageHeader.cpp")
GAME_SOURCES=("$ROOT/Common/Src/FileRD/CFileRD.cpp" "$ROOT/Classes/Board/Rules/BoardSave.cpp"
  "$ROOT/Classes/Board/Rules/BoardRules.cpp" "$ROOT/Classes/Shell/GameDefine.cpp"
  "$ROOT/Common/Src/PubFunc/PUB_Function.cpp")
wanted_archives=" "
for t in "${TARGETS[@]}"; do read -r _ _ libs <<<"$t"; wanted_archives+="${libs//,/ } "; done
case "$wanted_archives" in *" net "*) compile_archive net "${NET_SOURCES[@]}" ;; esac
case "$wanted_archives" in *" srv "*) compile_archive srv "${SRV_SOURCES[@]}" ;; esac
case "$wanted_archives" in *" eng "*) compile_archive eng "${ENG_SOURCES[@]}" ;; esac
case "$wanted_archives" in *" img "*) compile_archive img "${IMG_SOURCES[@]}" ;; esac
case "$wanted_archives" in *" game "*) compile_archive game "${GAME_SOURCES[@]}" ;; esac
SDL_LIBS=$(pkg-config --cflags --libs SDL2_image sdl2 2>/dev/null)

pids=()
for t in "${TARGETS[@]}"; do
  read -r name src libs <<<"$t"
  link=""
  for l in ${libs//,/ }; do link="$link $WORK/lib$l.a"; done
  extra=""
  [ "$libs" = img ] && extra="$SDL_LIBS"
  # The saved-game file shows a toast when a write fails, through the engine's director; the
  # reader never writes, so that path ends in FuzzNoEngine.cpp instead of the whole engine.
  case "$libs" in game*) extra="$HERE/FuzzNoEngine.cpp" ;; esac
  $CXX $CFLAGS -fsanitize=fuzzer "$HERE/$src" $link $LIBS $extra -o "$WORK/$name" \
    2>"$WORK/$name.build.log" &
  pids+=($!)
done
i=0
for t in "${TARGETS[@]}"; do
  wait "${pids[$i]}" || fail_build "$WORK/${t%% *}.build.log"
  i=$((i + 1))
done

# Seeds: one well-formed request per served command (mode byte 3: honest header,
# known player), replies of each shape, and apps requests and files.
seed_request() { # name cmd bodylen
  local f="$WORK/corpus_server/$1"
  printf '\x03\x00\x01\x01\x00' >"$f"
  printf "$(printf '\\x%02x\\x00\\x00\\x00' "$2")" >>"$f"
  printf "$(printf '\\x%02x\\x00\\x00\\x00' "$3")" >>"$f"
  head -c "$3" /dev/zero | tr '\0' '1' >>"$f"
}
for c in server client app frames apps_handler apps_file image settings saved; do mkdir -p "$WORK/corpus_$c"; done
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
# Apps requests: a list request (type 2, package and channel fields) and an open-flag request.
apps_list_request() { # file lead package channel
  { printf "$2"; printf '\x00\x01\x02\x00'; printf '%s' "$3"; head -c $((64 - ${#3})) /dev/zero
    printf '%s' "$4"; head -c $((64 - ${#4})) /dev/zero; } >"$1"
}
apps_list_request "$WORK/corpus_apps_handler/list" '\x83' com.velmora.zolt store-b
apps_list_request "$WORK/corpus_apps_handler/plain" '\x00' com.velmora.zolt desktop
{ printf '\x00\x00\x01\x03\x00com.velmora.zolt'; head -c 48 /dev/zero; printf '\x00\x00\x80\x3f'; } \
  >"$WORK/corpus_apps_handler/open"
# Frames: byte 0 = listener and framing (see the target); the rest as in the handlers' seeds.
for f in create post top near; do
  { printf '\x02'; tail -c +2 "$WORK/corpus_server/$f"; } >"$WORK/corpus_frames/rank_$f"
done
{ printf '\x03'; tail -c +2 "$WORK/corpus_apps_handler/plain"; } >"$WORK/corpus_frames/apps_list"
{ printf '\x13'; tail -c +2 "$WORK/corpus_apps_handler/open"; } >"$WORK/corpus_frames/apps_open"
printf '\x00\x10\x00\x00\x00abc' >"$WORK/corpus_frames/raw_short"
cp "$ROOT/docs/apps.example.json" "$WORK/corpus_apps_file/example.json"
printf '{"open": {"a": true}, "apps": {"a": [{"AppName": "x"}]}, "channels": {"a": {"c": []}}}' \
  >"$WORK/corpus_apps_file/small.json"

# Pictures: a small PNG and JPEG of the generated resources (found by size, not by name).
for res in "$ROOT"/build*/res; do
  [ -d "$res" ] || continue
  find "$res" -name '*.png' -size -6k | head -n 3 | while read -r f; do cp "$f" "$WORK/corpus_image/"; done
  find "$res" -name '*.jpg' -size -40k | head -n 2 | while read -r f; do cp "$f" "$WORK/corpus_image/"; done
  break
done
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x06\x00\x00\x00' >"$WORK/corpus_image/ihdr"
printf '\xff\xd8\xff\xc0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01' >"$WORK/corpus_image/sof"
# Settings files (byte 0: whether a backup lies beside it) and saved games (byte 0: the mode).
printf '\x00{"gold": 300, "name": "a", "on": true}' >"$WORK/corpus_settings/good"
printf '\x01{"gold": 30' >"$WORK/corpus_settings/cut"
saved_game() { # file mode payload
  local len=${#3}
  { printf "$2"; printf "$(printf '\\x%02x\\x%02x\\x00\\x00' $((len % 256)) $((len / 256)))"; printf '%s' "$3"; printf 'over'; } >"$1"
}
saved_game "$WORK/corpus_saved/m44" '\x00' '{"positionPre4":"0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1","position4":"1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1","curscore4":4,"target4":10,"costtime4":12.5,"stepcount4":3}'
saved_game "$WORK/corpus_saved/m55" '\x02' '{"p":"x"}'

corpus_of() {
  case "$1" in
    fuzz_server_request) echo corpus_server ;;
    fuzz_client_reply) echo corpus_client ;;
    fuzz_app_reply) echo corpus_app ;;
    fuzz_server_frames) echo corpus_frames ;;
    fuzz_apps_handler) echo corpus_apps_handler ;;
    fuzz_apps_file) echo corpus_apps_file ;;
    fuzz_image_header) echo corpus_image ;;
    fuzz_settings) echo corpus_settings ;;
    fuzz_saved_game) echo corpus_saved ;;
  esac
}

# The targets' own files (settings folders, saved games) in a folder of their own, in memory
# when the machine has one: the settings store syncs every write, which is slow on a disk.
scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
export TMPDIR
TMPDIR=$(mktemp -d "$scratch_root/zolt-fuzz.XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT

status=0
pids=()
for t in "${TARGETS[@]}"; do
  name=${t%% *}
  # A private copy of the seeds: the run adds what it finds to its corpus folder.
  corpus="$WORK/run_$(corpus_of "$name")"
  mkdir -p "$corpus"
  cp -n "$WORK/$(corpus_of "$name")"/* "$corpus"/ 2>/dev/null
  "$WORK/$name" -max_total_time="$SECONDS_EACH" -max_len=8192 -rss_limit_mb=2048 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$WORK/$name-" "$corpus" >"$WORK/$name.log" 2>&1 &
  pids+=($!)
done
i=0
for t in "${TARGETS[@]}"; do
  name=${t%% *}
  if ! wait "${pids[$i]}"; then
    echo "fuzz: $name found a fault:"
    tail -n 40 "$WORK/$name.log"
    status=1
  else
    runs=$(grep -E 'stat::number_of_executed_units' "$WORK/$name.log" | awk '{print $2}')
    echo "fuzz: $name ran ${SECONDS_EACH}s: $runs runs, $((${runs:-0} / SECONDS_EACH)) exec/s"
  fi
  i=$((i + 1))
done
exit $status

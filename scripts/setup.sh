#!/usr/bin/env bash
# Sets Zolt up on a Debian 12 machine: installs the missing Debian packages, configures and builds
# into build/, then either starts the game in a window or runs every test.
#
#   bash scripts/setup.sh play [zolt options...]   build, then play in a window
#   bash scripts/setup.sh test                     build, run every test, then the threaded suites in
#                                                  a thread-sanitizer build (build-tsan/) and every
#                                                  test in an address+undefined sanitizer build
#                                                  (build-asan/); the package test among them
#                                                  builds both Debian packages from build/ and
#                                                  fails on lintian errors
set -euo pipefail

mode="${1:-play}"
[ $# -gt 0 ] && shift
case "$mode" in
  play|test) ;;
  -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
  *) echo "setup.sh: unknown mode '$mode' (use 'play' or 'test')" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."

PACKAGES=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  rapidjson-dev libsqlite3-dev libcurl4-openssl-dev libfontconfig-dev zlib1g-dev libpng-dev
  fonts-dejavu-core fonts-wqy-microhei
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmp3lame-dev
  xdg-utils xvfb xauth xdotool
  redis-server libhiredis-dev
  dpkg-dev file lintian desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "==> Installing Debian packages: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup.sh: these packages are missing and sudo is not available: ${missing[*]}" >&2
      echo "setup.sh: install them as root (apt-get install ${missing[*]}) and run this again." >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
# Sanitizer builds: light optimisation and line tables only, which cuts their compile time and
# still gives file:line in reports.
SANITIZER_BUILD=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")

echo "==> Building into build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

if [ "$mode" = play ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "setup.sh: the game is built (build/zolt), but this machine has no display to open a window on." >&2
    echo "setup.sh: run it from a desktop session, or try it without a window:" >&2
    echo "setup.sh:   printf 'screenshot shot.png\\nquit\\n' | build/zolt --headless" >&2
    exit 1
  fi
  echo "==> Starting Zolt"
  exec ./build/zolt "$@"
fi

# Tests: the plain build, then the sanitizer build of the same suites. The benchmarks are left out
# of the sanitizer build (their figures mean nothing there).
echo "==> Building the sanitizer build into build-asan/"
cmake -S . -B build-asan "${SANITIZER_BUILD[@]}" -DZOLT_SANITIZE=ON -DZOLT_BENCH=OFF
cmake --build build-asan -j"$jobs"

status=0
echo "==> Tests (build/)"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300) || status=1

# The threaded parts (settings writer, texture loader, HTTP client, saved-game writer, ranking
# worker, socket layer and server) again under the thread sanitizer.
TSAN_TESTS=(test_engine_platform test_engine_render test_board_rules test_rank_service test_more_apps test_local_state zolt_net_tests zolt_server_tests zolt_server_hardening_tests)
echo "==> Thread-sanitizer build of the threaded suites into build-tsan/"
cmake -S . -B build-tsan "${SANITIZER_BUILD[@]}" -DZOLT_TSAN=ON -DZOLT_BENCH=OFF
known_targets="$(cmake --build build-tsan --target help)"
tsan_targets=()
for t in "${TSAN_TESTS[@]}" zolt-server; do
  if printf '%s\n' "$known_targets" | grep -qx "\.\.\. $t"; then tsan_targets+=("$t"); fi
done
cmake --build build-tsan -j"$jobs" --target "${tsan_targets[@]}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
for t in "${TSAN_TESTS[@]}"; do
  exe="$(find build-tsan/tests -type f -name "$t" -perm -u+x | head -n 1)"
  [ -n "$exe" ] || continue
  echo "==> $t (thread sanitizer)"
  (cd "$(dirname "$exe")" && "./$t" --gtest_brief=1) || status=1
done
echo "==> Tests with address and undefined-behaviour sanitizers (build-asan/)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600) || status=1
exit $status

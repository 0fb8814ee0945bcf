#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a plain build, a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded CAN
# tests under ThreadSanitizer. Window tests run in a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
run_ctest() {
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" --output-on-failure -j "$jobs" "${@:2}"
}

echo "== plain build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest build

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKELVIX_SANITIZE=address,undefined -DKELVIX_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

echo "== ThreadSanitizer (threaded tests)"
bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DKELVIX_SANITIZE=thread -DKELVIX_BUILD_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 run_ctest build-tsan -L _threads

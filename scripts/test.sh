#!/usr/bin/env bash
# Installs what is missing (the game's packages and the test tools), builds everything and runs
# every test: once in a normal build, then again under AddressSanitizer + UndefinedBehaviorSanitizer
# followed by a short soak of bot games (scripts/soak.sh; skip both with TILEWISE_SKIP_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh test
build=${TILEWISE_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEWISE_WERROR=ON -DTILEWISE_TESTS=ON -DTILEWISE_BENCH=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

if [ "${TILEWISE_SKIP_SANITIZE:-0}" != "1" ]; then
    cmake -S . -B "$build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILEWISE_SANITIZE=ON -DTILEWISE_WERROR=ON \
        -DTILEWISE_TESTS=ON -DTILEWISE_BENCH=OFF
    cmake --build "$build-sanitize" -j "$jobs"
    LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" ASAN_OPTIONS=detect_leaks=1 \
        ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs" "$@"
    # The soak's short form: bot games under the sanitizers with every rest checked.
    ./scripts/soak.sh "$build-sanitize/app/tilewise" 20
fi

#!/usr/bin/env bash
# Installs what building and running the game needs (not the test tools: scripts/test.sh adds those),
# builds the game in build-release/ and starts it in a window. Extra arguments go to the game.
# TILEWISE_BUILD_DIR picks another build folder, TILEWISE_JOBS the number of compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh play
build=${TILEWISE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEWISE_TESTS=OFF -DTILEWISE_BENCH=OFF
cmake --build "$build" --target tilewise -j "${TILEWISE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
exec "$build/app/tilewise" "$@"

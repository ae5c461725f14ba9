#!/usr/bin/env bash
# Runs a build's tests again under faketime at chosen moments of the calendar, to show that no test
# depends on the day or the hour it runs: a Saturday at 01:30 (the weekly reminder's own day, before
# its hour), a year's end, and just after a clock change. Only the calendar is faked; the monotonic
# clocks that time-outs use run as they are. Usage: scripts/test-calendar.sh [BUILD_DIR] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v faketime >/dev/null || { echo "test-calendar: faketime is needed (apt-get install faketime)" >&2; exit 2; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "test-calendar: $build is not a configured build" >&2; exit 2; }
jobs=${TILEWISE_JOBS:-$(nproc 2>/dev/null || echo 2)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy FAKETIME_DONT_FAKE_MONOTONIC=1
moments=(
    "UTC|2026-12-26 01:30:00"
    "Pacific/Auckland|2027-01-03 23:59:30"
    "America/New_York|2026-03-08 03:30:00"
)
for moment in "${moments[@]}"; do
    zone=${moment%%|*}
    at=${moment#*|}
    printf '\n== tests at %s (%s)\n' "$at" "$zone" >&2
    TZ=$zone faketime "$at" ctest --test-dir "$build" --output-on-failure -j "$jobs"
done

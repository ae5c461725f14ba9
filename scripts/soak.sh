#!/usr/bin/env bash
# Soak: bot games in the real game scene, headless, in one process, with the invariant check on
# (every rest of every game), under whatever the binary was built with (the sanitizer build of
# scripts/test.sh: AddressSanitizer + UndefinedBehaviorSanitizer, leaks checked at exit). Fails on
# a non-zero exit, a broken invariant, a sanitizer report, fewer games than asked, or (for 500
# games and more) a resident set that grows: the peak RSS of the whole run may be at most 25% above
# that of a run of a tenth of the games (both from the same seed).
#   scripts/soak.sh [BINARY] [GAMES]     (default build-sanitize/app/tilewise, 1000 games)
# The CI short form is scripts/test.sh's: 20 games.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build-sanitize/app/tilewise}
games=${2:-1000}
seed=${TILEWISE_SOAK_SEED:-1}
[ -x "$binary" ] || { echo "soak: no game binary at $binary" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TZ=UTC TILEWISE_NOW=1772625600
export XDG_STATE_HOME=$scratch/state XDG_DATA_HOME=$scratch/data
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" ASAN_OPTIONS=detect_leaks=1

# Plays N games; prints the peak RSS in KiB. The log of the run is left in $scratch/N.log.
play() {
    local n=$1
    local code=0
    /usr/bin/time -f '%M' -o "$scratch/$n.rss" "$binary" --headless --bot --bot-games "$n" --seconds 1e9 \
        --seed "$seed" --data-dir "$scratch/data-$n" >"$scratch/$n.log" 2>&1 || code=$?
    if [ "$code" != 0 ]; then
        tail -n 30 "$scratch/$n.log" >&2
        echo "soak: $n games: exit $code" >&2
        exit 1
    fi
    if grep -qE 'invariant broken|runtime error|ERROR: (Address|Leak)Sanitizer' "$scratch/$n.log"; then
        grep -E 'invariant broken|runtime error|Sanitizer' "$scratch/$n.log" | head -n 20 >&2
        echo "soak: $n games: see above" >&2
        exit 1
    fi
    grep -q "bot: .* moves, $n games ended" "$scratch/$n.log" || {
        tail -n 5 "$scratch/$n.log" >&2
        echo "soak: $n games were not all played" >&2
        exit 1
    }
    cat "$scratch/$n.rss"
}

short=$(( games / 10 > 0 ? games / 10 : 1 ))
start=$(date +%s)
small=$(play "$short")
large=$(play "$games")
moves=$(grep -oE 'bot: [0-9]+ moves' "$scratch/$games.log" | grep -oE '[0-9]+')
echo "soak: $games games ($moves moves) in $(( $(date +%s) - start )) s with no broken invariant;" \
    "peak RSS ${large} KiB (${small} KiB for $short games)"
# A short run's resident set is mostly start-up (and the sanitizers' quarantine): it is told, not held.
if [ "$games" -ge 500 ] && [ $(( large * 100 )) -gt $(( small * 125 )) ]; then
    echo "soak: the resident set grew by more than 25% from $short to $games games" >&2
    exit 1
fi

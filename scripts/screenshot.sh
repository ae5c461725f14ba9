#!/usr/bin/env bash
# Draws docs/screenshot.png, the picture the AppStream metadata shows: the game, headless, resuming
# a saved game in progress (score 1260, best 2480, the tutorial done) on a data folder of its own,
# at a fixed moment and seed, so the same build draws the same picture.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUT_FILE]     (default: build, docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
out=${2:-$root/docs/screenshot.png}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
game="$build/app/tilewise"
[ -x "$game" ] || { echo "screenshot: no game binary at $game (build it first)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
data=$home/data
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_STATE_HOME=$home/state TZ=UTC TILEWISE_NOW=1772625600
"$game" prefs set --secure --int TutorialDone 1 --data-dir "$data"
"$game" prefs set --secure --string HighScore 2480 --data-dir "$data"
bricks=(
    '{"size":1,"row":0,"colStart":0,"color":0}' '{"size":2,"row":0,"colStart":3,"color":1}'
    '{"size":0,"row":0,"colStart":6,"color":2}' '{"size":0,"row":1,"colStart":0,"color":3}'
    '{"size":2,"row":1,"colStart":1,"color":4}' '{"size":1,"row":1,"colStart":5,"color":5}'
    '{"size":1,"row":2,"colStart":1,"color":1}' '{"size":1,"row":2,"colStart":3,"color":2}'
    '{"size":0,"row":2,"colStart":6,"color":0}' '{"size":3,"row":3,"colStart":0,"color":4}'
    '{"size":1,"row":3,"colStart":5,"color":3}' '{"size":0,"row":4,"colStart":2,"color":1}'
    '{"size":1,"row":-1,"colStart":0,"color":2}' '{"size":2,"row":-1,"colStart":3,"color":0}'
    '{"size":0,"row":-1,"colStart":7,"color":1}'
)
saved=$(IFS=,; echo "{\"score\":1260,\"countContinue\":0,\"combo\":0,\"brickSaves\":[${bricks[*]}]}")
"$game" prefs set --secure --string SaveGame "$saved" --data-dir "$data"
"$game" --headless --seconds 12 --seed 3 --data-dir "$data" --screenshot "$out" >"$home/game.log" 2>&1 ||
    { cat "$home/game.log" >&2; exit 1; }
echo "screenshot: $out" >&2

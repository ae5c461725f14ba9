#!/usr/bin/env bash
# Measures the windowed game's CPU use under Xvfb: 10 s idle after the opening board, then 10 s with
# the window hidden. Usage: bench/idle-cpu.sh [path/to/tilewise] [seed]   (needs Xvfb and xdotool)
set -euo pipefail
game=${1:-build/app/tilewise}
seed=${2:-1}
display=:$((90 + RANDOM % 100))
data=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
trap 'kill $gpid $xpid 2>/dev/null || true; rm -rf "$data"' EXIT
sleep 1
DISPLAY=$display "$game" --seed "$seed" --data-dir "$data" >/dev/null 2>&1 &
gpid=$!
sleep 4
ticks() { awk '{print $14 + $15}' "/proc/$gpid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); sleep 10; t1=$(ticks)
echo "idle:    $((t1 - t0)) ticks of CPU in 10 s ($hz ticks = 1 s)"
DISPLAY=$display xdotool windowunmap "$(DISPLAY=$display xdotool search --name Tilewise | head -1)"
sleep 2
t0=$(ticks); sleep 10; t1=$(ticks)
echo "hidden:  $((t1 - t0)) ticks of CPU in 10 s"

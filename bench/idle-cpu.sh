#!/usr/bin/env bash
# The windowed game's CPU and memory while it waits, side by side with a bare SDL2 window that
# clears and presents every 16 ms (bench/window/BareWindow.cpp), all under one Xvfb (needs Xvfb
# and xdotool). Each run measures 10 s of CPU after 4 s of start-up:
#   bare     the bare window
#   idle     the game on a board where nothing moves (seed IDLE_SEED)
#   hidden   the same game with its window unmapped
#   ambient  the game with a looping effect on show: an electro brick's glow (seed AMBIENT_SEED)
# and peak RSS (/usr/bin/time -v) of each program, plus the headless game for 10 simulated seconds.
# Prints the median of RUNS runs and the ratios the goals are stated in.
# Usage: bench/idle-cpu.sh [path/to/tilewise] [path/to/bench_bare_window] [runs]
#        IDLE_SEED=1 AMBIENT_SEED=3 environment variables choose the boards.
set -euo pipefail
game=${1:-build/app/tilewise}
bare=${2:-build/bench/bench_bare_window}
runs=${3:-3}
idle_seed=${IDLE_SEED:-1}
ambient_seed=${AMBIENT_SEED:-3}
display=:$((90 + RANDOM % 100))
work=$(mktemp -d)
hz=$(getconf CLK_TCK)
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    kill "$xpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
sleep 1

# The pid of the program /usr/bin/time started (its only child).
child_of() {
    local c=""
    for _ in $(seq 50); do
        c=$(cat "/proc/$1/task/$1/children" 2>/dev/null | awk '{print $1}')
        [ -n "$c" ] && break
        sleep 0.1
    done
    echo "$c"
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu10() {
    local t0 t1
    t0=$(ticks "$1"); sleep 10; t1=$(ticks "$1")
    echo $((t1 - t0))
}
peak_kib() { awk '/Maximum resident set size/ {print $6}' "$1"; }

# measure NAME CMD...: CPU ticks over 10 s into $work/NAME.cpu, peak RSS into $work/NAME.rss;
# with HIDE=1 it also measures 10 s with the window unmapped into $work/NAME-hidden.cpu.
measure() {
    local name=$1
    shift
    DISPLAY=$display /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 &
    local tpid=$!
    pids+=("$tpid")
    local pid
    pid=$(child_of "$tpid")
    sleep 4
    cpu10 "$pid" >>"$work/$name.cpu"
    if [ "${HIDE:-0}" = 1 ]; then
        DISPLAY=$display xdotool windowunmap "$(DISPLAY=$display xdotool search --pid "$pid" | head -1)"
        sleep 2
        cpu10 "$pid" >>"$work/$name-hidden.cpu"
    fi
    kill -TERM "$pid"
    wait "$tpid" || true
    peak_kib "$work/time.txt" >>"$work/$name.rss"
}

median() { sort -n "$1" | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

for run in $(seq "$runs"); do
    measure bare "$bare"
    HIDE=1 measure idle "$game" --seed "$idle_seed" --data-dir "$work/data-idle-$run"
    measure ambient "$game" --seed "$ambient_seed" --data-dir "$work/data-ambient-$run"
    /usr/bin/time -v -o "$work/time.txt" "$game" --headless --seconds 10 --seed "$ambient_seed" \
        --data-dir "$work/data-headless-$run" >/dev/null 2>&1
    peak_kib "$work/time.txt" >>"$work/headless.rss"
done

echo "CPU: ticks in 10 s ($hz ticks = 1 s of one core), median of $runs runs"
for name in bare idle idle-hidden ambient; do
    printf '  %-12s %6s ticks   (runs: %s)\n' "$name" "$(median "$work/$name.cpu")" "$(paste -sd' ' "$work/$name.cpu")"
done
echo "Peak RSS, MiB, median of $runs runs"
for name in bare idle ambient headless; do
    printf '  %-12s %8.1f MiB\n' "$name" "$(echo "$(median "$work/$name.rss") / 1024" | bc -l)"
done
b=$(median "$work/bare.cpu")
a=$(median "$work/ambient.cpu")
i=$(median "$work/idle.cpu")
br=$(median "$work/bare.rss")
ar=$(median "$work/ambient.rss")
ir=$(median "$work/idle.rss")
hr=$(median "$work/headless.rss")
echo "Goals"
printf '  ambient / bare idle CPU      %5.2f   (goal <= 1)\n' "$(echo "$a / ($b + 0.0001)" | bc -l)"
printf '  idle CPU, %% of a core        %5.2f   (goal near 0)\n' "$(echo "100 * $i / (10 * $hz)" | bc -l)"
printf '  window RSS - bare RSS, MiB   %5.1f   (goal <= 20; the larger of idle and ambient)\n' \
    "$(echo "(($ar > $ir) * $ar + ($ar <= $ir) * $ir - $br) / 1024" | bc -l)"
printf '  headless RSS, MiB            %5.1f   (goal <= 40)\n' "$(echo "$hr / 1024" | bc -l)"

#!/usr/bin/env bash
# The windowed game's CPU and memory while it waits, side by side with a bare SDL2 window that
# clears and presents every 16 ms (bench/window/BareWindow.cpp) and, where it is installed, ltris,
# all under one Xvfb (needs Xvfb and xdotool). Each window runs 4 s to start, then its CPU is
# counted for 10 s:
#   bare       the bare window
#   ltris      ltris on its menu (skipped when /usr/games/ltris is not installed)
#   idle       the game on a board where nothing moves (seed IDLE_SEED, tutorial done, hint off)
#   hidden     the same game with its window unmapped
#   glow       an electro brick's looping glow on the board (seed GLOW_SEED, hint off)
#   hint       the move hint's looping slide (seed HINT_SEED, hint on; counted from HINT_WAIT s)
#   tutorial   the first launch: the tutorial's hand loops over the board
#   glow-gpu   the glow again with --renderer gpu: OpenGL (in software here) where auto would
#              choose SDL's software renderer, for comparison
# Peak RSS (/usr/bin/time -v) of each program, and of the headless game for 5 simulated seconds.
# Prints the median of RUNS runs and the ratios the goals are stated in.
# Usage: bench/idle-cpu.sh [path/to/tilewise] [path/to/bench_bare_window] [runs]
set -euo pipefail
# The games measured here make no reminder timers on the desktop.
export TILEWISE_NO_USER_TIMERS=1
game=${1:-build/app/tilewise}
bare=${2:-build/bench/bench_bare_window}
runs=${3:-3}
# The opening boards of these seeds are what `tilewise sim` prints for {"seed":N}: 3 has no electro
# brick, 5 has one, 6 has a move that fills a row.
idle_seed=${IDLE_SEED:-3}
hint_seed=${HINT_SEED:-6}
glow_seed=${GLOW_SEED:-5}
hint_wait=${HINT_WAIT:-9}
ltris=${LTRIS:-/usr/games/ltris}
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
ticks() { [ -r "/proc/$1/stat" ] && awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU ticks of process $1 over 10 s; fails when it is gone before the end.
cpu10() {
    local t0 t1
    t0=$(ticks "$1") || return 1
    sleep 10
    t1=$(ticks "$1") || return 1
    echo $((t1 - t0))
}
# A program that exits before it was measured is reported with the end of its output, and that
# run of its case is left out of the medians.
early() {
    echo "idle-cpu: $1 exited before it was measured; the end of its output:" >&2
    tail -5 "$work/$1.log" >&2
}
peak_kib() { awk '/Maximum resident set size/ {print $6}' "$1"; }

# A data folder for the game: "played" has the tutorial done, "hint-off" also the hint off.
data_dir() {
    local dir="$work/data-$1-$2"
    mkdir -p "$dir"
    case $1 in
    played | hint-off) "$game" prefs --data-dir "$dir" set --secure --int TutorialDone 1 >/dev/null ;;
    esac
    [ "$1" = hint-off ] && "$game" prefs --data-dir "$dir" set --int HintOff 1 >/dev/null
    echo "$dir"
}

# measure NAME WAIT CMD...: after WAIT s, CPU ticks over 10 s into $work/NAME.cpu; peak RSS into
# $work/NAME.rss. With HIDE=1 it also measures 10 s with the window unmapped into $work/NAME-hidden.cpu.
measure() {
    local name=$1 wait=$2
    shift 2
    DISPLAY=$display /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/$name.log" 2>&1 &
    local tpid=$!
    pids+=("$tpid")
    local pid
    pid=$(child_of "$tpid")
    sleep "$wait"
    local ticks10
    if ! ticks10=$(cpu10 "$pid"); then
        early "$name"
        wait "$tpid" || true
        return 0
    fi
    echo "$ticks10" >>"$work/$name.cpu"
    if [ "${HIDE:-0}" = 1 ]; then
        DISPLAY=$display xdotool windowunmap "$(DISPLAY=$display xdotool search --pid "$pid" | head -1)"
        sleep 2
        if ticks10=$(cpu10 "$pid"); then
            echo "$ticks10" >>"$work/$name-hidden.cpu"
        else
            early "$name"
        fi
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$tpid" || true
    peak_kib "$work/time.txt" >>"$work/$name.rss"
}

median() { sort -n "$1" | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
have() { [ -s "$work/$1.cpu" ] || [ -s "$work/$1.rss" ]; }

for run in $(seq "$runs"); do
    measure bare 4 "$bare"
    if [ -x "$ltris" ]; then
        mkdir -p "$work/ltris-home-$run"
        HOME="$work/ltris-home-$run" measure ltris 4 "$ltris"
    fi
    HIDE=1 measure idle 4 "$game" --seed "$idle_seed" --data-dir "$(data_dir hint-off "$run")"
    measure glow 4 "$game" --seed "$glow_seed" --data-dir "$(data_dir hint-off "glow-$run")"
    measure hint "$hint_wait" "$game" --seed "$hint_seed" --data-dir "$(data_dir played "$run")"
    measure tutorial 4 "$game" --seed "$idle_seed" --data-dir "$(data_dir fresh "$run")"
    measure glow-gpu 4 "$game" --seed "$glow_seed" --renderer gpu --data-dir "$(data_dir hint-off "gpu-$run")"
    /usr/bin/time -v -o "$work/time.txt" "$game" --headless --seconds 5 --seed "$glow_seed" \
        --data-dir "$(data_dir hint-off "headless-$run")" >/dev/null 2>&1
    peak_kib "$work/time.txt" >>"$work/headless.rss"
done

b=$(median "$work/bare.cpu")
echo "CPU: ticks in 10 s ($hz ticks = 1 s of one core), median of $runs runs"
printf '  %-12s %6s %8s %9s   %s\n' "" ticks "% core" "x bare" runs
for name in bare ltris idle idle-hidden glow hint tutorial glow-gpu; do
    have "$name" || continue
    m=$(median "$work/$name.cpu")
    printf '  %-12s %6s %8.2f %9.2f   (%s)\n' "$name" "$m" "$(echo "100 * $m / (10 * $hz)" | bc -l)" \
        "$(echo "$m / ($b + 0.0001)" | bc -l)" "$(paste -sd' ' "$work/$name.cpu")"
done
br=$(median "$work/bare.rss")
echo "Peak RSS, MiB, median of $runs runs"
printf '  %-12s %8s %9s %9s   %s\n' "" MiB "- bare" "x bare" "runs (MiB)"
for name in bare ltris idle glow hint tutorial glow-gpu headless; do
    have "$name" || continue
    m=$(median "$work/$name.rss")
    printf '  %-12s %8.1f %9.1f %9.2f   (%s)\n' "$name" "$(echo "$m / 1024" | bc -l)" \
        "$(echo "($m - $br) / 1024" | bc -l)" "$(echo "$m / $br" | bc -l)" \
        "$(awk '{printf "%s%.1f", (NR > 1 ? " " : ""), $1 / 1024}' "$work/$name.rss")"
done

worst=0
for name in glow hint tutorial; do
    m=$(median "$work/$name.cpu")
    [ "$m" -gt "$worst" ] && worst=$m
done
win=0
for name in idle glow hint tutorial; do
    m=$(median "$work/$name.rss")
    [ "$m" -gt "$win" ] && win=$m
done
echo "Goals"
if have ltris; then
    printf '  looping effect CPU / ltris idle   %6.2f   (goal <= 1; the largest of glow, hint, tutorial)\n' \
        "$(echo "$worst / ($(median "$work/ltris.cpu") + 0.0001)" | bc -l)"
fi
printf '  looping effect CPU / bare window  %6.2f\n' "$(echo "$worst / ($b + 0.0001)" | bc -l)"
printf '  idle CPU, %% of a core             %6.2f   (goal near 0)\n' \
    "$(echo "100 * $(median "$work/idle.cpu") / (10 * $hz)" | bc -l)"
printf '  window RSS - bare RSS, MiB        %6.1f   (goal <= 20; the largest of the game windows)\n' \
    "$(echo "($win - $br) / 1024" | bc -l)"
printf '  headless RSS, MiB                 %6.1f   (goal <= 40)\n' "$(echo "$(median "$work/headless.rss") / 1024" | bc -l)"

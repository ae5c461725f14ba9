#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each for a bounded time over its seed corpus (fuzz/corpus/<target>). Any crash, hang (one input
# over 10 s), leak, sanitizer report or out-of-memory is a finding: the input is kept in
# <build>/findings/ and the script exits 1.
#   scripts/fuzz.sh                      every target for 20 s, two at a time (what .ci/run does)
#   scripts/fuzz.sh --seconds 3600 -j 4  an hour each, four at a time
#   scripts/fuzz.sh scenario saved_game  only these targets
# Options: --seconds N (per target), -j/--jobs N (targets at once), --build DIR (default build-fuzz),
# --no-build (use the targets already built). New inputs the fuzzer finds go to
# <build>/corpus/<target>, which later runs start from; the repository's seeds are never changed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
jobs=2
build=build-fuzz
do_build=1
targets=()
all=(scenario saved_game secure_entry data_files remote_settings reminders analytics_batch)
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    -j | --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *)
        [[ " ${all[*]} " == *" $1 "* ]] || { echo "fuzz: no target \"$1\" (targets: ${all[*]})" >&2; exit 2; }
        targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: --seconds needs a whole number of seconds" >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: --jobs needs a whole number" >&2; exit 2; }

if [ $do_build = 1 ]; then
    ./scripts/deps.sh configs
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEWISE_WERROR=ON \
        -DTILEWISE_FUZZ=ON -DTILEWISE_TESTS=OFF -DTILEWISE_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build "$build" -j "${TILEWISE_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target tilewise_fuzz
fi
build=$(cd "$build" && pwd)
mkdir -p "$build/findings" "$build/logs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Leaks are findings; a report stops the run with the input that caused it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
    local t=$1 corpus=$build/corpus/$1
    mkdir -p "$corpus"
    local code=0
    "$build/fuzz/fuzz_$t" "$corpus" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -dict=fuzz/json.dict -print_final_stats=1 -artifact_prefix="$build/findings/$t-" >"$build/logs/$t.log" 2>&1 ||
        code=$?
    echo "$code" >"$build/logs/$t.code"
}

start=$(date +%s)
running=0
for t in "${targets[@]}"; do
    rm -f "$build/findings/$t-"* "$build/logs/$t.code"
    run "$t" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=0
printf '%-16s %12s %10s %8s  %s\n' target executions exec/s corpus findings
for t in "${targets[@]}"; do
    log=$build/logs/$t.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    size=$(find "$build/corpus/$t" -type f | wc -l)
    found=$(find "$build/findings" -name "$t-*" -type f | wc -l)
    code=$(cat "$build/logs/$t.code" 2>/dev/null || echo "?")
    note=$found
    if [ "$code" != 0 ] || [ "$found" != 0 ]; then
        failed=1
        note="$found (exit $code; see $log)"
    fi
    printf '%-16s %12s %10s %8s  %s\n' "$t" "${execs:-?}" "${speed:-?}" "$size" "$note"
done
echo "fuzz: ${#targets[@]} targets, $seconds s each, $jobs at once, $(($(date +%s) - start)) s in all" >&2
if [ $failed = 1 ]; then
    echo "fuzz: findings above; each input is in $build/findings/ (replay: $build/fuzz/fuzz_<target> FILE)" >&2
    exit 1
fi

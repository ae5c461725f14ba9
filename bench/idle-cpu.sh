#!/usr/bin/env bash
# The game's speed and memory beside its peers, every figure in one run, each with its goal and
# the ratio to it:
#   sim per move        bench_SimBench's time of one real move (the rules model alone beside it)
#   sim, no moves       CPU of `tilewise sim` on a scenario without moves (`tilewise --version` beside it)
#   headless frame      wall time of `tilewise --headless --frames 1` (`--version` beside it)
#   window start        wall and CPU of a windowed `--frames 1`, start to first frame to exit, beside
#                       the bare SDL2 window (bench/window/BareWindow.cpp) doing the same
#   glow                windowed CPU on a board with an electro brick's looping glow (seed GLOW_SEED)
#   moves               windowed CPU while moves are played one after the other (xdotool drags found
#                       from --state-file; the hint's move when there is one; seed MOVES_SEED)
#   drag                windowed CPU while a brick is held and slid to and fro (seed IDLE_SEED)
#                       The default seeds start without the opening interstitial ad (its fill is
#                       drawn from the seed), so the board is what is on screen while it is counted:
#                       --shots shows it.
#   window RSS          the largest peak RSS of the game's windows
#   sim RSS             peak RSS of `tilewise sim` on 300,000 moves over that of a run without
#                       moves, against the input's size, and its RSS sampled while it plays (flat
#                       is the goal)
# The windows run under one X display: a new Xvfb, or the one --display names. The bare window is
# drawn with the renderer the game chose there (its log says which), and it idles beside another
# program's window when PEER_WINDOW names one (a command line, e.g. another game on its menu);
# otherwise that peer is skipped with a note. A window
# that quits on its own before it was measured is started again, up to 3 times, and the script
# says so. Each window is given 4 s to start (the glow's 7 s: the board's opening animation is over
# by then), then its CPU is counted for 10 s. Medians of RUNS runs.
# Needs xdotool and python3, and Xvfb unless --display is given.
#
# Usage: bench/idle-cpu.sh [--display :N] [--runs N] [--build DIR] [--window-only] [--shots DIR]
#                          [GAME [BARE_WINDOW [RUNS]]]
#   GAME default DIR/app/tilewise, BARE_WINDOW DIR/bench/bench_bare_window, DIR default build.
#   --window-only: only the window rows (start, glow, moves, drag, RSS); the sim and headless rows
#   print n/a.
#   --shots DIR: a capture of the display halfway through each window's count goes to
#   DIR/<window>-<run>.png (needs ImageMagick's import), to see what was on screen while counted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
display=""
runs=3
build=build
window_only=0
shots=""
positional=()
while [ $# -gt 0 ]; do
    case $1 in
    --display) display=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --window-only) window_only=1; shift ;;
    --shots) shots=$2; shift 2 ;;
    -h | --help) sed -n '2,35p' "$0"; exit 0 ;;
    *) positional+=("$1"); shift ;;
    esac
done
game=${positional[0]:-$build/app/tilewise}
bare=${positional[1]:-$build/bench/bench_bare_window}
runs=${positional[2]:-$runs}
for tool in xdotool python3; do
    command -v "$tool" >/dev/null || { echo "idle-cpu: $tool is missing" >&2; exit 1; }
done
[ -z "$shots" ] || command -v import >/dev/null || { echo "idle-cpu: --shots needs ImageMagick's import" >&2; exit 1; }
[ -z "$shots" ] || { mkdir -p "$shots" && shots=$(cd "$shots" && pwd); } || { echo "idle-cpu: cannot make $shots" >&2; exit 1; }
[ -n "$display" ] || command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is missing (or give --display)" >&2; exit 1; }
# The games measured here make no reminder timers on the desktop.
export TILEWISE_NO_USER_TIMERS=1 TZ=UTC TILEWISE_NOW=1772625600
exec python3 - "$root" "$game" "$bare" "$(dirname "$bare")" "$runs" "$display" "$window_only" "$shots" <<'PY'
import json, os, random, shlex, shutil, statistics, subprocess, sys, tempfile, threading, time

ROOT, GAME, BARE, BENCH, RUNS, DISPLAY = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6]
WINDOW_ONLY = sys.argv[7] == "1"
SHOTS = sys.argv[8]
GLOW_SEED = int(os.environ.get("GLOW_SEED", 25))
MOVES_SEED = int(os.environ.get("MOVES_SEED", 8))
DRAG_SEED = int(os.environ.get("IDLE_SEED", 20))
PEER = shlex.split(os.environ.get("PEER_WINDOW", ""))
HZ = os.sysconf("SC_CLK_TCK")
WORK = tempfile.mkdtemp(prefix="tilewise-bench-")
SETTLE, GLOW_SETTLE, COUNT, ATTEMPTS = 4.0, 7.0, 10.0, 3
xvfb = None


def say(*parts):
    print(*parts, file=sys.stderr, flush=True)


def start_display():
    global xvfb, DISPLAY
    if DISPLAY:
        return
    for n in random.sample(range(90, 190), 100):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            DISPLAY = f":{n}"
            break
    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(1.0)


def env(name):
    home = os.path.join(WORK, name)
    os.makedirs(home, exist_ok=True)
    # One art cache for every window: the runs after the first (a warm-up) load it, as a player's do.
    return dict(os.environ, DISPLAY=DISPLAY, XDG_STATE_HOME=os.path.join(home, "state"), HOME=home,
                XDG_CACHE_HOME=os.path.join(WORK, "cache"))


def data_dir(name, tutorial_done=True, hint_off=False):
    d = os.path.join(WORK, "data-" + name)
    if tutorial_done:
        subprocess.run([GAME, "prefs", "--data-dir", d, "set", "--secure", "--int", "TutorialDone", "1"], check=True,
                       capture_output=True)
    if hint_off:
        subprocess.run([GAME, "prefs", "--data-dir", d, "set", "--int", "HintOff", "1"], check=True, capture_output=True)
    return d


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, env=env("xdotool")).stdout


def timed(argv, e=None):
    """Wall seconds and CPU seconds of a run to its end."""
    t0 = time.monotonic()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=e)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        say(f"idle-cpu: {' '.join(argv[:3])} ... exited with {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime


class Window:
    """A program with a window, measured for COUNT s after SETTLE s; `drive` acts on it meanwhile."""

    def __init__(self, name, argv, state_file=None, settle=None):
        self.name, self.argv, self.state_file = name, argv, state_file
        self.settle = SETTLE if settle is None else settle
        self.log = os.path.join(WORK, name + ".log")

    def state(self):
        try:
            with open(self.state_file) as f:
                return json.load(f)
        except (OSError, ValueError, TypeError):
            return None

    def shoot(self, tag):
        """The whole display as it is now, into SHOTS (when asked for)."""
        if SHOTS:
            subprocess.run(["import", "-window", "root", os.path.join(SHOTS, f"{self.name}-{tag}.png")],
                           capture_output=True, env=env("shots"))

    def measure(self, drive=None, tag=""):
        """(% of a core, peak RSS MiB), or None when every attempt quit before it was measured."""
        for attempt in range(1, ATTEMPTS + 1):
            if self.state_file and os.path.exists(self.state_file):
                os.remove(self.state_file)
            started = time.monotonic()
            with open(self.log, "w") as log:
                p = subprocess.Popen(self.argv, stdout=log, stderr=subprocess.STDOUT, env=env(self.name))
            result = None
            try:
                time.sleep(self.settle)
                if p.poll() is None:
                    t0 = ticks(p.pid)
                    end = time.monotonic() + COUNT
                    shot = threading.Timer(COUNT / 2, self.shoot, (tag,)) if SHOTS else None
                    if shot:
                        shot.start()
                    if drive:
                        drive(self, p, end)
                    while p.poll() is None and time.monotonic() < end:
                        time.sleep(0.05)
                    if shot:
                        shot.join()
                    if p.poll() is None:
                        result = (100.0 * (ticks(p.pid) - t0) / (COUNT * HZ), status_kib(p.pid, "VmHWM") / 1024.0)
            except (OSError, ValueError):
                result = None
            finally:
                if p.poll() is None:
                    p.terminate()
                    try:
                        p.wait(10)
                    except subprocess.TimeoutExpired:
                        p.kill()
                        p.wait()
            if result is not None:
                return result
            with open(self.log) as f:
                tail = f.read().splitlines()[-3:]
            say(f"idle-cpu: {self.name} quit on its own after {time.monotonic() - started:.1f} s (attempt {attempt} "
                f"of {ATTEMPTS}){'; starting it again' if attempt < ATTEMPTS else ''}; its last lines: {tail}")
        return None


def window_geometry(p):
    for _ in range(50):
        ids = xdo("search", "--pid", p.pid).split()
        for wid in ids:
            geo = dict(l.split("=") for l in xdo("getwindowgeometry", "--shell", wid).split() if "=" in l)
            if int(geo.get("WIDTH", 0)) > 100:
                return int(geo["X"]), int(geo["Y"])
        time.sleep(0.1)
    return 0, 0


def brick_point(win, p, s, row, col):
    x0, y0 = window_geometry(p)
    rect = next(r for r in s["rects"] if r["row"] == row and r["colStart"] == col)
    brick = next(b for b in s["bricks"] if b["row"] == row and b["colStart"] == col)
    return x0 + rect["x"] + rect["w"] // 2, y0 + rect["y"] + rect["h"] // 2, rect["w"] / (brick["size"] + 1)


def play_moves(win, p, end):
    """Drags one move after another: the hint's when there is one, else a brick of the bottom row."""
    rng = random.Random(7)
    played = 0
    while time.monotonic() < end and p.poll() is None:
        s = win.state()
        if not s or s.get("gameOver") or not s.get("bricks"):
            time.sleep(0.1)
            continue
        if s.get("hint"):
            row, col, to = s["hint"]["row"], s["hint"]["colStart"], s["hint"]["to"]
        else:
            # A brick slid within the gap its neighbours leave: a legal move.
            options = []
            for b in s["bricks"]:
                row_bricks = [o for o in s["bricks"] if o["row"] == b["row"] and o is not b]
                lo = max([o["colStart"] + o["size"] + 1 for o in row_bricks if o["colStart"] < b["colStart"]],
                         default=0)
                hi = min([o["colStart"] for o in row_bricks if o["colStart"] > b["colStart"]], default=8) - b["size"] - 1
                options += [(b["row"], b["colStart"], to) for to in range(lo, hi + 1) if to != b["colStart"]]
            if not options:
                time.sleep(0.1)
                continue
            row, col, to = rng.choice(options)
        try:
            fx, fy, cell = brick_point(win, p, s, row, col)
        except StopIteration:
            time.sleep(0.1)
            continue
        tx = fx + int(round((to - col) * cell))
        xdo("mousemove", fx, fy)
        xdo("mousedown", 1)
        for i in range(1, 7):
            xdo("mousemove", fx + (tx - fx) * i // 6, fy)
            time.sleep(0.03)
        time.sleep(0.15)
        xdo("mouseup", 1)
        played += 1
        before = s.get("move", 0)
        wait = time.monotonic() + 2
        while time.monotonic() < min(wait, end):
            n = win.state()
            if n and n.get("move", 0) > before:
                break
            time.sleep(0.05)
    win.played = played


def hold_and_slide(win, p, end):
    """Holds a brick of the bottom row and slides it a cell to and fro, 20 pointer moves a second."""
    s = None
    while time.monotonic() < end and not (s and s.get("rects")):
        s = win.state()
        time.sleep(0.1)
    if not s:
        return
    r = min(s["rects"], key=lambda r: (r["row"], r["colStart"]))
    fx, fy, cell = brick_point(win, p, s, r["row"], r["colStart"])
    xdo("mousemove", fx, fy)
    xdo("mousedown", 1)
    i = 0
    while time.monotonic() < end and p.poll() is None:
        i += 1
        xdo("mousemove", fx + int(cell * 0.6 * ((i // 10) % 2)) + (i % 10) * 2, fy)
        time.sleep(0.05)
    xdo("mouseup", 1)


def bench_json(name, flt):
    out = subprocess.run([os.path.join(BENCH, name), f"--benchmark_filter={flt}", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)["benchmarks"]


def sim_large():
    path = os.path.join(WORK, "moves-300000.json")
    rng = random.Random(3)
    with open(path, "w") as f:
        f.write('{"seed":4,"moves":[')
        for i in range(300000):
            f.write(("," if i else "") + json.dumps(
                {"row": rng.randrange(0, 4), "colStart": rng.randrange(0, 8), "to": rng.randrange(0, 8)}))
        f.write("]}")
    size = os.path.getsize(path) / 2**20
    peak = os.path.join(WORK, "sim-peak.txt")
    # Through /usr/bin/time: its child starts small, so the peak is the game's own.
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak, GAME, "sim", path], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    samples = []
    child = None
    while p.poll() is None:
        try:
            if child is None:
                with open(f"/proc/{p.pid}/task/{p.pid}/children") as c:
                    child = int(c.read().split()[0])
            samples.append(status_kib(child, "VmRSS") / 1024.0)
        except (OSError, ValueError, IndexError):
            pass
        time.sleep(0.5)
    with open(peak) as f:
        return size, int(f.read().split()[-1]) / 1024.0, samples


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    global LOAD_AT_START
    LOAD_AT_START = os.getloadavg()[0]
    start_display()
    scenarios = os.path.join(ROOT, "tests", "game", "sim", "scenarios")
    # A first window fills the art cache, as a player's first start does.
    timed([GAME, "--seed", "3", "--frames", "1", "--data-dir", data_dir("warm")], env("warm"))
    fig = {k: [] for k in ("per_move", "rules", "sim0", "version_cpu", "headless", "version_wall", "start_wall",
                           "start_cpu", "bare_wall", "bare_cpu", "glow", "moves", "drag", "bare", "peer",
                           "rss_window", "rss_bare", "rss_peer")}
    renderer = "software"
    for run in range(RUNS):
        say(f"idle-cpu: run {run + 1} of {RUNS}")
        if not WINDOW_ONLY:
            fig["per_move"].append(bench_json("bench_SimBench", "BM_SimPerMove")[0]["real_time"])
            fig["rules"].append(bench_json("bench_RulesBench", "BM_WholeGame")[0]["us_per_move"] * 1e6)
            fig["sim0"].append(timed([GAME, "sim", os.path.join(scenarios, "opening-only.json")])[1])
            w, c = timed([GAME, "--version"])
            fig["version_cpu"].append(c)
            fig["version_wall"].append(w)
            fig["headless"].append(timed([GAME, "--headless", "--frames", "1", "--data-dir", data_dir(f"h{run}")],
                                         env(f"h{run}"))[0])
        w, c = timed([GAME, "--seed", "3", "--frames", "1", "--data-dir", data_dir(f"s{run}")], env(f"s{run}"))
        fig["start_wall"].append(w)
        fig["start_cpu"].append(c)

        glow = Window("glow", [GAME, "--seed", str(GLOW_SEED), "--data-dir", data_dir(f"g{run}", hint_off=True)],
                      settle=GLOW_SETTLE)
        g = glow.measure(tag=str(run + 1))
        with open(glow.log) as f:
            for line in f:
                if " renderer " in line and line.startswith("window "):
                    renderer = "software" if "renderer software" in line else "accelerated"
        w, c = timed([BARE, "--renderer", renderer, "--frames", "1"], env("bare"))
        fig["bare_wall"].append(w)
        fig["bare_cpu"].append(c)
        state = os.path.join(WORK, f"state-{run}.json")
        moves = Window("moves", [GAME, "--seed", str(MOVES_SEED), "--data-dir", data_dir(f"m{run}"), "--state-file",
                                 state], state)
        m = moves.measure(play_moves, str(run + 1))
        say(f"idle-cpu: moves: {getattr(moves, 'played', 0)} drags in {COUNT:.0f} s")
        drag = Window("drag", [GAME, "--seed", str(DRAG_SEED), "--data-dir", data_dir(f"d{run}", hint_off=True),
                               "--state-file", state + ".drag"], state + ".drag")
        d = drag.measure(hold_and_slide, str(run + 1))
        b = Window("bare", [BARE, "--renderer", renderer]).measure(tag=str(run + 1))
        for key, r in (("glow", g), ("moves", m), ("drag", d), ("bare", b)):
            fig[key].append(r[0] if r else None)
        fig["rss_window"].append(max((r[1] for r in (g, m, d) if r), default=None))
        fig["rss_bare"].append(b[1] if b else None)
        if PEER:
            t = Window("peer", PEER).measure()
            fig["peer"].append(t[0] if t else None)
            fig["rss_peer"].append(t[1] if t else None)
    size = sim_peak = sim_base = None
    samples = []
    if not WINDOW_ONLY:
        size, sim_peak, samples = sim_large()
        base = os.path.join(WORK, "sim-base.txt")
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", base, GAME, "sim", os.path.join(scenarios, "opening-only.json")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(base) as f:
            sim_base = int(f.read().split()[-1]) / 1024.0
    print_table(fig, renderer, size, sim_peak, sim_base, samples)


def print_table(fig, renderer, size, sim_peak, sim_base, samples):
    m = {k: med(v) for k, v in fig.items()}
    have_peer = bool(PEER)
    if not have_peer:
        say("idle-cpu: no PEER_WINDOW given: the peer window's figures are skipped")

    def f(v, unit, digits=2):
        return "n/a" if v is None else f"{v:.{digits}f} {unit}"

    def row(name, now, peer, goal, limit):
        ratio = "n/a" if now is None or not limit else f"{now / limit:.2f}"
        met = "n/a" if now is None or not limit else ("met" if now <= limit else "not met")
        print(f"| {name} | {now_text(now, name)} | {peer} | {goal} | {ratio} | {met} |")

    units = {}

    def now_text(v, name):
        return units[name](v)

    print(f"Median of {RUNS} runs; windows under {DISPLAY}, renderer {renderer}; ratio = now / goal; machine load "
          f"{LOAD_AT_START:.1f} at the start, {os.getloadavg()[0]:.1f} at the end ({os.cpu_count()} cores).")
    print("| measure | now | peer or limit | goal | ratio | |")
    print("|---|---|---|---|---|---|")
    units["sim per move"] = lambda v: f(v, "µs", 1)
    row("sim per move", m["per_move"], f"rules model alone {f(m['rules'], 'µs')}", "≤ 50 µs", 50.0)
    units["sim, no moves (CPU)"] = lambda v: f(v, "s", 3)
    row("sim, no moves (CPU)", m["sim0"], f"--version {f(m['version_cpu'], 's', 3)}", "≤ 0.06 s", 0.06)
    units["--headless --frames 1 (wall)"] = lambda v: f(v, "s", 3)
    row("--headless --frames 1 (wall)", m["headless"], f"--version {f(m['version_wall'], 's', 3)}", "≤ 0.08 s", 0.08)
    for what, key, bare in (("wall", "start_wall", "bare_wall"), ("CPU", "start_cpu", "bare_cpu")):
        name = f"window --frames 1 ({what})"
        units[name] = lambda v: f(v, "s", 3)
        limit = 1.3 * m[bare] if m[bare] else None
        row(name, m[key], f"bare window {f(m[bare], 's', 3)}", "≤ 1.3 × bare", limit)
    peers = f"bare window {f(m['bare'], '%')}" + (f", peer window {f(m['peer'], '%')}" if have_peer else ", peer window n/a")
    for name, key, goal in (("window CPU, glow", "glow", 0.3), ("window CPU, moves played", "moves", 5.0),
                            ("window CPU, dragging", "drag", 2.0)):
        units[name] = lambda v: f(v, "% core")
        row(name, m[key], peers, f"≤ {goal} %", goal)
    units["window peak RSS"] = lambda v: f(v, "MiB", 1)
    rss_peers = f"bare window {f(m['rss_bare'], 'MiB', 1)}" + (
        f", peer window {f(m['rss_peer'], 'MiB', 1)}" if have_peer else ", peer window n/a")
    row("window peak RSS", m["rss_window"], rss_peers, "≤ 40 MiB", 40.0)
    name = "sim peak RSS, 300,000 moves, over a run without moves"
    units[name] = lambda v: f(v, "MiB", 1)
    if size is None:
        row(name, None, "n/a", "≤ 2 × input", None)
    else:
        row(name, sim_peak - sim_base, f"input {size:.1f} MiB; peak {sim_peak:.1f}, without moves {sim_base:.1f} MiB",
            "≤ 2 × input", 2 * size)
    playing = samples[2:] if len(samples) > 4 else samples
    drift = (max(playing) - min(playing)) if playing else None
    units["sim RSS drift while playing"] = lambda v: f(v, "MiB", 1)
    row("sim RSS drift while playing", drift,
        f"{len(samples)} samples, {f(min(playing) if playing else None, 'MiB', 1)} to "
        f"{f(max(playing) if playing else None, 'MiB', 1)}", "flat (≤ 1 MiB)", 1.0)


try:
    main()
finally:
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(WORK, ignore_errors=True)
PY

#!/usr/bin/env bash
# How long the windowed game takes to quit: it is started on a virtual X display with a game in
# play (tutorial done, a fresh data folder), left until its board rests, then its window is asked
# to close the way a window manager's close button does (WM_DELETE_WINDOW); the time from that
# message to the process's exit is one run. With `destroy` the window is destroyed under the game
# instead (xdotool windowclose, the X BadWindow case); with `lost` the X server itself is stopped
# (the display connection goes; one run only). Each run also says whether the game was saved.
# Prints each run and the median. Needs Xvfb, xdotool and python3.
#
#   bench/quit-time.sh [path/to/tilewise] [runs] [close|destroy|lost]
set -euo pipefail
game=${1:-build/app/tilewise}
runs=${2:-5}
how=${3:-close}
[ -x "$game" ] || { echo "error: no game binary at $game" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "error: $tool is missing" >&2; exit 1; }
done
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
work=$(mktemp -d)
# Xvfb picks a free display itself and writes its number once it takes connections: no guessed
# number that another server may hold, no guessed time for it to come up on a busy machine.
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
trap 'kill "$xpid" 2>/dev/null || true; [ -n "${QUIT_KEEP:-}" ] || rm -rf "$work"' EXIT
for _ in $(seq 600); do
    [ "$(wc -l <"$work/display")" -ge 1 ] && break
    kill -0 "$xpid" 2>/dev/null || { echo "error: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ "$(wc -l <"$work/display")" -ge 1 ] || { echo "error: Xvfb took no connection in 60 s" >&2; exit 1; }
display=:$(head -n 1 "$work/display")

# Not exec: the trap has to stop Xvfb and remove the work folder afterwards.
DISPLAY=$display python3 - "$game" "$runs" "$how" "$work" "$xpid" <<'PY'
import ctypes, ctypes.util, json, os, signal, statistics, subprocess, sys, time

GAME, RUNS, HOW, WORK, XPID = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5])
if HOW == "lost":
    RUNS = 1
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


dpy = x11.XOpenDisplay(None)


def ask_to_close(wid):
    ev = ClientMessage()
    ev.type = 33  # ClientMessage
    ev.window = wid
    ev.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.format = 32
    ev.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    ev.l[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(ev))
    x11.XFlush(dpy)


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True,
                          timeout=30).stdout


times = []
for run in range(RUNS):
    home = os.path.join(WORK, f"run{run}")
    data = os.path.join(home, "data")
    state = os.path.join(home, "state.json")
    subprocess.run([GAME, "prefs", "set", "--secure", "--int", "TutorialDone", "1", "--data-dir", data],
                   check=True, capture_output=True)
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(home, "state"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               SDL_VIDEODRIVER="x11",
               TILEWISE_NO_USER_TIMERS="1")
    log = open(os.path.join(home, "game.log"), "w")
    proc = subprocess.Popen([GAME, "--seed", "6", "--data-dir", data, "--state-file", state], env=env,
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        wid = int(xdo("search", "--sync", "--onlyvisible", "--name", "^Tilewise$").split()[0])
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        log.close()
        print(f"run {run + 1}: no window in 30 s; the game's output:", flush=True)
        print(open(os.path.join(home, "game.log")).read()[-2000:], flush=True)
        sys.exit(1)
    end = time.time() + 30
    while not os.path.exists(state) and time.time() < end:
        time.sleep(0.05)
    time.sleep(float(os.environ.get("QUIT_AFTER", "1.0")))  # the board at rest, the services started
    if os.environ.get("QUIT_KEEP"):
        print("home", home, flush=True)
    start = time.monotonic()
    if HOW == "destroy":
        xdo("windowclose", wid)
    elif HOW == "lost":
        os.kill(XPID, signal.SIGTERM)
    else:
        ask_to_close(wid)
    try:
        code = proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        code = "killed after 20 s"
    took = time.monotonic() - start
    saved = subprocess.run([GAME, "prefs", "get", "--secure", "SaveGame", "--data-dir", data], capture_output=True,
                           text=True).stdout
    has_save = 'brickSaves' in saved
    times.append(took)
    print(f"run {run + 1}: {took * 1000:.0f} ms to exit (code {code}), saved game: {'yes' if has_save else 'NO'}",
          flush=True)
print(f"median {statistics.median(times) * 1000:.0f} ms over {len(times)} runs ({HOW})")
PY

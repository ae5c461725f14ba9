#!/usr/bin/env bash
# Plays the windowed game on a virtual X display, as a player would, and keeps screenshots of it:
# drags found from --state-file (press on a brick, drag, release) clear a row and go on to a game
# over; the continue offer is taken, its rewarded video watched to the end, and play goes on; in a
# second game the video is closed early and the game ends; a third game is played with the keyboard.
# Not run by CI. Needs xvfb-run, xdotool, ImageMagick's import and python3.
#
#   scripts/xvfb-play.sh OUT_DIR [BUILD_DIR]     (BUILD_DIR: default build)
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 OUT_DIR [BUILD_DIR]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
build=${2:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
game="$build/app/tilewise"
[ -x "$game" ] || { echo "error: no game binary at $game (build it first)" >&2; exit 1; }

if [ -z "${TILEWISE_XVFB_INNER:-}" ]; then
    for tool in xvfb-run xdotool import python3; do
        command -v "$tool" >/dev/null || { echo "error: $tool is missing" >&2; exit 1; }
    done
    TILEWISE_XVFB_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$out" "$build"
fi

exec python3 - "$out" "$game" <<'PY'
import json, os, random, shutil, subprocess, sys, tempfile, time

OUT, GAME = sys.argv[1], sys.argv[2]
WIDTH, HEIGHT = 8, 10
# The UI is laid out on a 1080 x 1920 canvas that the window letterboxes.
CANVAS_W, CANVAS_H = 1080.0, 1920.0
log = open(os.path.join(OUT, "play.log"), "w")


def say(*parts):
    line = " ".join(str(p) for p in parts)
    print(line, flush=True)
    log.write(line + "\n")
    log.flush()


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


class Game:
    """One run of the windowed game on its own data folder, with its state file."""

    def __init__(self, name, seed):
        self.name = name
        self.home = tempfile.mkdtemp(prefix="tilewise-play-")
        self.data = os.path.join(self.home, "data")
        self.state_path = os.path.join(self.home, "state.json")
        # The first launch would be the tutorial: mark it done.
        subprocess.run([GAME, "prefs", "set", "--secure", "--int", "TutorialDone", "1", "--data-dir", self.data],
                       check=True, capture_output=True)
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(self.home, "state"), TILEWISE_NO_USER_TIMERS="1")
        self.log = open(os.path.join(OUT, name + "-game.log"), "w")
        self.proc = subprocess.Popen([GAME, "--seed", str(seed), "--data-dir", self.data, "--state-file",
                                      self.state_path], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.wid = xdo("search", "--sync", "--onlyvisible", "--name", "^Tilewise$").split()[0]
        self.wait(lambda s: True, 30, "the first rest")
        geo = dict(l.split("=") for l in xdo("getwindowgeometry", "--shell", self.wid).split())
        self.x, self.y, self.w, self.h = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        say(f"[{name}] seed {seed}, window {self.w}x{self.h} at {self.x},{self.y}")

    def state(self):
        try:
            with open(self.state_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait(self, test, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            s = self.state()
            if s is not None and test(s):
                return s
            time.sleep(0.1)
        raise SystemExit(f"[{self.name}] timed out waiting for {what}")

    def shot(self, name, note):
        path = os.path.join(OUT, f"{self.name}-{name}.png")
        subprocess.run(["import", "-window", "root", "-crop", f"{self.w}x{self.h}+{self.x}+{self.y}", "+repage", path],
                       check=True)
        say(f"[{self.name}] screenshot {os.path.basename(path)}: {note}")

    def canvas(self, cx, cy):
        """A point of the 1080 x 1920 canvas (from its top-left) on the screen."""
        scale = min(self.w / CANVAS_W, self.h / CANVAS_H)
        ox, oy = (self.w - CANVAS_W * scale) / 2, (self.h - CANVAS_H * scale) / 2
        return self.x + int(ox + cx * scale), self.y + int(oy + cy * scale)

    def click(self, sx, sy):
        xdo("mousemove", sx, sy)
        time.sleep(0.15)
        xdo("click", 1)

    def drag(self, state, row, col, to):
        """Press in the middle of the brick's rectangle, slide it to start column `to`, release."""
        rect = next(r for r in state["rects"] if r["row"] == row and r["colStart"] == col)
        brick = next(b for b in state["bricks"] if b["row"] == row and b["colStart"] == col)
        cell = rect["w"] / (brick["size"] + 1)
        fx, fy = self.x + rect["x"] + rect["w"] // 2, self.y + rect["y"] + rect["h"] // 2
        tx = fx + int(round((to - col) * cell))
        xdo("mousemove", fx, fy)
        time.sleep(0.15)
        xdo("mousedown", 1)
        time.sleep(0.1)
        for i in range(1, 9):
            xdo("mousemove", fx + (tx - fx) * i // 8, fy)
            time.sleep(0.06)
        time.sleep(0.3)
        xdo("mouseup", 1)

    def play(self, state, row, col, to, note=""):
        moves = state["move"]
        say(f"[{self.name}] move {moves + 1}: brick at row {row}, column {col} to column {to} {note}")
        self.drag(state, row, col, to)
        return self.wait(lambda s: s["move"] > moves, 30, "the rest after the move")

    def key(self, *keys):
        for k in keys:
            xdo("key", "--window", self.wid, k)
            time.sleep(0.25)

    def quit(self):
        self.proc.terminate()
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def legal_moves(state):
    """Every move a drag can make: each board brick to each start column it can slide to."""
    taken = [[False] * WIDTH for _ in range(HEIGHT)]
    for b in state["bricks"]:
        for c in range(b["colStart"], b["colStart"] + b["size"] + 1):
            taken[b["row"]][c] = True
    moves = []
    for b in state["bricks"]:
        r, c0, c1 = b["row"], b["colStart"], b["colStart"] + b["size"]
        lo = c0
        while lo > 0 and not taken[r][lo - 1]:
            lo -= 1
        hi = c1
        while hi < WIDTH - 1 and not taken[r][hi + 1]:
            hi += 1
        for to in range(lo, hi - b["size"] + 1):
            if to != c0:
                moves.append((r, c0, to))
    return moves


def rows_of(state):
    rows = {}
    for b in state["bricks"]:
        rows.setdefault(b["row"], []).append((b["colStart"], b["size"], b["color"]))
    return rows


def to_game_over(game, rng, limit=120):
    """Moves that are not the hint's, so the stack grows, until the game ends."""
    s = game.state()
    while not s["gameOver"]:
        moves = legal_moves(s)
        hint = s["hint"] and (s["hint"]["row"], s["hint"]["colStart"], s["hint"]["to"])
        quiet = [m for m in moves if m != hint] or moves
        if not quiet or s["move"] >= limit:
            raise SystemExit(f"[{game.name}] no game over after {s['move']} moves")
        s = game.play(s, *rng.choice(quiet))
    say(f"[{game.name}] game over after {s['move']} moves, score {s['score']}; events "
        + ", ".join(e["name"] for e in s["events"]))
    return s


def continue_offer(game):
    # The panel slides in over 0.45 s; its play button sits below the countdown.
    time.sleep(1.2)
    game.shot("continue-offer", "the continue offer with its countdown")
    game.click(*game.canvas(540, 990))
    time.sleep(1.0)


rng = random.Random(3)

# 1. A clear, then a game over; the continue is taken and its video watched to the end.
g = Game("game", 5)
s = g.state()
g.shot("01-before", f"the opening board, {len(s['bricks'])} bricks, hint {s['hint']}")
while not s["hint"]:
    s = g.play(s, *rng.choice(legal_moves(s)), "(looking for a row to fill)")
h = s["hint"]
moves = s["move"]
say(f"[game] move {moves + 1}: the hint's, row {h['row']} column {h['colStart']} to {h['to']} fills {h['rows']} row(s)")
g.drag(s, h["row"], h["colStart"], h["to"])
time.sleep(0.45)
g.shot("02-mid-clear-a", "0.45 s after the release: the row is full and starts to clear")
time.sleep(0.1)
g.shot("02-mid-clear-b", "a moment later: the clear under way")
s = g.wait(lambda s: s["move"] > moves, 30, "the rest after the clear")
g.shot("03-after", f"at rest: {s['rowsCleared']} row(s) cleared, score {s['score']}, combo {s['combo']}")
over = to_game_over(g, rng)
g.shot("04-game-over", f"the game over at score {over['score']}: the continue offer slides in")
continue_offer(g)
g.shot("05-rewarded", "the rewarded video after the continue was taken")
before = rows_of(over)
time.sleep(16)
g.shot("06-video-done", "the video ran out")
s = g.wait(lambda s: not s["gameOver"], 30, "play again after the continue")
g.log.flush()
cleared = [l.split("clearing rows ")[1].split() for l in open(os.path.join(OUT, "game-game.log")) if "continue: clearing rows" in l]
rows = [int(r) for r in cleared[-1]] if cleared else []
gone = sum(len(before.get(r, [])) for r in rows)
say(f"[game] after the continue: stage {s['stage']}; the game cleared rows {rows} ({len(set(rows))} distinct), "
    f"which held {gone} of the {len(over['bricks'])} bricks of the game-over board; {len(s['bricks'])} bricks now, "
    f"{len(s['generated'])} row(s) generated since")
if len(set(rows)) != 5:
    raise SystemExit("[game] the continue did not clear five rows")
g.shot("07-after-continue", f"play goes on: {len(s['bricks'])} bricks, score {s['score']}")
for _ in range(2):
    s = g.play(s, *rng.choice(legal_moves(s)))
g.shot("08-played-on", f"two more moves after the continue, move {s['move']}, score {s['score']}")
g.quit()

# 2. Another game to a game over; the video is closed early and the game ends.
g = Game("closed", 9)
over = to_game_over(g, random.Random(9))
continue_offer(g)
g.shot("01-rewarded", "the rewarded video, about to be closed early")
close = g.canvas(540, 960 + 360)
g.click(*close)
time.sleep(1.0)
g.shot("02-game-ends", "the video closed early: the game-over sequence greys the board out")
# The sequence blows the rows up, then an interstitial shows its close button after 3 s.
time.sleep(7.0)
g.shot("03-interstitial", "the interstitial after the game over, its close button up")
g.click(*close)
time.sleep(1.5)
s = g.state()
g.shot("04-game-ended", f"the game is over: stage {s['stage']}, score {over['score']}")
g.quit()

# 3. The keyboard: the arrows walk the cursor over the bricks, Space picks, Left and Right slide,
# Space drops.
g = Game("keys", 4)
s = g.state()
g.key("Up")
g.shot("01-cursor", "the first key shows the cursor on the bottom row's first brick")
g.key("Right")
g.shot("02-cursor-right", "Right: the cursor on the next brick of the row")
moves = s["move"]
g.key("space")
g.shot("03-picked", "Space: the brick is picked, its column highlight shows")
g.key("Left")
g.shot("04-slid", "Left: the held brick slides one column")
g.key("space")
s = g.wait(lambda s: s["move"] > moves, 30, "the rest after the keyboard move")
g.shot("05-dropped", f"Space: dropped; move {s['move']}, {len(s['bricks'])} bricks")
g.quit()
say("done")
PY

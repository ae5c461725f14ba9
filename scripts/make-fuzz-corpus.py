#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/): valid inputs of each kind and
a few broken ones. Run once; the files are kept in the repository, and findings are added by hand
under the same folders."""
import json
import os
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
corpus = os.path.join(root, "fuzz", "corpus")
assets = os.path.join(root, "assets")


def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


board = [{"size": 1, "row": -1, "colStart": 0, "color": 2}, {"size": 0, "row": -1, "colStart": 4, "color": 1},
         {"size": 2, "row": 0, "colStart": 0, "color": 3}, {"size": 0, "row": 0, "colStart": 5, "color": 5},
         {"size": 1, "row": 1, "colStart": 1, "color": 4}]

# Scenarios: the runner's own examples, plus broken ones.
sims = os.path.join(root, "tests", "game", "sim", "scenarios")
for name in sorted(os.listdir(sims)):
    if name.endswith(".json"):
        with open(os.path.join(sims, name), "rb") as f:
            put("scenario", name, f.read())
put("scenario", "board-and-moves.json", json.dumps({"seed": 3, "level": 1, "score": 120, "combo": 2, "board": board,
                                                    "moves": [{"row": 0, "colStart": 5, "to": 7}]}))
put("scenario", "huge-column.json", '{"board":[{"size":0,"row":0,"colStart":2147483647,"color":1}]}')
put("scenario", "overflowing-seed.json", '{"seed":1e400}')
put("scenario", "repeated-key.json", '{"seed":1,"seed":2}')
put("scenario", "deep.json", "[" * 100 + "]" * 100)

# Saved games: the record text the secure store holds.
record = {"score": 340, "countContinue": 0, "combo": 1, "brickSaves": board}
put("saved_game", "valid.json", json.dumps(record, separators=(",", ":")))
put("saved_game", "game-over.json", "null")
put("saved_game", "floating.json", json.dumps(dict(record, brickSaves=board + [{"size": 0, "row": 3, "colStart": 7,
                                                                                 "color": 0}])))
# Row 0 one cell short of full (a size 2 -> 3 away from a row the game would have cleared), and a
# brick on the top row, where the game is over.
put("saved_game", "almost-full-row.json", json.dumps(dict(record, brickSaves=board[:2] + [
    {"size": 3, "row": 0, "colStart": 0, "color": 3}, {"size": 2, "row": 0, "colStart": 4, "color": 1}])))
put("saved_game", "top-row.json", json.dumps(dict(record, brickSaves=board + [{"size": 0, "row": 9, "colStart": 7,
                                                                                "color": 0}])))
put("saved_game", "score-cap.json", json.dumps(dict(record, score=2147483647)))
# Every field at the edge of int, one mutation away from a sum that overflows.
for field, value in [("colStart", 2147483647), ("row", 2147483647), ("size", -2147483648), ("color", 2147483647)]:
    brick = {"size": 0, "row": 0, "colStart": 0, "color": 1}
    brick[field] = value
    put("saved_game", "edge-%s.json" % field.lower(), json.dumps(dict(record, brickSaves=[board[0], brick])))
put("saved_game", "empty-board.json", json.dumps(dict(record, brickSaves=[])))
# Found while sizing the runs' hang limit: a record of 60,000 members took minutes to read (each
# key looked up member by member); one member past the limit is enough to keep the refusal covered.
put("saved_game", "too-many-members.json", json.dumps(dict(record, **{"k%d" % i: 0 for i in range(997)})))
put("saved_game", "text-number.json", '{"score":"3","countContinue":0,"combo":0,"brickSaves":[]}')

# Secure entries: value texts and raw entries.
for name, text in [("int", "4321"), ("float", "0.75"), ("json", json.dumps(record)), ("text", "Tilewise"),
                   ("base64-garbage", "QUJDRA=="), ("not-base64", "%%%%"), ("long-int", "99999999999999999999")]:
    put("secure_entry", name, text)

# Data files: the first byte picks the file (the order of fuzz/data_files.cpp).
files = ["board.json", "spawn.json", "gameplay.json", "strings.json", "effects.json", "hint.json",
         "tutorial.json", "services.json", "ads.json", "notifications.json"]
for i, name in enumerate(files):
    with open(os.path.join(assets, name), "rb") as f:
        text = f.read()
    put("data_files", name, bytes([i]) + text)
    put("data_files", name + ".truncated", bytes([i]) + text[: len(text) // 2])
put("data_files", "effects.json.overflow", bytes([4]) + open(os.path.join(assets, "effects.json"), "rb").read().replace(
    b'"FallDuration":', b'"FallDuration": 1e400, "x":', 1))
put("data_files", "board.json.huge", bytes([0]) + b'{"width": 2147483648, "height": 10}')

# Remote settings answers.
put("remote_settings", "valid.json", json.dumps({"entries": {"notify_day_title": "Back soon", "display_banner_ads": "false",
                                                            "game_play_seconds_each_intertitial_ads": "90",
                                                            "unknown": "x"}}))
put("remote_settings", "wrong-shapes.json", json.dumps({"entries": {"display_banner_ads": "yes",
                                                                   "game_play_seconds_each_intertitial_ads": "9e9",
                                                                   "notify_day_title": 3}}))
put("remote_settings", "no-entries.json", '{"state":"NO_TEMPLATE"}')
put("remote_settings", "not-json", "<html>502</html>")

# Reminders: an even first byte, the stored schedule; odd, notifications.json (bit 2: timers).
schedule = [{"id": 100, "title": "Come back", "content": "A new board waits", "fireTime": 1772625000000,
             "delivery": "at next start"},
            {"id": 101, "title": "t", "content": "c", "fireTime": 1772712000000, "delivery": "timer"},
            {"id": 5, "title": "old", "content": "c", "fireTime": 1000}]
put("reminders", "schedule", b"\x00" + json.dumps(schedule).encode())
put("reminders", "schedule-timers", b"\x02" + json.dumps(schedule).encode())
put("reminders", "schedule-extremes", b"\x02" + json.dumps([{"id": 2147483647, "title": "", "content": "",
                                                             "fireTime": -9223372036854775808},
                                                            {"id": 1, "title": "", "content": "",
                                                             "fireTime": 9223372036854775807}]).encode())
with open(os.path.join(assets, "notifications.json"), "rb") as f:
    notifications = f.read()
put("reminders", "settings", b"\x01" + notifications)
put("reminders", "settings-timers", b"\x03" + notifications)

# Analytics logs: the first byte caps the log and sizes the batch; one event a line.
put("analytics_batch", "events", b"\x35" + b"game_start\t{\"level\":1}\ngame_over\t{\"score\":340,\"moves\":12}\n"
    b"tap\t{}\n")
put("analytics_batch", "damaged", b"\x12" + b"game_over\t{\"score\":\nx\t[1,2]\n\t\n\xff\xfe\t{\"a\":\"\xc3\"}\n")
print("corpus written to", corpus, file=sys.stderr)

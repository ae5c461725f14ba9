#!/usr/bin/env bash
# Plants the faults listed in tests/mutations.txt one at a time, rebuilds, runs the tests that should
# notice and reports every fault no test catches. Run on demand, not in CI: a full list takes minutes.
#
#   scripts/mutate.sh [--list FILE] [--build DIR] [--jobs N] [--all-tests] [--only REGEX]
#                     [--no-baseline] [NAME...]
#
# --list FILE     the mutations (default tests/mutations.txt; the format is described at its top)
# --build DIR     the build folder the script owns (default build-mutate, configured on first use)
# --jobs N        parallel compile and test jobs (default 4)
# --all-tests     run the whole suite for every mutation instead of the entry's own tests
# --only REGEX    of those, only the tests whose names match (to see one new test catch its fault)
# --no-baseline   skip the run of the unchanged tests that first proves they pass
# NAME...         only these entries (default every entry)
#
# Each source file is restored after its mutation, also when the script is interrupted; one left
# changed by a run killed outright is restored by the next run before anything else. Do not edit or
# build this checkout while it runs: the sources hold a planted fault at any moment. Exit status:
# 0 when every mutation is caught, 1 when one survives, does not apply or does not build, 2 on a
# usage or setup error. Needs python3, cmake, ninja; uses ccache when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import argparse, json, os, re, shutil, signal, subprocess, sys, time

ROOT = os.getcwd()

def fail(message):
    print("mutate: " + message, file=sys.stderr)
    sys.exit(2)

def unescape(text):
    """'\\n' is a newline, '\\t' a tab and '\\\\' one backslash; any other backslash stays."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "nt\\":
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)

def read_list(path):
    entries, current = [], None
    keys = {"what", "file", "after", "find", "replace", "tests"}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            where = f"{path}:{number}"
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            header = re.fullmatch(r"\[([A-Za-z0-9_.-]+)\]\s*", line)
            if header:
                current = {"name": header.group(1), "where": where}
                if any(e["name"] == current["name"] for e in entries):
                    fail(f"{where}: the name [{current['name']}] is used twice")
                entries.append(current)
                continue
            key, sep, value = line.partition(":")
            key = key.strip()
            if current is None or not sep or key not in keys:
                fail(f"{where}: expected [name] or one of {', '.join(sorted(keys))}: ...; got {line!r}")
            if key in current:
                fail(f"{where}: '{key}' is given twice for [{current['name']}]")
            current[key] = value[1:] if value.startswith(" ") else value
    for e in entries:
        for key in ("what", "file", "find", "replace"):
            if key not in e:
                fail(f"{e['where']}: [{e['name']}] has no '{key}:' line")
        for key in ("after", "find", "replace"):
            if key in e:
                e[key] = unescape(e[key])
        if not e["find"]:
            fail(f"{e['where']}: [{e['name']}] has an empty search text")
        e["tests"] = e.get("tests", "all").split()
    return entries

def locate(entry, text):
    """The offset of the entry's search text in text, or a reason why it does not apply."""
    start = 0
    if "after" in entry:
        n = text.count(entry["after"])
        if n != 1:
            return None, f"the anchor is found {n} times, not once"
        start = text.index(entry["after"]) + len(entry["after"])
        at = text.find(entry["find"], start)
        if at < 0:
            return None, "the search text is not found after the anchor"
        return at, None
    n = text.count(entry["find"])
    if n != 1:
        return None, f"the search text is found {n} times, not once"
    return text.index(entry["find"]), None

def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)

def configure(build):
    # Warnings are not errors here: a dropped call often leaves a variable unused, and that mutant
    # is still a fault the tests must notice.
    cmd = ["cmake", "-S", ".", "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
           "-DTILEWISE_WERROR=OFF", "-DTILEWISE_TESTS=ON", "-DTILEWISE_BENCH=OFF"]
    if shutil.which("ccache"):
        cmd += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
    r = run(cmd)
    if r.returncode != 0:
        print(r.stdout[-4000:])
        fail("cmake could not configure " + build)

def build_targets(build, targets, jobs):
    cmd = ["cmake", "--build", build, "-j", str(jobs)]
    if targets:
        cmd += ["--target"] + targets
    return run(cmd)

def first_error(log):
    for line in log.splitlines():
        if "error:" in line or "Error" in line:
            return line.strip()[:200]
    return log.strip().splitlines()[-1][:200] if log.strip() else "(no output)"

def test_index(build):
    r = run(["ctest", "--test-dir", build, "-N", "--show-only=json-v1"])
    if r.returncode != 0:
        fail("ctest could not list the tests of " + build)
    by_exe = {}
    for t in json.loads(r.stdout)["tests"]:
        command = t.get("command") or ["?"]
        exe = os.path.basename(command[0])
        group = exe[len("test_"):] if exe.startswith("test_") else t["name"]
        by_exe.setdefault(group, []).append(t["name"])
    return by_exe

def select(by_exe, groups):
    if "all" in groups:
        return None
    names = []
    for g in groups:
        if g not in by_exe:
            return f"no test executable 'test_{g}' (known: {', '.join(sorted(by_exe))})"
        names += by_exe[g]
    return names

def run_tests(build, names, jobs, stop_early):
    cmd = ["ctest", "--test-dir", build, "-j", str(jobs), "--output-on-failure"]
    if stop_early:
        cmd.append("--stop-on-failure")
    if names is not None:
        cmd += ["-R", "^(" + "|".join(re.escape(n) for n in names) + ")$"]
    r = run(cmd)
    # Only the list under "FAILED:": the one under "did not run:" holds the skipped tests.
    listing = r.stdout.partition("The following tests FAILED:")[2]
    failed = re.findall(r"^\s*\d+ - (\S+) \(", listing, re.M)
    if r.returncode != 0 and not failed:
        failed = ["(ctest exited " + str(r.returncode) + ")"]
    return failed, r.stdout

def main():
    p = argparse.ArgumentParser(prog="scripts/mutate.sh")
    p.add_argument("--list", default="tests/mutations.txt")
    p.add_argument("--build", default="build-mutate")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--all-tests", action="store_true")
    p.add_argument("--only", default=None)
    p.add_argument("--no-baseline", action="store_true")
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    entries = read_list(a.list)
    if a.names:
        unknown = [n for n in a.names if n not in {e["name"] for e in entries}]
        if unknown:
            fail("no such entry: " + ", ".join(unknown))
        entries = [e for e in entries if e["name"] in a.names]
    for e in entries:
        if a.all_tests:
            e["tests"] = ["all"]
        if not os.path.isfile(e["file"]):
            e["missing"] = True

    # A run that was killed outright (no chance to clean up) left its original source here.
    pending = os.path.join(a.build, "mutate-restore.json")
    if os.path.exists(pending):
        with open(pending, encoding="utf-8") as f:
            left = json.load(f)
        with open(left["file"], "w", encoding="utf-8", newline="") as f:
            f.write(left["text"])
        os.remove(pending)
        print(f"mutate: {left['file']} was left mutated by a killed run; it is restored", flush=True)
    configure(a.build)
    print(f"mutate: building {a.build}", flush=True)
    r = build_targets(a.build, [], a.jobs)
    if r.returncode != 0:
        print(r.stdout[-4000:])
        fail("the unchanged sources do not build")
    by_exe = test_index(a.build)
    for e in entries:
        e["selection"] = select(by_exe, e["tests"])
        if isinstance(e["selection"], str):
            fail(f"{e['where']}: [{e['name']}]: {e['selection']}")
        if a.only is not None:
            pool = e["selection"] if e["selection"] is not None else sum(by_exe.values(), [])
            e["selection"] = [n for n in pool if re.search(a.only, n)]
            if not e["selection"]:
                fail(f"[{e['name']}]: no test of {' '.join(e['tests'])} matches {a.only!r}")

    if not a.no_baseline:
        wanted = set()
        whole = any(e["selection"] is None for e in entries)
        for e in entries:
            wanted.update(e["selection"] or [])
        print("mutate: running the unchanged tests", flush=True)
        failed, log = run_tests(a.build, None if whole else sorted(wanted), a.jobs, False)
        if failed:
            print(log[-6000:])
            fail("the unchanged tests fail (" + ", ".join(failed[:5]) + "): fix them before planting faults")

    restore = {}

    def put_back(*_):
        for path, original in restore.items():
            with open(path, "wb") as f:
                f.write(original)
        restore.clear()
        if os.path.exists(pending):
            os.remove(pending)

    def interrupted(signum, _frame):
        put_back()
        print(f"mutate: interrupted; the sources are restored", file=sys.stderr)
        sys.exit(2)

    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)

    results = []
    width = max((len(e["name"]) for e in entries), default=0)
    for i, e in enumerate(entries, 1):
        head = f"[{i:>2}/{len(entries)}] {e['name']:<{width}}"
        began = time.monotonic()
        if e.get("missing"):
            verdict, detail = "DOES NOT APPLY", f"{e['file']} does not exist"
        else:
            with open(e["file"], "rb") as f:
                original = f.read()
            text = original.decode("utf-8")
            at, why = locate(e, text)
            if at is None:
                verdict, detail = "DOES NOT APPLY", f"{e['file']}: {why}"
            else:
                mutant = text[:at] + e["replace"] + text[at + len(e["find"]):]
                restore[e["file"]] = original
                with open(pending, "w", encoding="utf-8") as f:
                    json.dump({"file": e["file"], "text": text}, f)
                try:
                    with open(e["file"], "wb") as f:
                        f.write(mutant.encode("utf-8"))
                    groups = e["tests"]
                    targets = [] if "all" in groups else ["test_" + g for g in groups]
                    r = build_targets(a.build, targets, a.jobs)
                    if r.returncode != 0:
                        verdict, detail = "DOES NOT BUILD", first_error(r.stdout)
                    else:
                        failed, _ = run_tests(a.build, e["selection"], a.jobs, True)
                        if failed:
                            more = f" (+{len(failed) - 3} more)" if len(failed) > 3 else ""
                            verdict, detail = "caught", "by " + ", ".join(failed[:3]) + more
                        else:
                            verdict, detail = "SURVIVED", "no test in " + " ".join(groups) + " fails"
                finally:
                    put_back()
        seconds = time.monotonic() - began
        print(f"{head}  {verdict}: {detail}  ({seconds:.0f} s)", flush=True)
        print(f"        {e['what']}", flush=True)
        results.append((e, verdict))

    bad = [(e, v) for e, v in results if v != "caught"]
    print(f"\nmutate: {len(results) - len(bad)} of {len(results)} mutations caught")
    for e, v in bad:
        print(f"  {v}: [{e['name']}] {e['what']} ({e['where']})")
    return 1 if bad else 0

sys.exit(main())
PY

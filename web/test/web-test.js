// The browser build in headless Chromium on a phone's viewport: times five first visits, waits for
// the board, plays touch drags (and a mouse drag and a move by the keys) computed from
// window.tilewise.state() and checks each against `tilewise sim` given the same board, checks that
// the board at rest steps at the idle interval and still shows its hint on time, takes the
// screenshots, presses the fullscreen button, hides and shows the page (the return's interstitial),
// reloads and checks the game resumed, opens a second tab, and reloads offline. Prints the figures
// (download size, the first playable frame and its parts, frame times).
// Usage: node web-test.js SITE_DIR TILEWISE_BINARY OUT_DIR   (puppeteer-core on NODE_PATH)
"use strict";
const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [siteDir, tilewise, outDir] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
// Seed 5: the desktop ad network's simulated fills give the first session its banner and then its
// interstitial, which the return shows. (A failed load is not asked for again in that session: with
// seed 7 the interstitial's draw is a no-fill, so that session never has one to show.)
const SEED = 5;
// The pages opened after the return use seed 7, so that no opening interstitial covers the board
// in the checks that follow.
const LATER_SEED = 7;
const NOW = process.env.TILEWISE_NOW || "1772625600";
const PHONE = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36",
};
const failures = [];
const figures = {};
// What the pages said on their consoles as errors, and the addresses they asked for off the site.
const consoleErrors = [];
const offSite = [];
// The A/B tests' groups, as the pages logged them ("AB Test: NAME", then "AB Value: N").
const abGroups = {};
let abTest = null;
let siteOrigin = null;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) {
    failures.push(what);
  }
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, "serve.js"), siteDir, "0"]);
    server.stdout.on("data", (d) => {
      const m = /serving (\S+)/.exec(String(d));
      if (m) {
        resolve({ server, url: m[1] });
      }
    });
    server.on("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
}

// The game's log comes as console lines: its info lines as "log", its errors and warnings as
// "warning" (printed here); an "error" is the browser's own (a failed load, an exception).
async function phonePage(browser) {
  const page = await browser.newPage();
  page.on("pageerror", (e) => {
    console.log("page error: " + e.message);
    consoleErrors.push(e.message);
  });
  page.on("console", (m) => {
    const ab = /^AB (Test|Value): (\S+)$/.exec(m.text());
    if (ab && ab[1] === "Test") {
      abTest = ab[2];
    } else if (ab && abTest !== null) {
      abGroups[abTest] = Number(ab[2]);
      abTest = null;
    }
    if (m.type() === "error") {
      consoleErrors.push(m.text());
    }
    if (m.type() === "error" || m.type() === "warn" || m.type() === "warning") {
      console.log(`page ${m.type()}: ` + m.text().slice(0, 300));
    }
  });
  page.on("request", (r) => {
    if (siteOrigin && !r.url().startsWith(siteOrigin) && !r.url().startsWith("data:")) {
      offSite.push(r.url());
    }
  });
  await page.emulate(PHONE);
  return page;
}

// The board's line once the game shows it (the state file is written at the first rest).
async function waitForState(page, after = -1, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const line = await page.evaluate(() => window.tilewise && window.tilewise.state()).catch(() => null);
    if (line) {
      const state = JSON.parse(line);
      if (state.move > after) {
        return state;
      }
    }
    await sleep(100);
  }
  return null;
}

// Whether the row has `cells` free for a brick of `size` starting at column `to`.
function fits(state, brick, to) {
  const width = brick.size + 1;
  if (to < 0 || to + width > 8) {
    return false;
  }
  const lo = Math.min(brick.colStart, to), hi = Math.max(brick.colStart, to) + width;
  return !state.bricks.some((b) => b !== brick && b.row === brick.row &&
    b.colStart < hi && b.colStart + b.size + 1 > lo);
}

// The move the hint solver finds on this board (the tutorial's guided move too: its board is
// scripted and the game's hint waits), else the first brick that can slide a column.
function chooseMove(state) {
  const hint = state.hint || simulate(state, null).hint;
  if (hint) {
    return { row: hint.row, colStart: hint.colStart, to: hint.to };
  }
  for (const b of state.bricks) {
    for (const to of [b.colStart + 1, b.colStart - 1, b.colStart + 2, b.colStart - 2]) {
      if (fits(state, b, to)) {
        return { row: b.row, colStart: b.colStart, to };
      }
    }
  }
  return null;
}

// A first game opens on the tutorial, which takes two guided moves: the first fills row 0 (the
// hint's move on its board), the second drops a two-cell brick on row 0's columns 3 and 4.
const TUTORIAL_MOVES = 2;
function tutorialMove(state, n) {
  if (n === 1) {
    const b = state.bricks.find((x) => x.size === 1 && x.row >= 1 && fits(state, x, 3));
    if (b) {
      return { row: b.row, colStart: b.colStart, to: 3 };
    }
  }
  return chooseMove(state);
}

function simulate(state, move) {
  const scenario = {
    seed: SEED,
    board: state.bricks.concat(state.preview),
    score: state.score,
    combo: state.combo,
    moves: move ? [move] : [],
  };
  const run = spawnSync(tilewise, ["sim", "-"], {
    input: JSON.stringify(scenario),
    env: { ...process.env, TZ: "UTC", TILEWISE_NOW: NOW },
    encoding: "utf8",
  });
  if (run.status !== 0) {
    return { error: run.stderr };
  }
  const lines = run.stdout.trim().split("\n");
  return JSON.parse(lines[lines.length - 1]);
}

// Presses in the brick's middle, drags it by its width per cell, lets go; `during` runs mid-drag.
// By touch, or with `mouse` by the mouse, as on a desktop.
async function drag(page, state, move, during, mouse = false) {
  const rect = state.rects.find((r) => r.row === move.row && r.colStart === move.colStart);
  const brick = state.bricks.find((b) => b.row === move.row && b.colStart === move.colStart);
  const cell = rect.w / (brick.size + 1);
  const x0 = rect.x + rect.w / 2, y = rect.y + rect.h / 2;
  const dx = (move.to - move.colStart) * cell;
  const steps = 30;
  const pointer = mouse ? {
    down: async (x, yy) => { await page.mouse.move(x, yy); await page.mouse.down(); },
    move: (x, yy) => page.mouse.move(x, yy),
    up: () => page.mouse.up(),
  } : {
    down: (x, yy) => page.touchscreen.touchStart(x, yy),
    move: (x, yy) => page.touchscreen.touchMove(x, yy),
    up: () => page.touchscreen.touchEnd(),
  };
  await pointer.down(x0, y);
  await sleep(50);
  for (let i = 1; i <= steps; i++) {
    await pointer.move(x0 + (dx * i) / steps, y);
    await sleep(16);
    if (i === Math.floor(steps * 0.7) && during) {
      await during();
    }
  }
  await sleep(50);
  await pointer.up();
}

// A move by the keys, as on the desktop: the first key shows the cursor on the bottom row's first
// brick, each Right walks it to the next brick of the row, Enter picks, each Left or Right slides
// the brick a column, Enter drops it. The move: the first brick of the bottom row that fits a
// column or two aside, and how many bricks the cursor walks to reach it.
function keyboardMove(state) {
  const row = state.bricks.filter((b) => b.row === 0).sort((a, b) => a.colStart - b.colStart);
  for (let walk = 0; walk < row.length; walk++) {
    const b = row[walk];
    for (const to of [b.colStart + 1, b.colStart - 1, b.colStart + 2, b.colStart - 2]) {
      if (fits(state, b, to)) {
        return { row: 0, colStart: b.colStart, to, walk };
      }
    }
  }
  return null;
}

async function playByKeys(page, move) {
  const press = async (key) => {
    await page.keyboard.press(key);
    await sleep(120);
  };
  await press("ArrowUp");
  for (let i = 0; i < move.walk; i++) {
    await press("ArrowRight");
  }
  await press("Enter");
  const key = move.to > move.colStart ? "ArrowRight" : "ArrowLeft";
  for (let i = 0; i < Math.abs(move.to - move.colStart); i++) {
    await press(key);
  }
  await press("Enter");
}

// The browser's store, written out now, copied into the desktop folder `dir`.
async function copyStoreOut(page, dir) {
  await page.evaluate(() => window.tilewise.flush());
  const files = await page.evaluate(() => {
    const out = {};
    for (const name of FS.readdir("/data/tilewise")) {
      if (name.startsWith("prefs.sqlite3")) {
        out[name] = Array.from(FS.readFile("/data/tilewise/" + name));
      }
    }
    return out;
  });
  for (const [name, bytes] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, name), Buffer.from(bytes));
  }
}

// The analytics events the game recorded, as `tilewise events` lists them from a copy of the
// browser's store.
async function recordedEvents(page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tilewise-events-"));
  try {
    await copyStoreOut(page, dir);
    const run = spawnSync(tilewise, ["--data-dir", dir, "events"], { encoding: "utf8" });
    return run.status === 0 ? run.stdout.trim().split("\n") : [];
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const median = (values) => {
  const v = values.filter((x) => typeof x === "number").sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : null;
};

// Five first visits, each in a fresh profile (no cache, no offline copy, no saved game): the
// medians of when the loading picture came on view, the game's files were in, main() began and
// returned, the game drew its first frame and the board was first playable (ms since navigation).
async function startupTimings(browser, address) {
  const runs = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.emulate(PHONE);
      await page.goto(address, { waitUntil: "load" });
      const until = Date.now() + 30000;
      let t = null;
      while (Date.now() < until) {
        t = await page.evaluate(() => window.tilewise && window.tilewise.timings()).catch(() => null);
        if (t && t.firstPlayable !== null) {
          break;
        }
        await sleep(50);
      }
      runs.push(t || {});
    } finally {
      await context.close();
    }
  }
  const keys = ["loadingOnView", "downloaded", "mainStart", "mainEnd", "firstFrame", "firstPlayable"];
  const medians = Object.fromEntries(keys.map((k) => [k, median(runs.map((r) => r[k]))]));
  check(runs.every((r) => r.firstPlayable !== null && r.loadingOnView !== null && r.loadingOnView < r.firstFrame),
    "in each of 5 first visits the loading picture is on view before the game draws, and the board comes");
  console.log("first visits (ms since navigation, median of 5): " + keys.map((k) => `${k} ${medians[k]}`).join(", ") +
    ` (each run's first playable: ${runs.map((r) => r.firstPlayable).join(", ")}; budget 2000)`);
  return medians;
}

// A damaged download of the game's data (one of its JSON files garbled, the size kept): the page
// says the game could not start, in place of the loading picture, instead of loading forever.
async function damagedData(browser, address) {
  const script = fs.readFileSync(path.join(siteDir, "tilewise.js"), "utf8");
  const entry = /"filename":"\/assets\/board\.json","start":(\d+),"end":(\d+)/.exec(script);
  const data = Buffer.from(fs.readFileSync(path.join(siteDir, "tilewise.data")));
  if (!entry) {
    check(false, "tilewise.js lists /assets/board.json in its data");
    return;
  }
  data.fill(0x7b, Number(entry[1]), Number(entry[2])); // "{{{{..."
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate(PHONE);
    await page.setRequestInterception(true);
    page.on("request", (r) => (new URL(r.url()).pathname.endsWith("/tilewise.data")
      ? r.respond({ status: 200, contentType: "application/octet-stream", body: data }) : r.continue()));
    await page.goto(address, { waitUntil: "load" });
    let said = "";
    for (let i = 0; i < 150 && !said; i++) {
      await sleep(100);
      said = await page.evaluate(() => document.getElementById("status").textContent);
    }
    const picture = await page.evaluate(() => {
      const p = document.getElementById("loading");
      return p ? getComputedStyle(p).display : "gone";
    });
    check(said === "The game could not start: its data files are damaged" && picture === "none",
      `a damaged data file is said on the page (${JSON.stringify(said)}, picture ${picture})`);
  } finally {
    await context.close();
  }
}

function sameBricks(a, b) {
  const key = (x) => JSON.stringify(x.map((v) => [v.row, v.colStart, v.size, v.color]).sort());
  return key(a) === key(b);
}

// A tap in the 1080 x 1920 picture, letterboxed into the viewport.
async function tapPicture(page, x, y) {
  const view = page.viewport();
  const scale = Math.min(view.width / 1080, view.height / 1920);
  const left = (view.width - 1080 * scale) / 2, top = (view.height - 1920 * scale) / 2;
  await page.touchscreen.tap(left + x * scale, top + y * scale);
}

// The browser's data folder copied out to a desktop data folder: the desktop game resumes the
// same board from it; its folder copied back in: the browser resumes from what the desktop wrote.
async function storeMovesBetweenBuilds(page, state) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tilewise-store-"));
  try {
    await copyStoreOut(page, dir);
    const stateFile = path.join(dir, "state.json");
    const run = spawnSync(tilewise, ["--headless", "--data-dir", dir, "--seconds", "4", "--state-file", stateFile],
      { env: { ...process.env, TZ: "UTC", TILEWISE_NOW: NOW, SDL_AUDIODRIVER: "dummy" }, encoding: "utf8" });
    const desktop = fs.existsSync(stateFile) ? JSON.parse(fs.readFileSync(stateFile, "utf8").trim()) : null;
    check(run.status === 0 && desktop && sameBricks(desktop.bricks, state.bricks) && desktop.score === state.score,
      "the desktop build resumes the browser's saved game from its store file" +
      (run.status === 0 ? "" : ": " + run.stderr.slice(-300)));

    // Back: the desktop's file (it saved again at its first rest) replaces the browser's.
    await loadStore(page, dir);
    const browser = await waitForState(page);
    check(browser && desktop && sameBricks(browser.bricks, desktop.bricks) && browser.score === desktop.score,
      "the browser build resumes the game from the desktop's store file");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Replaces the browser's store with the one of a desktop data folder and reloads the page.
async function loadStore(page, dir) {
  const files = fs.readdirSync(dir).filter((n) => n.startsWith("prefs.sqlite3"))
    .map((n) => [n, Array.from(fs.readFileSync(path.join(dir, n)))]);
  await page.evaluate((entries) => new Promise((resolve) => {
    for (const name of FS.readdir("/data/tilewise")) {
      if (name.startsWith("prefs.sqlite3")) {
        FS.unlink("/data/tilewise/" + name);
      }
    }
    for (const [name, bytes] of entries) {
      FS.writeFile("/data/tilewise/" + name, new Uint8Array(bytes));
    }
    FS.syncfs(false, () => resolve(true));
  }), files);
  // The page's own saves would overwrite it on the way out: go straight to the new page.
  await page.evaluate(() => { window.tilewise.flush = () => {}; Module._tilewise_web_pause = () => {}; });
  await page.reload({ waitUntil: "load" });
}

// A game one push from the top, written by the desktop's `tilewise prefs`: a move ends it and the
// continue offer shows.
async function continueOffer(page, shot) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tilewise-full-"));
  try {
    const bricks = [];
    for (let row = 0; row < 9; row++) {
      bricks.push({ size: 2, row, colStart: 0, color: row % 5 }, { size: 2, row, colStart: 4, color: (row + 1) % 5 });
    }
    bricks.push({ size: 0, row: -1, colStart: 0, color: 1 });
    const save = { score: 120, countContinue: 0, combo: 0, brickSaves: bricks };
    const prefs = (args) => spawnSync(tilewise, ["--data-dir", dir, "prefs", "set", "--secure", ...args],
      { encoding: "utf8" }).status;
    check(prefs(["--int", "TutorialDone", "1"]) === 0 && prefs(["--string", "SaveGame", JSON.stringify(save)]) === 0,
      "tilewise prefs writes a nearly full board");
    await loadStore(page, dir);
    const state = await waitForState(page);
    check(state && state.bricks.length === 18 && state.score === 120, "the browser resumes the nearly full board");
    if (!state) {
      return;
    }
    await drag(page, state, { row: 8, colStart: 4, to: 5 }, null);
    await sleep(3000);
    await shot(page, "08-continue-offer");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The loop's counters: [steps, frames skipped, steps that moved something, found the engine busy,
// had input].
const frameCounters = (page) => page.evaluate(() => [window.tilewise.steps(), window.tilewise.skipped()]
  .concat(window.tilewise.stepReasons()));

// The idle hint's delay for this install, in ms: its group of the hint-delay test as the game
// logged it, else the plain delay.
function hintDelayMs() {
  const hint = JSON.parse(fs.readFileSync(path.join(__dirname, "..", "..", "assets", "hint.json"), "utf8"));
  const group = abGroups[hint.HintDelayTest];
  const seconds = group !== undefined && group < hint.HintDelayByGroup.length ? hint.HintDelayByGroup[group]
    : hint.HintDelayTime;
  return seconds * 1000;
}

// The board at rest since `restAt` (no input, no ad): while the hint's delay runs the page steps at
// the idle interval, not at every animation frame; then the hint shows, on time.
async function restThenHint(page, restAt, shot) {
  const delay = hintDelayMs();
  // 3 s before the hint is due, once the move's effects are over (1.5 s at most).
  const windowEnd = restAt + Math.min(5500, delay - 500);
  await sleep(Math.max(0, windowEnd - 3000 - Date.now()));
  const from = await frameCounters(page);
  const fromAt = Date.now();
  await sleep(Math.max(0, windowEnd - Date.now()));
  const to = await frameCounters(page);
  const seconds = (Date.now() - fromAt) / 1000;
  const rate = (i) => +((to[i] - from[i]) / seconds).toFixed(1);
  figures.idleStepsPerSecond = rate(0);
  figures.idleSkippedPerSecond = rate(1);
  figures.idleStepReasons = { moved: to[2] - from[2], busy: to[3] - from[3], input: to[4] - from[4] };
  // At most 15 a second, the glow's own rate (one more for the window's edges); 10 without one.
  check(to[0] - from[0] <= 15 * seconds + 1 && to[2] === from[2],
    `at rest the page steps ${figures.idleStepsPerSecond} times a second (at most 15; ` +
    `reasons ${JSON.stringify(figures.idleStepReasons)})`);
  // The hint is the first thing drawn after the rest.
  let shownAt = null;
  while (shownAt === null && Date.now() < restAt + delay + 3000) {
    if ((await frameCounters(page))[2] > to[2]) {
      shownAt = Date.now();
    }
    await sleep(50);
  }
  figures.hintShownAfterMs = shownAt === null ? null : shownAt - restAt;
  check(shownAt !== null && shownAt >= restAt + delay - 300 && shownAt <= restAt + delay + 2000,
    `the hint shows ${figures.hintShownAfterMs} ms after the board came to rest (its delay: ${delay} ms)`);
  await sleep(800);
  await shot(page, "09-hint");
}

function downloadSize() {
  let raw = 0, gz = 0;
  for (const name of fs.readdirSync(siteDir)) {
    const body = fs.readFileSync(path.join(siteDir, name));
    raw += body.length;
    gz += zlib.gzipSync(body, { level: 9 }).length;
  }
  return { raw, gz };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const shot = (page, name) => page.screenshot({ path: path.join(outDir, name + ".png") });
  const size = downloadSize();
  figures.downloadBytes = size.raw;
  figures.downloadGzipBytes = size.gz;
  check(size.gz <= 6 * 1024 * 1024, `a first visit downloads ${(size.gz / 1048576).toFixed(2)} MB gzip (at most 6)`);

  const { server, url } = await serve();
  siteOrigin = url;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tilewise-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
      "--autoplay-policy=no-user-gesture-required"],
  });
  try {
    const address = `${url}?seed=${SEED}&now=${NOW}`;
    const laterAddress = `${url}?seed=${LATER_SEED}&now=${NOW}`;
    figures.firstVisits = await startupTimings(browser, address);
    await damagedData(browser, address);
    const page = await phonePage(browser);
    await page.goto(address, { waitUntil: "load" });
    const sessionStart = Date.now();
    let state = await waitForState(page);
    check(state !== null, "the board shows");
    if (!state) {
      return;
    }
    figures.firstPlayableMs = Math.round(await page.evaluate(() => window.tilewise.firstPlayableMs));
    figures.mainStartedMs = Math.round(await page.evaluate(() => window.tilewise.mainStartedMs));
    check(state.rects.length === state.bricks.length && state.rects.every((r) => r.x >= 0 && r.x + r.w <= 390.5),
      "every brick has a rectangle inside the phone's 390 CSS pixels");
    await sleep(300);
    await shot(page, "01-board");

    // Turned to landscape: the canvas follows the viewport at its pixel ratio, the board's
    // rectangles move with the letterboxed picture; and back.
    const phone = page.viewport();
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await sleep(1500);
    const turned = JSON.parse(await page.evaluate(() => window.tilewise.state()));
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(canvas[0] === phone.height * 3 && canvas[1] === phone.width * 3 &&
      turned.rects[0].x !== state.rects[0].x && turned.rects[0].w < state.rects[0].w,
      `landscape: the canvas is ${canvas[0]} x ${canvas[1]} pixels and the board moved`);
    await page.setViewport(phone);
    await sleep(1500);
    state = JSON.parse(await page.evaluate(() => window.tilewise.state()));

    // Moves: each checked against the scenario runner on the same board.
    let frameTimes = [];
    let cleared = false;
    let playedByKeys = false;
    let restAt = Date.now();
    for (let n = 0; n < TUTORIAL_MOVES + 4; n++) {
      const tutorial = n < TUTORIAL_MOVES;
      // One move by the keys (the first board that has one for them), the last by the mouse, the
      // rest by touch.
      const keys = !tutorial && !playedByKeys ? keyboardMove(state) : null;
      const byKeys = keys !== null;
      const move = tutorial ? tutorialMove(state, n) : byKeys ? { row: keys.row, colStart: keys.colStart, to: keys.to }
        : chooseMove(state);
      if (!move) {
        break;
      }
      const expected = simulate(state, move);
      check(!expected.error && expected.legal, `move ${n + 1} ${JSON.stringify(move)} is legal for tilewise sim` +
        (expected.error ? ": " + expected.error : ""));
      await page.evaluate(() => window.tilewise.measureFrames(true));
      // The last move by the mouse: a desktop browser plays as the desktop game does.
      const byMouse = n === TUTORIAL_MOVES + 3;
      if (byKeys) {
        await playByKeys(page, keys);
      } else {
        await drag(page, state, move, n === 0 ? () => shot(page, "02-drag") : null, byMouse);
      }
      frameTimes = frameTimes.concat(await page.evaluate(() => window.tilewise.measureFrames(false)));
      if (!cleared && expected.rowsCleared > 0) {
        await sleep(350);
        await shot(page, "03-clear");
        cleared = true;
      }
      const after = await waitForState(page, state.move);
      restAt = Date.now();
      const how = byMouse ? " (by the mouse)" : byKeys ? " (by the keys)" : "";
      check(after !== null && after.move > state.move, `move ${n + 1}${how} is played and comes to rest`);
      if (!after || after.move <= state.move) {
        break;
      }
      playedByKeys = playedByKeys || byKeys;
      if (tutorial) {
        // The tutorial's clears score nothing and its rows are scripted: the runner plays none.
        state = after;
        continue;
      }
      check(after.score === expected.score && after.combo === expected.combo &&
        after.rowsCleared === expected.rowsCleared && after.gameOver === expected.gameOver,
        `move ${n + 1}: score ${after.score}, combo ${after.combo}, rows ${after.rowsCleared} as tilewise sim ` +
        `(${expected.score}, ${expected.combo}, ${expected.rowsCleared})`);
      if (after.generated.length <= 1 && expected.generated.length <= 1) {
        check(sameBricks(after.bricks, expected.bricks), `move ${n + 1}: the board's bricks as tilewise sim`);
      }
      state = after;
    }
    check(cleared, "a move cleared a row");
    check(playedByKeys, "a move was played by the keys");
    frameTimes.sort((a, b) => a - b);
    if (frameTimes.length) {
      figures.dragFrames = frameTimes.length;
      figures.dragFrameMedianMs = +frameTimes[Math.floor(frameTimes.length / 2)].toFixed(1);
      figures.dragFrameP95Ms = +frameTimes[Math.floor(frameTimes.length * 0.95)].toFixed(1);
    }
    await restThenHint(page, restAt, shot);

    // The settings strip, from the gear at the header's right.
    await tapPicture(page, 909, 100);
    await sleep(900);
    await shot(page, "04-settings");
    await tapPicture(page, 909, 100);
    await sleep(600);

    // The fullscreen button: a click (a user's gesture) makes the page fullscreen and the button
    // goes; leaving fullscreen brings it back.
    await page.click("#fullscreen");
    await sleep(500);
    const full = await page.evaluate(() => [document.fullscreenElement === document.documentElement,
      getComputedStyle(document.getElementById("fullscreen")).display]);
    check(full[0] && full[1] === "none", `the fullscreen button makes the page fullscreen (${full})`);
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    await sleep(500);
    const left = await page.evaluate(() => [document.fullscreenElement,
      getComputedStyle(document.getElementById("fullscreen")).display]);
    check(left[0] === null && left[1] === "block", "out of fullscreen, the button shows again");

    // Sent to the background (as a phone does): no steps while hidden; back, the game resumes and
    // shows its interstitial, as the desktop does on a return. Interstitials are at least 16 s of
    // the game's clock apart, counted from its start.
    await sleep(Math.max(0, 18000 - (Date.now() - sessionStart)));
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await sleep(300);
    const hiddenFrom = await page.evaluate(() => window.tilewise.steps());
    await sleep(700);
    const hiddenTo = await page.evaluate(() => window.tilewise.steps());
    check(hiddenTo === hiddenFrom, `no engine steps while the page is hidden (${hiddenTo - hiddenFrom})`);
    await setHidden(false);
    await sleep(700);
    check(await page.evaluate(() => window.tilewise.steps()) > hiddenTo, "the game steps again when shown");
    await shot(page, "07-return");
    const returnAds = (await recordedEvents(page)).filter((e) => /ShowInterstitials.*on_focus/.test(e));
    check(returnAds.length === 1, `the return shows its interstitial, as the desktop does (${returnAds.length})`);
    await sleep(3000); // its close button shows after 3 s; Esc presses it
    await page.keyboard.press("Escape");
    await sleep(300);

    // A reload resumes the game where it was.
    const before = await waitForState(page);
    await page.evaluate(() => window.tilewise.flush());
    await sleep(500);
    await page.goto(laterAddress, { waitUntil: "load" });
    const resumed = await waitForState(page);
    check(resumed && sameBricks(resumed.bricks, before.bricks) && resumed.score === before.score,
      `a reload resumes the game (score ${before.score}, ${before.bricks.length} bricks)`);
    await sleep(300);
    await shot(page, "05-resumed");

    // The same store file is read by the desktop build and by the browser build.
    await storeMovesBetweenBuilds(page, resumed || before);

    // A second tab plays in memory and says so.
    const second = await phonePage(browser);
    await second.goto(laterAddress, { waitUntil: "load" });
    const secondState = await waitForState(second);
    const owns = await second.evaluate(() => window.tilewise.ownsStorage);
    check(secondState !== null && owns === false, "a second tab starts, in memory");
    await sleep(800);
    await shot(second, "06-second-tab");
    await second.close();

    await continueOffer(page, shot);

    // Offline, the cached site still starts.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: "load" });
    const offline = await waitForState(page);
    check(offline !== null, "offline, a reload still starts the game");
    await page.setOfflineMode(false);

    // Without a server for the remote settings and the analytics (the shipped services.json), the
    // game asks for nothing off the site and its log says so in plain lines: no console errors.
    check(offSite.length === 0, `no request leaves the site (${offSite.slice(0, 3).join(", ")})`);
    check(consoleErrors.length === 0, `no console errors (${consoleErrors.slice(0, 3).join(" | ").slice(0, 300)})`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
    console.log("figures " + JSON.stringify(figures));
  }
}

main().then(() => {
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log("all checks passed");
}, (e) => {
  console.log("web-test: " + (e && e.stack || e));
  process.exit(1);
});

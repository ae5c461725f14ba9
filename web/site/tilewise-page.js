// The page around the game: the loading screen from the first paint, the offline cache, the saved
// game on the browser's storage, one tab that saves at a time, pause and save when the page is
// hidden, sound at the first touch, the fullscreen button, and window.tilewise for tests and tools.
"use strict";

(function () {
  const status = document.getElementById("status");
  const canvas = document.getElementById("canvas");
  const params = new URLSearchParams(location.search);
  const picture = document.getElementById("loading");
  // A message replaces the loading picture: the game is not coming.
  const say = (text) => {
    status.textContent = text;
    status.style.display = text ? "block" : "none";
    if (text) {
      picture.style.display = "none";
    }
  };
  const mark = (name) => performance.mark("tilewise:" + name);

  // The page shows the loading screen's first frame (drawn by the build) until the game draws the
  // same frame itself: the loading screen is on view from about the first paint, and its minimum
  // time counts from then.
  let pictureOnViewMs = null;
  const pictureShown = () => requestAnimationFrame(() => {
    if (pictureOnViewMs === null && picture.style.display !== "none") {
      pictureOnViewMs = performance.now();
      mark("loading-on-view");
    }
  });
  if (picture.complete && picture.naturalWidth > 0) {
    pictureShown();
  } else {
    picture.addEventListener("load", pictureShown, { once: true });
  }

  // The game's threads share memory, which browsers allow only to an isolated page: the service
  // worker adds the headers to every answer, so the first visit reloads once through it.
  function register() {
    if (!("serviceWorker" in navigator)) {
      return Promise.resolve(null);
    }
    return navigator.serviceWorker.register("sw.js").catch((e) => {
      console.warn("tilewise: no offline cache: " + e);
      return null;
    });
  }

  function isolate() {
    if (self.crossOriginIsolated) {
      return Promise.resolve(true);
    }
    return register().then((reg) => {
      if (!reg || sessionStorage.getItem("tilewise-isolating")) {
        return false;
      }
      sessionStorage.setItem("tilewise-isolating", "1");
      return navigator.serviceWorker.ready.then(() => { location.reload(); return new Promise(() => {}); });
    });
  }

  // One tab owns the saved game; another one plays in memory and says so, as a second desktop copy.
  function ownStorage() {
    if (!navigator.locks) {
      return Promise.resolve(true);
    }
    return new Promise((resolve) => {
      navigator.locks.request("tilewise-saved-game", { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined; // held for as long as the page lives
      });
    });
  }

  let syncing = false, again = false, syncs = 0;
  function sync() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      syncs++;
      if (err) {
        console.warn("tilewise: saving to the browser's storage failed: " + err);
      }
      if (again) {
        again = false;
        sync();
      }
    });
  }

  const hook = {
    firstPlayableMs: null,
    // Milliseconds since the navigation: the loading picture on view, the game's files
    // downloaded, main() began and returned, the game's first frame, the first playable frame.
    timings() {
      const at = (name) => {
        const e = performance.getEntriesByName("tilewise:" + name, "mark")[0];
        return e ? Math.round(e.startTime) : null;
      };
      const downloaded = performance.getEntriesByType("resource")
        .filter((e) => /tilewise\.(js|wasm|data)$/.test(new URL(e.name).pathname))
        .reduce((end, e) => Math.max(end, Math.round(e.responseEnd)), 0) || null;
      return { loadingOnView: at("loading-on-view"), downloaded, mainStart: at("main-start"),
        mainEnd: at("main-end"), firstFrame: at("first-frame"), firstPlayable: at("first-playable") };
    },
    ownsStorage: null,
    // The board as `tilewise --state-file` writes it: one JSON line, rects in CSS pixels.
    state() {
      try {
        const text = FS.readFile("/tmp/tilewise-state.json", { encoding: "utf8" });
        const lines = text.trim().split("\n");
        return lines[lines.length - 1];
      } catch (e) {
        return null;
      }
    },
    steps() { return Module._tilewise_web_steps ? Module._tilewise_web_steps() : 0; },
    skipped() { return Module._tilewise_web_skipped ? Module._tilewise_web_skipped() : 0; },
    // Steps that moved something, found the engine busy, had input: [moved, busy, input].
    stepReasons() { return [0, 1, 2].map((i) => Module._tilewise_web_step_reasons(i)); },
    syncs() { return syncs; },
    flush() { Module._tilewise_web_flush(); },
    // The page's own frame times: the gaps between animation frames while measuring.
    measureFrames(on) {
      if (!on) {
        hook.measuring = false;
        return hook.frameTimes;
      }
      hook.frameTimes = [];
      hook.measuring = true;
      let last = performance.now();
      const tick = (now) => {
        if (!hook.measuring) {
          return;
        }
        hook.frameTimes.push(now - last);
        last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      return null;
    },
  };
  window.tilewise = hook;

  function watchForBoard() {
    const look = () => {
      if (hook.state()) {
        hook.firstPlayableMs = performance.now(); // since the navigation began
        mark("first-playable");
        // The offline cache fills once the game is up: its downloads would slow the first visit.
        register();
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }

  // The game's files load while the tab asks for the saved game; main waits for the answer.
  function start(storage) {
    const args = [];
    if (params.get("seed") !== null) {
      args.push("--seed", params.get("seed"));
    }
    let owns = false;
    window.Module = {
      canvas,
      arguments: args, // the same array is main's: filled in before main runs
      preRun: [() => {
        if (params.get("now") !== null) {
          ENV.TILEWISE_NOW = params.get("now");
        }
        FS.mkdir("/data");
        addRunDependency("tilewise-storage");
        storage.then((mine) => {
          owns = hook.ownsStorage = mine;
          if (!mine) {
            args.push("--in-memory");
            removeRunDependency("tilewise-storage");
            return;
          }
          FS.mount(IDBFS, {}, "/data");
          FS.syncfs(true, (err) => {
            if (err) {
              console.warn("tilewise: the saved game could not be read: " + err);
            }
            removeRunDependency("tilewise-storage");
          });
        });
      }],
      // The game's log (all of it on stderr, as on the desktop): its errors and warnings as the
      // console's warnings, the rest as plain lines.
      print: (text) => console.log(text),
      printErr: (text) => (/^(error|warning): /.test(text) ? console.warn(text) : console.log(text)),
      // The loading picture is the progress shown; a failure says so through onAbort.
      setStatus: () => {},
      onRuntimeInitialized: () => mark("main-start"),
      tilewiseSync: () => { if (owns) sync(); },
      // How long the loading screen has been on view (the picture), in seconds.
      tilewiseLoadingOnView: () => (pictureOnViewMs === null ? 0 : (performance.now() - pictureOnViewMs) / 1000),
      // The game drew its first frame, the picture's twin: the picture goes.
      tilewiseFirstFrame: () => {
        mark("first-frame");
        picture.remove();
      },
      tilewiseStarted: () => { hook.mainStartedMs = performance.now(); mark("main-end"); watchForBoard(); },
      onAbort: (what) => say("The game stopped: " + what),
      tilewiseFailed: (why) => say("The game could not start: " + why),
    };
    const script = document.createElement("script");
    script.src = "tilewise.js";
    script.onerror = () => say("The game could not be loaded. Check the connection and reload.");
    document.body.appendChild(script);
  }

  // A hidden page gets no frames and may be closed without a word: pause and save now.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden" && window.Module && Module._tilewise_web_pause) {
      Module._tilewise_web_pause(1);
    }
  });
  window.addEventListener("pagehide", () => {
    if (window.Module && Module._tilewise_web_pause) {
      Module._tilewise_web_pause(1);
    }
  });
  window.addEventListener("pageshow", (event) => {
    if (event.persisted && window.Module && Module._tilewise_web_pause) {
      Module._tilewise_web_pause(0);
    }
  });

  // Browsers start sound only from a touch, a click or a key: the game opens its device then.
  const wake = () => {
    if (hook.mainStartedMs !== undefined) {
      Module._tilewise_web_wake();
    }
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== "running") {
      ctx.resume();
    }
  };
  for (const type of ["touchend", "mousedown", "keydown"]) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  }
  // No page scroll, zoom or selection while dragging.
  for (const type of ["touchmove", "gesturestart", "dblclick"]) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  const full = document.getElementById("fullscreen");
  if (document.fullscreenEnabled) {
    full.style.display = "block";
    full.addEventListener("click", () => {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else {
        document.documentElement.requestFullscreen().then(() => {
          if (screen.orientation && screen.orientation.lock) {
            screen.orientation.lock("portrait").catch(() => {});
          }
        }).catch(() => {});
      }
    });
    document.addEventListener("fullscreenchange", () => {
      full.style.display = document.fullscreenElement ? "none" : "block";
    });
  }

  isolate().then((ok) => {
    if (!ok && !self.crossOriginIsolated) {
      say("This browser can't run the game here: it needs a page served over https or from this machine.");
      return;
    }
    sessionStorage.removeItem("tilewise-isolating");
    start(ownStorage());
  });
})();

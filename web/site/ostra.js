// The pages' side of Ostra's programs: the canvas, the browser's frames and input, the
// workspace files, the browser's storage, and the messages the page shows. A page sets
// window.OstraPageConfig = {program, handheld, storage} before loading this script:
//   program   the program's .js (beside its .wasm)
//   handheld  true for handheld programs: keys make the button word, the framebuffer is shown
//   storage   true: the working directory is kept in the browser's storage (IndexedDB)
// For tests and benchmarks the page keeps what it showed in window.ostraPage.
(function () {
  "use strict";
  const config = window.OstraPageConfig;
  const W = 320, H = 240;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const picture = context.createImageData(W, H);
  const rgba = new Uint32Array(picture.data.buffer);
  const statusLine = document.getElementById("status");
  const home = "/ostra";

  // RGB565 to the canvas's RGBA, each channel widened by repeating its top bits.
  const widen = new Uint32Array(65536);
  for (let p = 0; p < 65536; p++) {
    const r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
    const r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
    widen[p] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
  }

  // What the page showed, for tests and benchmarks.
  const record = Number(params.get("record") || 0); // distinct handheld frames to keep
  const shown = (window.ostraPage = {
    presents: 0,         // pictures shown
    browserFrames: 0,    // the browser's frames (animation frames) so far
    firstFrame: null,    // the first picture, RGB565
    lastFrame: new Uint16Array(W * H), // the latest picture, RGB565
    frameHashes: [],     // handheld: FNV-1a of each distinct framebuffer, up to `record`
    ended: null,         // the program's exit status once it ended
    menu: null,          // handheld: the hand-over to the menu program
    synced: 0,           // saves written to the browser's storage
    kept: () => signature() === stored && !syncing, // every file is in the browser's storage
    started: null,       // performance.now() when main started
    firstPresentAt: null // performance.now() of the first picture
  });

  function say(text) {
    statusLine.textContent = text;
  }

  function fnv1a(bytes) {
    let h = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193);
    return (h >>> 0).toString(16).padStart(8, "0");
  }

  function show(pixels565) {
    for (let i = 0; i < W * H; i++) rgba[i] = widen[pixels565[i]];
    context.putImageData(picture, 0, 0);
    if (shown.presents === 0) {
      shown.firstFrame = Array.from(pixels565);
      shown.firstPresentAt = performance.now();
    }
    shown.presents++;
    shown.lastFrame.set(pixels565);
  }

  // ---- the browser's frames ----
  let frameTime = performance.now(); // the browser frame the program last woke on
  let waiters = [];                  // {due(ts), resolve, onEvent}
  function onFrame(ts) {
    frameTime = ts;
    shown.browserFrames++;
    const now = waiters;
    waiters = [];
    for (const w of now) {
      if (w.due(ts)) w.resolve();
      else waiters.push(w);
    }
    requestAnimationFrame(onFrame);
  }
  requestAnimationFrame(onFrame);

  function waitFor(due, onEvent) {
    return new Promise((resolve) => waiters.push({ due, resolve, onEvent }));
  }

  let lastHash = null;
  const host = {
    frameTime: () => frameTime,
    ticks: () => Math.round(frameTime) >>> 0,
    wait: (until, wakeOnEvent) =>
      waitFor((ts) => ((Math.round(ts) - until) | 0) >= 0, wakeOnEvent),
    eventQueued: () => {
      const now = waiters;
      waiters = [];
      for (const w of now) {
        if (w.onEvent) w.resolve();
        else waiters.push(w);
      }
    },
    present: (pointer, w, h) => {
      if (w !== W || h !== H) return;
      show(Module.HEAPU16.subarray(pointer >> 1, (pointer >> 1) + W * H));
    },
    nextFrame: (pointer) => {
      if (pointer) {
        const frame = Module.HEAPU16.subarray(pointer >> 1, (pointer >> 1) + W * H);
        show(frame);
        if (shown.frameHashes.length < record) {
          const hash = fnv1a(Module.HEAPU8.subarray(pointer, pointer + W * H * 2));
          if (hash !== lastHash) shown.frameHashes.push(hash);
          lastHash = hash;
        }
      }
      const from = frameTime;
      return waitFor((ts) => ts > from, false);
    },
    cursor: (visible) => {
      canvas.style.cursor = visible ? "default" : "none";
    },
    ending: (call) => {
      shown.menu = call;
    },
  };

  // ---- the canvas: scaled by a whole number of the display's pixels, sharp ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = canvas.parentElement.getBoundingClientRect();
    const across = Math.floor(((room.width || window.innerWidth) * ratio) / W);
    const down = Math.floor(((window.innerHeight - 160) * ratio) / H);
    const scale = Math.max(1, Math.min(across, down));
    canvas.style.width = (W * scale) / ratio + "px";
    canvas.style.height = (H * scale) / ratio + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  // ---- input ----
  const SDL_KEYDOWN = 2, SDL_KEYUP = 3, SDL_MOUSEMOTION = 4, SDL_MOUSEBUTTONDOWN = 5,
    SDL_MOUSEBUTTONUP = 6;
  let running = false;
  function input(type, a, b, c) {
    if (running) Module._ostra_sdl_input(type, a, b, c);
  }
  function at(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) * W) / box.width);
    const y = Math.floor(((e.clientY - box.top) * H) / box.height);
    return [Math.min(W - 1, Math.max(0, x)), Math.min(H - 1, Math.max(0, y))];
  }
  const buttonOf = (e) => [1, 2, 3][e.button] || 1;
  let held = 0;
  if (!config.handheld) {
    canvas.addEventListener("mousemove", (e) => {
      const [x, y] = at(e);
      input(SDL_MOUSEMOTION, x, y, e.buttons & 1 ? 1 : 0);
    });
    canvas.addEventListener("mousedown", (e) => {
      e.preventDefault();
      const [x, y] = at(e);
      held |= 1 << e.button;
      input(SDL_MOUSEBUTTONDOWN, x, y, buttonOf(e));
    });
    window.addEventListener("mouseup", (e) => {
      if (!(held & (1 << e.button))) return;
      held &= ~(1 << e.button);
      const [x, y] = at(e);
      input(SDL_MOUSEBUTTONUP, x, y, buttonOf(e));
    });
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    const keySym = (e) => {
      const named = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9, " ": 32, Delete: 127,
        ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276 };
      if (e.key in named) return named[e.key];
      return e.key.length === 1 ? e.key.toLowerCase().charCodeAt(0) : 0;
    };
    window.addEventListener("keydown", (e) => input(SDL_KEYDOWN, keySym(e), 0, 0));
    window.addEventListener("keyup", (e) => input(SDL_KEYUP, keySym(e), 0, 0));
  }
  let keyBits = null, buttons = 0;
  function handheldKey(e, down) {
    if (!running || !keyBits) return;
    const bit = keyBits.get(e.code);
    if (bit === undefined) return;
    e.preventDefault();
    buttons = down ? buttons | (1 << bit) : buttons & ~(1 << bit);
    Module._ostra_page_buttons(buttons >>> 0);
  }
  if (config.handheld) {
    window.addEventListener("keydown", (e) => handheldKey(e, true));
    window.addEventListener("keyup", (e) => handheldKey(e, false));
    window.addEventListener("blur", () => {
      buttons = 0;
      if (running) Module._ostra_page_buttons(0);
    });
  }

  // ---- files ----
  const always = (path) => path.startsWith("graphics/") || path.startsWith("textures/");
  function makeFolders(path) {
    const parts = path.split("/");
    let dir = home;
    for (const part of parts.slice(0, -1)) {
      dir += "/" + part;
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
  }
  // The workspace's files are fetched while the program itself loads.
  const fetched = (async () => {
    const list = await (await fetch("workspace/files.txt")).text();
    const paths = list.split("\n").filter((p) => p);
    const bodies = await Promise.all(
      paths.map((p) => fetch("workspace/" + p).then((r) => r.arrayBuffer())));
    return { paths, bodies };
  })();
  async function loadWorkspace() {
    const { paths, bodies } = await fetched;
    paths.forEach((path, i) => {
      const file = home + "/" + path;
      // As make-workspace does: the user's model and texture list are never overwritten.
      if (!always(path) && FS.analyzePath(file).exists) return;
      makeFolders(path);
      FS.writeFile(file, new Uint8Array(bodies[i]));
    });
  }
  function syncFiles(fromStorage) {
    return new Promise((resolve, reject) =>
      FS.syncfs(fromStorage, (error) => (error ? reject(error) : resolve())));
  }
  // Whatever the program changed in the working directory goes to the browser's storage.
  function signature() {
    const parts = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name;
        const s = FS.stat(path);
        if (FS.isDir(s.mode)) walk(path);
        else parts.push(path + ":" + s.size + ":" + s.mtime.getTime());
      }
    };
    walk(home);
    return parts.join("|");
  }
  let stored = "", syncing = false, noStorage = false;
  async function keepFiles() {
    if (syncing || noStorage) return;
    const now = signature();
    if (now === stored) return;
    syncing = true;
    try {
      await syncFiles(false);
      stored = now;
      shown.synced++;
      say("The designer's files are kept in this browser's storage (" +
        new Date().toLocaleTimeString() + ").");
    } catch (error) {
      say("Could not keep the files in this browser's storage: " + error);
    }
    syncing = false;
  }

  function download(path, name) {
    if (!FS.analyzePath(home + "/" + path).exists) {
      say("There is no " + path + " yet: save the model first.");
      return;
    }
    const blob = new Blob([FS.readFile(home + "/" + path)], { type: "application/octet-stream" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  async function upload(files, as) {
    const listed = new Map(); // a texture's file name -> the path its list gives it
    if (FS.analyzePath(home + "/Polyvane.txt").exists)
      for (const word of FS.readFile(home + "/Polyvane.txt", { encoding: "utf8" }).split(/\s+/))
        if (word) listed.set(word.split("/").pop(), word);
    for (const file of files) {
      const path = as || listed.get(file.name) || file.name;
      if (path.split("/").includes("..") || path.startsWith("/")) {
        say("Not uploaded: " + path + " would lie outside the designer's folder.");
        return false;
      }
      makeFolders(path);
      FS.writeFile(home + "/" + path, new Uint8Array(await file.arrayBuffer()));
    }
    await keepFiles();
    return true;
  }
  function wire(id, handler) {
    const element = document.getElementById(id);
    if (element) element.addEventListener(element.type === "file" ? "change" : "click", handler);
  }
  wire("download-model", () => download("Model3D.vxm", "Model3D.vxm"));
  wire("upload-model", async (e) => {
    if (!e.target.files.length) return;
    if (await upload([e.target.files[0]], "Model3D.vxm"))
      say("Uploaded as Model3D.vxm: press Load in the designer to open it.");
  });
  wire("upload-list", async (e) => {
    const files = Array.from(e.target.files);
    const list = files.find((f) => f.name.toLowerCase().endsWith(".txt"));
    if (list && !(await upload([list], "Polyvane.txt"))) return;
    if (await upload(files.filter((f) => f !== list)))
      say("Uploaded " + files.length + " files: reload the page to start the designer with them.");
  });

  // ---- the program ----
  window.Module = {
    canvas,
    ostraHost: host,
    // main is started below, as a call that may wait: this runtime does not see the return
    // of a main that waited, so the page takes it and ends the program with its status.
    noInitialRun: true,
    print: (text) => console.log(text),
    // What the program says on standard error (a failed load or save, say) shows on the page.
    printErr: (text) => {
      console.warn(text);
      if (running) say(text);
    },
    preRun: [
      () => {
        FS.mkdir(home);
        if (config.storage) FS.mount(IDBFS, {}, home);
        Module.addRunDependency("workspace");
        (config.storage ? syncFiles(true) : Promise.resolve())
          .catch(() => {
            // No storage (a private window, say): the files last as long as the page.
            noStorage = true;
            say("This browser keeps no files for this page: saves last until it is left.");
          })
          .then(loadWorkspace)
          .then(() => {
            FS.chdir(home);
            if (config.storage) stored = signature();
            Module.removeRunDependency("workspace");
          })
          .catch((error) => say("Could not load the workspace: " + error));
      },
    ],
    onRuntimeInitialized: () => {
      running = true;
      shown.started = performance.now();
      if (config.handheld) {
        keyBits = new Map(
          Module.UTF8ToString(Module._ostra_page_keys()).split(" ").map((pair) => {
            const [code, bit] = pair.split("=");
            return [code, Number(bit)];
          }));
      }
      if (config.storage) setInterval(keepFiles, 250);
      say(config.running || "Running.");
      Module.ccall("main", "number", ["number", "number"], [0, 0], { async: true })
        .then((status) => exit(status)); // the runtime's exit: the atexit handlers, then quit
    },
    // Every end comes through here, with the status: exit in the program (the menu hand-over)
    // or the return of main.
    quit: (status, toThrow) => {
      finished(status);
      throw toThrow;
    },
    onAbort: (what) => {
      running = false;
      say("The program stopped with an error: " + what);
    },
  };
  async function finished(status) {
    if (shown.ended !== null || !running) return;
    running = false;
    if (config.storage) await keepFiles();
    shown.ended = status;
    const where = shown.menu ? " It handed the handheld back to its menu (" + shown.menu + ")." : "";
    say("The program has ended (exit status " + status + ")." + where +
        (config.storage ? " Your files stay in this browser." : "") +
        " Reload the page to start it again.");
    document.body.classList.add("ended");
  }
  // The program's end unwinds the program's stack as an exception: the page has said so already.
  const ending = (e) => {
    const what = e.reason || e.error;
    if (what && what.name === "ExitStatus") e.preventDefault();
  };
  window.addEventListener("error", ending);
  window.addEventListener("unhandledrejection", ending);
  say("Loading…");
  const script = document.createElement("script");
  script.src = config.program;
  document.body.appendChild(script);
})();

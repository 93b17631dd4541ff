// The designer's desktop workflow as one list of steps, run twice: natively, by xdotool on the
// native designer under a virtual X server of 320x240 at 16 bits, and in the page, by DevTools
// mouse events. Each step waits until the screen shows what the step did, never a fixed time.
// Both runs end with a save; each gives the bytes of its Model3D.vxm.
//
// The steps: four points (one moved), two triangles with their corners picked from the point
// list, a palette colour for the first and a texture with three placed corners for the second.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const AddMode = [215, 5, 248, 39], TriangleMode = [215, 40, 248, 74],
  MoveMode = [215, 75, 248, 109], FrontView = [4, 2, 103, 101],
  PreviewBox = [110, 108, 207, 205], PaletteLeftOfTheBox = [10, 10, 103, 184],
  TriangleList = [1, 209, 208, 238];
const PointRow = (r) => [298, 5 + 10 * r, 314, 14 + 10 * r];
const CornerButton = (k) => [196, 199 + 10 * k, 207, 207 + 10 * k];

function differ(a, b, [x1, y1, x2, y2]) {
  for (let y = y1; y <= y2; y++)
    for (let x = x1; x <= x2; x++) if (a[y * 320 + x] !== b[y * 320 + x]) return true;
  return false;
}

// The steps on a driver: now(), click(x, y), move(x, y), press(), release(),
// until(predicate(screen)).
async function steps(d) {
  const clickChanges = async (x, y, area) => {
    const before = await d.now();
    await d.click(x, y);
    return d.until((s) => differ(s, before, area));
  };
  await clickChanges(230, 20, AddMode); // at zoom 2
  await clickChanges(93, 10, PointRow(0)); // front view: (20, 20, 0)
  await clickChanges(13, 10, PointRow(1)); // (-20, 20, 0)
  await clickChanges(53, 90, PointRow(2)); // (0, -20, 0)
  await clickChanges(198, 50, PointRow(3)); // side view: (0, 0, 20)
  await clickChanges(305, 38, PointRow(3)); // point 3 selected
  await clickChanges(230, 90, MoveMode);
  await clickChanges(93, 115, FrontView); // top view: point 3 to x 20, z 20
  // A new triangle names point 0 three times, so each takes point 0 last, when the end of the
  // picking takes the mode's outline away.
  for (const corners of [[1, 2, 0], [2, 3, 0]]) {
    await clickChanges(230, 125, TriangleList);
    await clickChanges(230, 55, TriangleMode);
    for (let k = 0; k < 3; k++)
      await clickChanges(305, 8 + 10 * corners[k], k < 2 ? PointRow(corners[k]) : TriangleMode);
  }
  // Triangle 0 from the palette: the press waits until the picker shows the sample, and is
  // held until the palette is gone, so its release chooses nothing.
  const chosen = await clickChanges(20, 220, TriangleList);
  await clickChanges(190, 220, PaletteLeftOfTheBox);
  await d.move(158, 60);
  await d.move(160, 60);
  await d.until((s) => s[50 * 320 + 200] === s[60 * 320 + 160]);
  await d.press();
  await d.until((s) => !differ(s, chosen, PaletteLeftOfTheBox));
  await d.release();
  // Triangle 1 textured from the strip's second tile, its three corners placed in the box.
  const plain = await clickChanges(50, 220, TriangleList);
  await clickChanges(270, 50, PreviewBox);
  const texel = [[116, 114], [197, 114], [116, 195]];
  for (let k = 1; k <= 3; k++) {
    const outlined = await clickChanges(200, 202 + 10 * k, CornerButton(k));
    await d.click(texel[k - 1][0], texel[k - 1][1]);
    await d.until((s) => differ(s, outlined, PreviewBox));
    await d.until((s) => !differ(s, plain, CornerButton(k)));
  }
  await d.click(230, 160); // save
}

// ---- natively ----

function parseXwd(d) {
  const word = (at) => d.readUInt32BE(at);
  const header = word(0), width = word(16), height = word(20), order = word(28),
    bits = word(44), line = word(48), colours = word(76);
  if (width !== 320 || height !== 240 || bits !== 16 || order !== 0)
    throw new Error("not a 320x240 16-bit screen");
  const start = header + colours * 12, s = new Uint16Array(320 * 240);
  for (let y = 0; y < 240; y++)
    for (let x = 0; x < 320; x++) s[y * 320 + x] = d.readUInt16LE(start + y * line + x * 2);
  return s;
}

export async function nativeWorkflow(opt, template) {
  const folder = path.join(opt.work, "native");
  fs.rmSync(folder, { recursive: true, force: true });
  execFileSync(opt.workspace, [folder]);
  const displayFile = path.join(opt.work, "display");
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "320x240x16", "-nolisten",
    "tcp", "-noreset"], { stdio: ["ignore", "ignore", "ignore", fs.openSync(displayFile, "w")] });
  let designer = null;
  try {
    let display = "";
    await waitUntil(() => (display = fs.readFileSync(displayFile, "utf8").trim()) !== "",
      "Xvfb's display number");
    const env = { ...process.env, DISPLAY: ":" + display, LP_NUM_THREADS: "0" };
    delete env.SDL_VIDEODRIVER;
    designer = spawn(opt.polyvane, [], { cwd: folder, env, stdio: "ignore" });
    const exited = new Promise((resolve) => designer.on("exit", resolve));
    const run = (tool, args) => execFileSync(tool, args, { env });
    const now = () => parseXwd(run("xwd", ["-root", "-silent"]));
    const driver = {
      now,
      click: async (x, y) => run("xdotool", ["mousemove", x, y, "mousedown", "1", "mouseup", "1"].map(String)),
      move: async (x, y) => run("xdotool", ["mousemove", String(x), String(y)]),
      press: async () => run("xdotool", ["mousedown", "1"]),
      release: async () => run("xdotool", ["mouseup", "1"]),
      until: async (wanted) => {
        let s = null;
        await waitUntil(() => wanted((s = now())), "the native designer's screen");
        return s;
      },
    };
    // The designer's window is up once the screen is more than black.
    await driver.until((s) => s.filter((p) => p !== 0).length > 320 * 40);
    const model = path.join(folder, "Model3D.vxm");
    const before = fs.readFileSync(model);
    await steps(driver);
    await waitUntil(() => !fs.readFileSync(model).equals(before), "the native save");
    await driver.click(230, 225); // quit
    const status = await exited;
    designer = null;
    if (status !== 0) throw new Error("the native designer ended with " + status);
    return fs.readFileSync(model);
  } finally {
    if (designer) designer.kill("SIGKILL");
    xvfb.kill();
  }
}

async function waitUntil(condition, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    try {
      if (condition()) return;
    } catch {
      // not there yet
    }
    if (Date.now() > deadline) throw new Error("never saw " + what);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

// ---- in the page ----

export async function pageWorkflow(site, page) {
  const before = await site.readFile(page, "/ostra/Model3D.vxm");
  const now = async () => Uint16Array.from(await site.screen(page));
  const driver = {
    now,
    click: (x, y) => site.click(page, x, y),
    move: (x, y) => site.move(page, x, y),
    press: () => page.mouse.down(),
    release: () => page.mouse.up(),
    until: async (wanted) => {
      for (;;) {
        const s = await now();
        if (wanted(s)) return s;
        // The next frame the page shows.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      }
    },
  };
  await steps(driver);
  return site.savedFile(page, "/ostra/Model3D.vxm", before);
}

// The site's goals in headless Chromium on this machine, measured (a benchmark, not a test):
//   - the designer's turning preview and the demo at the display's 60 frames a second, with
//     the page's main thread under 20 % busy;
//   - the first frame under 200 ms after the page starts loading from a local server;
//   - the whole site, gzip-compressed, under 1 MB.
// Frames are counted from what the page showed, against the browser's own frames in the same
// interval (the display's rate here: the baseline of the frame rate); the main thread's busy
// time is Chromium's own task time (DevTools Performance.getMetrics, TaskDuration) over the
// same interval. Every figure is also given as a ratio to its goal or baseline.
//
//   node bench/web/goals.mjs --site build/web/site [--chromium PATH] [--seconds N] [--runs N]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { parseArgs } from "node:util";
import { execFileSync } from "node:child_process";
import { openSite, launchChromium } from "../../tests/web/site.mjs";

const { values: opt } = parseArgs({ options: {
  site: { type: "string" }, chromium: { type: "string" },
  seconds: { type: "string", default: "5" }, runs: { type: "string", default: "5" } } });
if (!opt.site) throw new Error("usage: goals.mjs --site DIR [--chromium PATH]");
const chromium = opt.chromium || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const seconds = Number(opt.seconds), runs = Number(opt.runs);

function gzipSize(dir) {
  let total = 0;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    total += entry.isDirectory() ? gzipSize(file) : zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }
  return total;
}

const site = await openSite(opt.site);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ostra-bench-"));
const browser = await launchChromium(chromium, profile);

// Frames shown, the browser's frames and the main thread's busy share over `seconds`.
async function steady(page) {
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const task = async () => (await cdp.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  const counts = () => page.evaluate(() => [window.ostraPage.presents, window.ostraPage.browserFrames]);
  const [frames0, browser0] = await counts(), task0 = await task(), at = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000)); // the measuring interval
  const [frames1, browser1] = await counts(), busy = (await task()) - task0;
  const wall = Number(process.hrtime.bigint() - at) / 1e9;
  await cdp.detach();
  return { fps: (frames1 - frames0) / wall, display: (browser1 - browser0) / wall, busy: busy / wall };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const rows = [];
function report(what, value, unit, goal, better) {
  const ratio = value / goal;
  rows.push([what, value.toFixed(unit === "%" ? 1 : unit === "ms" ? 0 : 1) + " " + unit,
    (better === "above" ? ">= " : "< ") + goal + " " + unit, ratio.toFixed(2),
    (better === "above" ? ratio >= 1 : ratio < 1) ? "met" : "NOT met"]);
}

// The program's frames a second, and as a share of the browser's frames (goal: all of them,
// within 1 %).
function rate(what, m) {
  rows.push([what + ": frames a second", m.fps.toFixed(1) + " fps",
    "the display's " + m.display.toFixed(1) + " fps", (m.fps / m.display).toFixed(3),
    m.fps / m.display >= 0.99 ? "met" : "NOT met"]);
}

try {
  // First frame: from the start of the navigation to the first picture the page showed, for
  // each page, the median of `runs` fresh loads.
  for (const name of ["designer.html", "demo.html"]) {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const page = await browser.newPage();
      await page.goto(site.base + name);
      await site.started(page);
      times.push(await page.evaluate(() => window.ostraPage.firstPresentAt));
      await page.close();
    }
    report("first frame, " + name + " (median of " + runs + ")", median(times), "ms", 200, "below");
  }

  const designer = await site.open(browser, "designer.html");
  const idle = await steady(designer);
  rate("designer idle", idle);
  report("designer idle: main thread busy", idle.busy * 100, "%", 20, "below");
  await site.clickChanges(designer, 230, 190, [4, 2, 103, 101]); // load the workspace's model
  await site.clickChanges(designer, 270, 220, [110, 108, 207, 205]); // the turning preview
  const preview = await steady(designer);
  rate("designer preview", preview);
  report("designer preview: main thread busy", preview.busy * 100, "%", 20, "below");
  await designer.close();

  const demo = await site.open(browser, "demo.html");
  const turning = await steady(demo);
  rate("demo", turning);
  report("demo: main thread busy", turning.busy * 100, "%", 20, "below");
  await demo.close();

  report("whole site, gzip -9 per file", gzipSize(opt.site) / 1024, "KiB", 1024, "below");
} finally {
  await browser.close();
  site.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log("Chromium " + execFileSync(chromium, ["--version"], { stdio: ["ignore", "pipe", "ignore"] }).toString().trim() + ", " +
  os.cpus().length + " cores, load " + os.loadavg()[0].toFixed(1));
const widths = [0, 1, 2, 3, 4].map((i) => Math.max(...rows.map((r) => r[i].length), 5));
for (const r of [["what", "measured", "goal", "ratio", ""], ...rows])
  console.log(r.map((c, i) => c.padEnd(widths[i])).join("  "));

// The site in headless Chromium (Debian's chromium, driven over the DevTools protocol by
// puppeteer-core; no browser is downloaded): the designer's start screen is the native first
// frame pixel for pixel, the demo's first frames are the native ones, a saved model survives a
// reload, and the desktop workflow sent as DevTools mouse events saves the same model file as
// the native designer given the same clicks under a virtual X server.
//
//   node site_test.mjs --site DIR --chromium PATH --first-frame PROGRAM --demo-frames PROGRAM
//                      --workspace MAKE-WORKSPACE --polyvane NATIVE-POLYVANE --work DIR
//
// Nothing waits a fixed time: every step waits until the page (or the X screen) shows what it
// is waiting for. Prints "N passed, N failed, N skipped" at the end; the exit status is 1 on a
// failure. Without Xvfb (and outside CI) the workflow is skipped.
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { parseArgs } from "node:util";
import { openSite, launchChromium } from "./site.mjs";
import { nativeWorkflow, pageWorkflow } from "./workflow.mjs";

const { values: opt } = parseArgs({
  options: Object.fromEntries(
    ["site", "chromium", "first-frame", "demo-frames", "workspace", "work", "polyvane"].map((k) => [
      k, { type: "string" }])),
});
for (const k of ["site", "chromium", "first-frame", "demo-frames", "workspace", "work", "polyvane"])
  if (!opt[k]) throw new Error("missing --" + k);

fs.rmSync(opt.work, { recursive: true, force: true });
fs.mkdirSync(opt.work, { recursive: true });
const workspace = path.join(opt.work, "workspace");
execFileSync(opt.workspace, [workspace]);

const DemoFrames = 120;
async function waitForFile(file, size) {
  const deadline = Date.now() + 60000;
  while (!(fs.existsSync(file) && fs.statSync(file).size === size)) {
    if (Date.now() > deadline) throw new Error("no file " + file);
    await new Promise((resolve) => setImmediate(resolve));
  }
}
const results = [];
class Skip extends Error {}
const onPath = (tool) =>
  (process.env.PATH || "").split(":").some((dir) => dir && fs.existsSync(path.join(dir, tool)));
async function test(name, body) {
  try {
    await body();
    results.push([name, null]);
    console.log("PASS", name);
  } catch (error) {
    if (error instanceof Skip) {
      results.push([name, "skipped"]);
      console.log("SKIP", name + ":", error.message);
      return;
    }
    results.push([name, error]);
    console.log("FAIL", name + ":", error && error.stack ? error.stack : error);
  }
}
function check(condition, what) {
  if (!condition) throw new Error(what);
}

const site = await openSite(opt.site);
const browser = await launchChromium(opt.chromium, path.join(opt.work, "profile"));
try {
  await test("the designer's start screen is the native first frame", async () => {
    const raw = path.join(opt.work, "first-frame.raw");
    execFileSync(opt["first-frame"], [workspace, raw]);
    const native = new Uint16Array(new Uint8Array(fs.readFileSync(raw)).buffer);
    const page = await site.open(browser, "designer.html");
    const frame = await page.evaluate(() => window.ostraPage.firstFrame);
    check(frame.length === 320 * 240, "the page showed " + frame.length + " pixels");
    let differing = 0, first = -1;
    for (let i = 0; i < frame.length; i++)
      if (frame[i] !== native[i]) {
        differing++;
        if (first < 0) first = i;
      }
    check(differing === 0, differing + " pixels differ, the first at (" + (first % 320) + ", " +
      Math.floor(first / 320) + ")");
    // The canvas shows that frame, each pixel a whole number of screen pixels.
    const shot = await site.canvasPixels(page);
    check(shot.scale >= 1 && Number.isInteger(shot.scale), "canvas scale " + shot.scale);
    let wrong = 0;
    for (let i = 0; i < frame.length; i++) if (shot.pixels[i] !== native[i]) wrong++;
    check(wrong === 0, wrong + " canvas pixels are not the frame's");
    await page.close();
  });

  await test("the demo's first frames are the native demo's", async () => {
    const native = execFileSync(opt["demo-frames"], [workspace, String(DemoFrames)],
      { cwd: opt.work }).toString().trim().split("\n");
    check(native.length === DemoFrames, "native: " + native.length + " frames");
    const page = await site.open(browser, "demo.html?record=" + DemoFrames);
    await page.waitForFunction((n) => window.ostraPage.frameHashes.length >= n,
      { timeout: 120000 }, DemoFrames);
    const hashes = await page.evaluate(() => window.ostraPage.frameHashes);
    const first = hashes.findIndex((h, i) => h !== native[i]);
    check(first < 0, "frame " + first + " differs: " + hashes[first] + " in the page, " +
      native[first] + " natively");
    // START hands the handheld back to its menu, which ends the program; the page says so.
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.ostraPage.ended !== null, { timeout: 60000 });
    const end = await page.evaluate(() => [window.ostraPage.ended, window.ostraPage.menu,
      document.getElementById("status").textContent]);
    check(end[0] === 0, "exit status " + end[0]);
    check(/execl \/usr\/gp2x\/gp2xmenu/.test(end[1]), "menu call " + end[1]);
    check(/menu/.test(end[2]) && /ended/.test(end[2]), "the page says " + end[2]);
    await page.close();
  });

  await test("the handheld cube turns, and START ends it", async () => {
    const page = await site.open(browser, "cube.html?record=3");
    await page.waitForFunction(() => window.ostraPage.frameHashes.length >= 3, { timeout: 60000 });
    const hashes = await page.evaluate(() => window.ostraPage.frameHashes);
    check(new Set(hashes).size === 3, "frames " + hashes.join(" "));
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.ostraPage.ended === 0, { timeout: 60000 });
    await page.close();
  });

  await test("a saved model survives a reload", async () => {
    const page = await site.open(browser, "designer.html");
    const template = fs.readFileSync(path.join(workspace, "Model3D.vxm"));
    // Two points in the front view, then Save: the page keeps it in the browser's storage.
    await site.clickChanges(page, 230, 20, [215, 5, 248, 39]);   // the add mode
    await site.clickChanges(page, 93, 10, [298, 5, 314, 14]);    // point 0 on its row
    await site.clickChanges(page, 13, 10, [298, 15, 314, 24]);   // point 1
    const before = await site.readFile(page, "/ostra/Model3D.vxm");
    await site.click(page, 230, 160);                            // save
    const saved = Buffer.from(await site.savedFile(page, "/ostra/Model3D.vxm", before));
    check(saved.length === 60 + 2 * 24, "saved " + saved.length + " bytes");
    check(!saved.equals(template), "the save wrote the template's model");
    await page.reload();
    await site.started(page);
    const kept = Buffer.from(await site.readFile(page, "/ostra/Model3D.vxm"));
    check(kept.equals(saved), "after the reload the file holds " + kept.length + " other bytes");
    // Load shows the two points again on their rows of the point list.
    await site.clickChanges(page, 230, 190, [298, 5, 314, 24]);

    // The download button hands over the same bytes.
    const downloads = path.join(opt.work, "downloads");
    fs.mkdirSync(downloads, { recursive: true });
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await page.click("#download-model");
    const downloaded = path.join(downloads, "Model3D.vxm");
    await waitForFile(downloaded, saved.length);
    check(fs.readFileSync(downloaded).equals(saved), "the download differs from the saved file");

    // A broken model uploaded and loaded: the designer keeps its model and the page shows what
    // it said.
    const broken = path.join(opt.work, "broken.vxm");
    fs.writeFileSync(broken, Buffer.from("not a model"));
    await (await page.$("#upload-model")).uploadFile(broken);
    await site.savedFile(page, "/ostra/Model3D.vxm", saved);
    await site.click(page, 230, 190);
    await page.waitForFunction(() => /Model3D\.vxm/.test(document.getElementById("status").textContent) &&
      !/Uploaded/.test(document.getElementById("status").textContent), { timeout: 60000 });

    // An uploaded model becomes Model3D.vxm, kept in the browser's storage, and Load shows it.
    const shownBefore = await site.screen(page);
    await (await page.$("#upload-model")).uploadFile(path.join(workspace, "Model3D.vxm"));
    const uploaded = Buffer.from(await site.savedFile(page, "/ostra/Model3D.vxm",
      fs.readFileSync(broken)));
    check(uploaded.equals(template), "the upload wrote " + uploaded.length + " other bytes");
    await site.click(page, 230, 190);
    await site.untilChanged(page, [4, 2, 103, 101], shownBefore);
    await page.close();
  });

  await test("an uploaded texture list and texture are there at the next start", async () => {
    const page = await site.open(browser, "designer.html");
    const list = path.join(opt.work, "mine.txt"), texture = path.join(opt.work, "mine.raw");
    fs.writeFileSync(list, "textures/mine.raw end\n");
    fs.writeFileSync(texture, Buffer.alloc(2048, 0x5a));
    await (await page.$("#upload-list")).uploadFile(list, texture);
    await page.waitForFunction(() => /reload/.test(document.getElementById("status").textContent),
      { timeout: 60000 });
    await page.waitForFunction(() => window.ostraPage.kept(), { timeout: 60000 });
    await page.reload();
    await site.started(page);
    const names = Buffer.from(await site.readFile(page, "/ostra/Polyvane.txt")).toString();
    check(names === "textures/mine.raw end\n", "the list reads " + JSON.stringify(names));
    const texels = Buffer.from(await site.readFile(page, "/ostra/textures/mine.raw"));
    check(texels.equals(fs.readFileSync(texture)), "the texture is not the uploaded one");
    // The designer took it into slot 0: the strip's first tile is its colour.
    const screen = await site.screen(page);
    check(screen[20 * 320 + 270] === 0x5a5a, "the first tile shows " + screen[20 * 320 + 270]);
    // Back to the workspace's list for the tests after this one.
    await (await page.$("#upload-list")).uploadFile(path.join(workspace, "Polyvane.txt"));
    await page.waitForFunction(() => window.ostraPage.kept(), { timeout: 60000 });
    await page.close();
  });

  await test("the workflow in the page saves the native designer's file", async () => {
    // The native run needs a virtual X server: without one (and outside CI) this is skipped.
    if (!onPath("Xvfb") && !process.env.CI) throw new Skip("no Xvfb for the native designer");
    const native = await nativeWorkflow(opt, workspace);
    const page = await site.open(browser, "designer.html");
    const inPage = await pageWorkflow(site, page);
    check(Buffer.from(inPage).equals(native), "the page saved " + inPage.length +
      " bytes, the native designer " + native.length + ", first difference at byte " +
      Buffer.from(inPage).findIndex((b, i) => b !== native[i]));
    // Quit ends the program, and the page says so.
    await site.click(page, 230, 225);
    await page.waitForFunction(() => window.ostraPage.ended !== null, { timeout: 60000 });
    const said = await page.evaluate(() => document.getElementById("status").textContent);
    check(/has ended \(exit status 0\)/.test(said), "the page says " + said);
    await page.close();
  });
} finally {
  await browser.close();
  site.close();
}

const skipped = results.filter(([, e]) => e === "skipped").length;
const failed = results.filter(([, e]) => e && e !== "skipped").length;
console.log(`${results.length - failed - skipped} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);

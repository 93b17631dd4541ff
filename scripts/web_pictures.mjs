// The README's picture of the site: the designer (the sample model loaded, its preview turning)
// and the demo, each page in headless Chromium, side by side at the size the pages show them.
//   node scripts/web_pictures.mjs [SITE] [OUT]   (build/web/site, docs/pictures/web.png)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { openSite, launchChromium } from "../tests/web/site.mjs";

const siteDir = process.argv[2] || "build/web/site";
const out = process.argv[3] || "docs/pictures/web.png";
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const work = fs.mkdtempSync(path.join(os.tmpdir(), "ostra-pictures-"));
const site = await openSite(siteDir);
const browser = await launchChromium(chromium, path.join(work, "profile"));
try {
  const shots = [];
  const designer = await site.open(browser, "designer.html");
  await designer.setViewport({ width: 700, height: 660 });
  await site.clickChanges(designer, 230, 190, [4, 2, 103, 101]); // the sample model
  await site.clickChanges(designer, 270, 220, [110, 108, 207, 205]); // its preview
  shots.push(path.join(work, "designer.png"));
  await designer.screenshot({ path: shots[0] });
  const demo = await site.open(browser, "demo.html");
  await demo.setViewport({ width: 700, height: 660 });
  await demo.waitForFunction(() => window.ostraPage.presents > 90);
  shots.push(path.join(work, "demo.png"));
  await demo.screenshot({ path: shots[1] });
  execFileSync("convert", [...shots, "-crop", "700x600+0+0", "+repage", "+append", out]);
} finally {
  await browser.close();
  site.close();
  fs.rmSync(work, { recursive: true, force: true });
}

// What the site's tests share: a static server for the site on the loopback, Debian's
// Chromium in headless mode, and the designer's canvas as a test sees it.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const Types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".txt": "text/plain" };

// Serves dir on 127.0.0.1 at a free port; gzip when the browser asks, as a server would.
export async function openSite(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    const file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const headers = { "content-type": Types[path.extname(file)] || "application/octet-stream",
        "cache-control": "no-store" };
      if (/\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
        headers["content-encoding"] = "gzip";
        body = zlib.gzipSync(body);
      }
      response.writeHead(200, headers).end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    base,
    close: () => server.close(),
    // A page of the site, once its program has shown its first picture.
    async open(browser, name) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1024, height: 768 });
      page.on("pageerror", (e) => console.log("  page error:", e.message));
      page.on("console", (m) => {
        if (m.type() === "error" || m.type() === "warn") console.log("  page says:", m.text());
      });
      await page.goto(base + name);
      await this.started(page);
      return page;
    },
    started: (page) =>
      page.waitForFunction(() => window.ostraPage && window.ostraPage.presents > 0,
        { timeout: 60000 }),
    // The screen position of the centre of screen pixel (x, y).
    async at(page, x, y) {
      const box = await page.$eval("#screen", (c) => {
        const r = c.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      return [box.left + ((x + 0.5) * box.width) / 320, box.top + ((y + 0.5) * box.height) / 240];
    },
    async move(page, x, y) {
      const [px, py] = await this.at(page, x, y);
      await page.mouse.move(px, py);
    },
    async click(page, x, y) {
      await this.move(page, x, y);
      await page.mouse.down();
      await page.mouse.up();
    },
    // A click, then a wait until the shown screen changes inside area [x1, y1, x2, y2].
    async clickChanges(page, x, y, area) {
      await page.evaluate(() => { window.ostraPage.before = Uint16Array.from(window.ostraPage.lastFrame); });
      await this.click(page, x, y);
      await this.untilChanged(page, area);
    },
    // A wait until the shown screen differs from `before` (when not given: the screen kept by
    // the last clickChanges) inside area.
    untilChanged: (page, area, reference) =>
      page.waitForFunction(([x1, y1, x2, y2], ref) => {
        const now = window.ostraPage.lastFrame, before = ref || window.ostraPage.before;
        for (let y = y1; y <= y2; y++)
          for (let x = x1; x <= x2; x++) if (now[y * 320 + x] !== before[y * 320 + x]) return true;
        return false;
      }, { timeout: 60000, polling: "raf" }, area, reference || null),
    // The shown screen once it equals `reference` inside area.
    untilAsIn: (page, reference, area) =>
      page.waitForFunction(([x1, y1, x2, y2], ref) => {
        const now = window.ostraPage.lastFrame;
        for (let y = y1; y <= y2; y++)
          for (let x = x1; x <= x2; x++) if (now[y * 320 + x] !== ref[y * 320 + x]) return false;
        return true;
      }, { timeout: 60000, polling: "raf" }, area, reference),
    screen: (page) => page.evaluate(() => Array.from(window.ostraPage.lastFrame)),
    readFile: (page, file) => page.evaluate((f) => Array.from(window.FS.readFile(f)), file),
    // The file once it differs from `before` and the page has put it in the browser's storage.
    async savedFile(page, file, before) {
      await page.waitForFunction((f, old) => {
        const now = window.FS.readFile(f);
        const changed = now.length !== old.length || now.some((b, i) => b !== old[i]);
        return changed && window.ostraPage.kept();
      }, { timeout: 60000, polling: "raf" }, file, Array.from(before));
      return this.readFile(page, file);
    },
    // What the canvas shows on the screen, read back from a screenshot: each screen pixel
    // (narrowed to RGB565) where all the display pixels it covers agree, else -1.
    async canvasPixels(page) {
      const canvas = await page.$("#screen");
      const box = await canvas.boundingBox();
      const scale = box.width / 320;
      const png = decodePng(await canvas.screenshot({ type: "png" }));
      const pixels = new Int32Array(320 * 240);
      for (let y = 0; y < 240; y++)
        for (let x = 0; x < 320; x++) {
          let value = null;
          for (let dy = 0; dy < scale && value !== -1; dy++)
            for (let dx = 0; dx < scale; dx++) {
              const i = ((y * scale + dy) * png.width + x * scale + dx) * 4;
              const p = ((png.data[i] >> 3) << 11) | ((png.data[i + 1] >> 2) << 5) | (png.data[i + 2] >> 3);
              if (value === null) value = p;
              else if (value !== p) {
                value = -1;
                break;
              }
            }
          pixels[y * 320 + x] = value;
        }
      return { scale, pixels };
    },
  };
}

// Debian's Chromium, headless, with a profile of its own and none of its background traffic.
// The sandbox is left on except for root, where Chromium will not start with it.
export function launchChromium(executablePath, profile) {
  fs.rmSync(profile, { recursive: true, force: true });
  fs.mkdirSync(profile, { recursive: true });
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath, userDataDir: profile, args, headless: true,
    protocolTimeout: 300000 });
}

// An 8-bit RGB or RGBA PNG (as Chromium writes its screenshots) into RGBA.
export function decodePng(file) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at), kind = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("not an 8-bit, non-interlaced PNG");
      type = body[9];
    } else if (kind === "IDAT") idat.push(body);
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!channels) throw new Error("PNG colour type " + type);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, data = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = new Uint8Array(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      data.set(row.subarray(x * channels, x * channels + 3), (y * width + x) * 4);
      data[(y * width + x) * 4 + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
    previous = row;
  }
  return { width, height, data };
}

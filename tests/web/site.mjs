// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's tests share: the site served from a folder on 127.0.0.1 (gzip-compressed when
// asked, and revalidated, as a web server would), Debian's Chromium, and the window's controls as
// a user reaches them. The site's folder is VD_SITE (build-web-package/site by default); the
// browser is VD_CHROMIUM (/usr/bin/chromium).
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";

const here = new URL(".", import.meta.url).pathname;
export const siteDir = resolve(process.env.VD_SITE ?? join(here, "../../build-web-package/site"));

const types = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// Serves dir until close(); url ends in "/". A file's ETag is its digest, so that the browser's
// cache revalidates it as with a web server. Every response is noted in `sent`, in order, as
// { path: "/index.html", status: 200, bytes } (the path asked for and the body's bytes as sent),
// the service worker's own fetches among them.
export async function serve(dir = siteDir) {
  const sent = [];
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(dir, path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(dir)) {
      response.writeHead(403).end();
      return;
    }
    try {
      let body = await readFile(file);
      const etag = `"${createHash("sha256").update(body).digest("hex").slice(0, 16)}"`;
      if (request.headers["if-none-match"] === etag) {
        sent.push({ path, status: 304, bytes: 0 });
        response.writeHead(304, { ETag: etag }).end();
        return;
      }
      const headers = { "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-cache", ETag: etag };
      if (/\bgzip\b/.test(request.headers["accept-encoding"] ?? "")) {
        body = gzipSync(body, { level: 9 });
        headers["Content-Encoding"] = "gzip";
      }
      sent.push({ path, status: 200, bytes: body.length });
      response.writeHead(200, headers).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  server.keepAliveTimeout = 100;
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

// The browser in that language; its pages get it as their locale too, which is what
// navigator.language and Intl read in a headless browser.
export async function launch(lang = "zh-CN") {
  const browser = await chromium.launch({
    executablePath: process.env.VD_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--headless=new", `--lang=${lang}`],
  });
  browser.vdLang = lang;
  return browser;
}

export const desktop = { viewport: { width: 800, height: 560 } };
export const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
  deviceScaleFactor: 3 };

// Until the service worker keeps the site and serves the page: from then on it works offline.
export async function keptOffline(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((done) => navigator.serviceWorker.addEventListener("controllerchange", done));
    }
  });
}

// A page of the site, its program started; every failure inside it fails the test.
export async function open(browser, url, options = desktop) {
  const context = await browser.newContext({ locale: browser.vdLang, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(url);
  await page.waitForSelector("html[data-vd-ready]");
  return page;
}

// The element a user types into: a combo box's text, or the edit itself.
export const field = (name) => (name.startsWith("ComboBox") ? `#${name} input` : `#${name}`);

export async function focused(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    return active?.closest(".vd-control")?.id ?? null;
  });
}

// Chooses a row of a list as a user does with the mouse: its button, then the row.
export async function chooseRow(page, combo, row) {
  await page.click(`#${combo} .vd-combo-button`);
  await page.click(`#${combo} .vd-combo-option >> nth=${row}`);
}

// A worked example on a page just opened, the first list focused, as a user types it: both lists
// completed from their typed text, then the length and the load; the button is left to the caller.
export async function enterExample(page, example) {
  await page.keyboard.type(example.typedLuminaire);
  for (let i = 0; i < 3; ++i) await page.keyboard.press("Tab");
  await page.keyboard.type(example.typedConductor);
  await page.fill("#Edit6", example.length);
  await page.fill("#Edit7", example.load);
}

export async function typeInto(page, name, text) {
  await page.fill(field(name), text);
}

export async function state(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const colour = (id) => getComputedStyle(document.getElementById(id)).color;
    const results = ["Label10", "Label25", "Label18", "Label26"];
    return {
      results: results.map(text),
      colours: results.map(colour),
      fields: Object.fromEntries(["Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
        "Edit8"].map((id) => [id, document.getElementById(id).value])),
    };
  });
}

// A colour of the cases ("#008000", or a system colour's name) as the page computes it.
export async function cssColour(page, colour) {
  return page.evaluate((name) => {
    const probe = document.createElement("span");
    probe.style.color = name.startsWith("#") ? name
      : `var(--vd-${name.slice(2).replace(/[A-Z]/g, (c, i) => (i ? "-" : "") + c.toLowerCase())})`;
    document.body.append(probe);
    const computed = getComputedStyle(probe).color;
    probe.remove();
    return computed;
  }, colour);
}

// The dialog that is up: its kind by its icon, caption and text as shown; null when none.
export async function dialog(page) {
  return page.evaluate(() => {
    const box = document.querySelector(".vd-modal .vd-dialog");
    if (!box) return null;
    const icon = box.querySelector(".vd-icon");
    return {
      kind: !icon ? "Plain" : icon.classList.contains("vd-icon-stop") ? "Error" : "Information",
      caption: box.querySelector(".vd-dialog-caption").textContent,
      text: box.querySelector(".vd-message").textContent,
      focusedOk: document.activeElement === box.querySelector(".vd-dialog-ok"),
    };
  });
}

export async function closeDialog(page, key = "Enter") {
  await page.keyboard.press(key);
  await page.waitForSelector(".vd-modal", { state: "detached" });
}

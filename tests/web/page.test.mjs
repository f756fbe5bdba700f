// SPDX-License-Identifier: GPL-3.0-or-later
// The page beyond the window's cases: on a phone, offline after the first visit, and as a
// screen reader hears it.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { cases } from "./cases.mjs";
import { cssColour, desktop, enterExample, focused, keptOffline, launch, open, phone, serve,
  siteDir, state } from "./site.mjs";

const example = cases.workedExamples[0];

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function boxes(page) {
  return page.evaluate(() => Object.fromEntries([...document.querySelectorAll(".vd-control")]
    .map((e) => [e.id, e.getBoundingClientRect().toJSON()])));
}

describe("on a phone", () => {
  it("one column in the order of use, each caption with its field, the results under the button", async () => {
    const page = await open(browser, server.url, phone);
    const box = await boxes(page);
    const width = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.ok(width[0] <= width[1], `no sideways scrolling: ${width}`);
    for (const [id, b] of Object.entries(box)) {
      assert.ok(b.left >= 0 && b.right <= phone.viewport.width, `${id} within the screen`);
    }
    // Both lists with the fields they fill, the length and the load, then the button.
    const column = ["ComboBox1", "Edit1", "Edit2", "ComboBox2", "Edit3", "Edit4", "Edit5", "Edit8",
      "Edit6", "Edit7", "Button1"];
    assert.deepEqual(column.slice().sort(), cases.tabOrder.slice().sort());
    let previous = null;
    for (const id of column) {
      assert.ok(box[id].height >= 44, `${id} is ${box[id].height} px high`);
      if (previous) assert.ok(box[id].top >= box[previous].bottom, `${id} below ${previous}`);
      previous = id;
    }
    for (const control of cases.layout.filter((c) => c.captionOf)) {
      const caption = box[control.name];
      const named = box[control.captionOf];
      const middle = (caption.top + caption.bottom) / 2;
      assert.ok(middle > named.top && middle < named.bottom, `${control.name} beside ${control.captionOf}`);
      assert.ok(caption.right <= named.left, `${control.name} before ${control.captionOf}`);
    }
    for (const id of ["Label10", "Label25", "Label18", "Label26"]) {
      assert.ok(box[id].top >= box.Button1.bottom, `${id} under the button`);
      assert.ok(box[id].bottom <= box.Label27.top, `${id} above the credit line`);
    }
  });

  it("number keyboards for the numbers, and no field's text below 16 px", async () => {
    const page = await open(browser, server.url, phone);
    const seen = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll("input")]
      .map((e) => [e.closest(".vd-control").id,
        [e.getAttribute("inputmode"), parseFloat(getComputedStyle(e).fontSize)]])));
    const keyboards = { Edit1: "decimal", Edit2: "decimal", Edit3: "decimal", Edit4: "decimal",
      Edit5: "decimal", Edit8: "decimal", Edit6: "numeric", Edit7: "numeric", ComboBox1: null,
      ComboBox2: null };
    assert.deepEqual(Object.fromEntries(Object.entries(seen).map(([id, [mode]]) => [id, mode])),
      keyboards);
    for (const [id, [, size]] of Object.entries(seen)) assert.ok(size >= 16, `${id}: ${size} px`);
  });

  it("a touch screen lower than the window gets the column too, a mouse the window", async () => {
    const low = { width: 844, height: 390 };
    for (const [name, options, column] of [
      ["a phone held sideways", { viewport: low, hasTouch: true, isMobile: true }, true],
      ["a low window with a mouse", { viewport: low }, false],
    ]) {
      const page = await open(browser, server.url, options);
      const seen = await page.evaluate(() => ({
        position: getComputedStyle(document.getElementById("Button1")).position,
        height: document.getElementById("Button1").getBoundingClientRect().height,
      }));
      assert.equal(seen.position, column ? "relative" : "absolute", name);
      if (column) assert.ok(seen.height >= 44, `${name}: the button is ${seen.height} px high`);
      await page.context().close();
    }
  });

  it("a worked example by touch", async () => {
    const page = await open(browser, server.url, phone);
    for (const [combo, row] of [["ComboBox1", example.luminaire], ["ComboBox2", example.conductor]]) {
      await page.tap(`#${combo} .vd-combo-button`);
      await page.tap(`#${combo} .vd-combo-option >> nth=${row}`);
    }
    for (const [id, text] of [["Edit6", example.length], ["Edit7", example.load]]) {
      await page.tap(`#${id}`);
      await page.keyboard.type(text);
    }
    await page.tap("#Button1");
    const shown = await state(page);
    assert.deepEqual(shown.results, example.results);
    assert.deepEqual(shown.colours, await Promise.all(example.colours.map((c) => cssColour(page, c))));
    assert.deepEqual(page.errors, []);
  });
});

describe("before the program is ready", () => {
  it("the window stands and takes typing, which the program keeps", async () => {
    const context = await browser.newContext({ locale: browser.vdLang, ...desktop });
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (error) => page.errors.push(error.message));
    let release;
    const held = new Promise((done) => { release = done; });
    await page.route("**/voltage-drop.js", async (route) => { await held; await route.continue(); });
    await page.goto(server.url, { waitUntil: "domcontentloaded" });
    assert.equal(await page.isVisible("#Button1"), true, "the window before the program");
    await page.fill("#ComboBox1 input", example.typedLuminaire);
    await page.fill("#Edit6", example.length);
    await page.fill("#Edit7", example.load);
    assert.equal(await page.$("html[data-vd-ready]"), null, "typed before the program ran");
    release();
    await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
    const shown = await state(page);
    assert.deepEqual([shown.fields.Edit6, shown.fields.Edit7], [example.length, example.load]);
    assert.notEqual(shown.fields.Edit1, "", "the typed luminaire is chosen, as typing chooses it");
    assert.equal(await focused(page), "Edit7", "the focus stays where the user put it");
    await page.click("#ComboBox2 .vd-combo-button");
    await page.click(`#ComboBox2 .vd-combo-option >> nth=${example.conductor}`);
    await page.click("#Button1");
    assert.deepEqual((await state(page)).results, example.results);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});

describe("the title bar's icon", () => {
  it("comes drawn in the page, with the very pixels of the icon's picture", async () => {
    for (const [name, options] of [["desktop", desktop], ["phone", phone]]) {
      const page = await open(browser, server.url, options);
      const icon = page.locator(".vd-titlebar .vd-window-icon");
      assert.equal(await icon.evaluate((e) => getComputedStyle(e).backgroundImage), "none",
        `${name}: no picture for the browser to build at start-up`);
      const drawn = await icon.screenshot();
      // Without its drawing the title bar shows the picture, as a page the build did not write.
      await icon.evaluate(async (e) => {
        const picture = new Image();
        picture.src = getComputedStyle(document.documentElement).getPropertyValue("--vd-icon")
          .match(/url\("(.*)"\)/)[1];
        await picture.decode();
        e.replaceChildren();
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      });
      assert.notEqual(await icon.evaluate((e) => getComputedStyle(e).backgroundImage), "none");
      assert.ok(drawn.equals(await icon.screenshot()), `${name}: the same pixels`);
      await page.context().close();
    }
  });
});

describe("the link to the schedule page", () => {
  it("stands under the window at desktop width and at the end of the column on a phone", async () => {
    for (const [name, options] of [["desktop", desktop], ["phone", phone]]) {
      const page = await open(browser, server.url, options);
      const link = page.getByRole("link", { name: "批量计算 (CSV / Excel)", exact: true });
      assert.equal(await link.getAttribute("href"), "schedule.html", name);
      const box = await link.boundingBox();
      const below = await page.evaluate(() => Math.max(...[...document.querySelectorAll(
        ".vd-window, .vd-control")].map((e) => e.getBoundingClientRect().bottom)));
      assert.ok(box.y >= below, `${name}: the link at ${box.y}, the window down to ${below}`);
      assert.ok(box.x >= 0 && box.x + box.width <= options.viewport.width, `${name}: on the screen`);
      await page.context().close();
    }
  });
});

describe("in a forced-colours scheme", () => {
  it("the results keep their colours, which are their verdicts", async () => {
    const page = await open(browser, server.url, { ...desktop, forcedColors: "active" });
    assert.equal(await page.evaluate(() => matchMedia("(forced-colors: active)").matches), true);
    await enterExample(page, example);
    await page.click("#Button1");
    const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
    assert.deepEqual((await state(page)).colours, example.colours.map(rgb));
    await page.context().close();
  });
});

describe("offline", () => {
  it("the cache is named by the version and the files, so that a new build replaces it", () => {
    const version = /^version=(.*)$/m.exec(readFileSync(join(siteDir, "../web-package.env"), "utf8"))[1];
    const worker = readFileSync(join(siteDir, "service-worker.js"), "utf8");
    const name = /const cacheName = "([^"]*)"/.exec(worker)[1];
    assert.match(name, new RegExp(`^voltage-drop-${version.replaceAll(".", "\\.")}-[0-9a-f]{12}$`));
    for (const file of ["index.html", "voltage-drop.js", "voltage-drop.wasm"]) {
      assert.ok(worker.includes(`"${file}"`), `${file} is kept`);
    }
  });

  it("after the first visit the page still computes with no server", async () => {
    const own = await serve();
    const page = await open(browser, own.url, desktop);
    await keptOffline(page);
    assert.equal(await page.evaluate(async () => Boolean(await caches.match("schedule-page.wasm"))),
      false, "the schedule page's program is not loaded for the window's page");
    await own.close();
    await page.reload();
    await page.waitForSelector("html[data-vd-ready]");
    await enterExample(page, example);
    await page.click("#Button1");
    assert.deepEqual((await state(page)).results, example.results);
    await page.context().close();
  });
});

describe("the first visit", () => {
  // A visit that the service worker keeps offline, and the files the server sent for it.
  async function keptVisit(own) {
    const context = await browser.newContext({ locale: browser.vdLang, ...desktop,
      serviceWorkers: "allow" });
    const page = await context.newPage();
    await page.goto(own.url);
    await page.waitForSelector("html[data-vd-ready]");
    await keptOffline(page);
    return { context, page };
  }
  const kept = (page, file) => page.evaluate(async (name) =>
    Array.from(new Uint8Array(await (await caches.match(name)).arrayBuffer())), file);

  it("fetches each file once, the page itself once for both its names", async () => {
    const own = await serve();
    const { context, page } = await keptVisit(own);
    const asked = {};
    for (const { path } of own.sent.filter(({ status }) => status === 200)) {
      const file = path === "/" ? "/index.html" : path;
      asked[file] = (asked[file] ?? 0) + 1;
    }
    for (const file of ["/index.html", "/voltage-drop.js", "/voltage-drop.wasm",
      "/service-worker.js", "/manifest.webmanifest", "/icons/icon-512.png"]) {
      assert.equal(asked[file], 1, `${file}, of ${JSON.stringify(own.sent.map((s) => s.path))}`);
    }
    assert.deepEqual(Object.values(asked).filter((count) => count !== 1), [], JSON.stringify(asked));
    const page0 = await kept(page, "./");
    assert.deepEqual(await kept(page, "index.html"), page0);
    assert.deepEqual(Buffer.from(page0), readFileSync(join(siteDir, "index.html")));
    await context.close();
    await own.close();
  });

  it("the service worker is registered once the page has loaded", async () => {
    const context = await browser.newContext({ locale: browser.vdLang, ...desktop,
      serviceWorkers: "allow" });
    const page = await context.newPage();
    await page.addInitScript(() => {
      let loaded = false;
      addEventListener("load", () => { loaded = true; });
      const register = ServiceWorkerContainer.prototype.register;
      ServiceWorkerContainer.prototype.register = function (...args) {
        window.vdRegistered = { loaded, readyState: document.readyState };
        return register.apply(this, args);
      };
    });
    await page.goto(server.url);
    await page.waitForSelector("html[data-vd-ready]");
    await keptOffline(page);
    assert.deepEqual(await page.evaluate(() => window.vdRegistered),
      { loaded: true, readyState: "complete" });
    await context.close();
  });

  it("a file of another build in the browser's cache is fetched again, and the new one kept", async () => {
    const site = mkdtempSync(join(tmpdir(), "vd-site-"));
    cpSync(siteDir, site, { recursive: true });
    const icon = join(site, "icons/icon-512.png");
    const built = readFileSync(icon);
    // The old build's icon, in the browser's cache from a visit before this build.
    writeFileSync(icon, readFileSync(join(site, "icons/icon-192.png")));
    const own = await serve(site);
    const context = await browser.newContext({ locale: browser.vdLang, ...desktop,
      serviceWorkers: "allow" });
    const page = await context.newPage();
    await page.goto(`${own.url}manifest.webmanifest`);
    await page.evaluate(() => fetch("icons/icon-512.png").then((response) => response.blob()));
    writeFileSync(icon, built);
    await page.goto(own.url);
    await page.waitForSelector("html[data-vd-ready]");
    await keptOffline(page);
    assert.deepEqual(Buffer.from(await kept(page, "icons/icon-512.png")), built);
    assert.equal(own.sent.filter(({ path }) => path === "/icons/icon-512.png").length, 2,
      "the old one, then the new one");
    await context.close();
    await own.close();
    rmSync(site, { recursive: true });
  });
});

describe("screen readers", () => {
  it("every field has its caption's name, every result its row's name", async () => {
    const page = await open(browser, server.url, desktop);
    const names = [
      ["combobox", "灯具类型"], ["textbox", "功率因素"], ["textbox", "损耗系数"],
      ["combobox", "导线截面"], ["textbox", "铜线电阻"], ["textbox", "铜线电抗"],
      ["textbox", "铝线电阻"], ["textbox", "铝线电抗"], ["textbox", "线路长度"],
      ["textbox", "计算负荷"], ["button", "计算压降"],
    ];
    for (const [role, name] of names) {
      assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, name);
    }
    await enterExample(page, example);
    await page.click("#Button1");
    const rows = ["单相线路电压降: 铜芯 =", "单相线路电压降: 铝芯 =", "三相四线电压降: 铜芯 =",
      "三相四线电压降: 铝芯 ="];
    for (const [i, row] of rows.entries()) {
      const name = `${row} ${example.results[i]}`;
      assert.equal(await page.getByRole("status", { name, exact: true }).count(), 1, name);
    }
  });
});

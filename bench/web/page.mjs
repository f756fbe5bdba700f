// SPDX-License-Identifier: GPL-3.0-or-later
// The page's figures in headless Chromium, set against the window's own markup with its scripts
// taken out (what its look costs, apart from the program), and that against a plain page with the
// same 38 elements and no script: the time until the window is painted and until a calculation
// can be made, on a desktop and on a phone (390 × 844, touch, the processor 4 times slower). The
// page as it is with its program's module compiled and instantiated but none of it run shows the
// least that any start-up of this module can take, and the page with an empty script in the
// program's place the least that any program can. Each ratio is the median of each visit's
// against the markup's visit of the same round, which the machine's drift leaves alone. The
// bytes a first visit fetches with the service worker allowed, its own fetches counted, against
// the distinct bytes of the files; a warm visit, served by the worker; the first and the second
// letter typed into each list; and the time of one calculation. Medians of several fresh visits.
//   node bench/web/page.mjs [visits]     (VD_SITE and VD_WINDOW_CASES as for tests/web)
import { mkdtemp, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cases } from "../../tests/web/cases.mjs";
import { desktop, enterExample, keptOffline, launch, phone, serve, siteDir }
  from "../../tests/web/site.mjs";

const visits = Number(process.argv[2] ?? 9);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function plainPage() {
  const tags = { Label: "span", Edit: "input", ComboBox: "input", Button: "button" };
  const elements = cases.layout.map(({ name, kind, bounds, text }) => {
    const style = `position:absolute;left:${bounds.left}px;top:${bounds.top}px`;
    const tag = tags[kind];
    return tag === "input" ? `<input id="${name}" style="${style}" value="${text}">`
      : `<${tag} id="${name}" style="${style}">${text}</${tag}>`;
  });
  return `<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><title>plain</title>` +
    `</head><body><div style="position:relative">${elements.join("")}</div></body></html>`;
}

const profiles = { desktop: { options: desktop, slowdown: 1 }, phone: { options: phone, slowdown: 4 } };

// Painted: the first contentful paint; ready: for the program its window shown with the first
// field focused, for a page with no script its paint.
const timesOf = (page) => page.evaluate(() => new Promise((done) => {
  const program = performance.getEntriesByName("vd-ready")[0]?.startTime ?? 0;
  const paint = () => performance.getEntriesByName("first-contentful-paint")[0]?.startTime;
  const poll = () => (paint() ? done({ painted: paint(), ready: Math.max(program, paint()) })
    : setTimeout(poll, 10));
  poll();
}));

async function newPage(browser, profile, serviceWorkers = "block") {
  const context = await browser.newContext({ ...profile.options, serviceWorkers });
  const page = await context.newPage();
  if (profile.slowdown > 1) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: profile.slowdown });
  }
  return { context, page };
}

// The time from the start of navigation until the page can be used.
async function visit(browser, url, readySelector, profile = profiles.desktop) {
  const { context, page } = await newPage(browser, profile);
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector(readySelector, { state: "attached" });
  const times = await timesOf(page);
  await page.waitForLoadState("networkidle");
  return { page, context, ...times };
}

// A first visit with the service worker allowed, until the worker keeps the site: the bytes the
// server sent for it, and then a second visit, which the worker serves.
async function visitTwice(browser, profile = profiles.desktop) {
  const server = await serve();
  const { context, page } = await newPage(browser, profile, "allow");
  try {
    await page.goto(server.url, { waitUntil: "load" });
    await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
    await keptOffline(page);
    const first = server.sent.slice();
    await page.goto(server.url, { waitUntil: "load" });
    await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
    return { first, warm: await timesOf(page), again: server.sent.length - first.length };
  } finally {
    await context.close();
    await server.close();
  }
}

// The time from a letter's input event until the frame that shows it is done.
async function typing(browser, url, profile = profiles.desktop) {
  const { context, page } = await newPage(browser, profile);
  await page.addInitScript(() => {
    window.vdInputs = [];
    addEventListener("input", (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => window.vdInputs.push(performance.now() - start)));
    }, true);
  });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
  await page.waitForLoadState("networkidle");
  const example = cases.workedExamples[0];
  const letters = (count) => page.waitForFunction((n) => window.vdInputs.length >= n, count);
  for (const [combo, row] of [["ComboBox1", example.luminaire], ["ComboBox2", example.conductor]]) {
    const item = await page.textContent(`#${combo}-${row}`);
    await page.focus(`#${combo} input`);
    await page.keyboard.type(item.slice(0, 2), { delay: 50 });
    await letters(combo === "ComboBox1" ? 2 : 4);
  }
  const inputs = await page.evaluate(() => window.vdInputs);
  await context.close();
  return inputs;
}

const browser = await launch();
const plainDir = await mkdtemp(join(tmpdir(), "vd-plain-"));
await writeFile(join(plainDir, "index.html"), plainPage());
const windowPage = await readFile(join(siteDir, "index.html"), "utf8");
const markup =
  windowPage.replace(/<script[\s\S]*?<\/script>/g, "").replace(/<link rel="preload"[^>]*>/g, "");
await writeFile(join(plainDir, "markup.html"), markup);
// Every import a stand-in: the module is made ready to run, and nothing of it runs.
await writeFile(join(plainDir, "module-only.js"), `Module.vdCompiled.then((module) => {
  const imports = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    (imports[from] ??= {})[name] = kind === "function" ? () => 0
      : kind === "memory" ? new WebAssembly.Memory({ initial: 256 })
      : kind === "table" ? new WebAssembly.Table({ initial: 1024, element: "anyfunc" })
      : new WebAssembly.Global({ value: "i32", mutable: true }, 0);
  }
  return WebAssembly.instantiate(module, imports);
}).then(() => {
  performance.mark("vd-ready");
  document.documentElement.dataset.vdReady = "true";
});`);
await writeFile(join(plainDir, "module-only.html"),
  windowPage.replace('src="voltage-drop.js"', 'src="module-only.js"'));
await writeFile(join(plainDir, "empty-script.js"),
  `performance.mark("vd-ready"); document.documentElement.dataset.vdReady = "true";`);
await writeFile(join(plainDir, "empty-script.html"),
  markup.replace("</body>", '<script src="empty-script.js" async></script>\n</body>'));
for (const file of ["icons", "voltage-drop.wasm"]) {
  await symlink(join(siteDir, file), join(plainDir, file));
}
const server = await serve();
const plain = await serve(plainDir);
try {
  const figures = {};
  const add = (name, key, value) => ((figures[name] ??= {})[key] ??= []).push(value);
  let calculation = null;
  let firstVisit = null;
  for (let i = 0; i < visits; ++i) {
    for (const [profileName, profile] of Object.entries(profiles)) {
      for (const [name, url, selector] of [
        ["program", server.url, "html[data-vd-ready]"],
        ["markup", `${plain.url}markup.html`, "#Button1"],
        ["empty script", `${plain.url}empty-script.html`, "html[data-vd-ready]"],
        ["module only", `${plain.url}module-only.html`, "html[data-vd-ready]"],
        ["plain", plain.url, "#Button1"],
      ]) {
        const seen = await visit(browser, url, selector, profile);
        add(`${name} ${profileName}`, "painted", seen.painted);
        add(`${name} ${profileName}`, "ready", seen.ready);
        if (i === 0 && name === "program" && profileName === "desktop") {
          const example = cases.workedExamples[0];
          await enterExample(seen.page, example);
          // The browser's clock is coarse, so batches of clicks are timed, each click one whole
          // calculate command with its four results written.
          calculation = await seen.page.evaluate(() => {
            const button = document.getElementById("Button1");
            const batches = [];
            for (let batch = 0; batch < 20; ++batch) {
              const start = performance.now();
              for (let run = 0; run < 200; ++run) button.click();
              batches.push((performance.now() - start) / 200);
            }
            batches.sort((a, b) => a - b);
            return { median: batches[batches.length >> 1], worst: batches[batches.length - 1],
              result: document.getElementById("Label10").textContent };
          });
        }
        await seen.context.close();
      }
      const inputs = await typing(browser, server.url, profile);
      for (const [j, key] of ["list 1, letter 1", "list 1, letter 2", "list 2, letter 1",
        "list 2, letter 2"].entries()) add(`typing ${profileName}`, key, inputs[j]);
    }
    const twice = await visitTwice(browser);
    firstVisit ??= twice;
    add("warm desktop", "painted", twice.warm.painted);
    add("warm desktop", "ready", twice.warm.ready);
  }
  const value = (name, key) => median(figures[name][key]);
  const ms = (v) => `${v.toFixed(1).padStart(6)} ms`;
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  console.log(`page figures, ${visits} fresh visits each (medians), Chromium headless; ratios are ` +
    `to the window's markup with no script on the same profile, visit by visit`);
  for (const profileName of Object.keys(profiles)) {
    const base = figures[`markup ${profileName}`].painted;
    const line = (label, name, key) => console.log(`    ${`${label} ${key}`.padEnd(24)} ` +
      `${ms(value(name, key))}   ${median(figures[name][key].map((v, i) => v / base[i])).toFixed(2)}`);
    console.log(`  ${profileName}:`);
    line("plain page", `plain ${profileName}`, "painted");
    line("markup", `markup ${profileName}`, "painted");
    for (const [label, name] of [["empty script", `empty script ${profileName}`],
      ["module only", `module only ${profileName}`],
      ["program", `program ${profileName}`],
      ...(profileName === "desktop" ? [["warm visit", "warm desktop"]] : [])]) {
      for (const key of ["painted", "ready"]) line(label, name, key);
    }
    const typed = figures[`typing ${profileName}`];
    console.log(`    typing into the lists: ${Object.entries(typed).map(([key, values]) =>
      `${key} ${median(values).toFixed(1)} ms`).join(", ")}`);
  }
  // Each file's bytes as the server sends it, compressed: the page under "/" and "/index.html" is
  // one file.
  const distinct = new Map();
  for (const { path, status, bytes } of firstVisit.first) {
    if (status === 200) distinct.set(path === "/" ? "/index.html" : path, bytes);
  }
  const total = firstVisit.first.reduce((sum, { bytes }) => sum + bytes, 0);
  const distinctBytes = [...distinct.values()].reduce((sum, bytes) => sum + bytes, 0);
  console.log(`  first visit, service worker allowed: ${firstVisit.first.length} responses, ` +
    `${kb(total)} for ${distinct.size} files of ${kb(distinctBytes)}, ` +
    `${(total / distinctBytes).toFixed(2)} of them; the warm visit fetched ${firstVisit.again}`);
  console.log(`  one calculation:       median ${(calculation.median * 1000).toFixed(0)} µs, ` +
    `slowest batch ${(calculation.worst * 1000).toFixed(0)} µs (showing ${calculation.result})`);
} finally {
  await browser.close();
  await server.close();
  await plain.close();
  await rm(plainDir, { recursive: true });
}

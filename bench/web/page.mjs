// SPDX-License-Identifier: GPL-3.0-or-later
// The page's figures in headless Chromium, beside a plain page with the same 38 elements and no
// script: what a first visit transfers, gzip-compressed; the time until the window is painted and
// until a calculation can be made; and the time of one calculation. Medians of several fresh visits.
// The window's own markup with its scripts taken out is timed too: what its look costs, apart
// from the program.
//   node bench/web/page.mjs [visits]     (VD_SITE and VD_WINDOW_CASES as for tests/web)
import { mkdtemp, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cases } from "../../tests/web/cases.mjs";
import { desktop, enterExample, launch, serve, siteDir } from "../../tests/web/site.mjs";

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

// The time from the start of navigation until the page can be used: its controls painted, and
// for the program its window shown with the first field focused; and the bytes that came over
// the wire for it.
async function visit(browser, url, readySelector) {
  const context = await browser.newContext({ ...desktop, serviceWorkers: "block" });
  const page = await context.newPage();
  let bytes = 0;
  page.on("requestfinished", async (request) => {
    const sizes = await request.sizes();
    bytes += sizes.responseBodySize + sizes.responseHeadersSize;
  });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector(readySelector, { state: "attached" });
  const { painted, ready } = await page.evaluate(() => new Promise((done) => {
    const program = performance.getEntriesByName("vd-ready")[0]?.startTime ?? 0;
    const paint = () => performance.getEntriesByName("first-contentful-paint")[0]?.startTime;
    const poll = () => (paint() ? done({ painted: paint(), ready: Math.max(program, paint()) })
      : setTimeout(poll, 10));
    poll();
  }));
  await page.waitForLoadState("networkidle");
  return { page, context, painted, ready, bytes };
}

const browser = await launch();
const server = await serve();
const plainDir = await mkdtemp(join(tmpdir(), "vd-plain-"));
await writeFile(join(plainDir, "index.html"), plainPage());
const windowPage = await readFile(join(siteDir, "index.html"), "utf8");
await writeFile(join(plainDir, "markup.html"), windowPage.replace(/<script[\s\S]*?<\/script>/g, ""));
await symlink(join(siteDir, "icons"), join(plainDir, "icons"));
const plain = await serve(plainDir);
try {
  const site = { painted: [], ready: [], bytes: 0 };
  const bare = { painted: [], ready: [], bytes: 0 };
  const markup = { painted: [] };
  let calculation = null;
  for (let i = 0; i < visits; ++i) {
    const program = await visit(browser, server.url, "html[data-vd-ready]");
    site.painted.push(program.painted);
    site.ready.push(program.ready);
    site.bytes = program.bytes;
    if (i === 0) {
      const example = cases.workedExamples[0];
      const page = program.page;
      await enterExample(page, example);
      // The browser's clock is coarse, so batches of clicks are timed, each click one whole
      // calculate command with its four results written.
      calculation = await page.evaluate(() => {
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
    await program.context.close();
    const other = await visit(browser, plain.url, "#Button1");
    bare.painted.push(other.painted);
    bare.ready.push(other.ready);
    bare.bytes = other.bytes;
    await other.context.close();
    const look = await visit(browser, `${plain.url}markup.html`, "#Button1");
    markup.painted.push(look.painted);
    await look.context.close();
  }
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(`page figures, ${visits} fresh visits each (medians), Chromium headless`);
  console.log(`  transfer, gzip:        program ${kb(site.bytes)}   plain page ${kb(bare.bytes)}`);
  const ratio = (key, base = bare.painted) => (median(site[key]) / median(base)).toFixed(2);
  console.log(`  window painted:        program ${ms(median(site.painted))}   plain page ` +
    `${ms(median(bare.painted))}   ratio ${ratio("painted")}`);
  console.log(`  ready to calculate:    program ${ms(median(site.ready))}   plain page loaded ` +
    `${ms(median(bare.ready))}   ratio ${ratio("ready", bare.ready)}`);
  console.log(`  the window's markup:   painted ${ms(median(markup.painted))} with no script, ` +
    `${(median(markup.painted) / median(bare.painted)).toFixed(2)} of the plain page; the ` +
    `program painted ${ratio("painted", markup.painted)} and ready ${ratio("ready", markup.painted)} ` +
    `of it`);
  console.log(`  one calculation:       median ${(calculation.median * 1000).toFixed(0)} µs, ` +
    `slowest batch ${(calculation.worst * 1000).toFixed(0)} µs (showing ${calculation.result})`);
} finally {
  await browser.close();
  await server.close();
  await plain.close();
  await rm(plainDir, { recursive: true });
}

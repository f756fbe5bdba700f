// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page's figures in headless Chromium: what opening it transfers, gzip-compressed;
// the time from choosing a 10⁴-row file (CSV, and .xlsx when the native program is there to
// write one) until every row is in the table and the downloads can be made; and the longest
// task on the page's thread meanwhile, which says whether it stayed responsive. Medians of
// several fresh visits.
//   node bench/web/schedule.mjs [visits] [rows]   (VD_SITE, VD_SCHEDULE_PROGRAM as for tests/web)
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { desktop, launch, serve } from "../../tests/web/site.mjs";

const visits = Number(process.argv[2] ?? 5);
const rowCount = Number(process.argv[3] ?? 10000);
const here = new URL(".", import.meta.url).pathname;
const program = process.env.VD_SCHEDULE_PROGRAM ??
  join(here, "../../build/schedule/console/voltage-drop-schedule");
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A schedule of every luminaire and size in turn, as a design office's would mix them.
function schedule() {
  const lamps = ["高压钠灯", "白炽灯、卤钨灯", "汞灯", "金属卤化物灯", "一般单相插座"];
  const sizes = ["1.5", "2.5", "4.0", "6.0", "10", "16", "25"];
  const lines = ["回路,灯具类型,导线截面,线路长度,计算负荷,功率因数,允许压降,备注"];
  for (let i = 0; i < rowCount; ++i) {
    lines.push(`WL${i + 1},${lamps[i % lamps.length]},${sizes[i % sizes.length]},` +
      `${20 + (i * 37) % 300},${500 + (i * 211) % 4000},,,`);
  }
  return `${lines.join("\r\n")}\r\n`;
}

async function visit(browser, url, file) {
  const context = await browser.newContext({ ...desktop, serviceWorkers: "block" });
  const page = await context.newPage();
  let bytes = 0;
  context.on("requestfinished", async (request) => {
    const sizes = await request.sizes();
    bytes += sizes.responseBodySize + sizes.responseHeadersSize;
  });
  await page.goto(`${url}schedule.html`, { waitUntil: "load" });
  await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
  await page.waitForLoadState("networkidle");
  await page.evaluate(() => {
    window.vdLongest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.vdLongest = Math.max(window.vdLongest, entry.duration);
    }).observe({ type: "longtask" });
  });
  const start = Date.now();
  await page.setInputFiles("#file", file);
  await page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false",
    null, { timeout: 120000, polling: 10 });
  const shown = Date.now() - start;
  const longest = await page.evaluate(() => window.vdLongest);
  const summary = await page.textContent("#summary");
  await context.close();
  return { bytes, shown, longest, summary };
}

const browser = await launch();
const server = await serve();
const dir = await mkdtemp(join(tmpdir(), "vd-schedule-bench-"));
try {
  const files = { CSV: join(dir, "schedule.csv") };
  await writeFile(files.CSV, schedule());
  if (existsSync(program)) {
    files[".xlsx"] = join(dir, "schedule.xlsx");
    spawnSync(program, [files.CSV, "-o", files[".xlsx"]]);
  }
  console.log(`schedule page figures, ${visits} fresh visits each (medians), Chromium headless`);
  for (const [name, file] of Object.entries(files)) {
    const runs = [];
    for (let i = 0; i < visits; ++i) runs.push(await visit(browser, server.url, file));
    const size = (await readFile(file)).length;
    console.log(`  ${name} of ${rowCount} rows (${(size / 1024).toFixed(0)} KB): shown in ` +
      `${median(runs.map((r) => r.shown))} ms, longest task on the page's thread ` +
      `${median(runs.map((r) => r.longest)).toFixed(0)} ms`);
    console.log(`    ${runs[0].summary.split("\n")[0]}`);
    if (name === "CSV") {
      console.log(`  transfer on opening, gzip: ${(runs[0].bytes / 1024).toFixed(1)} KB`);
    }
  }
} finally {
  await browser.close();
  await server.close();
  await rm(dir, { recursive: true });
}

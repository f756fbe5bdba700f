// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page's figures in headless Chromium: what opening it transfers, gzip-compressed;
// the time from choosing a 10⁴-row file (CSV, and .xlsx when the native program is there to
// write one) until every row is in the table and the downloads can be made; and the longest
// task on the page's thread meanwhile, which says whether it stayed responsive. Medians of
// several fresh visits. Then the same CSV on a phone (390×844, the CPU 4× slower); and the
// memory after a 10⁵-row CSV is shown and after each of its downloads: the page's JavaScript
// heap, and the worker's, its WebAssembly memory and its JavaScript heap, each after a garbage
// collection. WebAssembly memory only grows: it tells the most the worker took.
//   node bench/web/schedule.mjs [visits] [rows]   (VD_SITE, VD_SCHEDULE_PROGRAM as for tests/web)
// With VD_BENCH_MILLION=1, also a 10⁶-row CSV (about 45 MB) shown and both its downloads made,
// with the memory after each; this takes a minute or more, and scripts/test --web leaves it out.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { desktop, launch, phone, serve } from "../../tests/web/site.mjs";

const visits = Number(process.argv[2] ?? 5);
const rowCount = Number(process.argv[3] ?? 10000);
const here = new URL(".", import.meta.url).pathname;
const program = process.env.VD_SCHEDULE_PROGRAM ??
  join(here, "../../build/schedule/console/voltage-drop-schedule");
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A schedule of every luminaire and size in turn, as a design office's would mix them.
function schedule(rows) {
  const lamps = ["高压钠灯", "白炽灯、卤钨灯", "汞灯", "金属卤化物灯", "一般单相插座"];
  const sizes = ["1.5", "2.5", "4.0", "6.0", "10", "16", "25"];
  const lines = ["回路,灯具类型,导线截面,线路长度,计算负荷,功率因数,允许压降,备注"];
  for (let i = 0; i < rows; ++i) {
    lines.push(`WL${i + 1},${lamps[i % lamps.length]},${sizes[i % sizes.length]},` +
      `${20 + (i * 37) % 300},${500 + (i * 211) % 4000},,,`);
  }
  return `${lines.join("\r\n")}\r\n`;
}

// The worker's memory: its WebAssembly memory, and its JavaScript heap as the DevTools protocol
// tells it through the page's session.
async function workerMemory(page, cdp) {
  const sessions = [];
  const attached = (event) => { if (event.targetInfo.type === "worker") sessions.push(event.sessionId); };
  cdp.on("Target.attachedToTarget", attached);
  await cdp.send("Target.setAutoAttach", { autoAttach: true, waitForDebuggerOnStart: false, flatten: false });
  cdp.off("Target.attachedToTarget", attached);
  const answers = new Map();
  let id = 0;
  const received = (event) => {
    const answer = JSON.parse(event.message);
    answers.get(answer.id)?.(answer.result);
  };
  cdp.on("Target.receivedMessageFromTarget", received);
  const call = (sessionId, method) => new Promise((done) => {
    answers.set(++id, done);
    cdp.send("Target.sendMessageToTarget", { sessionId, message: JSON.stringify({ id, method }) });
  });
  let heap = 0;
  for (const session of sessions) {
    await call(session, "HeapProfiler.collectGarbage");
    heap += (await call(session, "Runtime.getHeapUsage")).usedSize;
  }
  cdp.off("Target.receivedMessageFromTarget", received);
  const wasm = await page.workers()[0].evaluate(() => Module.HEAPU8.length);
  return { wasm, heap };
}

async function pageHeap(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  return (await cdp.send("Runtime.getHeapUsage")).usedSize;
}

const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

async function memory(page, cdp) {
  const worker = await workerMemory(page, cdp);
  return `the page's heap ${mib(await pageHeap(cdp))}, the worker's ${mib(worker.wasm + worker.heap)} ` +
    `(WebAssembly ${mib(worker.wasm)}, heap ${mib(worker.heap)})`;
}

// A download, or the page's message where it refuses one.
async function download(page, button) {
  const start = Date.now();
  const got = page.waitForEvent("download", { timeout: 600000 }).catch(() => null);
  await page.click(button);
  const refused = page.waitForSelector("#message:not([hidden])", { timeout: 600000 })
    .then(() => page.textContent("#message"));
  const first = await Promise.race([got, refused]);
  if (typeof first === "string") return { ms: Date.now() - start, refused: first };
  return { ms: Date.now() - start, bytes: (await readFile(await first.path())).length };
}

async function visit(browser, url, file, { options = desktop, throttle = 1, measure = false,
  downloads = false } = {}) {
  const context = await browser.newContext({ ...options, serviceWorkers: "block" });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (throttle !== 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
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
    null, { timeout: 600000, polling: 10 });
  const shown = Date.now() - start;
  const longest = await page.evaluate(() => window.vdLongest);
  const summary = await page.textContent("#summary");
  const after = { shown: measure ? await memory(page, cdp) : "" };
  if (downloads) {
    for (const [name, button] of [["CSV", "#csv"], ["xlsx", "#xlsx"]]) {
      const made = await download(page, button);
      after[name] = `${made.refused ? `refused: ${made.refused}` : `${(made.bytes / 1048576).toFixed(1)} MiB`}` +
        ` in ${made.ms} ms; ${await memory(page, cdp)}`;
    }
  }
  await context.close();
  return { bytes, shown, longest, summary, after };
}

const browser = await launch();
const server = await serve();
const dir = await mkdtemp(join(tmpdir(), "vd-schedule-bench-"));
try {
  const files = { CSV: join(dir, "schedule.csv") };
  await writeFile(files.CSV, schedule(rowCount));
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
  const phoneRuns = [];
  for (let i = 0; i < visits; ++i) {
    phoneRuns.push(await visit(browser, server.url, files.CSV, { options: phone, throttle: 4 }));
  }
  console.log(`  CSV of ${rowCount} rows on a phone, the CPU 4× slower: shown in ` +
    `${median(phoneRuns.map((r) => r.shown))} ms, longest task ` +
    `${median(phoneRuns.map((r) => r.longest)).toFixed(0)} ms`);
  const large = join(dir, "large.csv");
  await writeFile(large, schedule(100000));
  const big = await visit(browser, server.url, large, { measure: true, downloads: true });
  console.log(`  CSV of 100000 rows: shown in ${big.shown} ms; ${big.after.shown}`);
  console.log(`    CSV download ${big.after.CSV}`);
  console.log(`    xlsx download ${big.after.xlsx}`);
  if (process.env.VD_BENCH_MILLION) {
    const huge = join(dir, "huge.csv");
    await writeFile(huge, schedule(1000000));
    const size = (await readFile(huge)).length;
    const run = await visit(browser, server.url, huge, { measure: true, downloads: true });
    console.log(`  CSV of 1000000 rows (${(size / 1048576).toFixed(1)} MiB): shown in ${run.shown} ms; ` +
      `${run.after.shown}`);
    console.log(`    ${run.summary.split("\n")[0]}`);
    console.log(`    CSV download ${run.after.CSV}`);
    console.log(`    xlsx download ${run.after.xlsx}`);
  }
} finally {
  await browser.close();
  await server.close();
  await rm(dir, { recursive: true });
}

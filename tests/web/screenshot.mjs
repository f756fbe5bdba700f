// SPDX-License-Identifier: GPL-3.0-or-later
// Photographs the pages for the README: the window after the first worked example, entered as a
// user would, at desktop width (docs/web-desktop.png) and on a phone (docs/web-phone.png); the
// schedule page with the LibreOffice test's schedule chosen (docs/web-schedule.png), and the first
// page of its calculation book as printed, its title block filled in (docs/web-book.png).
//   node tests/web/screenshot.mjs <folder>
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cases } from "./cases.mjs";
import { desktop, enterExample, launch, open, phone, serve } from "./site.mjs";

const folder = process.argv[2] ?? "docs";
const example = cases.workedExamples[0];
const server = await serve();
const browser = await launch();
try {
  for (const [name, options] of [["web-desktop", desktop], ["web-phone", phone]]) {
    const page = await open(browser, server.url, options);
    await enterExample(page, example);
    await page.click("#Button1");
    await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
    await page.context().close();
  }
  const schedule = new URL("../office/schedule.csv", import.meta.url).pathname;
  const context = await browser.newContext({ locale: browser.vdLang,
    viewport: { width: 1100, height: 520 } });
  const page = await context.newPage();
  await page.goto(`${server.url}schedule.html`);
  await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
  await page.setInputFiles("#file", schedule);
  await page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false");
  await page.screenshot({ path: join(folder, "web-schedule.png") });
  await page.click("#book-all");
  await page.waitForSelector("#book:not([hidden]) .vd-sheet");
  // The title block as an office fills it in, once: the page keeps it for the next visit.
  const title = { project: "某办公楼", part: "地下车库照明", drawing: "电施-05", calculated: "张三",
    checked: "李四", approved: "王五", date: "2026-12-18" };
  for (const [name, text] of Object.entries(title)) {
    await page.fill(`#book-form [name=${name}]`, text);
    await page.press(`#book-form [name=${name}]`, "Tab");
  }
  await page.waitForFunction((date) => document.querySelector("#sheets").textContent
    .includes(date), title.date);
  const scratch = mkdtempSync(join(tmpdir(), "vd-book-"));
  await page.pdf({ path: join(scratch, "book.pdf"), preferCSSPageSize: true, printBackground: true });
  execFileSync("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
    join(scratch, "book.pdf"), join(folder, "web-book")]);
  rmSync(scratch, { recursive: true });
  await context.close();
} finally {
  await browser.close();
  await server.close();
}

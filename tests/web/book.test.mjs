// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation book as a reviewer gets it from the schedule page: printed from Chromium, one
// A4 page per circuit whatever its numbers, each with its title block and its page's number; the
// chart's limit in view however far the drops go; and on a phone, within the screen.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { desktop, launch, open, phone, serve } from "./site.mjs";

let server;
let browser;
let scratch;
before(async () => {
  server = await serve();
  browser = await launch();
  scratch = mkdtempSync(join(tmpdir(), "vd-book-"));
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const header = "回路,灯具类型,导线截面,线路长度,计算负荷,功率因数,铜线电阻,铜线电抗,铝线电阻,铝线电抗," +
  "导线材质,相数";
// Six-digit loads at 250 m, R and X to many digits; the longest lengths and loads there are, whose
// substitutions take two lines each, and a name of two lines.
const longRows = [
  "WL1,高压钠灯,2.5,250,123456,0.95,12.3456789,0.123456789,20.9876543,0.0987654321,铝,3",
  "WL2,金属卤化物灯,4,250,123456,0.95,12.3456789,0.123456789,20.9876543,0.0987654321,,",
  "WL3,气体放电灯,16,250,654321,0.95,1.23456789,0.0876543219,2.13456789,0.0987654321,铜,1",
  "WL4,高压钠灯,2.5,250,999999,0.95,12.3456789,0.123456789,20.9876543,0.0987654321,,",
  "WL5,汞灯,6,250,123456,0.95,3.45678912,0.112233445,5.67891234,0.0987654321,al,单相",
  "WL6,白炽灯、卤钨灯,1.5,250,123456,0.95,13.7387123,0.109123456,,,,",
  "WL7,汞灯,4.0,12.5,800,,,,,,,",
  "WL8,金属卤化物灯,4,2147483,1234567,0.987654321,123.456789,0.123456789,20.9876543,0.0987654321,,",
  "WL9-北侧庭院灯回路（含景观照明）,高压钠灯,2.5,-2147483647,2147483647,0.123456789,12.3456789," +
    "0.123456789,20.9876543,0.0987654321,铝,3",
];

function csv(name, rows) {
  const path = join(scratch, name);
  writeFileSync(path, [header, ...rows, ""].join("\r\n"));
  return path;
}

// The book of every circuit of the schedule, shown.
async function book(path, options = desktop) {
  const page = await open(browser, `${server.url}schedule.html`, options);
  await page.setInputFiles("#file", path);
  await page.waitForSelector(".vd-results");
  await page.click("#book-all");
  await page.waitForSelector("#book:not([hidden]) .vd-sheet");
  return page;
}

// The printed text, page by page, its blanks taken out: pdftotext spaces CJK as it likes.
async function printedPages(page) {
  const path = join(scratch, "book.pdf");
  writeFileSync(path, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path]).toString())[1]);
  return Array.from({ length: pages }, (_, i) => execFileSync("pdftotext",
    ["-f", `${i + 1}`, "-l", `${i + 1}`, path, "-"]).toString().replace(/\s+/g, ""));
}

const names = (rows) => rows.map((row) => row.split(",")[0]);

describe("the printed calculation book", () => {
  it("has the title block on every sheet and each page numbered of all", async () => {
    const rows = [
      "WL1,高压钠灯,2.5,100,1000,,,,,,,",
      "WL2,汞灯,4.0,30,800,,,,,,铜,3",
      "WL3,汞灯,4.0,12.5,800,,,,,,,",
    ];
    const page = await book(csv("plain.csv", rows));
    const pages = await printedPages(page);
    assert.equal(pages.length, rows.length, "a page for each circuit");
    pages.forEach((text, i) => {
      assert.ok(text.includes(`电压降计算书·${names(rows)[i]}`), `page ${i + 1}: ${text}`);
      for (const caption of ["工程名称", "子项", "图号", "计算", "校对", "审核", "日期"]) {
        assert.ok(text.includes(caption), `page ${i + 1} has ${caption}`);
      }
      assert.ok(text.includes(`第${i + 1}页共${rows.length}页`), `page ${i + 1}: ${text}`);
    });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it("gives N circuits of long numbers exactly N pages, each its own circuit's", async () => {
    const page = await book(csv("long.csv", longRows));
    const pages = await printedPages(page);
    assert.equal(pages.length, longRows.length, `${pages.length} pages for ${longRows.length}`);
    const shown = await page.$$eval(".vd-sheet", (sheets) => sheets.map((sheet) =>
      [...sheet.querySelectorAll(".vd-results tbody tr td:nth-child(2)")].map((td) => td.textContent)));
    pages.forEach((text, i) => {
      names(longRows).forEach((name, j) => {
        assert.equal(text.includes(`电压降计算书·${name}`), i === j, `page ${i + 1}, ${name}: ${text}`);
      });
      for (const drop of shown[i].filter((d) => d.endsWith("%"))) {
        assert.ok(text.includes(`=${drop}`), `page ${i + 1} shows its formula's ${drop}`);
      }
      assert.ok(text.includes(`第${i + 1}页共${longRows.length}页`), `page ${i + 1}`);
    });
    assert.ok(pages[0].includes("铝线·三相（本回路采用）"), pages[0]);
    await page.context().close();
  });
});

describe("the book's chart", () => {
  it("keeps the limit's line in view and the curves within the plot for drops far over it",
    async () => {
      const page = await book(csv("long.csv", longRows));
      const charts = await page.$$eval(".vd-sheet svg.vd-plot", (svgs) => svgs.map((svg) => {
        const frame = svg.querySelector(".vd-frame").getBBox();
        const limit = svg.querySelector(".vd-limit").getBBox();
        const curves = svg.querySelector("g.vd-curves");
        const clip = /^url\(#(.+)\)$/.exec(curves.getAttribute("clip-path"))?.[1];
        const clipped = [...document.querySelectorAll(`[id="${clip}"]`)];
        return {
          frame: { top: frame.y, bottom: frame.y + frame.height, left: frame.x,
            right: frame.x + frame.width },
          limit: limit.y,
          clips: clipped.map((element) => element.localName),
          paths: [...curves.querySelectorAll("path")].map((path) => {
            const box = path.getBBox();
            return { top: box.y, bottom: box.y + box.height, left: box.x, right: box.x + box.width };
          }),
          written: [...svg.querySelectorAll(".vd-drop-at-length")].map((text) => text.textContent),
        };
      }));
      assert.equal(charts.length, longRows.length - 1, "a chart for each circuit computed");
      charts.forEach((chart, i) => {
        const { frame } = chart;
        const height = frame.bottom - frame.top;
        assert.ok(frame.bottom - chart.limit > 0.15 * height, `${i}: the limit off the x axis`);
        assert.ok(chart.limit - frame.top > 0.15 * height, `${i}: the limit below the top`);
        assert.deepEqual(chart.clips, ["clipPath"], `${i}: clipped to a plot of its own`);
        assert.ok(chart.paths.length > 0);
        for (const box of chart.paths) {
          assert.ok(box.top >= frame.top - 0.5 && box.bottom <= frame.bottom + 0.5 &&
            box.left >= frame.left - 0.5 && box.right <= frame.right + 0.5,
          `${i}: ${JSON.stringify(box)} within ${JSON.stringify(frame)}`);
        }
        assert.equal(chart.written.length, chart.paths.length, `${i}: each case's drop written`);
      });
      await page.context().close();
    });
});

describe("the book on a phone", () => {
  // A mobile browser widens its layout to a page that reaches past the screen, and innerWidth
  // with it: the screen is the profile's width.
  it("stays within the screen's width", async () => {
    const page = await book(csv("long.csv", longRows), phone);
    const widths = await page.evaluate((screen) => ({
      page: document.documentElement.scrollWidth,
      inner: innerWidth,
      screen,
      past: [...document.querySelectorAll("#book *")]
        .filter((element) => element.getBoundingClientRect().right > screen + 0.5)
        .map((element) => `${element.localName}.${element.className.baseVal ?? element.className}`)
        .slice(0, 5),
    }), phone.viewport.width);
    assert.ok(widths.page <= widths.inner && widths.inner <= widths.screen, JSON.stringify(widths));
    assert.deepEqual(widths.past, []);
    await page.context().close();
  });
});

// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page as a user drives it: a file chosen, its table checked cell by cell against
// voltage-drop-schedule's output for the same file, the downloads against the program's files,
// the calculation book printed; on a phone, offline; and what is no schedule.
//   VD_SCHEDULE_PROGRAM   the native voltage-drop-schedule that gives the expected output
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runInNewContext } from "node:vm";
import { deflateRawSync } from "node:zlib";
import { after, before, describe, it } from "node:test";
import { desktop, keptOffline, launch, open, phone, serve, siteDir } from "./site.mjs";

const here = new URL(".", import.meta.url).pathname;
const program = process.env.VD_SCHEDULE_PROGRAM ?? join(here,
  "../../build/schedule/console/voltage-drop-schedule");
const fixture = readFileSync(join(here, "../office/schedule.csv"));

let server;
let browser;
let scratch;
before(async () => {
  server = await serve();
  browser = await launch();
  scratch = mkdtempSync(join(tmpdir(), "vd-schedule-page-"));
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

function file(name, bytes) {
  writeFileSync(join(scratch, name), bytes);
  return join(scratch, name);
}

// What the program writes to a file for this input, and what it says of its rows.
function programOutput(input, extension, args = []) {
  const output = join(scratch, `expected.${extension}`);
  const run = spawnSync(program, [input, "-o", output, ...args], { encoding: "utf8" });
  assert.ok(run.status === 0 || run.status === 1, `${program}: ${run.stderr}`);
  return { bytes: readFileSync(output), log: run.stderr.split("\n").filter((line) => line) };
}

function parseCsv(text) {
  const records = [];
  let record = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (ch === '"') { quoted = false; } else { field += ch; }
    } else if (ch === '"') { quoted = true; } else if (ch === ",") { record.push(field); field = ""; } else if (ch === "\r") { /* before \n */ } else if (ch === "\n") { record.push(field); records.push(record); record = []; field = ""; } else { field += ch; }
  }
  return records;
}

// Each part of a workbook, inflated, by name.
function workbookParts(path) {
  const names = execFileSync("unzip", ["-Z1", path]).toString().split("\n").filter((n) => n);
  return Object.fromEntries(names.map((name) => [name,
    // unzip takes a name as a pattern, where "[" opens a set.
    execFileSync("unzip", ["-p", path, name.replaceAll("[", "[[]")], { maxBuffer: 1 << 30 })
      .toString()]));
}

// A zip of these entries; `declared` gives an entry's size as its headers state it.
function zipOf(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data, declared } of entries) {
    const raw = deflateRawSync(data);
    const nameBytes = Buffer.from(name);
    const header = Buffer.alloc(30);
    header.writeUInt32LE(0x04034b50, 0);
    header.writeUInt16LE(20, 4);
    header.writeUInt16LE(8, 8);
    header.writeUInt32LE(raw.length, 18);
    header.writeUInt32LE(declared ?? data.length, 22);
    header.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(8, 10);
    central.writeUInt32LE(raw.length, 20);
    central.writeUInt32LE(declared ?? data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(header, nameBytes, raw);
    centrals.push(central, nameBytes);
    offset += header.length + nameBytes.length + raw.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const openSchedule = (options = desktop) => open(browser, `${server.url}schedule.html`, options);

// The schedule page from the server at `url`, once the service worker has kept it for offline use.
async function openKeptOffline(url, options) {
  const context = await browser.newContext({ locale: browser.vdLang, ...options });
  const page = await context.newPage();
  await page.goto(`${url}schedule.html`);
  await keptOffline(page);
  await page.waitForSelector("html[data-vd-offline]", { state: "attached" });
  return { context, page };
}

async function choose(page, path) {
  await page.setInputFiles("#file", path);
  await page.waitForFunction(() => !document.body.getAttribute("aria-busy")?.startsWith("t") &&
    (document.querySelector(".vd-results") || !document.querySelector("#message").hidden));
}

// The table as shown: the heading of each column between the line and the book's button, a
// case's results as "铜芯 单相|压降"; each row's line, its book button's name and row, and its
// cells with their colours.
async function shownTable(page) {
  return page.$eval(".vd-results", (table) => {
    const [top, below] = table.tHead.rows;
    const headings = [];
    let sub = 0;
    for (const th of top.cells) {
      if (th.colSpan > 1) {
        for (let i = 0; i < th.colSpan; ++i) headings.push(`${th.textContent}|${below.cells[sub++].textContent}`);
      } else {
        headings.push(th.textContent);
      }
    }
    const rows = [...table.tBodies[0].rows].filter((row) => !row.classList.contains("vd-spacer"))
      .map((row) => {
        const button = row.querySelector(".vd-book-row");
        return { line: Number(row.cells[0].textContent), book: button?.getAttribute("aria-label"),
          row: button ? Number(button.dataset.row) : undefined,
          cells: [...row.cells].slice(1, -1).map((cell) => ({ text: cell.textContent,
            colour: getComputedStyle(cell).color })) };
      });
    return { headings: headings.slice(1, -1), rows, caption: table.caption?.textContent };
  });
}

// The heading over a column of the program's output: its own name for the file's columns, its
// case and kind for a result, in English or Chinese.
const caseNames = { cu_1ph: "铜芯 单相", al_1ph: "铝芯 单相", cu_3ph: "铜芯 三相", al_3ph: "铝芯 三相" };
const ownKinds = { case_drop: "压降", case_verdict: "判定", case_min_size: "最小截面",
  case_max_length: "最长线路" };
function headingOf(name) {
  let m = /^(cu|al)_(1ph|3ph)(_verdict)?$/.exec(name);
  if (m) return `${caseNames[`${m[1]}_${m[2]}`]}|${m[3] ? "判定" : "压降"}`;
  m = /^(cu|al)_(min_size|max_length)_(1ph|3ph)$/.exec(name);
  if (m) return `${caseNames[`${m[1]}_${m[3]}`]}|${m[2] === "min_size" ? "最小截面" : "最长线路"}`;
  m = /^(铜芯|铝芯)(单相|三相)(压降|判定|最小截面|最长线路)$/.exec(name);
  if (m) return `${m[1]} ${m[2]}|${m[3]}`;
  if (ownKinds[name]) return `本回路|${ownKinds[name]}`;
  m = /^本回路(压降|判定|最小截面|最长线路)$/.exec(name);
  if (m) return `本回路|${m[1]}`;
  return name === "error" ? "错误" : name;
}
const verdictWord = { ok: "合格", high: "超限", 合格: "合格", 超限: "超限", "": "" };

async function download(page, button) {
  const [got] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  return readFileSync(await got.path());
}

const inputs = {
  "a GBK CSV": () => file("gbk.csv", execFileSync("iconv", ["-f", "UTF-8", "-t", "GBK"],
    { input: fixture })),
  "a UTF-8 CSV with a byte-order mark": () => file("bom.csv",
    Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), fixture])),
  "an .xlsx workbook": () => {
    const path = join(scratch, "schedule.xlsx");
    writeFileSync(path, programOutput(file("plain.csv", fixture), "xlsx").bytes);
    return path;
  },
  // LibreOffice's own workbook, as a spreadsheet saves one: shared strings, numbers as numbers,
  // its own zip layout. Made from ../office/schedule.csv with
  //   soffice --headless --infilter='Text - txt - csv (StarCalc):44,34,76,1,,1033'
  //     --convert-to xlsx schedule.csv
  "an .xlsx that LibreOffice wrote": () => join(here, "fixtures/libreoffice.xlsx"),
};

// A drop's column by its English name, or by its Chinese one where the header is in Chinese.
const chineseDrops = { cu_1ph: "铜芯单相压降", al_1ph: "铝芯单相压降", cu_3ph: "铜芯三相压降",
  al_3ph: "铝芯三相压降" };
const dropColumn = (header, name) => Math.max(header.indexOf(name), header.indexOf(chineseDrops[name]));

const green = "rgb(0, 128, 0)";
const red = "rgb(255, 0, 0)";
const black = "rgb(0, 0, 0)";

// Every record of the program's output in the table, cell by cell under its column's heading,
// the verdicts as 合格 and 超限, the drops and verdicts in the window's colours.
async function assertShownAsWritten(page, expected, gbk) {
  const records = parseCsv(new TextDecoder(gbk ? "gbk" : "utf-8").decode(expected.bytes)
    .replace(/^\uFEFF/, ""));
  const { headings, rows } = await shownTable(page);
  const header = records[0];
  assert.deepEqual([...headings].sort(), header.map(headingOf).sort(), "a column for every column");
  assert.equal(rows.length, records.length - 1, "a table row for every row");
  const at = header.map((name) => headings.indexOf(headingOf(name)));
  records.slice(1).forEach((record, r) => {
    const cells = rows[r].cells;
    record.forEach((field, k) => {
      const cell = cells[at[k]];
      const heading = headingOf(header[k]);
      if (heading === "错误" && field) {
        // As the program reports it: with the row's line.
        assert.ok(expected.log.includes(cell.text) && cell.text.endsWith(field),
          `row ${r}: ${cell.text} for ${field}`);
      } else if (heading.endsWith("|判定")) {
        assert.equal(cell.text, verdictWord[field], `row ${r}, ${header[k]} ${field}`);
      } else {
        assert.equal(cell.text, field, `row ${r}, ${header[k]}`);
      }
      if (heading.endsWith("|压降") || heading.endsWith("|判定")) {
        const verdict = verdictWord[record[headings.indexOf(heading.replace(/\|.*/, "|判定")) >= 0
          ? header.findIndex((name) => headingOf(name) === heading.replace(/\|.*/, "|判定")) : -1]];
        assert.equal(cell.colour, verdict === "合格" ? green : verdict === "超限" ? red : black,
          `row ${r}, ${header[k]} ${field} ${verdict}`);
      }
    });
  });
}

describe("a schedule in the page", () => {
  for (const [name, make] of Object.entries(inputs)) {
    it(`${name}: every cell as the program writes it, and the program's own downloads`, async () => {
      const input = make();
      const expected = programOutput(input, "csv");
      const page = await openSchedule();
      await choose(page, input);
      await assertShownAsWritten(page, expected, name.includes("GBK"));
      const summary = await page.textContent("#summary");
      assert.match(summary, /5 个回路，\d+ 个超过允许压降，1 行有错误/);

      assert.ok((await download(page, "#csv")).equals(expected.bytes), "the CSV byte for byte");
      const workbook = file("page.xlsx", await download(page, "#xlsx"));
      const expectedWorkbook = programOutput(input, "xlsx");
      assert.deepEqual(workbookParts(workbook),
        workbookParts(file("program.xlsx", expectedWorkbook.bytes)));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  it("a file dropped on the page, as one chosen", async () => {
    const input = inputs["a GBK CSV"]();
    const page = await openSchedule();
    const bytes = [...readFileSync(input)];
    const transfer = await page.evaluateHandle((data) => {
      const dropped = new DataTransfer();
      dropped.items.add(new File([new Uint8Array(data)], "dropped.csv", { type: "text/csv" }));
      return dropped;
    }, bytes);
    await page.dispatchEvent("#drop", "dragover", { dataTransfer: transfer });
    assert.ok(await page.$(".vd-drop.vd-over"), "the drop zone shows it takes the file");
    await page.dispatchEvent("#drop", "drop", { dataTransfer: transfer });
    await page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false");
    await assertShownAsWritten(page, programOutput(input, "csv"), true);
    assert.match(await page.textContent("#summary"), /^dropped\.csv（GB18030）/);
    await page.context().close();
  });

  it("the limit and the decimal symbol as the program's --limit and --decimal-symbol", async () => {
    const input = inputs["a UTF-8 CSV with a byte-order mark"]();
    const page = await openSchedule();
    await choose(page, input);
    await page.selectOption("#decimal", ",");
    await page.fill("#limit", "3,5");
    // As a user would: the limit typed, then straight to the download.
    const expected = programOutput(input, "csv", ["--limit", "3,5", "--decimal-symbol", ","]);
    assert.ok((await download(page, "#csv")).equals(expected.bytes));
    await page.context().close();
  });
});

describe("the table for designers", () => {
  const english = () => file("english.csv", Buffer.from(fixture.toString("utf8").replace(/^[^\n]*/,
    "circuit,luminaire,cross_section,length_m,load_w,power_factor,limit_pct,note")));
  // Each row's own case: copper or aluminium, one phase or three.
  const own = () => file("own.csv", Buffer.from("回路,灯具类型,导线截面,线路长度,计算负荷,导线材质,相数\n" +
    "WL1,高压钠灯,2.5,100,1000,铜,1\nWL2,高压钠灯,2.5,100,1000,铝,3\nWL3,汞灯,4.0,12.5,800,铜,1\n"));

  // The texts of a row of the heading, and each one's columns.
  const headingRow = (page, n) => page.$$eval(`.vd-results thead tr:nth-child(${n}) th`,
    (cells) => cells.map((th) => `${th.textContent}${th.colSpan > 1 ? `*${th.colSpan}` : ""}`));

  const cases = [
    { name: "an English file: its own headings, then each case's, the verdicts in Chinese",
      input: english, top: ["行", "circuit", "luminaire", "cross_section", "length_m", "load_w",
        "power_factor", "limit_pct", "note", "铜芯 单相*4", "铝芯 单相*4", "铜芯 三相*4", "铝芯 三相*4",
        "错误", "计算书"] },
    { name: "a file of each row's own case: its results first",
      input: own, top: ["行", "回路", "灯具类型", "导线截面", "线路长度", "计算负荷", "导线材质", "相数",
        "本回路*4", "铜芯 单相*4", "铝芯 单相*4", "铜芯 三相*4", "铝芯 三相*4", "错误", "计算书"] },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const input = c.input();
      const page = await openSchedule();
      await choose(page, input);
      assert.deepEqual(await headingRow(page, 1), c.top);
      assert.deepEqual(await headingRow(page, 2),
        Array(c.top.filter((t) => t.endsWith("*4")).length).fill(["压降", "判定", "最小截面", "最长线路"]).flat());
      await assertShownAsWritten(page, programOutput(input, "csv"), false);
      const { rows } = await shownTable(page);
      assert.ok(rows.some((row) => row.cells.some((cell) => cell.text === "合格" && cell.colour === green)));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  it("names the table, the progress and each row's book for a screen reader", async () => {
    const page = await openSchedule();
    await choose(page, file("named.csv", Buffer.concat([fixture,
      Buffer.from(",高压钠灯,2.5,100,1000,,,\n")])));
    const { rows, caption } = await shownTable(page);
    assert.equal(caption, "named.csv 的计算结果");
    assert.equal(await page.getAttribute("#progress", "aria-label"), "计算进度");
    assert.deepEqual(rows.map((row) => row.book), ["第 2 行 WL1 计算书", "第 3 行 WL2 计算书",
      "第 4 行 WL3 计算书", undefined, "第 6 行 WL4 计算书", "第 7 行 WL5 计算书", "第 8 行 计算书"]);
    assert.equal(await page.locator(".vd-book-row").first().textContent(), "计算书");
    await page.context().close();
  });

  // Click the heading's button, and wait for the rows in the new order.
  async function sortBy(page, heading) {
    const [group, kind] = heading.split("|");
    const button = kind
      ? page.locator(".vd-results thead tr:nth-child(2) .vd-sort").nth(
        (await page.$$eval(".vd-results thead tr:first-child th[colspan]",
          (ths) => ths.map((th) => th.textContent))).indexOf(group) * 4 +
          ["压降", "判定", "最小截面", "最长线路"].indexOf(kind))
      : page.locator(".vd-results thead tr:first-child .vd-sort", { hasText: new RegExp(`^${heading}$`) });
    await button.click();
    await page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false");
    return button;
  }
  const linesOf = async (page) => (await shownTable(page)).rows.map((row) => row.line);

  it("sorts by a column's heading, numbers as numbers and empty cells last, again the other way, and back by the line", async () => {
    const input = file("sorted.csv", Buffer.concat([fixture,
      Buffer.from("WL6,高压钠灯,2.5,10,1000,,,\nWL7,高压钠灯,2.5,100,1000,,,\n")]));
    const records = parseCsv(programOutput(input, "csv").bytes.toString("utf8"));
    const drop = records[0].indexOf("铜芯单相压降");
    // The program's rows with their lines (line 2 the first), by the drop, empty ones last.
    const rows = records.slice(1).map((record, i) => ({ line: i + 2, drop: record[drop] }));
    const byDrop = (sign) => [...rows.filter((r) => r.drop).sort((a, b) =>
      sign * (parseFloat(a.drop) - parseFloat(b.drop))), ...rows.filter((r) => !r.drop)]
      .map((r) => r.line);
    assert.ok(rows.filter((r) => r.drop === "3.49%").length === 2, "a tie, kept in the file's order");
    const page = await openSchedule();
    await choose(page, input);
    const button = await sortBy(page, "铜芯 单相|压降");
    assert.deepEqual(await linesOf(page), byDrop(1));
    const th = button.locator("xpath=..");
    assert.equal(await th.getAttribute("aria-sort"), "ascending");
    await sortBy(page, "铜芯 单相|压降");
    assert.equal(await th.getAttribute("aria-sort"), "descending");
    const reversed = byDrop(-1);
    assert.deepEqual(await linesOf(page), reversed);
    // The book of the first row shown is that row's, whatever the order.
    const first = (await shownTable(page)).rows[0];
    assert.equal(first.row, first.line - 2);
    await page.click(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    assert.match(await page.textContent(".vd-sheet h2"), new RegExp(records[first.line - 1][0]));
    await page.click("#close-book");
    await sortBy(page, "行");
    assert.deepEqual(await linesOf(page), rows.map((r) => r.line));
    assert.equal(await th.getAttribute("aria-sort"), null);
    await page.context().close();
  });

  it("shows all rows, those over the limit or those with errors, also from the summary's counts", async () => {
    const input = inputs["a UTF-8 CSV with a byte-order mark"]();
    const records = parseCsv(programOutput(input, "csv").bytes.toString("utf8").replace(/^\uFEFF/, ""));
    const header = records[0];
    const verdicts = ["铜芯单相判定", "铝芯单相判定", "铜芯三相判定", "铝芯三相判定"].map((n) => header.indexOf(n));
    const error = header.indexOf("错误");
    const lines = (keep) => records.slice(1).map((record, i) => ({ record, line: i + 2 }))
      .filter(({ record }) => keep(record)).map(({ line }) => line);
    const over = lines((record) => verdicts.some((k) => record[k] === "超限"));
    const errors = lines((record) => record[error]);
    assert.ok(over.length > 0 && errors.length > 0);
    const page = await openSchedule();
    await choose(page, input);
    const views = [
      { name: "the over-limit view", choose: () => page.check("input[name=filter][value=over]"), lines: over },
      { name: "the errors' view", choose: () => page.check("input[name=filter][value=errors]"), lines: errors },
      { name: "every row", choose: () => page.check("input[name=filter][value=all]"),
        lines: records.slice(1).map((_, i) => i + 2) },
      { name: "the summary's over-limit count", choose: () => page.click(`#summary button:text("${over.length} 个超过允许压降")`),
        lines: over, radio: "over" },
      { name: "the summary's errors", choose: () => page.click("#summary button:text(\"1 行有错误\")"),
        lines: errors, radio: "errors" },
    ];
    for (const view of views) {
      await view.choose();
      await page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false");
      assert.deepEqual(await linesOf(page), view.lines, view.name);
      if (view.radio) {
        assert.equal(await page.isChecked(`input[name=filter][value=${view.radio}]`), true, view.name);
      }
    }
    await page.context().close();
  });

  it("a large file scrolled to its end shows its last rows, which the page asks for rather than keeps", async () => {
    const rows = 50000;
    const body = Array.from({ length: rows }, (_, i) => `L${i + 1},高压钠灯,2.5,100,1000,,,\n`).join("");
    const input = file("long.csv", Buffer.concat([fixture.subarray(0, fixture.indexOf("\n") + 1),
      Buffer.from(body)]));
    const page = await openSchedule();
    await choose(page, input);
    assert.ok((await shownTable(page)).rows.length < 500, "not every row in the table");
    await page.evaluate(() => { const box = document.querySelector("#table"); box.scrollTop = box.scrollHeight; });
    await page.waitForFunction((last) => [...document.querySelectorAll(".vd-results tbody tr")]
      .some((row) => row.cells[0].textContent === String(last)), rows + 1);
    const shown = await shownTable(page);
    assert.equal(shown.rows.at(-1).line, rows + 1);
    assert.equal(shown.rows.at(-1).cells[0].text, `L${rows}`);
    const visible = await page.evaluate(() => {
      const box = document.querySelector("#table").getBoundingClientRect();
      const last = [...document.querySelectorAll(".vd-results tbody tr")].at(-1).getBoundingClientRect();
      return last.bottom <= box.bottom + 1 && last.top >= box.top;
    });
    assert.ok(visible, "the last row is in view");
    // Kept as text, the rows would take some 40 MiB of the page's heap.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    assert.ok(usedSize < 16 << 20, `the page's heap holds ${usedSize} bytes`);
    await page.context().close();
  });
});

describe("what is no schedule", () => {
  const sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
    "<sheetData>" + "<row><c t=\"inlineStr\"><is><t>0</t></is></c></row>".repeat(200000) +
    "</sheetData></worksheet>";
  const cases = [
    { name: "a picture", bytes: () => readFileSync(join(siteDir, "icons/icon-192.png")),
      message: /表头|不是/ },
    { name: "an empty file", bytes: () => Buffer.alloc(0), message: /输入是空的/ },
    { name: "a damaged workbook", bytes: () => {
      const good = readFileSync(inputs["an .xlsx workbook"]());
      return Buffer.concat([good.subarray(0, 200), Buffer.alloc(200, 0x55), good.subarray(400)]);
    }, message: /工作簿/ },
    { name: "a zip bomb", bytes: () => zipOf([{ name: "xl/worksheets/sheet1.xml",
      data: Buffer.from(sheet), declared: 100 }]), message: /工作簿/ },
    { name: "a zip of more than the workbook's limit", bytes: () => zipOf([{
      name: "xl/workbook.xml", data: Buffer.alloc(300 << 20) }]), message: /超过 256 MiB/ },
    { name: "a CSV without the required columns", bytes: () => Buffer.from("名称,数量\nA,1\n"),
      message: /表头缺少列/ },
  ];
  for (const c of cases) {
    it(`${c.name}: a clear message, and the page stays usable`, async () => {
      const page = await openSchedule();
      await choose(page, file(`bad-${cases.indexOf(c)}`, c.bytes()));
      assert.match(await page.textContent("#message"), c.message);
      assert.equal(await page.$(".vd-results"), null);
      await choose(page, inputs["a UTF-8 CSV with a byte-order mark"]());
      assert.ok(await page.$(".vd-results"));
      assert.equal(await page.isHidden("#message"), true);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

describe("a large schedule", () => {
  it("shows its progress while the worker computes, and keeps every row", async () => {
    const rows = 60000;
    const body = "WL,高压钠灯,2.5,100,1000,,,\n".repeat(rows);
    const input = file("large.csv", Buffer.concat([fixture.subarray(0, fixture.indexOf("\n") + 1),
      Buffer.from(body)]));
    const page = await openSchedule();
    await choose(page, inputs["a UTF-8 CSV with a byte-order mark"]());
    await page.setInputFiles("#file", input);
    // A book asked for from the table still shown is of no row of the new file. It is clicked
    // in the same task that sees the old table, so the request follows the new run.
    await page.waitForFunction(() => document.querySelector("#progress-text").textContent);
    const clickedOld = await page.evaluate(() => {
      const old = document.querySelector("#summary").textContent.startsWith("bom.csv");
      if (old) document.querySelector(".vd-book-row[data-row='2']").click();
      return old;
    });
    assert.ok(clickedOld, "the old table is still shown while the new file computes");
    // The page answers while the worker works.
    await page.waitForSelector("#busy:not([hidden])");
    assert.equal(await page.evaluate(() => 1 + 1), 2);
    await page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false");
    assert.match(await page.textContent("#summary"), new RegExp(`^large.csv（UTF-8）：${rows} 个回路`));
    assert.equal(await page.isHidden("#busy"), true);
    assert.equal(await page.isHidden("#message"), true);
    assert.equal(await page.isEnabled("#csv"), true);
    await page.click(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    assert.equal(await page.textContent("#sheets .vd-title"), "电压降计算书 · WL");
    await page.context().close();
  });
});

describe("a large workbook download", () => {
  it("deflates its sheet as it is written, in many parts, into the program's workbook", async () => {
    const rows = 20000;
    const body = Array.from({ length: rows }, (_, i) =>
      `WL${i + 1},高压钠灯,${["1.5", "2.5", "4.0"][i % 3]},${1 + i},${500 + (i * 211) % 4000},,,\n`).join("");
    const input = file("parts.csv", Buffer.concat([fixture.subarray(0, fixture.indexOf("\n") + 1),
      Buffer.from(body)]));
    const page = await openSchedule();
    await choose(page, input);
    const memory = () => page.workers()[0].evaluate(() => Module.HEAPU8.length);
    const before = await memory();
    const workbook = file("parts.xlsx", await download(page, "#xlsx"));
    const expected = workbookParts(file("program.xlsx", programOutput(input, "xlsx").bytes));
    assert.ok(expected["xl/worksheets/sheet1.xml"].length > 8 << 20, "a sheet of many parts");
    execFileSync("unzip", ["-tq", workbook]);
    assert.deepEqual(workbookParts(workbook), expected);
    // The sheet's XML held whole would take several times its size.
    const grown = await memory() - before;
    assert.ok(grown < 4 << 20, `the worker's WebAssembly memory grew by ${grown} bytes`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe("before the worker is ready", () => {
  it("a file chosen at once is computed in the browser's decimal symbol", async () => {
    const context = await browser.newContext({ ...desktop, locale: "de-DE" });
    let release;
    const held = new Promise((done) => { release = done; });
    await context.route("**/schedule-worker.js", async (route) => { await held; await route.continue(); });
    const page = await context.newPage();
    await page.goto(`${server.url}schedule.html`);
    const input = inputs["a UTF-8 CSV with a byte-order mark"]();
    await page.setInputFiles("#file", input);
    release();
    await page.waitForSelector(".vd-results");
    assert.equal(await page.inputValue("#decimal"), ",");
    const expected = programOutput(input, "csv", ["--decimal-symbol", ","]);
    assert.ok((await download(page, "#csv")).equals(expected.bytes));
    await context.close();
  });
});

describe("the messages between the page, its worker and the program", () => {
  // As the build wrote them from the program's own list, and the scripts that take them.
  let named;
  let scripts;
  before(() => {
    named = runInNewContext(`${readFileSync(join(siteDir, "schedule-messages.js"), "utf8")}
      ({ PageRequest, PageAnswer, StreamStatus })`);
    scripts = Object.fromEntries(["schedule.js", "schedule-worker.js"].map((name) =>
      [name, readFileSync(join(siteDir, name), "utf8")]));
  });

  it("the scripts name only kinds and statuses of that list, and spell none out", () => {
    for (const [name, script] of Object.entries(scripts)) {
      const uses = [...script.matchAll(/\b(PageRequest|PageAnswer|StreamStatus)\.(\w+)/g)];
      assert.ok(uses.length > 0, name);
      for (const [use, list, key] of uses) {
        assert.ok(Object.hasOwn(named[list], key), `${name}: ${use}`);
      }
      assert.doesNotMatch(script, /\bkind(:| ===) "|case "/, name);
    }
  });

  it("the page takes every answer, the worker every request", () => {
    for (const [name, list] of [["schedule.js", "PageAnswer"], ["schedule-worker.js", "PageRequest"]]) {
      for (const kind of Object.keys(named[list])) {
        assert.ok(scripts[name].includes(`case ${list}.${kind}:`), `${name}: ${list}.${kind}`);
      }
    }
  });
});

describe("a new build of the site", () => {
  it("keeps the schedule page offline where the old build had kept it", async () => {
    const site = join(scratch, "site");
    cpSync(siteDir, site, { recursive: true });
    const own = await serve(site);
    const { context, page } = await openKeptOffline(own.url, desktop);
    const worker = join(site, "service-worker.js");
    const script = readFileSync(worker, "utf8");
    const next = `${/const cacheName = "([^"]+)"/.exec(script)[1]}-next`;
    writeFileSync(worker, script.replace(/const cacheName = "[^"]+"/, `const cacheName = "${next}"`));
    // The new build comes with a visit to the window's page, which never asks for the schedule's.
    await page.goto(own.url);
    await page.evaluate(async (name) => {
      for (;;) {
        const names = await caches.keys();
        if (names.length === 1 && names[0] === name) return;
        await new Promise((poll) => setTimeout(poll, 20));
      }
    }, next);
    await own.close();
    await page.goto(`${own.url}schedule.html`);
    await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
    await choose(page, inputs["a GBK CSV"]());
    assert.match(await page.textContent("#summary"), /5 个回路/);
    await context.close();
  });
});

describe("on a phone, offline", () => {
  it("the same cells and downloads, a book, and a table that scrolls sideways inside itself while the page does not", async () => {
    const own = await serve();
    const { context, page } = await openKeptOffline(own.url, phone);
    await own.close();
    await page.reload();
    await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
    const input = inputs["a GBK CSV"]();
    await choose(page, input);
    const expected = programOutput(input, "csv");
    await assertShownAsWritten(page, expected, true);
    assert.ok((await download(page, "#csv")).equals(expected.bytes), "the CSV byte for byte");
    const workbook = file("phone.xlsx", await download(page, "#xlsx"));
    assert.deepEqual(workbookParts(workbook),
      workbookParts(file("program.xlsx", programOutput(input, "xlsx").bytes)));
    await page.tap(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    await page.tap("#close-book");
    const widths = await page.evaluate(() => {
      const table = document.querySelector("#table");
      return { page: document.documentElement.scrollWidth, screen: innerWidth,
        table: table.scrollWidth, box: table.clientWidth };
    });
    assert.ok(widths.page <= widths.screen, `the page does not scroll sideways: ${JSON.stringify(widths)}`);
    assert.ok(widths.table > widths.box, `the table does: ${JSON.stringify(widths)}`);
    await page.evaluate(() => { document.querySelector("#table").scrollLeft = 400; });
    assert.ok(await page.evaluate(() => document.querySelector("#table").scrollLeft) > 0);
    assert.ok((await shownTable(page)).rows.length > 1);
    await context.close();
  });
});

describe("the calculation book", () => {
  // The printed text, page by page, as a reviewer's PDF reader gives it.
  function printedPages(pdf) {
    const path = file("book.pdf", pdf);
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path]).toString())[1]);
    return Array.from({ length: pages }, (_, i) => execFileSync("pdftotext",
      ["-f", `${i + 1}`, "-l", `${i + 1}`, path, "-"]).toString().replace(/\s+/g, " "));
  }

  it("prints every circuit, each on its own A4 page, with its results and its formula", async () => {
    const input = inputs["a UTF-8 CSV with a byte-order mark"]();
    const records = parseCsv(programOutput(input, "csv").bytes.toString("utf8").replace(/^\uFEFF/, ""));
    const page = await openSchedule();
    await choose(page, input);
    await page.click("#book-all");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
    const pages = printedPages(pdf);
    const circuits = records.slice(1).filter((record) => record.some((field) => field));
    assert.ok(pages.length >= circuits.length, `${pages.length} pages for ${circuits.length}`);
    const header = records[0];
    for (const record of circuits) {
      const name = record[header.indexOf("回路")];
      const first = pages.findIndex((text) => text.includes(`电压降计算书 · ${name}`));
      assert.ok(first >= 0, `${name} has a page of its own`);
      const sheet = pages.slice(first).join(" ").split("电压降计算书 · ")[1];
      for (const drop of ["cu_1ph", "al_1ph", "cu_3ph", "al_3ph"]) {
        const shown = record[dropColumn(header, drop)];
        if (shown && shown !== "无数据") assert.ok(sheet.includes(`= ${shown}`), `${name}: ${drop} ${shown}`);
      }
    }
    const worked = pages.find((text) => text.includes("电压降计算书 · WL1"));
    assert.ok(worked.includes("(√(1 − 0.44²) · 0.102 + 8.2432 · 0.44) · 200 · 1000 · 1 · 100 ÷ " +
      "(48400000 · 0.44) = 3.49%"), worked);
    for (const control of ["打印 / 保存为 PDF", "返回表格", "下载 CSV"]) {
      assert.ok(!pages.join(" ").includes(control), `${control} is not printed`);
    }
    // One page as a reviewer sees it, kept beside the build for a look.
    const image = join(siteDir, "..", "book-page-1");
    execFileSync("pdftoppm", ["-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile",
      file("look.pdf", pdf), image]);
    assert.ok(readFileSync(`${image}.png`).length > 5000, "the page has something on it");
    await page.context().close();
  });

  it("one row's book, and back to the table", async () => {
    const page = await openSchedule();
    await choose(page, inputs["a GBK CSV"]());
    await page.click(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    assert.equal(await page.locator(".vd-sheet").count(), 1);
    assert.match(await page.textContent(".vd-sheet h2"), /WL1/);
    await page.click("#close-book");
    assert.ok(await page.isVisible(".vd-results"));
    await page.context().close();
  });
});

describe("the book's title block, and the program's book", () => {
  // Each sheet as the browser shows it, so that both sides are serialized alike.
  async function sheetsOf(page) {
    return page.$$eval("#sheets .vd-sheet, body > .vd-sheet", (sheets) => sheets.map((s) => s.outerHTML));
  }

  it("a row's sheet and the whole book in the page are the program's --book sheets", async () => {
    const input = inputs["a UTF-8 CSV with a byte-order mark"]();
    const book = join(scratch, "计算书.html");
    const run = spawnSync(program, [input, "--book", book], { encoding: "utf8" });
    assert.ok(run.status === 0 || run.status === 1, `${program}: ${run.stderr}`);
    const alone = await (await browser.newContext()).newPage();
    await alone.setContent(readFileSync(book, "utf8"));
    const expected = await sheetsOf(alone);
    await alone.context().close();
    assert.ok(expected.length > 1, "a sheet for each circuit");

    const page = await openSchedule();
    await choose(page, input);
    await page.click(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    assert.deepEqual(await sheetsOf(page), expected.slice(0, 1));
    await page.click("#close-book");
    await page.click("#book-all");
    await page.waitForFunction((count) => document.querySelectorAll("#sheets .vd-sheet").length === count,
      expected.length);
    assert.deepEqual(await sheetsOf(page), expected);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it("is kept for the next visit, goes with every book and shows the book again when changed", async () => {
    const texts = { project: "XX大厦照明工程", part: "地下车库", drawing: "电施-07", calculated: "张工",
      checked: "李工", approved: "王总", date: "2026年12月", basis: "《低压配电设计规范》GB 50054-2011" };
    const shown = (page, all) => page.waitForFunction((all) =>
      all.every((text) => document.querySelector("#sheets").textContent.includes(text)),
    all, { timeout: 10000 });
    const input = inputs["a GBK CSV"]();
    const page = await openSchedule();
    await choose(page, input);
    await page.click(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    for (const [name, text] of Object.entries(texts)) {
      await page.fill(`#book-form [name=${name}]`, text);
      await page.press(`#book-form [name=${name}]`, "Tab");
    }
    await page.emulateMedia({ media: "print" });
    assert.ok(!(await page.isVisible("#book-form")), "the form is not printed");
    await page.emulateMedia({ media: "screen" });

    await page.reload();
    await page.waitForSelector("html[data-vd-ready]", { state: "attached" });
    for (const [name, text] of Object.entries(texts)) {
      assert.equal(await page.inputValue(`#book-form [name=${name}]`), text, name);
    }
    await choose(page, input);
    await page.click("#book-all");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    await shown(page, Object.values(texts));
    await page.fill("#book-form [name=project]", "YY中学");
    await page.press("#book-form [name=project]", "Tab");
    await shown(page, ["YY中学"]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it("a text typed and printed at once is on the paper", async () => {
    const page = await openSchedule();
    await choose(page, inputs["a GBK CSV"]());
    await page.click(".vd-book-row >> nth=0");
    await page.waitForSelector("#book:not([hidden]) .vd-sheet");
    await page.evaluate(() => {
      window.print = () => { window.vdPrinted = document.querySelector("#sheets").textContent; };
    });
    await page.fill("#book-form [name=date]", "2026-12-18");
    await page.click("#print");
    const printed = await page.waitForFunction(() => window.vdPrinted);
    assert.ok((await printed.jsonValue()).includes("2026-12-18"), "the date typed last is printed");
    await page.context().close();
  });
});

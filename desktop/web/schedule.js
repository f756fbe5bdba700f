// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page's glue: the file and the options go to the worker, which runs the schedule
// program's library; what comes back is put in the page as it is. The messages' kinds are the
// program's own (schedule-messages.js).
"use strict";
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("service-worker.js");
  // The worker keeps this page's files only when asked, so that the window's page never loads them.
  navigator.serviceWorker.ready.then((ready) => {
    const reply = new MessageChannel();
    reply.port1.onmessage = () => { document.documentElement.dataset.vdOffline = ""; };
    ready.active.postMessage("keep-schedule-page", [reply.port2]);
  });
}

const $ = (id) => document.getElementById(id);
const worker = new Worker("schedule-worker.js");
// Each chosen file has a number; the worker's answers carry the number of the file they are of.
const names = new Map();
let choices = 0;
let bytes = null;
let running = 0;
let shown = 0;
let knowDecimal;
const decimalKnown = new Promise((known) => { knowDecimal = known; });
// The rows' <tr>s as the worker made them, a line each, in slices split only when a row of the
// slice comes into view: only the rows in view are in the table, as a browser lays out a table
// of thousands of rows for seconds.
let slices = [];
let rowCount = 0;
let columns = 0;
let painting = 0;
let busyTimer = 0;
const downloads = ["csv", "xlsx", "book-all"];

function setBusy(busy) {
  clearTimeout(busyTimer);
  $("busy").hidden = true;
  // Only work that takes a while shows a bar.
  if (busy) busyTimer = setTimeout(() => { $("busy").hidden = false; }, 500);
  document.body.setAttribute("aria-busy", busy ? "true" : "false");
}

function showMessage(text) {
  $("message").textContent = text;
  $("message").hidden = !text;
}

function run() {
  if (!bytes) return;
  setBusy(true);
  showMessage("");
  $("progress-text").textContent = "";
  worker.postMessage({kind: PageRequest.run, file: running, bytes, limit: $("limit").value,
                      decimal: $("decimal").value});
}

async function choose(chosen) {
  if (!chosen) return;
  const mine = ++choices;
  setBusy(true);
  let read;
  try {
    read = new Uint8Array(await chosen.arrayBuffer());
  } catch {
    if (mine === choices) {
      setBusy(false);
      showMessage(`无法读取文件 '${chosen.name}'`);
    }
    return;
  }
  // The browser's decimal symbol is the option's default, so the first run waits for it.
  await decimalKnown;
  // Of two files chosen in quick succession, the later stands, whichever is read first.
  if (mine !== choices) return;
  names.set(mine, chosen.name);
  running = mine;
  bytes = read;
  run();
}

function save(bytes, extension, type, file) {
  const stem = names.get(file).replace(/\.[^.]*$/, "") || "schedule";
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = `${stem}-电压降.${extension}`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function rowsOf(first, last) {
  const out = [];
  let start = 0;
  for (const slice of slices) {
    if (typeof slice.rows === "string") {
      if (start + slice.count > first && start < last) slice.rows = slice.rows.split("\n", slice.count);
    }
    if (Array.isArray(slice.rows)) {
      out.push(...slice.rows.slice(Math.max(0, first - start), Math.max(0, last - start)));
    }
    start += slice.count;
  }
  return out.join("");
}

function paint() {
  painting = 0;
  const box = $("table");
  const body = box.querySelector("tbody");
  if (!body) return;
  const height = parseFloat(getComputedStyle(box).getPropertyValue("--vd-row-height"));
  const shown = Math.ceil(box.clientHeight / height) + 40;
  const first = Math.max(0, Math.min(rowCount - shown, Math.floor(box.scrollTop / height) - 20));
  const last = Math.min(rowCount, first + shown);
  const spacer = (count) => (count > 0
    ? `<tr class="vd-spacer" style="height:${count * height}px"><td colspan="${columns}"></td></tr>`
    : "");
  body.innerHTML = spacer(first) + rowsOf(first, last) + spacer(rowCount - last);
}

function repaint() {
  if (!painting) painting = requestAnimationFrame(paint);
}

// The book shown, asked for again with the form's new texts.
let book = null;

function askBook(row, file) {
  book = {row, file};
  worker.postMessage({kind: PageRequest.book, row, file, form: vdBookOptions()});
}

function showBook(html) {
  $("sheets").innerHTML = html;
  if (!$("book").hidden) return;
  $("page").hidden = true;
  $("book").hidden = false;
  $("print").focus();
}

worker.onmessage = ({data}) => {
  switch (data.kind) {
    case PageAnswer.decimal:
      if (![...$("decimal").options].some((o) => o.value === data.text)) {
        $("decimal").add(new Option(data.text, data.text));
      }
      $("decimal").value = data.text;
      document.documentElement.dataset.vdReady = "";
      knowDecimal();
      break;
    case PageAnswer.progress:
      $("progress-text").textContent = `已算 ${data.text} 行`;
      break;
    case PageAnswer.failure:
      setBusy(false);
      for (const id of downloads) $(id).disabled = true;
      showMessage(data.text);
      $("summary").hidden = true;
      $("table").replaceChildren();
      slices = [];
      rowCount = 0;
      break;
    case PageAnswer.refused:
      showMessage(data.text);
      break;
    case PageAnswer.summary: {
      const s = JSON.parse(data.text);
      $("summary").textContent =
          `${names.get(data.file)}（${s.form}）：${s.circuits} 个回路，${s.overLimit} 个超过允许压降，` +
          `${s.rowsWithErrors} 行有错误` + s.notes.map((n) => `\n${n}`).join("");
      $("summary").hidden = false;
      break;
    }
    case PageAnswer.table:
      $("table").innerHTML = data.text;
      $("table").scrollTop = 0;
      columns = $("table").querySelectorAll("th").length;
      shown = data.file;
      slices = [];
      rowCount = 0;
      break;
    case PageAnswer.rows:
      slices.push({rows: data.text, count: data.count});
      rowCount += data.count;
      repaint();
      break;
    case PageAnswer.done:
      for (const id of downloads) $(id).disabled = false;
      setBusy(false);
      break;
    case PageAnswer.book:
      showBook(data.text);
      break;
    case PageAnswer.csv:
      save(data.bytes, "csv", "text/csv", data.file);
      break;
    case PageAnswer.xlsx:
      save(data.bytes, "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
           data.file);
      break;
  }
};

$("file").addEventListener("change", () => choose($("file").files[0]));
// The downloads stay usable while new options are computed: a request waits in the worker behind
// the run, so it gets the new results. (Typing a limit and then pressing a download button
// runs the change first.)
for (const id of ["limit", "decimal"]) $(id).addEventListener("change", run);
$("csv").addEventListener("click",
  () => worker.postMessage({kind: PageRequest.download, workbook: false}));
$("xlsx").addEventListener("click",
  () => worker.postMessage({kind: PageRequest.download, workbook: true}));
$("book-all").addEventListener("click", () => askBook(-1, shown));
$("table").addEventListener("click", (event) => {
  const button = event.target.closest(".vd-book-row");
  if (button) askBook(Number(button.dataset.row), shown);
});
$("table").addEventListener("scroll", repaint);
addEventListener("resize", repaint);
$("print").addEventListener("click", () => window.print());
vdOnBookOptions(() => { if (!$("book").hidden && book) askBook(book.row, book.file); });
$("close-book").addEventListener("click", () => {
  $("book").hidden = true;
  $("page").hidden = false;
});
const drop = $("drop");
for (const type of ["dragenter", "dragover"]) {
  document.addEventListener(type, (event) => {
    event.preventDefault();
    drop.classList.add("vd-over");
  });
}
document.addEventListener("dragleave", () => drop.classList.remove("vd-over"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  drop.classList.remove("vd-over");
  choose(event.dataTransfer.files[0]);
});
const decimal = new Intl.NumberFormat().formatToParts(1.5).find((p) => p.type === "decimal");
worker.postMessage({kind: PageRequest.decimal, point: decimal ? decimal.value : ""});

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
// The page keeps no rows: the worker holds them and the view's order (its filter, the column it
// is sorted by, which way), and gives the <tr>s of those in view as the table scrolls, as a
// browser lays out a table of thousands of rows for seconds. An answer for an older view or an
// earlier scroll is of rows no longer wanted.
const view = {filter: 0, column: 0, descending: false};
const filters = {all: 0, over: 1, errors: 2};
let views = 0;
let rowCount = 0;
let columns = 0;
let wanted = null;
let painted = null;
let parts = [];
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
  worker.postMessage({kind: PageRequest.run, file: running, view: ++views, bytes,
                      limit: $("limit").value, decimal: $("decimal").value});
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

function save(pieces, extension, type, file) {
  const stem = names.get(file).replace(/\.[^.]*$/, "") || "schedule";
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob(pieces, {type}));
  link.download = `${stem}-电压降.${extension}`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const spacer = (count, height) => (count > 0
  ? `<tr class="vd-spacer" style="height:${count * height}px"><td colspan="${columns}"></td></tr>`
  : "");

function paint() {
  painting = 0;
  const box = $("table");
  if (!box.querySelector("tbody") || rowCount === 0) return;
  const height = parseFloat(getComputedStyle(box).getPropertyValue("--vd-row-height"));
  const inView = Math.ceil(box.clientHeight / height);
  const top = Math.floor(box.scrollTop / height);
  const covered = (range) => range && range.view === views && range.first <= Math.max(0, top - 5) &&
    range.last >= Math.min(rowCount, top + inView + 5);
  if (covered(painted) || covered(wanted)) return;
  const first = Math.max(0, Math.min(rowCount - inView - 80, top - 40));
  const last = Math.min(rowCount, first + inView + 80);
  wanted = {view: views, first, last};
  worker.postMessage({kind: PageRequest.rows, file: shown, view: views, first, count: last - first});
}

function showRows(first, html) {
  const box = $("table");
  const height = parseFloat(getComputedStyle(box).getPropertyValue("--vd-row-height"));
  const last = Math.min(rowCount, wanted.last);
  box.querySelector("tbody").innerHTML = spacer(first, height) + html + spacer(rowCount - last, height);
  painted = wanted;
  setBusy(false);
}

// The rows that the filter and the sorting pick, from the top, once the worker has them.
function showView() {
  setBusy(true);
  wanted = null;
  painted = null;
  for (const th of $("table").querySelectorAll("th[data-column]")) {
    if (Number(th.dataset.column) === view.column) {
      th.setAttribute("aria-sort", view.descending ? "descending" : "ascending");
    } else {
      th.removeAttribute("aria-sort");
    }
  }
  for (const radio of document.querySelectorAll("input[name=filter]")) {
    radio.checked = filters[radio.value] === view.filter;
  }
}

function askView() {
  ++views;
  showView();
  worker.postMessage({kind: PageRequest.view, file: shown, view: views, ...view});
}

function showSummary(file, s) {
  const link = (filter, text) => {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "vd-link";
    button.dataset.filter = filter;
    button.textContent = text;
    return button;
  };
  $("summary").replaceChildren(`${names.get(file)}（${s.form}）：${s.circuits} 个回路，`,
    link("over", `${s.overLimit} 个超过允许压降`), "，", link("errors", `${s.rowsWithErrors} 行有错误`),
    s.notes.map((n) => `\n${n}`).join(""));
  $("summary").hidden = false;
}

function repaint() {
  if (!painting) painting = requestAnimationFrame(paint);
}

// The book asked for last, asked for again with the form's new texts; `shown` once its answer is
// in the page. A print waits for it, so that what was just typed is on the paper.
let book = null;
let books = 0;
let printWhenShown = false;

function askBook(row, file) {
  const form = vdBookOptions();
  book = {row, file, number: ++books, form: form.join("\0"), shown: false};
  worker.postMessage({kind: PageRequest.book, row, file, form, book: book.number});
}

function showBook(html, number) {
  // An answer to an earlier request, or one that comes after the book was closed.
  if (!book || number !== book.number) return;
  book.shown = true;
  $("sheets").innerHTML = html;
  if ($("book").hidden) {
    $("page").hidden = true;
    $("book").hidden = false;
    $("print").focus();
  }
  if (printWhenShown) {
    printWhenShown = false;
    window.print();
  }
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
      $("filter").hidden = true;
      $("table").replaceChildren();
      rowCount = 0;
      ++views;
      break;
    case PageAnswer.refused:
      parts = [];
      printWhenShown = false;
      showMessage(data.text);
      break;
    case PageAnswer.summary:
      showSummary(data.file, JSON.parse(data.text));
      break;
    case PageAnswer.table:
      $("table").innerHTML = data.text;
      $("table").querySelector("caption").textContent = `${names.get(data.file)} 的计算结果`;
      $("table").scrollTop = 0;
      // The line, the file's columns, the cases' results, the error and the book's button.
      columns = $("table").querySelectorAll("th[data-column]").length + 1;
      shown = data.file;
      rowCount = 0;
      Object.assign(view, {filter: 0, column: 0, descending: false});
      $("filter").hidden = false;
      // The run's own view follows, unless the old table was sorted or filtered meanwhile.
      if (data.view === views) {
        showView();
      } else {
        askView();
      }
      break;
    case PageAnswer.view:
      if (data.file !== shown || data.view !== views) break;
      rowCount = Number(data.text);
      $("table").scrollTop = 0;
      $("table").querySelector("tbody").replaceChildren();
      if (rowCount === 0) setBusy(false);
      repaint();
      break;
    case PageAnswer.rows:
      if (data.file !== shown || data.view !== views || !wanted || data.first !== wanted.first) break;
      showRows(data.first, data.text);
      break;
    case PageAnswer.part:
      parts.push(new Blob([data.bytes]));
      break;
    case PageAnswer.done:
      for (const id of downloads) $(id).disabled = false;
      break;
    case PageAnswer.book:
      showBook(data.text, data.book);
      break;
    case PageAnswer.csv:
      save([...parts, data.bytes], "csv", "text/csv", data.file);
      parts = [];
      break;
    case PageAnswer.xlsx:
      save([...parts, data.bytes], "xlsx",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", data.file);
      parts = [];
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
  const sort = event.target.closest(".vd-sort");
  if (sort) {
    const column = Number(sort.dataset.column);
    view.descending = column === view.column && !view.descending;
    view.column = column;
    askView();
  }
});
$("filter").addEventListener("change", (event) => {
  view.filter = filters[event.target.value];
  askView();
});
$("summary").addEventListener("click", (event) => {
  const link = event.target.closest(".vd-link");
  if (link && shown) {
    view.filter = filters[link.dataset.filter];
    askView();
  }
});
$("table").addEventListener("scroll", repaint);
addEventListener("resize", repaint);
$("print").addEventListener("click", () => {
  if (book && vdBookOptions().join("\0") !== book.form) askBook(book.row, book.file);
  if (book && !book.shown) {
    printWhenShown = true;
  } else {
    window.print();
  }
});
vdOnBookOptions(() => { if (!$("book").hidden && book) askBook(book.row, book.file); });
$("close-book").addEventListener("click", () => {
  book = null;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page's glue: the file and the options go to the worker, which runs the schedule
// program's library; what comes back is put in the page as it is.
"use strict";
if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js");

const $ = (id) => document.getElementById(id);
const worker = new Worker("schedule-worker.js");
let file = null;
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

async function run() {
  if (!file) return;
  setBusy(true);
  showMessage("");
  $("progress-text").textContent = "";
  for (const id of downloads) $(id).disabled = true;
  const bytes = new Uint8Array(await file.arrayBuffer());
  worker.postMessage({kind: "run", bytes, limit: $("limit").value, decimal: $("decimal").value},
                     [bytes.buffer]);
}

function choose(chosen) {
  if (!chosen) return;
  file = chosen;
  run();
}

function save(bytes, extension, type) {
  const stem = file.name.replace(/\.[^.]*$/, "") || "schedule";
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = `${stem}-电压降.${extension}`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function showBook(html) {
  $("sheets").innerHTML = html;
  $("page").hidden = true;
  $("book").hidden = false;
  $("print").focus();
}

worker.onmessage = ({data}) => {
  switch (data.kind) {
    case "decimal":
      if (![...$("decimal").options].some((o) => o.value === data.text)) {
        $("decimal").add(new Option(data.text, data.text));
      }
      $("decimal").value = data.text;
      document.documentElement.dataset.vdReady = "";
      break;
    case "progress":
      $("progress-text").textContent = `已算 ${data.text} 行`;
      break;
    case "failure":
      setBusy(false);
      showMessage(data.text);
      $("summary").hidden = true;
      $("table").replaceChildren();
      break;
    case "summary": {
      const s = JSON.parse(data.text);
      $("summary").textContent =
          `${file.name}（${s.form}）：${s.circuits} 个回路，${s.overLimit} 个超过允许压降，` +
          `${s.rowsWithErrors} 行有错误` + s.notes.map((n) => `\n${n}`).join("");
      $("summary").hidden = false;
      break;
    }
    case "table":
      $("table").innerHTML = data.text;
      for (const id of downloads) $(id).disabled = false;
      setBusy(false);
      break;
    case "book":
      showBook(data.text);
      break;
    case "csv":
      save(data.bytes, "csv", "text/csv");
      break;
    case "xlsx":
      save(data.bytes, "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
      break;
  }
};

$("file").addEventListener("change", () => choose($("file").files[0]));
for (const id of ["limit", "decimal"]) $(id).addEventListener("change", run);
$("csv").addEventListener("click", () => worker.postMessage({kind: "download", workbook: false}));
$("xlsx").addEventListener("click", () => worker.postMessage({kind: "download", workbook: true}));
$("book-all").addEventListener("click", () => worker.postMessage({kind: "book", row: -1}));
$("table").addEventListener("click", (event) => {
  const button = event.target.closest(".vd-book-row");
  if (button) worker.postMessage({kind: "book", row: Number(button.dataset.row)});
});
$("print").addEventListener("click", () => window.print());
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
worker.postMessage({kind: "decimal", point: decimal ? decimal.value : ""});

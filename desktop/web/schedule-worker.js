// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the schedule program's library off the page's thread, one request at a time: its entry
// points wait on the browser's deflate streams, and two may not wait at once.
"use strict";
const texts = new TextDecoder();
const requests = [];
let ready = false;
let working = false;

var Module = {
  vdDeliver(kind, bytes) {
    if (kind === "csv" || kind === "xlsx") {
      postMessage({kind, bytes}, [bytes.buffer]);
    } else {
      postMessage({kind, text: texts.decode(bytes)});
    }
  },
  onRuntimeInitialized() {
    ready = true;
    next();
  },
};
importScripts("schedule-page.js");

async function handle(request) {
  switch (request.kind) {
    case "decimal":
      Module.ccall("vd_page_decimal_symbol", null, ["string"], [request.point]);
      break;
    case "run": {
      const data = Module._malloc(request.bytes.length || 1);
      Module.HEAPU8.set(request.bytes, data);
      try {
        await Module.ccall("vd_page_run", null, ["number", "number", "string", "string"],
                           [data, request.bytes.length, request.limit, request.decimal],
                           {async: true});
      } finally {
        Module._free(data);
      }
      break;
    }
    case "download":
      await Module.ccall("vd_page_download", null, ["number"], [request.workbook ? 1 : 0],
                         {async: true});
      break;
    case "book":
      Module.ccall("vd_page_book", null, ["number"], [request.row]);
      break;
  }
}

async function next() {
  if (!ready || working) return;
  working = true;
  while (requests.length > 0) {
    try {
      await handle(requests.shift());
    } catch (error) {
      postMessage({kind: "failure", text: `程序出错: ${error}`});
    }
  }
  working = false;
}

onmessage = ({data}) => {
  // A new file or new options make the runs still waiting pointless.
  if (data.kind === "run") {
    for (let i = requests.length - 1; i >= 0; --i) {
      if (requests[i].kind === "run") requests.splice(i, 1);
    }
  }
  requests.push(data);
  next();
};

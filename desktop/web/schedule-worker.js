// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the schedule program's library off the page's thread, one request at a time. The library
// asks for the deflate streams it wants, which the browser's CompressionStream and
// DecompressionStream do here before the library is called again; a workbook's sheet, too large
// to hand over whole, comes a piece at a time into one CompressionStream, whose output is kept
// here until the library says where it goes in the workbook. The messages' kinds and the
// streams' statuses are the program's own (schedule-messages.js).
"use strict";
importScripts("schedule-messages.js");
const texts = new TextDecoder();
const requests = [];
let wanted = [];
let pieces = [];
// The sheet's CompressionStream while its pieces come, and then its output, until written.
let sheet = null;
let kept = [];
let ready = false;
let working = false;
// The file of the last run: a row's number means a row of that file only.
let current = 0;
// The request being answered: a view's and its rows' answers carry what it asked, a book's its
// number.
let answering = {};

var Module = {
  vdDeliver(kind, bytes) {
    if (kind === PageAnswer.part || kind === PageAnswer.csv || kind === PageAnswer.xlsx) {
      postMessage({kind, bytes, file: current}, [bytes.buffer]);
    } else {
      postMessage({kind, text: texts.decode(bytes), file: current, view: answering.view,
                   first: answering.first, book: answering.book});
    }
  },
  vdWant(index, deflate, bytes, limit) {
    wanted.push({index, deflate, bytes, limit});
  },
  vdPieces(bytes, ended) {
    pieces.push({bytes, ended});
  },
  vdWriteKept() {
    for (const part of kept) postMessage({kind: PageAnswer.part, bytes: part, file: current}, [part.buffer]);
    kept = [];
  },
  onRuntimeInitialized() {
    ready = true;
    next();
  },
};
importScripts("schedule-page.js");

// An inflation stops as soon as it passes its limit, so a zip bomb never fills memory.
async function stream({deflate, bytes, limit}) {
  const reader = new Blob([bytes]).stream().pipeThrough(
    deflate ? new CompressionStream("deflate-raw") : new DecompressionStream("deflate-raw"))
    .getReader();
  const chunks = [];
  let total = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      total += value.length;
      if (!deflate && total > limit) {
        reader.cancel().catch(() => {});
        return {status: StreamStatus.TooLong, output: new Uint8Array(0)};
      }
    }
  } catch {
    return {status: StreamStatus.Damaged, output: new Uint8Array(0)};
  }
  const output = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    output.set(chunk, at);
    at += chunk.length;
  }
  return {status: StreamStatus.Done, output};
}

// The output is gathered as it comes in parts of a MiB, as the downloads are delivered.
function deflating() {
  const compression = new CompressionStream("deflate-raw");
  const writer = compression.writable.getWriter();
  const reader = compression.readable.getReader();
  const partBytes = 1 << 20;
  const output = (async () => {
    const parts = [];
    let part = new Uint8Array(partBytes);
    let used = 0;
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      for (let at = 0; at < value.length;) {
        const length = Math.min(value.length - at, partBytes - used);
        part.set(value.subarray(at, at + length), used);
        used += length;
        at += length;
        if (used === partBytes) {
          parts.push(part);
          part = new Uint8Array(partBytes);
          used = 0;
        }
      }
    }
    if (used > 0) parts.push(part.slice(0, used));
    return {status: StreamStatus.Done, parts, size};
  })().catch(() => ({status: StreamStatus.Damaged, parts: [], size: 0}));
  return {
    async add(bytes) {
      await writer.ready;
      writer.write(bytes).catch(() => {});
    },
    async end() {
      await writer.close().catch(() => {});
      return output;
    },
  };
}

async function deflatePieces() {
  for (const {bytes, ended} of pieces) {
    sheet ??= deflating();
    if (bytes.length > 0) await sheet.add(bytes);
    if (ended) {
      const {status, parts, size} = await sheet.end();
      sheet = null;
      kept = parts;
      Module.ccall("vd_page_pieces_kept", null, ["number", "number"], [status, size]);
    }
  }
  pieces = [];
}

// A failed allocation gives 0 once the heap may grow; writing there would overwrite the program.
function copyIn(bytes) {
  const data = Module._malloc(bytes.length || 1);
  if (!data) throw new Error("内存不足，文件太大");
  Module.HEAPU8.set(bytes, data);
  return data;
}

// Calls `entry` with `first` 1, then again with 0 for as long as it wants streams done.
async function call(entry, types, args) {
  for (let first = 1; ; first = 0) {
    wanted = [];
    pieces = [];
    const again = Module.ccall(entry, "number", [...types, "number"], [...args, first]);
    if (!again) return;
    await deflatePieces();
    for (const want of wanted) {
      const {status, output} = await stream(want);
      const data = copyIn(output);
      Module.ccall("vd_page_kept", null, ["number", "number", "number", "number"],
                   [want.index, status, data, output.length]);
      Module._free(data);
    }
  }
}

async function handle(request) {
  answering = {view: request.view, first: request.first, book: request.book};
  switch (request.kind) {
    case PageRequest.decimal:
      Module.ccall("vd_page_decimal_symbol", null, ["string"], [request.point]);
      break;
    case PageRequest.run: {
      current = request.file;
      const data = copyIn(request.bytes);
      try {
        await call("vd_page_run", ["number", "number", "string", "string"],
                   [data, request.bytes.length, request.limit, request.decimal]);
      } finally {
        Module._free(data);
      }
      break;
    }
    case PageRequest.view:
      if (request.file !== current) break;
      Module.ccall("vd_page_view", null, ["number", "number", "number"],
                   [request.filter, request.column, request.descending ? 1 : 0]);
      break;
    case PageRequest.rows:
      if (request.file !== current) break;
      Module.ccall("vd_page_rows", null, ["number", "number"], [request.first, request.count]);
      break;
    case PageRequest.download:
      sheet = null;
      kept = [];
      await call("vd_page_download", ["number"], [request.workbook ? 1 : 0]);
      break;
    case PageRequest.book: {
      // A row of a table that a new file's run has replaced since.
      if (request.row >= 0 && request.file !== current) break;
      const form = new TextEncoder().encode(request.form.join("\0"));
      const data = copyIn(form);
      try {
        Module.ccall("vd_page_book", null, ["number", "number", "number"],
                     [request.row, data, form.length]);
      } finally {
        Module._free(data);
      }
      break;
    }
  }
}

async function next() {
  if (!ready || working) return;
  working = true;
  while (requests.length > 0) {
    const request = requests.shift();
    try {
      await handle(request);
    } catch (error) {
      // A run that fails leaves no results; a download or a book that fails leaves them as they are.
      const kind = request.kind === PageRequest.run ? PageAnswer.failure : PageAnswer.refused;
      postMessage({kind, text: `程序出错: ${error.message ?? error}`, file: current});
    }
  }
  working = false;
}

// Rows asked for before a newer view or a scroll further are no longer in view.
const outdated = {
  [PageRequest.rows]: [PageRequest.rows],
  [PageRequest.view]: [PageRequest.rows, PageRequest.view],
};

onmessage = ({data}) => {
  for (let i = requests.length - 1; i >= 0; --i) {
    if (outdated[data.kind]?.includes(requests[i].kind)) requests.splice(i, 1);
  }
  // A new file or new options make the runs still waiting pointless. The new run takes the place
  // of the first of them, so that a download asked for after it still gets the newer results.
  const waiting = data.kind === PageRequest.run
    ? requests.findIndex((r) => r.kind === PageRequest.run) : -1;
  if (waiting < 0) {
    requests.push(data);
  } else {
    for (let i = requests.length - 1; i > waiting; --i) {
      if (requests[i].kind === PageRequest.run) requests.splice(i, 1);
    }
    requests[waiting] = data;
  }
  next();
};

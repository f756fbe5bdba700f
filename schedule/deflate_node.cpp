// SPDX-License-Identifier: GPL-3.0-or-later
// Raw deflate in WebAssembly under Node, by Node's own zlib: Emscripten's zlib is a port it
// fetches from the network. A page has no Node and gets no workbooks from here.
#include <emscripten.h>

#include <string>

#include "schedule/deflate.h"

namespace vd::schedule {
namespace {

// What the JavaScript side answers: the result's length, or one of these.
constexpr int Damaged = -1;
constexpr int NoZlib = -2;
constexpr int TooLong = -3;

// The result waits on the module until the caller has made room for it.
EM_JS(int, vd_zlib_run, (int deflate, const char* data, int size, double limit), {
  if (typeof require !== "function") return -2;
  const zlib = require("zlib");
  const input = HEAPU8.subarray(data, data + size);
  try {
    Module.vdZlibResult = deflate ? zlib.deflateRawSync(input, {level: 1})
                                  : zlib.inflateRawSync(input, {maxOutputLength: limit + 1});
  } catch (error) {
    return error.code === "ERR_BUFFER_TOO_LARGE" ? -3 : -1;
  }
  return Module.vdZlibResult.length;
});

EM_JS(void, vd_zlib_take, (char* out), {
  HEAPU8.set(Module.vdZlibResult, out);
  Module.vdZlibResult = null;
});

EM_JS(unsigned, vd_zlib_crc32, (const char* data, int size, unsigned crc), {
  const zlib = typeof require === "function" ? require("zlib") : null;
  const input = HEAPU8.subarray(data, data + size);
  if (zlib && zlib.crc32) return zlib.crc32(input, crc) >>> 0;
  let c = ~crc >>> 0;
  for (let i = 0; i < input.length; ++i) {
    c ^= input[i];
    for (let k = 0; k < 8; ++k) c = c & 1 ? (c >>> 1) ^ 0xEDB88320 : c >>> 1;
  }
  return ~c >>> 0;
});

std::string Run(bool deflate, std::string_view data, std::size_t limit) {
  const int length = vd_zlib_run(deflate ? 1 : 0, data.data(), static_cast<int>(data.size()),
                                 static_cast<double>(limit));
  if (length == NoZlib) throw TWorkbookError("这里不能解压工作簿");
  if (length == TooLong || (!deflate && static_cast<std::size_t>(length) > limit)) {
    throw TInflateLimitError();
  }
  if (length == Damaged) throw TWorkbookError("工作簿已损坏: 压缩数据有误");
  std::string out(static_cast<std::size_t>(length), '\0');
  vd_zlib_take(out.data());
  return out;
}

}  // namespace

struct TDeflater::TState {
  std::string pending;
};

TDeflater::TDeflater() : state_(std::make_unique<TState>()) {}
TDeflater::~TDeflater() = default;

void TDeflater::Add(std::string_view data) {
  state_->pending += data;
}

std::string TDeflater::Finish() {
  return Deflate(state_->pending);
}

std::string Inflate(std::string_view raw, std::size_t limit) {
  return Run(false, raw, limit);
}

std::string Deflate(std::string_view data) {
  return Run(true, data, 0);
}

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  return vd_zlib_crc32(data.data(), static_cast<int>(data.size()), crc);
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// Raw deflate in WebAssembly under Node, by Node's own zlib: Emscripten's zlib is a port it
// fetches from the network. The page has its own (deflate_browser.cpp).
#include <emscripten.h>

#include <string>

#include "schedule/formats/deflate.h"
#include "schedule/formats/deflate_whole.h"

namespace vd::schedule {
namespace {

// What the JavaScript side answers: the result's length, or one of these.
constexpr int Damaged = -1;
constexpr int NoZlib = -2;
constexpr int TooLong = -3;

// The result waits on the module until the caller has made room for it.
// JavaScript, which clang-format would format as C++.
// clang-format off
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
// clang-format on

// JavaScript, which clang-format would format as C++.
// clang-format off
EM_JS(void, vd_zlib_take, (char* out), {
  HEAPU8.set(Module.vdZlibResult, out);
  Module.vdZlibResult = null;
});
// clang-format on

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

void TDeflater::Finish(const std::function<void(std::uint64_t)>& sized, std::ostream& out) {
  const std::string deflated = Finish();
  sized(deflated.size());
  out.write(deflated.data(), static_cast<std::streamsize>(deflated.size()));
}

std::string WholeStream(bool deflate, std::string_view data, std::size_t limit) {
  const int length = vd_zlib_run(deflate ? 1 : 0, data.data(), static_cast<int>(data.size()),
                                 static_cast<double>(limit));
  if (length == NoZlib) throw EWorkbookError("这里不能解压工作簿");
  if (length == TooLong || (!deflate && static_cast<std::size_t>(length) > limit)) {
    throw EInflateLimit();
  }
  if (length == Damaged) throw EWorkbookError("工作簿已损坏: 压缩数据有误");
  std::string out(static_cast<std::size_t>(length), '\0');
  vd_zlib_take(out.data());
  return out;
}

}  // namespace vd::schedule

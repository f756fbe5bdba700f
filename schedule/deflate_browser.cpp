// SPDX-License-Identifier: GPL-3.0-or-later
// Raw deflate in a browser, by its own CompressionStream and DecompressionStream. Those answer
// only later, so the program built with this file is built with Asyncify and its entry points
// are called as asynchronous functions: the C++ waits where it would have called zlib.
#include <emscripten.h>

#include <string>

#include "schedule/deflate.h"
#include "schedule/deflate_whole.h"

namespace vd::schedule {
namespace {

// What the JavaScript side answers: the result's length, or one of these.
constexpr int Damaged = -1;
constexpr int TooLong = -3;

// Reading stops as soon as the output passes the limit, so a zip bomb never fills memory.
EM_ASYNC_JS(int, vd_stream_run, (int deflate, const char* data, int size, double limit), {
  const input = HEAPU8.slice(data, data + size);
  const stream = new Blob([input]).stream().pipeThrough(
      deflate ? new CompressionStream("deflate-raw") : new DecompressionStream("deflate-raw"));
  const reader = stream.getReader();
  const chunks = [];
  let total = 0;
  try {
    for (;;) {
      const next = await reader.read();
      if (next.done) break;
      chunks.push(next.value);
      total += next.value.length;
      if (!deflate && total > limit) {
        reader.cancel().catch(() => {});
        return -3;
      }
    }
  } catch (error) {
    return -1;
  }
  const result = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    result.set(chunk, at);
    at += chunk.length;
  }
  Module.vdStreamResult = result;
  return total;
});

EM_JS(void, vd_stream_take, (char* out), {
  HEAPU8.set(Module.vdStreamResult, out);
  Module.vdStreamResult = null;
});

}  // namespace

std::string WholeStream(bool deflate, std::string_view data, std::size_t limit) {
  const int length = vd_stream_run(deflate ? 1 : 0, data.data(), static_cast<int>(data.size()),
                                   static_cast<double>(limit));
  if (length == TooLong) throw TInflateLimitError();
  if (length == Damaged) throw TWorkbookError("工作簿已损坏: 压缩数据有误");
  std::string out(static_cast<std::size_t>(length), '\0');
  vd_stream_take(out.data());
  return out;
}

}  // namespace vd::schedule

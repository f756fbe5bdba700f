// SPDX-License-Identifier: GPL-3.0-or-later
// Raw deflate (RFC 1951, without a zlib or gzip wrapper), as zip entries hold it, and the zip's
// CRC-32. The interface is all a build needs to put another implementation behind it (zlib here).
//
//   Inflate(Deflate("abc"), 3) == "abc"
//   Inflate(Deflate("abcd"), 3)      throws EInflateLimit, having made at most 4 bytes
//   Inflate("\xFF\xFF", 100)         throws EWorkbookError ("工作簿已损坏: 压缩数据有误")
//   Crc32("123456789") == 0xCBF43926
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "schedule/formats/errors.h"

namespace vd::schedule {

// The data would inflate beyond the limit; the caller knows what that limit stood for.
class EInflateLimit : public EWorkbookError {
 public:
  EInflateLimit() : EWorkbookError("工作簿已损坏: 解压后的数据比记录的长") {}
};

// Throws EWorkbookError when the data is damaged or ends early, EInflateLimit as soon as
// the output would pass `limit` bytes. Data after the end of the deflate stream is ignored.
std::string Inflate(std::string_view raw, std::size_t limit);

// One deflate stream made of pieces as they come, so that a large part is never whole in
// memory: TDeflater d; d.Add("ab"); d.Add("c"); Inflate(d.Finish(), 3) == "abc".
class TDeflater {
 public:
  TDeflater();
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  void Add(std::string_view data);
  std::string Finish();
  // The same bytes written to `out`, their count told to `sized` first, so that a build may
  // write them from where they are kept rather than from here (the browser's, see
  // deflate_browser.h): Finish([&](std::uint64_t n) { header(n); }, out).
  void Finish(const std::function<void(std::uint64_t size)>& sized, std::ostream& out);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

std::string Deflate(std::string_view data);
// Continues `crc`, the CRC of what came before: Crc32("89", Crc32("1234567")) ==
// Crc32("123456789").
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "schedule/deflate.h"

namespace vd::schedule {
namespace {

// Negative window bits: raw deflate, no header or trailer.
constexpr int RawWindowBits = -MAX_WBITS;
// A sheet's XML is repetitive enough that the fastest level loses little against the default
// and is several times faster on a large schedule.
constexpr int Level = Z_BEST_SPEED;

// zlib counts in uInt: larger inputs go in pieces.
uInt Piece(std::size_t left) {
  return static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
}

[[noreturn]] void Damaged() {
  throw TWorkbookError("工作簿已损坏: 压缩数据有误");
}

}  // namespace

std::string Inflate(std::string_view raw, std::size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, RawWindowBits) != Z_OK) throw std::bad_alloc();
  struct TEnd {
    z_stream& stream;
    ~TEnd() { inflateEnd(&stream); }
  } end{stream};

  // Room for one byte past the limit, so that passing it is seen; grown as the data comes.
  const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
  std::string out;
  out.resize(std::min(most, std::max<std::size_t>(std::size_t{1} << 16, raw.size() * 4)));
  std::size_t made = 0;
  std::size_t read = 0;
  for (;;) {
    if (made == out.size()) out.resize(std::min(most, made * 2));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + read));
    stream.avail_in = Piece(raw.size() - read);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + made);
    stream.avail_out = Piece(out.size() - made);
    const uInt inBefore = stream.avail_in;
    const uInt outBefore = stream.avail_out;
    const int result = inflate(&stream, Z_NO_FLUSH);
    read += inBefore - stream.avail_in;
    made += outBefore - stream.avail_out;
    if (made > limit) throw TInflateLimitError();
    if (result == Z_STREAM_END) break;
    if (result == Z_BUF_ERROR && read == raw.size() && stream.avail_out > 0) Damaged();
    if (result != Z_OK && result != Z_BUF_ERROR) {
      if (result == Z_MEM_ERROR) throw std::bad_alloc();
      Damaged();
    }
  }
  out.resize(made);
  return out;
}

std::string Deflate(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, Level, Z_DEFLATED, RawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  struct TEnd {
    z_stream& stream;
    ~TEnd() { deflateEnd(&stream); }
  } end{stream};

  std::string out;
  out.resize(deflateBound(&stream, Piece(data.size())) + 64);
  std::size_t read = 0;
  std::size_t made = 0;
  for (;;) {
    if (made == out.size()) out.resize(out.size() * 2);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + read));
    stream.avail_in = Piece(data.size() - read);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + made);
    stream.avail_out = Piece(out.size() - made);
    const uInt inBefore = stream.avail_in;
    const uInt outBefore = stream.avail_out;
    const bool last = data.size() - read == inBefore;
    const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
    read += inBefore - stream.avail_in;
    made += outBefore - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
  }
  out.resize(made);
  return out;
}

std::uint32_t Crc32(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

}  // namespace vd::schedule

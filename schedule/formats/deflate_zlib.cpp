// SPDX-License-Identifier: GPL-3.0-or-later
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "schedule/formats/deflate.h"

namespace vd::schedule {
namespace {

// Negative window bits: raw deflate, no header or trailer.
constexpr int RawWindowBits = -MAX_WBITS;
// A sheet's XML is repetitive enough that the fastest level loses little against the default
// and is several times faster on a large schedule.
constexpr int Level = Z_BEST_SPEED;

// Deflate's longest match, 258 bytes, costs at least two bits: no stream inflates further.
constexpr std::size_t MaxRatio = 1032;

// zlib counts in uInt: larger inputs go in pieces.
uInt Piece(std::size_t left) {
  return static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
}

[[noreturn]] void Damaged() {
  throw EWorkbookError("工作簿已损坏: 压缩数据有误");
}

}  // namespace

std::string Inflate(std::string_view raw, std::size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, RawWindowBits) != Z_OK) throw std::bad_alloc();
  struct TEnd {
    z_stream& stream;
    ~TEnd() { inflateEnd(&stream); }
  } end{stream};

  // Room for one byte past the limit, so that passing it is seen, but never more than the raw
  // data could make: then a limit that is the size to expect is all reserved at once. The data
  // comes through a small piece that stays in the cache.
  const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
  const std::size_t possible = raw.size() > SIZE_MAX / (MaxRatio + 1)
                                   ? SIZE_MAX
                                   : raw.size() * MaxRatio + (std::size_t{1} << 10);
  std::string out;
  out.reserve(std::min(most, possible));
  std::string piece(std::size_t{1} << 16, '\0');
  std::size_t read = 0;
  for (;;) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + read));
    stream.avail_in = Piece(raw.size() - read);
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = Piece(std::min(piece.size(), most - out.size()));
    const uInt inBefore = stream.avail_in;
    const uInt outBefore = stream.avail_out;
    const int result = inflate(&stream, Z_NO_FLUSH);
    read += inBefore - stream.avail_in;
    out.append(piece.data(), outBefore - stream.avail_out);
    if (out.size() > limit) throw EInflateLimit();
    if (result == Z_STREAM_END) break;
    if (result == Z_BUF_ERROR && read == raw.size() && stream.avail_out > 0) Damaged();
    if (result != Z_OK && result != Z_BUF_ERROR) {
      if (result == Z_MEM_ERROR) throw std::bad_alloc();
      Damaged();
    }
  }
  return out;
}

struct TDeflater::TState {
  z_stream stream{};
  std::string out;
  std::size_t made = 0;

  // Until zlib has taken all the input it was given, or, when finishing, written the end.
  void Run(int flush) {
    for (;;) {
      if (out.size() - made < (std::size_t{1} << 12)) out.resize(out.size() * 2);
      stream.next_out = reinterpret_cast<Bytef*>(out.data() + made);
      stream.avail_out = Piece(out.size() - made);
      const uInt outBefore = stream.avail_out;
      const int result = deflate(&stream, flush);
      made += outBefore - stream.avail_out;
      if (result == Z_STREAM_END) return;
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
      if (flush == Z_NO_FLUSH && stream.avail_in == 0 && stream.avail_out > 0) return;
    }
  }
};

TDeflater::TDeflater() : state_(std::make_unique<TState>()) {
  if (deflateInit2(&state_->stream, Level, Z_DEFLATED, RawWindowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::bad_alloc();
  }
  state_->out.resize(std::size_t{1} << 16);
}

TDeflater::~TDeflater() {
  deflateEnd(&state_->stream);
}

void TDeflater::Add(std::string_view data) {
  while (!data.empty()) {
    const uInt piece = Piece(data.size());
    state_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    state_->stream.avail_in = piece;
    state_->Run(Z_NO_FLUSH);
    data.remove_prefix(piece);
  }
}

std::string TDeflater::Finish() {
  state_->stream.next_in = nullptr;
  state_->stream.avail_in = 0;
  state_->Run(Z_FINISH);
  state_->out.resize(state_->made);
  return std::move(state_->out);
}

void TDeflater::Finish(const std::function<void(std::uint64_t)>& sized, std::ostream& out) {
  const std::string deflated = Finish();
  sized(deflated.size());
  out.write(deflated.data(), static_cast<std::streamsize>(deflated.size()));
}

std::string Deflate(std::string_view data) {
  TDeflater deflater;
  deflater.Add(data);
  return deflater.Finish();
}

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/deflate_browser.h"

#include <map>
#include <optional>
#include <utility>

#include "schedule/formats/deflate.h"
#include "schedule/formats/deflate_whole.h"

namespace vd::schedule {
namespace {

// Results are found by direction (true for deflate), size and CRC-32, so kept results need not
// hold their inputs.
struct TKey {
  bool deflate;
  std::size_t size;
  std::uint32_t crc;
  auto operator<=>(const TKey&) const = default;
};

struct TKept {
  TStreamStatus status;
  std::string output;
};

// Only the size and status of the browser's deflate of the pieces are kept here; the bytes stay
// with the page.
struct TKeptPieces {
  TStreamStatus status;
  std::uint64_t size;
};

// All the state lives in one static instance; wanted and wantedKeys are parallel, and KeepStream's
// index points into both.
struct TStreams {
  std::map<TKey, TKept> kept;
  std::vector<TWantedStream> wanted;
  std::vector<TKey> wantedKeys;
  std::string pieces;
  std::optional<TKeptPieces> keptPieces;
};

std::function<void(std::ostream&)>& KeptWriter() {
  static std::function<void(std::ostream&)> write;
  return write;
}

TStreams& Streams() {
  static TStreams streams;
  return streams;
}

TKey KeyOf(bool deflate, std::string_view data) {
  return {deflate, data.size(), Crc32(data)};
}

// The linear scan asks for each distinct stream only once per run, however many times it is
// missed.
void Want(const TKey& key, bool deflate, std::string_view data, std::size_t limit) {
  TStreams& streams = Streams();
  for (const TKey& wanted : streams.wantedKeys) {
    if (wanted == key) return;
  }
  streams.wanted.push_back({deflate, std::string(data), limit});
  streams.wantedKeys.push_back(key);
}

// Deflate's stored blocks: the data as it is, at most 65535 bytes a block.
std::string StoredBlocks(std::string_view data) {
  constexpr std::size_t Block = 65535;
  std::string out;
  // A sheet's blocks take as much as the sheet: grown by doubling, they would take twice that.
  out.reserve(data.size() + 5 * (data.size() / Block + 1));
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(Block, data.size() - at);
    const bool last = at + length == data.size();
    out.push_back(last ? '\x01' : '\x00');
    for (const std::size_t value : {length, length ^ 0xFFFF}) {
      out.push_back(static_cast<char>(value & 0xFF));
      out.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    out.append(data.substr(at, length));
    at += length;
  } while (at < data.size());
  return out;
}

}  // namespace

// Kept results, wanted streams and pieces are all dropped; the writer set by WriteKeptPieces
// stays.
void ForgetStreams() {
  Streams() = {};
}

void WantInflation(std::string_view raw, std::size_t limit) {
  Want(KeyOf(false, raw), false, raw, limit);
}

const std::vector<TWantedStream>& Wanted() {
  return Streams().wanted;
}

void KeepStream(std::size_t index, TStreamStatus status, std::string output) {
  TStreams& streams = Streams();
  // at() throws std::out_of_range for an index past the wanted list; a second result for the same
  // stream replaces the first.
  streams.kept[streams.wantedKeys.at(index)] = {status, std::move(output)};
}

// Kept results stay, so the next run finds them.
void ForgetWanted() {
  Streams().wanted.clear();
  Streams().wantedKeys.clear();
}

std::size_t PieceBytes() {
  return Streams().pieces.size();
}

// The buffer is left empty, so the page takes each piece only once.
std::string TakePieces() {
  return std::exchange(Streams().pieces, {});
}

void KeepPieces(TStreamStatus status, std::uint64_t size) {
  Streams().keptPieces = TKeptPieces{status, size};
}

void WriteKeptPieces(std::function<void(std::ostream&)> writeKept) {
  KeptWriter() = std::move(writeKept);
}

struct TDeflater::TState {};

TDeflater::TDeflater() : state_(std::make_unique<TState>()) {}
TDeflater::~TDeflater() = default;

// Every deflater adds to the one shared buffer, and once KeepPieces has been called nothing more
// is gathered.
void TDeflater::Add(std::string_view data) {
  if (!Streams().keptPieces) Streams().pieces += data;
}

std::string TDeflater::Finish() {
  return Deflate(TakePieces());
}

void TDeflater::Finish(const std::function<void(std::uint64_t)>& sized, std::ostream& out) {
  // The optional is copied, so the later calls work on the status and size as they were at this
  // point.
  const std::optional<TKeptPieces> kept = Streams().keptPieces;
  if (!kept) {
    // The run that gives the pieces: what it writes is of no use.
    sized(0);
    return;
  }
  if (kept->status != TStreamStatus::Done || !KeptWriter()) {
    throw EWorkbookError("浏览器未能压缩工作表");
  }
  sized(kept->size);
  // Flushing first puts the archive's buffered bytes ahead of what the page's writer adds.
  out.flush();
  KeptWriter()(out);
}

// On a miss the stream is asked for; a deflate still succeeds as stored blocks, but an inflation
// cannot be done here and is reported as damage.
std::string WholeStream(bool deflate, std::string_view data, std::size_t limit) {
  const TKey key = KeyOf(deflate, data);
  const auto kept = Streams().kept.find(key);
  if (kept == Streams().kept.end()) {
    Want(key, deflate, data, limit);
    if (deflate) return StoredBlocks(data);
    throw EWorkbookError("工作簿已损坏: 压缩数据有误");
  }
  // The limit is checked before damage, so an oversized inflation is always reported as
  // EInflateLimit.
  if (kept->second.status == TStreamStatus::TooLong ||
      (!deflate && kept->second.output.size() > limit)) {
    throw EInflateLimit();
  }
  if (kept->second.status == TStreamStatus::Damaged) {
    // The browser could not compress it: stored blocks are as valid, only larger.
    if (deflate) return StoredBlocks(data);
    throw EWorkbookError("工作簿已损坏: 压缩数据有误");
  }
  return kept->second.output;
}

}  // namespace vd::schedule

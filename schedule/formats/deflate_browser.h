// SPDX-License-Identifier: GPL-3.0-or-later
// Raw deflate in a browser, whose CompressionStream and DecompressionStream answer only later:
// the page has them do the work before a run, and the run finds the results at hand.
// Inflate finds the data it was given, deflated as the browser inflated it beforehand (a miss
// is a damaged workbook); Deflate finds the browser's deflate of its data, or else gives the
// data in stored deflate blocks, valid though not smaller. Each miss is kept in Wanted() for the
// browser to do before the run is made again.
//
//   ForgetStreams(); run         -> Wanted() {inflate raw0 (limit 120), deflate sheet}
//   KeepStream(0, ...); KeepStream(1, ...); ForgetWanted(); run again -> Wanted() {}
// A TDeflater's stream (a sheet's XML) is too large to hand over whole: what it is given waits
// in Pieces() for the page to take as it grows and have the browser deflate, Finish ending them.
// The page keeps the browser's output itself and tells only its size; in the next run the
// deflater takes no more pieces, and its Finish(sized, out) writes the output by the page's
// writer, where the archive has it:
//   run a while; TakePieces() ... run to the end; TakePieces(); PiecesEnded()
//   KeepPieces(Done, 130000000); run again     -> writeKept(out) in place of the stream
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vd::schedule {

enum class TStreamStatus { Done, Damaged, TooLong };

struct TWantedStream {
  bool deflate = false;
  std::string input;
  std::size_t limit = 0;  // for an inflation: the most it may make
};

// Before the first run over new data: every result kept and wanted is dropped.
void ForgetStreams();
// Asks for an inflation now, before a run wants it: a workbook's parts, all at once.
void WantInflation(std::string_view raw, std::size_t limit);
const std::vector<TWantedStream>& Wanted();
// The browser's result for Wanted()[index].
void KeepStream(std::size_t index, TStreamStatus status, std::string output);
// Once every wanted stream is kept, before the run is made again.
void ForgetWanted();

std::size_t PieceBytes();
std::string TakePieces();
// Whether a deflater has finished since ForgetStreams(), its pieces all given.
bool PiecesEnded();
void KeepPieces(TStreamStatus status, std::uint64_t size);
// Set once: writes the kept output to the archive's stream, after what it holds.
void WriteKeptPieces(std::function<void(std::ostream& out)> writeKept);

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// Raw deflate in a browser, whose CompressionStream and DecompressionStream answer only later:
// the page has them do the work before a run, and the run finds the results at hand.
// Inflate finds the data it was given, deflated as the browser inflated it beforehand (a miss
// is a damaged workbook); Deflate finds the browser's deflate of its data, or else gives the
// data in stored deflate blocks, valid though not smaller. Each miss is kept in Wanted() for the
// browser to do before the run is made again.
//
//   ForgetStreams(); run         -> Wanted() {inflate raw0 (limit 120), deflate styles}
//   KeepStream(0, ...); KeepStream(1, ...); ForgetWanted(); run again -> Wanted() {}
// A TDeflater's stream, a sheet's XML, is too large to hand over whole: what it is given waits
// for the page to take, as it grows, for the browser to deflate as one stream. The page keeps the
// browser's output and tells only its size; the next run's deflater takes nothing, and its
// Finish(sized, out) has the page write that output where the archive has it:
//   ForgetStreams(); run a while; TakePieces() ...; run to the end; TakePieces()
//   KeepPieces(Done, 101606400); run again   -> sized(101606400), writeKept(out)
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

// What a deflater was given and the page has not yet taken.
std::size_t PieceBytes();
std::string TakePieces();
// The browser's deflate of all the pieces, `size` bytes, which the page keeps.
void KeepPieces(TStreamStatus status, std::uint64_t size);
// How the page writes what it keeps to the archive's stream, after what that stream holds.
void WriteKeptPieces(std::function<void(std::ostream& out)> writeKept);

}  // namespace vd::schedule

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
#pragma once

#include <cstddef>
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

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation book of a whole schedule: every row's sheet (CircuitSheet, book.h) but the
// empty ones', in the order of the rows, collected by a sink of the run or of a kept run's
// replay; and the HTML document that prints those sheets alone, from any browser.
//
//   std::string sheets;
//   RunSchedule(in, [&](const TInputForm&) { return BookSink(options, sheets); }, log, {});
//       sheets == CircuitSheet(header, row1, 2, options) + CircuitSheet(header, row2, 3, options)
//   BookDocument(sheets, "电压降计算书", css)
//       "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">…"
//       "<title>电压降计算书</title>\n<style>\ncss</style>…<body>\nsheets</body>\n</html>\n"
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "schedule/engine/book.h"
#include "schedule/engine/schedule.h"

namespace vd::schedule {

// Appends to `sheets`, which must outlive the sink, as each row's record ends.
std::unique_ptr<IRecordSink> BookSink(const TBookOptions& options, std::string& sheets);

// `title` is text, escaped here; `css` goes into the <style> as it is.
std::string BookDocument(std::string_view sheets, std::string_view title, std::string_view css);

}  // namespace vd::schedule

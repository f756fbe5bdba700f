// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule's rows in a workbook (.xlsx): read from its first visible worksheet, or the one
// named, and written as one worksheet whose rows down to the header stay in view, the drops in
// the window's colours (green below the limit, red at or above it).
//
//   LooksLikeWorkbook("PK\x03\x04")                    a zip container or an old compound file,
//                                                     whatever the file's name
// The workbook keeps the input's numbers as numbers with their formats, the results' numbers as
// numbers that show the CSV's texts ("3.49%" is 0.0349 in "0.00%"), and the input's merges.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/engine/schedule.h"
#include "schedule/formats/xlsx.h"

namespace vd::schedule {

bool LooksLikeWorkbook(std::string_view firstBytes);

std::unique_ptr<IRecordSink> WorkbookSink(std::ostream& out);

// Where the results go, as voltage-drop-schedule writes them: a workbook, or CSV in the input's
// own form (its encoding and delimiter, ',' after a workbook's rows). UTF-8 gets a byte-order
// mark when the input had one or the CSV goes to a file, as spreadsheets need it to read UTF-8.
struct TOutputChoice {
  bool toFile = true;
  bool workbook = false;
  std::optional<TOutputEncoding> encoding;  // instead of the input's
  std::optional<char> delimiter;            // for a workbook's rows written as CSV
};
TSinkFactory OutputSink(std::ostream& out, const TOutputChoice& choice);

// A schedule of either form, told by its first bytes whatever its name: `head` holds them (four
// are enough) and `rest` what follows. A workbook is read whole, at most 256 MiB, from its first
// sheet or the one named; CSV is read as a stream. Throws as RunSchedule and ReadWorkbook do.
TScheduleSummary RunAnySchedule(std::string_view head, std::istream& rest,
                                std::string_view sheetName, const TSinkFactory& sink,
                                std::ostream& log, const TScheduleOptions& options);

}  // namespace vd::schedule

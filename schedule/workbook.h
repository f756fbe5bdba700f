// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule's rows in a workbook (.xlsx): read from its first worksheet, or the one named, and
// written as one worksheet whose header row stays in view, the four results in the window's
// colours (green below the limit, red at or above it).
//
//   LooksLikeWorkbook("PK\x03\x04")                    a zip container, whatever the file's name
//   ReadWorkbookRows(bytes, "", ".")                  every row from the sheet's first, as the
//                                                     cells show in the General format
//   ReadWorkbookRows("not a zip", "", ".")            throws TWorkbookError "不是 .xlsx 工作簿"
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/schedule.h"
#include "schedule/xlsx.h"

namespace vd::schedule {

bool LooksLikeWorkbook(std::string_view firstBytes);

std::vector<std::vector<std::string>> ReadWorkbookRows(std::string_view bytes,
                                                       std::string_view sheetName,
                                                       std::string_view decimalSymbol);

std::unique_ptr<TRecordSink> WorkbookSink(std::ostream& out);

}  // namespace vd::schedule

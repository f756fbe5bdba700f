// SPDX-License-Identifier: GPL-3.0-or-later
// A schedule as an office keeps it, made by the program's own writer: a title merged across the
// six columns, a Chinese header, 高压钠灯 merged down over WL1 and WL2, the lengths and loads in
// the format "0", the limits 3 % and 5 % in "0%".
#pragma once

#include <sstream>
#include <string>

#include "schedule/formats/xlsx.h"

namespace vd::schedule {

inline std::string OfficeWorkbook() {
  TWorkbookWriter book("配电回路");
  const int whole = book.NumberFormat("0");
  const int percent = book.NumberFormat("0%");
  book.Text("XX工程照明配电回路表");
  book.EndRow();
  for (const char* name : {"回路", "灯具类型", "导线截面", "线路长度", "计算负荷", "允许压降"}) {
    book.Text(name);
  }
  book.EndRow();
  for (const char* limit : {"0.03", "0.05"}) {
    book.Text(limit[3] == '3' ? "WL1" : "WL2");
    book.Text(limit[3] == '3' ? "高压钠灯" : "");
    book.Number("2.5");
    book.Number("100", whole);
    book.Number("1000", whole);
    book.Number(limit, percent);
    book.EndRow();
  }
  book.Merge({.firstRow = 1, .firstColumn = 1, .lastRow = 1, .lastColumn = 6});
  book.Merge({.firstRow = 3, .firstColumn = 2, .lastRow = 4, .lastColumn = 2});
  std::ostringstream bytes;
  book.Finish(bytes);
  return bytes.str();
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// TEMPORARY STUB
#pragma once
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
namespace vd::schedule {
class TWorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
bool LooksLikeZip(std::string_view firstBytes);
// What ReadWorkbook returns: the sheet's name and its rows, each row a list of cell texts.
struct TSheetRows {
  std::string sheetName;
  std::vector<std::vector<std::string>> rows;
};
TSheetRows ReadWorkbook(std::string_view bytes, std::string_view sheetName, std::string_view decimalSymbol);
// The three fills a written cell can take.
enum class TCellStyle { Plain, Green, Red };
// Takes cells row by row: Text adds one cell to the current row, EndRow closes the row, and Finish
// writes the result to out.
class TWorkbookWriter {
 public:
  explicit TWorkbookWriter(std::string sheetName);
  void Text(std::string_view utf8, TCellStyle style);
  void EndRow();
  void Finish(std::ostream& out);
};
}

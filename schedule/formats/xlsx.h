// SPDX-License-Identifier: GPL-3.0-or-later
// Excel workbooks (.xlsx, Office Open XML) as the schedule reads and writes them.
//
// Reading gives one worksheet's cells as Excel shows them in the General format:
//   a text cell (shared, inline with its runs, a formula's text) as it stands, _xHHHH_ decoded;
//   a number (a formula's cached value too) in its shortest form within 15 significant digits,
//   with the decimal symbol: 0.44 "0.44", 100 "100", 0.30000000000000004 "0.3",
//   1E+20 "1E+20", 0.00001 "1E-05", 0.0001 "0.0001", 123456789012345 "123456789012345";
//   whatever its number format, but for a percentage: its value times 100, exactly, in that
//   form, with "%": 0.03 in "0%" "3%", 0.035 in "0.0%" "3.5%", 1 "100%";
//   TRUE / FALSE, an error as its text ("#DIV/0!"), an empty cell as "".
// Every cell of a merged range reads as its top-left one, its text and its number.
// Rows run from row 1 to the last row with a cell that shows something; row k of `rows` is the
// sheet's row k+1, a missing row is {}, a missing cell "", and a row ends at its last cell that
// shows something. At most MaxCells cells (those filled in included; a merged range's cells
// count once more, and again where they copy a number) and MaxWorkbookBytes of text.
// Errors are EWorkbookError with a message for the user, naming the sheet where it is at fault:
//   "不是 .xlsx 工作簿"  "工作簿已损坏: 条目 'xl/worksheets/sheet1.xml' 的校验和不符"
//   "工作簿解压后超过 256 MiB"  "工作簿中没有名为 '汇总' 的工作表"  "工作簿中没有可见的工作表"
//   "工作簿已损坏: 工作表 '汇总' 中的合并单元格 'B2:' 有误"
//   "这是 OpenDocument 表格（.ods），不是 .xlsx：请在 Excel 或 WPS 中另存为 .xlsx 或 CSV"
//
// Writing makes one worksheet with its first row frozen, texts as inline strings (green or red
// where asked), numbers as numbers in the number format asked; the sheet's XML is deflated as the
// rows come, and only that, the formats and the merges are kept until Finish():
//   TWorkbookWriter book("results");
//   book.Text("circuit"); book.Text("cu_1ph"); book.EndRow();
//   const int percent = book.NumberFormat("0.00%");
//   book.Text("WL1"); book.Number("0.0349", percent, TCellStyle::Green); book.EndRow();
//   book.Merge({.firstRow = 1, .firstColumn = 1, .lastRow = 1, .lastColumn = 2});
//   book.Finish(file);
// A workbook of texts and General numbers alone is written as it was before formats and merges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schedule/formats/deflate.h"
#include "schedule/formats/errors.h"
#include "schedule/formats/markup.h"

namespace vd::schedule {

// Excel's own limits, which the writer keeps too.
inline constexpr long long MaxSheetRows = 1 << 20;
inline constexpr long long MaxSheetColumns = 1 << 14;
inline constexpr std::size_t MaxCellUnits = 32767;  // UTF-16 units of one cell's text
inline constexpr std::size_t MaxCells = std::size_t{1} << 23;

// The namespaces of a sheet's and a workbook's elements and of their relationships' ids, as
// Excel writes them (the reader also takes those of the Strict form).
inline constexpr std::string_view MainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view RelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The archive signatures of a zip with entries and of an empty one.
bool LooksLikeZip(std::string_view firstBytes);
// A zip, or the first four bytes of an OLE2 compound file's signature (D0 CF 11 E0: Excel
// 97-2003, WPS, an encrypted workbook), which ReadWorkbook refuses with what to do about it:
//   LooksLikeSpreadsheet("PK\x03\x04") and LooksLikeSpreadsheet("\xD0\xCF\x11\xE0") hold.
bool LooksLikeSpreadsheet(std::string_view firstBytes);

// Cells shown as one: rows and columns from 1, "B2:B3" is {2, 2, 3, 2}.
struct TCellRange {
  long long firstRow = 0;
  long long firstColumn = 0;
  long long lastRow = 0;
  long long lastColumn = 0;
};

// A cell that holds a number: its column (from 0), its value as the file stores it ("0.03"),
// and its number format, an index into TSheetRows::formats.
struct TSheetNumber {
  std::size_t column = 0;
  std::string stored;
  std::size_t format = 0;
};

struct TSheetRows {
  std::string sheetName;
  std::vector<std::vector<std::string>> rows;
  // For each row of `rows`, its number cells in the order of their columns; a row past the end
  // of `numbers` has none.
  std::vector<std::vector<TSheetNumber>> numbers;
  // The number formats' codes as the workbook has them ("0%", "0.00"), each once, those of
  // the number cells; formats[0] is "General", which a cell without a style has.
  std::vector<std::string> formats{"General"};
  // As the sheet gives them, the smaller row and column first.
  std::vector<TCellRange> merges;
};

// An empty sheetName takes the first visible worksheet in the workbook's order; a name is
// matched exactly, else without regard to ASCII case, as Excel matches sheet names, and a
// hidden sheet so named is read.
TSheetRows ReadWorkbook(std::string_view bytes, std::string_view sheetName,
                        std::string_view decimalSymbol);

// A stored number as General shows it; a text that is no finite number comes back as it is.
std::string GeneralNumberText(std::string_view stored, std::string_view decimalSymbol);

enum class TCellStyle { Plain, Green, Red };

class TWorkbookWriter {
 public:
  // A name Excel would refuse has its characters : \ / ? * [ ] replaced by '_' and is cut to
  // 31 characters; an empty one becomes "Sheet1".
  explicit TWorkbookWriter(std::string sheetName);

  // Exactly this text, cut to MaxCellUnits, as Excel refuses a longer one; invalid UTF-8 is
  // repaired (U+FFFD). An empty text leaves the cell out.
  void Text(std::string_view utf8, TCellStyle style = TCellStyle::Plain);
  // The handle of a number format for Number, by its code ("0.00%"); 0 is General, as is an
  // empty code. The same code gives the same handle. A code of Excel's built-in formats ("0",
  // "0.00", "#,##0.00", "0%", "0.00%", "@" ...) is written as Excel's own id, any other code as
  // it is, invalid UTF-8 repaired.
  int NumberFormat(std::string_view code);
  // A number as XML Schema writes a double, e.g. "100", "-12.5" or "1E-05"; the caller ensures
  // the form. Empty leaves the cell out. The format is a handle that NumberFormat gave.
  void Number(std::string_view plainDecimal, int format = 0, TCellStyle style = TCellStyle::Plain);
  // Cells that Excel shows as one; given before Finish. Rows and columns count from 1; a range
  // given bottom-up or right to left is the same range. A range of one cell is left out, and so
  // is one that overlaps another, which Excel would take for a damaged workbook: of two, the one
  // that starts higher up stays, the one given first where they start on the same row. A range past
  // MaxSheetRows or MaxSheetColumns throws EWorkbookError as a cell there would.
  void Merge(const TCellRange& range);
  // The rows that stay in view, 1 unless told: a header below a title keeps its title with it.
  // Told before the sheet's first 256 KiB are written, else the first row stays.
  void FreezeRows(long long rows);
  // The cells and rows throw EWorkbookError past MaxSheetColumns and MaxSheetRows.
  void EndRow();
  // Writes the whole workbook; throws EStreamError when the stream cannot take it.
  void Finish(std::ostream& out);

 private:
  // The cell's name, its row started where it is the first.
  void StartCell();
  void Flush();
  // The xf of a number format in a colour, made on first use.
  int CellFormat(int format, TCellStyle style);
  std::string StylesPart() const;
  void AppendMerges();

  std::string sheetName_;
  std::string sheet_;        // the sheet's XML not yet deflated
  std::size_t viewsAt_ = 0;  // where the sheet's views go in it, until its first flush
  bool viewsWritten_ = false;
  long long frozenRows_ = 1;
  TMarkupWriter xml_;
  TDeflater deflater_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
  long long row_ = 1;
  int column_ = 0;
  bool rowOpen_ = false;
  // Custom formats' codes, the first of id 164.
  std::vector<std::string> customFormats_;
  std::map<std::string, int, std::less<>> customIds_;
  // By number format id: whether it is a handle given, and its xf in each TCellStyle (0 none).
  struct TFormatUse {
    bool given = false;
    int cellFormats[3] = {0, 0, 0};
  };
  std::vector<TFormatUse> formatUses_;
  // The xfs past the first three, each a number format id and a TCellStyle.
  std::vector<std::pair<int, TCellStyle>> cellFormats_;
  std::vector<TCellRange> merges_;
};

}  // namespace vd::schedule

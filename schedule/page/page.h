// SPDX-License-Identifier: GPL-3.0-or-later
// A schedule as the web page shows it: one run over a file's bytes, CSV or workbook, kept so
// that the results can be shown, downloaded in either form and put in a calculation book. The
// reading, computing and writing are the program's own, so the downloads are what
// `voltage-drop-schedule FILE -o results.csv` (or `-o results.xlsx`) writes with the same
// --limit and --decimal-symbol.
//
//   TSchedulePage page(bytes, {.limit = "5", .decimalSymbol = "."});
//   page.Summary()      {.circuits = 3, .overLimit = 1, .rowsWithErrors = 1, .form = "GB18030"}
//   page.TableHtml()    a <table> with the header and an empty <tbody>
//   page.TableRows(0, 100)  the first 100 rows' <tr>, one line each: the record's line, its
//                       fields, the drops marked vd-ok/vd-high, a row's error as the program
//                       reports it ("第 4 行: 线路长度未知！"), a button for its calculation book
//   page.Csv()          the CSV in the input's encoding and delimiter, a UTF-8 file with its mark
//   TSchedulePage(bytes, {.limit = "五"})  throws EUnusableSchedule "允许压降需要一个数字…"
//   TSchedulePage("", {})                  throws EUnusableSchedule "输入是空的，没有表头"
// A damaged workbook throws EWorkbookError; both carry the program's message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schedule/engine/book.h"
#include "schedule/engine/schedule.h"

namespace vd::schedule {

struct TPageOptions {
  std::string limit = "5";  // percent, read as the program reads --limit
  std::string decimalSymbol = ".";
};

struct TPageSummary {
  long long circuits = 0;  // rows computed or refused; empty rows are not circuits
  long long overLimit = 0;
  long long rowsWithErrors = 0;
  std::string form;                // "UTF-8", "UTF-8 (BOM)", "GB18030" or "Excel 工作簿"
  std::vector<std::string> notes;  // what the program says of the header: unused columns
};

class TSchedulePage {
 public:
  // `progress` is called now and then with the rows done so far.
  TSchedulePage(std::string_view bytes, const TPageOptions& options,
                const std::function<void(long long rows)>& progress = {});

  const TPageSummary& Summary() const { return summary_; }
  std::string TableHtml() const;
  std::string TableRows(std::size_t first, std::size_t count) const;
  std::size_t Rows() const { return records_.size() - header_ - 1; }
  std::string Csv() const;
  std::string Workbook() const;
  // The calculation book of one row (0 the first after the header), or of every row but the
  // empty ones: CircuitSheet's sheets, with the title block and basis that the designer filled
  // in. The limit's source is the default while the limit is the default's text, "5".
  std::string Book(std::size_t row, const TTitleBlock& title = {},
                   std::string_view basis = {}) const;
  std::string Book(const TTitleBlock& title = {}, std::string_view basis = {}) const;

 private:
  struct TNumber {
    std::size_t column;
    std::string value;
    std::string format;
  };
  struct TRecord {
    long long line = 0;
    std::vector<std::string> fields;
    std::vector<std::optional<TDropVerdict>> marks;
    std::vector<TNumber> numbers;                                 // the fields that are numbers
    std::vector<std::pair<std::size_t, std::string>> inputBytes;  // the fields that were no text
    std::string message;  // what the program reported of the row
  };
  class TKeeper;

  void Replay(IRecordSink& sink) const;
  TBookOptions BookOptions(const TTitleBlock& title, std::string_view basis) const;
  const TRecord& Header() const { return records_[header_]; }

  float limit_ = 0;
  TLimitSource limitSource_ = TLimitSource::Default;
  std::string decimalSymbol_;
  TInputForm form_;
  std::vector<TRecord> records_;  // the records above the header, the header, the rows
  std::size_t header_ = 0;
  std::vector<TCellRange> merges_;
  std::optional<std::size_t> errorColumn_;
  TPageSummary summary_;
};

}  // namespace vd::schedule

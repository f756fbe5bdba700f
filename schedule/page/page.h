// SPDX-License-Identifier: GPL-3.0-or-later
// A schedule as the web page shows it: one run over a file's bytes, CSV or workbook, kept so
// that the results can be shown, downloaded in either form and put in a calculation book. The
// reading, computing and writing are the program's own, so the downloads are what
// `voltage-drop-schedule FILE -o results.csv` (or `-o results.xlsx`) writes with the same
// --limit and --decimal-symbol.
//
//   TSchedulePage page(bytes, {.limit = "5", .decimalSymbol = "."});
//   page.Summary()      {.circuits = 3, .overLimit = 1, .rowsWithErrors = 1, .form = "GB18030"}
//   page.TableHtml()    a <table> with the header and an empty <tbody>: the line (行), the
//                       file's own columns, then the results under a case each (本回路 where
//                       the rows give their own, 铜芯 单相 …) over 压降, 判定, 最小截面, 最长线路,
//                       and 错误; each heading a sort button of its column's number
//   page.SetView({.filter = TRowFilter::OverLimit, .column = 7, .descending = true})
//                       the rows over the limit by the 8th column shown, highest first: 1
//   page.TableRows(0, 100)  the view's first 100 rows' <tr>, one line each: the record's line,
//                       its fields, the drops and verdicts marked vd-ok/vd-high (合格, 超限), a
//                       row's error as the program reports it ("第 4 行: 线路长度未知！"), a
//                       button for its calculation book, data-row its row in the file
//   page.Csv()          the CSV in the input's encoding and delimiter, a UTF-8 file with its mark
//   page.Csv(deliver, 1 << 20)  the same, handed over a MiB at a time; so is Workbook's
//   TSchedulePage(bytes, {.limit = "五"})  throws EUnusableSchedule "允许压降需要一个数字…"
//   TSchedulePage("", {})                  throws EUnusableSchedule "输入是空的，没有表头"
// A damaged workbook throws EWorkbookError; both carry the program's message.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

// Which rows the table shows: every one, those over the limit as the summary counts them, or
// those with an error.
enum class TRowFilter { All, OverLimit, Errors };

// Rows in the order of a column of the table (0 the line, which is the file's order); a number
// ("3.49%", "1,5" in the comma symbol) as a number, before texts; empty cells last either way,
// and rows of the same value in the file's order.
struct TTableView {
  TRowFilter filter = TRowFilter::All;
  std::size_t column = 0;
  bool descending = false;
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
  // A workbook written some rows at a time, for a page whose deflate answers only between
  // them: each Step writes rows until `pause` holds after one, and is false once the workbook
  // is written whole.
  //   const auto steps = page.WorkbookSteps(deliver, 1 << 20);
  //   while (steps->Step([] { return PieceBytes() >= (1 << 20); })) hand TakePieces() over;
  class TWorkbookSteps {
   public:
    ~TWorkbookSteps();
    bool Step(const std::function<bool()>& pause);

   private:
    friend class TSchedulePage;
    struct TState;
    explicit TWorkbookSteps(std::unique_ptr<TState> state);
    std::unique_ptr<TState> state_;
  };

  // `progress` is called now and then with the rows done so far.
  TSchedulePage(std::string_view bytes, const TPageOptions& options,
                const std::function<void(long long rows)>& progress = {});

  const TPageSummary& Summary() const { return summary_; }
  std::string TableHtml() const;
  // The rows in view after it: a column past the table's last is the line's.
  std::size_t SetView(const TTableView& view);
  std::size_t RowsInView() const { return order_ ? order_->size() : Rows(); }
  std::string TableRows(std::size_t first, std::size_t count) const;
  std::size_t Rows() const { return at_.size() - header_ - 1; }
  std::string Csv() const;
  void Csv(const std::function<void(std::string_view part)>& deliver, std::size_t partBytes) const;
  std::string Workbook() const;
  void Workbook(const std::function<void(std::string_view part)>& deliver,
                std::size_t partBytes) const;
  // The page outlives what it returns.
  std::unique_ptr<TWorkbookSteps> WorkbookSteps(std::function<void(std::string_view part)> deliver,
                                                std::size_t partBytes) const;
  // The calculation book of one row (0 the first after the header), or of every row but the
  // empty ones: CircuitSheet's sheets, with the title block and basis that the designer filled
  // in. The limit's source is the default while the limit is the default's text, "5".
  std::string Book(std::size_t row, const TTitleBlock& title = {},
                   std::string_view basis = {}) const;
  std::string Book(const TTitleBlock& title = {}, std::string_view basis = {}) const;

 private:
  // A record as kept: its texts point into the store.
  struct TRecord {
    long long line = 0;
    std::string_view message;  // what the program reported of the row
    std::vector<TField> fields;
  };
  // Where a record starts in the store.
  struct TAt {
    std::uint32_t chunk;
    std::uint32_t offset;
  };
  enum TRowFlags : std::uint8_t { OverLimitRow = 1, ErrorRow = 2 };
  class TKeeper;

  // The table's heading over a case's results.
  struct TGroup {
    std::string_view name;
    std::vector<TResultKind> kinds;
  };

  void Keep(std::string_view head, std::string_view fields);
  void Read(std::size_t record, TRecord& out) const;
  void ReadField(const char*& at, TField& field) const;
  std::vector<std::string> Texts(std::size_t record) const;
  void Replay(IRecordSink& sink) const;
  void ReplayRecord(IRecordSink& sink, std::size_t r, TRecord& record) const;
  void EndReplay(IRecordSink& sink) const;
  TBookOptions BookOptions(const TTitleBlock& title, std::string_view basis) const;
  bool IsVerdict(std::size_t k) const { return k < verdictOf_.size() && verdictOf_[k]; }
  // The mark of a field: a verdict's that of its drop.
  std::optional<TDropVerdict> CellMark(const TRecord& record, std::size_t k) const;
  void AppendRow(std::string& html, std::size_t row, TRecord& record) const;

  float limit_ = 0;
  TLimitSource limitSource_ = TLimitSource::Default;
  std::string decimalSymbol_;
  TInputForm form_;
  // The records above the header, the header, the rows, each as its line, its message, its
  // fields with their marks, numbers and input bytes, packed one after another in chunks.
  std::vector<std::string> chunks_;
  std::vector<TAt> at_;
  std::vector<std::uint8_t> flags_;  // of each row, TRowFlags
  std::deque<std::string> formats_;  // the numbers' formats, each once
  std::deque<std::string> repeats_;  // fields with numbers, each once, as the store packs them
  std::size_t header_ = 0;
  std::vector<std::string> headerTexts_;
  std::vector<TCellRange> merges_;
  std::optional<std::size_t> errorColumn_;
  // The table's columns: each a field of the record, after the line.
  std::vector<std::size_t> shown_;
  // The verdict's drop column of each field, for the verdicts' colours.
  std::vector<std::optional<std::size_t>> verdictOf_;
  std::size_t inputColumns_ = 0;  // the first of shown_, under the file's own headings
  std::vector<TGroup> groups_;    // the next of shown_, then the error's
  std::optional<std::size_t> circuitColumn_;
  std::optional<std::vector<std::uint32_t>> order_;  // the view's rows, when not all in order
  TPageSummary summary_;
};

}  // namespace vd::schedule

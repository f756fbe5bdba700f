// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/page/page.h"

#include <algorithm>
#include <sstream>

#include "core/failures.h"
#include "schedule/engine/book.h"
#include "schedule/engine/book_document.h"
#include "schedule/engine/circuit.h"
#include "schedule/engine/header.h"
#include "schedule/engine/names.h"
#include "schedule/engine/workbook.h"
#include "schedule/formats/markup.h"
#include "text/decimal_symbol.h"

namespace vd::schedule {
namespace {

std::string FormName(const TInputForm& form) {
  if (form.workbook) return "Excel 工作簿";
  if (form.encoding == TEncoding::Gb18030) return "GB18030";
  return form.byteOrderMark ? "UTF-8 (BOM)" : "UTF-8";
}

float PageLimit(const TPageOptions& options) {
  try {
    return ReadLimit(options.limit, options.decimalSymbol);
  } catch (const Exception&) {
    throw EUnusableSchedule("允许压降需要一个数字（百分数），而不是 '" + Quotable(options.limit) +
                            "'");
  }
}

std::string CheckedDecimalSymbol(const std::string& symbol) {
  if (!text::IsDecimalSymbol(symbol)) {
    throw EUnusableSchedule("小数点需要一个能分隔小数的字符，而不是 '" + Quotable(symbol) + "'");
  }
  return symbol;
}

}  // namespace

// Keeps every record as the sink of a run receives it, with what the run reported of it.
class TSchedulePage::TKeeper : public IRecordSink {
 public:
  TKeeper(TSchedulePage& page) : page_(page) {}
  void Note(std::string_view note) override { page_.summary_.notes.emplace_back(note); }
  void StartRecord(long long line, TRecordKind kind) override {
    if (kind == TRecordKind::Header) page_.header_ = page_.records_.size();
    page_.records_.emplace_back();
    page_.records_.back().line = line;
  }
  void RowError(std::string_view message) override { page_.records_.back().message = message; }
  void Field(const TField& field) override {
    TRecord& record = page_.records_.back();
    const std::size_t k = record.fields.size();
    record.fields.emplace_back(field.text);
    record.marks.push_back(field.verdict);
    if (field.number) {
      record.numbers.push_back(
          {k, std::string(field.number->value), std::string(field.number->format)});
    }
    if (field.inputBytes) record.inputBytes.emplace_back(k, *field.inputBytes);
  }
  void EndRecord() override {}
  bool WritesNumbers() const override { return true; }
  void Merge(const TCellRange& range) override { page_.merges_.push_back(range); }
  void Finish() override {}

 private:
  TSchedulePage& page_;
};

TSchedulePage::TSchedulePage(std::string_view bytes, const TPageOptions& options,
                             const std::function<void(long long)>& progress)
    : limit_(PageLimit(options)),
      limitSource_(options.limit == TPageOptions{}.limit ? TLimitSource::Default
                                                         : TLimitSource::Page),
      decimalSymbol_(CheckedDecimalSymbol(options.decimalSymbol)) {
  // What the run logs reaches the page through the sink.
  std::ostream unread(nullptr);
  std::istringstream nothing;
  const TSinkFactory keep = [this](const TInputForm& form) {
    form_ = form;
    return std::make_unique<TKeeper>(*this);
  };
  TScheduleOptions runOptions;
  runOptions.decimalSymbol = decimalSymbol_;
  runOptions.limit = limit_;
  runOptions.progress = progress;
  const TScheduleSummary run = RunAnySchedule(bytes, nothing, "", keep, unread, runOptions);

  errorColumn_ = ReadHeader(Header().fields).ColumnOf("error");
  summary_.circuits = run.rows;
  summary_.rowsWithErrors = run.rowsWithErrors;
  summary_.overLimit = run.overLimit;
  summary_.form = FormName(form_);
}

void TSchedulePage::Replay(IRecordSink& sink) const {
  const bool numbers = sink.WritesNumbers();
  for (std::size_t r = 0; r < records_.size(); ++r) {
    const TRecord& record = records_[r];
    sink.StartRecord(record.line, r < header_    ? TRecordKind::Above
                                  : r == header_ ? TRecordKind::Header
                                                 : TRecordKind::Row);
    auto number = record.numbers.begin();
    auto bytes = record.inputBytes.begin();
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
      TField field{.text = record.fields[k], .verdict = record.marks[k]};
      if (number != record.numbers.end() && number->column == k) {
        if (numbers) field.number = TCellNumber{.value = number->value, .format = number->format};
        ++number;
      }
      if (bytes != record.inputBytes.end() && bytes->first == k) {
        field.inputBytes = bytes->second;
        ++bytes;
      }
      sink.Field(field);
    }
    sink.EndRecord();
  }
  for (const TCellRange& merge : merges_) sink.Merge(merge);
  sink.Finish();
}

std::string TSchedulePage::Csv() const {
  std::ostringstream out;
  Replay(*OutputSink(out, TOutputChoice{})(form_));
  return std::move(out).str();
}

std::string TSchedulePage::Workbook() const {
  std::ostringstream out;
  TOutputChoice workbook;
  workbook.workbook = true;
  Replay(*OutputSink(out, workbook)(form_));
  return std::move(out).str();
}

TBookOptions TSchedulePage::BookOptions(const TTitleBlock& title, std::string_view basis) const {
  return {.decimalSymbol = decimalSymbol_,
          .limit = limit_,
          .limitSource = limitSource_,
          .title = title,
          .basis = std::string(basis)};
}

std::string TSchedulePage::Book(std::size_t row, const TTitleBlock& title,
                                std::string_view basis) const {
  const TRecord& record = records_.at(header_ + 1 + row);
  return CircuitSheet(Header().fields, record.fields, record.line, BookOptions(title, basis));
}

std::string TSchedulePage::Book(const TTitleBlock& title, std::string_view basis) const {
  std::string book;
  Replay(*BookSink(BookOptions(title, basis), book));
  return book;
}

std::string TSchedulePage::TableHtml() const {
  std::string html = "<table class=\"vd-results\"><thead><tr><th>行</th>";
  for (const std::string& name : Header().fields) {
    html.append("<th>").append(XmlEscaped(name, TXmlEscaping::Html)).append("</th>");
  }
  html += "<th>计算书</th></tr></thead><tbody></tbody></table>";
  return html;
}

std::string TSchedulePage::TableRows(std::size_t first, std::size_t count) const {
  std::string html;
  const std::size_t end = std::min(Rows(), first + count);
  for (std::size_t r = first; r < end; ++r) {
    const TRecord& record = records_[header_ + 1 + r];
    html.append(record.message.empty() ? "<tr>" : "<tr class=\"vd-row-error\">")
        .append("<td>")
        .append(std::to_string(record.line))
        .append("</td>");
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
      const std::optional<TDropVerdict> mark = record.marks[k];
      const bool reported = k == errorColumn_ && !record.message.empty();
      html.append(mark == TDropVerdict::Accepted  ? "<td class=\"vd-ok\">"
                  : mark == TDropVerdict::TooHigh ? "<td class=\"vd-high\">"
                  : reported                      ? "<td class=\"vd-error\">"
                                                  : "<td>");
      html.append(XmlEscaped(reported ? record.message : record.fields[k], TXmlEscaping::Html))
          .append("</td>");
    }
    if (NoText(record.fields)) {
      html += "<td></td>";
    } else {
      html.append("<td><button type=\"button\" class=\"vd-book-row\" data-row=\"")
          .append(std::to_string(r))
          .append("\">计算书</button></td>");
    }
    html += "</tr>\n";
  }
  return html;
}

}  // namespace vd::schedule

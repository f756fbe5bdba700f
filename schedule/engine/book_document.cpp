// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/book_document.h"

#include <vector>

#include "schedule/engine/names.h"
#include "schedule/formats/markup.h"

namespace vd::schedule {
namespace {

// Gathers each record's texts and acts when the record ends: a header record replaces the header
// kept for the rows after it, and a row record for which NoText is false appends its sheet to the
// caller's string. Rows that come before any header get an empty header.
class TBookSink : public IRecordSink {
 public:
  TBookSink(const TBookOptions& options, std::string& sheets)
      : options_(options), sheets_(sheets) {}
  void StartRecord(long long line, TRecordKind kind) override {
    line_ = line;
    kind_ = kind;
    fields_.clear();
  }
  void Field(const TField& field) override { fields_.emplace_back(field.text); }
  void EndRecord() override {
    if (kind_ == TRecordKind::Header) {
      header_ = fields_;
    } else if (kind_ == TRecordKind::Row && !NoText(fields_)) {
      sheets_ += CircuitSheet(header_, fields_, line_, options_);
    }
  }
  // Nothing is buffered here, so there is nothing to flush at the end.
  void Finish() override {}

 private:
  // A copy, so the options passed to BookSink need not outlive the sink; the sheets string, held
  // by reference, must.
  TBookOptions options_;
  std::string& sheets_;
  std::vector<std::string> header_;
  std::vector<std::string> fields_;
  long long line_ = 0;
  TRecordKind kind_ = TRecordKind::Above;
};

}  // namespace

std::unique_ptr<IRecordSink> BookSink(const TBookOptions& options, std::string& sheets) {
  return std::make_unique<TBookSink>(options, sheets);
}

std::string BookDocument(std::string_view sheets, std::string_view title, std::string_view css) {
  std::string document(
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  document.append(XmlEscaped(title, TXmlEscaping::Html))
      .append("</title>\n<style>\n")
      .append(css)
      .append("</style>\n</head>\n<body>\n")
      .append(sheets)
      .append("</body>\n</html>\n");
  return document;
}

}  // namespace vd::schedule

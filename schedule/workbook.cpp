// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/workbook.h"
#include "schedule/files.h"

#include "schedule/csv_reader.h"

namespace vd::schedule {
namespace {

// The name given to the one worksheet that WorkbookSink writes.
constexpr std::string_view SheetName = "电压降";

// Accepted gives green and TooHigh gives red; None, and any value outside the enumerators, falls
// through to Plain.
TCellStyle StyleOf(TMark mark) {
  switch (mark) {
    case TMark::Accepted:
      return TCellStyle::Green;
    case TMark::TooHigh:
      return TCellStyle::Red;
    case TMark::None:
      break;
  }
  return TCellStyle::Plain;
}

// Each field becomes a text cell styled by its mark, and EndRecord closes the row; out is written
// to only in Finish.
class TWorkbookSink : public TRecordSink {
 public:
  explicit TWorkbookSink(std::ostream& out) : out_(out), writer_(std::string(SheetName)) {}
  void Field(std::string_view text, TMark mark) override { writer_.Text(text, StyleOf(mark)); }
  void EndRecord() override { writer_.EndRow(); }
  void Finish() override {
    writer_.Finish(out_);
    out_.flush();
    // The flush comes first so that a write failure still pending in the buffer shows in the
    // stream's state before it is checked; the error names standard output.
    if (!out_) throw TStreamError(CannotWrite(StandardOutputName, ReasonOf(out_)));
  }

 private:
  std::ostream& out_;
  TWorkbookWriter writer_;
};

}  // namespace

bool LooksLikeWorkbook(std::string_view firstBytes) {
  return LooksLikeZip(firstBytes);
}

std::vector<std::vector<std::string>> ReadWorkbookRows(std::string_view bytes,
                                                       std::string_view sheetName,
                                                       std::string_view decimalSymbol) {
  // ReadWorkbook also returns the sheet's name, which is dropped here; only the rows are kept.
  return ReadWorkbook(bytes, sheetName, decimalSymbol).rows;
}

std::unique_ptr<TRecordSink> WorkbookSink(std::ostream& out) {
  return std::make_unique<TWorkbookSink>(out);
}

}  // namespace vd::schedule

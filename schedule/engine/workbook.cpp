// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/workbook.h"

#include <sstream>
#include <utility>
#include <vector>

#include "schedule/formats/errors.h"

namespace vd::schedule {
namespace {

// Writes schedule results as a single-sheet workbook, and runs a schedule from a stream whose
// first bytes have already been read to tell its form. A workbook input is read whole, with those
// bytes put back in front, and run as sheet rows. A CSV input is run through a stream that hands
// back the same bytes before the rest. OutputSink picks the sink once the input's form is known: a
// workbook when the choice asks for one, else CSV.
constexpr std::string_view SheetName = "电压降";

TCellStyle StyleOf(std::optional<TDropVerdict> verdict) {
  // Red marks TooHigh, green any other verdict, and a field without a verdict stays plain.
  if (!verdict) return TCellStyle::Plain;
  return *verdict == TDropVerdict::TooHigh ? TCellStyle::Red : TCellStyle::Green;
}

class TWorkbookSink : public IRecordSink {
 public:
  explicit TWorkbookSink(std::ostream& out) : out_(out), writer_(std::string(SheetName)) {}
  void Field(const TField& field) override {
    if (field.number) {
      writer_.Number(field.number->value, Format(field.number->format), StyleOf(field.verdict));
    } else {
      writer_.Text(field.text, StyleOf(field.verdict));
    }
  }
  void StartRecord(long long, TRecordKind kind) override {
    // records_ counts finished records, so the freeze covers the title records and the header:
    // with two title records above it, three rows stay frozen.
    if (kind == TRecordKind::Header) writer_.FreezeRows(records_ + 1);
  }
  void EndRecord() override {
    writer_.EndRow();
    ++records_;
  }
  bool WritesNumbers() const override { return true; }
  void Merge(const TCellRange& range) override { writer_.Merge(range); }
  void Finish() override {
    writer_.Finish(out_);
    out_.flush();
    if (!out_) throw EStreamError(TStreamDirection::Write, ReasonOf(out_));
  }

 private:
  // A workbook has few formats: the last one asked for is nearly always the next.
  int Format(std::string_view code) {
    // A linear search, so each distinct format code is registered with the writer only once.
    for (const auto& [known, handle] : formats_) {
      if (known == code) return handle;
    }
    const int handle = writer_.NumberFormat(code);
    formats_.emplace_back(std::string(code), handle);
    return handle;
  }

  std::ostream& out_;
  TWorkbookWriter writer_;
  long long records_ = 0;
  std::vector<std::pair<std::string, int>> formats_;
};

// Reads one stream after the other, so that bytes looked at to tell the input's form are read
// again by the reader.
class TJoinedBuffer : public std::streambuf {
 public:
  TJoinedBuffer(std::istream& first, std::istream& second) : first_(first), second_(second) {}

 protected:
  int_type underflow() override {
    // A short read sets failbit, so a spent first stream is skipped on the next call, and its last
    // partial block is still delivered.
    for (std::istream* in : {&first_, &second_}) {
      if (!*in) continue;
      in->read(buffer_, sizeof buffer_);
      if (in->bad()) throw EStreamError(TStreamDirection::Read, ReasonOf(*in));
      if (in->gcount() > 0) {
        setg(buffer_, buffer_, buffer_ + in->gcount());
        return traits_type::to_int_type(buffer_[0]);
      }
    }
    // End of input only once both streams give nothing more.
    return traits_type::eof();
  }

 private:
  std::istream& first_;
  std::istream& second_;
  char buffer_[1 << 16];
};

std::string ReadAll(std::istream& in) {
  std::string bytes;
  char buffer[1 << 16];
  // Full blocks keep the loop going; the last, shorter read still yields its bytes through gcount.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // A workbook is read whole; its parts are capped again where they are inflated.
    if (bytes.size() > MaxWorkbookBytes) {
      throw EUnusableSchedule("工作簿超过 " + SizeText(MaxWorkbookBytes));
    }
  }
  if (in.bad()) throw EStreamError(TStreamDirection::Read, ReasonOf(in));
  return bytes;
}

}  // namespace

bool LooksLikeWorkbook(std::string_view firstBytes) {
  return LooksLikeSpreadsheet(firstBytes);
}

std::unique_ptr<IRecordSink> WorkbookSink(std::ostream& out) {
  return std::make_unique<TWorkbookSink>(out);
}

TSinkFactory OutputSink(std::ostream& out, const TOutputChoice& choice) {
  return [&out, choice](const TInputForm& form) -> std::unique_ptr<IRecordSink> {
    if (choice.workbook) return WorkbookSink(out);
    const TOutputEncoding encoding =
        choice.encoding.value_or(CsvOutputEncoding(form, choice.toFile));
    // A workbook input has no delimiter of its own. Only a CSV input passes its encoding, so its
    // undecodable bytes can go out as they came.
    return CsvSink(out, form.workbook ? choice.delimiter.value_or(',') : form.delimiter, encoding,
                   form.workbook ? std::nullopt : std::optional(form.encoding));
  };
}

TScheduleSummary RunAnySchedule(std::string_view head, std::istream& rest,
                                std::string_view sheetName, const TSinkFactory& sink,
                                std::ostream& log, const TScheduleOptions& options) {
  if (LooksLikeWorkbook(head)) {
    const TSheetRows sheet =
        ReadWorkbook(std::string(head) + ReadAll(rest), sheetName, options.decimalSymbol);
    return RunSchedule(sheet, sink, log, options);
  }
  // The head bytes go first again, so the CSV reader sees the whole input.
  std::istringstream first{std::string(head)};
  TJoinedBuffer joined(first, rest);
  std::istream both(&joined);
  return RunSchedule(both, sink, log, options);
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/schedule.h"

#include <optional>
#include <vector>

#include "schedule/circuit.h"
#include "schedule/csv_reader.h"
#include "schedule/csv_writer.h"
#include "schedule/text.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

// Progress is reported every 4096 counted rows, not on a timer. Blank rows are not counted.
constexpr long long ProgressRows = 4096;

// Callers here test for None first, so the empty view for None is never shown.
std::string_view ProblemText(TCsvProblem problem) {
  switch (problem) {
    case TCsvProblem::UnclosedQuote:
      return "a quoted field is not closed";
    case TCsvProblem::TextAfterQuote:
      return "text after the closing quote of a field";
    case TCsvProblem::InvalidUtf8:
      return "not valid UTF-8";
    case TCsvProblem::TooLong:
      return "a row longer than 1 MiB";
    case TCsvProblem::None:
      break;
  }
  return {};
}

std::string AtLine(long long line, std::string_view message) {
  return "line " + std::to_string(line) + ": " + std::string(message);
}

// Where each column of the header goes: an input of the calculation, one of the program's own
// outputs, or neither (echoed).
struct THeader {
  // Indexed by header field k: the input column that field k feeds, if any.
  std::vector<std::optional<TColumn>> input;
  // Indexed by k: the OutputColumns index when field k already bears an output's name. The new
  // result is then written into that cell.
  std::vector<std::optional<std::size_t>> output;
  // Indexed by InputColumns entry c: the field that holds it. When a column is named twice, the
  // later field wins.
  std::array<std::optional<std::size_t>, InputColumns.size()> position;
  // Outputs the header already has. The others are appended after each row's own fields.
  std::array<bool, OutputColumns.size()> outputPresent{};
  // Only the first problem found, with its line. Empty means the header is usable.
  std::string problem;
};

THeader ReadHeader(const TCsvRecord& record) {
  THeader header;
  const auto note = [&header, &record](std::string_view message) {
    if (header.problem.empty()) header.problem = AtLine(record.line, message);
  };
  if (record.problem != TCsvProblem::None) note(ProblemText(record.problem));
  for (std::size_t k = 0; k < record.fields.size(); ++k) {
    const std::string& name = record.fields[k];
    header.input.emplace_back();
    header.output.emplace_back();
    for (std::size_t c = 0; c < InputColumns.size(); ++c) {
      if (!SameName(name, InputColumns[c].english) && !SameName(name, InputColumns[c].chinese)) {
        continue;
      }
      // The note is made, but the later position still replaces the earlier one.
      if (header.position[c]) note("column " + std::string(InputColumns[c].english) + " named twice");
      header.position[c] = k;
      header.input[k] = InputColumns[c].column;
    }
    for (std::size_t j = 0; j < OutputColumns.size(); ++j) {
      if (!SameName(name, OutputColumns[j])) continue;
      if (header.outputPresent[j]) note("column " + std::string(OutputColumns[j]) + " named twice");
      header.outputPresent[j] = true;
      header.output[k] = j;
    }
  }
  // Missing required columns are checked only after every name is read. Each absent one is noted
  // unless an earlier problem was already kept.
  for (std::size_t c = 0; c < InputColumns.size(); ++c) {
    if (InputColumns[c].required && !header.position[c]) {
      note("no column " + std::string(InputColumns[c].english) + " (" +
           std::string(InputColumns[c].chinese) + ")");
    }
  }
  return header;
}

// Maps an OutputColumns index to a result: 0–3 drops, 4–7 verdicts, 8–11 smallest sizes, from 12
// on the error. For example, j = 6 gives verdict[2].
std::string_view OutputValue(const TCircuitResult& result, std::size_t j) {
  if (j < 4) return result.shown[j];
  if (j < 8) return result.verdict[j - 4];
  if (j < 12) return result.smallestSize[j - 8];
  return result.error;
}

// An absent optional column gives an empty view. The views point into fields, so the circuit must
// not outlive the record.
TCircuit CircuitOf(const THeader& header, const std::vector<std::string>& fields) {
  const auto text = [&](TColumn column) -> std::string_view {
    const auto& at = header.position[static_cast<std::size_t>(column)];
    return at ? std::string_view(fields[*at]) : std::string_view();
  };
  return TCircuit{.luminaire = text(TColumn::Luminaire),
                  .crossSection = text(TColumn::CrossSection),
                  .fields = {.powerFactor = text(TColumn::PowerFactor),
                             .lossCoefficient = text(TColumn::LossCoefficient),
                             .cuR = text(TColumn::CuR),
                             .cuX = text(TColumn::CuX),
                             .alR = text(TColumn::AlR),
                             .alX = text(TColumn::AlX),
                             .length = text(TColumn::Length),
                             .load = text(TColumn::Load)}};
}

}  // namespace

TScheduleSummary RunSchedule(std::istream& in, std::ostream& out, std::ostream& log,
                             const TScheduleOptions& options) {
  TCsvReader reader(in, options.delimiter);
  TCsvWriter writer(out, options.delimiter);
  const TCircuitCalculator calculator(options.decimalSymbol, options.smallestSizes);

  TCsvRecord record;
  // An empty input throws before anything is written.
  if (!reader.Next(record)) throw TScheduleFailure("no header line: the input is empty");
  const THeader header = ReadHeader(record);
  // The header's width fixes how many leading fields every output row has.
  const std::size_t width = record.fields.size();
  // Spreadsheets take a file as UTF-8 by its mark: the output keeps the input's.
  if (record.hadByteOrderMark) writer.Raw("\xEF\xBB\xBF");
  // Invalid UTF-8 in the header is repaired in the output names only; matching already used the
  // raw text.
  const bool repair = record.problem == TCsvProblem::InvalidUtf8;
  for (const std::string& name : record.fields) writer.Field(repair ? text::RepairedUtf8(name) : name);
  for (std::size_t j = 0; j < OutputColumns.size(); ++j) {
    if (!header.outputPresent[j]) writer.Field(OutputColumns[j]);
  }
  writer.EndRecord();
  if (!header.problem.empty()) log << header.problem << '\n';

  TScheduleSummary summary;
  summary.headerProblem = !header.problem.empty();
  TCircuitResult result;
  while (reader.Next(record)) {
    // Blank records are neither counted nor written.
    if (record.IsBlank()) continue;
    ++summary.rows;
    // The result is reused, so Clear keeps the previous row's values out of this one.
    result.Clear();
    std::string logLine;
    // Problems are checked in order: header, then the record's own problem, then width. Only when
    // all three pass is the row computed.
    if (!header.problem.empty()) {
      result.error = header.problem;
    } else if (record.problem != TCsvProblem::None) {
      result.error = AtLine(record.line, ProblemText(record.problem));
    } else if (record.fields.size() != width) {
      result.error = AtLine(record.line, std::to_string(record.fields.size()) +
                                             " fields where the header has " +
                                             std::to_string(width));
    } else {
      calculator.Compute(CircuitOf(header, record.fields), result);
      // An input error gets the line in its error column. A window error keeps the window's text
      // in the column and puts the line only on the log.
      if (result.errorKind == TCircuitError::Input) {
        result.error = AtLine(record.line, result.error);
      } else if (result.errorKind == TCircuitError::Window) {
        logLine = AtLine(record.line, result.error);
      }
    }
    if (!result.error.empty()) {
      ++summary.rowsWithErrors;
      if (header.problem.empty()) log << (logLine.empty() ? result.error : logLine) << '\n';
    }

    const bool repairRow = record.problem == TCsvProblem::InvalidUtf8;
    // Only width fields are written: a longer row is an error and its extra fields are dropped,
    // and a shorter one is padded with empty cells.
    for (std::size_t k = 0; k < width; ++k) {
      if (header.output[k]) {
        writer.Field(OutputValue(result, *header.output[k]));
      } else if (k < record.fields.size()) {
        writer.Field(repairRow ? text::RepairedUtf8(record.fields[k]) : record.fields[k]);
      } else {
        writer.Field({});
      }
    }
    for (std::size_t j = 0; j < OutputColumns.size(); ++j) {
      if (!header.outputPresent[j]) writer.Field(OutputValue(result, j));
    }
    writer.EndRecord();
    if (options.progress && summary.rows % ProgressRows == 0) options.progress(summary.rows);
  }
  // Flushing only here means a failure partway leaves the earlier rows possibly unwritten.
  writer.Flush();
  return summary;
}

}  // namespace vd::schedule

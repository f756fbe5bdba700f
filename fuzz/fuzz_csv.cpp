// SPDX-License-Identifier: GPL-3.0-or-later
// Properties of the CSV reader and of a whole schedule run, on any bytes:
// - no record's fields hold more than the reader's limit, and lines never go back;
// - a stream read without a problem, written again by the writer and read back, gives the same
//   records;
// - a schedule run writes one record for every record it reads, or refuses the stream having
//   written nothing.
// The first byte chooses the delimiter, "," or ";"; the rest is the stream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "schedule/engine/schedule.h"
#include "schedule/formats/csv_reader.h"
#include "schedule/formats/csv_writer.h"

namespace {

using vd::schedule::MaxRecordBytes;
using vd::schedule::TCsvProblem;
using vd::schedule::TCsvReader;
using vd::schedule::TCsvRecord;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

struct TRead {
  std::vector<std::vector<std::string>> records;
  bool clean = true;
};

TRead ReadAll(const std::string& text, char delimiter) {
  std::istringstream in(text);
  TCsvReader reader(in, delimiter);
  TCsvRecord record;
  TRead read;
  long long line = 0;
  while (reader.Next(record)) {
    std::size_t bytes = 0;
    for (const std::string& field : record.fields) bytes += field.size();
    if (bytes > MaxRecordBytes) Fail("a record beyond the limit");
    if (record.line <= line) Fail("lines went back");
    line = record.line;
    if (record.problem != TCsvProblem::None) read.clean = false;
    read.records.push_back(record.fields);
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char delimiter = (data[0] & 1) ? ';' : ',';
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const TRead first = ReadAll(text, delimiter);
  if (first.clean) {
    std::ostringstream out;
    {
      vd::schedule::TCsvWriter writer(out, delimiter);
      for (const auto& record : first.records) {
        for (const std::string& field : record) writer.Field(field);
        writer.EndRecord();
      }
    }
    if (ReadAll(out.str(), delimiter).records != first.records) Fail("no round trip");
  }

  std::istringstream in(text);
  std::ostringstream out;
  std::ostringstream log;
  vd::schedule::TScheduleOptions options;
  options.delimiter = delimiter;
  try {
    vd::schedule::RunSchedule(in, out, log, options);
    if (ReadAll(out.str(), delimiter).records.size() != first.records.size()) {
      Fail("records lost or made up");
    }
  } catch (const vd::schedule::EUnusableSchedule&) {
    if (!out.str().empty()) Fail("a refused stream with output");
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Records of a CSV stream (RFC 4180), one at a time, in constant memory.
//
// Accepted: fields separated by the delimiter; a field in double quotes may hold the delimiter,
// line breaks and doubled quotes (""); records end in CRLF, LF or a lone CR, the last one may
// end without a break; a UTF-8 byte-order mark at the very start is dropped. A quote inside an
// unquoted field is an ordinary character. Fields are bytes: what encoding they are in is the
// caller's to say, and every encoding it reads keeps the delimiters' bytes for them alone.
//   a,"b ""c""",d\r\n         -> {"a", "b \"c\"", "d"}
//   "x\ny",z                  -> {"x\ny", "z"}, one record over lines 1 and 2
//
// A record that breaks the format is still delivered, with what could be read and a problem
// that names it, so the caller can report it and go on with the next one:
//   "abc<end of stream>       -> TCsvProblem::UnclosedQuote (the field holds the rest)
//   "ab"c,d                   -> TCsvProblem::TextAfterQuote
//   more than MaxRecordBytes  -> TCsvProblem::TooLong (fields cut, the rest skipped to the
//                                record's end)
//   more than MaxRecordFields -> TCsvProblem::TooManyFields (the last field used again)
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/formats/errors.h"

namespace vd::schedule {

enum class TCsvProblem { None, UnclosedQuote, TextAfterQuote, TooLong, TooManyFields };

struct TCsvRecord {
  std::vector<std::string> fields;
  long long line = 0;  // where the record starts, from 1
  TCsvProblem problem = TCsvProblem::None;
  bool hadByteOrderMark = false;  // only ever on the first record
  bool firstQuoted = false;
  // A line with nothing on it: one empty field that was not quoted.
  bool IsBlank() const { return fields.size() == 1 && fields[0].empty() && !firstQuoted; }
};

class TCsvReader {
 public:
  TCsvReader(std::istream& in, char delimiter);

  // The next record into `record` (its buffers are reused); false at the end of the stream.
  // Throws EStreamError when the stream reports a read error.
  bool Next(TCsvRecord& record);
  // Up to `bytes` of what is still unread (fewer at the end of the stream), without consuming
  // them; the byte-order mark is still there before the first record.
  std::string_view Lookahead(std::size_t bytes);
  void SetDelimiter(char delimiter) { delimiter_ = delimiter; }

 private:
  int Peek();
  int Get();
  bool Fill();

  std::istream& in_;
  char delimiter_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  long long line_ = 1;
  bool started_ = false;
};

}  // namespace vd::schedule

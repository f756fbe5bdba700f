// SPDX-License-Identifier: GPL-3.0-or-later
// Records written as RFC 4180 CSV: a field is quoted, its quotes doubled, only when it holds the
// delimiter, a quote or a line break, or when it starts the stream with a byte-order mark;
// records end in CRLF. Output is buffered and handed to the
// stream in large pieces.
//
//   Field("a"); Field("b,c"); Field("say \"hi\""); EndRecord();  ->  a,"b,c","say ""hi"""\r\n
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

namespace vd::schedule {

class TCsvWriter {
 public:
  TCsvWriter(std::ostream& out, char delimiter);
  ~TCsvWriter();
  TCsvWriter(const TCsvWriter&) = delete;
  TCsvWriter& operator=(const TCsvWriter&) = delete;

  void Raw(std::string_view bytes);
  void Field(std::string_view text);
  void EndRecord();
  // Throws EStreamError when the stream cannot take the output.
  void Flush();

 private:
  // Hands what is buffered to the stream.
  void Drain();
  // A field longer than the buffer holds, a piece at a time.
  void LongField(std::string_view text, bool quoted);
  void Put(char ch);

  std::ostream& out_;
  char delimiter_;
  bool first_ = true;
  bool started_ = false;
  std::array<bool, 256> special_{};
  // Written through a pointer: a schedule's fields are short, and appending each to a string
  // cost more than the bytes themselves.
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace vd::schedule

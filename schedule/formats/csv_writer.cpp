// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/csv_writer.h"
#include "schedule/formats/errors.h"

namespace vd::schedule {
namespace {

constexpr std::size_t FlushBytes = 1 << 16;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TCsvWriter::TCsvWriter(std::ostream& out, char delimiter)
    : out_(out), delimiter_(delimiter), buffer_(2 * FlushBytes) {
  for (const char ch : {delimiter, '"', '\r', '\n'})
    special_[static_cast<unsigned char>(ch)] = true;
}

// What could not be written by then is lost either way; Flush() is where a caller learns of it.
TCsvWriter::~TCsvWriter() {
  try {
    Flush();
  } catch (...) {
  }
}

void TCsvWriter::Put(char ch) {
  if (used_ == buffer_.size()) Drain();
  buffer_[used_++] = ch;
}

void TCsvWriter::Raw(std::string_view bytes) {
  for (const char ch : bytes) Put(ch);
  started_ = started_ || !bytes.empty();
}

void TCsvWriter::Field(std::string_view text) {
  // A mark at the very start would be read as the stream's byte-order mark, not as text.
  const bool markFirst = !started_ && text.starts_with(ByteOrderMark);
  started_ = true;
  // At most: the delimiter, two quotes and each byte doubled.
  const std::size_t most = 2 * text.size() + 3;
  if (most > buffer_.size() - used_) {
    Drain();
    if (most > buffer_.size()) {
      bool quoted = markFirst;
      for (const char ch : text) quoted = quoted || special_[static_cast<unsigned char>(ch)];
      return LongField(text, quoted);
    }
  }
  char* out = buffer_.data() + used_;
  char* const start = out;
  if (!first_) *out++ = delimiter_;
  first_ = false;
  char* const field = out;
  bool special = markFirst;
  for (const char ch : text) {
    special |= special_[static_cast<unsigned char>(ch)];
    *out++ = ch;
  }
  if (special) {
    out = field;
    *out++ = '"';
    for (const char ch : text) {
      if (ch == '"') *out++ = '"';
      *out++ = ch;
    }
    *out++ = '"';
  }
  used_ += static_cast<std::size_t>(out - start);
}

void TCsvWriter::LongField(std::string_view text, bool quoted) {
  if (!first_) Put(delimiter_);
  first_ = false;
  if (quoted) Put('"');
  for (const char ch : text) {
    if (quoted && ch == '"') Put('"');
    Put(ch);
  }
  if (quoted) Put('"');
}

void TCsvWriter::EndRecord() {
  Put('\r');
  Put('\n');
  first_ = true;
  started_ = true;
  if (used_ >= FlushBytes) Flush();
}

void TCsvWriter::Drain() {
  if (used_ > 0) {
    out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }
  if (!out_) throw EStreamError(TStreamDirection::Write, ReasonOf(out_));
}

void TCsvWriter::Flush() {
  Drain();
  out_.flush();
  if (!out_) throw EStreamError(TStreamDirection::Write, ReasonOf(out_));
}

}  // namespace vd::schedule

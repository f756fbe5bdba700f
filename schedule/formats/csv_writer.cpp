// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/csv_writer.h"
#include "schedule/formats/errors.h"

#include <algorithm>

namespace vd::schedule {
namespace {

constexpr std::size_t FlushBytes = 1 << 16;

}  // namespace

TCsvWriter::TCsvWriter(std::ostream& out, char delimiter) : out_(out), delimiter_(delimiter) {
  buffer_.reserve(FlushBytes + 4096);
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

void TCsvWriter::Raw(std::string_view bytes) {
  buffer_ += bytes;
  started_ = started_ || !bytes.empty();
}

void TCsvWriter::Field(std::string_view text) {
  if (!first_) buffer_ += delimiter_;
  first_ = false;
  // A mark at the very start would be read as the stream's byte-order mark, not as text.
  const bool markFirst = !started_ && text.starts_with("\xEF\xBB\xBF");
  started_ = true;
  if (!markFirst && std::none_of(text.begin(), text.end(), [this](char ch) {
        return special_[static_cast<unsigned char>(ch)];
      })) {
    buffer_ += text;
    return;
  }
  buffer_ += '"';
  for (char ch : text) {
    if (ch == '"') buffer_ += '"';
    buffer_ += ch;
  }
  buffer_ += '"';
}

void TCsvWriter::EndRecord() {
  buffer_ += "\r\n";
  first_ = true;
  started_ = true;
  if (buffer_.size() >= FlushBytes) Flush();
}

void TCsvWriter::Flush() {
  if (!buffer_.empty()) {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }
  out_.flush();
  if (!out_) throw EStreamError(TStreamDirection::Write, ReasonOf(out_));
}

}  // namespace vd::schedule

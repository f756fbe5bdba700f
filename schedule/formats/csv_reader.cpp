// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/csv_reader.h"
#include "schedule/formats/errors.h"

#include <algorithm>

namespace vd::schedule {
namespace {

// This is the buffer's starting size; Lookahead may grow it, and Fill then reads as much as the
// buffer holds.
constexpr std::size_t ChunkBytes = 1 << 16;
// Peek returns bytes as 0..255, so -1 can never be a byte.
constexpr int EndOfStream = -1;

}  // namespace

TCsvReader::TCsvReader(std::istream& in, char delimiter)
    : in_(in), delimiter_(delimiter), buffer_(ChunkBytes) {}

// The read position stays where it was; for example, Lookahead(4) with one byte left in the buffer
// moves that byte to the front and reads three more behind it.
std::string_view TCsvReader::Lookahead(std::size_t bytes) {
  if (end_ - at_ < bytes && in_) {
    // Keep what is unread at the front, then read on behind it.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_));
    end_ -= at_;
    at_ = 0;
    if (buffer_.size() < bytes) buffer_.resize(bytes);
    while (end_ < bytes && in_) {
      in_.read(buffer_.data() + end_, static_cast<std::streamsize>(bytes - end_));
      if (in_.bad()) throw EStreamError(TStreamDirection::Read, ReasonOf(in_));
      end_ += static_cast<std::size_t>(in_.gcount());
    }
  }
  return std::string_view(buffer_.data() + at_, std::min(bytes, end_ - at_));
}

// Called only when every buffered byte has been used: it reads a whole buffer from the start and
// returns false once nothing more comes.
bool TCsvReader::Fill() {
  if (!in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (in_.bad()) throw EStreamError(TStreamDirection::Read, ReasonOf(in_));
  at_ = 0;
  end_ = static_cast<std::size_t>(in_.gcount());
  return end_ > 0;
}

int TCsvReader::Peek() {
  if (at_ == end_ && !Fill()) return EndOfStream;
  return static_cast<unsigned char>(buffer_[at_]);
}

int TCsvReader::Get() {
  const int ch = Peek();
  if (ch != EndOfStream) ++at_;
  return ch;
}

bool TCsvReader::Next(TCsvRecord& record) {
  record.problem = TCsvProblem::None;
  record.hadByteOrderMark = false;
  record.firstQuoted = false;
  if (!started_) {
    started_ = true;
    // The mark may straddle a chunk boundary only on a stream of fewer than three bytes.
    if (Peek() == 0xEF && end_ - at_ >= 3 && buffer_[at_ + 1] == '\xBB' &&
        buffer_[at_ + 2] == '\xBF') {
      at_ += 3;
      record.hadByteOrderMark = true;
    }
  }
  // An empty stream, or one that ends right after a line break, yields no further record, not a
  // blank one.
  if (Peek() == EndOfStream) return false;

  record.line = line_;
  std::size_t count = 0;
  std::size_t bytes = 0;
  // Strings are reused from earlier records to keep their capacity, and new ones are added only
  // when this record has more fields.
  const auto field = [&]() -> std::string& {
    if (record.fields.size() <= count) record.fields.emplace_back();
    return record.fields[count];
  };
  // Once the byte count passes the limit, bytes are dropped but reading goes on to the record's
  // end; TooLong replaces any problem found earlier.
  const auto keep = [&](std::string& f, char ch) {
    if (++bytes > MaxRecordBytes) {
      record.problem = TCsvProblem::TooLong;
      return;
    }
    f += ch;
  };
  // CRLF counts as one break; a lone CR or LF each count as one too.
  const auto lineBreak = [&](int ch) {
    if (ch == '\r' && Peek() == '\n') Get();
    ++line_;
  };
  const auto setProblem = [&](TCsvProblem problem) {
    if (record.problem == TCsvProblem::None) record.problem = problem;
  };

  for (;;) {
    std::string& f = field();
    f.clear();
    bool quoted = false;
    if (Peek() == '"') {
      Get();
      quoted = true;
      if (count == 0) record.firstQuoted = true;
      for (;;) {
        const int ch = Get();
        if (ch == EndOfStream) {
          setProblem(TCsvProblem::UnclosedQuote);
          break;
        }
        // For a doubled quote, the first quote is passed over here and the second is kept at the
        // bottom of the loop, so "" becomes ".
        if (ch == '"') {
          if (Peek() != '"') break;
          Get();
        } else if (ch == '\r' || ch == '\n') {
          // A quoted break is kept as it was written.
          keep(f, static_cast<char>(ch));
          if (ch == '\r' && Peek() == '\n') keep(f, static_cast<char>(Get()));
          // Breaks inside quotes still advance the line count, so the next record's line is right.
          ++line_;
          continue;
        }
        keep(f, static_cast<char>(ch));
      }
    }
    // After a closing quote, the rest up to the delimiter or break is still read into the field:
    // "ab"c gives abc with TextAfterQuote.
    int ch = Get();
    while (ch != EndOfStream && ch != delimiter_ && ch != '\r' && ch != '\n') {
      if (quoted) setProblem(TCsvProblem::TextAfterQuote);
      keep(f, static_cast<char>(ch));
      ch = Get();
    }
    ++count;
    if (ch == delimiter_) {
      // Each field costs memory of its own, so a delimiter counts towards the limit too: past
      // it, the last field is used again.
      if (++bytes > MaxRecordBytes) {
        record.problem = TCsvProblem::TooLong;
        // Stepping back makes the next field clear and refill the same slot, so the last slot ends
        // up holding the record's final field.
        --count;
      } else if (count == MaxRecordFields) {
        setProblem(TCsvProblem::TooManyFields);
        --count;
      }
      continue;
    }
    // At the end of the stream there is no break to consume.
    if (ch != EndOfStream) lineBreak(ch);
    break;
  }
  // This drops slots left over from a longer previous record; "a,\n" gives two fields, "a" and "".
  record.fields.resize(count);
  return true;
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/page/page.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <streambuf>
#include <unordered_map>

#include "core/contract.h"
#include "core/failures.h"
#include "schedule/engine/book.h"
#include "schedule/engine/book_document.h"
#include "schedule/engine/circuit.h"
#include "schedule/engine/header.h"
#include "schedule/engine/names.h"
#include "schedule/engine/workbook.h"
#include "schedule/formats/markup.h"
#include "text/decimal_symbol.h"

namespace vd::schedule {
namespace {

// A workbook is named as such whatever encoding the form also records. Text input is GB18030 or
// UTF-8, with a byte order mark noted.
std::string FormName(const TInputForm& form) {
  if (form.workbook) return "Excel 工作簿";
  if (form.encoding == TEncoding::Gb18030) return "GB18030";
  return form.byteOrderMark ? "UTF-8 (BOM)" : "UTF-8";
}

// Any Exception from reading the limit becomes an EUnusableSchedule that quotes the text the page
// gave.
float PageLimit(const TPageOptions& options) {
  try {
    return ReadLimit(options.limit, options.decimalSymbol);
  } catch (const Exception&) {
    throw EUnusableSchedule("允许压降需要一个数字（百分数），而不是 '" + Quotable(options.limit) +
                            "'");
  }
}

std::string CheckedDecimalSymbol(const std::string& symbol) {
  if (!text::IsDecimalSymbol(symbol)) {
    throw EUnusableSchedule("小数点需要一个能分隔小数的字符，而不是 '" + Quotable(symbol) + "'");
  }
  return symbol;
}

// A length or a count in as few bytes as it takes, seven bits a byte.
void PutCount(std::string& out, std::size_t count) {
  // For example, 300 gives 0xAC 0x02: the low seven bits are 44, with the high bit set because
  // more bytes follow, and then 2. Any count below 128 takes one byte.
  while (count >= 0x80) {
    out += static_cast<char>(0x80 | (count & 0x7F));
    count >>= 7;
  }
  out += static_cast<char>(count);
}

// The inverse of PutCount, advancing `at` past the count: 0xAC 0x02 gives 44 + 2·128 = 300. It
// reads until a byte below 0x80, as PutCount always ends with one.
std::size_t TakeCount(const char*& at) {
  std::size_t count = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    count |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return count;
  }
}

void PutText(std::string& out, std::string_view text) {
  PutCount(out, text.size());
  out.append(text);
}

// The view points into the kept bytes and `at` moves past them, so the text lives as long as the
// buffer it was read from.
std::string_view TakeText(const char*& at) {
  const std::size_t size = TakeCount(at);
  const std::string_view text(at, size);
  at += size;
  return text;
}

// What a field holds besides its text. A field with a number that repeats one kept before, as
// a result's mostly do, is kept as Repeated and that one's place in repeats_.
enum TFieldFlags : unsigned char {
  // A kept field is this flags byte and its text. If HasNumber is set, the format's index and the
  // number's text follow. If HasInputBytes is set, the input bytes follow. A Repeated byte is
  // followed only by an index into repeats_.
  HasVerdict = 1,
  TooHigh = 2,
  HasNumber = 4,
  HasInputBytes = 8,
  Repeated = 16
};

// The most fields kept for repeating: those of a file's first rows, when every row's differ.
constexpr std::size_t MaxRepeats = std::size_t{1} << 16;

// Records are appended to chunks whose capacity is reserved up front, so a chunk never reallocates
// and the views Read hands out stay valid. A record larger than this gets a chunk of its own size.
constexpr std::size_t ChunkBytes = std::size_t{4} << 20;

// KindNames is indexed by a TResultKind's value in TableHtml, so its order follows the enum's
// order.
constexpr std::array<std::string_view, 4> CaseNames{"铜芯 单相", "铝芯 单相", "铜芯 三相",
                                                    "铝芯 三相"};
constexpr std::array<std::string_view, 4> KindNames{"压降", "判定", "最小截面", "最长线路"};
constexpr std::array<TResultKind, 4> Kinds{TResultKind::Drop, TResultKind::Verdict,
                                           TResultKind::SmallestSize, TResultKind::LongestRun};

// A cell's value as the table sorts it: a number, else a text, else nothing.
struct TSortKey {
  double number = 0;
  std::string_view text;
  // Rank 0 sorts as a number, rank 1 as text, and rank 2 is an empty cell.
  unsigned char rank = 2;
};

// Reads an optional sign, digits and one decimal symbol, dropping a trailing %. With symbol ".",
// "12.5%" gives 12.5 at rank 0 and "-3" gives -3. "1.2.3" and "abc" stay text at rank 1, and
// blanks give rank 2.
TSortKey SortKey(std::string_view text, std::string_view symbol) {
  text = TrimBlanks(text);
  if (text.empty()) return {};
  std::string_view digits = text;
  if (digits.back() == '%') digits.remove_suffix(1);
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative || (!digits.empty() && digits.front() == '+')) digits.remove_prefix(1);
  double value = 0;
  double scale = 0;
  bool any = false;
  while (!digits.empty()) {
    const char c = digits.front();
    if (c >= '0' && c <= '9') {
      any = true;
      // Before the symbol, each digit shifts the value left; after it, each digit is added at a
      // scale of 0.1, then 0.01, and so on.
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
      digits.remove_prefix(1);
    } else if (scale == 0 && !symbol.empty() && digits.starts_with(symbol)) {
      scale = 0.1;
      digits.remove_prefix(symbol.size());
    } else {
      break;
    }
  }
  if (!any || !digits.empty()) return {.number = 0, .text = text, .rank = 1};
  return {.number = negative ? -value : value, .text = {}, .rank = 0};
}

}  // namespace

// Keeps every record as the sink of a run receives it, with what the run reported of it.
class TSchedulePage::TKeeper : public IRecordSink {
 public:
  TKeeper(TSchedulePage& page) : page_(page) {}
  void Note(std::string_view note) override { page_.summary_.notes.emplace_back(note); }
  void StartRecord(long long line, TRecordKind kind) override {
    // The header's index is where its record will land in at_, which Keep extends at EndRecord.
    if (kind == TRecordKind::Header) page_.header_ = page_.at_.size();
    kind_ = kind;
    line_ = line;
    message_.clear();
    fields_.clear();
    count_ = 0;
    ownDrop_.reset();
    anyTooHigh_ = false;
  }
  void RowError(std::string_view message) override { message_ = message; }
  void Field(const TField& field) override {
    // Fields with a number and no input bytes, as results mostly are, are built in one_ so they
    // can be shared through repeats_. Other fields go straight into the record's fields_.
    const std::size_t k = count_++;
    unsigned char flags = 0;
    if (field.verdict) {
      flags |= HasVerdict;
      if (*field.verdict == TDropVerdict::TooHigh) flags |= TooHigh;
    }
    if (field.number) flags |= HasNumber;
    if (field.inputBytes) flags |= HasInputBytes;
    std::string& out = field.number && !field.inputBytes ? one_ : fields_;
    one_.clear();
    out += static_cast<char>(flags);
    PutText(out, field.text);
    if (field.number) {
      // Each distinct format text is stored once in the page and referred to by its index.
      const auto [format, added] =
          formats_.try_emplace(std::string(field.number->format), page_.formats_.size());
      if (added) page_.formats_.emplace_back(field.number->format);
      PutCount(out, format->second);
      PutText(out, field.number->value);
    }
    if (field.inputBytes) PutText(out, *field.inputBytes);
    if (&out == &one_) {
      // A field already seen is written as Repeated plus its index. A new field is kept for
      // sharing while fewer than MaxRepeats are kept. After that it is written in full, without
      // the Repeated flag, which is how Read tells the two apart.
      auto repeat = repeats_.find(one_);
      if (repeat == repeats_.end() && repeats_.size() < MaxRepeats) {
        repeat = repeats_.emplace(one_, page_.repeats_.size()).first;
        page_.repeats_.push_back(one_);
      }
      if (repeat == repeats_.end()) {
        fields_ += one_;
      } else {
        fields_ += static_cast<char>(Repeated);
        PutCount(fields_, repeat->second);
      }
    }
    // The header's texts are collected for ReadHeader. In a row, drops_ (set from the header) says
    // which fields feed the row's over-limit flag.
    if (kind_ == TRecordKind::Header) {
      page_.headerTexts_.emplace_back(field.text);
    } else if (k < drops_.size() && drops_[k] != 0) {
      const bool high = field.verdict == TDropVerdict::TooHigh;
      if (drops_[k] == 2) {
        // The own case's verdict counts only when its cell holds a text.
        if (!field.text.empty()) ownDrop_ = high;
      } else {
        anyTooHigh_ = anyTooHigh_ || high;
      }
    }
  }
  void EndRecord() override {
    std::string record;
    PutCount(record, static_cast<std::size_t>(line_));
    PutText(record, message_);
    PutCount(record, count_);
    page_.Keep(record, fields_);
    // The header is read when its record ends, to mark each field that is a case's drop (1) or the
    // row's own case's drop (2).
    if (kind_ == TRecordKind::Header) {
      const THeader header = ReadHeader(page_.headerTexts_);
      drops_.assign(header.output.size(), 0);
      for (std::size_t k = 0; k < header.output.size(); ++k) {
        const std::optional<std::size_t> column = header.output[k];
        if (column == OwnCaseColumn(TResultKind::Drop)) {
          drops_[k] = 2;
        } else if (column && *column < DropCases.size()) {
          drops_[k] = 1;
        }
      }
    } else if (kind_ == TRecordKind::Row) {
      std::uint8_t flags = 0;
      // The row's own case decides when it gave a verdict; otherwise any case that is too high
      // marks the row. An own drop that was accepted, with another case too high, is not over the
      // limit.
      if (ownDrop_ ? *ownDrop_ : anyTooHigh_) flags |= OverLimitRow;
      if (!message_.empty()) flags |= ErrorRow;
      page_.flags_.push_back(flags);
    }
  }
  bool WritesNumbers() const override { return true; }
  void Merge(const TCellRange& range) override { page_.merges_.push_back(range); }
  void Finish() override {}

 private:
  TSchedulePage& page_;
  TRecordKind kind_ = TRecordKind::Above;
  long long line_ = 0;
  std::string message_;
  std::string fields_;
  std::size_t count_ = 0;
  std::unordered_map<std::string, std::size_t> formats_;
  std::unordered_map<std::string, std::size_t> repeats_;
  std::string one_;
  // Of each column: 1 a case's drop, 2 the row's own case's drop.
  std::vector<unsigned char> drops_;
  std::optional<bool> ownDrop_;
  bool anyTooHigh_ = false;
};

// Starts a new chunk when the record does not fit the last chunk's spare capacity, so appending
// never reallocates. at_ stores the chunk and offset in 32 bits each.
void TSchedulePage::Keep(std::string_view head, std::string_view fields) {
  const std::size_t size = head.size() + fields.size();
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < size) {
    chunks_.emplace_back().reserve(std::max(ChunkBytes, size));
  }
  std::string& chunk = chunks_.back();
  at_.push_back(
      {static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(chunk.size())});
  chunk.append(head).append(fields);
}

// Decodes what EndRecord kept: line, message, field count, then the fields. A repeated field is
// read from its copy in repeats_ through a second pointer, so p moves only past the marker byte
// and the index. The texts in `out` are views into the page's storage.
void TSchedulePage::Read(std::size_t record, TRecord& out) const {
  const TAt at = at_[record];
  const char* p = chunks_[at.chunk].data() + at.offset;
  out.line = static_cast<long long>(TakeCount(p));
  out.message = TakeText(p);
  out.fields.resize(TakeCount(p));
  for (TField& field : out.fields) {
    if (static_cast<unsigned char>(*p) & Repeated) {
      ++p;
      const char* repeat = repeats_[TakeCount(p)].data();
      ReadField(repeat, field);
    } else {
      ReadField(p, field);
    }
  }
}

void TSchedulePage::ReadField(const char*& p, TField& field) const {
  const auto flags = static_cast<unsigned char>(*p++);
  field.text = TakeText(p);
  // Each optional part is reset because `out` is reused from record to record.
  field.verdict = std::nullopt;
  if (flags & HasVerdict) {
    field.verdict = flags & TooHigh ? TDropVerdict::TooHigh : TDropVerdict::Accepted;
  }
  field.number = std::nullopt;
  if (flags & HasNumber) {
    const std::string& format = formats_[TakeCount(p)];
    field.number = TCellNumber{.value = TakeText(p), .format = format};
  }
  field.inputBytes = std::nullopt;
  if (flags & HasInputBytes) field.inputBytes = TakeText(p);
}

std::vector<std::string> TSchedulePage::Texts(std::size_t record) const {
  TRecord kept;
  Read(record, kept);
  std::vector<std::string> texts;
  texts.reserve(kept.fields.size());
  for (const TField& field : kept.fields) texts.emplace_back(field.text);
  return texts;
}

// The limit source is Default only when the page's text equals the default options' text. Any
// other text counts as the page's, even one with the same value.
TSchedulePage::TSchedulePage(std::string_view bytes, const TPageOptions& options,
                             const std::function<void(long long)>& progress)
    : limit_(PageLimit(options)),
      limitSource_(options.limit == TPageOptions{}.limit ? TLimitSource::Default
                                                         : TLimitSource::Page),
      decimalSymbol_(CheckedDecimalSymbol(options.decimalSymbol)) {
  // What the run logs reaches the page through the sink.
  std::ostream unread(nullptr);
  std::istringstream nothing;
  // The run reads only `bytes` and writes nothing itself, so every record reaches a TKeeper. The
  // factory is where the input's form becomes known.
  const TSinkFactory keep = [this](const TInputForm& form) {
    form_ = form;
    return std::make_unique<TKeeper>(*this);
  };
  TScheduleOptions runOptions;
  runOptions.decimalSymbol = decimalSymbol_;
  runOptions.limit = limit_;
  runOptions.progress = progress;
  const TScheduleSummary run = RunAnySchedule(bytes, nothing, "", keep, unread, runOptions);

  // shown_ lists the table's columns as field indices. First come the header columns that are no
  // output, then each group's result kinds in Kinds order, then the error column. Inputs at fields
  // 0–2, the own drop and verdict at 5 and 6, and error at 7 give shown_ {0,1,2,5,6,7}.
  const THeader header = ReadHeader(headerTexts_);
  errorColumn_ = header.ColumnOf("error");
  circuitColumn_ = header.position[static_cast<std::size_t>(TColumn::Circuit)];
  const auto fieldOf = [&](std::size_t result) -> std::optional<std::size_t> {
    const auto at = std::find(header.output.begin(), header.output.end(), result);
    if (at == header.output.end()) return std::nullopt;
    return static_cast<std::size_t>(at - header.output.begin());
  };
  for (std::size_t k = 0; k < header.output.size(); ++k) {
    if (!header.output[k]) shown_.push_back(k);
  }
  inputColumns_ = shown_.size();
  verdictOf_.assign(header.output.size(), std::nullopt);
  const auto group = [&](const auto& column, std::string_view name) {
    TGroup made{.name = name, .kinds = {}};
    for (const TResultKind kind : Kinds) {
      const std::optional<std::size_t> field = fieldOf(column(kind));
      if (!field) continue;
      shown_.push_back(*field);
      made.kinds.push_back(kind);
      // A verdict column has no mark of its own. verdictOf_ points it at its group's drop field,
      // whose verdict CellMark reads.
      if (kind == TResultKind::Verdict) verdictOf_[*field] = fieldOf(column(TResultKind::Drop));
    }
    if (!made.kinds.empty()) groups_.push_back(std::move(made));
  };
  // The row's own case comes first, then each drop case under its name.
  group([](TResultKind kind) { return OwnCaseColumn(kind); }, "本回路");
  for (std::size_t c = 0; c < DropCases.size(); ++c) {
    group([c](TResultKind kind) { return ResultColumn(kind, c); }, CaseNames[c]);
  }
  if (errorColumn_) shown_.push_back(*errorColumn_);

  summary_.circuits = run.rows;
  summary_.rowsWithErrors = run.rowsWithErrors;
  summary_.overLimit = run.overLimit;
  summary_.form = FormName(form_);
}

void TSchedulePage::Replay(IRecordSink& sink) const {
  TRecord record;
  for (std::size_t r = 0; r < at_.size(); ++r) ReplayRecord(sink, r, record);
  EndReplay(sink);
}

void TSchedulePage::ReplayRecord(IRecordSink& sink, std::size_t r, TRecord& record) const {
  // A record before the header's index is Above, the header itself is Header, and the rest are
  // Row. A sink that writes no numbers gets fields with the number removed.
  const bool numbers = sink.WritesNumbers();
  Read(r, record);
  sink.StartRecord(record.line, r < header_    ? TRecordKind::Above
                                : r == header_ ? TRecordKind::Header
                                               : TRecordKind::Row);
  for (TField& field : record.fields) {
    if (!numbers) field.number = std::nullopt;
    sink.Field(field);
  }
  sink.EndRecord();
}

void TSchedulePage::EndReplay(IRecordSink& sink) const {
  for (const TCellRange& merge : merges_) sink.Merge(merge);
  sink.Finish();
}

namespace {

// Hands what is written over a part at a time.
class TPartsBuffer : public std::streambuf {
 public:
  // The buffer holds at least one byte, so overflow always has room. deliver_ is held by
  // reference, so the function must outlive this buffer.
  TPartsBuffer(const std::function<void(std::string_view)>& deliver, std::size_t size)
      : deliver_(deliver), buffer_(std::max<std::size_t>(size, 1), '\0') {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  void Flush() {
    if (pptr() != pbase()) deliver_({pbase(), static_cast<std::size_t>(pptr() - pbase())});
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

 protected:
  // Delivers the full buffer, then starts the next part with the character that did not fit.
  int_type overflow(int_type ch) override {
    Flush();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  const std::function<void(std::string_view)>& deliver_;
  std::string buffer_;
};

}  // namespace

// Replays into a CSV sink built for the input's form. The flush and the last Flush deliver the
// final, shorter part.
void TSchedulePage::Csv(const std::function<void(std::string_view)>& deliver,
                        std::size_t partBytes) const {
  TPartsBuffer parts(deliver, partBytes);
  std::ostream out(&parts);
  Replay(*OutputSink(out, TOutputChoice{})(form_));
  out.flush();
  parts.Flush();
}

std::string TSchedulePage::Csv() const {
  std::string csv;
  Csv([&csv](std::string_view part) { csv.append(part); }, std::size_t{1} << 16);
  return csv;
}

struct TSchedulePage::TWorkbookSteps::TState {
  // Members are initialised in declaration order: deliver before parts, which binds to it, and
  // parts before out. The sink is built in the body, once the stream and its buffer exist.
  TState(const TSchedulePage& page, std::function<void(std::string_view)> deliver,
         std::size_t partBytes)
      : page(page), deliver(std::move(deliver)), parts(this->deliver, partBytes), out(&parts) {
    TOutputChoice workbook;
    workbook.workbook = true;
    sink = OutputSink(out, workbook)(page.form_);
  }

  const TSchedulePage& page;
  const std::function<void(std::string_view)> deliver;
  TPartsBuffer parts;
  std::ostream out;
  std::unique_ptr<IRecordSink> sink;
  TRecord record;
  std::size_t next = 0;
  bool written = false;
};

TSchedulePage::TWorkbookSteps::TWorkbookSteps(std::unique_ptr<TState> state)
    : state_(std::move(state)) {}
TSchedulePage::TWorkbookSteps::~TWorkbookSteps() = default;

// Replays records until pause asks to stop, returning true while records remain. Once all records
// are out, the merges, Finish and the last part are written; the written flag ensures this happens
// once, and every later call returns false. With a pause that never stops, one call writes the
// whole workbook.
bool TSchedulePage::TWorkbookSteps::Step(const std::function<bool()>& pause) {
  TState& state = *state_;
  while (state.next < state.page.at_.size()) {
    state.page.ReplayRecord(*state.sink, state.next++, state.record);
    if (pause()) return true;
  }
  if (!state.written) {
    state.written = true;
    state.page.EndReplay(*state.sink);
    state.out.flush();
    state.parts.Flush();
  }
  return false;
}

std::unique_ptr<TSchedulePage::TWorkbookSteps> TSchedulePage::WorkbookSteps(
    std::function<void(std::string_view)> deliver, std::size_t partBytes) const {
  return std::unique_ptr<TWorkbookSteps>(new TWorkbookSteps(
      std::make_unique<TWorkbookSteps::TState>(*this, std::move(deliver), partBytes)));
}

void TSchedulePage::Workbook(const std::function<void(std::string_view)>& deliver,
                             std::size_t partBytes) const {
  WorkbookSteps(deliver, partBytes)->Step([] { return false; });
}

std::string TSchedulePage::Workbook() const {
  std::string workbook;
  Workbook([&workbook](std::string_view part) { workbook.append(part); }, std::size_t{1} << 16);
  return workbook;
}

TBookOptions TSchedulePage::BookOptions(const TTitleBlock& title, std::string_view basis) const {
  return {.decimalSymbol = decimalSymbol_,
          .limit = limit_,
          .limitSource = limitSource_,
          .title = title,
          .basis = std::string(basis)};
}

std::string TSchedulePage::Book(std::size_t row, const TTitleBlock& title,
                                std::string_view basis) const {
  // `row` counts data rows from 0, the first record after the header.
  const std::size_t record = header_ + 1 + row;
  VD_EXPECTS(record < at_.size());
  TRecord kept;
  Read(record, kept);
  // The sheet is built from the header's texts, the row's texts and its line; the numbers and
  // verdicts kept with the fields play no part.
  return CircuitSheet(headerTexts_, Texts(record), kept.line, BookOptions(title, basis));
}

std::string TSchedulePage::Book(const TTitleBlock& title, std::string_view basis) const {
  std::string book;
  Replay(*BookSink(BookOptions(title, basis), book));
  return book;
}

// Column numbers match SetView. 0 is the line, 1 to inputColumns_ are the inputs, then come the
// groups' kinds, then the error column, so column n sorts by shown_[n - 1].
std::string TSchedulePage::TableHtml() const {
  std::string html = "<table class=\"vd-results\"><caption></caption><thead><tr>";
  const auto sortable = [&html](std::string_view span, std::size_t column, std::string_view name) {
    const std::string number = std::to_string(column);
    html.append("<th").append(span).append(" data-column=\"").append(number);
    html.append("\"><button type=\"button\" class=\"vd-sort\" data-column=\"").append(number);
    html.append("\">");
    AppendXmlEscaped(html, name, TXmlEscaping::Html);
    html += "</button></th>";
  };
  constexpr std::string_view Rowspan = " rowspan=\"2\"";
  // The first heading row holds the line, the inputs, one spanning heading per group, the error
  // column and the book column. The second row holds only the kinds' buttons.
  sortable(Rowspan, 0, "行");
  for (std::size_t c = 0; c < inputColumns_; ++c) {
    const std::size_t k = shown_[c];
    sortable(Rowspan, c + 1, k < headerTexts_.size() ? headerTexts_[k] : std::string());
  }
  for (const TGroup& group : groups_) {
    html.append("<th colspan=\"").append(std::to_string(group.kinds.size()));
    html.append("\" scope=\"colgroup\">").append(group.name).append("</th>");
  }
  // The error column's number is counted past every group's kinds, which are numbered before it
  // although their buttons sit in the second row.
  std::size_t column = inputColumns_ + 1;
  for (const TGroup& group : groups_) column += group.kinds.size();
  if (errorColumn_) sortable(Rowspan, column, "错误");
  html += "<th rowspan=\"2\">计算书</th></tr><tr>";
  column = inputColumns_ + 1;
  for (const TGroup& group : groups_) {
    for (const TResultKind kind : group.kinds) {
      sortable("", column++, KindNames[static_cast<std::size_t>(kind)]);
    }
  }
  html += "</tr></thead><tbody></tbody></table>";
  return html;
}

std::size_t TSchedulePage::SetView(const TTableView& view) {
  // The file's own order needs no order_: row i is then the i-th record after the header.
  if (view.filter == TRowFilter::All && view.column == 0 && !view.descending) {
    order_.reset();
    return Rows();
  }
  std::vector<std::uint32_t> order;
  // OverLimit and Errors keep the rows whose flags EndRecord set; any other filter keeps all rows.
  const std::uint8_t wanted = view.filter == TRowFilter::OverLimit ? OverLimitRow
                              : view.filter == TRowFilter::Errors  ? ErrorRow
                                                                   : 0;
  for (std::size_t r = 0; r < Rows(); ++r) {
    if (wanted == 0 || (flags_[r] & wanted) != 0) order.push_back(static_cast<std::uint32_t>(r));
  }
  // Column 0 (the line), or a column past the table, keeps file order, reversed when descending.
  if (view.column == 0 || view.column > shown_.size()) {
    if (view.descending) std::reverse(order.begin(), order.end());
  } else {
    const std::size_t k = shown_[view.column - 1];
    std::vector<TSortKey> keys(order.size());
    TRecord record;
    for (std::size_t i = 0; i < order.size(); ++i) {
      Read(header_ + 1 + order[i], record);
      // In the error column, a failed row sorts by its message. A verdict column sorts by its
      // shown text, and any other cell by SortKey. A row too short for the column keeps the empty
      // key.
      if (k == errorColumn_ && !record.message.empty()) {
        keys[i] = {.number = 0, .text = record.message, .rank = 1};
      } else if (IsVerdict(k)) {
        const std::string_view text = VerdictText(CellMark(record, k), TNames::Chinese);
        keys[i] = text.empty() ? TSortKey{} : TSortKey{.number = 0, .text = text, .rank = 1};
      } else if (k < record.fields.size()) {
        keys[i] = SortKey(record.fields[k].text, decimalSymbol_);
      }
    }
    std::vector<std::uint32_t> at(order.size());
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = static_cast<std::uint32_t>(i);
    const bool descending = view.descending;
    // Ranks compare the same way in both directions, so numbers come before texts and empty cells
    // come last even when descending. stable_sort keeps equal keys in file order.
    std::stable_sort(at.begin(), at.end(), [&keys, descending](std::uint32_t a, std::uint32_t b) {
      const TSortKey& x = keys[a];
      const TSortKey& y = keys[b];
      if (x.rank != y.rank) return x.rank < y.rank;
      if (x.rank == 2) return false;
      if (x.rank == 0) return descending ? y.number < x.number : x.number < y.number;
      return descending ? y.text < x.text : x.text < y.text;
    });
    // Maps each sorted position back to its row number.
    for (std::uint32_t& i : at) i = order[i];
    order = std::move(at);
  }
  order_ = std::move(order);
  return order_->size();
}

// For a verdict column, the mark is the verdict of the drop field that verdictOf_ names; for any
// other column it is the field's own verdict.
std::optional<TDropVerdict> TSchedulePage::CellMark(const TRecord& record, std::size_t k) const {
  const std::size_t marked = IsVerdict(k) ? *verdictOf_[k] : k;
  return marked < record.fields.size() ? record.fields[marked].verdict : std::nullopt;
}

void TSchedulePage::AppendRow(std::string& html, std::size_t row, TRecord& record) const {
  Read(header_ + 1 + row, record);
  const bool failed = !record.message.empty();
  const std::string line = std::to_string(record.line);
  html.append(failed ? "<tr class=\"vd-row-error\">" : "<tr>")
      .append("<td>")
      .append(line)
      .append("</td>");
  // A missing field gives an empty cell. An Accepted or TooHigh mark colours the cell. In the
  // error column of a failed row, the run's message replaces the field's text.
  const auto cell = [&](std::size_t k) {
    if (k >= record.fields.size()) {
      html += "<td></td>";
      return;
    }
    const std::optional<TDropVerdict> mark = CellMark(record, k);
    const bool reported = k == errorColumn_ && failed;
    html.append(mark == TDropVerdict::Accepted  ? "<td class=\"vd-ok\">"
                : mark == TDropVerdict::TooHigh ? "<td class=\"vd-high\">"
                : reported                      ? "<td class=\"vd-error\">"
                                                : "<td>");
    AppendXmlEscaped(html,
                     reported       ? record.message
                     : IsVerdict(k) ? VerdictText(mark, TNames::Chinese)
                                    : record.fields[k].text,
                     TXmlEscaping::Html);
    html += "</td>";
  };
  for (const std::size_t k : shown_) cell(k);
  // A row longer than the header keeps the rest, as the files do.
  for (std::size_t k = headerTexts_.size(); k < record.fields.size(); ++k) cell(k);
  // A row whose fields are all empty gets no calculation-book button. Otherwise the button's label
  // names the line and, when it has one, the circuit.
  bool empty = true;
  for (const TField& field : record.fields) empty = empty && field.text.empty();
  if (empty) {
    html += "<td></td>";
  } else {
    html.append("<td><button type=\"button\" class=\"vd-book-row\" data-row=\"")
        .append(std::to_string(row))
        .append("\" aria-label=\"第 ")
        .append(line)
        .append(" 行 ");
    if (circuitColumn_ && *circuitColumn_ < record.fields.size()) {
      const std::string_view name = TrimBlanks(record.fields[*circuitColumn_].text);
      if (!name.empty()) {
        AppendXmlEscaped(html, name, TXmlEscaping::Html);
        html += ' ';
      }
    }
    html += "计算书\">计算书</button></td>";
  }
  html += "</tr>\n";
}

std::string TSchedulePage::TableRows(std::size_t first, std::size_t count) const {
  std::string html;
  TRecord record;
  // Clamps to the view. count is first bounded by RowsInView() so that first + count cannot wrap,
  // and a first past the end yields no rows.
  const std::size_t end = std::min(RowsInView(), first + std::min(count, RowsInView()));
  for (std::size_t i = first; i < end; ++i) AppendRow(html, order_ ? (*order_)[i] : i, record);
  return html;
}

}  // namespace vd::schedule

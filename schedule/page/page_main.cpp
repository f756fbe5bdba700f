// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page's program, run in a worker: the page hands it a file's bytes and its
// options, and it hands back, through Module.vdDeliver(kind, bytes), what the page shows, each
// kind one of PageAnswers (messages.h):
//   "summary"  JSON {circuits, overLimit, rowsWithErrors, form, notes}
//   "table"    the results' <table>, every text escaped, with no rows
//   "view"     the number of rows in view, as decimal text: after a run, every row in the
//              file's order; after vd_page_view, those that it picks in its order
//   "rows"     the <tr>s of the rows in view that the page asks for (vd_page_rows), and so holds
//   "done"     after a run's "view": the downloads can be made
//   "part", "csv", "xlsx"  a download, made when asked for, a MiB at a time: "csv" or "xlsx"
//              the last part
//   "book"     calculation-book sheets, asked for by row with the texts of the book's form
//              (book-form.js) between NULs, in the order vd_page_book takes them
//   "failure"  the program's message for a file that is no schedule
//   "refused"  the program's message when it cannot make a download or a book; the results stay
//   "progress" the rows done so far, as decimal text
//   "decimal"  the decimal symbol for the browser's language, asked for once at start-up
// The browser deflates and inflates only asynchronously (deflate_browser.h): vd_page_run and
// vd_page_download return 1 when they want streams done first, each handed over through
// Module.vdWant(index, deflate, bytes, limit); the page has them done, gives each result back
// with vd_page_kept, and calls again with `first` 0. A workbook's sheet is deflated as it is
// written: vd_page_download hands its XML over a MiB at a time through
// Module.vdPieces(bytes, ended) and returns 1, to be called again with `first` 0 while the page
// feeds one CompressionStream; once `ended`, the page tells the stream's size and status with
// vd_page_pieces_kept, keeps its output, and writes it where Module.vdWriteKept() is called, as
// the last run of the download writes the workbook.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "schedule/engine/workbook.h"
#include "schedule/formats/deflate_browser.h"
#include "schedule/formats/markup.h"
#include "schedule/formats/zip.h"
#include "schedule/page/messages.h"
#include "schedule/page/page.h"
#include "text/decimal_symbol.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

// JavaScript, which clang-format would format as C++.
// clang-format off
EM_JS(void, vd_page_deliver, (const char* kind, const char* data, int size), {
  Module.vdDeliver(UTF8ToString(kind), HEAPU8.slice(data, data + size));
});
// clang-format on

void Deliver(TPageAnswer kind, std::string_view data) {
  vd_page_deliver(kind.Kind(), data.data(), static_cast<int>(data.size()));
}

std::string Json(std::string_view text) {
  return JsonString(text);
}

std::string SummaryJson(const TPageSummary& summary) {
  std::string notes;
  for (const std::string& note : summary.notes)
    notes.append(notes.empty() ? "" : ",").append(Json(note));
  std::string out = "{\"circuits\":";
  out.append(std::to_string(summary.circuits))
      .append(",\"overLimit\":")
      .append(std::to_string(summary.overLimit))
      .append(",\"rowsWithErrors\":")
      .append(std::to_string(summary.rowsWithErrors))
      .append(",\"form\":")
      .append(Json(summary.form))
      .append(",\"notes\":[")
      .append(notes)
      .append("]}");
  return out;
}

// JavaScript, which clang-format would format as C++.
// clang-format off
EM_JS(void, vd_page_want, (int index, int deflate, const char* data, int size, double limit), {
  Module.vdWant(index, deflate !== 0, HEAPU8.slice(data, data + size), limit);
});
// clang-format on

// Hands the wanted streams to the page: true when there are any.
bool HandOver() {
  const std::vector<TWantedStream>& wanted = Wanted();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    vd_page_want(static_cast<int>(i), wanted[i].deflate ? 1 : 0, wanted[i].input.data(),
                 static_cast<int>(wanted[i].input.size()), static_cast<double>(wanted[i].limit));
  }
  return !wanted.empty();
}

// JavaScript, which clang-format would format as C++.
// clang-format off
EM_JS(void, vd_page_pieces, (const char* data, int size, int ended), {
  Module.vdPieces(HEAPU8.slice(data, data + size), ended !== 0);
});
EM_JS(void, vd_page_write_kept, (), {
  Module.vdWriteKept();
});
// clang-format on

// Every part of a workbook at once, rather than one a run: what the reader would refuse
// (a damaged directory, more than it inflates) it refuses itself.
void WantWorkbookParts(std::string_view bytes) {
  if (!LooksLikeWorkbook(bytes)) return;
  try {
    const TZipReader zip(bytes);
    std::uint64_t total = 0;
    for (const TZipEntry& entry : zip.Entries()) {
      constexpr std::uint16_t Deflated = 8;
      total += entry.size;
      if (entry.method != Deflated || total > MaxWorkbookBytes) continue;
      WantInflation(bytes.substr(entry.dataOffset, entry.compressedSize), entry.size);
    }
  } catch (const std::exception&) {
  }
}

// The last file's run, kept for its downloads and its book.
std::unique_ptr<TSchedulePage>& Current() {
  static std::unique_ptr<TSchedulePage> page;
  return page;
}

// A workbook download's first run, while the sheet's pieces are deflated.
std::unique_ptr<TSchedulePage::TWorkbookSteps>& Streaming() {
  static std::unique_ptr<TSchedulePage::TWorkbookSteps> steps;
  return steps;
}

constexpr std::size_t Part = std::size_t{1} << 20;

// Writes on until the sheet has a part's worth of XML, or to the end: true while there is more.
bool StreamSheet() {
  const bool more = Streaming()->Step([] { return PieceBytes() >= Part; });
  if (!more) Streaming().reset();
  const std::string pieces = TakePieces();
  vd_page_pieces(pieces.data(), static_cast<int>(pieces.size()), more ? 0 : 1);
  return more;
}

}  // namespace
}  // namespace vd::schedule

using namespace vd::schedule;

extern "C" {

EMSCRIPTEN_KEEPALIVE int vd_page_run(const char* bytes, int size, const char* limit,
                                     const char* decimalSymbol, int first) {
  const std::string_view input(bytes, static_cast<std::size_t>(size));
  if (first != 0) {
    ForgetStreams();
    WantWorkbookParts(input);
    if (HandOver()) return 1;
  }
  ForgetWanted();
  Current().reset();
  try {
    Current() = std::make_unique<TSchedulePage>(
        input, TPageOptions{.limit = limit, .decimalSymbol = decimalSymbol},
        [](long long rows) { Deliver("progress", std::to_string(rows)); });
  } catch (const std::bad_alloc&) {
    Deliver("failure", "内存不足，文件太大");
    return 0;
  } catch (const std::exception& failure) {
    if (first != 0 && HandOver()) return 1;
    Deliver("failure", failure.what());
    return 0;
  }
  Deliver("summary", SummaryJson(Current()->Summary()));
  Deliver("table", Current()->TableHtml());
  Deliver("view", std::to_string(Current()->RowsInView()));
  Deliver("done", "");
  return 0;
}

// The rows that the table shows: all (0), those over the limit (1) or with errors (2), in the
// order of a column of the table.
EMSCRIPTEN_KEEPALIVE void vd_page_view(int filter, int column, int descending) {
  if (!Current()) return;
  try {
    const TTableView view{.filter = filter == 1   ? TRowFilter::OverLimit
                                    : filter == 2 ? TRowFilter::Errors
                                                  : TRowFilter::All,
                          .column = static_cast<std::size_t>(std::max(column, 0)),
                          .descending = descending != 0};
    Deliver("view", std::to_string(Current()->SetView(view)));
  } catch (const std::bad_alloc&) {
    Deliver("refused", "内存不足，无法排序");
  }
}

EMSCRIPTEN_KEEPALIVE void vd_page_rows(int first, int count) {
  if (!Current() || first < 0 || count < 0) return;
  Deliver("rows",
          Current()->TableRows(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

EMSCRIPTEN_KEEPALIVE int vd_page_download(int workbook, int first) {
  if (!Current()) return 0;
  if (first != 0) {
    ForgetStreams();
    Streaming().reset();
  }
  ForgetWanted();
  try {
    const auto deliver = [](std::string_view part) { Deliver("part", part); };
    if (workbook == 0) {
      Current()->Csv(deliver, Part);
      Deliver("csv", "");
      return 0;
    }
    // The first run only gives the sheet's pieces and finds the deflates to be done: what it
    // writes is of no use.
    if (first != 0) {
      WriteKeptPieces([](std::ostream&) { vd_page_write_kept(); });
      Streaming() = Current()->WorkbookSteps([](std::string_view) {}, Part);
    }
    if (Streaming()) {
      if (!StreamSheet()) HandOver();
      return 1;
    }
    Current()->Workbook(deliver, Part);
    Deliver("xlsx", "");
  } catch (const std::bad_alloc&) {
    Streaming().reset();
    Deliver("refused", "内存不足，无法生成下载文件");
  } catch (const std::exception& failure) {
    Streaming().reset();
    Deliver("refused", failure.what());
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void vd_page_pieces_kept(int status, double size) {
  KeepPieces(static_cast<TStreamStatus>(status), static_cast<std::uint64_t>(size));
}

// One row's calculation book, or every row's for -1. `form` is the title block's fields from
// the project to the date and then the basis, between NULs.
EMSCRIPTEN_KEEPALIVE void vd_page_book(int row, const char* form, int size) {
  if (!Current()) return;
  TTitleBlock title;
  std::string basis;
  std::string* const fields[] = {&title.project, &title.part,     &title.drawing, &title.calculated,
                                 &title.checked, &title.approved, &title.date,    &basis};
  std::string_view rest(form, static_cast<std::size_t>(size));
  for (std::string* field : fields) {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    field->assign(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  try {
    Deliver("book", row < 0 ? Current()->Book(title, basis)
                            : Current()->Book(static_cast<std::size_t>(row), title, basis));
  } catch (const std::bad_alloc&) {
    Deliver("refused", "内存不足，整个计算书太大：请按行打开计算书");
  } catch (const std::exception& failure) {
    Deliver("refused", failure.what());
  }
}

EMSCRIPTEN_KEEPALIVE void vd_page_kept(int index, int status, const char* data, int size) {
  KeepStream(static_cast<std::size_t>(index), static_cast<TStreamStatus>(status),
             std::string(data, static_cast<std::size_t>(size)));
}

// The decimal symbol for the browser's language, as the window takes it.
EMSCRIPTEN_KEEPALIVE void vd_page_decimal_symbol(const char* localeDecimalPoint) {
  Deliver("decimal", vd::text::DecimalSymbolFrom(vd::text::CodePoints(localeDecimalPoint)));
}

}  // extern "C"

int main() {}

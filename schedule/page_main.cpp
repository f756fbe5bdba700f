// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule page's program, run in a worker: the page hands it a file's bytes and its
// options, and it hands back, through Module.vdDeliver(kind, bytes), what the page shows:
//   "summary"  JSON {circuits, overLimit, rowsWithErrors, form, notes}
//   "table"    the results' <table>, every text escaped
//   "csv", "xlsx"  a download, made when asked for
//   "failure"  the program's message for a file that is no schedule
//   "progress" the rows done so far, as decimal text
// vd_page_run and vd_page_download wait on the browser's deflate streams, so the page calls
// them as asynchronous functions (ccall's async).
#include <emscripten.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "schedule/page.h"
#include "text/decimal_symbol.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

EM_JS(void, vd_page_deliver, (const char* kind, const char* data, int size), {
  Module.vdDeliver(UTF8ToString(kind), HEAPU8.slice(data, data + size));
});

void Deliver(const char* kind, std::string_view data) {
  vd_page_deliver(kind, data.data(), static_cast<int>(data.size()));
}

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (byte < 0x20) {
      constexpr char Hex[] = "0123456789abcdef";
      out.append("\\u00").push_back(Hex[byte >> 4]);
      out.push_back(Hex[byte & 15]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

std::string SummaryJson(const TPageSummary& summary) {
  std::string notes;
  for (const std::string& note : summary.notes) notes.append(notes.empty() ? "" : ",").append(Json(note));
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

// The last file's run, kept for its downloads and its book.
std::unique_ptr<TSchedulePage>& Current() {
  static std::unique_ptr<TSchedulePage> page;
  return page;
}

}  // namespace
}  // namespace vd::schedule

using namespace vd::schedule;

extern "C" {

EMSCRIPTEN_KEEPALIVE void vd_page_run(const char* bytes, int size, const char* limit,
                                      const char* decimalSymbol) {
  Current().reset();
  try {
    Current() = std::make_unique<TSchedulePage>(
        std::string_view(bytes, static_cast<std::size_t>(size)),
        TPageOptions{.limit = limit, .decimalSymbol = decimalSymbol},
        [](long long rows) { Deliver("progress", std::to_string(rows)); });
  } catch (const std::exception& failure) {
    Deliver("failure", failure.what());
    return;
  }
  Deliver("summary", SummaryJson(Current()->Summary()));
  Deliver("table", Current()->TableHtml());
}

EMSCRIPTEN_KEEPALIVE void vd_page_download(int workbook) {
  if (!Current()) return;
  try {
    if (workbook != 0) {
      Deliver("xlsx", Current()->Workbook());
    } else {
      Deliver("csv", Current()->Csv());
    }
  } catch (const std::exception& failure) {
    Deliver("failure", failure.what());
  }
}

// The decimal symbol for the browser's language, as the window takes it.
EMSCRIPTEN_KEEPALIVE void vd_page_decimal_symbol(const char* localeDecimalPoint) {
  Deliver("decimal", vd::text::DecimalSymbolFrom(vd::text::CodePoints(localeDecimalPoint)));
}

}  // extern "C"

int main() {}

/*
 * LooksLikeZip compares the first four bytes with the zip local-file signature; ReadWorkbook
 * always throws TWorkbookError, and the writer's methods ignore their input and write nothing.
 */
#include "schedule/xlsx.h"
namespace vd::schedule {
bool LooksLikeZip(std::string_view b) { return b.substr(0, 4) == std::string_view("PK\x03\x04", 4); }
TSheetRows ReadWorkbook(std::string_view, std::string_view, std::string_view) { throw TWorkbookError("stub"); }
TWorkbookWriter::TWorkbookWriter(std::string) {}
void TWorkbookWriter::Text(std::string_view, TCellStyle) {}
void TWorkbookWriter::EndRow() {}
void TWorkbookWriter::Finish(std::ostream&) {}
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/desktop.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/contract.h"
#include "schedule/console/files.h"

namespace vd::schedule {
namespace {

// The errors beyond these are counted, not listed: the box stays on the screen.
constexpr std::size_t ListedErrors = 5;
// Names tried beside the input before giving up.
constexpr int ResultNumbers = 9999;

}  // namespace

std::string ResultName(std::string_view inputName, int number) {
  VD_EXPECTS(number >= 1);
  // As std::filesystem splits a name: a leading dot starts no extension.
  std::size_t dot = inputName.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) dot = inputName.size();
  std::string name(inputName.substr(0, dot));
  name.append("-电压降");
  if (number > 1) name.append(" (").append(std::to_string(number)).append(")");
  name.append(inputName.substr(dot));
  return name;
}

std::filesystem::path ResultBeside(const std::filesystem::path& input) {
  const std::filesystem::path folder = input.parent_path();
  const std::string inputName = Utf8Path(input.filename());
  for (int number = 1; number <= ResultNumbers; ++number) {
    const std::filesystem::path candidate = folder / PathFromUtf8(ResultName(inputName, number));
    std::error_code error;
    // Whatever cannot be looked at may be something: only a name known to be free is taken.
    if (std::filesystem::symlink_status(candidate, error).type() ==
        std::filesystem::file_type::not_found) {
      return candidate;
    }
  }
  throw EFileError(
      CannotWrite(Utf8Path(folder / PathFromUtf8(ResultName(inputName, 1))), "同名的文件太多"));
}

std::string SummaryText(const TScheduleSummary& summary, std::string_view resultPath) {
  std::string text("共 ");
  text.append(std::to_string(summary.rows)).append(" 个回路\n");
  text.append("压降达到或超过允许值: ").append(std::to_string(summary.overLimit)).append(" 个\n");
  text.append("有错误的行: ").append(std::to_string(summary.rowsWithErrors)).append(" 行\n");
  const std::size_t listed = std::min(summary.firstErrors.size(), ListedErrors);
  for (std::size_t i = 0; i < listed; ++i) text.append("  ").append(summary.firstErrors[i]) += '\n';
  if (listed > 0 && summary.rowsWithErrors > static_cast<long long>(listed)) text.append("  ……\n");
  text.append("\n结果已写入:\n").append(resultPath);
  return text;
}

std::string FailureText(std::string_view failure) {
  std::string text("未能计算，没有写入结果:\n");
  text.append(failure);
  return text;
}

void TMessageBoxes::Computed(const TScheduleSummary& summary, std::string_view resultPath) {
  ShowMessage(SummaryText(summary, resultPath), false);
}

void TMessageBoxes::Failed(std::string_view failure) {
  ShowMessage(FailureText(failure), true);
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/errors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <streambuf>

namespace vd::schedule {
namespace {

#ifdef EDQUOT
constexpr int QuotaExceeded = EDQUOT;
#else
constexpr int QuotaExceeded = ENOSPC;
#endif

// Windows' codes by their values in winerror.h, as this layer includes no system header; zero
// fills a row's unused places, being no error on either system.
struct TCommonReason {
  std::string_view words;
  std::array<int, 2> errnoValues;
  std::array<unsigned long, 3> windowsCodes;
};
constexpr TCommonReason CommonReasons[] = {
    // ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL
    {"磁盘空间不足", {ENOSPC, QuotaExceeded}, {39, 112}},
    // ERROR_ACCESS_DENIED, which is also what opening a folder as a file gives: files are
    // asked whether they are folders before this is said of them.
    {"没有权限", {EACCES, EPERM}, {5}},
    // ERROR_WRITE_PROTECT
    {"只读的文件系统", {EROFS}, {19}},
    // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, and ERROR_DIRECTORY, which is Windows' ENOTDIR
    {"没有这个文件或文件夹", {ENOENT, ENOTDIR}, {2, 3, 267}},
    {"这是一个文件夹", {EISDIR}, {}},
    // ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION: Excel holds the workbooks it has open.
    {"文件正被另一个程序使用（如 Excel），请关闭后再试", {}, {32, 33}},
};

}  // namespace

std::string ReasonOf(const std::ios& stream) {
  if (const auto* buffer = dynamic_cast<const IFailureReason*>(stream.rdbuf())) {
    if (std::string reason = buffer->FailureReason(); !reason.empty()) return reason;
  }
  return ReasonOf(errno);
}

std::string ReasonOf(int errnoValue) {
  for (const TCommonReason& reason : CommonReasons) {
    for (const int value : reason.errnoValues) {
      if (value != 0 && value == errnoValue) return std::string(reason.words);
    }
  }
  return std::strerror(errnoValue);
}

std::optional<std::string> CommonWindowsReason(unsigned long code) {
  for (const TCommonReason& reason : CommonReasons) {
    for (const unsigned long value : reason.windowsCodes) {
      if (value != 0 && value == code) return std::string(reason.words);
    }
  }
  return std::nullopt;
}

std::string SizeText(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace vd::schedule

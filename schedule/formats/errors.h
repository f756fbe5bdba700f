// SPDX-License-Identifier: GPL-3.0-or-later
// What the schedule's layers throw. Every kind is an EScheduleError, whose message is complete in
// itself, in Chinese, for the user: the console program prints it after its name, the page
// shows it. The formats throw two:
//   EWorkbookError  a workbook that cannot be read: "不是 .xlsx 工作簿",
//                   "工作簿已损坏: 条目 'xl/styles.xml' 的校验和不符"
//   EStreamError    a stream that failed while it was read or written, with the system's reason:
//                   EStreamError(TStreamDirection::Write, "磁盘空间不足"); which
//                   stream it was is for the layer that opened it to say
// and the layers above add theirs (EUnusableSchedule for an input that is no schedule, the
// console's EFileError and EBadOption).
//
// The limits that keep a hostile file from filling memory are here too, with how a message
// names them: SizeText(MaxWorkbookBytes) == "256 MiB".
#pragma once

#include <cstddef>
#include <ios>
#include <optional>
#include <string>
#include <string_view>

#include "core/failures.h"

namespace vd::schedule {

class EScheduleError : public Exception {
 public:
  using Exception::Exception;
};

class EWorkbookError : public EScheduleError {
 public:
  using EScheduleError::EScheduleError;
};

enum class TStreamDirection { Read, Write };

class EStreamError : public EScheduleError {
 public:
  EStreamError(TStreamDirection direction, const std::string& reason)
      : EScheduleError(reason), direction_(direction) {}
  TStreamDirection Direction() const { return direction_; }
  const std::string& Reason() const { return Message(); }

 private:
  TStreamDirection direction_;
};

// A stream buffer that knows, better than errno, why its last read or write failed (the
// console's files, in the system's own words).
class IFailureReason {
 public:
  virtual ~IFailureReason() = default;
  virtual std::string FailureReason() const = 0;
};

// Why a read or write of the stream failed: its buffer's reason, else ReasonOf(errno), which is
// all a plain std::ios leaves.
std::string ReasonOf(const std::ios& stream);
// The reasons a user meets most are said in Chinese, whatever the system's language: no space,
// no permission, a read-only file system, no such file or folder, a folder, and on Windows a
// file in use. The rest are the C library's words:
//   ReasonOf(ENOSPC) == "磁盘空间不足"    ReasonOf(EFBIG) == "File too large"
std::string ReasonOf(int errnoValue);
// The same for a Windows system error code; none for the rest, which Windows says itself:
//   CommonWindowsReason(32) == "文件正被另一个程序使用（如 Excel），请关闭后再试"
std::optional<std::string> CommonWindowsReason(unsigned long code);

// A workbook file, everything its parts inflate to, and its sheet's text, each at most this.
inline constexpr std::size_t MaxWorkbookBytes = std::size_t{256} << 20;
// One CSV record: far beyond a schedule's row with the longest of notes, and within what memory
// holds of one row several times over.
inline constexpr std::size_t MaxRecordBytes = std::size_t{64} << 20;
inline constexpr std::size_t MaxRecordFields = std::size_t{1} << 16;
// A size as the messages give it, in whole MiB.
std::string SizeText(std::size_t bytes);

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's files, and what it says when one cannot be used: the path as the user gave it
// and the reason, in Chinese for the common ones (ReasonOf in schedule/formats/errors.h), else
// the system's own words (strerror on Linux; on Windows the system's message in the user's
// language):
//   无法读取 schedule.csv: 没有这个文件或文件夹
//   无法写入 out.csv: 磁盘空间不足
//   无法替换 out.csv: 文件正被另一个程序使用（如 Excel），请关闭后再试
//   无法写入 out.csv: File too large
//
// The output is replaced whole or not at all: written to a hidden new file beside the target and
// renamed over it by Commit(); an output never committed is removed, and the target is left as
// it was, also when the program is interrupted (see InstallInterruptHandler). The new file gets
// the old one's permissions, or the usual ones for a new file. Through a symbolic link the file
// at its end is replaced, and the link stays. A device, a fifo or another file that is not a
// plain one (/dev/null, /dev/stdout on a pipe; NUL and CON on Windows) is written into directly,
// as it can be neither replaced nor made beside.
//
//   TInputFile input(PathFromUtf8("schedule.csv"));   // throws EFileError
//   TReplacingFile output(PathFromUtf8("out.csv"));   // throws EFileError
//   Copy(input.Stream(), output.Stream());            // a failed read or write throws EFileError
//   output.Commit();   // throws EFileError if the data or the rename did not reach the disk
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/formats/errors.h"

namespace vd::schedule {

class EFileError : public EScheduleError {
 public:
  using EScheduleError::EScheduleError;
};

// The messages' frames:
//   CannotWrite("out.csv", "这是一个文件夹") == "无法写入 out.csv: 这是一个文件夹"
std::string CannotRead(std::string_view path, std::string_view reason);
std::string CannotWrite(std::string_view path, std::string_view reason);
std::string CannotReplace(std::string_view path, std::string_view reason);

// How the messages name the standard streams.
inline constexpr std::string_view StandardInputName = "标准输入";
inline constexpr std::string_view StandardOutputName = "标准输出";

// ReasonOf(stream) (schedule/formats/errors.h) gives the reason for the first error of a stream
// made here.

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Path(const std::filesystem::path& path);

// Whether both name one file (the same file identity, not the same name). A path that does
// not exist is no file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether standard input is the file at the path.
bool StandardInputIs(const std::filesystem::path& path);

// Standard input and output as raw bytes (no text mode on Windows), their failures' reasons
// kept for ReasonOf(). Failures set badbit and throw nothing.
std::istream& StandardInput();
std::ostream& StandardOutput();

class TFileBuffer;

// A file opened for reading its bytes. A missing file, a folder, a file that may not be read
// throw EFileError ("无法读取 x: 这是一个文件夹"); so does a read that fails later.
class TInputFile {
 public:
  explicit TInputFile(const std::filesystem::path& path);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  std::istream& Stream() { return stream_; }

 private:
  std::unique_ptr<TFileBuffer> buffer_;
  std::istream stream_;
};

// The whole file, with TInputFile's errors; a file of more than maxBytes is not read
// ("无法读取 x: 文件超过 1048576 字节").
std::string ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

class TReplacingFile {
 public:
  explicit TReplacingFile(const std::filesystem::path& target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Throws EFileError when a write fails ("无法写入 out.csv: 磁盘空间不足").
  std::ostream& Stream() { return stream_; }
  // Writes out what is buffered, waits until the disk has it, and renames.
  void Commit();

 private:
  std::filesystem::path target_;
  // The path as the user gave it, which the messages name.
  std::string shown_;
  std::filesystem::path temporary_;
  std::unique_ptr<TFileBuffer> buffer_;
  std::ostream stream_;
  int slot_ = -1;
  bool committed_ = false;
};

// From now on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and closing the console)
// remove every TReplacingFile's new file not yet committed, give the console back its code pages
// (see UseUtf8Console), and end the process with 128 + the signal's number: 130 for SIGINT and
// Ctrl+C, 143 for SIGTERM and the other Windows events. A signal that was ignored when the
// program started stays ignored.
void InstallInterruptHandler();

// On Windows, a console shows the program's UTF-8 text as such until the process ends, and gets
// back the code pages it had on every way out: return from main, exit(), std::terminate, an
// interrupt. Without a console, and on other systems, nothing.
void UseUtf8Console();

// The arguments after the program's name as UTF-8: main's own, or on Windows the command line
// as the user typed it, Chinese file names included, whatever the code page.
//   voltage-drop-schedule 回路表.csv -o 结果.csv   ->  {"回路表.csv", "-o", "结果.csv"}
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether standard error is a terminal (a console on Windows), where progress may be shown.
bool StandardErrorIsTerminal();

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule program's files: what it says when one cannot be read or written, the common
// reasons in Chinese, the bytes it reads, and the output that replaces the old one whole or not
// at all.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schedule/console/files.h"
#include "tests/schedule/scratch_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace vd::schedule {
namespace {

class Files : public TScratchFolder {};

// Runs the action and returns the EFileError's message, or "no failure" when nothing throws. Any
// other exception passes through to the test.
template <class Action>
std::string FailureOf(Action action) {
  try {
    action();
  } catch (const EFileError& failure) {
    return failure.what();
  }
  return "no failure";
}

// Each case opens the name for reading (TInputFile) or for replacing (TReplacingFile). It expects
// "无法读取 " or "无法写入 ", the path and the reason. A path that goes through a regular file as if
// through a folder gets the missing-file words. The final Names() check shows that failed outputs
// leave no temporary file.
TEST_F(Files, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  Write("回路表.csv", "luminaire\n");
  std::filesystem::create_directory(Path("文件夹"));
  const struct {
    const char* tag;
    const char* name;
    bool output;
    const char* reason;
  } cases[] = {
      {"a missing file", "缺少.csv", false, "没有这个文件或文件夹"},
      {"a folder", "文件夹", false, "这是一个文件夹"},
      {"a file taken for a folder", "回路表.csv/x.csv", false, "没有这个文件或文件夹"},
      {"output into a missing folder", "缺少/结果.csv", true, "没有这个文件或文件夹"},
      {"output onto a folder", "文件夹", true, "这是一个文件夹"},
      {"output into a file taken for a folder", "回路表.csv/结果.csv", true,
       "没有这个文件或文件夹"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::filesystem::path path = Path(c.name);
    const std::string message = c.output ? FailureOf([&] { TReplacingFile file(path); })
                                         : FailureOf([&] { TInputFile file(path); });
    // The same words on both systems.
    EXPECT_EQ(message, (c.output ? "无法写入 " : "无法读取 ") + Utf8Path(path) + ": " + c.reason);
    // A cap of 100 is above the file's size, so only the open can fail, and its message must match
    // TInputFile's.
    if (!c.output) {
      EXPECT_EQ(FailureOf([&] { ReadWholeFile(path, 100); }), message) << "the same for the whole";
    }
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"回路表.csv", "文件夹"})) << "nothing left behind";
  EXPECT_EQ(Contents("回路表.csv"), "luminaire\n");
}

// ReasonOf gives Chinese words for common errno values. EDQUOT exists only on some systems, hence
// the #ifdef, and shares the disk-full words. EFBIG has no Chinese words and falls back to
// strerror's text.
TEST(Reasons, TheCommonOnesAreSaidInChinese) {
  const std::string noSpace = "磁盘空间不足";
  const std::string noSuchFile = "没有这个文件或文件夹";
  const struct {
    int errnoValue;
    std::string words;
  } cases[] = {
      {ENOSPC, noSpace},
#ifdef EDQUOT
      {EDQUOT, noSpace},
#endif
      {EACCES, "没有权限"},
      {EPERM, "没有权限"},
      {EROFS, "只读的文件系统"},
      {ENOENT, noSuchFile},
      {ENOTDIR, noSuchFile},
      {EISDIR, "这是一个文件夹"},
      {EFBIG, std::strerror(EFBIG)},
  };
  for (const auto& c : cases) EXPECT_EQ(ReasonOf(c.errnoValue), c.words) << c.errnoValue;
#ifdef _WIN32
  // CommonWindowsReason gives nullopt for a code it has no words for, ERROR_INVALID_PARAMETER
  // here.
  const std::string inUse = "文件正被另一个程序使用（如 Excel），请关闭后再试";
  const struct {
    unsigned long code;
    std::optional<std::string> words;
  } windowsCases[] = {
      {ERROR_DISK_FULL, noSpace},         {ERROR_HANDLE_DISK_FULL, noSpace},
      {ERROR_ACCESS_DENIED, "没有权限"},  {ERROR_WRITE_PROTECT, "只读的文件系统"},
      {ERROR_FILE_NOT_FOUND, noSuchFile}, {ERROR_PATH_NOT_FOUND, noSuchFile},
      {ERROR_DIRECTORY, noSuchFile},      {ERROR_SHARING_VIOLATION, inUse},
      {ERROR_LOCK_VIOLATION, inUse},      {ERROR_INVALID_PARAMETER, std::nullopt},
  };
  for (const auto& c : windowsCases) EXPECT_EQ(CommonWindowsReason(c.code), c.words) << c.code;
#endif
}

// Each round adds CRLF, a Ctrl-Z (0x1A) and a counter byte that wraps through every char value.
// Text-mode reading would change the first two or stop at the Ctrl-Z, so the test shows the bytes
// come through as they are.
TEST_F(Files, EveryByteIsReadAsItIsUpToTheCap) {
  std::string bytes;
  for (int i = 0; bytes.size() < 200'000; ++i) bytes += "a,b\r\n\x1A\n" + std::string(1, char(i));
  const std::string path = Write("回路表.csv", bytes);

  TInputFile file(Path("回路表.csv"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file.Stream()), {}), bytes);
  // A cap equal to the size reads the file, and a cap one byte less is refused with the cap in the
  // message. An empty file with a cap of 0 reads as empty.
  EXPECT_EQ(ReadWholeFile(Path("回路表.csv"), bytes.size()), bytes);
  EXPECT_EQ(FailureOf([&] { ReadWholeFile(Path("回路表.csv"), bytes.size() - 1); }),
            "无法读取 " + path + ": 文件超过 " + std::to_string(bytes.size() - 1) + " 字节");
  EXPECT_EQ(ReadWholeFile(Write("empty.csv", ""), 0), "");
#ifndef _WIN32
  // No size known beforehand: the cap holds while reading.
  EXPECT_EQ(FailureOf([] { ReadWholeFile("/dev/zero", 100'000); }),
            "无法读取 /dev/zero: 文件超过 100000 字节");
#endif
}

// TReplacingFile writes to a hidden name beside the target. The check takes its first 12 bytes:
// "." 1, "结果" 6, ".csv" 4 and "." 1. The target keeps its old text until Commit.
TEST_F(Files, TheNewFileIsHiddenUntilItReplacesTheOldOne) {
  Write("结果.csv", "the old results");
#ifndef _WIN32
  // A mode other than the usual default lets the check after Commit show that the old file's
  // permissions were carried over.
  std::filesystem::permissions(Path("结果.csv"), std::filesystem::perms(0640));
#endif
  {
    TReplacingFile file(Path("结果.csv"));
    file.Stream() << "the new results";
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 12), ".结果.csv.") << names[0];
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(Path(names[0]).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN));
#endif
    EXPECT_EQ(Contents("结果.csv"), "the old results");
    file.Commit();
  }
  EXPECT_EQ(Contents("结果.csv"), "the new results");
  EXPECT_EQ(Names(), (std::vector<std::string>{"结果.csv"}));
#ifdef _WIN32
  EXPECT_FALSE(GetFileAttributesW(Path("结果.csv").c_str()) & FILE_ATTRIBUTE_HIDDEN);
#else
  struct stat result {};
  ASSERT_EQ(stat(Path("结果.csv").c_str(), &result), 0);
  // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type bits
  // from st_mode.
  EXPECT_EQ(result.st_mode & 07777, 0640u) << "the old file's permissions";
#endif

  {
    // Leaving the scope without Commit must keep the old file and leave no temporary one behind.
    TReplacingFile file(Path("结果.csv"));
    file.Stream() << "results never committed";
  }
  EXPECT_EQ(Contents("结果.csv"), "the new results");
  EXPECT_EQ(Names(), (std::vector<std::string>{"结果.csv"}));
}

#ifndef _WIN32
// Files may grow only so far: writes past the limit fail with EFBIG, as a full disk fails them
// with ENOSPC.
class TFileSizeLimit {
 public:
  // Lowers only the soft RLIMIT_FSIZE limit and ignores SIGXFSZ. A write past the limit then fails
  // with EFBIG instead of ending the process. The destructor restores both.
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }
  // Copying is disabled because each copy's destructor would restore the limit and signal again.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

// The 1 MiB case fails while streaming, and the 100-byte case is meant to fail in Commit. Both
// exceed the 50-byte limit. Both must give strerror's "File too large", since EFBIG has no Chinese
// words, and leave the old file alone.
TEST_F(Files, AFailedWriteNamesTheOutputAndTheSystemsReason) {
  const struct {
    const char* tag;
    std::size_t bytes;
  } cases[] = {
      {"while the output is written", 1 << 20},
      {"the last bytes, written by Commit", 100},
  };
  const std::string target = Write("结果.csv", "the old results");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string message;
    std::string reason;
    {
      const TFileSizeLimit limit(50);
      TReplacingFile file(Path("结果.csv"));
      message = FailureOf([&] {
        file.Stream() << std::string(c.bytes, 'x');
        file.Commit();
      });
      // The stream is asked after the failure, so ReasonOf must still find the reason on it.
      reason = ReasonOf(file.Stream());
    }
    EXPECT_EQ(message, "无法写入 " + target + ": File too large");
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(Contents("结果.csv"), "the old results");
    EXPECT_EQ(Names(), (std::vector<std::string>{"结果.csv"}));
  }
}
#endif

#ifdef _WIN32
// Excel holds a workbook it has open unshared: Windows refuses both reading and replacing it.
TEST_F(Files, AFileInUseIsSaidToBeSo) {
  const std::string path = Write("结果.csv", "the old results");
  // A share mode of 0 holds the file unshared, so any other open of it fails while the handle
  // stays open.
  const HANDLE held = CreateFileW(Path("结果.csv").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string inUse = ": 文件正被另一个程序使用（如 Excel），请关闭后再试";
  EXPECT_EQ(FailureOf([&] { TInputFile file(Path("结果.csv")); }), "无法读取 " + path + inUse);
  // Here the message says "无法替换" rather than "无法写入": the new text is written, and the failure is
  // reported for replacing the held file.
  EXPECT_EQ(FailureOf([&] {
              TReplacingFile file(Path("结果.csv"));
              file.Stream() << "the new results";
              file.Commit();
            }),
            "无法替换 " + path + inUse);
  CloseHandle(held);
  EXPECT_EQ(Contents("结果.csv"), "the old results");
  EXPECT_EQ(Names(), (std::vector<std::string>{"结果.csv"}));
}

// In a console (the CTest entry under Wine gives it one), each way out of a process that used
// UseUtf8Console gives the console back the code pages it had.
TEST(Console, EveryWayOutGivesTheCodePagesBack) {
  // The console's code pages are saved first and restored at the end, so the test leaves the
  // console as it found it.
  const UINT input = GetConsoleCP();
  const UINT output = GetConsoleOutputCP();
  // GetConsoleOutputCP returns 0 without a console. Setting VD_TEST_CONSOLE turns that skip into a
  // failure, for the run that must have a console.
  if (output == 0) {
    if (std::getenv("VD_TEST_CONSOLE") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "no console";
  }
  // The child exits with NotUtf8 when UseUtf8Console did not switch to UTF-8, and the predicate
  // rejects that status. std::_Exit is used so that this exit runs no handlers.
  constexpr int NotUtf8 = 7;
  const struct {
    const char* tag;
    void (*leave)();
  } cases[] = {
      {"exit()", [] { std::exit(0); }},
      {"std::terminate", [] { std::terminate(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // A code page other than UTF-8 is set before each child, so the checks after EXPECT_EXIT show
    // the child's way out gave 936 back.
    SetConsoleCP(936);
    SetConsoleOutputCP(936);
    EXPECT_EXIT(
        {
          UseUtf8Console();
          if (GetConsoleOutputCP() != CP_UTF8) std::_Exit(NotUtf8);
          c.leave();
        },
        [](int status) { return status != NotUtf8; }, "");
    EXPECT_EQ(GetConsoleOutputCP(), 936u);
    EXPECT_EQ(GetConsoleCP(), 936u);
  }
  SetConsoleCP(input);
  SetConsoleOutputCP(output);
}
#endif

}  // namespace
}  // namespace vd::schedule

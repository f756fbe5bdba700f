// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule program's files: what it says when one cannot be read or written, the bytes it
// reads, and the output that replaces the old one whole or not at all.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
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

template <class Action>
std::string FailureOf(Action action) {
  try {
    action();
  } catch (const EFileError& failure) {
    return failure.what();
  }
  return "no failure";
}

// The frame and the path exactly; Linux's reason exactly, Windows' (in the system's language)
// as one line.
void ExpectMessage(const std::string& message, const std::string& frame, const std::string& path,
                   const std::string& linuxReason) {
#ifdef _WIN32
  (void)linuxReason;
  const std::string start = frame + " " + path + ": ";
  ASSERT_EQ(message.substr(0, start.size()), start);
  const std::string reason = message.substr(start.size());
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
#else
  EXPECT_EQ(message, frame + " " + path + ": " + linuxReason);
#endif
}

TEST_F(Files, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  Write("回路表.csv", "luminaire\n");
  std::filesystem::create_directory(Path("文件夹"));
  const struct {
    const char* tag;
    const char* name;
    bool output;
    const char* reason;
  } cases[] = {
      {"a missing file", "缺少.csv", false, "No such file or directory"},
      {"a folder", "文件夹", false, "Is a directory"},
      {"a file taken for a folder", "回路表.csv/x.csv", false, "Not a directory"},
      {"output into a missing folder", "缺少/结果.csv", true, "No such file or directory"},
      {"output onto a folder", "文件夹", true, "Is a directory"},
      {"output into a file taken for a folder", "回路表.csv/结果.csv", true, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::filesystem::path path = Path(c.name);
    const std::string message = c.output ? FailureOf([&] { TReplacingFile file(path); })
                                         : FailureOf([&] { TInputFile file(path); });
    ExpectMessage(message, c.output ? "无法写入" : "无法读取", Utf8Path(path), c.reason);
    if (!c.output) {
      EXPECT_EQ(FailureOf([&] { ReadWholeFile(path, 100); }), message) << "the same for the whole";
    }
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"回路表.csv", "文件夹"})) << "nothing left behind";
  EXPECT_EQ(Contents("回路表.csv"), "luminaire\n");
}

TEST_F(Files, EveryByteIsReadAsItIsUpToTheCap) {
  std::string bytes;
  for (int i = 0; bytes.size() < 200'000; ++i) bytes += "a,b\r\n\x1A\n" + std::string(1, char(i));
  const std::string path = Write("回路表.csv", bytes);

  TInputFile file(Path("回路表.csv"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file.Stream()), {}), bytes);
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

TEST_F(Files, TheNewFileIsHiddenUntilItReplacesTheOldOne) {
  Write("结果.csv", "the old results");
#ifndef _WIN32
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
  EXPECT_EQ(result.st_mode & 07777, 0640u) << "the old file's permissions";
#endif

  {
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
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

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
// In a console (the CTest entry under Wine gives it one), each way out of a process that used
// UseUtf8Console gives the console back the code pages it had.
TEST(Console, EveryWayOutGivesTheCodePagesBack) {
  const UINT input = GetConsoleCP();
  const UINT output = GetConsoleOutputCP();
  if (output == 0) {
    if (std::getenv("VD_TEST_CONSOLE") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "no console";
  }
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

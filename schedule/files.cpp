// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vd::schedule {
namespace {

std::string Describe(const std::filesystem::path& path, std::string_view what, int error) {
  return std::string(what) + " " + Utf8Path(path) + ": " + std::strerror(error);
}

}  // namespace

// The bytes are taken as UTF-8 through std::u8string, so the path never depends on the platform's
// narrow encoding.
std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Any error, such as a path that does not exist, counts as not the same file, so a missing output
// never matches the input.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

// Always false on Windows; elsewhere the files match when standard input and the path share device
// and inode, and a failed fstat or stat gives false.
bool StandardInputIs(const std::filesystem::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  struct stat input {};
  struct stat file {};
  return fstat(STDIN_FILENO, &input) == 0 && stat(path.c_str(), &file) == 0 &&
         input.st_dev == file.st_dev && input.st_ino == file.st_ino;
#endif
}

// The temporary file sits in the target's own folder, named ".<name>." plus a suffix, so that the
// final rename stays within one file system.
TReplacingFile::TReplacingFile(const std::filesystem::path& target) : target_(target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "." + std::string.
  std::string name(1, '.');
  name += Utf8Path(target.filename());
  name += '.';
#ifdef _WIN32
  // Made exclusively, so that no other file of the name is ever written over.
  for (unsigned attempt = 0;; ++attempt) {
    temporary_ = folder / PathFromUtf8(name + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(attempt) + ".tmp");
    // _O_EXCL fails with EEXIST if the name is taken, and then the next attempt number is tried;
    // after attempt 1001 fails, or on any other error, it throws.
    const int fd = _wopen(temporary_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      _close(fd);
      break;
    }
    if (errno != EEXIST || attempt > 1000) {
      throw TFileError(Describe(target, "cannot write", errno));
    }
  }
#else
  std::string pattern = Utf8Path(folder / PathFromUtf8(name + "XXXXXX"));
  // mkstemp creates the file exclusively with owner-only permissions, so the mode has to be set
  // afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw TFileError(Describe(target, "cannot write", errno));
  temporary_ = PathFromUtf8(pattern);
  struct stat old {};
  mode_t mode;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  close(fd);
#endif
  // The file made above is opened again as a stream; trunc empties it.
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    // errno is saved before remove() can change it.
    const int error = errno;
    std::filesystem::remove(temporary_);
    throw TFileError(Describe(temporary_, "cannot write", error));
  }
}

TReplacingFile::~TReplacingFile() {
  // After a successful Commit the temporary is gone; otherwise it is removed, with errors ignored
  // so that the destructor never throws.
  if (committed_) return;
  stream_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void TReplacingFile::Commit() {
  stream_.close();
  // Closing flushes the stream, so a failed close catches write errors that happened anywhere
  // before it.
  if (!stream_) throw TFileError(Describe(target_, "cannot write", errno));
#ifdef _WIN32
  if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw TFileError("cannot replace " + Utf8Path(target_) + " (Windows error " +
                     std::to_string(GetLastError()) + ")");
  }
#else
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw TFileError(Describe(target_, "cannot replace", errno));
  }
#endif
  // This is set only after the rename succeeds, so a failed Commit still leaves the destructor to
  // remove the temporary.
  committed_ = true;
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The output file, replaced whole or not at all: written to a new file beside the target and
// renamed over it by Commit(); an output never committed is removed, and the target is left as
// it was. The new file gets the old one's permissions, or the usual ones for a new file.
//
//   TReplacingFile file(PathFromUtf8("out.csv"));
//   Write(file.Stream());
//   file.Commit();   // throws TFileError if the data or the rename did not reach the disk
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace vd::schedule {

class TFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Path(const std::filesystem::path& path);

// Whether both name one file (the same file identity, not the same name). A path that does
// not exist is no file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether standard input is the file at the path.
bool StandardInputIs(const std::filesystem::path& path);

class TReplacingFile {
 public:
  explicit TReplacingFile(const std::filesystem::path& target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  std::ostream& Stream() { return stream_; }
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

}  // namespace vd::schedule

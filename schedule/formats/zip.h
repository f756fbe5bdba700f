// SPDX-License-Identifier: GPL-3.0-or-later
// The zip container of a workbook (PKWARE's APPNOTE): one disk, stored and deflated entries, no
// zip64, no encryption.
//
// Reading checks the whole directory first: every entry lies inside the archive, before the
// directory, and overlaps no other; its name has no ".." part; it is neither encrypted nor
// compressed by another method. An entry is inflated only when read, against its declared size
// and against MaxWorkbookBytes for everything that one reader inflates, and its CRC is checked:
//   an entry declared larger than what is left of the cap      "工作簿解压后超过 256 MiB"
//   an entry that inflates past its declared size              "工作簿已损坏: 条目 'x'
//   的大小与记录不符"
// so that a small archive never makes more than the cap in memory.
//
// Names compare without regard to ASCII case, as the parts of an Office document do:
//   TZipReader(bytes).Find("XL/Workbook.xml") finds "xl/workbook.xml".
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/formats/deflate.h"
#include "schedule/formats/errors.h"

namespace vd::schedule {

struct TZipEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t headerOffset = 0;
  std::uint64_t dataOffset = 0;
};

class TZipReader {
 public:
  // Throws EWorkbookError when the directory is missing or breaks a rule above.
  explicit TZipReader(std::string_view archive);

  const std::vector<TZipEntry>& Entries() const { return entries_; }
  const TZipEntry* Find(std::string_view name) const;
  // The entry's data, inflated and checked.
  std::string Read(const TZipEntry& entry);

 private:
  std::string_view archive_;
  std::vector<TZipEntry> entries_;
  std::size_t inflated_ = 0;
};

enum class TZipMethod { Stored, Deflated };

// Entries written to the stream as they are added, the directory by Finish(); sizes below 4 GiB.
class TZipWriter {
 public:
  explicit TZipWriter(std::ostream& out) : out_(out) {}

  void Add(std::string_view name, std::string_view data, TZipMethod method = TZipMethod::Deflated);
  // An entry deflated by the caller, of `size` bytes with this CRC when inflated.
  void AddDeflated(std::string_view name, std::string_view deflated, std::uint32_t crc,
                   std::uint64_t size);
  // An entry of what the deflater was given, `size` bytes with this CRC, finished here.
  void AddDeflated(std::string_view name, TDeflater& deflater, std::uint32_t crc,
                   std::uint64_t size);
  // Throws EStreamError when the stream cannot take the archive.
  void Finish();

 private:
  void Write(std::string_view bytes);
  void AddEntry(TZipEntry entry, std::string_view stored);
  // The local header of an entry whose compressed size is known, its data to follow.
  void StartEntry(TZipEntry& entry);

  std::ostream& out_;
  std::vector<TZipEntry> entries_;
  std::uint64_t offset_ = 0;
};

}  // namespace vd::schedule

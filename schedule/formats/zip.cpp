// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/zip.h"

#include <algorithm>
#include <string>

#include "schedule/formats/deflate.h"
#include "schedule/formats/errors.h"
#include "text/ascii.h"

namespace vd::schedule {
namespace {

// The signatures of a local header, a directory record and the end-of-directory record, then the
// fixed sizes of those three records before their names, extra fields and comment.
constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::size_t LocalBytes = 30;
constexpr std::size_t CentralBytes = 46;
constexpr std::size_t EndBytes = 22;
// The end record's comment length is a 16-bit field, so the end record starts at most this many
// bytes before the last place it can fit.
constexpr std::size_t MaxCommentBytes = 0xFFFF;
// General-purpose flag bits; an entry with either one set is refused.
constexpr std::uint16_t FlagEncrypted = 1 << 0;
constexpr std::uint16_t FlagStrongEncryption = 1 << 6;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflated = 8;
// A 32-bit or 16-bit field at its largest marks ZIP64 data, so the reader refuses these values and
// the writer never writes them.
constexpr std::uint32_t Most32 = 0xFFFFFFFF;
constexpr std::uint16_t Most16 = 0xFFFF;
constexpr std::uint16_t Version = 20;  // 2.0, deflate
// 1980-01-01 00:00, the earliest DOS date: every entry gets it, so the same rows make the same
// file.
constexpr std::uint16_t DosDate = (1 << 5) | 1;

// Reads `count` bytes at `at` as a little-endian number, shifting the last byte in first: bytes
// 0x34 0x12 with count 2 give 0x1234. The caller keeps `at + count` within `bytes`.
std::uint32_t Get(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Appends the low `count` bytes of `value`, least significant first, which is the inverse of Get.
void Put(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// What a local header and a directory record both hold, from the version needed to extract to
// the length of the extra field (none).
void PutShared(std::string& bytes, const TZipEntry& entry) {
  // The fields in order are version needed, flags (none), method, time (midnight), date, CRC, both
  // sizes cut to 32 bits (which StartEntry has bounded), name length and extra length.
  Put(bytes, Version, 2);
  Put(bytes, 0, 2);
  Put(bytes, entry.method, 2);
  Put(bytes, 0, 2);
  Put(bytes, DosDate, 2);
  Put(bytes, entry.crc, 4);
  Put(bytes, static_cast<std::uint32_t>(entry.compressedSize), 4);
  Put(bytes, static_cast<std::uint32_t>(entry.size), 4);
  Put(bytes, static_cast<std::uint32_t>(entry.name.size()), 2);
  Put(bytes, 0, 2);
}

[[noreturn]] void Damaged(const std::string& what) {
  throw EWorkbookError("工作簿已损坏: " + what);
}

[[noreturn]] void DamagedEntry(std::string_view name, std::string_view what) {
  Damaged("条目 '" + std::string(name) + "' " + std::string(what));
}

// Splits at both slash kinds, so a backslash separator is caught too. "xl/../a" and "a\..\b" give
// true, while "a..b" and "..x" give false. With no separator left, find gives npos and the
// substring is the rest of the name.
bool HasParentPart(std::string_view name) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    if (name.substr(start, end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// Scans backward from the last place a 22-byte end record fits, down to the farthest place a full
// comment allows. It takes the first signature whose comment length stays inside the archive. For
// a 100-byte archive the scan runs from 78 down to 0.
std::size_t FindEnd(std::string_view archive) {
  if (archive.size() < EndBytes) Damaged("文件不完整，找不到 zip 目录");
  const std::size_t lowest =
      archive.size() - EndBytes - std::min(archive.size() - EndBytes, MaxCommentBytes);
  // Starting one past and decrementing in the test lets the scan include `lowest`, which may be 0,
  // without an unsigned wrap.
  for (std::size_t at = archive.size() - EndBytes + 1; at-- > lowest;) {
    if (Get(archive, at, 4) == EndSignature &&
        at + EndBytes + Get(archive, at + 20, 2) <= archive.size()) {
      return at;
    }
  }
  Damaged("文件不完整，找不到 zip 目录");
}

}  // namespace

TZipReader::TZipReader(std::string_view archive) : archive_(archive) {
  const std::size_t end = FindEnd(archive);
  // End-record fields are the disk numbers at +4 and +6, entries on this disk at +8, total entries
  // at +10, directory size at +12 and its offset at +16.
  const std::uint32_t count = Get(archive, end + 10, 2);
  const std::uint32_t directorySize = Get(archive, end + 12, 4);
  const std::uint32_t directoryOffset = Get(archive, end + 16, 4);
  // Both disk numbers must be 0 and this disk must hold every entry; otherwise the archive spans
  // several disks.
  if (Get(archive, end + 4, 2) != 0 || Get(archive, end + 6, 2) != 0 ||
      Get(archive, end + 8, 2) != count) {
    Damaged("分卷的 zip 文件");
  }
  if (count == Most16 || directoryOffset == Most32 || directorySize == Most32) {
    Damaged("ZIP64 格式不受支持");
  }
  // The sum is taken in 64 bits so that two 32-bit values cannot wrap. The directory must end at
  // or before the end record.
  if (std::uint64_t{directoryOffset} + directorySize > end) Damaged("zip 目录超出文件范围");

  std::size_t at = directoryOffset;
  const std::size_t directoryEnd = std::size_t{directoryOffset} + directorySize;
  // Reserves no more records than the directory's bytes can hold, however large the declared
  // count.
  entries_.reserve(std::min<std::size_t>(count, directorySize / CentralBytes));
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + CentralBytes > directoryEnd || Get(archive, at, 4) != CentralSignature) {
      Damaged("zip 目录有误");
    }
    TZipEntry entry;
    // Directory-record fields are flags +8, method +10, CRC +16, compressed size +20, size +24,
    // name, extra and comment lengths +28, +30 and +32, and local header offset +42.
    const std::uint16_t flags = static_cast<std::uint16_t>(Get(archive, at + 8, 2));
    entry.method = static_cast<std::uint16_t>(Get(archive, at + 10, 2));
    entry.crc = Get(archive, at + 16, 4);
    entry.compressedSize = Get(archive, at + 20, 4);
    entry.size = Get(archive, at + 24, 4);
    const std::size_t nameBytes = Get(archive, at + 28, 2);
    const std::size_t extraBytes = Get(archive, at + 30, 2);
    const std::size_t commentBytes = Get(archive, at + 32, 2);
    entry.headerOffset = Get(archive, at + 42, 4);
    if (at + CentralBytes + nameBytes + extraBytes + commentBytes > directoryEnd) {
      Damaged("zip 目录有误");
    }
    entry.name = archive.substr(at + CentralBytes, nameBytes);
    at += CentralBytes + nameBytes + extraBytes + commentBytes;

    if (HasParentPart(entry.name)) DamagedEntry(entry.name, "的名字含有 '..'");
    if (flags & (FlagEncrypted | FlagStrongEncryption)) DamagedEntry(entry.name, "已加密");
    if (entry.compressedSize == Most32 || entry.size == Most32 || entry.headerOffset == Most32) {
      Damaged("ZIP64 格式不受支持");
    }
    const std::uint64_t header = entry.headerOffset;
    // The local header must lie wholly before the directory. Its own name and extra lengths, which
    // may differ from the directory's, place the data.
    if (header + LocalBytes > directoryOffset || Get(archive, header, 4) != LocalSignature) {
      DamagedEntry(entry.name, "超出文件范围");
    }
    const std::size_t localName = Get(archive, header + 26, 2);
    const std::size_t localExtra = Get(archive, header + 28, 2);
    entry.dataOffset = header + LocalBytes + localName + localExtra;
    // Data reaching past the start of the directory is refused as well, so an entry's bytes never
    // include directory bytes.
    if (entry.dataOffset + entry.compressedSize > directoryOffset) {
      DamagedEntry(entry.name, "超出文件范围");
    }
    // A local name that differs from the directory's name is refused, so both headers describe the
    // same entry.
    if (archive.substr(header + LocalBytes, localName) != entry.name) {
      DamagedEntry(entry.name, "的本地名字与目录不符");
    }
    entries_.push_back(std::move(entry));
  }

  // Once sorted by header offset, each entry's data must end at or before the next entry's header,
  // so no two entries share bytes. The pointers stay valid because entries_ no longer grows.
  std::vector<const TZipEntry*> byOffset;
  byOffset.reserve(entries_.size());
  for (const TZipEntry& entry : entries_) byOffset.push_back(&entry);
  std::sort(byOffset.begin(), byOffset.end(), [](const TZipEntry* a, const TZipEntry* b) {
    return a->headerOffset < b->headerOffset;
  });
  for (std::size_t i = 1; i < byOffset.size(); ++i) {
    if (byOffset[i - 1]->dataOffset + byOffset[i - 1]->compressedSize > byOffset[i]->headerOffset) {
      DamagedEntry(byOffset[i]->name, "与其他条目重叠");
    }
  }

  // Names are compared lowercased because Find ignores ASCII case. Find would treat "XL/a.xml" and
  // "xl/A.xml" as one part and only ever return the first.
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const TZipEntry& entry : entries_) names.push_back(text::LowerAscii(entry.name));
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  if (twice != names.end()) DamagedEntry(*twice, "出现了两次");
}

// A linear scan; because the constructor refuses names that differ only by ASCII case, at most one
// entry matches.
const TZipEntry* TZipReader::Find(std::string_view name) const {
  for (const TZipEntry& entry : entries_) {
    if (text::SameIgnoringAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::string TZipReader::Read(const TZipEntry& entry) {
  // Compares the size with what is left rather than adding, so no sum can wrap. inflated_ never
  // passes MaxWorkbookBytes, because each read adds exactly its declared size after this check.
  if (entry.size > MaxWorkbookBytes - inflated_) {
    throw EWorkbookError("工作簿解压后超过 " + SizeText(MaxWorkbookBytes));
  }
  const std::string_view raw = archive_.substr(entry.dataOffset, entry.compressedSize);
  std::string data;
  // A stored entry's bytes are returned as they stand, so its two sizes must agree.
  if (entry.method == MethodStored) {
    if (entry.compressedSize != entry.size) DamagedEntry(entry.name, "的大小与记录不符");
    data = raw;
  } else if (entry.method == MethodDeflated) {
    try {
      // Inflate gets the declared size as a bound. Output beyond it surfaces as EInflateLimit and
      // any other failure as damaged data. A shorter result fails the size check below.
      data = Inflate(raw, entry.size);
    } catch (const EInflateLimit&) {
      DamagedEntry(entry.name, "的大小与记录不符");
    } catch (const EWorkbookError&) {
      DamagedEntry(entry.name, "的压缩数据有误");
    }
    if (data.size() != entry.size) DamagedEntry(entry.name, "的大小与记录不符");
  } else {
    DamagedEntry(entry.name, "用了不支持的压缩方法 " + std::to_string(entry.method));
  }
  // The CRC covers the inflated bytes. inflated_ grows only after every check has passed, so a
  // refused entry uses none of the cap.
  if (Crc32(data) != entry.crc) DamagedEntry(entry.name, "的校验和不符");
  inflated_ += data.size();
  return data;
}

// Each byte written through here moves offset_, which becomes the header offset of the next entry.
void TZipWriter::Write(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  offset_ += bytes.size();
}

void TZipWriter::Add(std::string_view name, std::string_view data, TZipMethod method) {
  // The CRC and size are those of the data before deflation, as a zip records them.
  if (method == TZipMethod::Deflated) {
    AddDeflated(name, Deflate(data), Crc32(data), data.size());
    return;
  }
  AddEntry(
      {.name = std::string(name), .method = MethodStored, .crc = Crc32(data), .size = data.size()},
      data);
}

void TZipWriter::AddDeflated(std::string_view name, std::string_view deflated, std::uint32_t crc,
                             std::uint64_t size) {
  AddEntry({.name = std::string(name), .method = MethodDeflated, .crc = crc, .size = size},
           deflated);
}

void TZipWriter::AddDeflated(std::string_view name, TDeflater& deflater, std::uint32_t crc,
                             std::uint64_t size) {
  TZipEntry entry{.name = std::string(name), .method = MethodDeflated, .crc = crc, .size = size};
  // The local header must hold the compressed size and come before the data, so it is written from
  // the callback once the deflater reports that size. The deflater is handed out_ itself, so
  // offset_ is moved past its bytes here rather than by Write.
  deflater.Finish(
      [&](std::uint64_t deflated) {
        entry.compressedSize = deflated;
        StartEntry(entry);
      },
      out_);
  offset_ += entry.compressedSize;
  entries_.push_back(std::move(entry));
}

void TZipWriter::AddEntry(TZipEntry entry, std::string_view stored) {
  entry.compressedSize = stored.size();
  StartEntry(entry);
  Write(stored);
  entries_.push_back(std::move(entry));
}

// The header offset is taken before the check. Values at 0xFFFFFFFF or beyond would read as ZIP64.
// The count check allows at most 0xFFFE entries, so the end record's count never reaches 0xFFFF,
// which the reader refuses.
void TZipWriter::StartEntry(TZipEntry& entry) {
  entry.headerOffset = offset_;
  if (entry.size >= Most32 || entry.compressedSize >= Most32 || offset_ >= Most32 ||
      entries_.size() >= Most16 - 1) {
    throw EWorkbookError("工作簿超过 4 GiB，无法写出");
  }

  std::string header;
  Put(header, LocalSignature, 4);
  PutShared(header, entry);
  header += entry.name;
  Write(header);
}

void TZipWriter::Finish() {
  const std::uint64_t directoryOffset = offset_;
  std::string directory;
  // Each directory record has the version made by, then the shared fields, then zero comment
  // length, starting disk and internal and external attributes, then the local header offset and
  // the name.
  for (const TZipEntry& entry : entries_) {
    Put(directory, CentralSignature, 4);
    Put(directory, Version, 2);
    PutShared(directory, entry);
    Put(directory, 0, 2);
    Put(directory, 0, 2);
    Put(directory, 0, 2);
    Put(directory, 0, 4);
    Put(directory, static_cast<std::uint32_t>(entry.headerOffset), 4);
    directory += entry.name;
  }
  // Checked before the end record is added: a directory starting at or reaching 4 GiB cannot be
  // placed by its 32-bit fields.
  if (directoryOffset + directory.size() >= Most32) {
    throw EWorkbookError("工作簿超过 4 GiB，无法写出");
  }
  const std::size_t directoryBytes = directory.size();
  // The end record holds disk numbers 0, the entry count twice (on this disk and in all), the
  // directory's size and offset, and no comment.
  Put(directory, EndSignature, 4);
  Put(directory, 0, 2);
  Put(directory, 0, 2);
  Put(directory, static_cast<std::uint32_t>(entries_.size()), 2);
  Put(directory, static_cast<std::uint32_t>(entries_.size()), 2);
  Put(directory, static_cast<std::uint32_t>(directoryBytes), 4);
  Put(directory, static_cast<std::uint32_t>(directoryOffset), 4);
  Put(directory, 0, 2);
  Write(directory);
  // The stream's failure state persists, so an error from any earlier write also shows here.
  out_.flush();
  if (!out_) throw EStreamError(TStreamDirection::Write, ReasonOf(out_));
}

}  // namespace vd::schedule

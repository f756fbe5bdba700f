// SPDX-License-Identifier: GPL-3.0-or-later
// What files.cpp asks of the system, given by files_posix.cpp or files_win32.cpp: descriptors
// and their calls, the reasons of their failures, the new file beside a target and its rename.
// A call fails as the C library's do, by a result below zero; ClearError() before it and
// LastError() after it give its error:
//
//   native::ClearError();
//   if (native::Sync(fd) != 0) error = native::LastError();   // never empty: EIO if nothing else
//   native::Reason({.errnoValue = ENOSPC})   // "磁盘空间不足"
//
// The new files not yet committed are registered in the slots below, kept by files.cpp, so
// that the system's interrupt handler can remove them.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

namespace vd::schedule {

// errno, and on Windows the system's own code behind it when there is one.
struct TSystemError {
  int errnoValue = 0;
  unsigned long windowsCode = 0;
  explicit operator bool() const { return errnoValue != 0 || windowsCode != 0; }
};

// The paths in the system's own characters, up to the longest it takes: Windows' long paths in
// UTF-16 units, else Linux's PATH_MAX in bytes, the terminating zero included.
using TNativeChar = std::filesystem::path::value_type;
inline constexpr std::size_t MaxRegisteredPath =
    std::is_same_v<TNativeChar, wchar_t> ? 32768 : 4096;

// A slot being removed is never handed back, and one being renamed is waited for (on Windows)
// or removed before or after the rename, which either way leaves no new file behind.
enum : int { SlotFree, SlotFilling, SlotReady, SlotCommitting, SlotRemoving };
struct TSlot {
  std::atomic<int> state{SlotFree};
  TNativeChar path[MaxRegisteredPath];
};
static_assert(std::atomic<int>::is_always_lock_free);
// In static storage: the interrupt handler may not allocate, and on Windows it runs beside the
// main thread.
inline constexpr std::size_t SlotCount = 4;
extern TSlot Slots[SlotCount];

// The slot now holding the path, or -1 when all are taken or the path is too long.
int ClaimSlot(const TNativeChar* path);
// Moves a claimed slot (none for -1) on; a slot that is not in `from` belongs to the interrupt
// handler, and the caller waits for the end of the process.
void MoveSlot(int slot, int from, int to);

namespace native {

// The largest count one Write() is given.
extern const std::size_t MaxWrite;

void ClearError();
TSystemError LastError();
// The reason for the error, as one line: ReasonOf's Chinese for the common ones.
std::string Reason(const TSystemError& error);
// What the system says of writing to a folder, said before any work is done.
TSystemError FolderError();

int OpenForReading(const std::filesystem::path& path);
bool IsFolder(int fd);
// The descriptor, with no text mode on Windows: the data are CSV with line ends of their own.
int Binary(int fd);
int Read(int fd, char* data, std::size_t size);
long long Write(int fd, const char* data, std::size_t size);
int Close(int fd);
// Waits until the disk has what was written.
int Sync(int fd);

// What an output's path names. A device, a pipe or another file that is not a plain one, also
// through symbolic links, is written into directly: it can be neither replaced nor made beside
// (/dev/null, a fifo; NUL and CON on Windows). Else the file to replace is the one at the end of
// the path's symbolic links, where the new file is made and renamed, and the links stay.
struct TOutputPlace {
  std::filesystem::path file;
  bool direct = false;
};
TOutputPlace PlaceOfOutput(const std::filesystem::path& target);
// Opens a file that is written into directly, as it is; below zero on failure.
int OpenForWriting(const std::filesystem::path& path);

// A new file beside the target, named from the prefix (".out.csv."): on Linux with the
// target's permissions or the usual ones for a new file, on Windows hidden; already registered
// in a slot.
// Throws EFileError with CannotWrite(shown, ...).
struct TNewFile {
  int fd = -1;
  std::filesystem::path path;
  int slot = -1;
};
TNewFile CreateNewFile(const std::filesystem::path& target, const std::filesystem::path& folder,
                       const std::string& prefix, const std::string& shown);
// Makes the committed new file a plain one; the error if that failed.
std::optional<TSystemError> Reveal(const std::filesystem::path& file);
// Renames the file over the target; the error if that failed.
std::optional<TSystemError> RenameOver(const std::filesystem::path& file,
                                       const std::filesystem::path& target);
// The interrupt handler owns a slot and is about to end the process.
[[noreturn]] void AwaitTheEnd();

}  // namespace native
}  // namespace vd::schedule

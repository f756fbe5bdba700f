// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/files_system.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "schedule/console/files.h"
#include "text/utf.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace vd::schedule {
namespace {

std::string WindowsReason(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "Windows error " + std::to_string(code);
  std::u16string wide(text, text + length);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r')) wide.pop_back();
  return text::Utf8FromUtf16(wide);
}

TSystemError LastWindowsError() {
  return {.windowsCode = GetLastError()};
}

void RemoveUncommitted() {
  for (TSlot& slot : Slots) {
    for (int state = slot.state.load();;) {
      if (state == SlotCommitting) {
        Sleep(1);
        state = slot.state.load();
        continue;
      }
      if (state != SlotReady) break;
      if (slot.state.compare_exchange_weak(state, SlotRemoving)) {
        DeleteFileW(slot.path);
        break;
      }
    }
  }
}

// The console's code pages as UseUtf8Console() found them; none without a console.
UINT ConsoleInputCodePage = 0;
UINT ConsoleOutputCodePage = 0;
std::terminate_handler PreviousTerminate = nullptr;

void RestoreConsole() {
  if (ConsoleInputCodePage != 0) SetConsoleCP(ConsoleInputCodePage);
  if (ConsoleOutputCodePage != 0) SetConsoleOutputCP(ConsoleOutputCodePage);
}

[[noreturn]] void OnTerminate() {
  RestoreConsole();
  if (PreviousTerminate != nullptr) PreviousTerminate();
  std::abort();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  RemoveUncommitted();
  RestoreConsole();
  // Not ExitProcess: that would run the C library's exit code here, while the main thread may
  // hold its locks.
  TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT ? 130 : 143);
  return TRUE;
}

}  // namespace

namespace native {

// Older consoles refuse larger writes.
const std::size_t MaxWrite = 1 << 15;

void ClearError() {
  errno = 0;
  _doserrno = 0;
}

TSystemError LastError() {
  TSystemError error{.errnoValue = errno, .windowsCode = _doserrno};
  if (!error) error.errnoValue = EIO;
  return error;
}

std::string Reason(const TSystemError& error) {
  if (error.windowsCode == 0) return ReasonOf(error.errnoValue);
  if (std::optional<std::string> common = CommonWindowsReason(error.windowsCode)) return *common;
  return WindowsReason(error.windowsCode);
}

// Windows itself says only ERROR_ACCESS_DENIED of a folder.
TSystemError FolderError() {
  return {.errnoValue = EISDIR};
}

int OpenForReading(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}

// Windows opens no folder as a file.
bool IsFolder(int) {
  return false;
}

int Binary(int fd) {
  _setmode(fd, _O_BINARY);
  return fd;
}

int Read(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(size));
}

long long Write(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}

int Close(int fd) {
  return _close(fd);
}

int Sync(int fd) {
  return _commit(fd);
}

// Windows' devices (NUL, CON, COM1) and pipes are no files on a disk. Symbolic links are left
// to the rename, which replaces the link.
TOutputPlace PlaceOfOutput(const std::filesystem::path& target) {
  TOutputPlace place{.file = target};
  const auto open = [&](DWORD access) {
    return CreateFileW(target.c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  // CON opens only for reading or for writing, whichever of its two sides is meant.
  HANDLE handle = open(0);
  if (handle == INVALID_HANDLE_VALUE) handle = open(GENERIC_WRITE);
  if (handle == INVALID_HANDLE_VALUE) return place;
  place.direct = GetFileType(handle) != FILE_TYPE_DISK;
  CloseHandle(handle);
  return place;
}

int OpenForWriting(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_BINARY);
}

TNewFile CreateNewFile(const std::filesystem::path&, const std::filesystem::path& folder,
                       const std::string& prefix, const std::string& shown) {
  TNewFile file;
  // Made exclusively, so that no other file of the name is ever written over; named for the
  // interrupt handler first, so that it is never without a name there. Its permissions are
  // those its folder gives a new file.
  for (unsigned attempt = 0;; ++attempt) {
    file.path = folder / PathFromUtf8(prefix + std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(attempt) + ".tmp");
    file.slot = ClaimSlot(file.path.c_str());
    const HANDLE handle =
        CreateFileW(file.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
      if (file.fd >= 0) return file;
      CloseHandle(handle);
      DeleteFileW(file.path.c_str());
      MoveSlot(file.slot, SlotReady, SlotFree);
      throw EFileError(CannotWrite(shown, Reason(LastError())));
    }
    const TSystemError error = LastWindowsError();
    MoveSlot(file.slot, SlotReady, SlotFree);
    file.slot = -1;
    if (error.windowsCode != ERROR_FILE_EXISTS || attempt > 1000) {
      throw EFileError(CannotWrite(shown, Reason(error)));
    }
  }
}

// Visible only from here to the rename, and the result is not hidden.
std::optional<TSystemError> Reveal(const std::filesystem::path& file) {
  if (SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL)) return std::nullopt;
  return LastWindowsError();
}

std::optional<TSystemError> RenameOver(const std::filesystem::path& file,
                                       const std::filesystem::path& target) {
  if (MoveFileExW(file.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return std::nullopt;
  }
  const TSystemError error = LastWindowsError();
  if (error.windowsCode != ERROR_ACCESS_DENIED) return error;
  // Windows says the same of a target another program holds open, as Excel does its workbooks:
  // asked for the deletion the rename needs, it tells that apart.
  const HANDLE opened =
      CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened != INVALID_HANDLE_VALUE) {
    CloseHandle(opened);
    return error;
  }
  const TSystemError refusal = LastWindowsError();
  return refusal.windowsCode == ERROR_SHARING_VIOLATION ? refusal : error;
}

[[noreturn]] void AwaitTheEnd() {
  for (;;) Sleep(INFINITE);
}

}  // namespace native

bool StandardInputIs(const std::filesystem::path&) {
  return false;
}

void InstallInterruptHandler() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void UseUtf8Console() {
  static bool used = false;
  if (used) return;
  used = true;
  ConsoleInputCodePage = GetConsoleCP();
  ConsoleOutputCodePage = GetConsoleOutputCP();
  if (ConsoleOutputCodePage == 0) return;
  std::atexit(RestoreConsole);
  PreviousTerminate = std::set_terminate(OnTerminate);
  SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
    arg.resize(arg.size() - 1);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace vd::schedule

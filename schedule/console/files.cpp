// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "text/utf.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vd::schedule {
namespace {

constexpr std::size_t BufferBytes = 1 << 16;
#ifdef _WIN32
// Older consoles refuse larger writes.
constexpr std::size_t MaxSystemWrite = 1 << 15;
#else
constexpr std::size_t MaxSystemWrite = 1 << 30;
#endif

// errno, and on Windows the system's own code behind it when there is one.
struct TSystemError {
  int errnoValue = 0;
  unsigned long windowsCode = 0;
  explicit operator bool() const { return errnoValue != 0 || windowsCode != 0; }
};

void ClearSystemError() {
  errno = 0;
#ifdef _WIN32
  _doserrno = 0;
#endif
}

TSystemError LastSystemError() {
  TSystemError error{.errnoValue = errno};
#ifdef _WIN32
  error.windowsCode = _doserrno;
#endif
  if (!error) error.errnoValue = EIO;
  return error;
}

#ifdef _WIN32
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
#endif

std::string Reason(const TSystemError& error) {
#ifdef _WIN32
  if (error.windowsCode != 0) return WindowsReason(error.windowsCode);
#endif
  return ReasonOf(error.errnoValue);
}

// What the system says of writing to a folder, said before any work is done.
TSystemError FolderError() {
#ifdef _WIN32
  return {.windowsCode = ERROR_ACCESS_DENIED};
#else
  return {.errnoValue = EISDIR};
#endif
}

int SystemRead(int fd, char* data, std::size_t size) {
#ifdef _WIN32
  return _read(fd, data, static_cast<unsigned>(size));
#else
  return static_cast<int>(read(fd, data, size));
#endif
}

long long SystemWrite(int fd, const char* data, std::size_t size) {
#ifdef _WIN32
  return _write(fd, data, static_cast<unsigned>(size));
#else
  return write(fd, data, size);
#endif
}

int SystemClose(int fd) {
#ifdef _WIN32
  return _close(fd);
#else
  return close(fd);
#endif
}

int SystemSync(int fd) {
#ifdef _WIN32
  return _commit(fd);
#else
  return fsync(fd);
#endif
}

// The paths of the new files not yet committed, in static storage, for the interrupt handler to
// remove: it may not allocate, and on Windows it runs beside the main thread. A slot being
// removed is never handed back, and one being renamed is waited for (on Windows) or removed
// before or after the rename, which either way leaves no new file behind.
#ifdef _WIN32
using TNativeChar = wchar_t;
constexpr std::size_t MaxRegisteredPath = 32768;
#else
using TNativeChar = char;
constexpr std::size_t MaxRegisteredPath = 4096;
#endif
enum : int { SlotFree, SlotFilling, SlotReady, SlotCommitting, SlotRemoving };
struct TSlot {
  std::atomic<int> state{SlotFree};
  TNativeChar path[MaxRegisteredPath];
};
static_assert(std::atomic<int>::is_always_lock_free);
TSlot Slots[4];

// The interrupt handler owns the slot and is about to end the process.
[[noreturn]] void AwaitTheEnd() {
#ifdef _WIN32
  for (;;) Sleep(INFINITE);
#else
  for (;;) pause();
#endif
}

int ClaimSlot(const TNativeChar* path) {
  const std::size_t length = std::char_traits<TNativeChar>::length(path);
  if (length >= MaxRegisteredPath) return -1;
  for (int i = 0; i < static_cast<int>(std::size(Slots)); ++i) {
    int expected = SlotFree;
    if (Slots[i].state.compare_exchange_strong(expected, SlotFilling)) {
      std::copy(path, path + length + 1, Slots[i].path);
      Slots[i].state.store(SlotReady);
      return i;
    }
  }
  return -1;
}

void MoveSlot(int slot, int from, int to) {
  if (slot < 0) return;
  int expected = from;
  if (!Slots[slot].state.compare_exchange_strong(expected, to)) AwaitTheEnd();
}

void RemoveUncommitted() {
  for (TSlot& slot : Slots) {
#ifdef _WIN32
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
#else
    const int state = slot.state.load();
    if (state == SlotReady || state == SlotCommitting) unlink(slot.path);
#endif
  }
}

#ifdef _WIN32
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
#else
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int signal) {
  RemoveUncommitted();
  _exit(128 + signal);
}

// Between making a new file and registering it no interrupt may come.
class TInterruptsHeld {
 public:
  TInterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : InterruptSignals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~TInterruptsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

 private:
  sigset_t old_;
};
#endif

int OpenForReading(const std::filesystem::path& path, const std::string& shown) {
  ClearSystemError();
#ifdef _WIN32
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
  if (fd < 0) throw EFileError(CannotRead(shown, Reason(LastSystemError())));
#ifndef _WIN32
  struct stat file {};
  if (fstat(fd, &file) == 0 && S_ISDIR(file.st_mode)) {
    close(fd);
    throw EFileError(CannotRead(shown, Reason(FolderError())));
  }
#endif
  return fd;
}

// The descriptor, with no text mode on Windows: the data are CSV with line ends of their own.
int Binary(int fd) {
#ifdef _WIN32
  _setmode(fd, _O_BINARY);
#endif
  return fd;
}

std::string Framed(std::string_view frame, std::string_view path, std::string_view reason) {
  std::string message(frame);
  message += ' ';
  message += path;
  message += ": ";
  message += reason;
  return message;
}

}  // namespace

// A descriptor's bytes through a buffer of its own, so that the first failed call's error is
// kept. A failure throws EFileError from the buffer's functions; the stream over it takes that
// for badbit, and passes it on if its exceptions() ask for badbit.
class TFileBuffer final : public std::streambuf, public IFailureReason {
 public:
  enum class TDirection { Read, Write };

  TFileBuffer(int fd, TDirection direction, std::string name, bool owned = true)
      : fd_(fd),
        direction_(direction),
        name_(std::move(name)),
        owned_(owned),
        buffer_(BufferBytes) {
    if (direction_ == TDirection::Write) ResetPutArea();
  }
  ~TFileBuffer() override {
    if (direction_ == TDirection::Write && !discarded_) WriteOut();
    if (owned_) Close();
  }
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  const TSystemError& Error() const { return error_; }
  std::string FailureReason() const override { return error_ ? Reason(error_) : std::string(); }

  // Each returns false on failure, the error kept.
  bool WriteOut() {
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    ResetPutArea();
    return written;
  }
  bool SyncToDisk() {
    if (error_) return false;
    ClearSystemError();
    if (SystemSync(fd_) == 0) return true;
    error_ = LastSystemError();
    return false;
  }
  bool Close() {
    if (fd_ < 0) return !error_;
    ClearSystemError();
    const int closed = SystemClose(fd_);
    fd_ = -1;
    // Linux closes the descriptor also when it reports EINTR.
    if (closed != 0 && errno != EINTR && !error_) error_ = LastSystemError();
    return !error_;
  }
  void Discard() {
    discarded_ = true;
    ResetPutArea();
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error_) Fail();
    for (;;) {
      ClearSystemError();
      const int got = SystemRead(fd_, buffer_.data(), buffer_.size());
      if (got > 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(buffer_[0]);
      }
      if (got == 0) return traits_type::eof();
      if (errno == EINTR) continue;
      error_ = LastSystemError();
      Fail();
    }
  }

  int_type overflow(int_type ch) override {
    if (!WriteOut()) Fail();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }

  std::streamsize xsputn(const char* data, std::streamsize count) override {
    const auto size = static_cast<std::size_t>(count);
    if (size > static_cast<std::size_t>(epptr() - pptr())) {
      if (!WriteOut()) Fail();
      if (size >= buffer_.size()) {
        if (!WriteAll(data, size)) Fail();
        return count;
      }
    }
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }

  int sync() override {
    if (direction_ == TDirection::Write && !WriteOut()) Fail();
    return 0;
  }

 private:
  void ResetPutArea() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  bool WriteAll(const char* data, std::size_t size) {
    if (error_) return false;
    while (size > 0) {
      ClearSystemError();
      const long long written = SystemWrite(fd_, data, std::min(size, MaxSystemWrite));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? LastSystemError() : TSystemError{.errnoValue = ENOSPC};
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  [[noreturn]] void Fail() const {
    const std::string reason = Reason(error_);
    throw EFileError(direction_ == TDirection::Read ? CannotRead(name_, reason)
                                                    : CannotWrite(name_, reason));
  }

  int fd_;
  TDirection direction_;
  std::string name_;
  bool owned_;
  bool discarded_ = false;
  std::vector<char> buffer_;
  TSystemError error_;
};

std::string CannotRead(std::string_view path, std::string_view reason) {
  return Framed("无法读取", path, reason);
}

std::string CannotWrite(std::string_view path, std::string_view reason) {
  return Framed("无法写入", path, reason);
}

std::string CannotReplace(std::string_view path, std::string_view reason) {
  return Framed("无法替换", path, reason);
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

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

std::istream& StandardInput() {
  static TFileBuffer buffer(Binary(0), TFileBuffer::TDirection::Read,
                            std::string(StandardInputName), false);
  static std::istream stream(&buffer);
  return stream;
}

std::ostream& StandardOutput() {
  static TFileBuffer buffer(Binary(1), TFileBuffer::TDirection::Write,
                            std::string(StandardOutputName), false);
  static std::ostream stream(&buffer);
  return stream;
}

TInputFile::TInputFile(const std::filesystem::path& path) : stream_(nullptr) {
  std::string shown = Utf8Path(path);
  const int fd = OpenForReading(path, shown);
  buffer_ = std::make_unique<TFileBuffer>(fd, TFileBuffer::TDirection::Read, std::move(shown));
  stream_.rdbuf(buffer_.get());
  stream_.exceptions(std::ios::badbit);
}

TInputFile::~TInputFile() = default;

std::string ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  constexpr std::size_t Chunk = 1 << 16;
  TInputFile file(path);
  const auto tooLarge = [&] {
    return EFileError(CannotRead(Utf8Path(path), "文件超过 " + std::to_string(maxBytes) + " 字节"));
  };
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(path, unknown);
  if (!unknown && size > maxBytes) throw tooLarge();
  std::string bytes;
  if (!unknown) bytes.reserve(static_cast<std::size_t>(size));
  for (;;) {
    const std::size_t had = bytes.size();
    const std::size_t room = maxBytes - had;
    // One byte past the cap, to learn whether the file goes on.
    const std::size_t step = room >= Chunk ? Chunk : room + 1;
    bytes.resize(had + step);
    file.Stream().read(bytes.data() + had, static_cast<std::streamsize>(step));
    const auto got = static_cast<std::size_t>(file.Stream().gcount());
    bytes.resize(had + got);
    if (bytes.size() > maxBytes) throw tooLarge();
    if (got < step) return bytes;
  }
}

TReplacingFile::TReplacingFile(const std::filesystem::path& target)
    : target_(target), stream_(nullptr) {
  std::string shown = Utf8Path(target);
  std::error_code ignored;
  if (std::filesystem::is_directory(target, ignored)) {
    throw EFileError(CannotWrite(shown, Reason(FolderError())));
  }
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "." + std::string.
  std::string name(1, '.');
  name += Utf8Path(target.filename());
  name += '.';
  int fd = -1;
#ifdef _WIN32
  // Made exclusively, so that no other file of the name is ever written over; named for the
  // interrupt handler first, so that it is never without a name there.
  for (unsigned attempt = 0;; ++attempt) {
    temporary_ = folder / PathFromUtf8(name + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(attempt) + ".tmp");
    slot_ = ClaimSlot(temporary_.c_str());
    const HANDLE file =
        CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
      if (fd >= 0) break;
      CloseHandle(file);
      DeleteFileW(temporary_.c_str());
      MoveSlot(slot_, SlotReady, SlotFree);
      throw EFileError(CannotWrite(shown, Reason(LastSystemError())));
    }
    const TSystemError error = LastWindowsError();
    MoveSlot(slot_, SlotReady, SlotFree);
    slot_ = -1;
    if (error.windowsCode != ERROR_FILE_EXISTS || attempt > 1000) {
      throw EFileError(CannotWrite(shown, Reason(error)));
    }
  }
#else
  std::string pattern = Utf8Path(folder / PathFromUtf8(name + "XXXXXX"));
  {
    const TInterruptsHeld held;
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw EFileError(CannotWrite(shown, ReasonOf(errno)));
    slot_ = ClaimSlot(pattern.c_str());
  }
  temporary_ = PathFromUtf8(pattern);
  struct stat old {};
  mode_t mode;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
#endif
  buffer_ = std::make_unique<TFileBuffer>(fd, TFileBuffer::TDirection::Write, std::move(shown));
  stream_.rdbuf(buffer_.get());
  stream_.exceptions(std::ios::badbit);
}

TReplacingFile::~TReplacingFile() {
  if (committed_) return;
  buffer_->Discard();
  buffer_->Close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  MoveSlot(slot_, SlotReady, SlotFree);
}

void TReplacingFile::Commit() {
  const std::string shown = Utf8Path(target_);
  if (!buffer_->WriteOut() || !buffer_->SyncToDisk() || !buffer_->Close()) {
    throw EFileError(CannotWrite(shown, Reason(buffer_->Error())));
  }
#ifdef _WIN32
  // Visible only from here to the rename, and the result is not hidden.
  if (!SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_NORMAL)) {
    throw EFileError(CannotReplace(shown, Reason(LastWindowsError())));
  }
#endif
  MoveSlot(slot_, SlotReady, SlotCommitting);
#ifdef _WIN32
  const bool renamed = MoveFileExW(temporary_.c_str(), target_.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  const TSystemError error = renamed ? TSystemError{} : LastWindowsError();
#else
  const bool renamed = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  const TSystemError error = renamed ? TSystemError{} : LastSystemError();
#endif
  MoveSlot(slot_, SlotCommitting, renamed ? SlotFree : SlotReady);
  if (!renamed) throw EFileError(CannotReplace(shown, Reason(error)));
  slot_ = -1;
  committed_ = true;
}

void InstallInterruptHandler() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : InterruptSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : InterruptSignals) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      sigaction(signal, &action, nullptr);
    }
  }
#endif
}

void UseUtf8Console() {
#ifdef _WIN32
  static bool used = false;
  if (used) return;
  used = true;
  ConsoleInputCodePage = GetConsoleCP();
  ConsoleOutputCodePage = GetConsoleOutputCP();
  if (ConsoleOutputCodePage == 0) return;
  std::atexit(RestoreConsole);
  PreviousTerminate = std::set_terminate(OnTerminate);
  SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace vd::schedule

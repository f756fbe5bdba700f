// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "schedule/console/files_system.h"

namespace vd::schedule {

// A slot's path is written only while its state is SlotFilling, and SlotReady is stored after the
// copy, so a slot seen as ready holds a complete path.
TSlot Slots[SlotCount];

// Returns -1 when the path does not fit or when every slot is taken. The compare-exchange from
// SlotFree lets only one caller claim a given slot, even when callers race.
int ClaimSlot(const TNativeChar* path) {
  const std::size_t length = std::char_traits<TNativeChar>::length(path);
  if (length >= MaxRegisteredPath) return -1;
  for (int i = 0; i < static_cast<int>(std::size(Slots)); ++i) {
    int expected = SlotFree;
    if (Slots[i].state.compare_exchange_strong(expected, SlotFilling)) {
      // The terminating null is copied as well, which is why a length equal to MaxRegisteredPath
      // was refused.
      std::copy(path, path + length + 1, Slots[i].path);
      Slots[i].state.store(SlotReady);
      return i;
    }
  }
  return -1;
}

// A slot of -1 means there is nothing to move. A slot that is not in the expected state goes to
// native::AwaitTheEnd instead of being moved.
void MoveSlot(int slot, int from, int to) {
  if (slot < 0) return;
  int expected = from;
  if (!Slots[slot].state.compare_exchange_strong(expected, to)) native::AwaitTheEnd();
}

namespace {

constexpr std::size_t BufferBytes = 1 << 16;

// The error is cleared before the call so that LastError reflects this open. A folder is reported
// with the folder error, whether the open failed or succeeded, so both paths give the same
// message.
int OpenForReading(const std::filesystem::path& path, const std::string& shown) {
  native::ClearError();
  const int fd = native::OpenForReading(path);
  if (fd < 0) {
    const TSystemError error = native::LastError();
    std::error_code ignored;
    throw EFileError(CannotRead(
        shown, native::Reason(std::filesystem::is_directory(path, ignored) ? native::FolderError()
                                                                           : error)));
  }
  if (native::IsFolder(fd)) {
    native::Close(fd);
    throw EFileError(CannotRead(shown, native::Reason(native::FolderError())));
  }
  return fd;
}

// Builds "frame path: reason", the form shared by CannotRead, CannotWrite and CannotReplace.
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

  // A buffer that is not owned does not close its descriptor. Writers get their put area at once;
  // readers start with an empty get area, so the first read calls underflow.
  TFileBuffer(int fd, TDirection direction, std::string name, bool owned = true)
      : fd_(fd),
        direction_(direction),
        name_(std::move(name)),
        owned_(owned),
        buffer_(BufferBytes) {
    if (direction_ == TDirection::Write) ResetPutArea();
  }
  // Neither call throws; their outcome is kept only in error_.
  ~TFileBuffer() override {
    if (direction_ == TDirection::Write && !discarded_) WriteOut();
    if (owned_) Close();
  }
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  const TSystemError& Error() const { return error_; }
  std::string FailureReason() const override {
    return error_ ? native::Reason(error_) : std::string();
  }

  // Each returns false on failure, the error kept.
  bool WriteOut() {
    // The put area is reset whether or not the write succeeded, so buffered bytes are dropped
    // after a failure. WriteAll refuses at once when an error is already kept.
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    ResetPutArea();
    return written;
  }
  bool SyncToDisk() {
    if (error_) return false;
    native::ClearError();
    if (native::Sync(fd_) == 0) return true;
    error_ = native::LastError();
    return false;
  }
  // Calling it again returns whether an error is kept. fd_ is set to -1 before the result is
  // checked, so a descriptor is never closed twice.
  bool Close() {
    if (fd_ < 0) return !error_;
    native::ClearError();
    const int closed = native::Close(fd_);
    fd_ = -1;
    // Linux closes the descriptor also when it reports EINTR.
    if (closed != 0 && errno != EINTR && !error_) error_ = native::LastError();
    return !error_;
  }
  // Drops the unwritten bytes so that the destructor writes nothing.
  void Discard() {
    discarded_ = true;
    ResetPutArea();
  }

 protected:
  // Once an error is kept, every later read throws again instead of retrying. A read interrupted
  // by EINTR is repeated, and 0 bytes means end of file.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error_) Fail();
    for (;;) {
      native::ClearError();
      const int got = native::Read(fd_, buffer_.data(), buffer_.size());
      if (got > 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(buffer_[0]);
      }
      if (got == 0) return traits_type::eof();
      if (errno == EINTR) continue;
      error_ = native::LastError();
      Fail();
    }
  }

  // WriteOut leaves the whole buffer empty, so there is always room for the one character.
  int_type overflow(int_type ch) override {
    if (!WriteOut()) Fail();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }

  // With 60000 bytes buffered in the 65536-byte buffer, a write of 10000 first flushes the buffer
  // and is then copied in. A write of 70000 bypasses the buffer and goes straight to the
  // descriptor. A copied size is always smaller than the buffer, so pbump's int holds it.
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

  // Returns 0 because failures throw rather than report -1. A read buffer has nothing to sync.
  int sync() override {
    if (direction_ == TDirection::Write && !WriteOut()) Fail();
    return 0;
  }

 private:
  void ResetPutArea() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // Writes at most native::MaxWrite bytes per call and continues after partial writes. A write
  // that returns 0 is kept as ENOSPC, so the loop cannot spin forever.
  bool WriteAll(const char* data, std::size_t size) {
    if (error_) return false;
    while (size > 0) {
      native::ClearError();
      const long long written = native::Write(fd_, data, std::min(size, native::MaxWrite));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? native::LastError() : TSystemError{.errnoValue = ENOSPC};
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  [[noreturn]] void Fail() const {
    const std::string reason = native::Reason(error_);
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

// Created on the first call and never closed. With no exceptions() set, std::istream turns the
// thrown EFileError into badbit alone.
std::istream& StandardInput() {
  static TFileBuffer buffer(native::Binary(0), TFileBuffer::TDirection::Read,
                            std::string(StandardInputName), false);
  static std::istream stream(&buffer);
  return stream;
}

std::ostream& StandardOutput() {
  static TFileBuffer buffer(native::Binary(1), TFileBuffer::TDirection::Write,
                            std::string(StandardOutputName), false);
  static std::ostream stream(&buffer);
  return stream;
}

// stream_ starts with no buffer and gets it once the buffer exists. badbit in exceptions() lets
// the buffer's EFileError leave the stream.
TInputFile::TInputFile(const std::filesystem::path& path) : stream_(nullptr) {
  std::string shown = Utf8Path(path);
  const int fd = OpenForReading(path, shown);
  buffer_ = std::make_unique<TFileBuffer>(fd, TFileBuffer::TDirection::Read, std::move(shown));
  stream_.rdbuf(buffer_.get());
  stream_.exceptions(std::ios::badbit);
}

TInputFile::~TInputFile() = default;

// With a maxBytes of 100000, the first step is 65536. The next room is 34464, so the step is
// 34465: a file of 100001 bytes then exceeds the cap and throws, while one of exactly 100000 bytes
// reads short and is returned.
std::string ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  constexpr std::size_t Chunk = 1 << 16;
  TInputFile file(path);
  const auto tooLarge = [&] {
    return EFileError(CannotRead(Utf8Path(path), "文件超过 " + std::to_string(maxBytes) + " 字节"));
  };
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(path, unknown);
  // When the size cannot be learned, the loop alone enforces the cap.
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
    // A read error throws through badbit, so a short read here can only mean the end of the file.
    if (got < step) return bytes;
  }
}

// A folder is refused before anything is opened. When the place is direct, the target itself is
// written; otherwise a new file named "." plus the name plus "." is created in the folder of the
// file that PlaceOfOutput names, and it replaces that file on Commit.
TReplacingFile::TReplacingFile(const std::filesystem::path& target)
    : target_(target), shown_(Utf8Path(target)), stream_(nullptr) {
  std::error_code ignored;
  if (std::filesystem::is_directory(target, ignored)) {
    throw EFileError(CannotWrite(shown_, native::Reason(native::FolderError())));
  }
  native::TOutputPlace place = native::PlaceOfOutput(target);
  int fd = -1;
  if (place.direct) {
    native::ClearError();
    fd = native::OpenForWriting(target);
    if (fd < 0) throw EFileError(CannotWrite(shown_, native::Reason(native::LastError())));
  } else {
    target_ = std::move(place.file);
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    // Built piece by piece: GCC 12 at -O3 warns falsely of an overlap in "." + std::string.
    std::string prefix(1, '.');
    prefix += Utf8Path(target_.filename());
    prefix += '.';
    native::TNewFile file = native::CreateNewFile(target_, folder, prefix, shown_);
    fd = file.fd;
    temporary_ = std::move(file.path);
    slot_ = file.slot;
  }
  buffer_ = std::make_unique<TFileBuffer>(fd, TFileBuffer::TDirection::Write, shown_);
  stream_.rdbuf(buffer_.get());
  stream_.exceptions(std::ios::badbit);
}

// Without Commit, the unwritten bytes are dropped. A direct target keeps whatever was already
// flushed into it, and a temporary file is removed before its slot is freed.
TReplacingFile::~TReplacingFile() {
  if (committed_) return;
  buffer_->Discard();
  buffer_->Close();
  if (temporary_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  MoveSlot(slot_, SlotReady, SlotFree);
}

// The order is to write out, sync (only the temporary file), close, Reveal, then rename. Any throw
// leaves committed_ false, so the destructor removes the temporary file and frees the slot.
void TReplacingFile::Commit() {
  const bool direct = temporary_.empty();
  // A pipe or a device has no disk to wait for (fsync fails on a pipe).
  if (!buffer_->WriteOut() || (!direct && !buffer_->SyncToDisk()) || !buffer_->Close()) {
    throw EFileError(CannotWrite(shown_, native::Reason(buffer_->Error())));
  }
  if (direct) {
    committed_ = true;
    return;
  }
  if (const std::optional<TSystemError> error = native::Reveal(temporary_)) {
    throw EFileError(CannotReplace(shown_, native::Reason(*error)));
  }
  MoveSlot(slot_, SlotReady, SlotCommitting);
  const std::optional<TSystemError> error = native::RenameOver(temporary_, target_);
  // During the rename the slot is SlotCommitting. On failure it returns to SlotReady, so that the
  // destructor's move from SlotReady to SlotFree succeeds.
  MoveSlot(slot_, SlotCommitting, error ? SlotReady : SlotFree);
  if (error) throw EFileError(CannotReplace(shown_, native::Reason(*error)));
  // The slot is already free, and -1 keeps any later MoveSlot from touching it.
  slot_ = -1;
  committed_ = true;
}

}  // namespace vd::schedule

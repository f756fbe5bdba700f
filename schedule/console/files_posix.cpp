// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/files_system.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "schedule/console/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::schedule {
namespace {

// The signals OnSignal takes over; the same three are held while a new file is registered, and
// while the handler itself runs.
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs inside the signal handler, so it only reads atomics and calls unlink. A slot in SlotReady
// or SlotCommitting names a new file not yet renamed; once the rename is done that name is gone,
// and unlink of it simply fails.
void RemoveUncommitted() {
  for (TSlot& slot : Slots) {
    const int state = slot.state.load();
    if (state == SlotReady || state == SlotCommitting) unlink(slot.path);
  }
}

void OnSignal(int signal) {
  RemoveUncommitted();
  // _exit runs no atexit handlers and flushes no streams from inside the handler; SIGINT (2) gives
  // 130 and SIGTERM (15) gives 143.
  _exit(128 + signal);
}

// Between making a new file and registering it no interrupt may come.
class TInterruptsHeld {
 public:
  TInterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : InterruptSignals) sigaddset(&held, signal);
    // old_ keeps the caller's mask, so the destructor restores it exactly, including any of these
    // signals that were already blocked.
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~TInterruptsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

namespace native {

const std::size_t MaxWrite = 1 << 30;

void ClearError() {
  errno = 0;
}

TSystemError LastError() {
  TSystemError error{.errnoValue = errno};
  // A failed call that left errno at zero would give an empty error, so EIO is reported instead.
  if (!error) error.errnoValue = EIO;
  return error;
}

std::string Reason(const TSystemError& error) {
  return ReasonOf(error.errnoValue);
}

TSystemError FolderError() {
  return {.errnoValue = EISDIR};
}

int OpenForReading(const std::filesystem::path& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool IsFolder(int fd) {
  struct stat file {};
  // A failed fstat counts as not a folder.
  return fstat(fd, &file) == 0 && S_ISDIR(file.st_mode);
}

int Binary(int fd) {
  return fd;
}

int Read(int fd, char* data, std::size_t size) {
  return static_cast<int>(read(fd, data, size));
}

long long Write(int fd, const char* data, std::size_t size) {
  return write(fd, data, size);
}

int Close(int fd) {
  return close(fd);
}

int Sync(int fd) {
  return fsync(fd);
}

TOutputPlace PlaceOfOutput(const std::filesystem::path& target) {
  // The system's own limit on a chain of links.
  constexpr int MaxLinks = 40;
  TOutputPlace place{.file = target};
  // Each link is resolved against the folder of the link that holds it: /home/u/out.csv ->
  // data/r.csv gives /home/u/data/r.csv.
  for (int links = 0;; ++links) {
    struct stat link {};
    if (lstat(place.file.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    std::error_code error;
    const std::filesystem::path to = std::filesystem::read_symlink(place.file, error);
    // A loop is left to the opening, which names it.
    if (error || links == MaxLinks) return {.file = target, .direct = true};
    place.file = to.is_absolute() ? to : place.file.parent_path() / to;
  }
  struct stat reached {};
  // A target that cannot be stat'ed, because it is missing or its link dangles, is replaced at the
  // chain's end rather than written directly.
  if (stat(target.c_str(), &reached) != 0) return place;
  struct stat end {};
  // An open file's name under /proc (/dev/stdout) is no path to it: its text may name another
  // file, a deleted one or "pipe:[1234]".
  const bool named = stat(place.file.c_str(), &end) == 0 && end.st_dev == reached.st_dev &&
                     end.st_ino == reached.st_ino;
  // /dev/stdout on a pipe walks to a link text like "pipe:[1234]", which does not stat, so named
  // is false and the output is written directly to the target.
  place.direct = !named || !(S_ISREG(reached.st_mode) || S_ISDIR(reached.st_mode));
  if (place.direct) place.file = target;
  return place;
}

int OpenForWriting(const std::filesystem::path& path) {
  // O_TRUNC as the shell's '>' has it: Linux truncates only a plain file.
  return open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
}

TNewFile CreateNewFile(const std::filesystem::path& target, const std::filesystem::path& folder,
                       const std::string& prefix, const std::string& shown) {
  TNewFile file;
  // mkostemp replaces the six X's in pattern in place, so pattern then names the new file.
  std::string pattern = Utf8Path(folder / PathFromUtf8(prefix + "XXXXXX"));
  {
    // Held from creation until ClaimSlot, so no signal can end the process while the new file
    // exists but is not yet in a slot.
    const TInterruptsHeld held;
    file.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd < 0) throw EFileError(CannotWrite(shown, ReasonOf(errno)));
    file.slot = ClaimSlot(pattern.c_str());
  }
  file.path = PathFromUtf8(pattern);
  struct stat old {};
  mode_t mode;
  if (stat(target.c_str(), &old) == 0) {
    // 07777 keeps the permission, setuid, setgid and sticky bits, and drops the file type bits.
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put straight back; a mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(file.fd, mode);
  return file;
}

std::optional<TSystemError> Reveal(const std::filesystem::path&) {
  return std::nullopt;
}

std::optional<TSystemError> RenameOver(const std::filesystem::path& file,
                                       const std::filesystem::path& target) {
  // rename replaces the target in one step, which holds because the new file is made in the
  // target's own folder.
  if (std::rename(file.c_str(), target.c_str()) == 0) return std::nullopt;
  return LastError();
}

[[noreturn]] void AwaitTheEnd() {
  // pause returns after each handled signal, so it loops until the handler's _exit ends the
  // process.
  for (;;) pause();
}

}  // namespace native

bool StandardInputIs(const std::filesystem::path& path) {
  struct stat input {};
  struct stat file {};
  // Device and inode are compared, so another name for the same file still matches; a path that
  // cannot be stat'ed gives false.
  return fstat(STDIN_FILENO, &input) == 0 && stat(path.c_str(), &file) == 0 &&
         input.st_dev == file.st_dev && input.st_ino == file.st_ino;
}

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : InterruptSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : InterruptSignals) {
    struct sigaction old {};
    // A signal already ignored keeps SIG_IGN, as under nohup for SIGHUP.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      sigaction(signal, &action, nullptr);
    }
  }
}

void UseUtf8Console() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Drops argv[0]; the other arguments are taken as the bytes main received.
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

}  // namespace vd::schedule

#include "storage/write_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "base/cp437.hpp"
#include "storage/file_errors.hpp"
#include "storage/structure_folder.hpp"
#include "storage/writers_lock_file.hpp"

namespace areaedit {

namespace {

// Tries over a name that keeps being replaced under the locker: a save renames its new
// file in far less time, so this many means someone is doing it on purpose.
constexpr int kMostRelocks = 100;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr auto kLongestPause = std::chrono::milliseconds(1000);

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// The "MAJ:MIN:INODE" and lock kind of one line of the system's lock table, as
// /proc/locks and each descriptor's fdinfo write it: "1: OFDLCK ADVISORY  WRITE -1
// fe:00:1234 0 EOF". Waiters have "->" after the number and do not match.
struct LockLine {
  char kind[16] = {};
  char type[16] = {};
  int pid = 0;
  unsigned major = 0, minor = 0;
  unsigned long long inode = 0;
};
bool ReadLockLine(const char* text, LockLine& line) {
  return std::sscanf(text, "%*d: %15s %*s %15s %d %x:%x:%llu", line.kind, line.type, &line.pid,
                     &line.major, &line.minor, &line.inode) == 6;
}
// A lock of type ("WRITE" or "READ") on file that conflicts with an fcntl lock: any but a
// folder-style flock.
bool IsLockOn(const LockLine& line, std::string_view type, const struct stat& file) {
  return std::string_view(line.type) == type && std::string_view(line.kind) != "FLOCK" &&
         line.major == major(file.st_dev) && line.minor == minor(file.st_dev) &&
         line.inode == file.st_ino;
}

// Whether the system's table shows a writer's lock on file; false too where it cannot
// be read.
bool TableShowsWriteLock(const struct stat& file) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return false;
  bool found = false;
  std::array<char, 256> text{};
  while (!found && std::fgets(text.data(), text.size(), locks) != nullptr) {
    LockLine line;
    found = ReadLockLine(text.data(), line) && IsLockOn(line, "WRITE", file);
  }
  std::fclose(locks);
  return found;
}

// Whether one descriptor's fdinfo names a lock of type on file.
bool FdInfoShowsLock(int infoFolder, const char* name, std::string_view type,
                     const struct stat& file) {
  const int fd = openat(infoFolder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<char, 4096> text{};
  const ssize_t got = read(fd, text.data(), text.size() - 1);
  close(fd);
  if (got <= 0) return false;
  for (const char* at = text.data(); (at = std::strstr(at, "lock:")) != nullptr; at += 5) {
    LockLine line;
    if (ReadLockLine(at + 5, line) && IsLockOn(line, type, file)) return true;
  }
  return false;
}

// The live processes with a descriptor that holds a lock of type on file. An
// open-file-description lock has no process of its own (the table says -1): every
// process that shares the description holds it, and each one's fdinfo tells; a
// process's own (lockf) lock shows in the fdinfo of its descriptors too. Read where the
// system lets this user read it (root: every process).
std::vector<pid_t> LockHolders(std::string_view type, const struct stat& file) {
  std::vector<pid_t> holders;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return holders;
  while (const dirent* process = readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(process->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string folder = std::string("/proc/") + process->d_name + "/fdinfo";
    const int infoFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (infoFolder < 0) continue;
    DIR* infos = fdopendir(infoFolder);
    if (infos == nullptr) {
      close(infoFolder);
      continue;
    }
    bool holds = false;
    for (const dirent* info = readdir(infos); !holds && info != nullptr; info = readdir(infos)) {
      holds = info->d_name[0] != '.' && FdInfoShowsLock(infoFolder, info->d_name, type, file);
    }
    closedir(infos);
    if (holds) holders.push_back(static_cast<pid_t>(pid));
  }
  closedir(processes);
  return holders;
}

}  // namespace

bool ReadWaitSeconds(const std::string& text, int& seconds) {
  if (text == "forever") {
    seconds = kWaitForever;
    return true;
  }
  // A day at most: a longer wait is no wait for a lock but a job for a scheduler.
  constexpr long kLongest = 24 * 60 * 60;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > kLongest ||
      !std::isdigit(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  seconds = static_cast<int>(value);
  return true;
}

bool NameHoldsLockedFile(int folderFd, const std::string& name, int lockFd) {
  struct stat named {};
  struct stat locked {};
  return fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(lockFd, &locked) == 0 && named.st_dev == locked.st_dev &&
         named.st_ino == locked.st_ino;
}

namespace {

// One try of the file's own lock, not waiting: Taken with lockFd set, or why not. A
// name that was given another file between the open and the lock asks for another
// try (relock).
LockResult TryFileLock(int folderFd, const std::string& name, int& lockFd, bool& relock,
                       bool nameHolders) {
  relock = false;
  if (lockFd >= 0 && NameHoldsLockedFile(folderFd, name, lockFd)) return {};
  if (lockFd >= 0) close(lockFd);
  lockFd = -1;
  // For writing: a user who may only read the file cannot take the lock. Not blocking,
  // and never through a link: only a regular file at the name is locked.
  const int fd =
      openat(folderFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // No file yet, or one that may not be written: nothing to lock, and the save
    // refuses what it cannot replace as it would have.
    if (errno == ENOENT) {
      LockResult none{LockOutcome::Unavailable};
      none.NoFileYet = true;
      return none;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ELOOP || errno == EISDIR ||
        errno == ETXTBSY || errno == ENXIO) {
      return {LockOutcome::Unavailable};
    }
    return {LockOutcome::Failed, ErrorNumber(errno, FileStep::Open)};
  }
  struct stat file {};
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    close(fd);
    return {LockOutcome::Unavailable};
  }
  if (const int code = TryWriteLockOn(fd)) {
    LockResult refused{LockOutcome::Failed, ErrorNumber(code, FileStep::Open)};
    if (NoLocksHere(code)) refused = {LockOutcome::Unavailable};
    if (code == EAGAIN || code == EACCES) refused = WhoKeepsLockOut(fd, file, nameHolders);
    close(fd);
    return refused;
  }
  // The name may have been given a new file between the open and the lock, as a save
  // that held the lock does last: the lock on the old one guards nothing.
  relock = !NameHoldsLockedFile(folderFd, name, fd);
  if (relock) {
    close(fd);
    return {LockOutcome::Failed, error::AccessDenied};
  }
  lockFd = fd;
  return {};
}

// The file's lock, or only a reader's lock in its way, completed by the writers' lock
// file: another writer's hold on that refuses as the file's own would (the file's lock
// let go); a lock file of our own makes a reader's lock harmless; one not to be had
// leaves file as it was. The history folder is made for it only where a reader's lock
// is in the way: a writer that holds the file's lock keeps every other out already.
LockResult WithWritersLock(const StructureFolder& folder, LockResult file, int& lockFd,
                           WritersLockFile& writers, bool nameHolders) {
  const WritersLockResult lockFile = writers.Take(folder, file.BlockedByReader, nameHolders);
  if (lockFile.State == WritersLockState::HeldElsewhere) {
    if (lockFd >= 0) close(lockFd);
    lockFd = -1;
    LockResult held{LockOutcome::HeldElsewhere};
    held.Holders = lockFile.Holders;
    return held;
  }
  if (lockFile.State == WritersLockState::Ours) return {};
  if (file.BlockedByReader) file.LockFileProblem = lockFile.Problem;
  return file;
}

}  // namespace

int TryWriteLockOn(int fd) {
  struct flock lock = WholeFile(F_WRLCK);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool NoLocksHere(int code) {
  // File systems that have no such locks say so in these ways.
  return code == EINVAL || code == ENOLCK || code == EOPNOTSUPP || code == ENOSYS;
}

LockResult WhoKeepsLockOut(int fd, const struct stat& file, bool nameHolders) {
  struct flock probe = WholeFile(F_WRLCK);
  const bool probed = fcntl(fd, F_OFD_GETLK, &probe) == 0;
  if (TableShowsWriteLock(file) || (probed && probe.l_type == F_WRLCK)) {
    LockResult held{LockOutcome::HeldElsewhere};
    if (nameHolders) held.Holders = LockHolders("WRITE", file);
    return held;
  }
  LockResult reader{LockOutcome::Unavailable};
  reader.BlockedByReader = true;
  if (nameHolders) reader.Holders = LockHolders("READ", file);
  return reader;
}

LockResult TakeWriteLock(const StructureFolder& folder, int waitSeconds, int& lockFd,
                         WritersLockFile& writers, const LockWaitNotice& onWait) {
  bool told = false;
  // Who is in the way is looked up (a walk of every process's descriptors) on the
  // first try and the last only, not at every turn of a wait that may last hours.
  bool nameHolders = true;
  auto pause = kPollInterval;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  for (int tries = 0; tries < kMostRelocks;) {
    bool relock = false;
    LockResult lock = TryFileLock(folder.Fd(), folder.Name(), lockFd, relock, nameHolders);
    if (relock) {
      ++tries;
      continue;
    }
    if (lock.Outcome == LockOutcome::Taken || lock.BlockedByReader) {
      lock = WithWritersLock(folder, std::move(lock), lockFd, writers, nameHolders);
    }
    const auto now = std::chrono::steady_clock::now();
    const bool waiting = waitSeconds == kWaitForever || (waitSeconds > 0 && now < deadline);
    if (lock.Outcome != LockOutcome::HeldElsewhere || !waiting) {
      if (nameHolders || lock.Outcome == LockOutcome::Taken) return lock;
      nameHolders = true;  // once more, to name who is in the way
      continue;
    }
    if (!told && onWait) onWait(lock);
    told = true;
    nameHolders = false;
    // Backing off to a second: a waiter costs next to nothing, and still follows
    // within a second a holder that lets go.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(waitSeconds == kWaitForever ? pause : std::min(pause, left));
    pause = std::min(pause * 2, kLongestPause);
  }
  return {LockOutcome::Failed, error::AccessDenied};
}

int LockNewFile(int fd) {
  const int code = TryWriteLockOn(fd);
  if (code == 0 || NoLocksHere(code)) return 0;
  return ErrorNumber(code, FileStep::Replace);
}

bool GoesOnUnlocked(const LockResult& result) {
  return result.Outcome == LockOutcome::Unavailable && !result.NoFileYet;
}

std::string LockHolderText(const std::vector<pid_t>& holders, const std::string& path) {
  if (holders.empty()) return "another program ('fuser -v " + ShellWord(path) + "' may tell which)";
  std::string text =
      holders.size() == 1 ? "another program (process " : "another program (processes ";
  for (size_t i = 0; i < holders.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(holders[i]);
  }
  return text + ")";
}

namespace {

std::string Seconds(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

std::string LockWaitText(const LockResult& held, const std::string& path, int waitSeconds) {
  return "waiting for " + LockHolderText(held.Holders, path) + ", which holds " + Printable(path) +
         " for writing" + (waitSeconds == kWaitForever ? "" : ", at most " + Seconds(waitSeconds)) +
         " (Ctrl+C gives up)";
}

std::string WaitedText(int waitSeconds) {
  return "waited " + Seconds(waitSeconds) + " for it";
}

}  // namespace areaedit

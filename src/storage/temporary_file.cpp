#include "storage/temporary_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "storage/file_errors.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

namespace areaedit {

namespace {

constexpr int kMostNamesTried = 100;  // as mkostemp's own tries, roughly
constexpr int kRandomLetters = 6;
constexpr std::string_view kLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool FolderRefusesWriting(int code) {
  return code == EACCES || code == EPERM;
}

// The unnamed form needs a way to give the file a name afterwards: linkat from
// /proc/self/fd works for everyone, AT_EMPTY_PATH only with a privilege.
bool CanNameUnnamed() {
  return access("/proc/self/fd", X_OK) == 0;
}

bool IsPatternOf(std::string_view candidate, std::string_view name) {
  if (candidate.size() != name.size() + 2 + kRandomLetters) return false;
  if (candidate.front() != '.' || candidate.substr(1, name.size()) != name) return false;
  if (candidate[name.size() + 1] != '.') return false;
  for (char c : candidate.substr(name.size() + 2)) {
    if (kLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::string NewTemporaryName(const std::string& name) {
  unsigned char random[kRandomLetters] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    static unsigned counter = 0;  // without entropy any fresh name will do
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(getpid() + ++counter);
  }
  std::string result = ".";
  result += name;
  result += '.';
  for (unsigned char byte : random) result += kLetters[byte % kLetters.size()];
  return result;
}

Status CreateTemporary(int folderFd, const std::string& beside, bool allowUnnamed,
                       TemporaryFile& file) {
  if (allowUnnamed && CanNameUnnamed()) {
    const int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file = {fd, true, ""};
      return {};
    }
    // Systems and file systems without unnamed files say so in several ways, and some
    // refuse them where a named file would work (a removed folder says EPERM): the
    // named form, tried next, gives the answer that counts.
  }
  const Status made = CreateUnused(
      folderFd, [&beside](int) { return NewTemporaryName(beside); }, kMostNamesTried, file);
  // So many fresh random names taken is someone's doing: refused as the system would.
  return made.Is(Outcome::NoNameFree) ? Status{error::AccessDenied} : made;
}

Status CreateUnused(int folderFd, const std::function<std::string(int)>& nameFor, int most,
                    TemporaryFile& file) {
  for (int tries = 1; tries <= most; ++tries) {
    const std::string name = nameFor(tries);
    const EndingSignalsHeld held;  // until the new name is pending
    const int fd = openat(folderFd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file = {fd, false, name};
      SetPendingFile(folderFd, file.Name.c_str());
      return {};
    }
    if (errno == EEXIST) continue;
    if (FolderRefusesWriting(errno)) return Outcome::FolderNotWritable;
    return ErrorNumber(errno, FileStep::Create);
  }
  return Outcome::NoNameFree;
}

int WriteNewFile(int folderFd, TemporaryFile& file, std::span<const uint8_t> bytes) {
  int failure = WriteAll(file.Fd, bytes);
  if (failure == 0 && fsync(file.Fd) != 0 && errno != EINVAL) {
    failure = ErrorNumber(errno, FileStep::Flush);
  }
  if (failure != 0) {
    DiscardTemporary(folderFd, file);
    return failure;
  }
  ClearPendingFile();
  close(file.Fd);
  file = {};
  return 0;
}

int NameTemporary(int folderFd, const std::string& beside, TemporaryFile& file) {
  if (!file.Unnamed) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(file.Fd);
  for (int tries = 0; tries < kMostNamesTried; ++tries) {
    std::string name = NewTemporaryName(beside);
    const EndingSignalsHeld held;  // until the new name is pending
    if (linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file.Unnamed = false;
      file.Name = std::move(name);
      SetPendingFile(folderFd, file.Name.c_str());
      return 0;
    }
    if (errno != EEXIST) return ErrorNumber(errno, FileStep::Replace);
  }
  return error::AccessDenied;
}

int RenameTemporary(int folderFd, TemporaryFile& file, const std::string& to, bool noReplace,
                    int* keptFd) {
  if (int failure = NameTemporary(folderFd, to, file)) return failure;
  // Until the pending name is cleared: once renamed, that name is free for anyone to take.
  const EndingSignalsHeld held;
  int moved = 0;
  if (!noReplace) {
    moved = renameat(folderFd, file.Name.c_str(), folderFd, to.c_str());
  } else {
    moved = renameat2(folderFd, file.Name.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE);
    // File systems without RENAME_NOREPLACE get a hard link, which refuses an
    // existing name just the same.
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      moved = linkat(folderFd, file.Name.c_str(), folderFd, to.c_str(), 0);
      if (moved == 0) unlinkat(folderFd, file.Name.c_str(), 0);
    }
  }
  if (moved != 0) return ErrorNumber(errno, FileStep::Replace);
  ClearPendingFile();
  file.Name.clear();
  if (keptFd != nullptr) {
    *keptFd = file.Fd;
  } else {
    close(file.Fd);
  }
  file.Fd = -1;
  return 0;
}

void DiscardTemporary(int folderFd, TemporaryFile& file) {
  if (file.Fd >= 0) close(file.Fd);
  if (!file.Name.empty()) {
    const EndingSignalsHeld held;  // the name, once removed, is free for anyone to take
    unlinkat(folderFd, file.Name.c_str(), 0);
    ClearPendingFile();
  }
  file = {};
}

namespace {

// Whether the name in folderFd is a leftover that may go: a regular file (never a link,
// a folder or a device), owned by owner or root, so that no other user's file is
// taken for one, and locked by no live process, as a save's new file is while its
// maker lives. held: the file the caller itself holds locked (a backup's new name is
// a second name of it), whose lock is no maker's. status: the file as it was judged,
// for the removal to compare.
bool StaleLeftover(int folderFd, const char* name, uid_t owner, const struct stat& held,
                   struct stat& status) {
  const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool stale = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
               (status.st_uid == owner || status.st_uid == 0);
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool ours = status.st_dev == held.st_dev && status.st_ino == held.st_ino;
  if (stale && !ours && fcntl(fd, F_OFD_GETLK, &probe) == 0) stale = probe.l_type == F_UNLCK;
  close(fd);
  return stale;
}

// The names in the folder that a temporary of one of names could have: links and
// anything else included, for the caller to judge; none where the folder cannot be read.
std::vector<std::string> NamesInPattern(int folderFd, std::initializer_list<std::string> names) {
  std::vector<std::string> matching;
  const int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
  if (folder == nullptr) {
    if (fd >= 0) close(fd);
    return matching;
  }
  while (const dirent* entry = readdir(folder)) {
    for (const std::string& name : names) {
      if (IsPatternOf(entry->d_name, name)) matching.emplace_back(entry->d_name);
    }
  }
  closedir(folder);
  return matching;
}

}  // namespace

std::vector<std::string> FindLeftovers(int folderFd, std::initializer_list<std::string> names) {
  std::vector<std::string> found;
  for (std::string& candidate : NamesInPattern(folderFd, names)) {
    struct stat status {};
    if (fstatat(folderFd, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      found.push_back(std::move(candidate));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

void RemoveLeftovers(int folderFd, std::initializer_list<std::string> names, uid_t owner,
                     const struct stat& held) {
  for (const std::string& candidate : NamesInPattern(folderFd, names)) {
    struct stat judged {};
    struct stat now {};
    if (!StaleLeftover(folderFd, candidate.c_str(), owner, held, judged)) continue;
    // Still the file judged (unlinkat never follows a link, and takes only the name).
    if (fstatat(folderFd, candidate.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == judged.st_dev && now.st_ino == judged.st_ino) {
      unlinkat(folderFd, candidate.c_str(), 0);
    }
  }
}

int ReadStart(int fd, std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t moved =
        pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return ErrorNumber(errno, FileStep::Read);
    if (moved == 0) break;
    done += static_cast<size_t>(moved);
  }
  bytes.resize(done);
  return 0;
}

int WriteAll(int fd, std::span<const uint8_t> bytes, int64_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    const uint8_t* from = bytes.data() + done;
    const size_t size = bytes.size() - done;
    const ssize_t moved =
        at < 0 ? write(fd, from, size) : pwrite(fd, from, size, static_cast<off_t>(at + done));
    if (moved < 0) {
      if (errno == EINTR) continue;
      return ErrorNumber(errno, FileStep::Write);
    }
    if (moved == 0) return error::DiskFull;
    done += static_cast<size_t>(moved);
  }
  return 0;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace areaedit

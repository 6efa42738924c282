#include "storage/writers_lock_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "storage/structure_folder.hpp"
#include "storage/write_lock.hpp"

namespace areaedit {

namespace {

// Tries over a lock file that keeps being replaced under the locker.
constexpr int kMostTries = 10;

// The access list of a file, beyond its mode, as the system keeps it.
constexpr const char* kAccessList = "system.posix_acl_access";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

WritersLockResult Unavailable(std::string problem) {
  return {WritersLockState::Unavailable, {}, std::move(problem)};
}

// Why fd, open on what stands at the lock file's name, is not to be used, or "" when
// it is: a plain file of one name, the structure file's owner's or root's, that lets
// no one more in than WritersLockMode. Made to fit where the running user may.
std::string MisfitOfLockFile(int fd, const HistoryOwner& file) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::string("cannot be looked at: ") + std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "is not a plain file";
  if (status.st_nlink != 1) return "has other names (hard links)";
  if (status.st_uid != file.Owner && status.st_uid != 0) {
    return "belongs to user " + std::to_string(status.st_uid) +
           ", neither the file's owner nor root";
  }
  const bool mayChange = geteuid() == 0 || geteuid() == status.st_uid;
  // Given only where it is not the owner's yet: a waiter opens it again at every try.
  const bool given = status.st_gid == file.Group && (geteuid() != 0 || status.st_uid == file.Owner);
  if (mayChange && !given) {
    GiveToOwner(fd, file);
    if (fstat(fd, &status) != 0) return std::string("cannot be looked at: ") + std::strerror(errno);
  }
  // An access list may let in whom the mode does not show; it goes, or the file does.
  if (fgetxattr(fd, kAccessList, nullptr, 0) >= 0 &&
      (!mayChange || fremovexattr(fd, kAccessList) != 0)) {
    return "has an access list that may let others open it";
  }
  const mode_t wanted = WritersLockMode(file, status.st_gid);
  const mode_t mode = status.st_mode & 07777;
  if (mode == wanted || (mayChange && fchmod(fd, wanted) == 0)) return "";
  // Narrower than wanted and not ours to widen: no one is let in who should not be.
  if ((mode & ~wanted) == 0) return "";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
  return std::string("has mode ") + octal + ", which lets in users who may not write the file";
}

}  // namespace

mode_t WritersLockMode(const HistoryOwner& file, gid_t group) {
  mode_t mode = S_IRUSR | S_IWUSR;
  if (group == file.Group && (file.Mode & S_IWGRP) != 0) mode |= S_IRGRP | S_IWGRP;
  if ((file.Mode & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
  return mode;
}

WritersLockFile::~WritersLockFile() {
  Release();
}

void WritersLockFile::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool WritersLockFile::StillNamed(const StructureFolder& folder) const {
  struct stat opened {};
  struct stat named {};
  if (fstat(history_.Fd(), &opened) != 0 ||
      fstatat(folder.Fd(), history_.Name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(opened, named)) {
    return false;
  }
  return fstat(fd_, &opened) == 0 &&
         fstatat(history_.Fd(), kWritersLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named);
}

// Opens what stands at the lock file's name (making it where there is none and the
// running user may) and keeps it as fd_ if it may be used.
WritersLockResult WritersLockFile::OpenChecked(const StructureFolder& folder, bool makeFolder) {
  const HistoryOwner owner = OwnerOfStructure(folder);
  const HistoryState state = history_.Open(folder, owner, makeFolder);
  if (state == HistoryState::Missing) return Unavailable(history_.Name() + " does not exist");
  if (state != HistoryState::Open) return Unavailable(history_.Problem());
  const std::string named = history_.Name() + "/" + kWritersLockName;
  // Made only by whom the history folder may belong to, for the same reason: one made
  // by anyone else would be refused by every other writer.
  const bool mayMake = geteuid() == 0 || geteuid() == owner.Owner;
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = mayMake ? openat(history_.Fd(), kWritersLockName, kFlags | O_CREAT | O_EXCL, 0600) : -1;
  if (fd < 0 && (!mayMake || errno == EEXIST)) fd = openat(history_.Fd(), kWritersLockName, kFlags);
  if (fd < 0 && errno == ELOOP)
    return Unavailable(named + " is a symbolic link, which is not followed");
  if (fd < 0 && errno == ENOENT) {
    return Unavailable(named + " does not exist, and only the file's owner or root may make it");
  }
  if (fd < 0) return Unavailable(named + " cannot be opened: " + std::strerror(errno));
  fd_ = fd;
  if (std::string misfit = MisfitOfLockFile(fd_, owner); !misfit.empty()) {
    Release();
    return Unavailable(named + " " + misfit + ", so it is not used");
  }
  return {};
}

WritersLockResult WritersLockFile::Take(const StructureFolder& folder, bool makeFolder,
                                        bool nameHolders) {
  if (fd_ >= 0 && StillNamed(folder)) return {};
  Release();
  for (int tries = 0; tries < kMostTries; ++tries) {
    if (WritersLockResult opened = OpenChecked(folder, makeFolder);
        opened.State != WritersLockState::Ours) {
      return opened;
    }
    const std::string named = history_.Name() + "/" + kWritersLockName;
    struct stat status {};
    const int code = fstat(fd_, &status) == 0 ? TryWriteLockOn(fd_) : errno;
    if (code == 0 && StillNamed(folder)) return {};
    LockResult refused{LockOutcome::Taken};
    if (code == EAGAIN || code == EACCES) refused = WhoKeepsLockOut(fd_, status, nameHolders);
    Release();
    if (code == 0) continue;  // moved away or replaced meanwhile: the new one is tried
    if (refused.Outcome == LockOutcome::HeldElsewhere) {
      return {WritersLockState::HeldElsewhere, refused.Holders, {}};
    }
    // Only a reader's lock: someone kept it open from when its mode let readers in.
    if (refused.BlockedByReader) {
      return Unavailable(named + " is held with a read lock, which no writer takes, by " +
                         LockHolderText(refused.Holders, folder.PathOf(named)) +
                         ", so it is not used");
    }
    if (NoLocksHere(code)) return Unavailable(named + " cannot be locked on this file system");
    return Unavailable(named + " cannot be locked: " + std::strerror(code));
  }
  return Unavailable(history_.Name() + "/" + kWritersLockName + " keeps being replaced");
}

}  // namespace areaedit

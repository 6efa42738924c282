#include "storage/history_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "storage/paths.hpp"
#include "storage/structure_folder.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

namespace {

// What a member of a class of status's (shift 3: its group; 0: everyone else) may do
// with the file, as bits in the same place: where status has the file's group, its
// classes are the file's; otherwise a member of either class may or may not be of the
// file's group, so only what the file grants both its group and everyone else is sure.
mode_t FileAccessOfClass(const HistoryOwner& file, const struct stat& status, unsigned shift) {
  const mode_t group = (file.Mode >> 3) & 07;
  const mode_t other = file.Mode & 07;
  if (status.st_gid == file.Group) return (shift == 3 ? group : other) << shift;
  return (group & other) << shift;
}

}  // namespace

mode_t HistoryMode(const HistoryOwner& file, const struct stat& status) {
  mode_t mode = S_IRUSR | S_IWUSR;
  for (const unsigned shift : {3u, 0u})
    mode |= FileAccessOfClass(file, status, shift) & (06u << shift);
  if (!S_ISDIR(status.st_mode)) return mode;
  // Searching a folder reads nothing of the file: it is given to whoever may read or
  // write the file, since reading a generation and recording a save both need it.
  for (const unsigned shift : {6u, 3u, 0u}) {
    if ((mode & (06u << shift)) != 0) mode |= 01u << shift;
  }
  if (status.st_gid == file.Group) mode |= status.st_mode & S_ISGID;
  return mode;
}

bool FitHistoryMode(int fd, const struct stat& status, const HistoryOwner& file, bool widen) {
  const mode_t allowed = HistoryMode(file, status);
  const mode_t mode = status.st_mode & 07777;
  const mode_t wanted = widen ? allowed : (mode & allowed) | (allowed & S_IRWXU);
  if (mode == wanted) return true;
  // A mode narrower than wanted that the saver may not change is no danger.
  return fchmod(fd, wanted) == 0 || (mode & ~allowed) == 0;
}

namespace {

// Why status, a history folder or file, is wider than HistoryMode: who may do what.
std::string WiderThanFile(const HistoryOwner& file, const struct stat& status) {
  const mode_t extra = status.st_mode & ~HistoryMode(file, status) & 0777;
  const bool group = (extra & S_IRWXG) != 0;
  const mode_t bits = group ? (extra >> 3) & 07 : extra & 07;
  const std::string who = group ? "group " + std::to_string(status.st_gid) : "everyone else";
  const std::string what = (bits & 02) != 0   ? "write in it"
                           : (bits & 04) != 0 ? "list it"
                                              : "search it";
  return "has mode " + Octal(status.st_mode) + ", which lets " + who + " " + what +
         ", more than the file's " + Octal(file.Mode) + " lets them do with the file";
}

}  // namespace

HistoryOwner OwnerOfStructure(const StructureFolder& folder) {
  struct stat status {};
  if (fstatat(folder.Fd(), folder.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(status.st_mode)) {
    return {status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
  }
  return {geteuid(), getegid(), NewFileMode()};
}

void GiveToOwner(int fd, const HistoryOwner& file) {
  // Where even root may not, it stays root's, which the checks accept as well; where
  // a user may not give the group, it stays the user's, and gets no group bits.
  [[maybe_unused]] const int given = geteuid() == 0
                                         ? fchown(fd, file.Owner, file.Group)
                                         : fchown(fd, static_cast<uid_t>(-1), file.Group);
}

HistoryFolder::~HistoryFolder() {
  if (fd_ >= 0) close(fd_);
}

HistoryState HistoryFolder::Refuse(HistoryState state, std::string problem) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  problem_ = name_ + " " + problem;
  return state;
}

HistoryState HistoryFolder::Open(const StructureFolder& folder, const HistoryOwner& file,
                                 bool create) {
  // Bounded: one who plants the name again at once, each time, wins only an unlocked
  // and unrecorded save, which is said.
  constexpr int kMostMovedAside = 3;
  HistoryState state = OpenOnce(folder, file, create);
  for (int moved = 0; moved < kMostMovedAside && create && state == HistoryState::Refused &&
                      MoveAsidePlanted(folder, file);
       ++moved) {
    state = OpenOnce(folder, file, create);
  }
  return state;
}

// Whoever may write a shared folder (1777, say) may put a folder, file, pipe or link of
// their own at the history's name before the first save, and so keep every writer from
// the writers' lock file and every save from the history. A writer who may (root; the
// file's owner where the folder lets them) moves such an entry, not the file's owner's
// nor root's, aside to
// ".vaskfile.history.refused.XXXXXX": renamed, never followed, opened or removed, so
// nothing in it is lost and the sysop may look at it. True when it was moved.
bool HistoryFolder::MoveAsidePlanted(const StructureFolder& folder, const HistoryOwner& file) {
  if (geteuid() != 0 && geteuid() != file.Owner) return false;
  struct stat planted {};
  if (fstatat(folder.Fd(), name_.c_str(), &planted, AT_SYMLINK_NOFOLLOW) != 0 ||
      planted.st_uid == file.Owner || planted.st_uid == 0) {
    return false;
  }
  constexpr int kMostNamesTried = 10;
  for (int tries = 0; tries < kMostNamesTried; ++tries) {
    const std::string aside = NewTemporaryName(name_.substr(1) + ".refused");
    if (renameat2(folder.Fd(), name_.c_str(), folder.Fd(), aside.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

HistoryState HistoryFolder::OpenOnce(const StructureFolder& folder, const HistoryOwner& file,
                                     bool create) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  name_ = HistoryNameFor(folder.Name());
  file_ = file;
  problem_.clear();
  // Made only by whom it may belong to: a folder made by anyone else would be refused
  // at every later save. Made for the owner alone, it gets its mode once it has the
  // file's group.
  const bool mayMake = geteuid() == file.Owner || geteuid() == 0;
  const bool made = create && mayMake && mkdirat(folder.Fd(), name_.c_str(), S_IRWXU) == 0;
  if (create && mayMake && !made && errno != EEXIST) {
    return Refuse(HistoryState::Failed, "cannot be made: " + std::string(std::strerror(errno)));
  }
  // O_NOFOLLOW with O_DIRECTORY: neither a symbolic link nor a file is opened, let
  // alone written through.
  fd_ = openat(folder.Fd(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    if (create && !mayMake) {
      return Refuse(HistoryState::Failed, "can be made only by the file's owner (user " +
                                              std::to_string(file.Owner) + ") or root");
    }
    return HistoryState::Missing;
  }
  if (fd_ < 0 && (errno == ELOOP || errno == ENOTDIR)) {
    struct stat status {};
    const bool link = fstatat(folder.Fd(), name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(status.st_mode);
    return Refuse(HistoryState::Refused,
                  link ? "is a symbolic link, which is not followed" : "is not a folder");
  }
  if (fd_ < 0) {
    return Refuse(HistoryState::Failed, "cannot be opened: " + std::string(std::strerror(errno)));
  }
  if (made) GiveToOwner(fd_, file);
  return Check(file, create);
}

// The folder opened must belong to the file's owner or root, and show no one more than
// HistoryMode allows; for a save it is also given what the file's writers need.
HistoryState HistoryFolder::Check(const HistoryOwner& file, bool forSave) {
  struct stat status {};
  if (fstat(fd_, &status) != 0) {
    return Refuse(HistoryState::Failed, "cannot be opened: " + std::string(std::strerror(errno)));
  }
  if (status.st_uid != file.Owner && status.st_uid != 0) {
    return Refuse(HistoryState::Refused,
                  "belongs to user " + std::to_string(status.st_uid) +
                      ", neither the file's owner nor root, so it is not used");
  }
  // Root gives a folder of its own to the file's owner and group, as it gives one it
  // makes, the log and the lock file: after the file was given to a board's user, the
  // history is that user's to write as well.
  if (forSave && geteuid() == 0 && (status.st_uid != file.Owner || status.st_gid != file.Group)) {
    GiveToOwner(fd_, file);
    if (fstat(fd_, &status) != 0) {
      return Refuse(HistoryState::Failed, "cannot be opened: " + std::string(std::strerror(errno)));
    }
  }
  // Too wide only matters for what a save would put there: reading reveals nothing
  // that the folder does not show already.
  if (!FitHistoryMode(fd_, status, file, forSave) && forSave) {
    return Refuse(HistoryState::Refused,
                  WiderThanFile(file, status) + ", and cannot be narrowed, so it is not used");
  }
  return HistoryState::Open;
}

HistoryState HistoryFolder::CheckWritable() {
  if (fd_ < 0 || faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) == 0) return HistoryState::Open;
  const int code = errno;
  struct stat status {};
  if (code == EACCES && fstat(fd_, &status) == 0 && status.st_uid == 0 && geteuid() != 0) {
    return Refuse(HistoryState::Failed, "belongs to root and may not be written by user " +
                                            std::to_string(geteuid()) +
                                            "; a save by root gives it to the file's owner");
  }
  return Refuse(HistoryState::Failed, "may not be written: " + std::string(std::strerror(code)));
}

}  // namespace areaedit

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

mode_t HistoryMode(const HistoryOwner& file, const struct stat& status) {
  mode_t mode = (file.Mode & 0666) | S_IRUSR | S_IWUSR;
  const bool sameGroup = status.st_gid == file.Group;
  if (!sameGroup) mode &= ~static_cast<mode_t>(S_IRWXG);
  if (!S_ISDIR(status.st_mode)) return mode;
  // Reading a generation and recording a save both need the folder searched.
  for (const mode_t shift : {6u, 3u, 0u}) {
    if ((mode & (06u << shift)) != 0) mode |= 01u << shift;
  }
  if (sameGroup) mode |= status.st_mode & S_ISGID;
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
  if (!FitHistoryMode(fd_, status, file, forSave)) {
    return Refuse(HistoryState::Refused, "has mode " + Octal(status.st_mode) +
                                             ", wider than the file's " + Octal(file.Mode) +
                                             ", and cannot be narrowed, so it is not used");
  }
  return HistoryState::Open;
}

}  // namespace areaedit

#include "storage/history_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "storage/file_errors.hpp"
#include "storage/paths.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

mode_t HistoryFolderMode(mode_t fileMode) {
  mode_t mode = S_IRWXU;
  if ((fileMode & S_IRGRP) != 0) mode |= S_IRGRP | S_IXGRP;
  if ((fileMode & S_IROTH) != 0) mode |= S_IROTH | S_IXOTH;
  return mode;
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
  if (geteuid() != 0) return;
  // Where even root may not, it stays root's, which the checks accept as well.
  [[maybe_unused]] const int given = fchown(fd, file.Owner, file.Group);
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
  name_ = HistoryNameFor(folder.Name());
  file_ = file;
  problem_.clear();
  const mode_t mode = HistoryFolderMode(file.Mode);
  // Made only by whom it may belong to: a folder made by anyone else would be refused
  // at every later save.
  const bool mayMake = geteuid() == file.Owner || geteuid() == 0;
  const bool made = create && mayMake && mkdirat(folder.Fd(), name_.c_str(), mode) == 0;
  if (create && mayMake && !made && errno != EEXIST) {
    return Refuse(
        HistoryState::Failed,
        "cannot be made: " + std::string(ErrorText(ErrorNumber(errno, FileStep::Create))));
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
    return Refuse(
        HistoryState::Failed,
        "cannot be opened: " + std::string(ErrorText(ErrorNumber(errno, FileStep::Open))));
  }
  if (made) GiveToOwner(fd_, file);
  return Check(file);
}

// The folder opened must belong to the file's owner or root, and show no one more than
// HistoryFolderMode allows.
HistoryState HistoryFolder::Check(const HistoryOwner& file) {
  struct stat status {};
  if (fstat(fd_, &status) != 0) {
    return Refuse(
        HistoryState::Failed,
        "cannot be opened: " + std::string(ErrorText(ErrorNumber(errno, FileStep::Open))));
  }
  if (status.st_uid != file.Owner && status.st_uid != 0) {
    return Refuse(HistoryState::Refused,
                  "belongs to user " + std::to_string(status.st_uid) +
                      ", neither the file's owner nor root, so it is not used");
  }
  const mode_t allowed = HistoryFolderMode(file.Mode);
  const mode_t mode = status.st_mode & 07777;
  if ((mode & ~allowed) != 0 && fchmod(fd_, (mode & allowed) | S_IRWXU) != 0) {
    return Refuse(HistoryState::Refused, "has mode " + Octal(mode) + ", wider than the file's " +
                                             Octal(file.Mode) +
                                             ", and cannot be narrowed, so it is not used");
  }
  return HistoryState::Open;
}

}  // namespace areaedit

#include "storage/structure_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <deque>

#include "storage/file_errors.hpp"
#include "storage/paths.hpp"

namespace areaedit {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

bool TrustedOwner(uid_t owner) {
  return owner == 0 || owner == geteuid();
}

// The names of path between its slashes, in order; "" for a trailing slash.
std::deque<std::string> SplitPath(const std::string& path) {
  std::deque<std::string> names;
  size_t start = path.starts_with('/') ? 1 : 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start || slash == std::string::npos) names.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return names;
}

int ReadLink(int folderFd, const std::string& name, std::string& target) {
  std::array<char, PATH_MAX> link{};
  const ssize_t length = readlinkat(folderFd, name.c_str(), link.data(), link.size());
  if (length < 0) return ErrorNumber(errno, FileStep::Open);
  if (length == 0 || static_cast<size_t>(length) == link.size()) return error::PathNotFound;
  target.assign(link.data(), static_cast<size_t>(length));
  return 0;
}

// A folder on the way is only a place to look names up from (fstatat, openat,
// readlinkat), and for that it needs no more than search permission: an O_PATH
// descriptor asks for nothing else, so folders like a home folder of mode 0711 may be
// passed through.
int OpenPassage(const char* folder) {
  return open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
}
int OpenPassageAt(int folderFd, const std::string& name) {
  return openat(folderFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

FileIdentity IdentityFrom(const struct stat& status) {
  return {true, status.st_dev, status.st_ino, static_cast<int64_t>(status.st_size),
          static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

FileIdentity IdentityOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return {};
  return IdentityFrom(status);
}

StructureFolder::~StructureFolder() {
  Close();
}

void StructureFolder::Close() {
  if (fd_ >= 0) close(fd_);
  if (lockFd_ >= 0) close(lockFd_);
  writers_.Release();
  fd_ = -1;
  lockFd_ = -1;
  readable_ = false;
  remembered_ = false;
  contentsKnown_ = false;
  followedMove_ = false;
}

Status StructureFolder::Open(const std::string& path) {
  Close();
  given_ = path;
  path_ = path;
  if (!path.starts_with('/')) {
    // The folder as it is named now: should it be renamed while the program runs, the
    // current folder goes with it, and only its old name can tell (StillAtPath).
    std::array<char, PATH_MAX> current{};
    if (getcwd(current.data(), current.size()) != nullptr) path_ = JoinPath(current.data(), path);
  }
  // The names still to walk, next first. No name is left to the system to resolve:
  // each symbolic link on the way, folders included, is checked and its text walked in
  // its place, so that no link of someone else's picks the folder.
  std::deque<std::string> names = SplitPath(path);
  int fd = OpenPassage(path.starts_with('/') ? "/" : ".");
  std::string folder = path.starts_with('/') ? "/" : "";
  int hops = 0;
  while (fd >= 0 && !names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    const bool last = names.empty();
    // A path that names a folder, not a file in one, is refused as opening a folder
    // for writing is.
    if (last && (name.empty() || name == "." || name == "..")) {
      close(fd);
      return ErrorNumber(EISDIR, FileStep::Open);
    }
    if (name.empty() || name == ".") continue;
    struct stat status {};
    const bool found = fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && S_ISLNK(status.st_mode)) {
      if (++hops > kMostLinksFollowed) break;
      if (!TrustedOwner(status.st_uid)) {
        close(fd);
        refusedLink_ = JoinPath(folder, name);
        refusedOwner_ = status.st_uid;
        return Outcome::UntrustedLink;
      }
      std::string target;
      if (int failure = ReadLink(fd, name, target)) {
        close(fd);
        return failure;
      }
      std::deque<std::string> more = SplitPath(target);
      names.insert(names.begin(), more.begin(), more.end());
      if (target.starts_with('/')) {
        close(fd);
        fd = OpenPassage("/");
        folder.assign(1, '/');  // not = "/": GCC 12 warns wrongly (-Wrestrict) on that
      }
      continue;
    }
    if (last) {
      // Missing, a file, or anything else: opening it tells.
      return TakeFolder(fd, folder, name);
    }
    const int next = OpenPassageAt(fd, name);
    const int code = errno;
    // Seen a moment ago, and now a link or gone: someone swapped it in between. Looked
    // at again, so that a link is judged as links are and a missing folder is told as
    // one, rather than the race reading as either.
    if (next < 0 && found && (code == ELOOP || code == ENOTDIR || code == ENOENT) &&
        ++hops <= kMostLinksFollowed) {
      names.push_front(name);
      continue;
    }
    close(fd);
    if (next < 0) return ErrorNumber(code, FileStep::Create);
    fd = next;
    folder = JoinPath(folder, name);
  }
  if (fd < 0) return ErrorNumber(errno, FileStep::Create);
  close(fd);
  return error::PathNotFound;
}

int StructureFolder::TakeFolder(int passage, const std::string& folder, const std::string& name) {
  // "." names the very folder the passage is: nothing can be swapped in between.
  const int readable = openat(passage, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int code = errno;
  if (readable < 0 && code != EACCES) {
    close(passage);
    return ErrorNumber(code, FileStep::Create);
  }
  // A folder that may be searched but not read: its names still work through the
  // passage, only locking, flushing and listing it do not (Readable).
  if (readable >= 0) close(passage);
  fd_ = readable >= 0 ? readable : passage;
  readable_ = readable >= 0;
  folder_ = folder;
  name_ = name;
  return 0;
}

std::string StructureFolder::PathOf(const std::string& name) const {
  return JoinPath(folder_, name);
}

void StructureFolder::Remember(FileIdentity identity) {
  identity_ = identity;
  remembered_ = true;
  contents_.clear();
  contentsKnown_ = false;
}

void StructureFolder::RememberContents(std::span<const uint8_t> contents) {
  const size_t kept = std::min(contents.size(), kContentsCompared);
  contents_.assign(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(kept));
  contentsKnown_ = true;
}

void StructureFolder::FollowMove() {
  folder_ = WhereNow();
  followedMove_ = true;
}

Status StructureFolder::OpenAtPathAgain(StructureFolder& again) const {
  Status opened = again.Open(path_);
  // A folder on the way that the user may not search (the current folder's ancestors
  // need not be): the path as it was given is all that can be walked again.
  if (opened == Status(error::AccessDenied) && path_ != given_) opened = again.Open(given_);
  return opened;
}

Status StructureFolder::StillAtPath() const {
  if (followedMove_) return {};
  StructureFolder again;
  const Status opened = OpenAtPathAgain(again);
  // Gone, or behind a link that may not be followed: not the folder that was opened.
  if (opened.Is(Outcome::UntrustedLink) || opened == Status(error::PathNotFound) ||
      opened == Status(error::FileNotFound)) {
    return Outcome::FolderMoved;
  }
  if (opened) return opened;
  struct stat then {};
  struct stat now {};
  if (fstat(fd_, &then) != 0 || fstat(again.fd_, &now) != 0) {
    return ErrorNumber(errno, FileStep::Open);
  }
  if (then.st_dev != now.st_dev || then.st_ino != now.st_ino) return Outcome::FolderMoved;
  return {};
}

std::string StructureFolder::WhereNow() const {
  std::array<char, PATH_MAX> where{};
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const ssize_t length = readlink(self.c_str(), where.data(), where.size() - 1);
  // A removed folder reads as "PATH (deleted)": no path to give then.
  if (length <= 0 || where[0] != '/' ||
      std::string_view(where.data(), length).ends_with(" (deleted)")) {
    return folder_;
  }
  return std::string(where.data(), static_cast<size_t>(length));
}

Status StructureFolder::Current(FileIdentity& identity) const {
  struct stat status {};
  if (fstatat(fd_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    identity = IdentityFrom(status);
    // A link now stands where the file was: never the file itself.
    if (S_ISLNK(status.st_mode)) identity.Inode = 0;
    return 0;
  }
  if (errno != ENOENT) return ErrorNumber(errno, FileStep::Open);
  identity = {};
  return 0;
}

LockResult StructureFolder::LockForWriting(int waitSeconds, const LockWaitNotice& onWait) {
  return TakeWriteLock(*this, waitSeconds, lockFd_, writers_, onWait);
}

void StructureFolder::PassLockTo(int fd) {
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = fd;
}

}  // namespace areaedit

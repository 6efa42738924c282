#include "storage/structure_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "storage/file_errors.hpp"
#include "storage/paths.hpp"

namespace areaedit {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

bool TrustedOwner(uid_t owner) {
  return owner == 0 || owner == geteuid();
}

int OpenFolder(const std::string& folder) {
  return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The process that holds an exclusive flock on the file identified, from the system's
// table of locks; 0 when it cannot be told.
pid_t LockHolder(const FileIdentity& file) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  pid_t holder = 0;
  std::array<char, 256> line{};
  while (holder == 0 && std::fgets(line.data(), line.size(), locks) != nullptr) {
    char kind[16];
    int pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters have "->" after the
    // number and do not match.
    if (std::sscanf(line.data(), "%*d: %15s %*s %*s %d %x:%x:%llu", kind, &pid, &major, &minor,
                    &inode) == 5 &&
        std::string_view(kind) == "FLOCK" && major == major(file.Device) &&
        minor == minor(file.Device) && inode == file.Inode) {
      holder = pid;
    }
  }
  std::fclose(locks);
  return holder;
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
  fd_ = -1;
  locked_ = false;
  remembered_ = false;
}

int StructureFolder::Open(const std::string& path) {
  Close();
  std::string folder = FolderOf(path);
  std::string name = BaseOf(path);
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    if (name.empty() || name == "." || name == "..") return error::PathNotFound;
    const int fd = OpenFolder(folder);
    if (fd < 0) return ErrorNumber(errno, FileStep::Create);
    struct stat status {};
    if (fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
      fd_ = fd;
      folder_ = folder;
      name_ = name;
      return 0;
    }
    if (!TrustedOwner(status.st_uid)) {
      close(fd);
      refusedLink_ = JoinPath(folder, name);
      refusedOwner_ = status.st_uid;
      return outcome::UntrustedLink;
    }
    std::array<char, PATH_MAX> link{};
    const ssize_t length = readlinkat(fd, name.c_str(), link.data(), link.size());
    const int code = errno;
    close(fd);
    if (length < 0) return ErrorNumber(code, FileStep::Open);
    if (length == 0 || static_cast<size_t>(length) == link.size()) return error::PathNotFound;
    const std::string next(link.data(), static_cast<size_t>(length));
    const std::string nextFolder = FolderOf(next);
    if (next.front() == '/')
      folder = nextFolder;
    else if (!nextFolder.empty())
      folder = JoinPath(folder, nextFolder);
    name = BaseOf(next);
  }
  return error::PathNotFound;
}

std::string StructureFolder::PathOf(const std::string& name) const {
  return JoinPath(folder_, name);
}

void StructureFolder::Remember(FileIdentity identity) {
  identity_ = identity;
  remembered_ = true;
}

int StructureFolder::Current(FileIdentity& identity) const {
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

LockResult StructureFolder::LockForWriting() {
  if (locked_) return {};
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    locked_ = true;
    return {};
  }
  switch (errno) {
    case EWOULDBLOCK:
      return {LockOutcome::HeldElsewhere, 0, LockHolder(IdentityOf(fd_))};
    // File systems without such locks; NFS emulates them with byte-range locks, which
    // want a descriptor open for writing and say EBADF on a folder.
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
    case EBADF:
      return {LockOutcome::Unavailable};
    default:
      return {LockOutcome::Failed, ErrorNumber(errno, FileStep::Open)};
  }
}

}  // namespace areaedit

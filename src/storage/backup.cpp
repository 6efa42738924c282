#include "storage/backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "storage/file_errors.hpp"
#include "storage/paths.hpp"
#include "storage/temporary_file.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

namespace areaedit {

namespace {

constexpr int kMostNamesTried = 100;

bool IsRemembered(const StructureFolder& folder, const struct stat& status) {
  return !S_ISLNK(status.st_mode) && folder.Remembered() == IdentityFrom(status);
}

// A second name for the old file, which keeps the contents once the new file is
// renamed over it. noLinks is set, and nothing done, where the file cannot be linked.
Status LinkBackup(const StructureFolder& folder, const std::string& backup, bool& noLinks) {
  const int fd = folder.Fd();
  std::string temporary;
  int code = EEXIST;
  {
    const EndingSignalsHeld held;  // until the new name is pending
    for (int tries = 0; tries < kMostNamesTried && code == EEXIST; ++tries) {
      temporary = NewTemporaryName(backup);
      code = linkat(fd, folder.Name().c_str(), fd, temporary.c_str(), 0) == 0 ? 0 : errno;
    }
    if (code == 0) SetPendingFile(fd, temporary.c_str());
  }
  noLinks = LinksUnavailable(code);
  if (noLinks) return {};
  if (code != 0) return ErrorNumberOnName(code, FileStep::Create);
  // The name may have been swapped between the check and the link: the new name must
  // be the file that was loaded, or the backup would keep someone else's.
  struct stat status {};
  Status failure;
  if (fstatat(fd, temporary.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    failure = ErrorNumber(errno, FileStep::Create);
  } else if (!IsRemembered(folder, status)) {
    failure = Outcome::NameChanged;
  } else if (renameat(fd, temporary.c_str(), fd, backup.c_str()) != 0) {
    failure = ErrorNumber(errno, FileStep::Replace);
  }
  // renameat() does nothing when both names are already links to one file (a backup
  // left by a save that stopped before its replace); the extra name goes then.
  const EndingSignalsHeld held;
  unlinkat(fd, temporary.c_str(), 0);
  ClearPendingFile();
  return failure;
}

// The old contents copied to the backup, for file systems without hard links.
Status CopyBackup(const StructureFolder& folder, const std::string& backup, mode_t mode) {
  const int source = openat(folder.Fd(), folder.Name().c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (source < 0) return ErrorNumberOnName(errno, FileStep::Open);
  struct stat status {};
  Status failure;
  if (fstat(source, &status) != 0) failure = ErrorNumber(errno, FileStep::Open);
  if (!failure && !IsRemembered(folder, status)) failure = Outcome::NameChanged;
  TemporaryFile copy;
  if (!failure) failure = CreateTemporary(folder.Fd(), backup, true, copy);
  if (failure.Is(Outcome::FolderNotWritable)) failure = error::AccessDenied;
  if (!failure) failure = CopyContents(source, copy.Fd);
  close(source);
  if (!failure && fchmod(copy.Fd, mode) != 0) failure = ErrorNumber(errno, FileStep::Create);
  if (!failure && fsync(copy.Fd) != 0 && errno != EINVAL) {
    failure = ErrorNumber(errno, FileStep::Flush);
  }
  if (!failure) failure = RenameTemporary(folder.Fd(), copy, backup, false);
  if (failure) DiscardTemporary(folder.Fd(), copy);
  return failure;
}

// Whether the backup's name holds what no rename by this user replaces: a folder, or
// in a sticky folder a file of someone else's (which anyone who may write the folder
// can put there).
bool NameTaken(const StructureFolder& folder, const std::string& backup) {
  struct stat status {};
  if (fstatat(folder.Fd(), backup.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(status.st_mode)) return true;
  struct stat self {};
  if (fstat(folder.Fd(), &self) != 0 || (self.st_mode & S_ISVTX) == 0) return false;
  const uid_t user = geteuid();
  return user != 0 && status.st_uid != user && self.st_uid != user;
}

}  // namespace

bool LinksUnavailable(int code) {
  switch (code) {
    case EPERM:
    case EXDEV:
    case EMLINK:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
      return true;
    default:
      return false;
  }
}

int CopyContents(int from, int to) {
  std::array<uint8_t, 65536> buffer;
  for (;;) {
    const ssize_t moved = read(from, buffer.data(), buffer.size());
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return ErrorNumber(errno, FileStep::Read);
    if (moved == 0) return 0;
    if (int failure = WriteAll(to, {buffer.data(), static_cast<size_t>(moved)})) return failure;
  }
}

Status MakeBackup(const StructureFolder& folder, mode_t mode) {
  const std::string backup = BackupNameFor(folder.Name());
  bool noLinks = false;
  Status failure = LinkBackup(folder, backup, noLinks);
  if (noLinks) failure = CopyBackup(folder, backup, mode);
  if (failure.Is(Outcome::Failed) && NameTaken(folder, backup)) return Outcome::BackupNameTaken;
  return failure;
}

}  // namespace areaedit

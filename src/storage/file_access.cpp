#include "storage/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include "console/runtime_error.hpp"

namespace areaedit {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit
constexpr int kMostNamesTried = 100;    // as mkostemp's own tries, roughly
constexpr int kNoHardLinks = -1;        // link() is not available for this file

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name in folder; "" is the current folder and stays out of the result.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

// The mkostemp pattern of a hidden temporary file beside path, in the same folder so
// that renaming it over path cannot cross file systems.
std::string TemporaryPatternBeside(const std::string& path) {
  std::string name = ".";  // built by appending: GCC 12 misreads "." + string as overlapping
  name += BaseOf(path);
  name += ".XXXXXX";
  return JoinPath(FolderOf(path), name);
}

// A hidden name beside path that nothing has yet, for link(), which (unlike
// mkostemp) only makes a name and cannot create the file itself. The name need not be
// hard to guess: link() never follows or replaces an existing name, so a name that is
// taken only costs another try.
std::string NewNameBeside(const std::string& path) {
  static unsigned counter = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned value = static_cast<unsigned>(getpid()) * 2654435761u ^
                   static_cast<unsigned>(now.tv_nsec) ^ (++counter * 40503u);
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = TemporaryPatternBeside(path);
  for (size_t k = name.size() - 6; k < name.size(); ++k) {
    name[k] = kLetters[value % 62];
    value = value / 62 + value * 7919u;
  }
  return name;
}

bool FolderExists(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat status {};
  return stat(folder.empty() ? "." : folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Follows symbolic links from path to the file they finally name, which need not exist
// yet. Saving replaces that file, so the links keep pointing at the new contents.
int ResolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) {
      return errno == ENOENT ? 0 : ErrorNumber(errno, FileStep::Create);
    }
    if (!S_ISLNK(status.st_mode)) return 0;
    std::array<char, PATH_MAX> link{};
    const ssize_t length = readlink(target.c_str(), link.data(), link.size());
    if (length < 0) return ErrorNumber(errno, FileStep::Create);
    if (static_cast<size_t>(length) == link.size()) return error::PathNotFound;
    const std::string next(link.data(), static_cast<size_t>(length));
    target = next.front() == '/' ? next : JoinPath(FolderOf(target), next);
  }
  return error::PathNotFound;
}

// The target must take a write in place, as it would if it were truncated and written
// directly: opening it for writing (without truncating) asks exactly that question of
// the permissions, the file system and its attributes, and changes nothing.
int ProbeWritable(const std::string& target) {
  const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorNumber(errno, FileStep::Create);
  close(fd);
  return 0;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

int WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t moved = write(fd, bytes.data() + done, bytes.size() - done);
    if (moved < 0) {
      if (errno == EINTR) continue;
      return ErrorNumber(errno, FileStep::Write);
    }
    if (moved == 0) return error::DiskFull;
    done += static_cast<size_t>(moved);
  }
  return 0;
}

int CopyContents(const std::string& from, int to) {
  const int fd = open(from.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorNumber(errno, FileStep::Open);
  std::array<uint8_t, 65536> buffer;
  int failure = 0;
  while (failure == 0) {
    const ssize_t moved = read(fd, buffer.data(), buffer.size());
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) failure = ErrorNumber(errno, FileStep::Read);
    if (moved <= 0) break;
    failure = WriteAll(to, {buffer.data(), static_cast<size_t>(moved)});
  }
  close(fd);
  return failure;
}

// The file systems that have no hard links, or none for this file (a file of another
// owner under the kernel's link protection, a file at its most links) say so thus.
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

// Gives the old contents the backup's name without copying them: a second name for
// the target's file, which keeps the contents once the new file is renamed over the
// target. Needs no room on the disk, so a full disk cannot stop the save here.
// kNoHardLinks when the file system cannot do it.
int LinkBackup(const std::string& target, const std::string& backup) {
  std::string temporary;
  int code = EEXIST;
  for (int tries = 0; tries < kMostNamesTried && code == EEXIST; ++tries) {
    temporary = NewNameBeside(backup);
    code = link(target.c_str(), temporary.c_str()) == 0 ? 0 : errno;
  }
  if (LinksUnavailable(code)) return kNoHardLinks;
  if (code != 0) return ErrorNumber(code, FileStep::Create);
  SetPendingFile(temporary.c_str());
  int failure = 0;
  if (rename(temporary.c_str(), backup.c_str()) != 0)
    failure = ErrorNumber(errno, FileStep::Replace);
  // rename() does nothing when both names are already links to one file (a backup
  // left by a save that stopped before its replace); the extra name goes then.
  unlink(temporary.c_str());
  SetPendingFile(nullptr);
  return failure;
}

// The old contents copied to the backup, for file systems without hard links.
int CopyBackup(const std::string& target, const std::string& backup, mode_t mode) {
  std::string temporary = TemporaryPatternBeside(backup);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return ErrorNumber(errno, FileStep::Create);
  SetPendingFile(temporary.c_str());
  int failure = CopyContents(target, fd);
  if (failure == 0 && fchmod(fd, mode) != 0) failure = ErrorNumber(errno, FileStep::Create);
  if (failure == 0 && fsync(fd) != 0 && errno != EINVAL) {
    failure = ErrorNumber(errno, FileStep::Flush);
  }
  if (close(fd) != 0 && failure == 0 && errno != EINTR) {
    failure = ErrorNumber(errno, FileStep::Close);
  }
  if (failure == 0 && rename(temporary.c_str(), backup.c_str()) != 0) {
    failure = ErrorNumber(errno, FileStep::Replace);
  }
  if (failure != 0) unlink(temporary.c_str());
  SetPendingFile(nullptr);
  return failure;
}

// Flushing a file system's folder makes a rename in it durable. File systems that
// cannot flush folders say EINVAL; they have nothing more to do.
int SyncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrorNumber(errno, FileStep::Flush);
  int failure = 0;
  if (fsync(fd) != 0 && errno != EINVAL) failure = ErrorNumber(errno, FileStep::Flush);
  close(fd);
  return failure;
}

// Renames without replacing an existing file. File systems without RENAME_NOREPLACE
// get a hard link, which refuses an existing name just the same.
int RenameNew(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  unlink(from.c_str());
  return 0;
}

}  // namespace

int ErrorNumber(int code, FileStep step) {
  switch (code) {
    case ENOENT:
      return step == FileStep::Open ? error::FileNotFound : error::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return error::PathNotFound;
    case EMFILE:
    case ENFILE:
      return error::NoHandle;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return error::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return error::DiskFull;
    case EROFS:
      return error::WriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return error::DriveNotReady;
    case EMEDIUMTYPE:
      return error::UnknownMedia;
    case EIO:
      if (step == FileStep::Read) return error::ReadFault;
      if (step == FileStep::Write || step == FileStep::Flush) return error::WriteFault;
      return error::GeneralFailure;
    default:
      return error::GeneralFailure;
  }
}

const char* ErrorText(int number) {
  switch (number) {
    case error::FileNotFound:
      return "the file does not exist";
    case error::PathNotFound:
      return "the folder does not exist";
    case error::NoHandle:
      return "no file handle is free";
    case error::AccessDenied:
      return "access denied (a read-only file, or a folder or other non-file in the way)";
    case error::ReadPastEnd:
      return "the file ends too early";
    case error::DiskFull:
      return "the disk is full";
    case error::WriteProtected:
      return "the disk is write-protected";
    case error::DriveNotReady:
      return "the drive is not ready";
    case error::UnknownMedia:
      return "unrecognised media type";
    case error::WriteFault:
      return "device write fault";
    case error::ReadFault:
      return "device read fault";
    default:
      return "device failure";
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

int InputFile::Open(const std::string& path, OpenFor mode) {
  const int access = mode == OpenFor::Editing ? O_RDWR : O_RDONLY;
  // A reader leaves the file's access time alone where the system lets it (the file's
  // owner, or root): looking must not show as a use of the file.
  if (mode == OpenFor::Reading) {
    fd_ = open(path.c_str(), access | O_NOATIME | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0) return 0;
  }
  fd_ = open(path.c_str(), access | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0) return 0;
  const int code = errno;
  if (code == ENOENT && !FolderExists(path)) return error::PathNotFound;
  return ErrorNumber(code, FileStep::Open);
}

int InputFile::Read(std::span<uint8_t> out, size_t& got) {
  got = 0;
  while (got < out.size()) {
    const ssize_t moved = read(fd_, out.data() + got, out.size() - got);
    if (moved < 0) {
      if (errno == EINTR) continue;
      return ErrorNumber(errno, FileStep::Read);
    }
    if (moved == 0) return error::ReadPastEnd;
    got += static_cast<size_t>(moved);
    read_ += static_cast<uint64_t>(moved);
  }
  return 0;
}

int InputFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) return ErrorNumber(errno, FileStep::Close);
  return 0;
}

uint64_t InputFile::Length() const {
  struct stat status {};
  if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
    return static_cast<uint64_t>(status.st_size);
  }
  return read_;
}

int ReadFileStart(const std::string& path, OpenFor mode, size_t limit, std::vector<uint8_t>& bytes,
                  uint64_t& length) {
  InputFile file;
  if (int failure = file.Open(path, mode)) return failure;
  bytes.resize(limit);
  size_t got = 0;
  const int failure = file.Read(bytes, got);
  if (failure != 0 && failure != error::ReadPastEnd) return failure;
  bytes.resize(got);
  length = std::max<uint64_t>(file.Length(), got);
  return file.Close();
}

std::string BackupPathFor(const std::string& path) {
  const std::string base = BaseOf(path);
  const size_t dot = base.rfind('.');
  std::string name = (dot == std::string::npos || dot == 0) ? base : base.substr(0, dot);
  name += ".bak";
  if (name == base) name = base + ".bak";  // "x.bak" itself keeps its backup beside it
  return JoinPath(FolderOf(path), name);
}

SafeSave::SafeSave(std::string path, Overwrite overwrite)
    : path_(std::move(path)), overwrite_(overwrite) {}

SafeSave::~SafeSave() {
  Abandon();
}

int SafeSave::Begin() {
  if (int failure = ResolveLinks(path_, target_)) return failure;
  backup_ = BackupPathFor(target_);
  struct stat status {};
  if (stat(target_.c_str(), &status) == 0) {
    targetExists_ = true;
    // A folder, a device or a pipe cannot be truncated and written like a file, and
    // renaming over it would destroy it: refused as the system refuses a folder.
    if (overwrite_ == Overwrite::Refused || !S_ISREG(status.st_mode)) return error::AccessDenied;
    if (int failure = ProbeWritable(target_)) return failure;
    mode_ = status.st_mode & 07777;
    owner_ = status.st_uid;
    group_ = status.st_gid;
  } else if (errno == ENOENT) {
    mode_ = 0666 & ~CurrentUmask();  // as a newly created file would get
  } else {
    return ErrorNumber(errno, FileStep::Create);
  }
  temporary_ = TemporaryPatternBeside(target_);
  fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int failure = ErrorNumber(errno, FileStep::Create);
    temporary_.clear();
    return failure;
  }
  SetPendingFile(temporary_.c_str());
  // The owner first: changing it clears set-id bits that fchmod then puts back. Only
  // a privileged user may give a file away; a member of the file's group may still
  // give it the group, so that the group keeps its access. Beyond that the new file
  // stays the saver's.
  if (targetExists_ && fchown(fd_, owner_, group_) != 0 &&
      fchown(fd_, static_cast<uid_t>(-1), group_) != 0) {
  }
  if (fchmod(fd_, mode_) != 0) return Fail(ErrorNumber(errno, FileStep::Create));
  return 0;
}

int SafeSave::Write(std::span<const uint8_t> bytes) {
  if (int failure = WriteAll(fd_, bytes)) return Fail(failure);
  return 0;
}

int SafeSave::Flush() {
  if (fsync(fd_) != 0 && errno != EINVAL) return Fail(ErrorNumber(errno, FileStep::Flush));
  return 0;
}

int SafeSave::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) return Fail(ErrorNumber(errno, FileStep::Close));
  return 0;
}

int SafeSave::KeepBackup() {
  if (!targetExists_) return 0;
  int failure = LinkBackup(target_, backup_);
  if (failure == kNoHardLinks) failure = CopyBackup(target_, backup_, mode_);
  // Only one file can be pending: the backup's temporary file had the place meanwhile.
  SetPendingFile(temporary_.c_str());
  if (failure != 0) return Fail(failure);
  return 0;
}

int SafeSave::Replace() {
  const int moved = overwrite_ == Overwrite::Allowed ? rename(temporary_.c_str(), target_.c_str())
                                                     : RenameNew(temporary_, target_);
  if (moved != 0) return Fail(ErrorNumber(errno, FileStep::Replace));
  temporary_.clear();
  SetPendingFile(nullptr);
  return 0;
}

int SafeSave::FlushFolder() {
  return SyncFolder(FolderOf(target_));
}

int SafeSave::Fail(int number) {
  Abandon();
  return number;
}

void SafeSave::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    SetPendingFile(nullptr);
  }
  temporary_.clear();
}

SaveResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                           Overwrite overwrite) {
  SafeSave save(path, overwrite);
  if (int failure = save.Begin()) return {failure, SaveStep::Begin};
  if (int failure = save.Write(bytes)) return {failure, SaveStep::Write};
  if (int failure = save.Flush()) return {failure, SaveStep::Flush};
  if (int failure = save.Close()) return {failure, SaveStep::Close};
  if (int failure = save.KeepBackup()) return {failure, SaveStep::KeepBackup};
  if (int failure = save.Replace()) return {failure, SaveStep::Replace};
  if (int failure = save.FlushFolder()) return {failure, SaveStep::FlushFolder};
  return {};
}

}  // namespace areaedit

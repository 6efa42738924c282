#include "storage/safe_save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pending/pending_file.hpp"
#include "storage/backup.hpp"
#include "storage/file_errors.hpp"
#include "storage/paths.hpp"

namespace areaedit {

namespace {

// A file rewritten in place is read whole first, so that its old bytes can go back;
// nothing the program writes comes near this.
constexpr off_t kLargestRewritten = 16 << 20;

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool SameFile(const FileIdentity& file, const struct stat& status) {
  return !S_ISLNK(status.st_mode) && file == IdentityFrom(status);
}

int ReadWhole(int fd, std::vector<uint8_t>& bytes) {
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

}  // namespace

SafeSave::SafeSave(StructureFolder& folder, Overwrite overwrite)
    : folder_(folder), overwrite_(overwrite) {}

SafeSave::~SafeSave() {
  Abandon();
}

// The name must still be the file that was loaded (or still be absent), as a regular
// file that may be written.
int SafeSave::CheckTarget() {
  struct stat status {};
  if (fstatat(folder_.Fd(), folder_.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return ErrorNumber(errno, FileStep::Create);
    if (!folder_.HasRemembered()) folder_.Remember({});
    if (folder_.Remembered().Exists) return outcome::NameChanged;
    targetExists_ = false;
    mode_ = 0666 & ~CurrentUmask();  // as a newly created file would get
    return 0;
  }
  targetExists_ = true;
  if (!folder_.HasRemembered()) folder_.Remember(IdentityFrom(status));
  if (!SameFile(folder_.Remembered(), status)) return outcome::NameChanged;
  // A folder, a device or a pipe cannot be truncated and written like a file, and
  // renaming over it would destroy it: refused as the system refuses a folder.
  if (overwrite_ == Overwrite::Refused || !S_ISREG(status.st_mode)) return error::AccessDenied;
  // Opening it for writing (without truncating) asks exactly the question a write in
  // place would of the permissions, the file system and its attributes.
  const int fd = openat(folder_.Fd(), folder_.Name().c_str(),
                        O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorNumberOnName(errno, FileStep::Create);
  close(fd);
  mode_ = status.st_mode & 07777;
  owner_ = status.st_uid;
  group_ = status.st_gid;
  return 0;
}

int SafeSave::Begin(uint64_t newLength) {
  const LockResult lock = folder_.LockForWriting();
  if (lock.Outcome == LockOutcome::HeldElsewhere) {
    lockHolder_ = lock.Holder;
    return outcome::LockHeld;
  }
  if (lock.Outcome == LockOutcome::Failed) return lock.Error;
  // With the lock no other save can be running in this folder: what has the pattern
  // of a save's new file was left by one that was killed.
  if (lock.Outcome == LockOutcome::Taken) {
    RemoveLeftovers(folder_.Fd(), {folder_.Name(), BackupNameFor(folder_.Name())});
  }
  if (int failure = CheckTarget()) return failure;
  const int failure = CreateTemporary(folder_.Fd(), folder_.Name(), true, temporary_);
  if (failure == kFolderNotWritable && targetExists_) return BeginInPlace(newLength);
  if (failure == kFolderNotWritable) return error::AccessDenied;
  if (failure != 0) return failure;
  // The owner first: changing it clears set-id bits that fchmod then puts back. Only
  // a privileged user may give a file away; a member of the file's group may still
  // give it the group, so that the group keeps its access. Beyond that the new file
  // stays the saver's.
  if (targetExists_ && fchown(temporary_.Fd, owner_, group_) != 0 &&
      fchown(temporary_.Fd, static_cast<uid_t>(-1), group_) != 0) {
  }
  if (fchmod(temporary_.Fd, mode_) != 0) return Fail(ErrorNumber(errno, FileStep::Create));
  return 0;
}

int SafeSave::BeginInPlace(uint64_t newLength) {
  fd_ = openat(folder_.Fd(), folder_.Name().c_str(),
               O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return ErrorNumberOnName(errno, FileStep::Create);
  struct stat status {};
  if (fstat(fd_, &status) != 0) return Fail(ErrorNumber(errno, FileStep::Create));
  if (!SameFile(folder_.Remembered(), status)) return Fail(outcome::NameChanged);
  if (status.st_size > kLargestRewritten) return Fail(error::AccessDenied);
  old_.resize(static_cast<size_t>(status.st_size));
  if (int failure = ReadWhole(fd_, old_)) return Fail(failure);
  inPlace_ = true;
  SetPendingRewrite(fd_, old_.data(), old_.size());
  // The whole new length reserved before the first byte changes, so that a full disk
  // fails here. Reserving never shortens a file; one that grew is cut back below.
  if (newLength > 0) {
    const int code = posix_fallocate(fd_, 0, static_cast<off_t>(newLength));
    if (code != 0) return Fail(ErrorNumber(code, FileStep::Write));
  }
  return 0;
}

int SafeSave::Write(std::span<const uint8_t> bytes) {
  const int failure = inPlace_ ? WriteAll(fd_, bytes, static_cast<int64_t>(written_))
                               : WriteAll(temporary_.Fd, bytes);
  if (failure != 0) return Fail(failure);
  written_ += bytes.size();
  return 0;
}

int SafeSave::Flush() {
  const int fd = inPlace_ ? fd_ : temporary_.Fd;
  if (inPlace_ && ftruncate(fd, static_cast<off_t>(written_)) != 0) {
    return Fail(ErrorNumber(errno, FileStep::Write));
  }
  if (fsync(fd) != 0 && errno != EINVAL) return Fail(ErrorNumber(errno, FileStep::Flush));
  return 0;
}

int SafeSave::Close() {
  if (inPlace_) {
    // The new contents are whole and on disk: nothing is to go back any more.
    ClearPendingFile();
    const int fd = fd_;
    fd_ = -1;
    old_.clear();
    if (close(fd) != 0 && errno != EINTR) return ErrorNumber(errno, FileStep::Close);
    return 0;
  }
  // An unnamed file stays open until it is given its name.
  if (temporary_.Unnamed) return 0;
  const int fd = temporary_.Fd;
  temporary_.Fd = -1;
  if (close(fd) != 0 && errno != EINTR) return Fail(ErrorNumber(errno, FileStep::Close));
  return 0;
}

int SafeSave::KeepBackup() {
  if (!targetExists_ || inPlace_) return 0;
  const int failure = areaedit::KeepBackup(folder_, mode_);
  // Only one file can be pending: the backup's new name had the place meanwhile.
  if (!temporary_.Name.empty()) SetPendingFile(folder_.Fd(), temporary_.Name.c_str());
  // A backup's name that someone else holds must not stop the save: the new contents
  // matter more than a copy of the old, and BackupMade tells that there is none.
  if (failure == kBackupNameTaken) return 0;
  if (failure != 0) return Fail(failure);
  backupMade_ = true;
  return 0;
}

int SafeSave::Replace() {
  if (inPlace_) return 0;
  if (int failure = NameTemporary(folder_.Fd(), folder_.Name(), temporary_)) return Fail(failure);
  // The last look before the rename. Should the name be swapped in the instant between,
  // the rename replaces whatever then has the name, itself: it never writes through a
  // link or into another file.
  FileIdentity now;
  if (int failure = folder_.Current(now)) return Fail(failure);
  if (now != folder_.Remembered()) return Fail(outcome::NameChanged);
  const bool noReplace = overwrite_ == Overwrite::Refused;
  if (int failure = RenameTemporary(folder_.Fd(), temporary_, folder_.Name(), noReplace)) {
    return Fail(failure);
  }
  return 0;
}

int SafeSave::FlushFolder() {
  if (inPlace_) return 0;
  // A folder that may be searched but not read gives only an O_PATH descriptor, which
  // fsync refuses, and the user has no other way to flush a folder: the rename then
  // reaches the disk whenever the file system writes it out by itself.
  if (!folder_.Readable()) return 0;
  // File systems that cannot flush folders say EINVAL; they have nothing more to do.
  if (fsync(folder_.Fd()) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  return 0;
}

int SafeSave::Fail(int number) {
  Abandon();
  return number;
}

void SafeSave::Abandon() {
  if (inPlace_ && fd_ >= 0) {
    RemovePendingFile();  // writes the old bytes back and flushes them
    close(fd_);
  } else if (fd_ >= 0) {
    close(fd_);
  }
  fd_ = -1;
  DiscardTemporary(folder_.Fd(), temporary_);
}

SaveResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                           Overwrite overwrite) {
  StructureFolder folder;
  if (int failure = folder.Open(path)) {
    return {failure, SaveStep::Open, false, folder.RefusedLink()};
  }
  return SaveInFolder(folder, bytes, overwrite);
}

SaveResult SaveInFolder(StructureFolder& folder, std::span<const uint8_t> bytes,
                        Overwrite overwrite) {
  SaveResult result;
  const auto failed = [&result](int failure, SaveStep step) {
    result.Error = failure;
    result.Step = step;
    return failure != 0;
  };
  SafeSave save(folder, overwrite);
  if (failed(save.Begin(bytes.size()), SaveStep::Begin)) {
    result.LockHolder = save.LockHolder();
    return result;
  }
  if (failed(save.Write(bytes), SaveStep::Write) || failed(save.Flush(), SaveStep::Flush) ||
      failed(save.Close(), SaveStep::Close) || failed(save.KeepBackup(), SaveStep::KeepBackup) ||
      failed(save.Replace(), SaveStep::Replace)) {
    return result;
  }
  result.NoBackup = save.InPlace() || (folder.Remembered().Exists && !save.BackupMade());
  result.InPlace = save.InPlace();
  if (!failed(save.FlushFolder(), SaveStep::FlushFolder)) result.Step = SaveStep::None;
  return result;
}

std::string BackupPathFor(const std::string& path) {
  StructureFolder folder;
  if (folder.Open(path) != 0) return JoinPath(FolderOf(path), BackupNameFor(BaseOf(path)));
  return folder.PathOf(BackupNameFor(folder.Name()));
}

}  // namespace areaedit

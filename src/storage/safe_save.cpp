#include "storage/safe_save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/backup.hpp"
#include "storage/file_errors.hpp"
#include "storage/paths.hpp"
#include "storage/save_trailer.hpp"
#include "storage/write_lock.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

namespace areaedit {

namespace {

// A file rewritten in place is read whole first, so that its old bytes can go back;
// nothing the program writes comes near this.
constexpr off_t kLargestRewritten = 16 << 20;

bool SameFile(const FileIdentity& file, const struct stat& status) {
  return !S_ISLNK(status.st_mode) && file == IdentityFrom(status);
}

}  // namespace

SafeSave::SafeSave(StructureFolder& folder, Overwrite overwrite)
    : folder_(folder), overwrite_(overwrite) {}

SafeSave::~SafeSave() {
  Abandon();
}

// The name must still be the file that was loaded (or still be absent), as a regular
// file that may be written.
Status SafeSave::CheckTarget() {
  struct stat status {};
  if (fstatat(folder_.Fd(), folder_.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return ErrorNumber(errno, FileStep::Create);
    if (!folder_.HasRemembered()) folder_.Remember({});
    if (folder_.Remembered().Exists) return Outcome::NameChanged;
    targetExists_ = false;
    mode_ = NewFileMode();
    return 0;
  }
  targetExists_ = true;
  if (!folder_.HasRemembered()) folder_.Remember(IdentityFrom(status));
  if (!SameFile(folder_.Remembered(), status)) return Outcome::NameChanged;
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

Status SafeSave::Begin(uint64_t newLength) {
  const LockResult lock = folder_.LockForWriting();
  if (lock.Outcome == LockOutcome::HeldElsewhere) {
    lockHolders_ = lock.Holders;
    return Outcome::LockHeld;
  }
  if (lock.Outcome == LockOutcome::Failed) return lock.Error;
  if (Status failure = CheckTarget()) return failure;
  // With the lock no other save of the file can be running: what has the pattern of a
  // save's new file, and is the file owner's, was left by one that was killed.
  if (lock.Outcome == LockOutcome::Taken) {
    struct stat held {};  // the locked file, which a backup's new name may be a name of
    fstatat(folder_.Fd(), folder_.Name().c_str(), &held, AT_SYMLINK_NOFOLLOW);
    RemoveLeftovers(folder_.Fd(), {folder_.Name(), BackupNameFor(folder_.Name())},
                    targetExists_ ? owner_ : geteuid(), held);
  }
  const Status failure = CreateTemporary(folder_.Fd(), folder_.Name(), true, temporary_);
  if (failure.Is(Outcome::FolderNotWritable) && targetExists_) return BeginInPlace(newLength);
  if (failure.Is(Outcome::FolderNotWritable)) return error::AccessDenied;
  if (failure) return failure;
  // The owner first: changing it clears set-id bits that fchmod then puts back. Only
  // a privileged user may give a file away; a member of the file's group may still
  // give it the group, so that the group keeps its access. Beyond that the new file
  // stays the saver's.
  if (targetExists_ && fchown(temporary_.Fd, owner_, group_) != 0 &&
      fchown(temporary_.Fd, static_cast<uid_t>(-1), group_) != 0) {
  }
  if (fchmod(temporary_.Fd, mode_) != 0) return Fail(ErrorNumber(errno, FileStep::Create));
  return {};
}

// Whether the file open as fd still starts with the bytes that were loaded (when the
// folder knows them): another program may have changed it in place and put its times
// back, which no identity shows.
Status SafeSave::CheckContents(int fd) const {
  if (!folder_.KnowsContents()) return {};
  const std::vector<uint8_t>& loaded = folder_.RememberedContents();
  // One byte more than was kept, so that a file that grew past it shows too.
  std::vector<uint8_t> now(loaded.size() + 1);
  if (int failure = ReadStart(fd, now)) return failure;
  if (now.size() > kContentsCompared) now.resize(kContentsCompared);
  return now == loaded ? Status{} : Status{Outcome::NameChanged};
}

Status SafeSave::BeginInPlace(uint64_t newLength) {
  fd_ = openat(folder_.Fd(), folder_.Name().c_str(),
               O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return ErrorNumberOnName(errno, FileStep::Create);
  struct stat status {};
  if (fstat(fd_, &status) != 0) return Fail(ErrorNumber(errno, FileStep::Create));
  if (!SameFile(folder_.Remembered(), status)) return Fail(Outcome::NameChanged);
  if (status.st_size > kLargestRewritten) return Fail(error::AccessDenied);
  if (Status moved = folder_.StillAtPath()) return Fail(moved);
  if (Status changed = CheckContents(fd_)) return Fail(changed);
  old_.resize(static_cast<size_t>(status.st_size));
  if (int failure = ReadStart(fd_, old_)) return Fail(failure);
  inPlace_ = true;
  SetPendingRewrite(fd_, old_.data(), old_.size());
  // The new contents go after the old, behind a head mark, and reach the front only
  // once they are whole behind a trailer (save_trailer.hpp): a kill at any moment
  // leaves what the next load puts right. All the room is reserved first, so that a
  // full disk fails here, before anything is written.
  // The head mark goes first: whatever the file holds past the old contents from then
  // on, the next load knows it for a save's and cuts it off.
  blockAt_ = SaveBlockAt(old_.size(), newLength);
  if (int failure = WriteSaveHead(fd_, old_.size(), static_cast<uint32_t>(newLength))) {
    return Fail(failure);
  }
  const uint64_t end = blockAt_ + newLength + kSaveMarkBytes;
  const uint64_t reserved = old_.size() + kSaveMarkBytes;
  const int code =
      posix_fallocate(fd_, static_cast<off_t>(reserved), static_cast<off_t>(end - reserved));
  if (code != 0) return Fail(ErrorNumber(code, FileStep::Write));
  return {};
}

Status SafeSave::Write(std::span<const uint8_t> bytes) {
  const int failure = inPlace_ ? WriteAll(fd_, bytes, static_cast<int64_t>(blockAt_ + written_))
                               : WriteAll(temporary_.Fd, bytes);
  if (failure != 0) return Fail(failure);
  if (inPlace_) checksum_ = SaveChecksum(checksum_, bytes.data(), bytes.size());
  written_ += bytes.size();
  return {};
}

Status SafeSave::Flush() {
  if (inPlace_) return FlushInPlace();
  if (fsync(temporary_.Fd) != 0 && errno != EINVAL) {
    return Fail(ErrorNumber(errno, FileStep::Flush));
  }
  return {};
}

// The trailer, flushed: from here a kill leaves a file whose next load finishes the
// save. Then the copy to the front, as such a load would make it. A failure on the way
// puts the old bytes back.
Status SafeSave::FlushInPlace() {
  const auto length = static_cast<uint32_t>(written_);
  if (int failure = WriteSaveTrailer(fd_, blockAt_ + written_, length, checksum_)) {
    return Fail(failure);
  }
  if (fsync(fd_) != 0 && errno != EINVAL) return Fail(ErrorNumber(errno, FileStep::Flush));
  // An ending signal once the new contents are in front would put the old ones back
  // over them: it waits until they are no longer to go back.
  const EndingSignalsHeld held;
  if (int failure = FinishSave(fd_, {SaveTail::Whole, blockAt_, length, 0})) return Fail(failure);
  ClearPendingFile();
  return {};
}

Status SafeSave::Close() {
  if (inPlace_) {
    // The new contents are whole and on disk: nothing is to go back any more.
    ClearPendingFile();
    const int fd = fd_;
    fd_ = -1;
    old_.clear();
    if (close(fd) != 0 && errno != EINTR) return ErrorNumber(errno, FileStep::Close);
    return 0;
  }
  // The new file stays open until it has its name: an unnamed one must, and either is
  // locked through it just before the rename (Replace). Its contents are on disk
  // already (Flush).
  return {};
}

Status SafeSave::MakeBackup() {
  if (!targetExists_ || inPlace_) return {};
  const Status failure = areaedit::MakeBackup(folder_, mode_);
  // Only one file can be pending: the backup's new name had the place meanwhile.
  if (!temporary_.Name.empty()) SetPendingFile(folder_.Fd(), temporary_.Name.c_str());
  // A backup's name that someone else holds must not stop the save: the new contents
  // matter more than a copy of the old, and BackupMade tells that there is none.
  if (failure.Is(Outcome::BackupNameTaken)) return {};
  if (failure) return Fail(failure);
  backupMade_ = true;
  return {};
}

Status SafeSave::Replace() {
  if (inPlace_) return {};
  if (int failure = NameTemporary(folder_.Fd(), folder_.Name(), temporary_)) return Fail(failure);
  // The last look before the rename. Should the name be swapped in the instant between,
  // the rename replaces whatever then has the name, itself: it never writes through a
  // link or into another file.
  if (Status moved = folder_.StillAtPath()) return Fail(moved);
  if (targetExists_) {
    const int fd = openat(folder_.Fd(), folder_.Name().c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(ErrorNumberOnName(errno, FileStep::Open));
    const bool same = IdentityOf(fd) == folder_.Remembered();
    const Status changed = same ? CheckContents(fd) : Status{Outcome::NameChanged};
    close(fd);
    if (changed) return Fail(changed);
  }
  FileIdentity now;
  if (Status failure = folder_.Current(now)) return Fail(failure);
  if (now != folder_.Remembered()) return Fail(Outcome::NameChanged);
  // Locked before it has the name, so that the lock passes with the name: a writer
  // waiting for the old file finds, once it has that, that the name holds this one.
  if (int failure = LockNewFile(temporary_.Fd)) return Fail(failure);
  const bool noReplace = overwrite_ == Overwrite::Refused;
  int locked = -1;
  if (int failure = RenameTemporary(folder_.Fd(), temporary_, folder_.Name(), noReplace, &locked)) {
    return Fail(failure);
  }
  folder_.PassLockTo(locked);
  return {};
}

Status SafeSave::FlushFolder() {
  if (inPlace_) return {};
  // A folder that may be searched but not read gives only an O_PATH descriptor, which
  // fsync refuses, and the user has no other way to flush a folder: the rename then
  // reaches the disk whenever the file system writes it out by itself.
  if (!folder_.Readable()) return {};
  // File systems that cannot flush folders say EINVAL; they have nothing more to do.
  if (fsync(folder_.Fd()) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  return {};
}

Status SafeSave::Abandoning(Status failure) {
  if (failure) Abandon();
  return failure;
}

Status SafeSave::Fail(Status failure) {
  Abandon();
  return failure;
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

}  // namespace areaedit

/*
 * Decides whether a save may go to the folder now found at the loaded path, then prepares the file
 * there. LookAtPath opens that folder and compares identity and ownership; ClaimFileAtPath works
 * on the same atPath, locking it before recording which file it holds.
 */
#include "application/moved_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "storage/beside_copy.hpp"
#include "storage/input_file.hpp"
#include "storage/write_lock.hpp"

namespace areaedit {

namespace {

// Owned as the loaded one was, or by root: nobody else chose what is there.
bool OwnedAlike(const struct stat& now, const struct stat& then) {
  // Not symmetric: a file of user 1000 may now be root's, but root's may not now be user 1000's.
  return now.st_uid == then.st_uid || now.st_uid == 0;
}

}  // namespace

PathNow LookAtPath(const StructureFolder& loaded, StructureFolder& atPath) {
  if (loaded.OpenAtPathAgain(atPath)) return PathNow::Elsewhere;
  struct stat thenFolder {};
  struct stat nowFolder {};
  if (fstat(loaded.Fd(), &thenFolder) != 0 || fstat(atPath.Fd(), &nowFolder) != 0) {
    return PathNow::Elsewhere;
  }
  // Device and inode together identify a folder, and a rename keeps both, so a match means the
  // same folder whatever its path.
  if (thenFolder.st_dev == nowFolder.st_dev && thenFolder.st_ino == nowFolder.st_ino) {
    return PathNow::LoadedFolder;
  }
  if (!OwnedAlike(nowFolder, thenFolder) || !NameReplaceable(atPath)) return PathNow::Elsewhere;
  struct stat thenFile {};
  struct stat nowFile {};
  // Without following links, a symbolic link is judged by its own owner, not its target's.
  if (fstatat(atPath.Fd(), atPath.Name().c_str(), &nowFile, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? PathNow::Writable : PathNow::Elsewhere;
  }
  if (fstatat(loaded.Fd(), loaded.Name().c_str(), &thenFile, AT_SYMLINK_NOFOLLOW) != 0) {
    thenFile = thenFolder;  // the loaded file is gone too: its folder's owner stands for it
  }
  return OwnedAlike(nowFile, thenFile) ? PathNow::Writable : PathNow::Elsewhere;
}

Status ClaimFileAtPath(StructureFolder& atPath, std::string& why) {
  // The lock comes first, so that another writer holding it ends the claim before any identity is
  // remembered.
  const LockResult lock = atPath.LockForWriting();
  if (lock.Outcome == LockOutcome::HeldElsewhere) {
    why = LockHolderText(lock.Holders, atPath.PathOf(atPath.Name())) + " is writing it";
    return Outcome::LockHeld;
  }
  if (lock.Outcome == LockOutcome::Failed) {
    why = "it cannot be locked (" + std::string(ErrorText(Status(lock.Error))) + ")";
    return lock.Error;
  }
  FileIdentity now;
  if (Status failure = atPath.Current(now)) {
    why = ErrorText(failure);
    return failure;
  }
  atPath.Remember(now);
  if (!now.Exists) return {};  // nothing there: the save makes the file
  std::vector<uint8_t> start;
  uint64_t length = 0;
  if (Status failure = ReadFileStart(atPath, OpenFor::Reading, kContentsCompared, start, length)) {
    why = ErrorText(failure);
    return failure;
  }
  return {};
}

}  // namespace areaedit

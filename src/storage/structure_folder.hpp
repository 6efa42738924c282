#pragma once
// The folder that holds the structure file, opened once and kept open, so that every
// later step names the file relative to the folder that was opened and not by a path
// that someone may redirect meanwhile. Also the structure file's write lock: one
// writer at a time, whatever program it is.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"
#include "storage/save_trailer.hpp"
#include "storage/write_lock.hpp"
#include "storage/writers_lock_file.hpp"

namespace areaedit {

// Which file a name referred to: device and inode, or no file at all; and how it
// stood, its length and last change of contents, so that a program that rewrites the
// file in place (same inode) is noticed as well as one that renames a new file over it.
struct FileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNanoseconds = 0;  // st_mtim
  bool operator==(const FileIdentity&) const = default;
};

class StructureFolder {
 public:
  StructureFolder() = default;
  StructureFolder(const StructureFolder&) = delete;
  StructureFolder& operator=(const StructureFolder&) = delete;
  ~StructureFolder();  // closes the folder, which drops the write lock

  // Opens the folder of path's file. Symbolic links on the way, the file's own name
  // and the folders' alike, are followed (to the file they finally name, which need not
  // exist) only while each is owned by the running user or by root, the rule that the
  // kernel applies in sticky folders; otherwise Outcome::UntrustedLink, with
  // RefusedLink and RefusedOwner telling which.
  [[nodiscard]] Status Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // The folder, for use as the folder of names (openat, fstatat, renameat...).
  int Fd() const { return fd_; }
  // Whether Fd is open for reading, as the user may read the folder: only then can it
  // be locked, flushed (fsync) and listed. Otherwise Fd is an O_PATH descriptor, which
  // serves every lookup and change of a name in the folder just the same.
  bool Readable() const { return readable_; }
  // The file's name in the folder.
  const std::string& Name() const { return name_; }
  // A name in the folder as a path for messages.
  std::string PathOf(const std::string& name) const;

  const std::string& RefusedLink() const { return refusedLink_; }
  uid_t RefusedOwner() const { return refusedOwner_; }

  // The file that the program read, or found absent, and means to replace, with its
  // first bytes as read (at most kContentsCompared). A save writes only while Name
  // still refers to it and still holds those bytes.
  // Remember forgets the contents; RememberContents keeps the first kContentsCompared
  // bytes of contents, as the file held them when it was read.
  void Remember(FileIdentity identity);
  void RememberContents(std::span<const uint8_t> contents);
  bool HasRemembered() const { return remembered_; }
  const FileIdentity& Remembered() const { return identity_; }
  // The bytes kept by RememberContents; false when none were kept.
  bool KnowsContents() const { return contentsKnown_; }
  const std::vector<uint8_t>& RememberedContents() const { return contents_; }
  // What Name refers to now, links not followed: a symbolic link counts as another
  // file. The error number when the system cannot tell.
  [[nodiscard]] Status Current(FileIdentity& identity) const;

  // The path that was opened, made absolute from the folder that was current then.
  const std::string& AbsolutePath() const { return path_; }
  // Opens into again the folder that the path that was opened leads to now, walked by
  // the rules of Open (from the folder that was current at Open, for a relative path).
  [[nodiscard]] Status OpenAtPathAgain(StructureFolder& again) const;
  // Whether the path that was opened still leads to this folder, walked again by the
  // rules of Open (from the folder that was current at Open, for a relative path):
  // Outcome::FolderMoved if it leads elsewhere or nowhere now.
  [[nodiscard]] Status StillAtPath() const;
  // Where the folder is now, as the system names it (it may have been renamed since it
  // was opened); the folder as opened where the system cannot tell.
  std::string WhereNow() const;
  // Takes the folder where it is now, after StillAtPath found it moved: PathOf names
  // it by WhereNow, and StillAtPath no longer compares.
  void FollowMove();
  // What opening the file found of a save in place that a kill had stopped: a whole
  // one, which an open for editing finished (FinishedSave), or the tail of one stopped
  // before its trailer was whole, tailBytes past the file's own bytes, which an open
  // for editing cut off and an open for reading skipped (UnfinishedTail).
  void NoteInterruptedSave(SaveTail kind, uint64_t tailBytes) {
    interrupted_ = kind;
    tailBytes_ = tailBytes;
  }
  bool FinishedSave() const { return interrupted_ == SaveTail::Whole; }
  uint64_t UnfinishedTail() const { return interrupted_ == SaveTail::Unfinished ? tailBytes_ : 0; }
  bool FollowedMove() const { return followedMove_; }

  // The structure file's write lock (write_lock.hpp), on the file the name holds now,
  // and the writers' lock file, kept until the folder is closed; waits up to
  // waitSeconds for another writer. Idempotent while the name still holds the locked
  // file; a name given another file meanwhile (by a program that ignores the lock) is
  // locked anew.
  LockResult LockForWriting(int waitSeconds = kNoWait, const LockWaitNotice& onWait = {});
  // Whether this folder holds the lock (the file's, or the writers' lock file where a
  // reader's lock keeps the file's out): only then may a save prune what others left.
  bool HoldsLock() const { return lockFd_ >= 0 || writers_.Held(); }
  // After a save renamed its new file, locked as fd (LockNewFile), over the name: the
  // lock is now that file's, and the old file's is let go. Takes fd over.
  void PassLockTo(int fd);

 private:
  void Close();
  // Takes passage's folder as this one's, reopened for reading where the user may read it.
  [[nodiscard]] int TakeFolder(int passage, const std::string& folder, const std::string& name);

  int fd_ = -1;
  bool readable_ = false;
  std::string given_;  // as given to Open
  std::string path_;   // the same made absolute from the current folder then
  std::string folder_;
  std::string name_;
  std::string refusedLink_;
  uid_t refusedOwner_ = 0;
  FileIdentity identity_;
  std::vector<uint8_t> contents_;
  bool contentsKnown_ = false;
  bool followedMove_ = false;
  SaveTail interrupted_ = SaveTail::None;
  uint64_t tailBytes_ = 0;
  bool remembered_ = false;
  int lockFd_ = -1;
  WritersLockFile writers_;
};

// The most of a file's start that a save reads back and compares with what was loaded:
// a whole structure file and then some.
inline constexpr size_t kContentsCompared = 31 * 1024;

// The identity of an open file, and of a file by its status.
FileIdentity IdentityOf(int fd);
FileIdentity IdentityFrom(const struct stat& status);

}  // namespace areaedit

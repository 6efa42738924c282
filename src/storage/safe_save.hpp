#pragma once
// Replacing the structure file's contents so that at every moment the file on disk is
// either the old one whole or the new one whole, and so that the save writes only to
// the file that was loaded, whatever else changes in the folder meanwhile.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"
#include "storage/structure_folder.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

enum class Overwrite { Allowed, Refused };

// The steps, in order, each on the folder that was opened (StructureFolder), never
// on a path:
//   Begin      takes the file's write lock (Outcome::LockHeld if another writer
//              has it) and, holding it, removes what killed saves left there; the file must be
//              writable in place (a read-only file, a folder or anything but a
//              regular file gives 5, as truncating it would) and still the one the
//              folder remembers (else Outcome::NameChanged); a new file is made
//              beside it with the target's permissions;
//   Write      as often as needed, newLength bytes in all;
//   Flush      the new file reaches the disk;
//   Close
//   MakeBackup the old contents get the backup's name (backup.hpp);
//   Replace    checks once more that the path still leads to the folder
//              (Outcome::FolderMoved), that the name is still the remembered file and
//              that it still holds the contents remembered, whatever its times say
//              (Outcome::NameChanged), then locks the new file and renames it over
//              the old, so that the lock passes with the name;
//   FlushFolder the rename reaches the disk. A failure here comes after the new
//              contents are in place: the old file is gone (but kept as the backup),
//              and the new one may not survive a crash of the system. Nothing is
//              done in a folder that is not Readable (structure_folder.hpp), which
//              cannot be flushed.
// Any failed step up to Replace removes the new file before it returns, so a caller
// may stop the process right away; the old file is then untouched. A program that
// ends half-way through (temp_file_registry/temp_file_registry.hpp) leaves nothing behind either.
//
// Where the folder may not be written but the file may, the file is rewritten in
// place instead, so that a kill cannot mix the old and the new (save_trailer.hpp): Begin
// reserves the room and marks where the new contents go, after the old; Write appends
// them; Flush puts a trailer after them, flushes, copies them to the front, cuts the
// file to their length and flushes again. A failure of any step puts the old bytes
// back. No backup can be made then (BackupMade tells).
class SafeSave {
 public:
  SafeSave(StructureFolder& folder, Overwrite overwrite);
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;
  ~SafeSave();  // abandons an unfinished save

  [[nodiscard]] Status Begin(uint64_t newLength);
  [[nodiscard]] Status Write(std::span<const uint8_t> bytes);
  [[nodiscard]] Status Flush();
  [[nodiscard]] Status Close();
  [[nodiscard]] Status MakeBackup();
  [[nodiscard]] Status Replace();
  [[nodiscard]] Status FlushFolder();
  // A failure of a caller's own step between these: the save is abandoned as any
  // step's failure abandons it. Returns failure.
  [[nodiscard]] Status Abandoning(Status failure);

  // True once the old contents were kept as the backup; false for a new file, for a
  // save in place, and where the backup's name holds what may not be replaced (a
  // folder, another user's file in a sticky folder), which leaves the save to go on
  // without one.
  bool BackupMade() const { return backupMade_; }
  bool InPlace() const { return inPlace_; }
  // After Outcome::LockHeld: the live processes that hold the lock, where the system
  // tells them.
  const std::vector<pid_t>& LockHolders() const { return lockHolders_; }

 private:
  [[nodiscard]] Status CheckTarget();
  [[nodiscard]] Status CheckContents(int fd) const;
  [[nodiscard]] Status BeginInPlace(uint64_t newLength);
  [[nodiscard]] Status FlushInPlace();
  [[nodiscard]] Status Fail(Status failure);  // abandons, then returns failure
  void Abandon();

  StructureFolder& folder_;
  Overwrite overwrite_;
  TemporaryFile temporary_;
  bool targetExists_ = false;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool backupMade_ = false;
  std::vector<pid_t> lockHolders_;
  // In place: the file itself, its old bytes and how far the new ones got.
  bool inPlace_ = false;
  int fd_ = -1;
  std::vector<uint8_t> old_;
  uint64_t written_ = 0;
  uint64_t blockAt_ = 0;   // where the new contents are appended
  uint32_t checksum_ = 0;  // of the new contents written so far
};

}  // namespace areaedit

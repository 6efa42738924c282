#pragma once
// Replacing the structure file's contents so that at every moment the file on disk is
// either the old one whole or the new one whole, and so that the save writes only to
// the file that was loaded, whatever else changes in the folder meanwhile.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/structure_folder.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

enum class Overwrite { Allowed, Refused };

// The steps, in order, each on the folder that was opened (StructureFolder), never
// on a path:
//   Begin      takes the folder's write lock (outcome::LockHeld if another process
//              has it) and, holding it, removes what killed saves left there; the file must be
//              writable in place (a read-only file, a folder or anything but a
//              regular file gives 5, as truncating it would) and still the one the
//              folder remembers (else outcome::NameChanged); a new file is made
//              beside it with the target's permissions;
//   Write      as often as needed, newLength bytes in all;
//   Flush      the new file reaches the disk;
//   Close
//   KeepBackup the old contents get the backup's name (backup.hpp);
//   Replace    checks once more that the name is still the remembered file, then
//              renames the new file over it;
//   FlushFolder the rename reaches the disk. A failure here comes after the new
//              contents are in place: the old file is gone (but kept as the backup),
//              and the new one may not survive a crash of the system. Nothing is
//              done in a folder that is not Readable (structure_folder.hpp), which
//              cannot be flushed.
// Any failed step up to Replace removes the new file before it returns, so a caller
// may stop the process right away; the old file is then untouched. A program that
// ends half-way through (pending/pending_file.hpp) leaves nothing behind either.
//
// Where the folder may not be written but the file may, the file is rewritten in
// place instead: Begin reserves newLength bytes for it (a full disk fails there,
// before the first byte changes); Write writes over it, Flush cuts it to its new
// length and flushes it, and a failure of any step writes the old bytes back. No
// backup can be made then (BackupMade tells), and a system crash in the middle may
// leave a mixed file.
class SafeSave {
 public:
  SafeSave(StructureFolder& folder, Overwrite overwrite);
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;
  ~SafeSave();  // abandons an unfinished save

  [[nodiscard]] int Begin(uint64_t newLength);
  [[nodiscard]] int Write(std::span<const uint8_t> bytes);
  [[nodiscard]] int Flush();
  [[nodiscard]] int Close();
  [[nodiscard]] int KeepBackup();
  [[nodiscard]] int Replace();
  [[nodiscard]] int FlushFolder();

  // True once the old contents were kept as the backup; false for a new file, for a
  // save in place, and where the backup's name holds what may not be replaced (a
  // folder, another user's file in a sticky folder), which leaves the save to go on
  // without one.
  bool BackupMade() const { return backupMade_; }
  bool InPlace() const { return inPlace_; }
  // After outcome::LockHeld: the process that holds the lock, where the system tells
  // it; else 0.
  pid_t LockHolder() const { return lockHolder_; }

 private:
  [[nodiscard]] int CheckTarget();
  [[nodiscard]] int BeginInPlace(uint64_t newLength);
  [[nodiscard]] int Fail(int number);  // abandons, then returns number
  void Abandon();

  StructureFolder& folder_;
  Overwrite overwrite_;
  TemporaryFile temporary_;
  bool targetExists_ = false;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool backupMade_ = false;
  pid_t lockHolder_ = 0;
  // In place: the file itself, its old bytes and how far the new ones got.
  bool inPlace_ = false;
  int fd_ = -1;
  std::vector<uint8_t> old_;
  uint64_t written_ = 0;
};

// Where the whole of a save stopped, for callers that write in one go.
// Up to Replace a failure leaves the old file as it was; at FlushFolder the new
// contents are already in place.
enum class SaveStep { None, Open, Begin, Write, Flush, Close, KeepBackup, Replace, FlushFolder };

struct SaveResult {
  int Error = 0;
  SaveStep Step = SaveStep::None;
  bool NoBackup = false;         // the file existed, but no backup was made
  std::string RefusedLink = {};  // for outcome::UntrustedLink: the link not followed
  pid_t LockHolder = 0;          // for outcome::LockHeld: the holder, where the system tells
  bool InPlace = false;          // the file was written in place (so NoBackup too)
};

// Opens path's folder and runs all steps of SafeSave for bytes.
SaveResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                           Overwrite overwrite);

// All steps of SafeSave for bytes in a folder already open: a caller that read the
// file through folder (and may hold its write lock since) writes only if the name
// still refers to what it read.
SaveResult SaveInFolder(StructureFolder& folder, std::span<const uint8_t> bytes,
                        Overwrite overwrite);

// The backup's path beside path's file, links followed as a save would.
std::string BackupPathFor(const std::string& path);

}  // namespace areaedit

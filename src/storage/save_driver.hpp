#pragma once
// The whole save of a structure file, step by step, for every program that writes one:
// the editor draws its progress through the events, areactl reads the result. The order
// of the steps lives here alone.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"
#include "storage/history_save.hpp"
#include "storage/safe_save.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

// The steps in the order they run. A failure up to Replace leaves the old file as it
// was; from FlushFolder on the new contents are in place.
enum class SaveStep {
  None,
  Open,
  Begin,
  CopyDamagedAsFound,
  WriteCount,
  WriteRecords,
  Flush,
  Close,
  MakeBackup,
  BeforeReplace,
  Replace,
  FlushFolder,
  AfterDurable,
};

// What a step hook may look at: the folder (its lock held where the system has locks)
// and the bytes being saved.
struct SaveContext {
  const StructureFolder& Folder;
  std::span<const uint8_t> Bytes;
  bool BackupMade = false;  // the old contents are the backup now
  bool InPlace = false;     // the file is rewritten in place (no backup, no rename)
};

// Everything a caller may add to a save; every member may be left empty.
struct SaveSteps {
  // A damaged file's bytes as they were found at the load, kept under a new name beside
  // it (CopyDamagedAsFound, beside_copy.hpp) once the lock is held and before anything is
  // written: the save writes only what could be loaded, and the rest must survive it.
  // Where that fails, nothing is replaced.
  std::span<const uint8_t> DamagedAsFound;
  // After the count and after each block of kRecordsPerBlock records, with the number of
  // records written so far (0 after the count).
  std::function<void(int records)> Written;
  // Once the new contents have the file's name, before the folder is flushed.
  std::function<void(const SaveContext&)> InPlace;
  // A step of its own after the backup was kept and before the rename: a failure
  // abandons the save like any step's, and the old file stays as it was.
  std::function<Status(const SaveContext&)> BeforeReplace;
  // A step of its own once the save is durable (the folder flushed). Its failure is
  // reported (SaveStep::AfterDurable) with the new contents in place.
  std::function<Status(const SaveContext&)> AfterDurable;
};

// Records written between two Written events: the editor's one dot each.
inline constexpr int kRecordsPerBlock = 20;

struct SaveResult {
  Status Result;
  SaveStep Step = SaveStep::None;    // where it stopped; None once done
  bool NoBackup = false;             // the file existed, but no backup was made
  bool InPlace = false;              // the file was written in place (so NoBackup too)
  std::string RefusedLink = {};      // for Outcome::UntrustedLink: the link not followed
  std::vector<pid_t> LockHolders;    // for Outcome::LockHeld: the holders, where known
  std::string DamagedCopyPath = {};  // the path of the file kept as found (DamagedAsFound)
  HistoryOutcome History = {};       // once the new contents are in place
  bool Failed() const { return static_cast<bool>(Result); }
};

// Saves bytes, a whole structure file, over the file that folder remembers (or as a new
// file where it remembers none), through every step of SafeSave in order, with events.
// Every save has the history's two steps (history_save.hpp): the file to be replaced
// is taken once the lock is held, and becomes a generation, with the change logged,
// once the new contents are in place (whatever the folder's flush says then).
SaveResult RunSave(StructureFolder& folder, std::span<const uint8_t> bytes, Overwrite overwrite,
                   const SaveSteps& events = {});

// The backup's path beside path's file, links followed as a save would.
std::string BackupPathFor(const std::string& path);

}  // namespace areaedit

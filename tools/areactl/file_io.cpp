/*
 * Opens, locks, reads and saves the structure file for the subcommands, and turns each failure
 * into a message on err and an exit code. Commands that only read go through ReadForReading, which
 * takes no lock here, and tolerate damage with a warning. Commands that change a file call
 * HoldForChange first, then read through ReadHeld or LoadHeld, and end in SaveHeld, passing the
 * same StructureFolder all the way. Failures to open, lock or save share their wording in
 * SaveFailureText. The wait set by WaitForLock is kept for the whole program and affects both the
 * locking and that wording.
 */
#include "file_io.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "storage/beside_copy.hpp"
#include "storage/file_errors.hpp"
#include "storage/history_read.hpp"
#include "storage/input_file.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_format.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

bool Exists(const std::string& path) {
  return PathExists(path);
}

std::string Explain(const Status& status) {
  if (!status.Is(Outcome::Failed)) return ErrorText(status);
  return ErrorWithReason(status) + " (error " + std::to_string(status.Error) + ")";
}

// Decodes first and then compares the number of records read with the count the file states; the
// first case that fits gives the warning. The order matters: with a stated count of 1200 at most
// 1000 records are read, and the test for a file cut short would wrongly fit too if it came first.
int ReadWhatIsThere(std::span<const uint8_t> bytes, uint64_t length, EntryTable& table,
                    std::string& warning) {
  const StructureLayout layout = ScanStructure(bytes);
  const int count = DecodeLeniently(bytes, table);
  const std::string shown = "; " + Plural(count, "record", "records") + " read";
  if (!layout.HasCount) {
    warning = Format("the file is %llu %s long, too short to hold the record count",
                     static_cast<unsigned long long>(length), length == 1 ? "byte" : "bytes");
  } else if (layout.Count > kSlotCount) {
    warning = Format("the record count %d is above %d, and the editor refuses the file",
                     layout.Count, kSlotCount) +
              shown;
  } else if (count < layout.Count) {
    // With 12 whole records of a stated 50 this says that the file ends inside record 13 of 50,
    // and that 12 records were read.
    warning = Format("the file ends inside record %d of %d", count + 1, layout.Count) + shown;
  } else if (layout.Count < 0) {
    warning =
        Format("the record count %d is negative; the editor loads no entry from it", layout.Count);
  } else {
    warning.clear();
  }
  return count;
}

int ReadForReading(const std::string& file, std::vector<uint8_t>& bytes, uint64_t& length,
                   std::ostream& err, uint64_t* unfinishedTail) {
  std::string problem;
  // A Status is true when it holds a failure, so the block runs on failure. The text in problem,
  // where ReadVersion gives one, takes the place of the general explanation.
  if (Status failure =
          ReadVersion(file, kLargestStructure, bytes, length, problem, unfinishedTail)) {
    err << "areactl: " << Printable(file) << ": "
        << (problem.empty() ? Explain(failure) : Printable(problem)) << "\n";
    return kExitUnreadable;
  }
  return kExitOk;
}

// A damaged file gives a warning and still returns kExitOk, so callers go on with the count
// records that were read; LoadHeld is the strict counterpart.
int LoadLeniently(const std::string& file, EntryTable& table, int& count, std::ostream& err) {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
  if (int code = ReadForReading(file, bytes, length, err)) return code;
  std::string warning;
  count = ReadWhatIsThere(bytes, length, table, warning);
  if (!warning.empty()) {
    err << "areactl: warning: " << Printable(file) << ": " << warning
        << " ('areactl check' tells more)\n";
  }
  return kExitOk;
}

namespace {
// Read by HoldForChange for the wait itself and by SaveFailureText for its hint, so WaitForLock
// has to be called before HoldForChange to have an effect on the lock.
int lockWait = kNoWait;
}  // namespace

void WaitForLock(int seconds) {
  lockWait = seconds;
}

// On kExitOk folder is ready for ReadHeld, LoadHeld and SaveHeld, and has to stay alive until the
// save is done. On any other code the command must stop, as it has no right to write.
int HoldForChange(const std::string& file, StructureFolder& folder, std::ostream& err) {
  if (int code = OpenForLooking(file, folder, err)) return code;
  const LockResult lock = folder.LockForWriting(lockWait, [&](const LockResult& held) {
    // Flushed at once, so that the user sees who holds the lock while the program is still
    // waiting.
    err << "areactl: " << LockWaitText(held, file, lockWait) << "\n" << std::flush;
  });
  if (lock.Outcome == LockOutcome::HeldElsewhere) {
    // No save was run; this result is filled in by hand so that a lock refused here reads the same
    // as one refused during a save.
    SaveResult held;
    held.Result = Outcome::LockHeld;
    held.Step = SaveStep::Begin;
    held.LockHolders = lock.Holders;
    err << "areactl: " << SaveFailureText(file, held, false) << "\n";
    return kLockHeldExitCode;
  }
  if (lock.Outcome == LockOutcome::Failed) {
    err << "areactl: " << Printable(file) << ": cannot lock it: " << Explain(lock.Error)
        << "; nothing was changed\n";
    return kExitUnreadable;
  }
  // A reader's lock keeps every writer's out, and the writers' lock file that would keep
  // writers apart all the same could not be had, so no writer is excluded now: a sysop
  // must hear of it, of who to ask, and of what is in the way.
  if (lock.BlockedByReader) {
    err << "areactl: warning: " << Printable(file) << ": " << LockHolderText(lock.Holders, file)
        << " holds a read lock on it, which keeps out every writer's lock; writing it unlocked "
           "(the save still checks that nobody else changed it); the writers' lock file "
           "cannot be had: "
        << Printable(lock.LockFileProblem) << "\n";
  }
  return kExitOk;
}

// Also the first step of HoldForChange, so links are refused alike for looking and for changing.
int OpenForLooking(const std::string& file, StructureFolder& folder, std::ostream& err) {
  if (Status failure = folder.Open(file)) {
    SaveResult opened;
    opened.Result = failure;
    opened.Step = SaveStep::Open;
    opened.RefusedLink = folder.RefusedLink();
    err << "areactl: " << SaveFailureText(file, opened, false) << "\n";
    // A link that is not followed is a refusal by rule, and gets another exit code than a file
    // that could not be opened.
    return failure.Is(Outcome::UntrustedLink) ? kExitRefused : kExitUnreadable;
  }
  return kExitOk;
}

// bytes stops at kLargestStructure while length is that of the whole file, so whatever follows the
// records has to be worked out from length, not from bytes.size().
int ReadHeld(const std::string& file, StructureFolder& folder, std::vector<uint8_t>& bytes,
             uint64_t& length, std::ostream& err, OpenFor mode) {
  if (Status failure = ReadFileStart(folder, mode, kLargestStructure, bytes, length)) {
    err << "areactl: " << Printable(file) << ": " << Explain(failure) << "; nothing was changed\n";
    return kExitUnreadable;
  }
  return kExitOk;
}

// Unlike LoadLeniently it accepts no partial load, because a change saved from one would lose the
// rest. count is set on success only.
int LoadHeld(const std::string& file, StructureFolder& folder, EntryTable& table, int& count,
             std::ostream& err, OpenFor mode) {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
  if (int code = ReadHeld(file, folder, bytes, length, err, mode)) return code;
  const DecodeResult result = DecodeStructure(bytes, table);
  const std::string stops =
      "the editor stops on it with run-time error " + std::to_string(error::ReadPastEnd);
  // Tested before the other early end, whose message quotes the stated count and so needs one to
  // be there.
  if (result.Outcome == DecodeOutcome::EndsEarly && !result.Layout.HasCount) {
    err << "areactl: " << Printable(file) << ": the file is " << length
        << (length == 1 ? " byte" : " bytes")
        << " long, too short to hold the 2-byte record count; " << stops << "\n";
    return kExitUnreadable;
  }
  if (result.Outcome == DecodeOutcome::EndsEarly) {
    err << "areactl: " << Printable(file) << ": the file ends inside record "
        << result.SlotsFilled + 1 << " of " << result.Layout.Count << "; " << stops
        << " ('areactl fix' repairs it)\n";
    return kExitUnreadable;
  }
  if (result.Outcome == DecodeOutcome::TooManyRecords) {
    err << "areactl: " << Printable(file) << ": the file holds " << result.Layout.Count
        << " records, more than the 1000 the editor can keep\n";
    return kExitUnreadable;
  }
  count = result.SlotsFilled;
  return kExitOk;
}

// The order of the tests matters: a refused link or a held lock is told by its outcome, whatever
// the step, and only then does the step decide what can be promised about the file. The
// comparisons rely on SaveStep listing its steps in the order a save takes them.
std::string SaveFailureText(const std::string& file, const SaveResult& result, bool replacing) {
  if (result.Result.Is(Outcome::UntrustedLink)) {
    return Printable(result.RefusedLink) +
           " is a symbolic link owned by another user, neither you nor root, so it is not "
           "followed; nothing was changed";
  }
  if (result.Result.Is(Outcome::LockHeld)) {
    // Without a wait the user is told of --wait; after one, how long it lasted.
    return Printable(file) + ": cannot write: " + LockHolderText(result.LockHolders, file) +
           " holds it for writing, one writer at a time; nothing was changed (" +
           (lockWait == kNoWait ? std::string("--wait waits for it") : WaitedText(lockWait)) + ")";
  }
  // From this step on the new contents already stand under the file's name, so the endings below,
  // which call the old file unchanged, would be untrue.
  if (result.Step >= SaveStep::FlushFolder) {
    std::string text = Printable(file) + ": the new contents are in place";
    if (replacing && !result.NoBackup)
      text += " (the old ones are kept in " + Printable(BackupPathFor(file)) + ")";
    return text + ", but they may not have reached the disk: " + Explain(result.Result) +
           "; check the file";
  }
  // Another program's file stands there now, or none does: areactl wrote nothing over
  // it, but "the old file" may be gone.
  if (result.Result.Is(Outcome::NameChanged) || result.Result.Is(Outcome::FolderMoved)) {
    return Printable(file) + ": cannot write: " + Explain(result.Result) +
           "; nothing was written over what stands there now";
  }
  // Up to Begin the text can promise that nothing was changed; after it, the promise covers the
  // old file alone.
  return Printable(file) + ": cannot write: " + Explain(result.Result) + "; " +
         (result.Step <= SaveStep::Begin ? "nothing was changed" : "the old file is unchanged");
}

// Expects a folder that HoldForChange has opened and locked. The notes on backup, generation and
// log are printed before the result is tested, so they appear for a failed save too, ahead of its
// failure line.
int SaveHeld(const std::string& file, StructureFolder& folder, std::span<const uint8_t> bytes,
             Overwrite overwrite, std::ostream& err, bool* backupKept) {
  // Known before the save: afterwards the file exists either way.
  const bool replacing = Exists(file);
  const SaveResult result = RunSave(folder, bytes, overwrite);
  // Set on failure as well, so callers have to look at the exit code first.
  if (backupKept != nullptr) *backupKept = replacing && !result.NoBackup;
  // One line covers the missing backup and generation of a save in place; the notes below are
  // skipped for it, so that nothing is said twice.
  if (result.InPlace) {
    err << "areactl: " << Printable(file)
        << ": written in place, as its folder may not be written: no "
        << "backup or generation was made\n";
  } else if (!result.History.NotKept.empty()) {
    err << "areactl: " << Printable(file)
        << ": no generation was kept: " << Printable(result.History.NotKept) << "\n";
  }
  const HistoryOutcome& history = result.History;
  // Where the log failed for the same reason as the generation, the line above has just given it,
  // and "either" refers back to it.
  if (!result.InPlace && !history.NotLogged.empty()) {
    err << "areactl: warning: " << Printable(file) << ": the change could not be logged"
        << (history.NotLogged == history.NotKept ? " either" : ": " + Printable(history.NotLogged))
        << "\n";
  }
  if (result.NoBackup && !result.InPlace) {
    err << "areactl: " << Printable(file)
        << ": written, but no backup was made: " << Printable(BackupPathFor(file))
        << " is a folder or another user's file, which may not be "
        << "replaced\n";
  }
  if (!result.Failed()) return kExitOk;
  err << "areactl: " << SaveFailureText(file, result, replacing) << "\n";
  // A lock lost to another writer gives the same code here as in HoldForChange, so scripts need
  // not tell the two apart.
  return result.Result.Is(Outcome::LockHeld) ? kLockHeldExitCode : kExitUnreadable;
}

int WriteStructureFile(const std::string& file, std::span<const uint8_t> bytes, Overwrite overwrite,
                       std::ostream& err) {
  // Lives until SaveHeld returns, so the lock taken for it covers the whole write.
  StructureFolder folder;
  if (int code = HoldForChange(file, folder, err)) return code;
  return SaveHeld(file, folder, bytes, overwrite, err);
}

}  // namespace areaedit::areactl

#include "application/load_and_save.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "application/changed_file_prompt.hpp"
#include "application/closing_line.hpp"
#include "application/load_hints.hpp"
#include "application/moved_folder.hpp"
#include "base/number_text.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "screen/layout.hpp"
#include "storage/beside_copy.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/paths.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_format.hpp"
#include "storage/write_lock.hpp"

namespace areaedit {

namespace {

constexpr int kRecordsPerDot = kRecordsPerBlock;
// A damaged file is kept whole before a save replaces it; one larger than this is no
// structure file a board wrote, and is refused rather than read into memory.
constexpr uint64_t kLargestFoundFile = 64u << 20;

void StartProgressLine(std::string_view text) {
  WriteLine();
  SetForeground(7);
  MoveCursorTo(kListPanelBottomLine);
  WriteText(text);
}

void EndProgressLine() {
  WriteText("..done.");
  WriteLine();
}

// The table has 1000 slots; a larger count cannot be loaded whole, and taking part of
// it would drop entries at the next save. The program ends before anything is drawn
// over the file, and the file stays as it is.
[[noreturn]] void RefuseCount(const std::string& path, int16_t count) {
  char message[200];
  std::snprintf(message, sizeof message,
                " holds %d records, more than the %d the editor can keep; the file is left "
                "as it is.\r\n",
                count, kSlotCount);
  EndProgram(kTooManyRecordsExitCode, Printable(path) + message);
}

// A save in place stopped once its new contents were whole, met by a run that may not
// write the file: it is no mix, but only a writer can finish it.
[[noreturn]] void RefuseInterrupted(const std::string& path) {
  EndProgram(kRefusedExitCode,
             Printable(path) +
                 " holds a save that was stopped before it was finished; nothing was loaded. "
                 "'areactl fix" +
                 PathArgument(path) + "' finishes it.\r\n");
}

// Anyone who may write the folder could have put the link there; followed, it would
// let them choose which file a root-run editor reads and replaces.
[[noreturn]] void RefuseLink(const StructureFolder& folder) {
  std::string message = Printable(folder.RefusedLink());
  message += " is a symbolic link owned by user ";
  message += std::to_string(folder.RefusedOwner());
  message +=
      ", neither the user running the editor nor root, so it is not followed; nothing was "
      "loaded and nothing is saved.\r\n";
  EndProgram(kRefusedExitCode, message);
}

void OpenFolder(StructureFolder& folder, const std::string& path, ErrorSite where) {
  const Status opened = folder.Open(path);
  if (opened.Is(Outcome::UntrustedLink)) RefuseLink(folder);
  if (opened) RuntimeErrorStop(opened.Error, where);
}

void StopOnFailure(int number, ErrorSite where) {
  if (number != 0) RuntimeErrorStop(number, where);
}

// The file's first bytes, the count and then the records, as the format reads them.
using FileBuffer = std::array<uint8_t, kLargestStructure>;

// The rest of a damaged file after what the load took, so that the whole file as found
// can be kept before a save replaces it.
void ReadRest(InputFile& file, const std::string& path, std::vector<uint8_t>& bytes) {
  if (file.Length() > kLargestFoundFile) {
    EndProgram(kRefusedExitCode,
               Printable(path) +
                   " is far longer than any structure file and holds what the editor cannot "
                   "load; the file is left as it is.\r\n");
  }
  const size_t start = bytes.size();
  bytes.resize(file.Length());
  size_t got = 0;
  StopOnFailure(file.Read({bytes.data() + start, bytes.size() - start}, got), site::LoadReadRecord);
}

// Where each step of a save that fails stops the editor.
ErrorSite SiteOf(SaveStep step) {
  switch (step) {
    case SaveStep::WriteCount:
      return site::SaveWriteCount;
    case SaveStep::WriteRecords:
      return site::SaveWriteRecord;
    case SaveStep::Flush:
      return site::SaveFlush;
    case SaveStep::Close:
      return site::SaveClose;
    case SaveStep::MakeBackup:
      return site::SaveBackup;
    case SaveStep::BeforeReplace:
    case SaveStep::Replace:
      return site::SaveReplace;
    case SaveStep::FlushFolder:
    case SaveStep::AfterDurable:
      return site::SaveFlushFolder;
    default:
      return site::SaveCreate;
  }
}

int EntriesInUse(const EntryTable& table) {
  int entries = 0;
  for (int i = 1; i <= kSlotCount; ++i) entries += table[i].InUse != 0 ? 1 : 0;
  return entries;
}

// A damaged file that could not be kept as it was found is not replaced either: the
// run's tree goes to a copy of its own and the program ends, so that neither is lost.
[[noreturn]] void StopOnDamagedFile(std::span<const uint8_t> file, const StructureFolder& folder,
                                    const Status& failure) {
  std::string message = Printable(folder.PathOf(folder.Name()));
  message += " is damaged and could not be kept as it was found (" +
             std::string(ErrorText(failure)) + "), so it is left as it is; ";
  message += WhereTheTreeIs(WriteCopyBeside(folder, file));
  EndProgram(kRefusedExitCode, message);
}

// One whole save of file into the loaded file, with the progress dots. Done once the
// new file is in place, with report filled but for the entries; NameChanged,
// FolderMoved or LockHeld, with nothing written over the file, when it is no longer
// the one loaded or another program is writing it. Every failure stops.
Status TrySave(const std::vector<uint8_t>& file, StructureFolder& folder, const std::string& path,
               std::span<const uint8_t> found, SaveReport& report) {
  SaveSteps events;
  events.DamagedAsFound = found;
  events.Written = [](int records) {
    if (records > 0 && records % kRecordsPerBlock == 0) WriteChar('.');
  };
  // The new file is in place: a Ctrl-Break at the last progress write says so.
  events.InPlace = [&](const SaveContext& done) {
    // A folder that moved is named where it is now: the path would name another file.
    report.File = folder.FollowedMove() ? folder.PathOf(folder.Name()) : path;
    report.Backup = done.BackupMade ? folder.PathOf(BackupNameFor(folder.Name())) : "";
    SetBreakNote(DescribeSave(report));
  };
  const SaveResult saved = RunSave(folder, file, Overwrite::Allowed, events);
  if (!saved.DamagedCopyPath.empty()) report.DamagedCopyPath = saved.DamagedCopyPath;
  report.Generation = saved.History.Generation;
  report.History = folder.PathOf(saved.History.Folder);
  report.NoGeneration = saved.History.NotKept;
  report.NotLogged = saved.InPlace ? "" : saved.History.NotLogged;
  if (!report.File.empty()) SetBreakNote(DescribeSave(report));
  if (saved.Step == SaveStep::CopyDamagedAsFound) StopOnDamagedFile(file, folder, saved.Result);
  if (saved.Result.Is(Outcome::NameChanged) || saved.Result.Is(Outcome::FolderMoved) ||
      saved.Result.Is(Outcome::LockHeld)) {
    return saved.Result;
  }
  if (saved.Step == SaveStep::CopyDamagedAsFound) StopOnDamagedFile(file, folder, saved.Result);
  if (saved.Failed()) {
    RuntimeErrorStop(saved.Result.Is(Outcome::Failed) ? saved.Result.Error : error::AccessDenied,
                     SiteOf(saved.Step));
  }
  EndProgressLine();
  return {};
}

// The end of a run whose operator kept the other program's file.
[[noreturn]] void LeaveOtherVersionAndEnd(const StructureFolder& folder, const BesideCopy& copy) {
  std::string message = Printable(folder.PathOf(folder.Name()));
  message += " was replaced by another program while the editor ran, so it is left as it is; ";
  message += WhereTheTreeIs(copy);
  EndProgram(kKeptChangedFileExitCode, message);
}

// The copy as the question names it, with the Ctrl-Break note that goes with it.
std::string CopyForTheQuestion(const BesideCopy& copy) {
  SetBreakNote(copy.Written() ? "Nothing was saved over the file; this run's tree is kept as " +
                                    Printable(copy.Path) + ".\n"
                              : std::string(kNothingSavedNote));
  return Printable(copy.Written() ? copy.Path
                                  : "(none: " + std::string(ErrorText(copy.Result)) + ")");
}

// The end of a run whose folder was moved or replaced, where nothing is written over
// either file: for K (code kKeptChangedFileExitCode, why empty) or why.
[[noreturn]] void LeaveMovedFolderAndEnd(const StructureFolder& folder, const BesideCopy& copy,
                                         const std::string& why, int code) {
  std::string message = "The folder of " + Printable(folder.AbsolutePath()) +
                        " was moved or replaced while the editor ran (the file loaded is now " +
                        Printable(folder.PathOf(folder.Name())) + "), so neither is written over";
  if (!why.empty()) message += ": " + why;
  message += "; " + WhereTheTreeIs(copy);
  EndProgram(code, message);
}

// The loaded folder moved away (folder follows it, and the copy is made there, once):
// asks whether to replace the file at the path that was opened, where the board reads
// it, and for R points target at that folder, locked, its file remembered; where that
// would not be sound (moved_folder.hpp) the question offers the loaded file, where it
// is now, instead. Ends the program for K.
void AskAboutMovedFolder(const std::vector<uint8_t>& file, StructureFolder& folder,
                         StructureFolder& atPath, StructureFolder*& target, BesideCopy& copy) {
  if (target == &folder) folder.FollowMove();
  if (!copy.Tried) copy = WriteCopyBeside(folder, file);
  const PathNow now = LookAtPath(folder, atPath);
  if (now == PathNow::LoadedFolder) {
    target = &folder;
    return;
  }
  const bool atThePath = now == PathNow::Writable;
  if (AskAboutChangedFile(CopyForTheQuestion(copy),
                          atThePath ? ChangedWhat::Folder : ChangedWhat::FolderMovedAway) ==
      ChangedFileAnswer::LeaveOtherVersion) {
    LeaveMovedFolderAndEnd(folder, copy, "", kKeptChangedFileExitCode);
  }
  target = &folder;
  if (!atThePath) return;
  std::string why;
  if (const Status claimed = ClaimFileAtPath(atPath, why)) {
    LeaveMovedFolderAndEnd(folder, copy, why,
                           claimed.Is(Outcome::LockHeld) ? kLockHeldExitCode : kRefusedExitCode);
  }
  target = &atPath;
}

// Keeps the tree in a copy (once), then asks. Returns for Replace, with the file now
// in place taken as the one to replace; ends the program for K, and without asking
// where what is there now cannot be replaced.
void AskBeforeReplacing(const std::vector<uint8_t>& file, StructureFolder& folder,
                        BesideCopy& copy) {
  if (!copy.Tried) copy = WriteCopyBeside(folder, file);
  if (!NameReplaceable(folder)) LeaveOtherVersionAndEnd(folder, copy);
  if (AskAboutChangedFile(CopyForTheQuestion(copy)) == ChangedFileAnswer::LeaveOtherVersion) {
    LeaveOtherVersionAndEnd(folder, copy);
  }
  FileIdentity now;
  if (Status failure = folder.Current(now)) StopOnFailure(failure.Error, site::SaveCreate);
  // The loaded file itself, in a folder that moved, keeps what it is compared with.
  if (now != folder.Remembered()) folder.Remember(now);
}

}  // namespace

FoundFile LoadStructure(EntryTable& table, StructureFolder& folder, const std::string& path,
                        OpenFor mode) {
  StartProgressLine("Loading ");
  // Free before the file is opened, so that a stop on a missing file leaves no slot in use.
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 0;
  InputFile file;
  // A folder opened already (and locked, file_claim.hpp) is kept: opening it again
  // would let the lock go.
  const Status opened = folder.IsOpen() ? Status{} : folder.Open(path);
  if (opened.Is(Outcome::UntrustedLink)) RefuseLink(folder);
  int failure = opened.Error;
  if (failure == 0) {
    const Status read = file.Open(folder, mode);
    if (read.Is(Outcome::InterruptedSave)) RefuseInterrupted(path);
    failure = read.Error;
  }
  if (failure != 0) RuntimeErrorStop(failure, site::LoadOpen, LoadOpenHint(failure, path, mode));
  static FileBuffer buffer;
  size_t got = 0;
  failure = file.Read({buffer.data(), kCountBytes}, got);
  if (failure != 0) RuntimeErrorStop(failure, site::LoadReadCount, LoadReadHint(failure, path));
  const int16_t count = ScanStructure({buffer.data(), kCountBytes}).Count;
  WriteText(NumberText(count).View());
  WriteText(" entries");
  if (count > kSlotCount) RefuseCount(path, count);
  // The records come through one buffered read. On a short file the complete ones are
  // loaded, and their dots shown, before the stop, as a byte-by-byte reader leaves them.
  got = 0;
  if (count > 0) {
    failure = file.Read({buffer.data() + kCountBytes, StructureLength(count) - kCountBytes}, got);
  }
  const DecodeResult loaded = DecodeStructure({buffer.data(), kCountBytes + got}, table);
  for (int i = kRecordsPerDot; i <= loaded.SlotsFilled; i += kRecordsPerDot) WriteChar('.');
  if (failure != 0) RuntimeErrorStop(failure, site::LoadReadRecord, LoadReadHint(failure, path));
  FoundFile found;
  if (HoldsBytesNotLoaded(count, file.Length())) {
    found.Damaged = true;
    if (mode == OpenFor::Editing) {  // only a save needs the bytes
      found.Bytes.assign(buffer.data(), buffer.data() + kCountBytes + got);
      ReadRest(file, path, found.Bytes);
    }
  }
  StopOnFailure(file.Close(), site::LoadClose);
  EndProgressLine();
  return found;
}

SaveReport SaveStructure(const EntryTable& table, StructureFolder& folder, const std::string& path,
                         const FoundFile& found) {
  const std::vector<uint8_t> file = EncodeStructure(table);
  std::string damagedCopyPath;  // once kept, never again on a second try
  BesideCopy copy;
  bool otherVersion = false;  // the operator chose to replace another program's file
  StructureFolder atPath;     // the folder at the path, once the loaded one moved away
  StructureFolder* target = &folder;
  for (;;) {
    StartProgressLine("Saving Directory Structure.");
    if (!folder.IsOpen()) OpenFolder(folder, path, site::SaveCreate);
    SaveReport report;
    report.Entries = EntriesInUse(table);
    report.DamagedCopyPath = damagedCopyPath;
    // The damaged file as found stays whole in the folder that moved away.
    const bool keep = found.Damaged && damagedCopyPath.empty() && target == &folder;
    const std::string named = target == &folder ? path : atPath.PathOf(atPath.Name());
    const Status changed =
        TrySave(file, *target, named, keep ? found.Bytes : std::vector<uint8_t>{}, report);
    damagedCopyPath = report.DamagedCopyPath;
    if (!changed) {
      if (copy.Written()) {
        RemoveBesideCopy(folder, copy);  // the file itself holds the tree now
        report.OverOtherVersion = otherVersion;
        report.ExitCode = kReplacedChangedFileExitCode;
      }
      return report;
    }
    if (changed.Is(Outcome::LockHeld)) StopOnChangedFile(table, *target, changed);
    if (changed.Is(Outcome::FolderMoved)) {
      AskAboutMovedFolder(file, folder, atPath, target, copy);
      otherVersion = otherVersion || target == &atPath;
      continue;
    }
    if (changed.Is(Outcome::NameChanged)) otherVersion = true;
    AskBeforeReplacing(file, *target, copy);
  }
}

void LoadStructure(EntryTable& table) {
  StructureFolder folder;
  LoadStructure(table, folder);
}

SaveReport SaveStructure(const EntryTable& table) {
  StructureFolder folder;
  return SaveStructure(table, folder);
}

void StopOnChangedFile(const EntryTable& table, StructureFolder& folder, Status outcome) {
  const std::string file = folder.PathOf(folder.Name());
  std::string message = Printable(file);
  message += outcome.Is(Outcome::LockHeld)
                 ? " is being written by another program"
                 : " was replaced by another program while the editor ran";
  message += ", so it is left as it is; ";
  const BesideCopy copy = WriteCopyBeside(folder, EncodeStructure(table));
  message += WhereTheTreeIs(copy);
  EndProgram(outcome.Is(Outcome::LockHeld) ? kLockHeldExitCode : kRefusedExitCode, message);
}

}  // namespace areaedit

#include "browser/structure_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "browser/changed_file_prompt.hpp"
#include "browser/load_hints.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "model/number_text.hpp"
#include "screen/layout.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/kept_copy.hpp"
#include "storage/paths.hpp"
#include "storage/safe_save.hpp"
#include "storage/structure_format.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

constexpr int kRecordsPerDot = 20;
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
  const int opened = folder.Open(path);
  if (opened == outcome::UntrustedLink) RefuseLink(folder);
  if (opened != 0) RuntimeErrorStop(opened, where);
}

void StopOnFailure(int number, ErrorSite where) {
  if (number != 0) RuntimeErrorStop(number, where);
}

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

// A save step's result: the outcomes that say the file is not the one loaded, or
// another program is writing it, come back; any other failure stops.
int Changed(int result, ErrorSite where) {
  if (result == outcome::NameChanged || result == outcome::LockHeld) return result;
  StopOnFailure(result, where);
  return 0;
}

// The file's first bytes, the count and then the records, as the format reads them.
using FileBuffer = std::array<uint8_t, kLargestStructure>;

// The records of slots first to last of the encoded file.
std::span<const uint8_t> RecordsOf(const std::vector<uint8_t>& file, int first, int last) {
  const size_t start = StructureLength(first - 1);
  return {file.data() + start, StructureLength(last) - start};
}

int EntriesInUse(const EntryTable& table) {
  int entries = 0;
  for (int i = 1; i <= kSlotCount; ++i) entries += table[i].InUse != 0 ? 1 : 0;
  return entries;
}

// One whole save of file into the loaded file. 0 once the new file is in place, with
// report filled but for the entries; outcome::NameChanged or outcome::LockHeld, with
// nothing written over the file, when it is no longer the one loaded or another
// program is writing it. Every failure stops.
int TrySave(const std::vector<uint8_t>& file, StructureFolder& folder, const std::string& path,
            SaveReport& report) {
  const int count = ScanStructure(file).Count;
  SafeSave save(folder, Overwrite::Allowed);
  if (int changed = Changed(save.Begin(file.size()), site::SaveCreate)) return changed;
  StopOnFailure(save.Write({file.data(), kCountBytes}), site::SaveWriteCount);
  // 20 records a write, so that the dots show how far the writing got.
  for (int first = 1; first <= count; first += kRecordsPerDot) {
    const int last = std::min(first + kRecordsPerDot - 1, count);
    StopOnFailure(save.Write(RecordsOf(file, first, last)), site::SaveWriteRecord);
    if (last % kRecordsPerDot == 0) WriteChar('.');
  }
  StopOnFailure(save.Flush(), site::SaveFlush);
  StopOnFailure(save.Close(), site::SaveClose);
  if (int changed = Changed(save.KeepBackup(), site::SaveBackup)) return changed;
  if (int changed = Changed(save.Replace(), site::SaveReplace)) return changed;
  report.File = path;
  report.Backup = save.BackupMade() ? folder.PathOf(BackupNameFor(folder.Name())) : std::string();
  SetBreakNote(DescribeSave(report));
  // The new file is in place; the data may not be on disk yet, which still stops.
  StopOnFailure(save.FlushFolder(), site::SaveFlushFolder);
  EndProgressLine();
  return 0;
}

// The run's tree kept beside a file that another program replaced, before the
// operator is asked what to do with it: whatever the answer, and whatever ends the
// program meanwhile, the tree is on disk.
struct ChangedFileCopy {
  bool tried = false;
  std::string name;  // in the folder, once written
  int failure = 0;   // why it could not be written
  bool Written() const { return tried && failure == 0; }
};

// The end of a run whose operator kept the other program's file.
[[noreturn]] void KeepOtherVersion(const StructureFolder& folder, const ChangedFileCopy& copy) {
  std::string message = Printable(folder.PathOf(folder.Name()));
  message += " was replaced by another program while the editor ran, so it is left as it is; ";
  if (copy.Written()) {
    message += "this run's tree is saved as " + Printable(folder.PathOf(copy.name)) + ".\r\n";
  } else {
    message += "this run's tree could not be saved beside it (" +
               std::string(ErrorText(copy.failure)) + ") and is lost.\r\n";
  }
  EndProgram(kKeptChangedFileExitCode, message);
}

// Whether the name now holds a regular file, or nothing: what a save may replace. A
// symbolic link put there is never written through, nor anything but a file.
bool Replaceable(const StructureFolder& folder) {
  struct stat status {};
  if (fstatat(folder.Fd(), folder.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT;
  }
  return S_ISREG(status.st_mode);
}

// Keeps the tree beside the file (once), then asks. Returns for Replace, with the file
// now in place taken as the one to replace; ends the program for Keep, and without
// asking where what is there now cannot be replaced.
void AskBeforeReplacing(const std::vector<uint8_t>& file, StructureFolder& folder,
                        ChangedFileCopy& copy) {
  if (!copy.tried) {
    copy.tried = true;
    copy.failure = WriteBeside(folder, "", file, copy.name);
  }
  if (!Replaceable(folder)) KeepOtherVersion(folder, copy);
  const std::string shown =
      copy.Written() ? copy.name : "(none: " + std::string(ErrorText(copy.failure)) + ")";
  SetBreakNote(copy.Written() ? "Nothing was saved over the file; this run's tree is kept as " +
                                    Printable(folder.PathOf(copy.name)) + ".\n"
                              : std::string(kNothingSavedNote));
  if (AskAboutChangedFile(shown) == ChangedFileAnswer::Keep) KeepOtherVersion(folder, copy);
  FileIdentity now;
  StopOnFailure(folder.Current(now), site::SaveCreate);
  folder.Remember(now);
}

// The run's tree in a new file beside the structure file, and the end of the closing
// message that says where it went (or that it could not be written).
std::string KeepTreeBeside(const EntryTable& table, const StructureFolder& folder) {
  std::string kept;
  const int failure = WriteBeside(folder, "", EncodeStructure(table), kept);
  if (failure == 0)
    return "this run's tree is saved as " + Printable(folder.PathOf(kept)) + ".\r\n";
  return "this run's tree could not be saved beside it (" + std::string(ErrorText(failure)) +
         ") and is lost.\r\n";
}

// Keeps the damaged file as it was found, before the save replaces it, and returns the
// kept copy's path. Where it cannot be kept the file is not replaced either: the run's
// tree goes beside it and the program ends, so that neither is lost.
std::string KeepDamagedFile(const EntryTable& table, const StructureFolder& folder,
                            const FoundFile& found) {
  std::string kept;
  const int failure = KeepAsFound(folder, found.Bytes, kept);
  if (failure == 0) return folder.PathOf(kept);
  std::string message = Printable(folder.PathOf(folder.Name()));
  message += " is damaged and could not be kept as it was found (" +
             std::string(ErrorText(failure)) + "), so it is left as it is; ";
  message += KeepTreeBeside(table, folder);
  EndProgram(kRefusedExitCode, message);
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
  int failure = folder.IsOpen() ? 0 : folder.Open(path);
  if (failure == outcome::UntrustedLink) RefuseLink(folder);
  if (failure == 0) failure = file.Open(folder, mode);
  if (failure != 0) RuntimeErrorStop(failure, site::LoadOpen, LoadOpenHint(failure, path, mode));
  static FileBuffer buffer;
  size_t got = 0;
  StopOnFailure(file.Read({buffer.data(), kCountBytes}, got), site::LoadReadCount);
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
  StopOnFailure(failure, site::LoadReadRecord);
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
  ChangedFileCopy copy;
  std::string keptAsFound;
  for (;;) {
    StartProgressLine("Saving Directory Structure.");
    if (!folder.IsOpen()) OpenFolder(folder, path, site::SaveCreate);
    if (found.Damaged && keptAsFound.empty()) keptAsFound = KeepDamagedFile(table, folder, found);
    SaveReport report;
    report.Entries = EntriesInUse(table);
    report.KeptAsFound = keptAsFound;
    const int changed = TrySave(file, folder, path, report);
    if (changed == 0) {
      if (copy.Written()) {
        unlinkat(folder.Fd(), copy.name.c_str(), 0);  // the file itself holds the tree now
        report.OverOtherVersion = true;
        report.ExitCode = kReplacedChangedFileExitCode;
      }
      return report;
    }
    if (changed == outcome::LockHeld) StopOnChangedFile(table, folder, changed);
    AskBeforeReplacing(file, folder, copy);
  }
}

std::string DescribeSave(const SaveReport& report) {
  if (report.File.empty()) return std::string(kNothingSavedNote);
  std::string line = "Saved " + std::to_string(report.Entries) +
                     (report.Entries == 1 ? " entry to " : " entries to ") + Printable(report.File);
  const char* version =
      report.OverOtherVersion ? "another program's version" : "the previous version";
  if (report.Backup.empty()) {
    line += "; no backup could be made, so " + std::string(version) + " is gone.\n";
  } else {
    line += "; " + std::string(version) + " is kept as " + Printable(report.Backup) + ".\n";
  }
  if (!report.KeptAsFound.empty()) {
    line.pop_back();
    line += " The damaged file as it was found is kept as " + Printable(report.KeptAsFound) + ".\n";
  }
  return line;
}

void LoadStructure(EntryTable& table) {
  StructureFolder folder;
  LoadStructure(table, folder);
}

SaveReport SaveStructure(const EntryTable& table) {
  StructureFolder folder;
  return SaveStructure(table, folder);
}

void StopOnChangedFile(const EntryTable& table, StructureFolder& folder, int outcome) {
  const std::string file = folder.PathOf(folder.Name());
  std::string message = Printable(file);
  message += outcome == outcome::LockHeld ? " is being written by another program"
                                          : " was replaced by another program while the editor ran";
  message += ", so it is left as it is; ";
  message += KeepTreeBeside(table, folder);
  EndProgram(kRefusedExitCode, message);
}

}  // namespace areaedit

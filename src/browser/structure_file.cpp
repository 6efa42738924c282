#include "browser/structure_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "browser/load_hints.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "model/number_text.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/paths.hpp"
#include "storage/safe_save.hpp"
#include "storage/structure_format.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

constexpr int kRecordsPerDot = 20;
constexpr int kMostKeptNames = 1000;

void StartProgressLine(std::string_view text) {
  WriteLine();
  SetForeground(7);
  MoveCursor(5, 23);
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

// A save step: the changed-file answer for the outcomes that are no failure.
void CheckStep(int result, ErrorSite where, const EntryTable& table, StructureFolder& folder) {
  if (result == outcome::NameChanged || result == outcome::LockHeld) {
    StopOnChangedFile(table, folder, result);
  }
  StopOnFailure(result, where);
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

// "vaskfile-1.dat" and on: a new name beside the file that nothing has, for the tree
// of a run that could not be saved over it. Created exclusively, never through a link.
int WriteBeside(const StructureFolder& folder, std::span<const uint8_t> bytes, std::string& name) {
  const std::string base = folder.Name();
  const size_t dot = base.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string ending = stem.size() == base.size() ? "" : base.substr(dot);
  for (int n = 1; n <= kMostKeptNames; ++n) {
    name = stem + "-" + std::to_string(n) + ending;
    const int fd = openat(folder.Fd(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return ErrorNumber(errno, FileStep::Create);
    int failure = WriteAll(fd, bytes);
    if (failure == 0 && fsync(fd) != 0 && errno != EINVAL) {
      failure = ErrorNumber(errno, FileStep::Flush);
    }
    close(fd);
    if (failure != 0) unlinkat(folder.Fd(), name.c_str(), 0);
    return failure;
  }
  return error::AccessDenied;
}

}  // namespace

void LoadStructure(EntryTable& table, StructureFolder& folder, const std::string& path,
                   OpenFor mode) {
  StartProgressLine("Loading ");
  // Free before the file is opened, so that a stop on a missing file leaves no slot in use.
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 0;
  InputFile file;
  int failure = folder.Open(path);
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
  StopOnFailure(file.Close(), site::LoadClose);
  EndProgressLine();
}

SaveReport SaveStructure(const EntryTable& table, StructureFolder& folder,
                         const std::string& path) {
  StartProgressLine("Saving Directory Structure.");
  const std::vector<uint8_t> file = EncodeStructure(table);
  const int count = ScanStructure(file).Count;
  if (!folder.IsOpen()) OpenFolder(folder, path, site::SaveCreate);
  SafeSave save(folder, Overwrite::Allowed);
  CheckStep(save.Begin(file.size()), site::SaveCreate, table, folder);
  StopOnFailure(save.Write({file.data(), kCountBytes}), site::SaveWriteCount);
  // 20 records a write, so that the dots show how far the writing got.
  for (int first = 1; first <= count; first += kRecordsPerDot) {
    const int last = std::min(first + kRecordsPerDot - 1, count);
    StopOnFailure(save.Write(RecordsOf(file, first, last)), site::SaveWriteRecord);
    if (last % kRecordsPerDot == 0) WriteChar('.');
  }
  StopOnFailure(save.Flush(), site::SaveFlush);
  StopOnFailure(save.Close(), site::SaveClose);
  CheckStep(save.KeepBackup(), site::SaveBackup, table, folder);
  CheckStep(save.Replace(), site::SaveReplace, table, folder);
  const std::string backup =
      save.BackupMade() ? folder.PathOf(BackupNameFor(folder.Name())) : std::string();
  const SaveReport report{path, EntriesInUse(table), backup};
  SetBreakNote(DescribeSave(report));
  // The new file is in place; the data may not be on disk yet, which still stops.
  StopOnFailure(save.FlushFolder(), site::SaveFlushFolder);
  EndProgressLine();
  return report;
}

std::string DescribeSave(const SaveReport& report) {
  if (report.File.empty()) return std::string(kNothingSavedNote);
  std::string line = "Saved " + std::to_string(report.Entries) +
                     (report.Entries == 1 ? " entry to " : " entries to ") + Printable(report.File);
  if (report.Backup.empty()) {
    line += "; no backup could be made, so the previous version is gone.\n";
  } else {
    line += "; the previous version is kept as " + Printable(report.Backup) + ".\n";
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
  std::string kept;
  const int failure = WriteBeside(folder, EncodeStructure(table), kept);
  if (failure == 0) {
    message += "this run's tree is saved as " + Printable(folder.PathOf(kept)) + ".\r\n";
  } else {
    message += "this run's tree could not be saved beside it (" + std::string(ErrorText(failure)) +
               ") and is lost.\r\n";
  }
  EndProgram(kRefusedExitCode, message);
}

}  // namespace areaedit

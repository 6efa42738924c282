#include "storage/structure_file.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "model/number_text.hpp"
#include "storage/file_access.hpp"
#include "storage/load_hints.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

namespace {

constexpr int kRecordsPerDot = 20;

void StopOnFailure(int number, ErrorSite where) {
  if (number != 0) RuntimeErrorStop(number, where);
}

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

}  // namespace

void LoadStructure(EntryTable& table, const std::string& path, OpenFor mode) {
  StartProgressLine("Loading ");
  // Free before the file is opened, so that a stop on a missing file leaves no slot in use.
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 0;
  InputFile file;
  if (int failure = file.Open(path, mode)) {
    RuntimeErrorStop(failure, site::LoadOpen, LoadOpenHint(failure, path, mode));
  }
  static FileBuffer buffer;
  size_t got = 0;
  StopOnFailure(file.Read({buffer.data(), kCountBytes}, got), site::LoadReadCount);
  const int16_t count = ScanStructure({buffer.data(), kCountBytes}).Count;
  WriteText(NumberText(count).View());
  WriteText(" entries");
  if (count > kSlotCount) RefuseCount(path, count);
  // The records come through one buffered read. On a short file the complete ones are
  // loaded, and their dots shown, before the stop, as a byte-by-byte reader leaves them.
  int failure = 0;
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

SaveReport SaveStructure(const EntryTable& table, const std::string& path) {
  StartProgressLine("Saving Directory Structure.");
  const std::vector<uint8_t> file = EncodeStructure(table);
  const int count = ScanStructure(file).Count;
  SafeSave save(path, Overwrite::Allowed);
  StopOnFailure(save.Begin(), site::SaveCreate);
  StopOnFailure(save.Write({file.data(), kCountBytes}), site::SaveWriteCount);
  // 20 records a write, so that the dots show how far the writing got.
  for (int first = 1; first <= count; first += kRecordsPerDot) {
    const int last = std::min(first + kRecordsPerDot - 1, count);
    StopOnFailure(save.Write(RecordsOf(file, first, last)), site::SaveWriteRecord);
    if (last % kRecordsPerDot == 0) WriteChar('.');
  }
  StopOnFailure(save.Flush(), site::SaveFlush);
  StopOnFailure(save.Close(), site::SaveClose);
  StopOnFailure(save.KeepBackup(), site::SaveBackup);
  StopOnFailure(save.Replace(), site::SaveReplace);
  const SaveReport report{path, EntriesInUse(table), save.BackupPath()};
  SetBreakNote(DescribeSave(report));
  // The new file is in place; the data may not be on disk yet, which still stops.
  StopOnFailure(save.FlushFolder(), site::SaveFlushFolder);
  EndProgressLine();
  return report;
}

void LoadStructure(EntryTable& table) {
  LoadStructure(table, kStructureFileName, OpenFor::Editing);
}

SaveReport SaveStructure(const EntryTable& table) {
  return SaveStructure(table, kStructureFileName);
}

}  // namespace areaedit

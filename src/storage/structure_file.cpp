#include "storage/structure_file.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "model/number_text.hpp"
#include "storage/file_access.hpp"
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
[[noreturn]] void RefuseCount(int16_t count) {
  char message[200];
  std::snprintf(message, sizeof message,
                "%s holds %d records, more than the %d the editor can keep; the file is left "
                "as it is.\r\n",
                kStructureFileName, count, kSlotCount);
  EndProgram(kTooManyRecordsExitCode, message);
}

// Slots 1 to count from the file, one dot per 20 slots. The records come through one
// buffered read; on a short file the complete ones are loaded before the stop, as a
// byte-by-byte reader would have left them.
void ReadRecords(InputFile& file, int count, EntryTable& table) {
  static std::array<uint8_t, kRecordBytes * kSlotCount> buffer;
  size_t got = 0;
  const int failure = file.Read({buffer.data(), StructureLength(count) - kCountBytes}, got);
  for (int i = 1; i <= count; ++i) {
    if (got < static_cast<size_t>(i) * kRecordBytes) break;
    RecordBytes record;
    std::copy_n(buffer.data() + (i - 1) * kRecordBytes, kRecordBytes,
                reinterpret_cast<uint8_t*>(&record));
    UnpackRecord(record, table[i]);
    if (i % kRecordsPerDot == 0) WriteChar('.');
  }
  StopOnFailure(failure, site::LoadReadRecord);
}

// Slots first to last (at most 20) as one write.
int WriteRecords(SafeSave& save, const EntryTable& table, int first, int last) {
  std::array<RecordBytes, kRecordsPerDot> records;
  for (int i = first; i <= last; ++i) records[i - first] = PackRecord(table[i]);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  return save.Write({bytes, static_cast<size_t>(last - first + 1) * kRecordBytes});
}

}  // namespace

void LoadStructure(EntryTable& table) {
  StartProgressLine("Loading ");
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 0;
  InputFile file;
  StopOnFailure(file.Open(kStructureFileName, OpenFor::Editing), site::LoadOpen);
  Word countBytes{};
  size_t got = 0;
  StopOnFailure(file.Read(countBytes, got), site::LoadReadCount);
  const int16_t count = UnpackWord(countBytes);
  WriteText(NumberText(count).View());
  WriteText(" entries");
  if (count > kSlotCount) RefuseCount(count);
  if (count > 0) ReadRecords(file, count, table);
  StopOnFailure(file.Close(), site::LoadClose);
  EndProgressLine();
}

void SaveStructure(const EntryTable& table) {
  StartProgressLine("Saving Directory Structure.");
  const int count = HighestSlotInUse(table);
  SafeSave save(kStructureFileName, Overwrite::Allowed);
  StopOnFailure(save.Begin(), site::SaveCreate);
  StopOnFailure(save.Write(PackWord(static_cast<int16_t>(count))), site::SaveWriteCount);
  for (int first = 1; first <= count; first += kRecordsPerDot) {
    const int last = std::min(first + kRecordsPerDot - 1, count);
    StopOnFailure(WriteRecords(save, table, first, last), site::SaveWriteRecord);
    if (last % kRecordsPerDot == 0) WriteChar('.');
  }
  StopOnFailure(save.Flush(), site::SaveFlush);
  StopOnFailure(save.Close(), site::SaveClose);
  StopOnFailure(save.KeepBackup(), site::SaveBackup);
  StopOnFailure(save.Replace(), site::SaveReplace);
  EndProgressLine();
}

}  // namespace areaedit

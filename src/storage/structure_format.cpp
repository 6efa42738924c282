/*
 * Converts the entry table to the structure file's bytes and back: a count, then one fixed-size
 * record per slot, placed by slot number. Encoding packs slots 1 to the count in order. Both
 * decoders let ScanStructure work out how many records are really there before RecordAt copies
 * one, so a short file never leads to a read past its end.
 */
#include "storage/structure_format.hpp"

#include <algorithm>
#include <cstring>

namespace areaedit {

namespace {

uint8_t FlagLetter(uint8_t flag) {
  return flag != 0 ? kFlagYes : kFlagNo;
}

void AppendRecord(std::vector<uint8_t>& out, const Entry& entry) {
  const RecordBytes record = PackRecord(entry);
  const auto* first = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), first, first + kRecordBytes);
}

}  // namespace

EntryText PackEntryText(const NameText& name, uint8_t inUse, uint8_t isDirectory) {
  EntryText block{};  // NULs beyond the name
  block[0] = FlagLetter(inUse);
  block[1] = FlagLetter(isDirectory);
  for (int k = 0; k < name.Length(); ++k) block[2 + k] = name.At(k);
  return block;
}

Word PackWord(int16_t value) {
  // Shifted as unsigned, so negatives keep their bit pattern: -2 becomes 0xFFFE, stored low byte
  // first as FE FF.
  const auto bits = static_cast<uint16_t>(value);
  return {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF)};
}

int16_t UnpackWord(const Word& bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

RecordBytes PackRecord(const Entry& entry) {
  const EntryText text = PackEntryText(entry.Name, entry.InUse, entry.IsDirectory);
  RecordBytes record;
  record.InUse = text[0];
  record.IsDirectory = text[1];
  std::copy(text.begin() + 2, text.end(), record.Name.begin());
  record.Parent = PackWord(entry.Parent);
  record.ListNumber = PackWord(entry.ListNumber);
  return record;
}

void UnpackRecord(const RecordBytes& record, Entry& entry) {
  entry.InUse = record.InUse == kFlagYes ? 1 : 0;
  entry.IsDirectory = record.IsDirectory == kFlagYes ? 1 : 0;
  // Only the NULs at the end are padding; one inside the name stays, and a name of nothing but
  // NULs comes back empty.
  int length = kNameLength;
  while (length > 0 && record.Name[length - 1] == 0) --length;
  entry.Name.Assign(
      {reinterpret_cast<const char*>(record.Name.data()), static_cast<size_t>(length)});
  entry.Parent = UnpackWord(record.Parent);
  entry.ListNumber = UnpackWord(record.ListNumber);
}

// Free slots below the highest one in use are still written, since a record's position is its slot
// number.
int HighestSlotInUse(const EntryTable& table) {
  for (int i = kSlotCount; i >= 1; --i) {
    if (table[i].InUse != 0) return i;
  }
  return 0;
}

std::vector<uint8_t> EncodeStructure(const EntryTable& table) {
  return EncodeStructure(table, HighestSlotInUse(table));
}

std::vector<uint8_t> EncodeStructure(const EntryTable& table, int count) {
  count = std::clamp(count, 0, kSlotCount);
  std::vector<uint8_t> out;
  out.reserve(StructureLength(count));
  const Word countBytes = PackWord(static_cast<int16_t>(count));
  out.insert(out.end(), countBytes.begin(), countBytes.end());
  for (int i = 1; i <= count; ++i) AppendRecord(out, table[i]);
  return out;
}

StructureLayout ScanStructure(std::span<const uint8_t> bytes) {
  StructureLayout layout;
  if (bytes.size() < kCountBytes) return layout;
  layout.HasCount = true;
  layout.Count = UnpackWord({bytes[0], bytes[1]});
  layout.ExpectedLength = StructureLength(layout.Count);
  // The division drops a record cut off partway, and the size check above keeps the subtraction
  // from wrapping.
  const size_t whole = (bytes.size() - kCountBytes) / kRecordBytes;
  // A count of 5 with three and a half records gives 3, a count of 2 with three records gives 2,
  // and a negative count gives 0.
  layout.CompleteRecords = static_cast<int>(
      std::min<size_t>(whole, static_cast<size_t>(std::max<int>(layout.Count, 0))));
  return layout;
}

RecordBytes RecordAt(std::span<const uint8_t> bytes, int slot) {
  RecordBytes record;
  std::memcpy(&record, bytes.data() + StructureLength(slot - 1), kRecordBytes);
  return record;
}

DecodeResult DecodeStructure(std::span<const uint8_t> bytes, EntryTable& table) {
  // Done before any return, so a refused or short file leaves no earlier entry in use.
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 0;
  DecodeResult result;
  result.Layout = ScanStructure(bytes);
  if (!result.Layout.HasCount) {
    result.Outcome = DecodeOutcome::EndsEarly;
    return result;
  }
  if (result.Layout.Count > kSlotCount) {
    result.Outcome = DecodeOutcome::TooManyRecords;
    return result;
  }
  for (int i = 1; i <= result.Layout.CompleteRecords; ++i) {
    UnpackRecord(RecordAt(bytes, i), table[i]);
  }
  result.SlotsFilled = result.Layout.CompleteRecords;
  // A negative count fills nothing and does not count as ending early, as 0 is not below it.
  if (result.SlotsFilled < result.Layout.Count) result.Outcome = DecodeOutcome::EndsEarly;
  return result;
}

int DecodeLeniently(std::span<const uint8_t> bytes, EntryTable& table) {
  // A count above the table's size is cut down here, not refused: 1200 whole records load as the
  // first 1000.
  const int count = std::min(ScanStructure(bytes).CompleteRecords, kSlotCount);
  table = EntryTable{};
  for (int slot = 1; slot <= count; ++slot) UnpackRecord(RecordAt(bytes, slot), table[slot]);
  return count;
}

}  // namespace areaedit

#pragma once
// The bytes of "vaskfile.dat": a 2-byte record count, then one 31-byte record per slot
// from 1 to the count. Numbers are two's complement, low byte first; flags are the
// letters "Y" and "N". Other programs of the board read this file, so every byte here
// is fixed; this is the only code in the tree that knows the layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/entry_table.hpp"

namespace areaedit {

inline constexpr const char* kStructureFileName = "vaskfile.dat";

inline constexpr uint8_t kFlagYes = 0x59;  // "Y"
inline constexpr uint8_t kFlagNo = 0x4E;   // "N"

// One record exactly as it lies in the file. Every member is a byte or an array of
// bytes, so the struct has no padding and no byte order of its own.
struct RecordBytes {
  uint8_t InUse = kFlagNo;                  // "Y" when the slot is in use
  uint8_t IsDirectory = kFlagNo;            // "Y" for a directory
  std::array<uint8_t, kNameLength> Name{};  // the name's bytes, then NULs; no length byte
  std::array<uint8_t, 2> Parent{};          // low byte first
  std::array<uint8_t, 2> ListNumber{};      // low byte first
};
static_assert(sizeof(RecordBytes) == 31, "a record is 31 bytes");
static_assert(offsetof(RecordBytes, Name) == 2 && offsetof(RecordBytes, Parent) == 27 &&
              offsetof(RecordBytes, ListNumber) == 29);

inline constexpr int kCountBytes = 2;
inline constexpr int kRecordBytes = sizeof(RecordBytes);
inline constexpr int kEntryTextBytes = 2 + kNameLength;  // record bytes 0 to 26
// The longest file the editor writes: slot 1000 in use.
inline constexpr int kLargestStructure = kCountBytes + kRecordBytes * kSlotCount;

// Bytes that a file of count records needs; a count of 0 or below needs only the count.
constexpr size_t StructureLength(int count) {
  return kCountBytes + static_cast<size_t>(count > 0 ? count : 0) * kRecordBytes;
}

// Whether a file of length bytes whose count field reads count holds bytes that a
// load takes no record from: records after a count of 0 or below, more records than
// the count, or part of one. A count above 1000 is refused rather than loaded, and a
// file shorter than its count ends the load, so neither counts here.
constexpr bool HoldsBytesNotLoaded(int16_t count, uint64_t length) {
  return count <= kSlotCount && length > StructureLength(count);
}

using EntryText = std::array<uint8_t, kEntryTextBytes>;
using Word = std::array<uint8_t, 2>;

// The in-use letter, the directory letter, then the name padded with NULs to 25 bytes.
EntryText PackEntryText(const NameText& name, uint8_t inUse, uint8_t isDirectory);
// Low byte, then high byte; UnpackWord(PackWord(v)) == v for every value.
Word PackWord(int16_t value);
int16_t UnpackWord(const Word& bytes);

RecordBytes PackRecord(const Entry& entry);
// Reads a record the way the editor's loader does: a flag is set only by exactly "Y",
// the name loses its trailing NULs (and nothing else), Parent and ListNumber are taken
// as they are. Every field of entry is written.
void UnpackRecord(const RecordBytes& record, Entry& entry);

// The highest slot in use, or 0 when none is.
int HighestSlotInUse(const EntryTable& table);

// The file that saving table writes: the count is the highest slot in use.
std::vector<uint8_t> EncodeStructure(const EntryTable& table);
// A file of exactly count records (0 to 1000), slots 1 to count as they are, in use or
// not. Import uses it to write back every slot that an exported file listed.
std::vector<uint8_t> EncodeStructure(const EntryTable& table, int count);

// What a file's bytes hold before any record is read, for the loader and for the
// checker, which reports each of these.
struct StructureLayout {
  bool HasCount = false;      // at least the 2 count bytes are there
  int16_t Count = 0;          // as stored, taken as signed; 0 without the count bytes
  int CompleteRecords = 0;    // records of slots 1 up to the count that the bytes hold whole
  size_t ExpectedLength = 0;  // StructureLength(Count)
};
StructureLayout ScanStructure(std::span<const uint8_t> bytes);

// Record slot (1 to CompleteRecords of the layout) of bytes.
RecordBytes RecordAt(std::span<const uint8_t> bytes, int slot);

enum class DecodeOutcome {
  Whole,           // every record up to the count was there (bytes after it are ignored)
  EndsEarly,       // the file ends before the count bytes or inside a record
  TooManyRecords,  // the count is above 1000; no record was read
};

struct DecodeResult {
  DecodeOutcome Outcome = DecodeOutcome::Whole;
  StructureLayout Layout;
  int SlotsFilled = 0;  // slots 1 to SlotsFilled hold records of the file
};

// Loads bytes into table as the editor's loader does: every slot is marked free first
// (no other field is touched), then slots 1 to the count take the records. A negative
// count loads nothing. Never touches a slot above 1000, whatever the bytes say.
DecodeResult DecodeStructure(std::span<const uint8_t> bytes, EntryTable& table);

// The records that bytes hold whole, at most 1000, into table with every other slot
// free, as the tools read a damaged file: returns how many.
int DecodeLeniently(std::span<const uint8_t> bytes, EntryTable& table);

}  // namespace areaedit

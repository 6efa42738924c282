/*
 * Checks the structure file's format in both directions: a table of entries is encoded to bytes,
 * and bytes are decoded into a table along with a report of how the load went. Fixed golden data
 * pins each direction separately, so a mistake made alike in encoding and decoding cannot cancel
 * itself out. Hand-built records and counts then cover odd flags, names and lengths, and seeded
 * random tables go through a full save and load. Slots are numbered from 1, and a file is a
 * two-byte count followed by 31-byte records.
 */
#include "storage/structure_format.hpp"

#include <gtest/gtest.h>

#include <random>

#include "storage_support.hpp"

namespace areaedit {
namespace {

using testing::Bytes;
using testing::Chars;
using testing::GoldenBytes;
using testing::GoldenTable;
using testing::Join;
using testing::MakeEntry;
using testing::Zeros;

// Compares field by field so that a failure names both the field and the slot. Names are compared
// as views, so their length and any NUL inside them count too.
void ExpectSameEntry(const Entry& actual, const Entry& expected, int slot) {
  EXPECT_EQ(actual.Name.View(), expected.Name.View()) << "slot " << slot;
  EXPECT_EQ(actual.InUse, expected.InUse) << "slot " << slot;
  EXPECT_EQ(actual.IsDirectory, expected.IsDirectory) << "slot " << slot;
  EXPECT_EQ(actual.Parent, expected.Parent) << "slot " << slot;
  EXPECT_EQ(actual.ListNumber, expected.ListNumber) << "slot " << slot;
}

TEST(StructureFormat, EncodesTheGoldenFileByteForByte) {
  EXPECT_EQ(EncodeStructure(GoldenTable()), GoldenBytes());
}

TEST(StructureFormat, DecodesTheGoldenFileIntoEveryField) {
  EntryTable table{};
  const DecodeResult result = DecodeStructure(GoldenBytes(), table);
  EXPECT_EQ(result.Outcome, DecodeOutcome::Whole);
  EXPECT_EQ(result.SlotsFilled, 4);
  const EntryTable expected = GoldenTable();
  for (int slot = 1; slot <= 4; ++slot) ExpectSameEntry(table[slot], expected[slot], slot);
}

TEST(StructureFormat, PackWordIsLowByteFirstForEveryValue) {
  // Negative values are stored in two's complement: -300 is 0xFED4, so its bytes are D4 then FE.
  const struct {
    int16_t value;
    Word bytes;
  } cases[] = {{0, {0x00, 0x00}},    {300, {0x2C, 0x01}},   {-1, {0xFF, 0xFF}},
               {1000, {0xE8, 0x03}}, {32767, {0xFF, 0x7F}}, {-32768, {0x00, 0x80}},
               {-300, {0xD4, 0xFE}}};
  for (const auto& c : cases) EXPECT_EQ(PackWord(c.value), c.bytes) << c.value;
  // The counter is an int because an int16_t could never exceed 32767, and the loop would not end.
  for (int value = -32768; value <= 32767; ++value) {
    ASSERT_EQ(UnpackWord(PackWord(static_cast<int16_t>(value))), value);
  }
}

TEST(StructureFormat, PackEntryTextTakesAnyNonZeroFlagAsYes) {
  // The block is 27 bytes: two flag letters, then the name padded with NULs to 25. Here 2 becomes
  // Y and 0 becomes N, followed by "ab" and 23 zeros.
  const EntryText block = PackEntryText(NameText("ab"), 2, 0);
  EXPECT_EQ(Bytes(block.begin(), block.end()), Join({{0x59, 0x4E, 'a', 'b'}, Zeros(23)}));
  const EntryText other = PackEntryText(NameText(""), 0, 0xFF);
  EXPECT_EQ(Bytes(other.begin(), other.end()), Join({{0x4E, 0x59}, Zeros(25)}));
}

// One record under a count of 1, read the loader's way.
struct RecordCase {
  const char* what;
  Bytes record;  // 31 bytes
  Entry expected;
};

TEST(StructureFormat, ReadsRecordsAsTheLoaderDoes) {
  // Each record is the in-use flag, the directory flag, 25 name bytes, then parent and list
  // number, low byte first. For example 34 12 reads as 0x1234, FE FF as -2, and E9 03 as 1001, one
  // past the last slot.
  const RecordCase cases[] = {
      {"only a capital Y is yes", Join({{'y', 'Y'}, Chars("a"), Zeros(24), {1, 0}, {2, 0}}),
       MakeEntry("a", false, true, 1, 2)},
      {"a free record is still read in full",
       Join({{'N', 'N'}, Chars("old"), Zeros(22), {0x34, 0x12}, {0xFE, 0xFF}}),
       MakeEntry("old", false, false, 0x1234, -2)},
      {"any other flag byte is no", Join({{0x00, 0x01}, Chars("x"), Zeros(24), {0, 0}, {0, 0}}),
       MakeEntry("x", false, false, 0, 0)},
      {"only trailing NULs go",
       Join({{'Y', 'N'}, Chars("a"), {0}, Chars("b "), Zeros(21), {0, 0}, {0, 0}}),
       MakeEntry(std::string_view("a\0b ", 4), true, false, 0, 0)},
      {"control bytes stay",
       Join({{'Y', 'N'}, {0x1B, '[', '2', 'J', 0x07}, Zeros(20), {0, 0}, {0, 0}}),
       MakeEntry("\x1b[2J\x07", true, false, 0, 0)},
      {"a full name has no NUL", Join({{'Y', 'N'}, Bytes(25, 0xDB), {0, 0}, {0, 0}}),
       MakeEntry(std::string(25, '\xDB'), true, false, 0, 0)},
      {"parents outside the table load as they are",
       Join({{'Y', 'Y'}, Zeros(25), {0xE9, 0x03}, {0, 0}}), MakeEntry("", true, true, 1001, 0)},
      {"a negative parent too", Join({{'Y', 'N'}, Zeros(25), {0xFF, 0xFF}, {0, 0}}),
       MakeEntry("", true, false, -1, 0)},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the hand-counted padding above: a record of the wrong length would shift the numbers
    // or end the file early, and the case would test something else.
    ASSERT_EQ(c.record.size(), 31u);
    EntryTable table{};
    const DecodeResult result = DecodeStructure(Join({{1, 0}, c.record}), table);
    EXPECT_EQ(result.Outcome, DecodeOutcome::Whole);
    ExpectSameEntry(table[1], c.expected, 1);
  }
}

// Counts and lengths: what is loaded, and what the layout reports.
struct CountCase {
  const char* what;
  Bytes file;
  DecodeOutcome outcome;
  // The count as the file states it, even when it is negative or too large to load; it stays 0
  // when the file is too short to hold one.
  int16_t count;
  int filled;
};

TEST(StructureFormat, CountsAndLengthsAsTheFileGivesThem) {
  const Bytes record = Join({{'Y', 'N'}, Chars("r"), Zeros(24), {0, 0}, {0, 0}});
  // In the case that ends inside record 2, the file has 2 + 31 + 3 = 36 bytes where two records
  // need 64, so slot 1 is filled while the count still reads 2.
  const CountCase cases[] = {
      {"empty table", {0, 0}, DecodeOutcome::Whole, 0, 0},
      {"negative count loads nothing", Join({{0xFF, 0xFF}, record}), DecodeOutcome::Whole, -1, 0},
      {"count 0x8000", {0x00, 0x80}, DecodeOutcome::Whole, -32768, 0},
      {"extra bytes after the last record are ignored", Join({{1, 0}, record, record, {9}}),
       DecodeOutcome::Whole, 1, 1},
      {"no bytes at all", {}, DecodeOutcome::EndsEarly, 0, 0},
      {"one byte", {1}, DecodeOutcome::EndsEarly, 0, 0},
      {"ends inside record 2", Join({{2, 0}, record, {'Y', 'N', 'x'}}), DecodeOutcome::EndsEarly, 2,
       1},
      {"count above the table", Join({{0xE9, 0x03}, record}), DecodeOutcome::TooManyRecords, 1001,
       0},
  };
  for (const CountCase& c : cases) {
    EntryTable table{};
    table[1].InUse = 1;  // loading frees every slot first
    table[500].InUse = 1;
    const DecodeResult result = DecodeStructure(c.file, table);
    EXPECT_EQ(result.Outcome, c.outcome) << c.what;
    EXPECT_EQ(result.Layout.Count, c.count) << c.what;
    EXPECT_EQ(result.SlotsFilled, c.filled) << c.what;
    // Slot 1 is in use afterwards only if a record filled it, so the cases that fail must have
    // freed the old slots as well.
    EXPECT_EQ(table[1].InUse, c.filled >= 1 ? 1 : 0) << c.what;
    EXPECT_EQ(table[500].InUse, 0) << c.what;
  }
}

TEST(StructureFormat, FreeingSlotsTouchesNoOtherField) {
  EntryTable table{};
  table[7] = MakeEntry("kept", true, true, 3, 9);
  // A count of 0 brings in no records, so whatever changes in slot 7 comes from the freeing step
  // alone.
  DecodeStructure(Bytes{0, 0}, table);
  ExpectSameEntry(table[7], MakeEntry("kept", false, true, 3, 9), 7);
}

TEST(StructureFormat, CountIsTheHighestSlotInUse) {
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(EncodeStructure(EntryTable{}), (Bytes{0, 0}));
  const EntryTable onlyLast = testing::TableWithSlots({1000});
  const Bytes file = EncodeStructure(onlyLast);
  // One used slot at the very end still writes all 1000 records: 2 + 31 * 1000 = 31002 bytes.
  ASSERT_EQ(file.size(), 31002u);
  EXPECT_EQ(file[0], 0xE8);
  EXPECT_EQ(file[1], 0x03);
  EXPECT_EQ(file[2], kFlagNo);  // slot 1 is free
  // Slot s starts at 2 + 31 * (s - 1), so slot 1000 starts at byte 30971.
  EXPECT_EQ(file[2 + 31 * 999], kFlagYes);
}

// A table of every kind of slot, drawn at random but the same on every run.
EntryTable RandomTable(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> word(-32768, 32767);
  std::uniform_int_distribution<int> length(0, kNameLength);
  EntryTable table{};
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    Entry& entry = table[slot];
    const int size = length(random);
    entry.Name.Clear();
    for (int k = 0; k < size; ++k) entry.Name.Append(static_cast<char>(byte(random)));
    while (!entry.Name.Empty() && entry.Name.At(entry.Name.Length() - 1) == 0) {
      entry.Name.RemoveLast();  // a name ending in NUL cannot come back; see below
    }
    entry.InUse = byte(random) % 3 == 0 ? 0 : 1;
    // Flags stay 0 or 1 because the file keeps just Y or N; another non-zero value could not come
    // back as it was.
    entry.IsDirectory = byte(random) % 2;
    // About a quarter of the parents are arbitrary words, in or out of the table; the rest point
    // to a lower number, such as 3 for slot 7.
    entry.Parent = static_cast<int16_t>(byte(random) % 4 == 0 ? word(random) : slot / 2);
    entry.ListNumber = static_cast<int16_t>(word(random));
  }
  for (int slot = 990; slot <= kSlotCount; ++slot) table[slot].InUse = 0;  // count below 1000
  return table;
}

TEST(StructureFormat, LoadOfSaveGivesBackEverySlot) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    const EntryTable original = RandomTable(seed);
    EntryTable loaded{};
    const Bytes file = EncodeStructure(original);
    const DecodeResult result = DecodeStructure(file, loaded);
    ASSERT_EQ(result.Outcome, DecodeOutcome::Whole);
    // Free slots below the highest used one are saved and loaded too, so the number filled is that
    // slot's number, not how many are in use.
    ASSERT_EQ(result.SlotsFilled, HighestSlotInUse(original));
    for (int slot = 1; slot <= result.SlotsFilled; ++slot) {
      ExpectSameEntry(loaded[slot], original[slot], slot);
    }
    EXPECT_EQ(EncodeStructure(loaded), file) << "save of load, seed " << seed;
  }
}

TEST(StructureFormat, NameEndingInNulLoadsWithoutIt) {
  EntryTable table{};
  // The length is given because a view made from the bare literal would stop at the first NUL.
  // Padding is NUL as well, so the file cannot tell the two apart.
  table[1] = MakeEntry(std::string_view("ab\0\0", 4), true, false, 0, 0);
  EntryTable loaded{};
  DecodeStructure(EncodeStructure(table), loaded);
  EXPECT_EQ(loaded[1].Name.View(), "ab");
}

}  // namespace
}  // namespace areaedit

#include "model/entry_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace areaedit {
namespace {

void Put(EntryTable& table, int slot, const std::string& name, EntryIndex parent,
         uint8_t inUse = 1) {
  table[slot].Name.Assign(name);
  table[slot].Parent = parent;
  table[slot].InUse = inUse;
}

std::vector<int> Slots(const ChildList& list) {
  std::vector<int> slots;
  for (int p = 1; p <= list.Count; ++p) slots.push_back(list.Indexes[p]);
  return slots;
}

TEST(ListChildren, EqualKeysEndInTheOrderTheExchangeSortLeaves) {
  EntryTable table{};
  Put(table, 1, "b", 0);
  Put(table, 2, "B", 0);
  Put(table, 3, "a", 0);
  ChildList list;
  ListChildren(0, table, list);
  EXPECT_EQ(Slots(list), (std::vector<int>{3, 2, 1}));
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(list.Copies[p].Name, table[list.Indexes[p]].Name);
}

TEST(ListChildren, ListsOnlyInUseChildrenOfTheDirectory) {
  EntryTable table{};
  Put(table, 4, "Games", 0);
  Put(table, 5, "Old", 0, 0);  // free, but still naming the directory
  Put(table, 6, "Inner", 4);
  Put(table, 7, "Odd flag", 0, 7);  // any value other than 0 counts as in use
  Put(table, 8, "Under a list", 9);
  Put(table, 9, "A list", 0);
  ChildList list;
  ListChildren(0, table, list);
  EXPECT_EQ(Slots(list), (std::vector<int>{9, 4, 7}));
  ListChildren(4, table, list);
  EXPECT_EQ(Slots(list), (std::vector<int>{6}));
  ListChildren(9, table, list);
  EXPECT_EQ(Slots(list), (std::vector<int>{8}));
}

TEST(ListChildren, EmptyListingKeepsEarlierPositions) {
  EntryTable table{};
  Put(table, 1, "x", 0);
  ChildList list;
  ListChildren(0, table, list);
  ListChildren(1, table, list);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Indexes[1], 1);
  EXPECT_EQ(list.Copies[1].Name.View(), "x");
}

TEST(ListChildren, MoreThanTwentyListsTheFirstTwentyByName) {
  EntryTable table{};
  for (int i = 1; i <= 30; ++i) {
    // Slot 1 gets the last name, slot 30 the first.
    Put(table, i,
        std::string("n") + static_cast<char>('a' + (30 - i) / 10) +
            static_cast<char>('0' + (30 - i) % 10),
        0);
  }
  ChildList list;
  ListChildren(0, table, list);
  ASSERT_EQ(list.Count, 20);
  EXPECT_EQ(list.Indexes[1], 30);
  EXPECT_EQ(list.Indexes[20], 11);
  EXPECT_EQ(ChildCount(0, table), 30);
}

// One pass gives every directory the count ChildCount gives it, with unused slots and
// Parents outside the table (a loaded file can hold any) counted nowhere.
TEST(CountChildren, AgreesWithChildCountForEveryDirectory) {
  EntryTable table{};
  const int16_t parents[] = {0, 1, 1, 999, -1, 1000, 1001, 32767, -32768, 7};
  for (int i = 1; i <= kSlotCount; ++i) {
    table[i].Parent = parents[i % 10];
    table[i].InUse = i % 7 == 0 ? 0 : static_cast<uint8_t>(1 + i % 3);
  }
  ChildCounts counts;
  counts.Of.fill(-1);
  CountChildren(table, counts);
  for (int directory = 0; directory <= kSlotCount; ++directory) {
    ASSERT_EQ(counts.Of[directory], ChildCount(static_cast<EntryIndex>(directory), table))
        << directory;
  }
  EXPECT_GT(counts.Of[1], 0);
  EXPECT_EQ(SizeText(7, table, true, counts).View(), SizeText(7, table, true).View());
}

// A name's key as the listing compares it, made here byte by byte: a to z as capitals,
// compared as unsigned bytes, a name before every longer one it begins.
std::basic_string<unsigned char> FoldedKey(const NameText& name) {
  std::basic_string<unsigned char> key;
  for (int i = 0; i < name.Length(); ++i) {
    const unsigned char c = name.At(i);
    key.push_back(c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c);
  }
  return key;
}

// Names with many equal keys (in any case, and empty), names all of whose keys differ
// (where the sort may skip its exchanges), and names that differ only past the first
// word of the key or only in length.
std::string TestName(std::mt19937& random, int variant, size_t i) {
  const char* const alike[] = {"a", "A", "b", "B", "ab", "aB", "", "_", "\x82", "Zebra"};
  if (variant == 1 || (variant == 0 && random() % 2 == 0)) {
    return alike[random() % std::size(alike)];
  }
  if (variant == 0) return std::string(random() % 4, char('a' + random() % 3));
  std::string name = variant == 2 ? "Directory number " : "";
  name += std::to_string(i);
  if (variant == 3) name = std::string(i % 25, 'z') + std::string(i / 25 % 26, '\0');
  for (char& c : name) {
    if (random() % 2 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name.substr(0, kNameLength);
}

TEST(CompareNameKeys, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"games", "GAMES", 0},   {"Game", "Games", -1}, {"Zebra", "_notes", -1},
      {"zebra", "_notes", -1}, {"\x82", "z", 1},      {"\x82", "\x90", -1},
      {"\x90", "\x82", 1},     {"", "a", -1},         {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNameKeys(NameText(c.a), NameText(c.b)), c.order) << c.a << " vs " << c.b;
  }
  // And every pair of a few thousand names that are often alike, NUL bytes and all.
  std::mt19937 random(1226);
  for (int round = 0; round < 4000; ++round) {
    const NameText a(TestName(random, round % 4, 1 + round % 997));
    const NameText b(TestName(random, (round / 4) % 4, 1 + round % 991));
    const int expected = FoldedKey(a) < FoldedKey(b) ? -1 : FoldedKey(b) < FoldedKey(a) ? 1 : 0;
    ASSERT_EQ(CompareNameKeys(a, b), expected) << round;
  }
}

// The listing's sort, done here as the exchange sort is written: keys folded afresh for
// every comparison. The model's sort must leave every directory, of any size, in the
// same order, equal names (in any case, and empty) included.
TEST(SortByName, LeavesTheOrderOfTheExchangeSortForEverySize) {
  std::mt19937 random(1225);
  for (const int variant : {0, 1, 2, 3})
    for (const size_t size : {2, 3, 20, 21, 200, 1000}) {
      SCOPED_TRACE(testing::Message() << "names " << variant << ", size " << size);
      EntryTable table{};
      std::vector<EntryIndex> children;
      for (size_t i = 1; i <= size; ++i) {
        table[int(i)].Name.Assign(TestName(random, variant, i));
        children.push_back(EntryIndex(i));
      }
      std::shuffle(children.begin(), children.end(), random);
      std::vector<EntryIndex> expected = children;
      for (size_t j = 0; j + 1 < size; ++j) {
        for (size_t k = j + 1; k < size; ++k) {
          if (FoldedKey(table[expected[j]].Name) > FoldedKey(table[expected[k]].Name)) {
            std::swap(expected[j], expected[k]);
          }
        }
      }
      SortByName(children, table);
      EXPECT_EQ(children, expected);
    }
}

}  // namespace
}  // namespace areaedit

#include "model/tree_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/move_rule.hpp"

namespace areaedit {
namespace {

void Put(EntryTable& table, int slot, const std::string& name, EntryIndex parent,
         bool isDirectory = true, int16_t listNumber = 0) {
  table[slot].Name.Assign(name);
  table[slot].Parent = parent;
  table[slot].InUse = 1;
  table[slot].IsDirectory = isDirectory ? 1 : 0;
  table[slot].ListNumber = listNumber;
}

std::vector<int> Order(const EntryTable& table) {
  TreeOrder order;
  OrderTree(table, order);
  return {order.Entries.begin(), order.Entries.begin() + order.Count};
}

// The name's bytes are looked at eight at a time: the cases put matches at the first
// and last places a fragment can start, at both sides of each eight, and beyond the
// name's length in bytes a longer name left behind.
TEST(NameContains, FoldsOnlyAsciiLettersAsTheSortDoes) {
  struct Case {
    std::string name, fragment;
    bool found;
  } cases[] = {
      {"New Uploads", "upl", true},
      {"New Uploads", "UPLOADS", true},
      {"New Uploads", "", true},
      {"New Uploads", "New Uploads!", false},
      {"abc", "bd", false},
      {"aab", "ab", true},  // a false start is retried
      {"Caf\x82", "CAF\x82", true},
      {"Caf\x82", "caf\x90", false},  // é and É differ
      {"Zebra_", "_", true},
      {"_notes", "\x7f", false},
      {"abcdefgHijklmnopQrstuvwxY", "h", true},
      {"abcdefghijklmnopqrstuvwxy", "Y", true},
      {"abcdefghijklmnopqrstuvwxy", "XY", true},
      {"abcdefghijklmnopqrstuvwxy", "yz", false},
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxy", true},
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxyz", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaab", "AAAAAAAAB", true},
      {std::string("\x01\x01\x00\x01", 4), std::string("\x00\x01", 2),
       true},  // zero bytes are bytes
      {"@[`{", "`", true},
      {"@[`{", "@{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameContains(NameText(c.name), c.fragment), c.found) << c.name << " / " << c.fragment;
  }
  NameText shortened("tools and more");
  shortened.length = 5;  // "tools", with " and more" still in the bytes
  EXPECT_TRUE(NameContains(shortened, "OLS"));
  EXPECT_FALSE(NameContains(shortened, "s "));
  EXPECT_FALSE(NameContains(shortened, "more"));
  EXPECT_TRUE(NameContains(NameText(), ""));
}

// Against a plain search of the folded bytes, in random names of letters that fold,
// bytes that lie next to them and zeros, with fragments often cut from the name itself.
TEST(NameContains, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(2526);
  const std::string alphabet("aAbB@[`{zZ\x00\x01\x80\xe1", 14);
  auto fold = [](std::string text) {
    for (char& c : text) c = static_cast<char>(UpperCaseAscii(static_cast<uint8_t>(c)));
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string name, fragment;
    const int length = static_cast<int>(random() % (kNameLength + 1));
    for (int i = 0; i < length; ++i)
      name += alphabet[random() % 4 == 0 ? random() % 14 : random() % 4];
    if (length > 0 && random() % 2 == 0) {
      const size_t start = random() % name.size();
      fragment = name.substr(start, 1 + random() % (name.size() - start));
      if (random() % 3 == 0) fragment.back() = alphabet[random() % 14];
    } else {
      for (int i = static_cast<int>(random() % 4); i > 0; --i) fragment += alphabet[random() % 14];
    }
    NameText stored(std::string(kNameLength, 'b'));  // bytes past the length that could match
    stored.Assign(name);
    ASSERT_EQ(NameContains(stored, fragment), fold(name).find(fold(fragment)) != std::string::npos)
        << "'" << name << "' / '" << fragment << "'";
  }
}

TEST(ParseFindText, ANumberAfterTheHashFindsListsOtherwiseTheTextIsAName) {
  const FindPattern byNumber = ParseFindText("#12");
  EXPECT_TRUE(byNumber.ByListNumber);
  EXPECT_EQ(byNumber.ListNumber, 12);
  EXPECT_EQ(ParseFindText("#$1F").ListNumber, 31);
  EXPECT_EQ(ParseFindText("#-5").ListNumber, -5);
  for (const char* text : {"#", "#1 games", "Games", "12"}) {
    const FindPattern byName = ParseFindText(text);
    EXPECT_FALSE(byName.ByListNumber) << text;
    EXPECT_EQ(byName.Fragment.View(), text);
  }
  Entry list;
  list.InUse = 1;
  list.ListNumber = 12;
  EXPECT_TRUE(Matches(list, byNumber));
  list.IsDirectory = 1;  // a directory's number is not shown, and not found
  EXPECT_FALSE(Matches(list, byNumber));
  list.InUse = 0;
  EXPECT_FALSE(Matches(list, ParseFindText("")));
}

TEST(OrderTree, DepthFirstInListingOrderAndOnlyWhatTheMainDirectoryReaches) {
  EntryTable table{};
  Put(table, 1, "b", 0);
  Put(table, 2, "B", 0);
  Put(table, 3, "a", 0);  // main lists 3, 2, 1 (the exchange sort's order of b and B)
  Put(table, 4, "z", 1);
  Put(table, 5, "y", 1);
  Put(table, 6, "under y", 5, false);
  Put(table, 7, "under a list", 6);
  Put(table, 8, "loop a", 9);
  Put(table, 9, "loop b", 8);
  Put(table, 10, "self", 10);
  Put(table, 11, "outside", 4000);
  Put(table, 12, "under a free slot", 13);
  Put(table, 14, "freed", 0);
  table[14].InUse = 0;
  EXPECT_EQ(Order(table), (std::vector<int>{3, 2, 1, 5, 6, 7, 4}));
  TreeOrder order;
  OrderTree(table, order);
  EXPECT_EQ(std::vector<int>(order.Depths.begin(), order.Depths.begin() + order.Count),
            (std::vector<int>{1, 1, 1, 2, 3, 4, 2}));
}

TEST(OrderTree, AChainThroughEverySlotAndAMainDirectoryOfAThousand) {
  EntryTable chain{};
  for (int i = 1; i <= kSlotCount; ++i) Put(chain, i, "c", static_cast<EntryIndex>(i - 1));
  std::vector<int> expected;
  for (int i = 1; i <= kSlotCount; ++i) expected.push_back(i);
  EXPECT_EQ(Order(chain), expected);

  EntryTable flat{};
  for (int i = 1; i <= kSlotCount; ++i) Put(flat, i, std::to_string(kSlotCount - i), 0);
  const std::vector<int> order = Order(flat);
  ASSERT_EQ(order.size(), 1000u);
  EXPECT_EQ(order.front(), 1000);  // "0"
  EXPECT_EQ(order[1], 999);        // "1", then "10" (slot 990)
  EXPECT_EQ(order[2], 990);
}

TEST(FindAfter, StartsAfterTheGivenEntryWrapsRoundAndEndsWithIt) {
  EntryTable table{};
  Put(table, 1, "Games", 0);
  Put(table, 2, "Arcade games", 1, false, 11);
  Put(table, 3, "Uploads", 0, false, 12);
  Put(table, 4, "Old games", 0);
  TreeOrder order;
  OrderTree(table, order);  // Games, Arcade games, Old games, Uploads
  const FindPattern games = ParseFindText("GAME");
  EXPECT_EQ(FindAfter(table, order, MainDirectory, games), 1);
  EXPECT_EQ(FindAfter(table, order, 1, games), 2);
  EXPECT_EQ(FindAfter(table, order, 2, games), 4);
  EXPECT_EQ(FindAfter(table, order, 4, games), 1);  // round from the last
  EXPECT_EQ(FindAfter(table, order, 3, games), 1);
  const FindPattern twelve = ParseFindText("#12");
  EXPECT_EQ(FindAfter(table, order, 3, twelve), 3);  // the only match is the start itself
  EXPECT_EQ(FindAfter(table, order, 1, ParseFindText("#13")), 0);
  EXPECT_EQ(FindAfter(table, order, 1, ParseFindText("nothing")), 0);
  TreeOrder empty;
  EXPECT_EQ(FindAfter(table, empty, 1, games), 0);
}

// The find that looks only at the groups on the way to its match finds what FindAfter
// finds in the whole tree's order, from every start (the MainDirectory, entries in the
// tree, free slots, entries in a Parent loop or below a free slot), in random tables:
// small ones whose names are often alike but for case, so that the exchange sort's order
// of equal keys decides, big ones of up to 1000 slots in wide groups of names mostly
// unlike, and deep ones whose slots mostly hang below the one before, in branches
// hundreds deep. The patterns match everything, many, one or two entries (in the tree or
// not) or nothing; groups are left unsorted, some sorted beforehand, and every group the
// find sorted is in listing order after it.
TEST(FindInTreeAfter, FindsWhatFindAfterFindsInTheWholeOrder) {
  std::mt19937 random(2512);
  const char* const alike[] = {"games", "Games", "GAMES", "tools", "Tools 2", "", "misc"};
  const FindPattern patterns[] = {ParseFindText(""),        ParseFindText("game"),
                                  ParseFindText("tools"),   ParseFindText("#3"),
                                  ParseFindText("nothing"), ParseFindText("only one")};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const bool big = round % 3 == 2;
    const bool deep = round % 3 == 1 && round % 2 == 0;
    const int used =
        big || deep ? 200 + static_cast<int>(random() % 801) : 1 + static_cast<int>(random() % 120);
    const int parents = big ? 30 : used;  // few parents make wide groups
    EntryTable table{};
    for (int slot = 1; slot <= used; ++slot) {
      const int kind = deep && random() % 64 != 0 ? 10 : static_cast<int>(random() % 10);
      const EntryIndex parent = kind == 10  ? EntryIndex(slot - 1)
                                : kind == 0 ? EntryIndex(used + 5)  // a free slot
                                : kind == 1 ? EntryIndex(-3)
                                : kind < 5  ? MainDirectory
                                            : EntryIndex(1 + random() % parents);  // loops too
      const std::string name = big && random() % 4 != 0 ? "Area " + std::to_string(random() % 5000)
                                                        : alike[random() % std::size(alike)];
      Put(table, slot, name, parent, random() % 3 != 0, int16_t(random() % 5));
      if (random() % 15 == 0) table[slot].InUse = 0;
    }
    for (int copies = 1 + static_cast<int>(random() % 2); copies > 0; --copies) {
      table[1 + random() % used].Name.Assign("The only one");  // or one of two
    }
    TreeOrder order;
    OrderTree(table, order);
    SortedChildren sorted;
    GroupChildren(table, sorted);
    for (int p = 0; p <= used; p += 1 + static_cast<int>(random() % 7)) {
      SortedChildrenOf(sorted, table, EntryIndex(p));
    }
    for (const FindPattern& pattern : patterns) {
      for (int after = 0; after <= used + 6;
           after += big || deep ? 1 + static_cast<int>(random() % 12) : 1) {
        ASSERT_EQ(FindInTreeAfter(table, sorted, EntryIndex(after), pattern),
                  FindAfter(table, order, EntryIndex(after), pattern))
            << "after " << after << " finding '" << pattern.Fragment.View() << "'";
      }
    }
    SortedChildren fresh;
    SortChildren(table, fresh);
    for (int p = 0; p <= kSlotCount; ++p) {
      if (!sorted.Sorted[p]) continue;
      const std::span<const EntryIndex> kept = ChildrenOf(sorted, EntryIndex(p));
      const std::span<const EntryIndex> sortedNow = ChildrenOf(fresh, EntryIndex(p));
      ASSERT_TRUE(std::equal(kept.begin(), kept.end(), sortedNow.begin(), sortedNow.end())) << p;
    }
  }
}

TEST(CheckMake, RefusesAFullTableBeforeAFullDirectory) {
  EntryTable table{};
  Put(table, 1, "Full", 0);
  for (int i = 2; i < 2 + kChildListSize; ++i) Put(table, i, "x", 1, false);
  Put(table, 30, "Room", 0);
  EXPECT_EQ(CheckMake(table, 30), MakeCheck::Allowed);
  EXPECT_EQ(CheckMake(table, MainDirectory), MakeCheck::Allowed);
  EXPECT_EQ(CheckMake(table, 1), MakeCheck::TargetFull);
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 1;
  EXPECT_EQ(CheckMake(table, 30), MakeCheck::TableFull);
  EXPECT_EQ(CheckMake(table, 1), MakeCheck::TableFull);
}

TEST(CheckMove, RefusesWhatWouldBreakTheTreeAndMovesOnlyTheParent) {
  EntryTable table{};
  Put(table, 1, "Games", 0);
  Put(table, 2, "Arcade", 1);
  Put(table, 3, "Pinball", 2, false, 7);
  Put(table, 4, "Uploads", 0, false, 12);
  Put(table, 5, "Full", 0);
  for (int i = 6; i < 6 + kChildListSize; ++i) Put(table, i, "x", 5, false);
  Put(table, 30, "loop a", 31);
  Put(table, 31, "loop b", 30);
  Put(table, 32, "outside", -3);
  Put(table, 33, "freed", 0);
  table[33].InUse = 0;
  struct Case {
    EntryIndex entry, target;
    MoveCheck check;
  } cases[] = {
      {3, 0, MoveCheck::Allowed},         {3, 4, MoveCheck::Allowed},  // into a list, as M can
      {2, 0, MoveCheck::Allowed},         {1, 1, MoveCheck::IntoItself},
      {1, 2, MoveCheck::IntoOwnBranch},   {1, 3, MoveCheck::IntoOwnBranch},
      {3, 5, MoveCheck::TargetFull},      {6, 5, MoveCheck::AlreadyThere},
      {3, 2, MoveCheck::AlreadyThere},    {3, 30, MoveCheck::TargetDetached},
      {3, 32, MoveCheck::TargetDetached}, {3, 33, MoveCheck::NoSuchTarget},
      {3, 1001, MoveCheck::NoSuchTarget}, {33, 0, MoveCheck::NotAnEntry},
      {0, 1, MoveCheck::NotAnEntry},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckMove(table, c.entry, c.target), c.check) << c.entry << " -> " << c.target;
  }

  const EntryTable before = table;
  EXPECT_EQ(MoveEntry(table, 1, 2), MoveCheck::IntoOwnBranch);
  EXPECT_EQ(std::memcmp(&before, &table, sizeof table), 0);
  EXPECT_EQ(MoveEntry(table, 2, 4), MoveCheck::Allowed);
  EntryTable expected = before;
  expected[2].Parent = 4;
  EXPECT_EQ(std::memcmp(&expected, &table, sizeof table), 0);
}

}  // namespace
}  // namespace areaedit

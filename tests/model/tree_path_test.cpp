#include "model/tree_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace areaedit {
namespace {

EntryTable Board() {
  EntryTable table{};
  auto put = [&table](int slot, const std::string& name, EntryIndex parent, uint8_t inUse = 1) {
    table[slot].Name.Assign(name);
    table[slot].Parent = parent;
    table[slot].InUse = inUse;
  };
  put(1, "Games", 0);
  put(2, "Arcade", 1);
  put(3, "Games", 0);  // a second directory of the same name
  put(4, "Arcade", 3);
  put(5, "Puzzles", 3);
  put(6, "Sp\x84tere", 0);  // code page 437 a-umlaut
  put(7, "Gone", 0, 0);     // free
  put(8, "a/b", 0);
  put(9, "games", 0);
  return table;
}

TEST(FindTreePath, NamesEntriesByTheirNamesOrTheirSlot) {
  const EntryTable table = Board();
  const struct {
    const char* path;
    std::vector<EntryIndex> found;
  } cases[] = {
      {"", {0}},
      {"/", {0}},
      {"@0", {0}},
      {"Games/Puzzles", {5}},
      {"Games", {1, 3}},         // names repeat: both, for the caller to refuse
      {"Games/Arcade", {2, 4}},  // and below them too
      {"games", {9}},            // exact bytes, not the sort's case folding
      {"Sp\xc3\xa4tere", {6}},   // UTF-8 for the code page 437 bytes
      {"Sp\x84tere", {}},        // the raw byte is no UTF-8
      {"Gone", {}},              // a free slot is no entry
      {"a/b", {}},               // '/' always separates
      {"Games/Arcade/Deeper", {}},
      {"Games//Puzzles", {}},
      {"@5", {5}},
      {"@7", {}},
      {"@1001", {}},
      {"@-1", {}},
      {"@5x", {}},
      {"@", {}},
      {"Nowhere/Puzzles", {}},
      {"\xe2\x82\xac", {}},  // the euro sign has no byte in code page 437
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindTreePath(c.path, table), c.found) << c.path;
  }
}

}  // namespace
}  // namespace areaedit

// U and R over random sessions: every change of M, D, E, C and a move is taken back
// one at a time down to the bytes that were loaded, and made again up to where the
// session ended; all the while the listings the editor keeps between changes are the
// ones sorting the table afresh gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "application/editor.hpp"
#include "model/branch_edit.hpp"
#include "model/move_rule.hpp"
#include "storage/structure_format.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

bool SameTable(const EntryTable& a, const EntryTable& b) {
  return std::memcmp(&a, &b, sizeof(EntryTable)) == 0;
}

// A tree of random shape over slots 1 to highest, with free slots among them that keep
// a Parent, a list number and a kind, as deleted slots do; the highest slot is in use,
// so that saving the table unchanged gives back these very bytes.
Bytes RandomStructure(std::mt19937& random, int highest) {
  EntryTable table{};
  std::vector<EntryIndex> directories{MainDirectory};
  for (int slot = 1; slot <= highest; ++slot) {
    Entry& entry = table[slot];
    if (random() % 2 == 0) {
      // Names equal but for case, so that the order the listing leaves equal names in
      // shows in every directory.
      const char* const alike[] = {"a", "A", "b", "B", "ab", "aB", "AB", ""};
      entry.Name.Assign(alike[random() % std::size(alike)]);
    } else {
      const int length = std::uniform_int_distribution<int>(0, kNameLength)(random);
      for (int i = 0; i < length; ++i) {
        entry.Name.Append(static_cast<char>(std::uniform_int_distribution<int>('0', 'z')(random)));
      }
    }
    entry.Parent = directories[random() % directories.size()];
    entry.ListNumber = static_cast<int16_t>(random() % 2000 - 500);
    entry.IsDirectory = random() % 2;
    entry.InUse = (slot == highest || random() % 5 != 0) ? 1 : 0;
    if (entry.InUse == 0) entry.Name.Clear();
    if (entry.InUse != 0 && entry.IsDirectory != 0) {
      directories.push_back(static_cast<EntryIndex>(slot));
    }
  }
  return EncodeStructure(table);
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The editor started in a folder of its own on a given file, on the headless console.
struct LoadedEditor : ConsoleSession {
  explicit LoadedEditor(const Bytes& file) {
    char pattern[] = "/tmp/areaedit-undo-test.XXXXXX";
    folder = mkdtemp(pattern);
    std::ofstream(folder / "vaskfile.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    state.Options.Path = (folder / "vaskfile.dat").string();
    StartUp(state);
  }
  ~LoadedEditor() {
    shown.table = nullptr;
    shown.list = nullptr;
    delete state.table;  // both null after ShutDown
    delete state.list;
    fs::remove_all(folder);
  }

  // What the operator sees before the next key: the next turn's wrap and listing, made
  // on a copy, since a second wrap after the listing may not be the first's.
  const EditorState& Shown() {
    shownList = *state.list;
    shown.table = state.table;
    shown.list = &shownList;
    shown.CurrentDirectory = state.CurrentDirectory;
    shown.Selection = state.Selection;
    shown.MarkedEntry = state.MarkedEntry;
    shown.Listings = state.Listings;  // kept for the same table, and counting its changes
    DrawTurn(shown);
    return shown;
  }
  EditorState shown;
  ChildList shownList;

  // Runs the keys of exactly one turn.
  void Turn(const std::vector<Key>& keys) {
    terminal.Type(keys);
    RunTurn(state);
    ASSERT_EQ(terminal.KeysLeft(), 0u);
  }

  // X, and the bytes the save wrote.
  Bytes Leave() {
    Turn({Key::Char('x')});
    ShutDown(state);
    return ReadAll(folder / "vaskfile.dat");
  }

  const EntryTable& Table() const { return *state.table; }

  fs::path folder;
  EditorState state;
};

std::string RandomText(std::mt19937& random, int most) {
  std::string text(random() % (most + 1), ' ');
  for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<int>(' ', '~')(random));
  return text;
}

// The keys of one turn that may change the tree, chosen for what the screen shows now
// so that every command gets exactly the answers it asks for.
std::vector<Key> RandomChangingTurn(std::mt19937& random, const EditorState& state) {
  const EntryTable& table = *state.table;
  const bool selected = HasSelection(state);
  switch (random() % 6) {
    case 0: {
      // M takes every answer only when it does not refuse at once.
      const bool refused =
          FirstFreeSlot(table) == 0 || ChildCount(state.CurrentDirectory, table) >= 20;
      if (refused) return Keys({"M", "q"});
      const std::string name = RandomText(random, 30);
      const std::string number = std::to_string(random() % 999);
      if (random() % 2 == 0) return Keys({"M", "d", std::string_view(name), kEnter});
      return Keys({"M", "L", std::string_view(name), kEnter, std::string_view(number), kEnter});
    }
    case 1:
      if (!selected) return Keys({"D"});
      return Keys({"D", random() % 4 == 0 ? "n" : "y"});
    case 2: {
      if (!selected) return Keys({"E"});
      const std::string typed = RandomText(random, 8);
      std::vector<Key> keys = Keys({"E"});
      for (int i = random() % 6; i > 0; --i) keys.push_back(kBackspace);
      for (Key key : Keys({std::string_view(typed), kEnter})) keys.push_back(key);
      return keys;
    }
    case 3: {
      if (!selected) return Keys({"C"});
      const std::string number = std::to_string(random() % 40000);
      return Keys({"C", kBackspace, std::string_view(number), kEnter});
    }
    case 4:
      if (selected) return Keys({"T"});
      [[fallthrough]];
    default: {
      if (state.MarkedEntry == 0) return Keys({"P"});
      const MoveCheck check = CheckMove(table, state.MarkedEntry, state.CurrentDirectory);
      return check == MoveCheck::Allowed ? Keys({"P"}) : Keys({"P", "q"});
    }
  }
}

std::vector<Key> RandomMovingTurn(std::mt19937& random, const EditorState& state) {
  switch (random() % 4) {
    case 0:
      return {kDown};
    case 1:
      return {kUp};
    case 2:
      return {HasSelection(state) ? kEnter : kDown};
    default:
      return {kLeft};
  }
}

// The children of parent as the listing finds and sorts them, built here the slow way:
// gathered in slot order, then exchanged with the keys compared afresh each time.
std::vector<EntryIndex> SortedAfresh(const EntryTable& table, EntryIndex parent) {
  std::vector<EntryIndex> children;
  for (int i = 1; i <= kSlotCount; ++i) {
    if (table[i].InUse != 0 && table[i].Parent == parent) children.push_back(EntryIndex(i));
  }
  for (size_t j = 0; j + 1 < children.size(); ++j) {
    for (size_t k = j + 1; k < children.size(); ++k) {
      if (CompareNameKeys(table[children[j]].Name, table[children[k]].Name) > 0) {
        std::swap(children[j], children[k]);
      }
    }
  }
  return children;
}

void AppendBranch(const EntryTable& table, EntryIndex parent, std::vector<EntryIndex>& order) {
  for (EntryIndex child : SortedAfresh(table, parent)) {
    order.push_back(child);
    AppendBranch(table, child, order);
  }
}

// What the editor keeps between changes (every directory's sorted children and their
// counts) is what the table as it is now gives, and / and N walk the tree in the order
// the listings give it: an empty text matches every entry, so each find from an entry
// goes to the next one in that order.
void ExpectListingsAsFresh(EditorState& state) {
  const EntryTable& table = *state.table;
  SortedChildren& kept = SortedListings(state);
  for (int parent = 0; parent <= kSlotCount; ++parent) {
    if (parent != 0 && (table[parent].InUse == 0)) continue;
    const std::span<const EntryIndex> children = SortedChildrenOf(kept, table, EntryIndex(parent));
    ASSERT_EQ(std::vector<EntryIndex>(children.begin(), children.end()),
              SortedAfresh(table, EntryIndex(parent)))
        << "children of " << parent;
  }
  ChildCounts counted;
  CountChildren(table, counted);
  ASSERT_EQ(ChildCountsNow(state).Of, counted.Of);
  std::vector<EntryIndex> order;
  AppendBranch(table, MainDirectory, order);
  const FindPattern everything = ParseFindText("");
  ASSERT_EQ(FindInTreeAfter(table, kept, MainDirectory, everything),
            order.empty() ? 0 : order.front());
  for (size_t p = 0; p < order.size(); ++p) {
    ASSERT_EQ(FindInTreeAfter(table, kept, order[p], everything), order[(p + 1) % order.size()])
        << "after " << order[p];
  }
}

TEST(Undo, RandomSessionsComeBackToTheLoadedBytesAndRedoToTheirEnd) {
  std::mt19937 random(20261223);
  for (int session = 0; session < 25; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const Bytes loaded = RandomStructure(random, 5 + static_cast<int>(random() % 60));
    LoadedEditor editor(loaded);
    const EntryTable atStart = editor.Table();
    int changes = 0;
    for (int turn = 0; turn < 60; ++turn) {
      const EntryTable before = editor.Table();
      const bool changing = random() % 2 == 0;
      editor.Turn(changing ? RandomChangingTurn(random, editor.Shown())
                           : RandomMovingTurn(random, editor.Shown()));
      if (!SameTable(before, editor.Table())) ++changes;
      ExpectListingsAsFresh(editor.state);
    }
    ASSERT_GT(changes, 0);
    const EntryTable ended = editor.Table();

    const int bellsBefore = editor.terminal.bells;
    for (int i = 0; i < changes; ++i) {
      editor.Turn({Key::Char(i % 2 == 0 ? 'U' : 'u')});
      ExpectListingsAsFresh(editor.state);
    }
    EXPECT_EQ(editor.terminal.bells, bellsBefore) << "one U for each change";
    editor.Turn({Key::Char('U')});
    EXPECT_EQ(editor.terminal.bells, bellsBefore + 1) << "nothing left to undo";

    for (int i = 0; i < changes; ++i) {
      editor.Turn({Key::Char('R')});
      ExpectListingsAsFresh(editor.state);
    }
    EXPECT_TRUE(SameTable(editor.Table(), ended)) << "redo makes every change again";
    editor.Turn({Key::Char('r')});
    EXPECT_EQ(editor.terminal.bells, bellsBefore + 2) << "nothing left to redo";

    for (int i = 0; i < changes; ++i) editor.Turn({Key::Char('U')});
    EXPECT_TRUE(SameTable(editor.Table(), atStart)) << "every byte of every slot";
    EXPECT_EQ(editor.Leave(), loaded);
  }
}

// U and R in the middle of a session, and changes made after a U (which drop what
// could be redone): U until there is nothing left still gives back the loaded bytes.
TEST(Undo, UndoAndRedoAmongTheChangesStillLeadBackToTheLoadedBytes) {
  std::mt19937 random(1223);
  for (int session = 0; session < 25; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const Bytes loaded = RandomStructure(random, 5 + static_cast<int>(random() % 60));
    LoadedEditor editor(loaded);
    for (int turn = 0; turn < 80; ++turn) {
      switch (random() % 5) {
        case 0:
          editor.Turn({Key::Char(random() % 3 == 0 ? 'R' : 'U')});
          break;
        case 1:
        case 2:
          editor.Turn(RandomChangingTurn(random, editor.Shown()));
          break;
        default:
          editor.Turn(RandomMovingTurn(random, editor.Shown()));
      }
    }
    const int bells = editor.terminal.bells;
    int undone = 0;
    while (editor.terminal.bells == bells && undone <= 1000) {
      editor.Turn({Key::Char('U')});
      ++undone;
    }
    EXPECT_EQ(editor.Leave(), loaded) << undone << " U";
  }
}

}  // namespace
}  // namespace areaedit

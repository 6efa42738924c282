#pragma once
// The whole life of the program: start-up, the selection loop, shutdown.

#include <cstdint>
#include <string>
#include <string_view>

#include "application/load_and_save.hpp"
#include "model/change_history.hpp"
#include "model/entry_table.hpp"
#include "model/tree_search.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

// How the editor was started. The defaults are a start without arguments.
struct EditorOptions {
  std::string Path = kStructureFileName;  // the structure file
  // The file is opened for reading only; the keys that would change the tree beep,
  // and leaving writes nothing.
  bool ReadOnly = false;
  // How long to wait for another writer's lock (storage/write_lock.hpp): --wait.
  int WaitSeconds = 0;
};

// A match past the 20 shown, with the view that reported it: while the view stays so,
// N goes on from that match rather than from the line highlighted in its place.
struct UnshownMatch {
  EntryIndex entry = 0;  // 0 when the last match was shown
  EntryIndex directory = MainDirectory;
  int16_t selection = 0;
};

// What the listings are worked out from, kept while the table does not change: every
// turn lists its directory and draws the children's counts, and / and N walk the tree in
// listing order, but only a command, U, R and P change the table. Each of them counts its change
// (NoteTableChanged), and what was worked out before it is worked out again when next
// asked for.
template <typename T>
struct KeptUntilChange {
  bool Known = false;
  uint32_t At = 0;  // the table's change count when it was worked out
  T Value;
};

struct TableListings {
  uint32_t Changes = 0;
  KeptUntilChange<SortedChildren> Sorted;  // the counts are made with it
  // The table as Sorted last saw it: after a change only the groups it touched are
  // sorted again (RegroupChildren).
  EntryTable Grouped;
  ChildCounts Counts;
};

struct EditorState {
  EditorOptions Options;
  EntryTable* table = nullptr;  // reserved at start-up, released at shutdown
  ChildList* list = nullptr;
  EntryIndex CurrentDirectory = MainDirectory;
  int16_t Selection = 1;
  bool ExitRequested = false;
  // The structure file's folder, opened at start-up and kept open for the save.
  StructureFolder folder;
  FoundFile Found;  // what the load found beyond the records it took
  // Editing without the write lock although there is a file (a reader's lock in the way, a
  // file system without locks): no other writer is kept out, and the panel says so.
  bool Unlocked = false;

  ChangeHistory History;       // what U and R take back and make again
  EntryIndex MarkedEntry = 0;  // taken with T, waiting for P; 0 when none
  FindPattern LastFind;        // what N looks for again
  bool HasLastFind = false;
  UnshownMatch LastUnshown;  // where N goes on from while its view stays
  std::string_view Notice;   // for row 16 of the next turn only
  TableListings Listings;
};

// Start-up, the loop until X or Esc, shutdown, on state with its Options set (and its
// folder opened and locked by ClaimForEditing, file_claim.hpp). Returns what the save
// did, for the program entry to say so and end the process with the report's code.
SaveReport RunEditor(EditorState& state);

// The three phases, for callers (tests, benchmarks) that bring their own table.
void StartUp(EditorState& state);
void RunSelectionLoop(EditorState& state);
SaveReport ShutDown(EditorState& state);

// One turn of the loop: DrawTurn, then read one key and act on it.
void RunTurn(EditorState& state);
// The first steps of a turn: wrap the Selection, list, draw both panels and the prompt.
void DrawTurn(EditorState& state);

void InitDisplayDefaults();

// 1 <= Selection <= Count: there is a selected entry.
bool HasSelection(const EditorState& state);

// To be called after anything that may have changed the table.
void NoteTableChanged(EditorState& state);
// Every directory's children, grouped for the table as it is now and each sorted when
// first asked for (SortedChildrenOf).
SortedChildren& SortedListings(EditorState& state);
// Every directory's children counted, for the table as it is now.
const ChildCounts& ChildCountsNow(EditorState& state);

}  // namespace areaedit

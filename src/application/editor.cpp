#include "application/editor.hpp"

#include <new>
#include <string_view>

#include "application/commands/commands.hpp"
#include "application/key_table.hpp"
#include "application/load_and_save.hpp"
#include "application/menu.hpp"
#include "application/view.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "dialogues/answer_keys.hpp"
#include "dialogues/dialogues.hpp"
#include "screen/background.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

void ListCurrentDirectory(EditorState& state) {
  ListChildren(state.CurrentDirectory, Table(state), SortedListings(state), List(state));
}

// True when the key this turn reads is there already and only moves the highlight: the
// terminal shows no frame while keys wait, and the next turn, in the same directory
// over the same table, draws every cell this one would, so drawing this one is left
// out. A paste or a held key then costs its listing, not its drawing.
bool DrawingUnseen() {
  const Key* next = KeyTypedAhead();
  const KeyBinding* binding = next != nullptr ? FindBinding(*next) : nullptr;
  return binding != nullptr && binding->onlyMoves;
}

// A key of the table (key_table.hpp), refused with a beep where it needs a highlighted
// line and there is none, or would change the tree in read-only mode. A paste acts as
// no key: it beeps once and says where pasting works.
AfterKey DispatchKey(const Key& key, EditorState& state) {
  if (key.kind == Key::Kind::PasteEnd) {
    Beep();
    return {.notice = kPasteNotice};
  }
  const KeyBinding* binding = FindBinding(key);
  if (binding == nullptr || binding->action == nullptr) return {};
  const bool refused = (binding->needsSelection && !HasSelection(state)) ||
                       (binding->changesTree && state.Options.ReadOnly);
  if (!refused) return binding->action(state);
  Beep();
  return {};
}

// What every action leaves to the loop. A mark on an entry that a change has freed (a
// delete, an undone make) goes, before its slot can be taken by another entry.
void FinishKey(EditorState& state, const AfterKey& after) {
  if (state.MarkedEntry != 0 && Table(state)[state.MarkedEntry].InUse == 0) {
    state.MarkedEntry = 0;
  }
  if (after.listAgain || after.highlight != 0) ListCurrentDirectory(state);
  if (after.highlight != 0) {
    for (int i = 1; i <= List(state).Count; ++i) {
      if (List(state).Indexes[i] == after.highlight) state.Selection = static_cast<int16_t>(i);
    }
  }
  state.Notice = after.notice;
}

// Notices stand on rows 16 and 17 of the menu panel, which the menu never draws.
constexpr uint8_t kNoticeAttribute = 0x0E;
// On row 17 for the whole run.
constexpr std::string_view kReadOnlyNotice = " Read-only: nothing is saved";
// On row 17 for the whole run when the file held bytes the load did not take; the
// save keeps the file as it was found first.
constexpr std::string_view kDamagedNotice = " File damaged: areactl check";
// For the whole run when the editor holds no write lock (ClaimForEditing). Row 17 where
// nothing above outranks it (a read-only run takes no lock, so only a damaged file can);
// beside a damaged file it stands on row 16 whenever that row has nothing of its own to
// say, so the sysop sees both.
constexpr std::string_view kUnlockedNotice = " Not locked: others may save";
static_assert(kUnlockedNotice.size() <= kMenuWidth && kDamagedNotice.size() <= kMenuWidth);

// Row 16: the notice of the last key, else the entry waiting to be put. A row that
// has nothing to say shows the picture, as it does before any notice.
void DrawNotice(EditorState& state) {
  Text notice(state.Notice);
  if (notice.Empty() && state.MarkedEntry != 0) {
    notice.Assign(" Moving ");
    notice.Append(Table(state)[state.MarkedEntry].Name);
  }
  if (notice.Empty() && state.Unlocked && state.Found.Damaged) notice.Assign(kUnlockedNotice);
  // A command may have left a notice of its own there (RefusePaste); the picture goes
  // back every turn, which changes no cell where nothing was written.
  DrawBackgroundRow(kNoticeY, kMenuX, kMenuWidth);
  PutText(kNoticeAttribute, kMenuX, kNoticeY, notice.View().substr(0, kMenuWidth));
}

template <typename T>
T* Reserve(ErrorSite where) {
  T* block = new (std::nothrow) T();
  if (block == nullptr) RuntimeErrorStop(error::OutOfMemory, where);
  return block;
}

}  // namespace

bool HasSelection(const EditorState& state) {
  return state.Selection >= 1 && state.Selection <= state.list->Count;
}

void NoteTableChanged(EditorState& state) {
  ++state.Listings.Changes;
}

namespace {

// True when kept was worked out before the table's last change; it then counts as
// worked out again, which the caller does.
template <typename T>
bool Renew(KeptUntilChange<T>& kept, uint32_t changes) {
  if (kept.Known && kept.At == changes) return false;
  kept.Known = true;
  kept.At = changes;
  return true;
}

}  // namespace

SortedChildren& SortedListings(EditorState& state) {
  TableListings& listings = state.Listings;
  SortedChildren& sorted = listings.Sorted.Value;
  const bool grouped = listings.Sorted.Known;
  if (!Renew(listings.Sorted, listings.Changes)) return sorted;
  if (grouped) {
    if (!RegroupChildren(listings.Grouped, Table(state), sorted)) return sorted;
  } else {
    GroupChildren(Table(state), sorted);
    listings.Grouped = Table(state);
  }
  CountChildren(sorted, listings.Counts);
  return sorted;
}

const ChildCounts& ChildCountsNow(EditorState& state) {
  SortedListings(state);
  return state.Listings.Counts;
}

void InitDisplayDefaults() {
  Display.SelectMarkLeft = 0xAF;
  Display.SelectMarkRight = 0xAE;
  Display.NameColour = 15;
  Display.MarkColour = 11;
}

void StartUp(EditorState& state) {
  SetBreakNote(kNothingSavedNote);
  SetTextMode();
  SetBackground(0);
  ClearScreen();
  state.table = Reserve<EntryTable>(site::ReserveEntryTable);
  state.list = Reserve<ChildList>(site::ReserveCopies);
  state.CurrentDirectory = MainDirectory;
  state.ExitRequested = false;
  LoadPalette();
  DrawBackground();
  state.Found = LoadStructure(*state.table, state.folder, state.Options.Path,
                              state.Options.ReadOnly ? OpenFor::Reading : OpenFor::Editing);
  NoteTableChanged(state);
  InitDisplayDefaults();
  state.Selection = 1;
}

void DrawTurn(EditorState& state) {
  MoveCursorTo(kSelectionCursor);
  // The wrap uses the Count of the last listing made, before this turn lists again.
  if (state.Selection > List(state).Count) state.Selection = 1;
  if (state.Selection < 1) state.Selection = List(state).Count;
  ListCurrentDirectory(state);
  if (DrawingUnseen()) return;
  DrawView(state.CurrentDirectory, Table(state), List(state), state.Selection,
           ChildCountsNow(state));
  SelectedKind selected = SelectedKind::None;
  if (HasSelection(state)) {
    selected = List(state).Copies[state.Selection].IsDirectory != 0 ? SelectedKind::Directory
                                                                    : SelectedKind::List;
  }
  DrawMenu(List(state).Count, state.CurrentDirectory, selected);
  DrawNotice(state);
  if (state.Options.ReadOnly) {
    PutText(kNoticeAttribute, kMenuX, kReadOnlyNoticeY, kReadOnlyNotice);
  } else if (state.Found.Damaged) {
    PutText(kNoticeAttribute, kMenuX, kReadOnlyNoticeY, kDamagedNotice);
  } else if (state.Unlocked) {
    PutText(kNoticeAttribute, kMenuX, kReadOnlyNoticeY, kUnlockedNotice);
  }
  PutText(0x0A, kSelectionPrompt, "Your Selection:      ");
}

void RunTurn(EditorState& state) {
  DrawTurn(state);
  FinishKey(state, DispatchKey(ReadTypedKey(), state));
}

void RunSelectionLoop(EditorState& state) {
  while (!state.ExitRequested) RunTurn(state);
}

SaveReport ShutDown(EditorState& state) {
  // Read-only: nothing is written, not even a temporary file; the report names no file.
  SaveReport report;
  if (!state.Options.ReadOnly)
    report = SaveStructure(*state.table, state.folder, state.Options.Path, state.Found);
  delete state.table;
  delete state.list;
  state.table = nullptr;
  state.list = nullptr;
  SetTextMode();
  return report;
}

SaveReport RunEditor(EditorState& state) {
  StartUp(state);
  RunSelectionLoop(state);
  return ShutDown(state);
}

}  // namespace areaedit

#include "browser/editor.hpp"

#include <new>
#include <string_view>

#include "browser/menu.hpp"
#include "browser/structure_file.hpp"
#include "browser/view.hpp"
#include "commands/commands.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "screen/background.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

using KeyAction = void (*)(EditorState&);

// One row of a key table. A key that acts on the selected entry beeps instead, and
// does nothing else, while no line is selected; a key that changes the tree does the
// same in read-only mode.
struct KeyBinding {
  uint8_t key;
  bool needsSelection;
  bool changesTree;
  KeyAction action;
};

EntryTable& Table(EditorState& state) {
  return *state.table;
}
ChildList& List(EditorState& state) {
  return *state.list;
}

void ListCurrentDirectory(EditorState& state) {
  ListChildren(state.CurrentDirectory, Table(state), List(state));
}

EntryIndex SelectedEntry(EditorState& state) {
  return List(state).Indexes[state.Selection];
}

void RequestExit(EditorState& state) {
  state.ExitRequested = true;
}

void EnterSelected(EditorState& state) {
  state.CurrentDirectory = SelectedEntry(state);
  state.Selection = 1;
}

void Make(EditorState& state) {
  MakeEntry(Table(state), state.CurrentDirectory);
}

// D, E and C change the table, so the directory is listed again at once.
void Delete(EditorState& state) {
  DeleteEntry(SelectedEntry(state), Table(state), List(state).Count, state.Selection, true);
  ListCurrentDirectory(state);
}

void EditSelectedName(EditorState& state) {
  EditName(SelectedEntry(state), Table(state), List(state).Count, state.Selection,
           List(state).Indexes);
  ListCurrentDirectory(state);
}

void ChangeSelectedListNumber(EditorState& state) {
  EditListNumber(SelectedEntry(state), Table(state), List(state).Count, state.Selection,
                 List(state).Indexes);
  ListCurrentDirectory(state);
}

void SelectPrevious(EditorState& state) {
  --state.Selection;
}
void SelectNext(EditorState& state) {
  ++state.Selection;
}
void SelectFirst(EditorState& state) {
  state.Selection = 1;
}
void SelectLast(EditorState& state) {
  state.Selection = List(state).Count;
}

// Back to the parent, with the directory just left highlighted when it is listed. A
// Parent outside the table (a loaded file can hold one) counts as the MainDirectory.
void GoBack(EditorState& state) {
  if (state.CurrentDirectory == MainDirectory) {
    Beep();
    return;
  }
  const EntryIndex left = state.CurrentDirectory;
  const EntryIndex parent = Table(state)[left].Parent;
  state.CurrentDirectory = IsSlot(parent) ? parent : MainDirectory;
  ListCurrentDirectory(state);
  for (int i = 1; i <= List(state).Count; ++i) {
    if (List(state).Indexes[i] == left) state.Selection = static_cast<int16_t>(i);
  }
}

// Movement only changes the number; the next turn's wrap keeps it on a line.
constexpr KeyBinding kExtendedKeys[] = {
    {scan::Up, false, false, SelectPrevious},  {scan::Down, false, false, SelectNext},
    {scan::PgUp, false, false, SelectFirst},   {scan::PgDn, false, false, SelectLast},
    {scan::Right, true, false, EnterSelected}, {scan::Left, false, false, GoBack},
};

template <size_t Size>
void Dispatch(const KeyBinding (&table)[Size], uint8_t key, EditorState& state) {
  for (const KeyBinding& binding : table) {
    if (binding.key != key) continue;
    const bool refused = (binding.needsSelection && !HasSelection(state)) ||
                         (binding.changesTree && state.Options.ReadOnly);
    if (refused) {
      Beep();
    } else {
      binding.action(state);
    }
    return;
  }
}

void ExtendedKey(EditorState& state) {
  const uint8_t scanCode = ReadKey();  // scan codes are not upper-cased
  Dispatch(kExtendedKeys, scanCode, state);
}

// Keys after upper-casing, tested in this order; at most one row applies.
constexpr KeyBinding kLoopKeys[] = {
    {'X', false, false, RequestExit},           {keys::kEsc, false, false, RequestExit},
    {keys::kEnter, true, false, EnterSelected}, {'M', false, true, Make},
    {0x00, false, false, ExtendedKey},          {'D', true, true, Delete},
    {'E', true, true, EditSelectedName},        {'C', true, true, ChangeSelectedListNumber},
};

// On row 17 of the menu panel, which the menu never draws, for the whole run.
constexpr int16_t kReadOnlyNoticeY = 17;
constexpr uint8_t kReadOnlyNoticeAttribute = 0x0E;
constexpr std::string_view kReadOnlyNotice = " Read-only: nothing is saved";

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
  LoadStructure(*state.table, state.folder, state.Options.Path,
                state.Options.ReadOnly ? OpenFor::Reading : OpenFor::Editing);
  InitDisplayDefaults();
  state.Selection = 1;
}

void DrawTurn(EditorState& state) {
  MoveCursor(68, 23);
  // The wrap uses the Count of the last listing made, before this turn lists again.
  if (state.Selection > List(state).Count) state.Selection = 1;
  if (state.Selection < 1) state.Selection = List(state).Count;
  ListCurrentDirectory(state);
  DrawView(state.CurrentDirectory, Table(state), List(state), state.Selection);
  SelectedKind selected = SelectedKind::None;
  if (HasSelection(state)) {
    selected = List(state).Copies[state.Selection].IsDirectory != 0 ? SelectedKind::Directory
                                                                    : SelectedKind::List;
  }
  DrawMenu(List(state).Count, state.CurrentDirectory, selected);
  if (state.Options.ReadOnly) {
    PutText(kReadOnlyNoticeAttribute, kMenuX, kReadOnlyNoticeY, kReadOnlyNotice);
  }
  PutText(0x0A, 51, 22, "Your Selection:      ");
}

void RunTurn(EditorState& state) {
  DrawTurn(state);
  const uint8_t key = UpperCaseAscii(ReadKey());
  Dispatch(kLoopKeys, key, state);
}

void RunSelectionLoop(EditorState& state) {
  while (!state.ExitRequested) RunTurn(state);
}

SaveReport ShutDown(EditorState& state) {
  // Read-only: nothing is written, not even a temporary file; the report names no file.
  SaveReport report;
  if (!state.Options.ReadOnly)
    report = SaveStructure(*state.table, state.folder, state.Options.Path);
  delete state.table;
  delete state.list;
  state.table = nullptr;
  state.list = nullptr;
  SetTextMode();
  return report;
}

SaveReport RunEditor(const EditorOptions& options) {
  EditorState state;
  state.Options = options;
  StartUp(state);
  RunSelectionLoop(state);
  return ShutDown(state);
}

}  // namespace areaedit

/*
 * Scripts keys into a headless terminal that stays attached to the console for the session's
 * lifetime, and runs editor turns on a state wired to the session's own table and list.
 */
#include "support/session.hpp"

#include "console/runtime_error.hpp"
#include "screen/background.hpp"

namespace areaedit::testing {

KeyItem::KeyItem(const char* text) : KeyItem(std::string_view(text)) {}

KeyItem::KeyItem(std::string_view text) {
  // The cast keeps bytes above 127 from turning negative where char is signed.
  for (char c : text) keys.push_back(Key::Char(static_cast<uint8_t>(c)));
}

KeyItem::KeyItem(Key key) : keys{key} {}

std::vector<Key> Keys(std::initializer_list<KeyItem> items) {
  std::vector<Key> all;
  for (const KeyItem& item : items) all.insert(all.end(), item.keys.begin(), item.keys.end());
  return all;
}

ConsoleSession::ConsoleSession(std::vector<Key> script) : terminal(std::move(script)) {
  AttachTerminal(&terminal);
  SetTextMode();
  SetBreakNote(kNothingSavedNote);  // as a new run starts
}

ConsoleSession::~ConsoleSession() {
  // Detached here, while the terminal member still exists: members are destroyed after this body.
  AttachTerminal(nullptr);
}

EditorSession::EditorSession() {
  state.table = &table;
  state.list = &list;
  SetBackground(0);
  ClearScreen();
  LoadPalette();
  DrawBackground();
  InitDisplayDefaults();
}

Entry& EditorSession::Add(EntryIndex slot, std::string_view name, EntryIndex parent,
                          bool isDirectory, int16_t listNumber) {
  NoteTableChanged(state);
  Entry& entry = table[slot];
  entry.Name.Assign(name);
  entry.Parent = parent;
  entry.ListNumber = listNumber;
  entry.InUse = 1;
  entry.IsDirectory = isDirectory ? 1 : 0;
  return entry;
}

// Both conditions are tested only between turns, so one turn may take several keys, and the loop
// leaves any keys that remain after an exit request.
void EditorSession::Run(std::initializer_list<KeyItem> items) {
  terminal.Type(Keys(items));
  while (terminal.KeysLeft() > 0 && !state.ExitRequested) RunTurn(state);
}

void EditorSession::Draw() {
  DrawTurn(state);
}

}  // namespace areaedit::testing

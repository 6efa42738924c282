#pragma once
// Scripted sessions on the headless console.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "model/entry_table.hpp"
#include "terminal/headless_terminal.hpp"

namespace areaedit::testing {
using ::areaedit::KeyScriptExhausted;
using ::areaedit::ProgramEnded;

inline constexpr Key kUp = Key::Extended(scan::Up);
inline constexpr Key kDown = Key::Extended(scan::Down);
inline constexpr Key kLeft = Key::Extended(scan::Left);
inline constexpr Key kRight = Key::Extended(scan::Right);
inline constexpr Key kPgUp = Key::Extended(scan::PgUp);
inline constexpr Key kPgDn = Key::Extended(scan::PgDn);
inline constexpr Key kHome = Key::Extended(scan::Home);
inline constexpr Key kF10 = Key::Extended(scan::F10);
inline constexpr Key kEnter = Key::Char(13);
inline constexpr Key kEsc = Key::Char(27);
inline constexpr Key kBackspace = Key::Char(8);
inline constexpr Key kBreak = Key::CtrlBreak();

// One item of a key script: a text typed key by key, or one key.
struct KeyItem {
  KeyItem(const char* text);  // NOLINT: scripts read best as plain strings
  KeyItem(std::string_view text);
  KeyItem(Key key);  // NOLINT
  std::vector<Key> keys;
};

std::vector<Key> Keys(std::initializer_list<KeyItem> items);

// A fresh console in text mode, attached to a headless terminal.
struct ConsoleSession {
  explicit ConsoleSession(std::vector<Key> script = {});
  ~ConsoleSession();
  HeadlessTerminal terminal;
};

// The editor's state over a table the test fills, with the display defaults set and
// the background drawn, as after start-up; no file is read.
struct EditorSession : ConsoleSession {
  EditorSession();

  // Puts an entry in use into slot.
  Entry& Add(EntryIndex slot, std::string_view name, EntryIndex parent, bool isDirectory,
             int16_t listNumber = 0);
  // A slot to change by hand: the editor's listings are worked out again afterwards.
  Entry& Slot(EntryIndex slot) {
    NoteTableChanged(state);
    return table[slot];
  }

  // Runs turns until the script is used up or the operator leaves. A turn that asks
  // for a key beyond the script fails the test.
  void Run(std::initializer_list<KeyItem> items);
  // Steps 1 to 7 of the next turn: what the operator sees before pressing a key.
  void Draw();

  EntryTable table{};
  ChildList list{};
  EditorState state;
};

}  // namespace areaedit::testing

#pragma once
// The keys of the selection loop as one table: what each does, whether it needs a
// highlighted line or changes the tree, and how the key lists name it. The loop
// dispatches from it; the F1 panel and --help are made from it, and tests hold the
// README's table and the manual page's KEYS list to it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/commands/commands.hpp"
#include "console/terminal.hpp"

namespace areaedit {

// A key that needs a highlighted line beeps, and does nothing else, while no line is
// highlighted; a key that changes the tree does the same in read-only mode.
struct KeyBinding {
  Key key;                // a character key as upper-cased, or an extended key's scan code
  std::string_view name;  // as the key lists name it: "Up", "Enter", "M", "Ctrl-C"
  // --help and the README: the rows of one line of the list share the text.
  std::string_view help;
  // The F1 panel; the rows of one group share it; empty for a key it leaves out.
  std::string_view panel;
  std::string_view panelReadOnly;  // in read-only mode, where it says otherwise
  bool needsSelection;
  bool changesTree;
  KeyAction action;        // nullptr: the console acts on the key before the loop sees it
  bool onlyMoves = false;  // changes nothing but the Selection
};

// In the order the key lists give them. No key is in it twice.
std::span<const KeyBinding> LoopKeys();

// The row for key, upper-cased where it is a character; nullptr for a key the loop
// ignores.
const KeyBinding* FindBinding(const Key& key);

// One line of the key lists: the names of the consecutive rows that share a help text.
struct KeyListLine {
  std::string names;  // "Up, Down, PgUp, PgDn"
  std::string_view help;
};
std::vector<KeyListLine> KeyList();

// The "Keys:" paragraph of --help, and the README's table (header included).
std::string KeyListText();
std::string KeyListMarkdown();

// The lines of the F1 panel, at most 27 characters and 8 lines.
std::vector<std::string> HelpPanelLines(bool readOnly);

}  // namespace areaedit

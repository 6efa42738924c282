#include "application/key_table.hpp"

#include "base/fixed_text.hpp"

namespace areaedit {

namespace {

constexpr KeyBinding Row(Key key, std::string_view name, std::string_view help,
                         std::string_view panel, bool needsSelection, bool changesTree,
                         KeyAction action, std::string_view panelReadOnly = {}) {
  return {key, name, help, panel, panelReadOnly, needsSelection, changesTree, action};
}
constexpr KeyBinding Movement(uint8_t scanCode, std::string_view name, KeyAction action) {
  KeyBinding row =
      Row(Key::Extended(scanCode), name, "move the highlight", "move", false, false, action);
  row.onlyMoves = true;
  return row;
}
constexpr Key Letter(char c) {
  return Key::Char(static_cast<uint8_t>(c));
}

constexpr std::string_view kOpen = "open the highlighted directory or list";
constexpr std::string_view kUndo = "undo the last change, redo what undo took back";
constexpr std::string_view kFind = "find a name (#12 finds list number 12), find the next";
constexpr std::string_view kTakeAndPut = "take the highlighted entry, put it into this directory";
constexpr std::string_view kLeave = "save and leave";

// Movement only changes the number; the next turn's wrap keeps it on a line. The scan
// codes are never upper-cased, so M (0x4D) and Right (scan code 0x4D) stay apart.
constexpr KeyBinding kLoopKeys[] = {
    Movement(scan::Up, "Up", SelectPrevious),
    Movement(scan::Down, "Down", SelectNext),
    Movement(scan::PgUp, "PgUp", SelectFirst),
    Movement(scan::PgDn, "PgDn", SelectLast),
    Row(Key::Char(keys::kEnter), "Enter", kOpen, "open", true, false, EnterSelected),
    Row(Key::Extended(scan::Right), "Right", kOpen, "open", true, false, EnterSelected),
    Row(Key::Extended(scan::Left), "Left", "back to the parent directory", "back", false, false,
        GoBack),
    Row(Letter('M'), "M", "make a directory or a list here", "make", false, true, Make),
    Row(Letter('D'), "D", "delete the highlighted entry and everything below it", "delete", true,
        true, Delete),
    Row(Letter('E'), "E", "edit the highlighted entry's name", "name", true, true,
        EditSelectedName),
    Row(Letter('C'), "C", "change the highlighted entry's list number", "list number", true, true,
        ChangeSelectedListNumber),
    Row(Letter('U'), "U", kUndo, "undo", false, true, Undo),
    Row(Letter('R'), "R", kUndo, "redo", false, true, Redo),
    Row(Letter('/'), "/", kFind, "find", false, false, Find),
    Row(Letter('N'), "N", kFind, "find next", false, false, FindNext),
    Row(Letter('T'), "T", kTakeAndPut, "take", true, true, Take),
    Row(Letter('P'), "P", kTakeAndPut, "put (move)", false, true, Put),
    Row(Key::Extended(scan::F1), "F1", "show the keys", "help", false, false, ShowHelp),
    Row(Letter('X'), "X", kLeave, "save, leave", false, false, RequestExit, "leave"),
    Row(Key::Char(keys::kEsc), "Esc", kLeave, "save, leave", false, false, RequestExit, "leave"),
    // Ctrl-C stops the program at the key read (console.hpp), before any table.
    Row(Key::CtrlBreak(), "Ctrl-C", "leave at once without saving", "", false, false, nullptr),
};

constexpr size_t kPanelWidth = 27;
constexpr size_t kPanelColumn = 10;  // where a second group on a line starts, if it can

std::string_view PanelText(const KeyBinding& binding, bool readOnly) {
  return readOnly && !binding.panelReadOnly.empty() ? binding.panelReadOnly : binding.panel;
}

// "Up Down PgUp PgDn move": the names of the consecutive rows that share a panel text.
std::vector<std::string> PanelGroups(bool readOnly) {
  std::vector<std::string> groups;
  std::string_view last;
  std::string names;
  for (const KeyBinding& binding : kLoopKeys) {
    const std::string_view text = PanelText(binding, readOnly);
    if (text.empty()) continue;
    if (!names.empty() && text != last) {
      groups.push_back(names + " " + std::string(last));
      names.clear();
    }
    if (!names.empty()) names += ' ';
    names += binding.name;
    last = text;
  }
  if (!names.empty()) groups.push_back(names + " " + std::string(last));
  return groups;
}

}  // namespace

std::span<const KeyBinding> LoopKeys() {
  return kLoopKeys;
}

const KeyBinding* FindBinding(const Key& key) {
  Key wanted = key;
  if (wanted.kind == Key::Kind::Character) wanted.code = UpperCaseAscii(wanted.code);
  for (const KeyBinding& binding : kLoopKeys) {
    if (binding.key == wanted) return &binding;
  }
  return nullptr;
}

std::vector<KeyListLine> KeyList() {
  std::vector<KeyListLine> lines;
  for (const KeyBinding& binding : kLoopKeys) {
    if (!lines.empty() && lines.back().help == binding.help) {
      lines.back().names += ", ";
      lines.back().names += binding.name;
    } else {
      lines.push_back({std::string(binding.name), binding.help});
    }
  }
  return lines;
}

std::string KeyListText() {
  std::string text = "Keys:\n";
  for (const KeyListLine& line : KeyList()) {
    std::string names = "  " + line.names;
    names.resize(24, ' ');
    text += names + std::string(line.help) + "\n";
  }
  return text + "Letters act alike in either case. The file is written only on X or Esc.";
}

std::string KeyListMarkdown() {
  std::string text = "| Key | Action |\n| --- | --- |\n";
  for (const KeyListLine& line : KeyList()) {
    text += "| " + line.names + " | " + std::string(line.help) + " |\n";
  }
  return text;
}

// Groups left to right, two on a line at the most: the second at column 10 when the
// first leaves room, else two blanks after it, and on a line of its own when it does
// not fit beside.
std::vector<std::string> HelpPanelLines(bool readOnly) {
  std::vector<std::string> lines;
  bool second = false;
  for (const std::string& group : PanelGroups(readOnly)) {
    if (second) {
      std::string& line = lines.back();
      const size_t start = line.size() < kPanelColumn ? kPanelColumn : line.size() + 2;
      if (start + group.size() <= kPanelWidth) {
        line.resize(start, ' ');
        line += group;
        second = false;
        continue;
      }
    }
    lines.push_back(group);
    second = true;
  }
  return lines;
}

}  // namespace areaedit

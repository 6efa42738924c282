// The selection loop on any keys, over a small tree with a full directory: no crash, the
// tree stays whole (every entry in use reachable from the MainDirectory, whatever was
// moved where), and U until there is nothing left gives back every slot as the file and
// the view take it. An E that ends with the name as it began is no step to take back, so
// the name's buffer may keep what was typed and erased past its first NUL.
#include <memory>
#include <string_view>
#include <vector>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "screen/background.hpp"
#include "terminal/headless_terminal.hpp"

namespace {

using namespace areaedit;

void Add(EntryTable& table, int slot, const char* name, EntryIndex parent, bool isDirectory) {
  table[slot].Name.Assign(name);
  table[slot].Parent = parent;
  table[slot].InUse = 1;
  table[slot].IsDirectory = isDirectory ? 1 : 0;
  table[slot].ListNumber = static_cast<int16_t>(slot);
}

// Games (1) > Arcade (2, a list) and Retro (3) > Pinball (4); Uploads (5, a list); Full
// (6) with 20 lists; slot 7 free but still naming Games, as a deleted entry does.
const EntryTable& LoadedTable() {
  static const std::unique_ptr<EntryTable> table = [] {
    auto t = std::make_unique<EntryTable>();
    Add(*t, 1, "Games", MainDirectory, true);
    Add(*t, 2, "Arcade", 1, false);
    Add(*t, 3, "Retro", 1, true);
    Add(*t, 4, "Pinball", 3, false);
    Add(*t, 5, "Uploads", MainDirectory, false);
    Add(*t, 6, "Full", MainDirectory, true);
    for (int i = 0; i < 20; ++i) Add(*t, 10 + i, "x", 6, false);
    (*t)[7].Parent = 1;
    return t;
  }();
  return *table;
}

// A byte is a key; 0 makes the next byte the scan code of an extended key, and two 0s
// begin a paste of the bytes up to the next 0.
std::vector<Key> KeysOf(const uint8_t* data, size_t size) {
  std::vector<Key> keys;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size && data[i + 1] == 0) {
      for (i += 2; i < size && data[i] != 0; ++i) keys.push_back(Key::Pasted(data[i]));
      keys.push_back(Key::EndOfPaste());
    } else if (data[i] == 0 && i + 1 < size) {
      keys.push_back(Key::Extended(data[++i]));
    } else {
      keys.push_back(Key::Char(data[i]));
    }
  }
  return keys;
}

std::string_view NameUpToNul(const Entry& entry) {
  const std::string_view name = entry.Name.View();
  return name.substr(0, name.find('\0'));
}

bool SameAsLoaded(const EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    const Entry& now = table[i];
    const Entry& was = LoadedTable()[i];
    if (NameUpToNul(now) != NameUpToNul(was) || now.Parent != was.Parent ||
        now.ListNumber != was.ListNumber || now.InUse != was.InUse ||
        now.IsDirectory != was.IsDirectory) {
      return false;
    }
  }
  return true;
}

int Unreachable(const EntryTable& table) {
  TreeOrder order;
  OrderTree(table, order);
  int inUse = 0;
  for (int i = 1; i <= kSlotCount; ++i) inUse += table[i].InUse != 0;
  return inUse - order.Count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every key is a whole turn with both panels drawn; longer sessions find little more
  // and would slow the search down.
  if (size > 200) return 0;
  HeadlessTerminal terminal(KeysOf(data, size));
  AttachTerminal(&terminal);
  SetTextMode();
  DrawBackground();
  InitDisplayDefaults();
  auto table = std::make_unique<EntryTable>(LoadedTable());
  ChildList list;
  EditorState state;
  state.table = table.get();
  state.list = &list;
  // X and Esc only set a flag that ends the loop; the turns go on over the keys left.
  try {
    while (terminal.KeysLeft() > 0) RunTurn(state);
  } catch (const KeyScriptExhausted&) {
    AttachTerminal(nullptr);
    return 0;  // the keys ended inside a command: nothing to take back from a turn's end
  }
  if (Unreachable(*table) != 0) __builtin_trap();
  const int bells = terminal.bells;
  for (int undone = 0; terminal.bells == bells; ++undone) {
    if (undone > 4096) __builtin_trap();
    terminal.Type({Key::Char('U')});
    RunTurn(state);
  }
  if (!SameAsLoaded(*table)) __builtin_trap();
  AttachTerminal(nullptr);
  return 0;
}

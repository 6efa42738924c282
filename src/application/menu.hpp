#pragma once

#include <cstdint>

#include "model/entry_table.hpp"

namespace areaedit {

// What the highlighted line holds. None when no line is highlighted (an empty listing,
// or Selection 0 over the first entry just made): then the E and C lines stay off, as
// those keys only beep.
enum class SelectedKind : uint8_t { None, Directory, List };

// The commands that apply now, in the menu panel.
void DrawMenu(int16_t count, EntryIndex currentDirectory, SelectedKind selected);

}  // namespace areaedit

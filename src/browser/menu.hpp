#pragma once

#include <cstdint>

#include "model/entry_table.hpp"

namespace areaedit {

// The commands that apply now, in the menu panel. selectedIsDirectory is read only when
// count > 0; pass false when there is no selected entry.
void DrawMenu(int16_t count, EntryIndex currentDirectory, bool selectedIsDirectory);

}  // namespace areaedit

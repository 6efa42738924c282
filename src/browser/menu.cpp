#include "browser/menu.hpp"

namespace areaedit {

// Placeholder until the menu lands.
void DrawMenu(int16_t, EntryIndex, bool) {}

}  // namespace areaedit
